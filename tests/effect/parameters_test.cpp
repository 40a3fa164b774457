// Parameters through the VST 2 face: names, labels, display texts, and values
// a host passes that are not numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/effect/probe.h"

namespace {

// The buffer starts zero-filled, so the result is whatever text the dispatch wrote, cut at its
// first zero byte.
std::string display(TarnwellProbe& effect, VstInt32 index)
{
    char text[64] = {};
    effect.dispatch(effGetParamDisplay, index, 0, text);
    return text;
}

// Switch parameters have no label: for them the effect must leave the caller's buffer exactly as
// it was.
TEST(Parameters, NamesAndLabels)
{
    const struct {
        VstInt32 index;
        const char* name;
        const char* label;  // null: the caller's text stays
    } cases[] = {
        {kPreDelay, "PreDelay", "ms"},   {kPreDelaySw, "PrDly Sw", nullptr}, {kRoomSize, "RoomSize", "size"},
        {kMode, "Mode", "mode"},         {kLPFilter, "LPFilter", "Hz"},      {kHPFilter, "HPFilter", "Hz"},
        {kHPReson, "HP Reson", nullptr}, {kBitRot, "Bit Rot", "rate"},       {kBitRotSw, "BitRotSw", nullptr},
        {kInLevel, "InLevel", "dB"},     {kInputSw, "Input Sw", nullptr},    {kWetLevel, "WetLevel", "dB"},
        {kWetSw, "Wet Sw", nullptr},     {kDryLevel, "DryLevel", "dB"},      {kDrySw, "Dry Sw", nullptr},
        {kMHoldSw, "MHold Sw", nullptr}, {kMSizeSw, "MSize Sw", nullptr},    {kMLevelSw, "MLevelSw", nullptr},
    };
    TarnwellProbe effect(nullptr);
    for (const auto& c : cases) {
        // Both buffers are pre-filled, so a dispatch that writes nothing shows up as "untouched"
        // rather than as an empty string.
        char name[64] = "untouched";
        char label[64] = "untouched";
        effect.dispatch(effGetParamName, c.index, 0, name);
        effect.dispatch(effGetParamLabel, c.index, 0, label);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(label, c.label ? c.label : "untouched") << c.name;
    }
    // Three indices are tried: below the range, one past its end, and far past it. No opcode may
    // write text for them, and getParameter must answer 0.
    for (VstInt32 index : {-1, int{kNumParams}, 1000}) {
        char text[64] = "untouched";
        effect.dispatch(effGetParamName, index, 0, text);
        effect.dispatch(effGetParamLabel, index, 0, text);
        effect.dispatch(effGetParamDisplay, index, 0, text);
        EXPECT_STREQ(text, "untouched");
        EXPECT_EQ(effect.getParameter(index), 0.0f);
    }
}

TEST(Parameters, DisplayTexts)
{
    // The cases show how each value is scaled for display. Pre-delay is linear, with 0.5 giving
    // 200 and 1.0 giving 400. Mode switches at exactly 0.5. A switch counts as on for 0.5 and as
    // off for -0.0.
    const struct {
        VstInt32 index;
        float value;
        const char* text;
    } cases[] = {
        {kPreDelay, 0.5f, "200.0000"},    {kPreDelay, 1.0f, "400.0000"},
        {kPreDelay, 0.0012f, "0.000000"},  // 0.48 ms: whole milliseconds
        {kRoomSize, 0.25f, "0.769999"},   {kRoomSize, 1.0f, "0.980000"},
        {kMode, 0.49f, "Normal"},         {kMode, 0.5f, "Hold"},
        {kLPFilter, 0.5f, "1581.139"},    {kHPFilter, 0.2f, "182.0566"},
        {kHPReson, 0.5f, "0.500000"},     {kBitRot, 0.0f, "1.000000"},
        {kBitRot, 1.0f, "0.050000"},      {kInLevel, 1.0f, "0.000000"},
        {kWetLevel, 0.5f, "-2.61111"},    {kDryLevel, 0.0f, "-\xB0"},
        {kPreDelaySw, 0.0f, "Off"},       {kInputSw, 0.5f, "On"},
        {kMLevelSw, -0.0f, "Off"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh instance, so earlier settings cannot leak into a display.
        TarnwellProbe effect(nullptr);
        effect.setParameter(c.index, c.value);
        EXPECT_EQ(display(effect, c.index), c.text) << c.index << " " << c.value;
    }
}

// NaN and both infinities are sent through the raw effect record, for every parameter. The result
// must match an untouched twin bit for bit in three places: the live value, the value stored in
// program 6, and the rendered output.
TEST(Parameters, NonFiniteValuesAreIgnored)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (VstInt32 index = 0; index < kNumParams; ++index) {
        for (float value : bad) {
            TarnwellProbe effect(nullptr);
            TarnwellProbe reference(nullptr);
            // Both instances use program 6, so a bad value written into the stored program would
            // show in programValue as well.
            effect.dispatch(effSetProgram, 0, 6);
            reference.dispatch(effSetProgram, 0, 6);
            effect.getAeffect()->setParameter(effect.getAeffect(), index, value);
            // Bit patterns are compared, so a stored NaN cannot slip through an equality that
            // would otherwise fail, and 0 and -0 count as different.
            EXPECT_EQ(bits(effect.getParameter(index)), bits(reference.getParameter(index)));
            EXPECT_EQ(bits(effect.getEngine().programValue(6, index)),
                      bits(reference.getEngine().programValue(6, index)));
            const Stereo in = noise(1024, 3);
            EXPECT_TRUE(sameBits(render(effect, in).left, render(reference, in).left)) << index;
        }
    }
}

}  // namespace
