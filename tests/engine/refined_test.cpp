// The two engines: Refined is Original at 44.1 kHz, and elsewhere the 44.1 kHz
// sound resampled, with Original's dry samples; Original stays as it is.
#include <samplerate.h>

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/state.h"
#include "tests/engine/engine_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kOtherRates[] = {32000, 48000, 88200, 96000};

std::unique_ptr<Engine> engineAt(double rate, EngineKind kind, int program = 0)
{
    auto engine = std::make_unique<Engine>();
    engine->setEngineKind(kind);
    engine->selectProgram(program);
    engine->setActive(false);
    engine->setSampleRate(rate);
    engine->setActive(true);
    return engine;
}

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

TEST(RefinedEngine, IsOriginalAtTheTanksRate)
{
    const Signal in = noiseSignal(20000, 5);
    for (int program = 0; program < kNumPrograms; ++program) {
        auto refined = engineAt(44100, EngineKind::refined, program);
        auto original = engineAt(44100, EngineKind::original, program);
        EXPECT_TRUE(sameSignal(renderAll(*refined, in, 300), renderAll(*original, in, 300))) << program;
        EXPECT_EQ(refined->wetDelaySeconds(), 0.0);
    }
}

// Original computes for 44.1 kHz whatever the rate: the same samples at every rate.
TEST(RefinedEngine, OriginalIgnoresTheRate)
{
    const Signal in = noiseSignal(12000, 6);
    auto at44 = engineAt(44100, EngineKind::original, 6);
    const Signal expected = renderAll(*at44, in, 256);
    for (double rate : kOtherRates) {
        auto original = engineAt(rate, EngineKind::original, 6);
        EXPECT_TRUE(sameSignal(renderAll(*original, in, 256), expected)) << rate;
        EXPECT_EQ(original->wetDelaySeconds(), 0.0);
    }
}

TEST(RefinedEngine, KeepsOriginalsDrySamples)
{
    const Signal in = noiseSignal(9000, 7);
    // The dry level and input switch moved within a block, at frames the
    // tank's timeline does not have.
    const std::vector<EngineEvent> events = {
        EngineEvent::parameterChange(5, kDryLevel, 0.3f), EngineEvent::parameterChange(6, kInLevel, 0.8f),
        EngineEvent::parameterChange(200, kInputSw, 0.0f), EngineEvent::parameterChange(201, kInputSw, 1.0f)};
    for (double rate : kOtherRates) {
        Signal dry[2] = {Signal(in.frames()), Signal(in.frames())};
        for (EngineKind kind : {EngineKind::refined, EngineKind::original}) {
            auto engine = engineAt(rate, kind, 2);
            engine->setParameter(kWetSw, 0.0f);
            for (std::size_t start = 0; start < in.frames(); start += 500)
                processRange(*engine, in, dry[static_cast<int>(kind)], start, std::min(in.frames(), start + 500),
                             start == 1000 ? events : std::vector<EngineEvent>{});
        }
        EXPECT_TRUE(sameSignal(dry[0], dry[1])) << rate;
    }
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

// Activating at another rate starts as a new instance at that rate.
TEST(RefinedEngine, ANewActivationAtAnotherRateStartsAfresh)
{
    const Signal in = noiseSignal(6000, 11);
    auto moved = engineAt(48000, EngineKind::refined, 4);
    renderAll(*moved, in, 512);
    moved->setActive(false);
    moved->setSampleRate(96000);
    moved->setActive(true);
    auto fresh = engineAt(96000, EngineKind::refined, 4);
    EXPECT_TRUE(sameSignal(renderAll(*moved, in, 512), renderAll(*fresh, in, 512)));
}

// A rate no resampler takes, as a host may send, leaves the wet path at the
// host's rate: Refined then plays as Original and keeps working.
TEST(RefinedEngine, TakesRatesBeyondAnyResamplerAsOriginal)
{
    const Signal in = noiseSignal(3000, 17);
    auto original = engineAt(44100, EngineKind::original, 3);
    const Signal expected = renderAll(*original, in, 512);
    const double nonsense[] = {0.5, 2e6, 1e300, HUGE_VAL, std::nan(""), -48000.0};
    for (double rate : nonsense) {
        auto refined = engineAt(rate, EngineKind::refined, 3);
        EXPECT_EQ(refined->wetDelaySeconds(), 0.0) << rate;
        EXPECT_TRUE(sameSignal(renderAll(*refined, in, 512), expected)) << rate;
    }
}

// The same samples whatever the host's blocks, events and MIDI cut them into.
TEST(RefinedEngine, GivesTheSameSamplesForAnyBlocks)
{
    const Signal in = noiseSignal(7000, 13);
    for (double rate : {8000.0, 48000.0, 384000.0}) {
        auto whole = engineAt(rate, EngineKind::refined, 5);
        auto single = engineAt(rate, EngineKind::refined, 5);
        const Signal a = renderAll(*whole, in, 4096);
        const Signal b = renderAll(*single, in, 1);
        EXPECT_TRUE(sameSignal(a, b)) << rate;
    }
}

// Asleep in silence, the resamplers with it; it wakes where it would have
// been, as an engine whose resamplers kept running (fed -0.0, which is not
// silence to them, though it is to the chain behind them).
TEST(RefinedEngine, SleepsInSilenceAndWakesAsIfAwake)
{
    // The filters' last traces take about 12 s to settle.
    Signal in(700000, 0.0f), kept(700000, -0.0f);
    for (Signal* s : {&in, &kept}) {
        for (std::size_t i = 0; i < 2000; ++i)
            s->left[i] = s->right[i] = static_cast<float>(std::sin(0.05 * i));
        for (std::size_t i = 650000; i < 652000; ++i)
            s->left[i] = s->right[i] = static_cast<float>(std::sin(0.03 * i));
    }
    auto sleeping = engineAt(48000, EngineKind::refined, 0);
    auto awake = engineAt(48000, EngineKind::refined, 0);
    Signal out(in.frames()), reference(in.frames());
    bool slept = false;
    for (std::size_t start = 0; start < in.frames(); start += 512) {
        const std::size_t end = std::min(in.frames(), start + 512);
        processRange(*sleeping, in, out, start, end);
        processRange(*awake, kept, reference, start, end);
        slept = slept || sleeping->asleep();
    }
    EXPECT_TRUE(slept);
    for (std::size_t i = 0; i < in.frames(); ++i) {
        ASSERT_EQ(out.left[i], reference.left[i]) << i;
        ASSERT_EQ(out.right[i], reference.right[i]) << i;
    }
}

TEST(RefinedEngine, StatesCarryTheEngineAndProgramsLeaveIt)
{
    auto refined = engineAt(48000, EngineKind::refined);
    auto loaded = engineAt(48000, EngineKind::original);
    const std::vector<std::uint8_t> state = refined->saveState();
    ASSERT_TRUE(loaded->loadState(state.data(), state.size()));
    EXPECT_EQ(loaded->engineKind(), EngineKind::refined);
    loaded->selectProgram(7);
    EXPECT_EQ(loaded->engineKind(), EngineKind::refined);
    refined->setEngineKind(EngineKind::original);
    const std::vector<std::uint8_t> original = refined->saveState();
    ASSERT_TRUE(loaded->loadState(original.data(), original.size()));
    EXPECT_EQ(loaded->engineKind(), EngineKind::original);
}

}  // namespace
