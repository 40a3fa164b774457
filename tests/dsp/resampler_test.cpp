#include "dsp/resampler.h"

#include <algorithm>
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

// The usual host rates to and from the tank's, both ways, and a rate whose
// ratio needs more positions than the table keeps.
const Rates kRates[] = {
    {48000, 44100}, {44100, 48000}, {96000, 44100}, {44100, 96000},  {32000, 44100},  {44100, 32000}, {88200, 44100},
    {44100, 88200}, {8000, 44100},  {44100, 8000},  {384000, 44100}, {44100, 384000}, {44056, 44100}, {44100, 44056},
};

// Feeds the whole input in pieces of `piece(i)` frames, one channel.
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

struct Fit {
    double gainDb;       // the tone's level through the converter
    double residualDb;   // everything else, against the tone put in
    double shiftFrames;  // how far the tone lags the converter's stated delay, in output frames
};

// A tone of frequency f through the converter, measured by a least-squares
// fit at f over the output after the filter has filled.
Fit throughTone(const Rates& rates, double f)
{
    Resampler r;
    EXPECT_TRUE(r.prepare(rates.from, rates.to, 1, 512));
    const std::size_t outputs = 16384;
    const auto frames = static_cast<std::size_t>(std::ceil(outputs * rates.from / rates.to)) + 4096;
    std::vector<float> input(frames);
    for (std::size_t n = 0; n < frames; ++n)
        input[n] = static_cast<float>(std::sin(2.0 * kPi * f * static_cast<double>(n) / rates.from));
    std::mt19937 random(7);
    const std::vector<float> y = convert(r, input, [&](std::size_t) { return 1 + random() % 512; });

    const auto skip = static_cast<std::size_t>(2.0 * r.taps() * rates.to / rates.from) + 16;
    const double w = 2.0 * kPi * f / rates.to;
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    const std::size_t end = std::min(y.size(), skip + outputs);
    for (std::size_t m = skip; m < end; ++m) {
        const double s = std::sin(w * m), c = std::cos(w * m);
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += y[m] * s;
        yc += y[m] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double residual = 0;
    for (std::size_t m = skip; m < end; ++m) {
        const double e = y[m] - (a * std::sin(w * m) + b * std::cos(w * m));
        residual += e * e;
    }
    const double amplitude = std::hypot(a, b);
    const double rms = std::sqrt(residual / static_cast<double>(end - skip));
    // y = A sin(w m + phase); the input's phase at output m is w (m - delay).
    const double phase = std::atan2(b, a);
    double lag = -phase / w - r.delaySeconds() * rates.to;
    const double period = rates.to / f;
    lag -= period * std::round(lag / period);
    return {20.0 * std::log10(amplitude), 20.0 * std::log10(rms * std::sqrt(2.0) + 1e-30), lag};
}

TEST(Resampler, PassesTheBandFlatWithEverythingElseFarDown)
{
    for (const Rates& rates : kRates) {
        const double lower = std::min(rates.from, rates.to);
        for (double share : {0.02, 0.3, 0.7, 1.0}) {
            const double f = 0.45 * lower * share;
            const Fit fit = throughTone(rates, f);
            SCOPED_TRACE(testing::Message() << rates.from << " -> " << rates.to << " Hz, tone " << f << " Hz");
            EXPECT_NEAR(fit.gainDb, 0.0, 0.01);
            EXPECT_LT(fit.residualDb, -100.0);
            EXPECT_NEAR(fit.shiftFrames, 0.0, 0.01);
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
            const Fit fit = throughTone(rates, f);
            SCOPED_TRACE(testing::Message() << rates.from << " -> " << rates.to << " Hz, tone " << f << " Hz");
            EXPECT_LT(std::max(fit.gainDb, fit.residualDb), -100.0);
        }
    }
}

TEST(Resampler, GivesTheSameSamplesHoweverTheInputIsCut)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> input(20000);
    for (float& x : input)
        x = noise(random);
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
