#include "dsp/resampler.h"
#include "dsp/resampler_dots.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rates {
    double from, to;
};

// The usual host rates to and from the tank's, both ways: with the long
// filter alone, behind or before a half-band stage (96, 192 and 384 kHz, and
// 44.1 kHz to 8 kHz), with a half-band stage alone (88.2 kHz); an odd rate
// twice the other, which keeps the long filter alone; and a rate whose ratio
// needs more positions than the table keeps.
const Rates kRates[] = {
    {48000, 44100},  {44100, 48000},  {96000, 44100}, {44100, 96000}, {192000, 44100}, {44100, 192000},
    {32000, 44100},  {44100, 32000},  {88200, 44100}, {44100, 88200}, {8000, 44100},   {44100, 8000},
    {384000, 44100}, {44100, 384000}, {88201, 44100}, {44100, 88201}, {44056, 44100},  {44100, 44056},
};

// Feeds the whole input in pieces of `piece(i)` frames, one channel.
// Uniform noise in -1 to 1.
std::vector<float> noise(std::size_t frames, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> samples(frames);
    for (float& x : samples)
        x = uniform(random);
    return samples;
}

template <class Piece> std::vector<float> convert(Resampler& r, const std::vector<float>& input, Piece piece)
{
    std::vector<float> output(static_cast<std::size_t>(r.maxOutputFrames()));
    std::vector<float> all;
    for (std::size_t at = 0, i = 0; at < input.size(); ++i) {
        const int n = static_cast<int>(std::min<std::size_t>(piece(i), input.size() - at));
        const float* in[1] = {input.data() + at};
        float* out[1] = {output.data()};
        const int expected = r.outputsFor(n);
        const int made = r.process(in, n, out);
        EXPECT_EQ(made, expected);
        all.insert(all.end(), output.begin(), output.begin() + made);
        at += static_cast<std::size_t>(n);
    }
    return all;
}

// A tone of frequency f through the converter, the output after the filter
// has filled.
struct Through {
    std::vector<float> output;
    std::size_t from, to;  // the frames measured
    double rate, delayFrames;
};

Through throughTone(const Rates& rates, double f)
{
    Resampler r;
    EXPECT_TRUE(r.prepare(rates.from, rates.to, 1, 512));
    const std::size_t outputs = 16384;
    const auto frames = static_cast<std::size_t>(std::ceil(outputs * rates.from / rates.to)) + 4096;
    std::vector<float> input(frames);
    for (std::size_t n = 0; n < frames; ++n)
        input[n] = static_cast<float>(std::sin(2.0 * kPi * f * static_cast<double>(n) / rates.from));
    std::mt19937 random(7);
    Through t{convert(r, input, [&](std::size_t) { return 1 + random() % 512; }), 0, 0, rates.to,
              r.delaySeconds() * rates.to};
    t.from = static_cast<std::size_t>(2.0 * r.taps() * rates.to / rates.from) + 16;
    t.to = std::min(t.output.size(), t.from + outputs);
    return t;
}

double besselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; term > sum * 1e-17; ++k) {
        term *= x * x / 4.0 / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

// The component at frequency f (folded as the output rate folds it), as
// amplitude and phase at the first frame measured: a DFT at f under a Kaiser
// window whose side lobes lie far below what is measured, so that a tone more
// than a few tens of hertz away does not leak into it.
struct Component {
    double db, phase;
};

Component componentAt(const Through& t, double f)
{
    const double w = 2.0 * kPi * f / t.rate;
    const std::size_t n = t.to - t.from;
    double re = 0.0, im = 0.0, weights = 0.0;
    for (std::size_t m = 0; m < n; ++m) {
        const double edge = 2.0 * static_cast<double>(m) / static_cast<double>(n - 1) - 1.0;
        const double window = besselI0(14.0 * std::sqrt(std::max(0.0, 1.0 - edge * edge)));
        const double y = t.output[t.from + m];
        re += window * y * std::cos(w * static_cast<double>(t.from + m));
        im -= window * y * std::sin(w * static_cast<double>(t.from + m));
        weights += window;
    }
    return {20.0 * std::log10(2.0 * std::hypot(re, im) / weights + 1e-30), std::atan2(im, re)};
}

// Where the rate folds a frequency into 0 .. rate / 2.
double folded(double f, double rate)
{
    const double m = std::fmod(f, rate);
    return m > rate / 2.0 ? rate - m : m;
}

TEST(Resampler, PassesTheBandFlatAndHoldsWhatItFoldsBelowFarDown)
{
    for (const Rates& rates : kRates) {
        const double pass = 0.45 * std::min(rates.from, rates.to);
        for (double share : {0.02, 0.3, 0.7, 1.0}) {
            const double f = pass * share;
            SCOPED_TRACE(testing::Message() << rates.from << " -> " << rates.to << " Hz, tone " << f << " Hz");
            const Through t = throughTone(rates, f);
            const Component tone = componentAt(t, f);
            EXPECT_NEAR(tone.db, 0.0, 0.01);
            // sin(w (m - delay)) has the phase -w delay - pi / 2 at frame 0.
            const double w = 2.0 * kPi * f / rates.to;
            double lag = (-tone.phase - kPi / 2.0) / w - t.delayFrames;
            const double period = rates.to / f;
            lag -= period * std::round(lag / period);
            EXPECT_NEAR(lag, 0.0, 0.01);
            // The input's images, k times its rate either side of the tone,
            // wherever the output folds them below the pass band's edge.
            for (int k = 1; k <= static_cast<int>(rates.to / rates.from) + 2; ++k)
                for (double image : {k * rates.from - f, k * rates.from + f}) {
                    const double at = folded(image, rates.to);
                    if (at < pass && std::abs(at - f) > 50.0) {
                        EXPECT_LT(componentAt(t, at).db, -100.0) << "image at " << image << " Hz, heard at " << at;
                    }
                }
        }
    }
}

TEST(Resampler, HoldsWhatWouldAliasFarDown)
{
    for (const Rates& rates : kRates) {
        // From just past the stop band's edge up to the input's Nyquist
        // frequency, where the input has such a band.
        const double edge = 0.55 * rates.to * 1.004;
        if (edge >= 0.5 * rates.from)
            continue;
        for (double share : {0.0, 0.3, 0.7, 0.98}) {
            const double f = edge + share * (0.5 * rates.from - edge);
            SCOPED_TRACE(testing::Message() << rates.from << " -> " << rates.to << " Hz, tone " << f << " Hz");
            EXPECT_LT(componentAt(throughTone(rates, f), folded(f, rates.to)).db, -100.0);
        }
    }
}

TEST(Resampler, GivesTheSameSamplesHoweverTheInputIsCut)
{
    const std::vector<float> input = noise(20000, 3);
    for (const Rates& rates : kRates) {
        Resampler whole, single;
        ASSERT_TRUE(whole.prepare(rates.from, rates.to, 1, 4096));
        ASSERT_TRUE(single.prepare(rates.from, rates.to, 1, 4096));
        const std::vector<float> a = convert(whole, input, [](std::size_t) { return 4096; });
        const std::vector<float> b = convert(single, input, [](std::size_t) { return 1; });
        ASSERT_EQ(a.size(), b.size());
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << rates.from << " -> " << rates.to;
        // Reset: as just prepared.
        whole.reset();
        EXPECT_EQ(convert(whole, input, [](std::size_t) { return 4096; }), a);
    }
}

// Skipping silence gives what processing it gives, once the input has been
// silent for taps() frames: the same count, all +0.0, and the same samples
// after, whichever stage the input is in (odd and even counts).
TEST(Resampler, SkipsSilenceAsItWouldProcessIt)
{
    const std::vector<float> sound = noise(3001, 5);
    for (const Rates& rates : kRates) {
        SCOPED_TRACE(testing::Message() << rates.from << " -> " << rates.to << " Hz");
        Resampler processed, skipped;
        ASSERT_TRUE(processed.prepare(rates.from, rates.to, 1, 4096));
        ASSERT_TRUE(skipped.prepare(rates.from, rates.to, 1, 4096));
        const std::vector<float> silence(static_cast<std::size_t>(skipped.taps()), 0.0f);
        for (Resampler* r : {&processed, &skipped}) {
            convert(*r, sound, [](std::size_t) { return 4096; });
            convert(*r, silence, [](std::size_t) { return 4096; });
        }
        for (int frames : {1, 7, 500}) {
            const std::vector<float> quiet(static_cast<std::size_t>(frames), 0.0f);
            const std::vector<float> made = convert(processed, quiet, [](std::size_t) { return 4096; });
            EXPECT_EQ(skipped.skip(frames), static_cast<int>(made.size())) << frames;
            for (float x : made)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(x), 0u);
        }
        EXPECT_EQ(convert(skipped, sound, [](std::size_t) { return 4096; }),
                  convert(processed, sound, [](std::size_t) { return 4096; }));
    }
}

TEST(Resampler, RefusesWhatItCannotConvert)
{
    Resampler r;
    const struct {
        double from, to;
        int channels, frames;
    } refused[] = {{0, 44100, 1, 64},     {44100, -1, 1, 64},    {NAN, 44100, 1, 64}, {44100, 2e6, 1, 64},
                   {44100, 48000, 0, 64}, {44100, 48000, 3, 64}, {44100, 48000, 1, 0}};
    for (const auto& c : refused) {
        EXPECT_FALSE(r.prepare(c.from, c.to, c.channels, c.frames));
        float x = 1.0f, y = 0.0f;
        const float* in[1] = {&x};
        float* out[1] = {&y};
        EXPECT_EQ(r.process(in, 1, out), 0);
    }
}

}  // namespace

namespace {

// The AVX2 build of the sums gives the SSE2 build's samples, bit for bit:
// every processor renders alike.
TEST(ResamplerDots, EveryBuildSumsAlike)
{
    if (!resamplerDotsAvx2Supported())
        GTEST_SKIP() << "this processor has no AVX2";
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    constexpr int kLength = 72, kPhases = 7, kFrames = 300;
    std::vector<float> table(kPhases * kLength), left(kLength + kFrames), right(kLength + kFrames);
    for (std::vector<float>* v : {&table, &left, &right})
        for (float& x : *v)
            x = value(random);
    for (int channels : {1, 2}) {
        std::vector<float> out[2][2];
        const ResamplerDots builds[2] = {resamplerDotsSse2(), resamplerDotsAvx2()};
        for (int b = 0; b < 2; ++b) {
            for (std::vector<float>& o : out[b])
                o.assign(kFrames * 2, 0.0f);
            float* outputs[2] = {out[b][0].data(), out[b][1].data()};
            ResamplerRun run{table.data(), kLength, kPhases, 0, 5,      {left.data(), right.data()},
                             channels,     kFrames, 0,       0, outputs};
            EXPECT_EQ(builds[b].run(run), 420);  // 7 outputs for every 5 frames
            EXPECT_EQ(builds[b].one(left.data() + 3, table.data() + kLength, kLength),
                      builds[0].one(left.data() + 3, table.data() + kLength, kLength));
        }
        for (int c = 0; c < channels; ++c)
            EXPECT_EQ(std::memcmp(out[0][c].data(), out[1][c].data(), out[0][c].size() * sizeof(float)), 0) << c;
    }
    // The half-band sums, over counts that leave each width's tails.
    for (int n : {kFrames, 37, 3}) {
        std::vector<float> sums[2];
        const ResamplerDots builds[2] = {resamplerDotsSse2(), resamplerDotsAvx2()};
        for (int b = 0; b < 2; ++b) {
            sums[b].assign(static_cast<std::size_t>(n), 0.0f);
            builds[b].pairSums(left.data(), table.data(), 19, n, sums[b].data());
        }
        EXPECT_EQ(std::memcmp(sums[0].data(), sums[1].data(), sums[0].size() * sizeof(float)), 0) << n;
    }
}

}  // namespace
