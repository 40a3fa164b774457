/*
 * Checks the csd module's shared audio settings and small helpers with GoogleTest. It covers the
 * global sampling rate and its reciprocal, reading and setting attributes by identifier,
 * zero-filled allocation, fast abs, max, min and clip, amplitude and decibel conversion, and the
 * On/Off and percent text formatters. Tests that change the rate use the SampleRate fixture, whose
 * teardown restores 44100 so that tests running later still see the start values. Exact float
 * results are compared through bits.h bit patterns, which tell +0 from -0 and catch differences in
 * the last bit.
 */
#include "dsp/csd.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tests/dsp/bits.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Puts the global rate back so no test leaks a rate into another.
class SampleRate : public ::testing::Test {
protected:
    // Restoring through the setter rather than assigning the global also recomputes the
    // reciprocal, so both globals return together.
    void TearDown() override { csd_set_attr(CSD_ATTR_SAMPLING_RATE, 44100.0f); }
};

TEST(Globals, StartAt44100WithItsRoundedReciprocal)
{
    EXPECT_EQ(gAudioSamplingRate, 44100.0f);
    // Comparing the bit pattern makes the check exact to the last bit of the stored reciprocal.
    EXPECT_EQ(bits(gAudioSamplingRateReciprocal), 0x37BE37C6u);
}

TEST_F(SampleRate, UnknownIdentifierChangesNeitherGlobal)
{
    // The test expects identifier 0 to be unknown, so a valid rate passed with it must leave both
    // globals untouched.
    csd_set_attr(0, 48000.0f);
    EXPECT_EQ(gAudioSamplingRate, 44100.0f);
    EXPECT_EQ(bits(gAudioSamplingRateReciprocal), 0x37BE37C6u);
}

TEST_F(SampleRate, SetsRateAndReciprocalRoundedOnceFromDouble)
{
    csd_set_attr(CSD_ATTR_SAMPLING_RATE, 48000.0f);
    EXPECT_EQ(gAudioSamplingRate, 48000.0f);
    // The expected reciprocal is the double quotient rounded to float once; a float division could
    // differ in the last bit.
    EXPECT_EQ(gAudioSamplingRateReciprocal, static_cast<float>(1.0 / 48000.0));
    EXPECT_EQ(csd_get_attr(CSD_ATTR_SAMPLING_RATE), 48000.0f);
}

TEST(GetAttr, OnlyTheRateIsKnown)
{
    // Identifiers on both sides of the rate's, negatives included, must read as +0; comparing bits
    // also rejects -0.
    for (int attr : {-101, -99, 0, 200, 500})
        EXPECT_EQ(bits(csd_get_attr(attr)), bits(0.0f)) << attr;
    EXPECT_EQ(csd_get_attr(CSD_ATTR_SAMPLING_RATE), 44100.0f);
}

TEST(Memory, BlocksComeZeroFilled)
{
    // Sizes run from one byte up to 1 << 20, so each byte of a large block is checked, not just a
    // small one.
    for (int size : {1, 7, 4096, 1 << 20}) {
        auto* block = static_cast<unsigned char*>(csd_mem_alloc(size));
        ASSERT_NE(block, nullptr) << size;
        int nonzero = 0;
        for (int i = 0; i < size; ++i)
            nonzero += block[i] != 0;
        EXPECT_EQ(nonzero, 0) << size;
        csd_mem_free(block, size);
    }
}

TEST(Memory, ZeroSizeIsABlockAndNegativeSizeIsRefused)
{
    // A zero-size request still yields a non-null block that is freed with size 0; any negative
    // size, down to the most negative int, gives null.
    void* empty = csd_mem_alloc(0);
    EXPECT_NE(empty, nullptr);
    csd_mem_free(empty, 0);
    EXPECT_EQ(csd_mem_alloc(-1), nullptr);
    EXPECT_EQ(csd_mem_alloc(std::numeric_limits<int>::min()), nullptr);
}

struct Binary {
    float a, b, expected;
};

TEST(FastHelpers, AbsClearsTheSignBit)
{
    // -0.0f has only the sign bit set, so clearing it must leave all-zero bits; a float comparison
    // alone would accept -0.
    EXPECT_EQ(bits(csd_fast_abs(-0.0f)), 0u);
    EXPECT_EQ(csd_fast_abs(-3.5f), 3.5f);
    EXPECT_EQ(csd_fast_abs(2.0f), 2.0f);
    EXPECT_EQ(csd_fast_abs(-kInf), kInf);
}

TEST(FastHelpers, MaxAndMin)
{
    // Each row is a, b and the expected result; the equal pair checks ties and the mixed-sign pair
    // checks ordering across zero.
    const Binary maxima[] = {{1, 2, 2}, {2, 1, 2}, {-1, -2, -1}, {0.25f, 0.25f, 0.25f}, {-3, 4, 4}};
    for (const auto& c : maxima)
        EXPECT_EQ(csd_fast_max(c.a, c.b), c.expected) << c.a << " " << c.b;
    const Binary minima[] = {{1, 2, 1}, {2, 1, 1}, {-1, -2, -2}, {0.25f, 0.25f, 0.25f}, {-3, 4, -3}};
    for (const auto& c : minima)
        EXPECT_EQ(csd_fast_min(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(FastHelpers, ClipLimitsIntoRange)
{
    struct Case {
        float x, lo, hi, expected;
    };
    // Values lying exactly on a bound must come back unchanged; the last case uses a negative
    // lower bound.
    const Case cases[] = {
        {2, 0, 1, 1}, {-1, 0, 1, 0}, {0.25f, 0, 1, 0.25f}, {0, 0, 1, 0}, {1, 0, 1, 1}, {-5, -2, 3, -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(csd_fast_clip(c.x, c.lo, c.hi), c.expected) << c.x;
}

TEST(Decibels, AmplitudeToDecibels)
{
    // The amplitude's sign is ignored and not-a-number maps to exact +0 dB. Zero gives negative
    // infinity, and 10 must give exactly 20.
    EXPECT_EQ(bits(csd_utilities_amplitude2decibels(1.0f)), bits(0.0f));
    EXPECT_EQ(bits(csd_utilities_amplitude2decibels(-1.0f)), bits(0.0f));
    EXPECT_EQ(bits(csd_utilities_amplitude2decibels(kNaN)), bits(0.0f));
    EXPECT_EQ(csd_utilities_amplitude2decibels(0.0f), -kInf);
    EXPECT_NEAR(csd_utilities_amplitude2decibels(2.0f), 6.0206f, 5e-5f);
    EXPECT_EQ(csd_utilities_amplitude2decibels(10.0f), 20.0f);
}

TEST(Decibels, DecibelsToAmplitude)
{
    EXPECT_EQ(csd_utilities_decibels2amplitude(0.0f), 1.0f);
    EXPECT_EQ(csd_utilities_decibels2amplitude(20.0f), 10.0f);
    // -40 dB must equal the float nearest 0.01 exactly, not merely come close.
    EXPECT_EQ(csd_utilities_decibels2amplitude(-40.0f), 0.01f);
}

TEST(Text, OnOff)
{
    struct Case {
        float value;
        const char* text;
    };
    // Only zero of either sign reads Off; a tiny negative value and not-a-number both read On.
    const Case cases[] = {{0.0f, "Off"}, {-0.0f, "Off"}, {0.5f, "On"}, {1.0f, "On"}, {-1e-30f, "On"}, {kNaN, "On"}};
    for (const auto& c : cases) {
        // Prefilled with x so that a formatter that writes nothing, or leaves no terminator, fails
        // the string comparison.
        char text[8] = "xxxxxxx";
        float2OnOff(c.value, text);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

// Out-of-range and not-a-number values have no integer: they saturate, and
// not-a-number prints 0, so the text never exceeds 12 bytes.
TEST(Text, Percent)
{
    struct Case {
        float value;
        const char* text;
    };
    // Truncation toward zero turns 0.999 into 99 and -0.001 (that is, -0.1 percent) into 0, not
    // -0. 2e7 gives 2000000000, inside int range, while 3e7 saturates.
    const Case cases[] = {
        {0.5f, "50"},         {0.999f, "99"},         {-0.5f, "-50"},
        {0.0f, "0"},          {1.0f, "100"},          {-0.001f, "0"},
        {kNaN, "0"},          {kInf, "2147483647"},   {-kInf, "-2147483648"},
        {3e7f, "2147483647"}, {-3e7f, "-2147483648"}, {2e7f, "2000000000"},
    };
    for (const auto& c : cases) {
        char text[16];
        std::memset(text, 'x', sizeof text);
        float2percent(c.value, text);
        EXPECT_STREQ(text, c.text) << c.value;
        // Byte 12 must stay untouched: the longest text, -2147483648, is 11 characters plus its
        // terminator.
        EXPECT_EQ(text[12], 'x') << c.value;
    }
}

TEST(Text, NullTextIsIgnored)
{
    // A null buffer must be skipped without writing; the test passes if neither call crashes.
    float2OnOff(1.0f, nullptr);
    float2percent(1.0f, nullptr);
}

}  // namespace
