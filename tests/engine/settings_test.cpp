// What setting a parameter changes in the engine's chain, and where its value
// is kept.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/engine_probe.h"

namespace {

std::string display(ProbedEngine& effect, int index)
{
    char text[kDisplayTextSize] = {};
    effect.engine.displayText(index, text);
    return text;
}

TEST(Settings, LevelDisplayIgnoresItsSwitch)
{
    ProbedEngine effect;
    effect.setParameter(kInLevel, 0.5f);
    effect.setParameter(kInputSw, 0.0f);
    EXPECT_EQ(display(effect, kInLevel), "-2.61111");
    EXPECT_EQ(effect.inputGain, 0.0f);
}

TEST(Settings, SwitchesScaleTheirLevels)
{
    ProbedEngine effect;
    effect.setParameter(kInputSw, 0.5f);
    EXPECT_EQ(effect.inputGain, 0.5f);
    effect.setParameter(kWetLevel, 0.5f);
    const float wetAtHalf = effect.wetGain;
    EXPECT_NEAR(wetAtHalf, 0.74036f, 1e-5f);
    effect.setParameter(kWetSw, 2.0f);
    EXPECT_EQ(effect.wetGain, wetAtHalf * 2.0f);
    effect.setParameter(kDrySw, 0.0f);
    EXPECT_EQ(effect.dryGain, 0.0f);
}

TEST(Settings, EngineSettings)
{
    ProbedEngine effect;
    effect.setParameter(kPreDelay, 0.25f);  // applied while switched off
    EXPECT_EQ(effect.preDelayL.length, 4410u);
    EXPECT_EQ(effect.preDelayR.length, 4410u);
    effect.setParameter(kHPReson, 0.5f);
    EXPECT_EQ(effect.hpFilterL.resonance, static_cast<float>(0.5 * 9.8));
    effect.setParameter(kBitRot, 0.5f);
    EXPECT_EQ(effect.bitRotR.ratio, static_cast<float>(1.0 - 0.5 * 0.95));
    effect.setParameter(kLPFilter, 1.0f);
    EXPECT_EQ(effect.lpCutoff, 5000.0f);
    EXPECT_EQ(effect.lpFilterR.cutoff, 5000.0f);
    effect.setParameter(kHPFilter, 7.0f);  // the curve clamps
    EXPECT_EQ(effect.hpCutoff, 2000.0f);
    EXPECT_EQ(effect.engine.getParameter(kHPFilter), 7.0f);
}

// Switching the pre-delay on applies the stored time again, so a delay line
// moved by other means follows the parameter once more.
TEST(Settings, PreDelaySwitchReappliesTheTime)
{
    ProbedEngine effect;
    effect.setParameter(kPreDelay, 0.5f);
    delay_set_attr(&effect.preDelayL, DELAY_ATTR_TIME_SAMPLES, 10.0f);
    effect.setParameter(kPreDelaySw, 0.0f);
    EXPECT_EQ(effect.preDelayL.length, 10u);
    effect.setParameter(kPreDelaySw, 1.0f);
    EXPECT_EQ(effect.preDelayL.length, 8820u);
}

TEST(Settings, ValuesAreStoredAsGivenAndIntoTheProgram)
{
    ProbedEngine effect;
    effect.selectProgram(4);
    effect.setParameter(kRoomSize, 1.5f);
    EXPECT_EQ(effect.engine.getParameter(kRoomSize), 1.5f);
    EXPECT_EQ(effect.programs[4].values[kRoomSize], 1.5f);
    EXPECT_EQ(effect.roomSize, 1.5f * 0.28f + 0.7f);
    effect.setParameter(kNumParams, 0.5f);  // no such parameter: nothing changes
    for (int i = 0; i < kNumParams; ++i)
        EXPECT_EQ(effect.programs[4].values[i], effect.engine.getParameter(i));
}

}  // namespace
