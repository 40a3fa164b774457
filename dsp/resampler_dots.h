// A resampler's output: a row of taps times the input window ending at its
// newest frame, summed in eight lanes whose order every build shares (each lane
// in turn over the taps, then lanes i and i + 4, then the two pairs), so that
// the SSE2 and the AVX2 builds give the same samples.
#pragma once

struct ResamplerDots {
    float (*one)(const float* x, const float* row, int length);
    // Two channels read with one row: their sums into out[0] and out[1].
    void (*two)(const float* left, const float* right, const float* row, int length, float* out);
};

ResamplerDots resamplerDotsSse2();
// Only where the processor has AVX2 (resamplerDotsAvx2Supported).
ResamplerDots resamplerDotsAvx2();
bool resamplerDotsAvx2Supported();
