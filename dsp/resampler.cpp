#include "dsp/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Stop-band attenuation the filters are made for, in decibels: a margin over
// the 100 dB they are held to.
constexpr double kAttenuation = 105.0;
// Doubling, the half-band stage's images all land above the pass edge: they
// are held this far down, which keeps the band flat within 0.0015 dB (beside
// the polyphase filter's 0.007) with fewer taps.
constexpr double kFlatAttenuation = 75.0;
// The pass band ends at this fraction of the lower rate.
constexpr double kPassEdge = 0.45;

}  // namespace

bool Resampler::prepare(double fromRate, double toRate, int channelCount, int maxInputFrames)
{
    channels = 0;
    if (!takes(fromRate) || !takes(toRate) || channelCount < 1 || channelCount > kMaxChannels || maxInputFrames < 1)
        return false;
    const auto in = static_cast<std::int64_t>(std::llround(fromRate));
    const auto out = static_cast<std::int64_t>(std::llround(toRate));
    const std::int64_t lower = std::min(in, out), higher = std::max(in, out), doubled = 2 * lower;
    const double pass = kPassEdge * static_cast<double>(lower);
    maxInput = maxInputFrames;
    channels = channelCount;
    slowerFrames = 1;
    if (higher < doubled) {
        // The stop band begins where what passes would fold below the pass
        // band's edge: at the output rate less that edge. Raising the rate,
        // the input's first images are held down too where they would fall
        // within the output's band; where they fold into its top, above the
        // edge and out of hearing, they may pass, and the filter is shorter.
        const double folded = static_cast<double>(out) - pass;
        const double stop = out > in && folded > static_cast<double>(in) ? static_cast<double>(in) - pass : folded;
        stages = Stages::polyphase;
        if (!polyphase.prepare(in, out, pass, stop, kAttenuation, channels, maxInput))
            channels = 0;
        return channels != 0;
    }
    // Between twice the lower rate and the higher, the polyphase filter holds
    // down what would fold into the half-band filter's pass band, and every
    // image of the pass band.
    const double stop = static_cast<double>(doubled) - pass;
    const bool alone = higher == doubled;
    if (in > out) {
        stages = alone ? Stages::halfBandAlone : Stages::polyphaseThenHalving;
        int halving = maxInput;
        if (!alone) {
            if (!polyphase.prepare(in, doubled, pass, stop, kAttenuation, channels, maxInput))
                channels = 0;
            halving = polyphase.maxOutputFrames();
            slowerFrames = static_cast<int>((in + doubled - 1) / doubled);
        }
        halfBand.prepare(static_cast<double>(doubled), pass, kAttenuation, true, channels, halving);
    } else {
        stages = alone ? Stages::halfBandAlone : Stages::doublingThenPolyphase;
        halfBand.prepare(static_cast<double>(doubled), pass, kFlatAttenuation, false, channels, maxInput);
        if (!alone && !polyphase.prepare(doubled, out, pass, stop, kAttenuation, channels, halfBand.maxOutputFrames()))
            channels = 0;
    }
    const int linked = stages == Stages::polyphaseThenHalving    ? polyphase.maxOutputFrames()
                       : stages == Stages::doublingThenPolyphase ? halfBand.maxOutputFrames()
                                                                 : 0;
    for (int c = 0; c < channels; ++c)
        link[c].assign(static_cast<std::size_t>(linked), 0.0f);
    return channels != 0;
}

void Resampler::reset()
{
    if (channels == 0)
        return;
    if (stages != Stages::halfBandAlone)
        polyphase.reset();
    if (stages != Stages::polyphase)
        halfBand.reset();
}

int Resampler::process(const float* const* inputs, int frames, float* const* outputs)
{
    if (channels == 0 || frames <= 0)
        return 0;
    frames = std::min(frames, maxInput);
    float* linkOut[kMaxChannels] = {link[0].data(), link[1].data()};
    const float* linkIn[kMaxChannels] = {link[0].data(), link[1].data()};
    switch (stages) {
    case Stages::polyphase:
        return polyphase.process(inputs, frames, outputs);
    case Stages::halfBandAlone:
        return halfBand.process(inputs, frames, outputs);
    case Stages::polyphaseThenHalving:
        return halfBand.process(linkIn, polyphase.process(inputs, frames, linkOut), outputs);
    case Stages::doublingThenPolyphase:
        return polyphase.process(linkIn, halfBand.process(inputs, frames, linkOut), outputs);
    }
    return 0;
}

int Resampler::skip(int frames)
{
    if (channels == 0 || frames <= 0)
        return 0;
    switch (stages) {
    case Stages::polyphase:
        return polyphase.skip(frames);
    case Stages::halfBandAlone:
        return halfBand.skip(frames);
    case Stages::polyphaseThenHalving:
        return halfBand.skip(polyphase.skip(frames));
    case Stages::doublingThenPolyphase:
        return polyphase.skip(halfBand.skip(frames));
    }
    return 0;
}

int Resampler::outputsFor(int frames) const
{
    switch (stages) {
    case Stages::polyphase:
        return polyphase.outputsFor(frames);
    case Stages::halfBandAlone:
        return halfBand.outputsFor(frames);
    case Stages::polyphaseThenHalving:
        return halfBand.outputsFor(polyphase.outputsFor(frames));
    case Stages::doublingThenPolyphase:
        return polyphase.outputsFor(halfBand.outputsFor(frames));
    }
    return 0;
}

int Resampler::maxOutputFrames() const
{
    switch (stages) {
    case Stages::polyphase:
    case Stages::doublingThenPolyphase:
        return polyphase.maxOutputFrames();
    case Stages::halfBandAlone:
    case Stages::polyphaseThenHalving:
        return halfBand.maxOutputFrames();
    }
    return 0;
}

double Resampler::delaySeconds() const
{
    switch (stages) {
    case Stages::polyphase:
        return polyphase.delaySeconds();
    case Stages::halfBandAlone:
        return halfBand.delaySeconds();
    case Stages::polyphaseThenHalving:
    case Stages::doublingThenPolyphase:
        return polyphase.delaySeconds() + halfBand.delaySeconds();
    }
    return 0.0;
}

int Resampler::taps() const
{
    switch (stages) {
    case Stages::polyphase:
        return polyphase.taps();
    case Stages::halfBandAlone:
        return halfBand.span();
    case Stages::polyphaseThenHalving:
        return polyphase.taps() + halfBand.span() * slowerFrames;
    case Stages::doublingThenPolyphase:
        // The polyphase filter's taps are of faster frames: fewer of the input's.
        return halfBand.span() + polyphase.taps();
    }
    return 0;
}
