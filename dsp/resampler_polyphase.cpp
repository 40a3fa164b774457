#include "dsp/resampler_polyphase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "dsp/resampler_design.h"
#include "dsp/resampler_dots.h"

namespace {

// Lanes every row is summed in, whatever the vector width: the same order
// of additions, so the same samples, in every build.
constexpr int kLanes = 8;
// Rows kept at most; a ratio with more positions blends the two nearest.
constexpr std::int64_t kMostPhases = 4096;
// How far below the pass band's edge the window's transition may begin, as a
// share of the band between the pass and the stop edges: the response at the
// edge stays within 0.005 dB, half what the pass band allows, for a filter
// several taps shorter.
constexpr double kReach = 0.08;
}  // namespace

void ResamplerPolyphase::prepare(std::int64_t in, std::int64_t out, double pass, double stop, double attenuation,
                                 int channelCount, int maxInputFrames)
{
    const std::int64_t common = std::gcd(in, out);
    positions = out / common;
    ratioDown = static_cast<int>(in / common);
    blended = positions > kMostPhases;
    phases = static_cast<int>(blended ? kMostPhases : positions);

    // The window's length for the transition band, in input frames, made a
    // whole number of lanes; then the transition that length gives, ending at
    // the stop edge (so the rounding moves its start up, nearer the edge).
    const double transition = (1.0 + kReach) * (stop - pass) / static_cast<double>(in);
    const KaiserDesign design(attenuation, transition);
    length = (design.taps + kLanes - 1) / kLanes * kLanes;
    const double fitted = design.width / (length - 1);
    const double half = length / 2.0;
    delay = half / static_cast<double>(in);
    // The sinc's cutoff midway through the transition, as a fraction of the
    // input rate's Nyquist frequency.
    const double cut = 2.0 * stop / static_cast<double>(in) - fitted;

    // Row r is the filter at r / phases of a frame past an input frame; the
    // blended table keeps one more row, a whole frame past.
    const int rows = phases + (blended ? 1 : 0);
    table.assign(static_cast<std::size_t>(rows) * length, 0.0f);
    std::vector<double> row(length);
    for (int r = 0; r < rows; ++r) {
        const double fraction = static_cast<double>(r) / phases;
        double sum = 0.0;
        for (int k = 0; k < length; ++k) {
            // Tap k reads the input length - 1 - k frames before the newest.
            const double t = fraction + (length - 1 - k) - half;
            row[k] = cut * kaiserSinc(cut * t) * design.window(t / half);
            sum += row[k];
        }
        // Every row passes a steady signal unchanged.
        for (int k = 0; k < length; ++k)
            table[static_cast<std::size_t>(r) * length + k] = static_cast<float>(row[k] / sum);
    }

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
