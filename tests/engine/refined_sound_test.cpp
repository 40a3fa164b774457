// Refined at other rates sounds as at the tank's rate resampled: against
// libsamplerate at its best quality, which the Windows build does not have.
#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/engine/engine_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kOtherRates[] = {32000, 48000, 88200, 96000};

// One channel through libsamplerate at its best quality, the tests' yardstick.
std::vector<float> referenceResample(const std::vector<float>& in, double from, double to)
{
    std::vector<float> out(static_cast<std::size_t>(std::ceil(in.size() * to / from)) + 16);
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = static_cast<long>(in.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = to / from;
    EXPECT_EQ(src_simple(&data, SRC_SINC_BEST_QUALITY, 1), 0);
    out.resize(static_cast<std::size_t>(data.output_frames_gen));
    return out;
}

// A windowed sinc, `taps` long, with its cutoff at `cut` of the rate.
std::vector<double> lowPass(double cut, int taps, double shift = 0.0)
{
    std::vector<double> h(taps);
    const double centre = (taps - 1) / 2.0 + shift;
    for (int k = 0; k < taps; ++k) {
        const double t = k - centre;
        const double x = 2.0 * cut * t;
        const double sinc = x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
        // Blackman-Harris: sidelobes far below what is measured.
        const double u = 2.0 * kPi * (k - shift + 0.5) / taps;
        const double w = 0.35875 - 0.48829 * std::cos(u) + 0.14128 * std::cos(2 * u) - 0.01168 * std::cos(3 * u);
        h[k] = 2.0 * cut * sinc * w;
    }
    return h;
}

std::vector<float> filtered(const std::vector<float>& x, const std::vector<double>& h)
{
    std::vector<float> y(x.size());
    for (std::size_t n = 0; n < x.size(); ++n) {
        double sum = 0.0;
        for (std::size_t k = 0; k < h.size() && k <= n; ++k)
            sum += h[k] * x[n - k];
        y[n] = static_cast<float>(sum);
    }
    return y;
}

// Wet only, as its two channels.
Signal wetOnly(Engine& engine, const Signal& in)
{
    engine.setParameter(kDrySw, 0.0f);
    return renderAll(engine, in, 333);
}

double energy(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return sum;
}

// The wet output at another rate is the 44.1 kHz wet output resampled, to 60 dB.
TEST(RefinedEngine, SoundsAsAtTheTanksRateResampled)
{
    const int programs[] = {0, 1, 3};  // without Bit Rot, whose steps alias
    for (double rate : kOtherRates) {
        const double lower = std::min(rate, 44100.0);
        // Noise band-limited to 0.42 of the lower rate, made at 44.1 kHz.
        const Signal white = noiseSignal(44100, 9);
        const std::vector<double> band = lowPass(0.42 * lower / 44100.0, 511);
        Signal at44(white.frames());
        at44.left = filtered(white.left, band);
        at44.right = filtered(white.right, band);
        Signal atRate(0);
        atRate.left = referenceResample(at44.left, 44100, rate);
        atRate.right = referenceResample(at44.right, 44100, rate);

        for (int program : programs) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, program " << program);
            auto designed = engineAt(44100, EngineKind::refined, program);
            auto refined = engineAt(rate, EngineKind::refined, program);
            const Signal wet44 = wetOnly(*designed, at44);
            const Signal wet = wetOnly(*refined, atRate);
            const double delay = refined->wetDelaySeconds();
            EXPECT_GT(delay, 0.0);
            EXPECT_LE(delay, 0.002);
            for (int side = 0; side < 2; ++side) {
                const std::vector<float>& got = side == 0 ? wet.left : wet.right;
                // The yardstick, moved by the wet path's delay with a
                // band-limited fractional shift.
                const std::vector<float> resampled =
                    referenceResample(side == 0 ? wet44.left : wet44.right, 44100, rate);
                const double frames = delay * rate;
                const int whole = static_cast<int>(std::floor(frames));
                const std::vector<double> shift = lowPass(0.47 * lower / rate, 1023, frames - whole);
                // expected[j] is resampled (j - 511 - fraction): got[i] matches expected[i + 511 - whole].
                const std::vector<float> expected = filtered(resampled, shift);
                const std::size_t ahead = static_cast<std::size_t>(511 - whole);
                const std::size_t from = 4096, to = std::min(got.size(), expected.size() - ahead);
                std::vector<float> residual(to);
                for (std::size_t i = from; i < to; ++i)
                    residual[i] = got[i] - expected[i + ahead];
                // Compared below 0.42 of the rate: above 0.45 of the lower
                // rate the resamplers may let their images through.
                const std::vector<float> heard = filtered(residual, lowPass(0.42, 1023));
                const double db = 10.0 * std::log10(energy(heard, from + 1023, to) / energy(got, from, to));
                EXPECT_LT(db, -60.0) << "side " << side;
            }
        }
    }
}

}  // namespace
