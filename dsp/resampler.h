// A real-time converter between two fixed sample rates. A polyphase filter
// (ResamplerPolyphase) converts between them; where the
// higher is at least twice the lower, a half-band stage (ResamplerHalfBand)
// works between the lower rate and twice it, after the polyphase filter or
// before. The half-band filter, with its zero taps and symmetry, takes the
// steep transition at the pass band's edge for a quarter of a polyphase
// filter's work; the polyphase one then only has a wide transition, and a
// few taps.
//
// It keeps everything up to 0.45 of the lower rate within 0.01 dB and holds
// whatever it would alias or image below that at least 100 dB down; above,
// it rolls off. Its delay is constant, delaySeconds().
//
// prepare() allocates and computes the tables (not on the audio thread);
// process() and reset() neither allocate nor wait. Every channel takes the
// same positions, and every build gives the same samples.
#pragma once

#include <vector>

#include "dsp/resampler_half_band.h"
#include "dsp/resampler_polyphase.h"

class Resampler {
public:
    // The largest number of channels.
    static constexpr int kMaxChannels = 2;

    // A rate it converts from or to: above 1 Hz, up to 1 MHz.
    static bool takes(double rate) { return rate > 1.0 && rate <= 1e6; }
    // False, and nothing to process, for a rate it does not take, or a
    // channel count of 0 or above kMaxChannels. Rates are taken to the
    // nearest hertz. Starts from silence.
    bool prepare(double fromRate, double toRate, int channels, int maxInputFrames);
    // Back to silence, as just prepared.
    void reset();

    // Takes `frames` input frames (at most the prepared maximum) of each
    // channel and writes the output frames they complete: at most
    // outputsFor(frames), which it returns.
    int process(const float* const* inputs, int frames, float* const* outputs);
    // Takes `frames` frames of silence where the last taps() frames taken
    // were silent too (+0.0 or -0.0): the outputs they complete are all +0.0,
    // and only their count is returned.
    int skip(int frames);
    // How many output frames the next `frames` input frames complete.
    int outputsFor(int frames) const;
    // The most output frames maxInputFrames input frames can complete.
    int maxOutputFrames() const;

    // The time from an input to where it is centred in the output.
    double delaySeconds() const;
    // How many input frames back an output reaches.
    int taps() const;

private:
    enum class Stages { polyphase, polyphaseThenHalving, doublingThenPolyphase, halfBandAlone };
    Stages stages = Stages::polyphase;
    int channels = 0;
    int maxInput = 0;
    // Input frames to one of the half-band stage's, where it halves after the
    // polyphase filter: its span in the input's frames.
    int slowerFrames = 1;
    ResamplerPolyphase polyphase;
    ResamplerHalfBand halfBand;
    // Between the two stages, per channel.
    std::vector<float> link[kMaxChannels];
};
