// Parameter texts: UTF-8 out, every text read back, with or without units.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "clap/abi/params.h"
#include "engine/parameters.h"
#include "hosts/clap/instance.h"
#include "tests/clap/host_fixture.h"

namespace claptest {
namespace {

// Each test gets an instance and its params extension. The helpers below call straight into the
// plug-in.
struct ClapParamText : HostFixture {
    std::unique_ptr<Instance> instance;
    const clap_plugin_params* params = nullptr;

    void SetUp() override
    {
        // A fatal failure inside the base SetUp only returns from that function, so it is checked
        // here before an instance is made from a library that failed to load.
        ASSERT_NO_FATAL_FAILURE(HostFixture::SetUp());
        instance = std::make_unique<Instance>(library, host);
        ASSERT_TRUE(instance->ok());
        params = instance->extension<clap_plugin_params>(kClapExtParams);
        ASSERT_NE(params, nullptr);
    }

    std::string text(clap_id id, double value)
    {
        char buffer[256];
        // The buffer is filled with 'x', so bytes the plug-in leaves unwritten appear in the
        // result.
        std::memset(buffer, 'x', sizeof buffer);
        // A refusal becomes "(refused)", which fails any comparison with a real text.
        if (!params->value_to_text(instance->plugin(), id, value, buffer, sizeof buffer))
            return "(refused)";
        return buffer;
    }
    bool read(clap_id id, const std::string& text, double& value)
    {
        return params->text_to_value(instance->plugin(), id, text.c_str(), &value);
    }
};

// Checks only the structure of the bytes: each lead byte gives a sequence of one to four bytes,
// and each following byte must be a continuation byte.
bool validUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int more = byte < 0x80             ? 0
                         : (byte & 0xE0) == 0xC0 ? 1
                         : (byte & 0xF0) == 0xE0 ? 2
                         : (byte & 0xF8) == 0xF0 ? 3
                                                 : -1;
        // The whole sequence must fit. A two-byte lead byte as the last byte gives more=1 and i+1
        // equal to the size, so the text is refused.
        if (more < 0 || i + more >= text.size())
            return false;
        for (int k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += more + 1;
    }
    return true;
}

// Every text a value gives reads back to a value that gives the same text,
// whether the units come with it or not; the texts are the engine's.
TEST_F(ClapParamText, EveryTextReadsBackToItself)
{
    for (int index = 0; index < kNumParams; ++index) {
        const char* label = kParameters[index].label;
        // Covers 1001 values per parameter, from 0.0 to 1.0 in steps of 0.001.
        for (int step = 0; step <= 1000; ++step) {
            const double value = step / 1000.0;
            const std::string shown = text(index, value);
            ASSERT_TRUE(validUtf8(shown)) << index << " " << value;
            char engineText[kDisplayTextSize];
            displayTextOf(index, static_cast<float>(value), engineText);
            // The shown text is the engine's text, followed by a space and the label when the
            // parameter has one.
            const std::string expected = label ? std::string(engineText) + " " + label : std::string(engineText);
            ASSERT_EQ(shown, expected) << index << " " << value;

            double back = -1.0;
            ASSERT_TRUE(read(index, shown, back)) << index << " '" << shown << "'";
            // The round trip compares texts, not values, because neighbouring values can share a
            // text.
            EXPECT_EQ(text(index, back), shown) << index << " " << value;
            double bare = -1.0;
            ASSERT_TRUE(read(index, engineText, bare)) << index << " '" << engineText << "'";
            // Reading the text without its units must give the same value as reading it with them.
            EXPECT_EQ(bare, back) << index << " '" << engineText << "'";
        }
    }
}

TEST_F(ClapParamText, SilenceIsMinusInfinityInUtf8)
{
    for (int index : {kInLevel, kWetLevel, kDryLevel}) {
        // At 0.0 each level shows the UTF-8 minus-infinity text and dB, as the test name states.
        EXPECT_EQ(text(index, 0.0), "-\xE2\x88\x9E dB") << index;
        double value = 1.0;
        // The UTF-8 form and the ASCII "-inf", each with and without " dB", all read back as 0.0.
        for (const char* silent : {"-\xE2\x88\x9E", "-\xE2\x88\x9E dB", "-inf", "-inf dB"}) {
            ASSERT_TRUE(read(index, silent, value)) << silent;
            EXPECT_EQ(value, 0.0) << silent;
        }
    }
}

TEST_F(ClapParamText, WrongIdsValuesTextsAndBuffersAreRefused)
{
    const clap_plugin* plugin = instance->plugin();
    char buffer[64];
    EXPECT_FALSE(params->value_to_text(plugin, kNumParams + 1, 0.5, buffer, sizeof buffer));
    EXPECT_FALSE(params->value_to_text(plugin, kClapInvalidId, 0.5, buffer, sizeof buffer));
    EXPECT_FALSE(params->value_to_text(plugin, 0, std::nan(""), buffer, sizeof buffer));
    EXPECT_FALSE(params->value_to_text(plugin, 0, INFINITY, buffer, sizeof buffer));
    EXPECT_FALSE(params->value_to_text(plugin, 0, 0.5, nullptr, 64));
    // A zero-size buffer is refused just like a null one.
    EXPECT_FALSE(params->value_to_text(plugin, 0, 0.5, buffer, 0));
    // Too small for the whole text: refused, and the buffer holds an empty text.
    buffer[0] = 'x';
    // Four bytes are too few for the PreDelay text at 0.5, so the call fails.
    EXPECT_FALSE(params->value_to_text(plugin, kPreDelay, 0.5, buffer, 4));
    EXPECT_EQ(buffer[0], '\0');

    double value = 0.75;
    // These cover empty input, words, wrong units, a bare unit, and a number that overflows a
    // double.
    for (const char* text : {"", "loud", "12 parsecs", "Hz", "1e400"})
        EXPECT_FALSE(params->text_to_value(plugin, kLPFilter, text, &value)) << text;
    // A failed read leaves the output value as it was.
    EXPECT_EQ(value, 0.75);
    // The Engine setting does not accept the number "1" as text.
    EXPECT_FALSE(params->text_to_value(plugin, kNumParams, "1", &value));
    EXPECT_FALSE(params->text_to_value(plugin, 0, nullptr, &value));
    EXPECT_FALSE(params->text_to_value(plugin, 0, "0", nullptr));
}

}  // namespace
}  // namespace claptest
