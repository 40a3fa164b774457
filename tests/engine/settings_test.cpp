// What setting a parameter changes in the engine's chain, and where its value
// is kept.
#include <gtest/gtest.h>

#include <string>

#include "yardstick/engine_probe.h"

namespace {

// Checks that setting a parameter through ProbedEngine changes the probed chain state (gains,
// delay lengths, filter attributes) and the values the engine stores. Each test builds a fresh
// ProbedEngine, sets parameters, then compares fields or the engine's stored and program values;
// display reads a parameter's text into a zeroed buffer.
std::string display(ProbedEngine& tested, int index)
{
    char text[kDisplayTextSize] = {};
    tested.engine.displayText(index, text);
    return text;
}

TEST(Settings, LevelDisplayIgnoresItsSwitch)
{
    ProbedEngine tested;
    tested.setParameter(kInLevel, 0.5f);
    tested.setParameter(kInputSw, 0.0f);
    // The display shows the level itself, though the switch set to 0 has silenced the input gain.
    EXPECT_EQ(display(tested, kInLevel), "-2.61111");
    EXPECT_EQ(tested.inputGain, 0.0f);
}

TEST(Settings, SwitchesScaleTheirLevels)
{
    ProbedEngine tested;
    tested.setParameter(kInputSw, 0.5f);
    EXPECT_EQ(tested.inputGain, 0.5f);
    tested.setParameter(kWetLevel, 0.5f);
    const float wetAtHalf = tested.wetGain;
    EXPECT_NEAR(wetAtHalf, 0.74036f, 1e-5f);
    // Gain is level times switch: 0.74036 at switch 1 becomes exactly twice that at switch 2.
    tested.setParameter(kWetSw, 2.0f);
    EXPECT_EQ(tested.wetGain, wetAtHalf * 2.0f);
    tested.setParameter(kDrySw, 0.0f);
    EXPECT_EQ(tested.dryGain, 0.0f);
}

TEST(Settings, EngineSettings)
{
    ProbedEngine tested;
    tested.setParameter(kPreDelay, 0.25f);  // applied while switched off
    // 0.25 × 400 ms = 100 ms, which is 4410 samples at 44.1 kHz.
    EXPECT_EQ(tested.preDelayL.length, 4410u);
    EXPECT_EQ(tested.preDelayR.length, 4410u);
    tested.setParameter(kHPReson, 0.5f);
    EXPECT_EQ(tested.hpFilterL.resonance, static_cast<float>(0.5 * 9.8));
    tested.setParameter(kBitRot, 0.5f);
    EXPECT_EQ(tested.bitRotR.ratio, static_cast<float>(1.0 - 0.5 * 0.95));
    tested.setParameter(kLPFilter, 1.0f);
    EXPECT_EQ(tested.lpCutoff, 5000.0f);
    EXPECT_EQ(tested.lpFilterR.cutoff, 5000.0f);
    // The stored value stays 7.0, as checked below; only the cutoff derived from it is clamped to
    // 2000 Hz.
    tested.setParameter(kHPFilter, 7.0f);  // the curve clamps
    EXPECT_EQ(tested.hpCutoff, 2000.0f);
    EXPECT_EQ(tested.engine.getParameter(kHPFilter), 7.0f);
}

// Switching the pre-delay on applies the stored time again, so a delay line
// moved by other means follows the parameter once more.
TEST(Settings, PreDelaySwitchReappliesTheTime)
{
    ProbedEngine tested;
    tested.setParameter(kPreDelay, 0.5f);
    delay_set_attr(&tested.preDelayL, DELAY_ATTR_TIME_SAMPLES, 10.0f);
    tested.setParameter(kPreDelaySw, 0.0f);
    EXPECT_EQ(tested.preDelayL.length, 10u);
    tested.setParameter(kPreDelaySw, 1.0f);
    // 0.5 × 400 ms = 200 ms = 8820 samples, undoing the 10 samples set directly.
    EXPECT_EQ(tested.preDelayL.length, 8820u);
}

TEST(Settings, ValuesAreStoredAsGivenAndIntoTheProgram)
{
    ProbedEngine tested;
    tested.selectProgram(4);
    tested.setParameter(kRoomSize, 1.5f);
    EXPECT_EQ(tested.engine.getParameter(kRoomSize), 1.5f);
    EXPECT_EQ(tested.engine.programValue(4, kRoomSize), 1.5f);
    // 1.5 maps to 1.5 × 0.28 + 0.7 = 1.12.
    EXPECT_EQ(tested.roomSize, 1.5f * 0.28f + 0.7f);
    // kNumParams is one past the last index.
    tested.setParameter(kNumParams, 0.5f);  // no such parameter: nothing changes
    for (int i = 0; i < kNumParams; ++i)
        EXPECT_EQ(tested.engine.programValue(4, i), tested.engine.getParameter(i));
}

}  // namespace
