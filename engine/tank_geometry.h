// The tank's geometry: buffer lengths in samples of the left units, and the
// spread that makes each right unit longer than its left twin.
#pragma once

inline constexpr int kNumCombs = 8;
inline constexpr int kNumAllpasses = 4;
inline constexpr int kCombLengths[kNumCombs] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
inline constexpr int kAllpassLengths[kNumAllpasses] = {556, 441, 341, 225};
inline constexpr int kStereoSpread = 23;
// The rate every length and time constant is computed for.
inline constexpr double kTankRate = 44100.0;
