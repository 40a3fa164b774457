// A resampler's outputs: each a row of taps times the input window ending at
// its newest frame, summed in eight lanes whose order every build shares (each
// lane in turn over the taps, then lanes i and i + 4, then the two pairs), so
// that the SSE2 and the AVX2 builds give the same samples.
#pragma once

#include <cstdint>

// The outputs of one call whose rows are the table's own (not blended).
struct ResamplerRun {
    const float* table;
    int length;  // taps per row, a multiple of eight
    std::int64_t positions, stepWhole, stepFraction;
    const float* history[2];
    int channels;                  // 1 or 2
    int frames;                    // the call's input frames: outputs are made while whole < frames
    std::int64_t whole, fraction;  // the next output's position, moved on
    float* const* outputs;
};

struct ResamplerDots {
    // Every output the call completes; returns how many.
    int (*run)(ResamplerRun& run);
    // One output's sum.
    float (*one)(const float* x, const float* row, int length);
    // The half-band stage's sums (resamplerPairSums).
    void (*pairSums)(const float* w, const float* taps, int pairs, int n, float* out);
};

ResamplerDots resamplerDotsSse2();
// Only where the processor has AVX2 (resamplerDotsAvx2Supported).
ResamplerDots resamplerDotsAvx2();
bool resamplerDotsAvx2Supported();
