// A 2:1 stage of the resampler: a half-band filter (Kaiser window) that
// halves a rate or doubles it. Every other tap of a half-band filter is zero
// and the centre one is a half, so each output costs half the taps, and only
// every other one of them: the long filter behind it then runs at half the
// rate.
//
// Halving, what it would fold below the pass edge is held `attenuation` dB
// down; doubling, its images all land above the pass edge, so it is made only
// as long as keeping the band flat needs.
//
// Each output's sum is taken in the same order in every lane, whatever the
// vector's width, and in the scalar tail, so every build and every cut of the
// input gives the same samples.
#pragma once

#include <vector>

#include "dsp/resampler_dots.h"

class ResamplerHalfBand {
public:
    static constexpr int kMaxChannels = 2;

    // `rate` is the higher of the two rates; `pass` the pass band's edge, in
    // hertz, below a quarter of it. Allocates.
    void prepare(double rate, double pass, double attenuation, bool halving, int channels, int maxInputFrames);
    void reset();

    int process(const float* const* inputs, int frames, float* const* outputs);
    // As process for silent input where the last span() frames were silent too.
    int skip(int frames);
    int outputsFor(int frames) const;
    int maxOutputFrames() const { return outputsFor(maxInput) + 1; }

    double delaySeconds() const { return (2 * pairs - 1) / higherRate; }
    // The input frames an output reaches back over.
    int span() const { return halving ? 4 * pairs - 1 : 2 * pairs; }

private:
    bool halving = true;
    int pairs = 0;  // taps either side of the centre that are not zero
    int channels = 0;
    int maxInput = 0;
    double higherRate = 0.0;
    std::vector<float> taps;  // pairs of them, from the centre out
    // Halving, the even input frames (the window the taps read) and the odd
    // ones (the centre's); doubling, the input frames in `window` alone. Each
    // starts with what the last call left: 2 pairs - 1 frames of the window,
    // pairs of the centre's.
    std::vector<float> window[kMaxChannels], centre[kMaxChannels];
    std::vector<float> sums;  // doubling: a call's even outputs before they are interleaved
    int windowCount = 0, centreCount = 0;
    bool oddNext = false;  // halving: the next input frame is an odd one
    ResamplerDots dots{};
};
