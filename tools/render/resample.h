// Stereo sound taken to another sample rate with libsamplerate's best
// converter, for --tuned-rate: the input to the rate the effect is tuned for,
// the rendered output back to the input's rate.
#pragma once

#include <vector>

// `interleaved` is left, right, left, ...; so is the result.
std::vector<float> resampleStereo(const std::vector<float>& interleaved, double from, double to);
