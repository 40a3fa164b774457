// Display texts and the way back, as a host's field reads them
// (words/param_value.h): every text a value shows reads back to a value that
// shows it, with or without its label; the numbers a user types take the value
// whose shown number is nearest.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include "engine/parameters.h"
#include "engine/program.h"

namespace {

std::string textOf(int index, float value)
{
    char text[kDisplayTextSize];
    displayTextOf(index, value, text);
    return text;
}

TEST(ParameterTexts, EveryTextReadsBackToAValueShowingIt)
{
    std::mt19937 random(20);
    std::uniform_int_distribution<std::int32_t> bits(0, std::bit_cast<std::int32_t>(1.0f));
    for (int index = 0; index < kNumParams; ++index) {
        for (int i = 0; i < 300; ++i) {
            const float value = i < 101 ? static_cast<float>(i) / 100.0f : std::bit_cast<float>(bits(random));
            const std::string text = textOf(index, value);
            const char* label = kParameters[index].label;
            for (const std::string& typed :
                 {text, text + (label ? std::string(" ") + label : ""), "  " + text + (label ? label : "") + " "}) {
                float back = -1.0f;
                ASSERT_TRUE(valueOfText(index, typed.c_str(), back)) << kParameters[index].name << " '" << typed << "'";
                EXPECT_EQ(textOf(index, back), text) << kParameters[index].name << " '" << typed << "'";
            }
        }
    }
}

TEST(ParameterTexts, TypedValues)
{
    struct Case {
        int index;
        const char* text;
        float value;
    };
    const Case cases[] = {
        {kPreDelay, "100", 0.25f},
        {kPreDelay, "100ms", 0.25f},
        {kPreDelay, "1000", 1.0f},
        {kPreDelay, "-5", 0.0f},
        {kLPFilter, "500 Hz", 0.0f},
        {kLPFilter, "499", 0.0f},
        {kHPFilter, "100 hz", 0.0f},
        {kWetLevel, "-\xE2\x88\x9E", 0.0f},
        {kWetLevel, "-inf", 0.0f},
        {kWetLevel, "-INF dB", 0.0f},
        {kWetLevel, "\x2D\xB0", 0.0f},
        {kMode, "Hold", 1.0f},
        {kMode, "normal", 0.0f},
        {kWetSw, "On", 1.0f},
        {kWetSw, "off", 0.0f},
        {kHPReson, "0.5", 0.5f},
        {kBitRot, "1", 0.0f},
        {kBitRot, "2", 0.0f},
        {kRoomSize, "0.699999 size", 0.0f},
        // Of the values showing the text, the one with the fewest decimals.
        {kLPFilter, "5000 Hz", 1.0f},
        {kWetLevel, "0", 1.0f},
        {kBitRot, "0.05 rate", 1.0f},
        {kRoomSize, "0.98", 1.0f},
        {kHPReson, "0.25", 0.25f},
        // Other units of the label, the 0-to-1 value itself, a word with its label.
        {kPreDelay, "0.1 s", 0.25f},
        {kHPFilter, "2 kHz", 1.0f},
        {kWetSw, "0.25value", 0.25f},
        {kMode, "Hold mode", 1.0f},
    };
    for (const Case& c : cases) {
        float value = -1.0f;
        ASSERT_TRUE(valueOfText(c.index, c.text, value)) << kParameters[c.index].name << " '" << c.text << "'";
        EXPECT_EQ(value, c.value) << kParameters[c.index].name << " '" << c.text << "'";
    }
}

TEST(ParameterTexts, TextsThatAreNoValueAreRefused)
{
    struct Case {
        int index;
        const char* text;
    };
    const Case cases[] = {
        {kPreDelay, ""},
        {kPreDelay, "abc"},
        {kPreDelay, "100 Hz"},
        {kLPFilter, "2k"},
        {kMode, "On"},
        {kWetSw, "Hold"},
        {kPreDelay, "-inf"},
        {kWetLevel, "nan"},
        {kNumParams, "1"},
        {-1, "1"},
        {kRoomSize, "1e999"},
        // A switch or the mode as a number beyond 0 to 1, or with a label it has no number for.
        {kWetSw, "2"},
        {kMode, "-1"},
        {kMode, "0.7 mode"},
        {kPreDelay, "1.5value"},
    };
    for (const Case& c : cases) {
        float value = 0.5f;
        EXPECT_FALSE(valueOfText(c.index, c.text, value)) << c.index << " '" << c.text << "'";
        EXPECT_EQ(value, 0.5f);
    }
    float value = 0.5f;
    EXPECT_FALSE(valueOfText(kPreDelay, nullptr, value));
}

// A silent level shows in UTF-8, as every format but VST 2 wants it.
TEST(ParameterTexts, SilenceIsMinusInfinityInUtf8)
{
    EXPECT_EQ(textOf(kWetLevel, 0.0f), "-\xE2\x88\x9E");
    EXPECT_EQ(textOf(kDryLevel, -3.0f), "-\xE2\x88\x9E");
}

}  // namespace
