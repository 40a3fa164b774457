// The two engines: Refined is Original at 44.1 kHz, and elsewhere the 44.1 kHz
// sound resampled, with Original's dry samples; Original stays as it is.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/state.h"
#include "tests/engine/engine_fixture.h"

namespace {

const double kOtherRates[] = {32000, 48000, 88200, 96000};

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
    for (double rate : kOtherRates) {
        Signal dry[2] = {Signal(in.frames()), Signal(in.frames())};
        for (EngineKind kind : {EngineKind::refined, EngineKind::original}) {
            auto engine = engineAt(rate, kind, 2);
            engine->setParameter(kWetSw, 0.0f);
            engine->setParameter(kDryLevel, 0.3f);
            engine->setParameter(kInLevel, 0.8f);
            dry[static_cast<int>(kind)] = renderAll(*engine, in, 500);
        }
        EXPECT_TRUE(sameSignal(dry[0], dry[1])) << rate;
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
