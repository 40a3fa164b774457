#include "dsp/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Stop-band attenuation the filters are made for, in decibels: a margin over
// the 100 dB they are held to.
constexpr double kAttenuation = 105.0;
// Doubling, the half-band stage's images all land above the pass edge: it
// only needs to keep the band flat, and 70 dB keeps it within 0.003 dB (and
// the wet path's delay within 2 ms).
constexpr double kFlatAttenuation = 70.0;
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
    const std::int64_t lower = std::min(in, out), higher = std::max(in, out);
    const double pass = kPassEdge * static_cast<double>(lower);
    maxInput = maxInputFrames;
    channels = channelCount;
    if (higher < 2 * lower || higher % 2 != 0) {
        stages = Stages::polyphase;
        polyphase.prepare(in, out, pass, kAttenuation, channels, maxInput);
        return true;
    }
    const std::int64_t halved = higher / 2;
    if (in > out) {
        halfBand.prepare(static_cast<double>(in), pass, kAttenuation, true, channels, maxInput);
        stages = halved == out ? Stages::halfBandAlone : Stages::halvingFirst;
        if (stages == Stages::halvingFirst)
            polyphase.prepare(halved, out, pass, kAttenuation, channels, halfBand.maxOutputFrames());
    } else {
        stages = halved == in ? Stages::halfBandAlone : Stages::doublingAfter;
        int doubled = maxInput;
        if (stages == Stages::doublingAfter) {
            polyphase.prepare(in, halved, pass, kAttenuation, channels, maxInput);
            doubled = polyphase.maxOutputFrames();
        }
        halfBand.prepare(static_cast<double>(out), pass, kFlatAttenuation, false, channels, doubled);
    }
    const int linked = stages == Stages::halvingFirst    ? halfBand.maxOutputFrames()
                       : stages == Stages::doublingAfter ? polyphase.maxOutputFrames()
                                                         : 0;
    for (int c = 0; c < channels; ++c)
        link[c].assign(static_cast<std::size_t>(linked), 0.0f);
    return true;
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
    case Stages::halvingFirst:
        return polyphase.process(linkIn, halfBand.process(inputs, frames, linkOut), outputs);
    case Stages::doublingAfter:
        return halfBand.process(linkIn, polyphase.process(inputs, frames, linkOut), outputs);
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
    case Stages::halvingFirst:
        return polyphase.skip(halfBand.skip(frames));
    case Stages::doublingAfter:
        return halfBand.skip(polyphase.skip(frames));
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
    case Stages::halvingFirst:
        return polyphase.outputsFor(halfBand.outputsFor(frames));
    case Stages::doublingAfter:
        return halfBand.outputsFor(polyphase.outputsFor(frames));
    }
    return 0;
}

int Resampler::maxOutputFrames() const
{
    switch (stages) {
    case Stages::polyphase:
    case Stages::halvingFirst:
        return polyphase.maxOutputFrames();
    case Stages::halfBandAlone:
    case Stages::doublingAfter:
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
    case Stages::halvingFirst:
    case Stages::doublingAfter:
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
    case Stages::halvingFirst:
        return halfBand.span() + 2 * polyphase.taps();
    case Stages::doublingAfter:
        // The half-band stage's span is of faster frames: fewer of the input's.
        return polyphase.taps() + halfBand.span();
    }
    return 0;
}
