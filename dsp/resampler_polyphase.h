// The resampler's polyphase stage: one row of taps for each phase of the two
// rates' ratio, taken from an equiripple prototype filter (designed at six
// taps per input frame) interpolated by a short windowed sinc (Kaiser window).
//
// The filter keeps everything up to its pass edge within 0.007 dB and holds
// everything from its stop edge on `attenuation` dB down. Its delay is
// constant: half the filter's length, delaySeconds().
//
// prepare() allocates and computes the table (not on the audio thread);
// process() and reset() neither allocate nor wait. Every channel takes the
// same positions. The taps are computed with the portable maths and summed in
// the same order everywhere, so every build gives the same samples.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/aligned_allocator.h"
#include "dsp/resampler_dots.h"

class ResamplerPolyphase {
public:
    static constexpr int kMaxChannels = 2;

    // Rates in whole hertz; the pass band ends at `pass` hertz and the stop
    // band, `attenuation` dB down, begins at `stop`. Starts from silence.
    // False, and nothing to process, where no filter up to the longest tried
    // meets both.
    bool prepare(std::int64_t fromRate, std::int64_t toRate, double pass, double stop, double attenuation, int channels,
                 int maxInputFrames);
    // Back to silence, as just prepared.
    void reset();

    // Takes `frames` input frames (at most the prepared maximum) of each
    // channel and writes the output frames they complete: at most
    // outputsFor(frames), which it returns.
    int process(const float* const* inputs, int frames, float* const* outputs);
    // Takes `frames` frames of silence where the last taps() - 1 frames taken
    // were silent too (+0.0 or -0.0): the outputs they complete are all +0.0,
    // and only their count is returned.
    int skip(int frames);
    // How many output frames the next `frames` input frames complete.
    int outputsFor(int frames) const;
    // The most output frames maxInputFrames input frames can complete.
    int maxOutputFrames() const;

    // The time from an input to where it is centred in the output.
    double delaySeconds() const { return delay; }
    int taps() const { return length; }

private:
    // A row of taps for each of `phases` positions between two input frames;
    // every row starts a multiple of kLanes floats from the aligned start, so
    // no vector load of taps straddles two cache lines. Designed once for
    // each filter the process asks for, shared by every resampler that uses
    // it: a design takes up to a few tenths of a second.
    struct Design {
        std::vector<float, AlignedAllocator<float>> table;
        int length = 0;
        double delay = 0.0;
    };
    static std::shared_ptr<const Design> designFor(std::int64_t in, std::int64_t out, double pass, double stop,
                                                   double attenuation);
    static std::shared_ptr<const Design> design(std::int64_t in, std::int64_t out, double pass, double stop,
                                                double attenuation);
    std::shared_ptr<const Design> filter;
    const float* table = nullptr;
    int length = 0;     // taps per row, a multiple of kLanes
    int phases = 0;     // rows; the output's position moves on by step / phases
    int ratioDown = 0;  // the input rate over the rates' greatest common divisor
    // Where the rows stand for more positions than the table keeps: each
    // output then blends the two rows nearest its position.
    bool blended = false;
    // Positions between two input frames: the output rate over the rates'
    // greatest common divisor.
    std::int64_t positions = 0;
    int channels = 0;
    int maxInput = 0;
    double delay = 0.0;

    // The input, the last length - 1 frames before this call's, per channel.
    std::vector<float> history[kMaxChannels];
    // The next output's position: past the history's first frame by
    // whole + fraction / positions input frames.
    std::int64_t whole = 0;
    std::int64_t fraction = 0;

    ResamplerDots dots{};
};
