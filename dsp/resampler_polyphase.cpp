#include "dsp/resampler_polyphase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "dsp/resampler_design.h"
#include "dsp/resampler_dots.h"
#include "dsp/resampler_equiripple.h"

namespace {

// Lanes every row is summed in, whatever the vector width: the same order
// of additions, so the same samples, in every build.
constexpr int kLanes = 8;
// Rows kept at most; a ratio with more positions blends the two nearest.
constexpr std::int64_t kMostPhases = 4096;
// The equiripple prototype's taps per input frame; a short windowed sinc
// interpolates between them, flat over the pass band and holding the
// prototype's images down.
constexpr int kOversampling = 8;
// How far the pass band may ripple: with the half-band stage's ripple, still
// within the 0.01 dB the resampler keeps.
constexpr double kPassRippleDb = 0.0035;
// The longest filter tried, in input frames.
constexpr int kLongest = 1024;
}  // namespace

void ResamplerPolyphase::prepare(std::int64_t in, std::int64_t out, double pass, double stop, double attenuation,
                                 int channelCount, int maxInputFrames)
{
    const std::int64_t common = std::gcd(in, out);
    positions = out / common;
    ratioDown = static_cast<int>(in / common);
    blended = positions > kMostPhases;
    phases = static_cast<int>(blended ? kMostPhases : positions);

    // The interpolating sinc, at kOversampling times the input rate: its
    // stop band starts where the prototype's first image of its own stop
    // edge falls.
    const double fine = kOversampling * static_cast<double>(in);
    const KaiserDesign interpolation(attenuation, (fine - stop - pass) / fine);
    const double reach = interpolation.taps / 2.0;
    const double interpolationCut = (pass + fine - stop) / fine;
    // The shortest whole number of lanes that holds a prototype meeting both
    // ripples.
    const double passRipple = std::pow(10.0, kPassRippleDb / 20.0) - 1.0;
    const double stopRipple = std::pow(10.0, -(attenuation - 3.0) / 20.0);
    EquirippleLowPass prototype;
    for (length = kLanes;; length += kLanes) {
        const int m = static_cast<int>(kOversampling * length / 2 - std::ceil(reach));
        if (m > 0 && designEquirippleLowPass(m, pass / fine, stop / fine, passRipple / stopRipple, prototype) &&
            prototype.stopRipple <= stopRipple)
            break;
        if (length >= kLongest)
            break;
    }
    const int m = static_cast<int>(prototype.half.size()) - 1;
    const double half = length / 2.0;
    delay = half / static_cast<double>(in);
    // The prototype at t input frames from its centre.
    const auto response = [&](double t) {
        const double u = kOversampling * t;
        const int from = std::max(-m, static_cast<int>(std::ceil(u - reach)));
        const int to = std::min(m, static_cast<int>(std::floor(u + reach)));
        double sum = 0.0;
        for (int n = from; n <= to; ++n) {
            const double v = u - n;
            sum += prototype.half[std::abs(n)] * interpolationCut * kaiserSinc(interpolationCut * v) *
                   interpolation.window(v / reach);
        }
        return sum;
    };

    // Row r is the filter at r / phases of a frame past an input frame; the
    // blended table keeps one more row, a whole frame past.
    const int rows = phases + (blended ? 1 : 0);
    table.assign(static_cast<std::size_t>(rows) * length, 0.0f);
    std::vector<double> taps(static_cast<std::size_t>(rows) * length);
    double sum = 0.0;
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < length; ++k) {
            // Tap k reads the input length - 1 - k frames before the newest.
            const double t = static_cast<double>(r) / phases + (length - 1 - k) - half;
            taps[static_cast<std::size_t>(r) * length + k] = response(t);
            sum += r < phases ? taps[static_cast<std::size_t>(r) * length + k] : 0.0;
        }
    // A steady signal passes unchanged, on average over the rows: scaling each
    // row alone would move them apart by as much as the stop band's ripple,
    // and images of the pass band would follow.
    const double gain = phases / sum;
    for (std::size_t i = 0; i < taps.size(); ++i)
        table[i] = static_cast<float>(taps[i] * gain);

    dots = resamplerDotsAvx2Supported() ? resamplerDotsAvx2() : resamplerDotsSse2();
    maxInput = maxInputFrames;
    channels = channelCount;
    for (int c = 0; c < channels; ++c)
        history[c].assign(static_cast<std::size_t>(length - 1 + maxInput + kLanes), 0.0f);
    reset();
}

void ResamplerPolyphase::reset()
{
    for (int c = 0; c < channels; ++c)
        std::fill(history[c].begin(), history[c].end(), 0.0f);
    whole = 0;
    fraction = 0;
}

int ResamplerPolyphase::outputsFor(int frames) const
{
    const std::int64_t room = (static_cast<std::int64_t>(frames) - whole) * positions - fraction;
    return room <= 0 ? 0 : static_cast<int>((room + ratioDown - 1) / ratioDown);
}

int ResamplerPolyphase::maxOutputFrames() const
{
    return static_cast<int>((static_cast<std::int64_t>(maxInput) * positions + ratioDown - 1) / ratioDown) + 1;
}

int ResamplerPolyphase::skip(int frames)
{
    if (channels == 0 || frames <= 0)
        return 0;
    const int made = outputsFor(frames);
    const std::int64_t moved = static_cast<std::int64_t>(made) * ratioDown + fraction;
    whole += moved / positions - frames;
    fraction = moved % positions;
    for (int c = 0; c < channels; ++c)
        std::fill(history[c].begin(), history[c].begin() + length - 1, 0.0f);
    return made;
}

int ResamplerPolyphase::process(const float* const* inputs, int frames, float* const* outputs)
{
    if (channels == 0 || frames <= 0)
        return 0;
    frames = std::min(frames, maxInput);
    for (int c = 0; c < channels; ++c)
        std::memcpy(history[c].data() + length - 1, inputs[c], static_cast<std::size_t>(frames) * sizeof(float));

    const std::int64_t stepWhole = ratioDown / positions;
    const std::int64_t stepFraction = ratioDown % positions;
    int made = 0;
    if (!blended) {
        ResamplerRun run{table.data(), length,       positions,
                         stepWhole,    stepFraction, {history[0].data(), channels > 1 ? history[1].data() : nullptr},
                         channels,     frames,       whole,
                         fraction,     outputs};
        made = dots.run(run);
        whole = run.whole;
        fraction = run.fraction;
    }
    for (; whole < frames; ++made) {
        // The two rows around the position, weighted by its place between them.
        const std::int64_t scaled = fraction * phases;
        const std::int64_t below = scaled / positions;
        const float weight = static_cast<float>(static_cast<double>(scaled - below * positions) / positions);
        const float* row = table.data() + below * length;
        for (int c = 0; c < channels; ++c) {
            const float* x = history[c].data() + whole;
            const float a = dots.one(x, row, length), b = dots.one(x, row + length, length);
            outputs[c][made] = a + (b - a) * weight;
        }
        whole += stepWhole;
        fraction += stepFraction;
        if (fraction >= positions) {
            fraction -= positions;
            ++whole;
        }
    }
    // The last length - 1 frames stay for the next call.
    for (int c = 0; c < channels; ++c)
        std::memmove(history[c].data(), history[c].data() + frames,
                     static_cast<std::size_t>(length - 1) * sizeof(float));
    whole -= frames;
    return made;
}
