#include "dsp/resampler_polyphase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numeric>
#include <tuple>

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
constexpr int kOversampling = 6;
// How far the pass band may ripple: with the half-band stage's ripple, still
// within the 0.01 dB the resampler keeps.
constexpr double kPassRippleDb = 0.0035;
// The equiripple prototype meets its stop band's figure exactly: it needs
// less than the margin the window's formula takes.
constexpr double kExactMarginDb = 3.0;
// The longest filter tried, in input frames.
constexpr int kLongest = 1024;

}  // namespace

bool ResamplerPolyphase::prepare(std::int64_t in, std::int64_t out, double pass, double stop, double attenuation,
                                 int channelCount, int maxInputFrames)
{
    channels = 0;
    const std::int64_t common = std::gcd(in, out);
    positions = out / common;
    ratioDown = static_cast<int>(in / common);
    blended = positions > kMostPhases;
    phases = static_cast<int>(blended ? kMostPhases : positions);
    filter = designFor(in, out, pass, stop, attenuation);
    if (!filter)
        return false;
    table = filter->table.data();
    length = filter->length;
    delay = filter->delay;

    dots = resamplerDotsAvx2Supported() ? resamplerDotsAvx2() : resamplerDotsSse2();
    maxInput = maxInputFrames;
    channels = channelCount;
    for (int c = 0; c < channels; ++c)
        history[c].assign(static_cast<std::size_t>(length - 1 + maxInput + kLanes), 0.0f);
    reset();
    return true;
}

std::shared_ptr<const ResamplerPolyphase::Design>
ResamplerPolyphase::designFor(std::int64_t in, std::int64_t out, double pass, double stop, double attenuation)
{
    using Key = std::tuple<std::int64_t, std::int64_t, double, double, double>;
    static std::mutex lock;
    static std::map<Key, std::shared_ptr<const Design>> designs;
    const std::lock_guard<std::mutex> held(lock);
    std::shared_ptr<const Design>& found = designs[Key{in, out, pass, stop, attenuation}];
    if (!found)
        found = design(in, out, pass, stop, attenuation);
    return found;
}

std::shared_ptr<const ResamplerPolyphase::Design>
ResamplerPolyphase::design(std::int64_t in, std::int64_t out, double pass, double stop, double attenuation)
{
    const std::int64_t common = std::gcd(in, out);
    const std::int64_t positions = out / common;
    const bool blended = positions > kMostPhases;
    const int phases = static_cast<int>(blended ? kMostPhases : positions);
    auto made = std::make_shared<Design>();

    // The interpolating sinc, at kOversampling times the input rate: its
    // stop band starts where the prototype's first image of its own stop
    // edge falls.
    const double fine = kOversampling * static_cast<double>(in);
    const KaiserDesign interpolation(attenuation, (fine - stop - pass) / fine);
    const double reach = interpolation.taps / 2.0;
    const double interpolationCut = (pass + fine - stop) / fine;
    // The shortest prototype that meets both ripples, from a little below the
    // usual estimate of its length (2 m + 1 taps) up (one much longer than needed would ask
    // for ripples finer than doubles hold); then the whole number of lanes
    // that holds it and the interpolating sinc's reach.
    const double passRipple = std::pow(10.0, kPassRippleDb / 20.0) - 1.0;
    const double stopRipple = std::pow(10.0, -(attenuation - kExactMarginDb) / 20.0);
    const double estimate = (-10.0 * std::log10(passRipple * stopRipple) - 13.0) / 14.6 * fine / (stop - pass);
    const int mostM = static_cast<int>(kOversampling * kLongest / 2 - std::ceil(reach));
    EquirippleLowPass prototype;
    const auto meets = [&](int taps) {
        return designEquirippleLowPass(taps, pass / fine, stop / fine, passRipple / stopRipple, prototype) &&
               prototype.stopRipple <= stopRipple;
    };
    int below = 0, m = std::max(1, static_cast<int>(0.45 * estimate));
    for (; !meets(m); m += std::max(1, m / 32)) {
        below = m;
        if (m > mostM)
            return nullptr;
    }
    // Halving the steps' last gap.
    while (m - below > 1) {
        const int middle = (below + m) / 2;
        (meets(middle) ? m : below) = middle;
    }
    meets(m);
    const int spanned = static_cast<int>(std::ceil(2.0 * (m + std::ceil(reach)) / kOversampling));
    const int length = (spanned + kLanes - 1) / kLanes * kLanes;
    const double half = length / 2.0;
    made->length = length;
    made->delay = half / static_cast<double>(in);
    // The interpolating sinc's weights for a row: where a tap falls between
    // the prototype's taps (the same for every tap of a row, a whole number of
    // frames apart), from the first of them within its reach on.
    const int reached = static_cast<int>(2.0 * std::ceil(reach)) + 2;
    std::vector<double> weights(static_cast<std::size_t>(reached));
    // Row r is the filter at r / phases of a frame past an input frame; the
    // blended table keeps one more row, a whole frame past.
    const int rows = phases + (blended ? 1 : 0);
    made->table.assign(static_cast<std::size_t>(rows) * length, 0.0f);
    std::vector<double> taps(static_cast<std::size_t>(rows) * length);
    double sum = 0.0;
    for (int r = 0; r < rows; ++r) {
        // Tap k reads the input length - 1 - k frames before the newest: it is
        // the prototype at t = fraction + length - 1 - k - half frames, the
        // interpolated prototype's taps n from the first within reach of
        // kOversampling t.
        const double last = kOversampling * (static_cast<double>(r) / phases - half);
        const int first = static_cast<int>(std::ceil(last - reach));
        for (int j = 0; j < reached; ++j) {
            const double v = last - (first + j);
            weights[j] = interpolationCut * kaiserSinc(interpolationCut * v) * interpolation.window(v / reach);
        }
        for (int k = 0; k < length; ++k) {
            const int shift = kOversampling * (length - 1 - k);
            double tap = 0.0;
            for (int j = 0; j < reached; ++j) {
                const int n = first + shift + j;
                if (n >= -m && n <= m)
                    tap += prototype.half[std::abs(n)] * weights[j];
            }
            taps[static_cast<std::size_t>(r) * length + k] = tap;
            sum += r < phases ? tap : 0.0;
        }
    }
    // A steady signal passes unchanged, on average over the rows: scaling each
    // row alone would move them apart by as much as the stop band's ripple,
    // and images of the pass band would follow.
    const double gain = phases / sum;
    for (std::size_t i = 0; i < taps.size(); ++i)
        made->table[i] = static_cast<float>(taps[i] * gain);
    return made;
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
        ResamplerRun run{table,     length,       positions,
                         stepWhole, stepFraction, {history[0].data(), channels > 1 ? history[1].data() : nullptr},
                         channels,  frames,       whole,
                         fraction,  outputs};
        made = dots.run(run);
        whole = run.whole;
        fraction = run.fraction;
    }
    for (; whole < frames; ++made) {
        // The two rows around the position, weighted by its place between them.
        const std::int64_t scaled = fraction * phases;
        const std::int64_t below = scaled / positions;
        const float weight = static_cast<float>(static_cast<double>(scaled - below * positions) / positions);
        const float* row = table + below * length;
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
