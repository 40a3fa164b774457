// What the benchmarks share: reproducible noise, stereo noise to process with
// a block to write into, a monotonic clock and the median of repetitions.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

namespace measure {

// Uniform noise in -0.5..0.5, the same for a seed on every run.
inline std::vector<float> noise(std::size_t frames, std::uint32_t seed)
{
    std::vector<float> v(frames);
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return v;
}

// Stereo noise of `frames` (the seeds `seed` and `seed + 1`) and an output
// block of `block` frames: in(at) points at both channels from frame `at`,
// out at the output.
struct StereoNoise {
    StereoNoise(std::size_t frames, std::size_t block, std::uint32_t seed = 1)
        : left(noise(frames, seed)), right(noise(frames, seed + 1)), outLeft(block), outRight(block)
    {
    }
    StereoNoise(const StereoNoise&) = delete;
    StereoNoise& operator=(const StereoNoise&) = delete;

    std::array<float*, 2> in(std::size_t at = 0) { return {left.data() + at, right.data() + at}; }

    std::vector<float> left, right, outLeft, outRight;
    float* out[2] = {outLeft.data(), outRight.data()};
};

inline double monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace measure
