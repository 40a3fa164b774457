/*
 * Tests a multimode filter through its C interface and its fields. freq comes from the cutoff and
 * is capped at 0.25. damp is the lesser of a term from the cutoff and a term from the resonance. A
 * step updates the low, high, band and notch state, and the mode picks the tap that reaches the
 * output. Modes are truncated toward zero, modes outside the five give silence while the state
 * runs on, and settings and unknown identifiers leave the state alone.
 */
#include "dsp/filter_multimode.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "dsp/portable_maths.h"
#include "tests/dsp/bits.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kPi = 3.141592653589793;

class Multimode : public ::testing::Test {
protected:
    void SetUp() override { filter_multimode_init(&m); }
    void TearDown() override { filter_multimode_free(&m); }
    void set(int attr, float value) { filter_multimode_set_attr(&m, attr, value); }

    filter_multimode m{};
};

TEST_F(Multimode, InitDefaults)
{
    EXPECT_EQ(filter_multimode_get_attr(&m, FILTER_ATTR_CUTOFF), 1000.0f);
    EXPECT_EQ(filter_multimode_get_attr(&m, FILTER_ATTR_RESONANCE), 0.0f);
    EXPECT_EQ(filter_multimode_get_attr(&m, FILTER_ATTR_TYPE), 0.0f);
    EXPECT_EQ(m.q, 0.0);
    EXPECT_EQ(m.damp, 2.0);
    EXPECT_EQ(m.low + m.high + m.band + m.notch, 0.0);
    EXPECT_EQ(filter_multimode_get_output(&m), 0.0f);
    EXPECT_EQ(bits(filter_multimode_get_attr(&m, 999)), 0u);
}

TEST_F(Multimode, FrequencyCoefficientAt44100)
{
    struct Case {
        float cutoff;
        double freq;
        double tolerance;  // 0: exact
    };
    // freq is 2 sin(cutoff π / 88200): at 1000, π × 1000 / 88200 ≈ 0.035619, so freq ≈ 0.071223.
    // At 3518 it stays just under the cap (≈ 0.24996), and at 3519 the formula passes it (≈
    // 0.25003), so freq is clamped to 0.25.
    const Case cases[] = {
        {1000, 0.071223, 5e-7}, {2000, 0.142355, 5e-7}, {3518, 0.25, -1},  // -1: just below the limit
        {3519, 0.25, 0},        {5000, 0.25, 0},        {20000, 0.25, 0},
    };
    for (const auto& c : cases) {
        set(FILTER_ATTR_CUTOFF, c.cutoff);
        // A negative tolerance asks for strictly less, zero asks for exact equality, and a
        // positive one asks for nearness.
        if (c.tolerance < 0)
            EXPECT_LT(m.freq, c.freq) << c.cutoff;
        else if (c.tolerance == 0)
            EXPECT_EQ(m.freq, c.freq) << c.cutoff;
        else
            EXPECT_NEAR(m.freq, c.freq, c.tolerance) << c.cutoff;
    }
}

// cutoff × π / (2 × rate) is evaluated left to right; the other grouping differs
// in the last bit at this cutoff.
TEST_F(Multimode, FrequencyProductIsDividedLeftToRight)
{
    set(FILTER_ATTR_CUTOFF, 13.0f);
    const double left = 2.0 * std::sin(13.0 * kPi / 88200.0);
    const double right = 2.0 * std::sin(13.0 * (kPi / 88200.0));
    ASSERT_NE(left, right);
    EXPECT_EQ(m.freq, left);
}

TEST_F(Multimode, DampingFollowsResonance)
{
    struct Case {
        float resonance;
        double damp;
        double tolerance;
    };
    // damp is 2 (1 − q^0.25) with q = resonance × 0.1: 4.9 gives q = 0.49, 0.49^0.25 ≈ 0.8367 and
    // damp ≈ 0.3267, and 10 gives 0. A negative q makes the power not a number, so the cutoff's
    // term takes over, which is capped at 2 at this cutoff.
    const Case cases[] = {
        {0.0f, 2.0, 0},    {4.9f, 0.3267, 5e-5}, {9.8f, 0.01008, 5e-6},
        {10.0f, 0.0, 0},   {-1.0f, 2.0, 0},  // not a number from the power: the first term
        {-100.0f, 2.0, 0},
    };
    for (const auto& c : cases) {
        set(FILTER_ATTR_RESONANCE, c.resonance);
        EXPECT_NEAR(m.damp, c.damp, c.tolerance) << c.resonance;
        EXPECT_EQ(m.q, static_cast<double>(c.resonance) * 0.1) << c.resonance;
        EXPECT_EQ(filter_multimode_get_attr(&m, FILTER_ATTR_RESONANCE), c.resonance);
    }
}

TEST_F(Multimode, DampingIsTheSameWhateverTheCutoff)
{
    set(FILTER_ATTR_RESONANCE, 4.9f);
    // At all four cutoffs freq is at most 0.25, so 2 / freq − freq / 2 is at least 7.875 and is
    // capped at 2. That leaves the resonance term's 0.3267 in force.
    const double damp = m.damp;
    for (float cutoff : {20.0f, 1000.0f, 3518.0f, 5000.0f}) {
        set(FILTER_ATTR_CUTOFF, cutoff);
        EXPECT_EQ(m.damp, damp) << cutoff;
    }
}

// A cutoff change takes the resonance's term from the damping in force where
// it can: the damping stays what both terms computed afresh give, whatever
// came before, for cutoffs on either side of the terms' crossing (negative
// ones make the cutoff's term the lesser) and values that are not numbers.
TEST_F(Multimode, DampingAfterACutoffChangeIsComputedAfresh)
{
    const float cutoffs[] = {20.0f,     1000.0f, 3518.0f, 20000.0f, 0.0f,  -1.0f,  -300.0f,
                             -20000.0f, 1e-30f,  kNaN,    kInf,     -kInf, -3.0e6f};
    const float resonances[] = {0.0f, 0.5f, 4.9f, 9.8f, 10.0f, 11.0f, -1.0f, kNaN};
    std::mt19937 random(7);
    for (int step = 0; step < 20000; ++step) {
        // The resonance changes on about one step in four, so most cutoff changes meet a resonance
        // already in force. The fixed seed gives the same sequence on every run.
        if (random() % 4 == 0)
            set(FILTER_ATTR_RESONANCE, resonances[random() % std::size(resonances)]);
        set(FILTER_ATTR_CUTOFF, cutoffs[random() % std::size(cutoffs)]);
        double a = 2.0 / m.freq - 0.5 * m.freq;
        if (a > 2.0)
            a = 2.0;
        const double b = 2.0 * (1.0 - portable_pow(m.q, 0.25));
        // When b is not a number, a >= b is false and a is taken, as the -1 and NaN resonances
        // need. The bit comparison below also requires NaN bits and the signs of zeros to match.
        const double damp = a >= b ? b : a;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(m.damp), std::bit_cast<std::uint64_t>(damp))
            << "step " << step << ", cutoff " << m.cutoff << ", resonance " << m.resonance;
    }
}

TEST_F(Multimode, FirstLowPassOutputIsHalfTheSquaredCoefficient)
{
    // From rest with input 1 the low-pass gives 0.5 f²: at the default 1000 Hz, f ≈ 0.071223, f² ≈
    // 0.0050727, and half of that is ≈ 0.0025363.
    const float out = filter_multimode_dsp(&m, 1.0f);
    EXPECT_EQ(bits(out), bits(static_cast<float>(0.5 * (m.freq * m.freq))));
    EXPECT_NEAR(out, 0.0025363f, 5e-8f);
    EXPECT_EQ(filter_multimode_get_output(&m), out);
}

// The first step from rest with input 1, per tap, from the two passes written out.
TEST_F(Multimode, EachModeTakesItsTap)
{
    const double f = m.freq, d = m.damp;
    // The taps after the second pass, with d at its default of 2. Each case expects the mean of
    // its tap after the first pass and its tap after the second, and peak is low minus high.
    const double low2 = f * f, notch2 = 1.0 - d * f, high2 = notch2 - low2, band2 = f * high2 + f;
    struct Case {
        int mode;
        double tap1, tap2;
    };
    const Case cases[] = {
        {FILTER_MULTIMODE_LOW_PASS, 0.0, low2},      {FILTER_MULTIMODE_HIGH_PASS, 1.0, high2},
        {FILTER_MULTIMODE_BAND_PASS, f, band2},      {FILTER_MULTIMODE_NOTCH, 1.0, notch2},
        {FILTER_MULTIMODE_PEAK, -1.0, low2 - high2},
    };
    for (const auto& c : cases) {
        filter_multimode_init(&m);
        set(FILTER_ATTR_TYPE, static_cast<float>(c.mode));
        EXPECT_EQ(bits(filter_multimode_dsp(&m, 1.0f)), bits(static_cast<float>(0.5 * c.tap1 + 0.5 * c.tap2)))
            << c.mode;
    }
}

TEST_F(Multimode, ConstantInputSettles)
{
    struct Case {
        int mode;
        float settles_at;
    };
    // Under a constant 0.8 at resonance 4.9, the low-pass settles to the input and the high-pass
    // to 0, to within 1e-6 after 20000 steps.
    for (const Case c : {Case{FILTER_MULTIMODE_LOW_PASS, 0.8f}, Case{FILTER_MULTIMODE_HIGH_PASS, 0.0f}}) {
        filter_multimode_init(&m);
        set(FILTER_ATTR_TYPE, static_cast<float>(c.mode));
        set(FILTER_ATTR_RESONANCE, 4.9f);
        float out = 0.0f;
        for (int i = 0; i < 20000; ++i)
            out = filter_multimode_dsp(&m, 0.8f);
        EXPECT_NEAR(out, c.settles_at, 1e-6f) << c.mode;
    }
}

TEST_F(Multimode, ModeIsTruncatedTowardZero)
{
    struct Case {
        float value;
        float reads;
    };
    // The mode is truncated, not floored, so -0.5 reads 0 rather than -1.
    const Case cases[] = {{1.9f, 1.0f}, {0.99f, 0.0f}, {-0.5f, 0.0f}, {4.0f, 4.0f}, {3.2f, 3.0f}};
    for (const auto& c : cases) {
        set(FILTER_ATTR_TYPE, c.value);
        EXPECT_EQ(bits(filter_multimode_get_attr(&m, FILTER_ATTR_TYPE)), bits(c.reads)) << c.value;
    }
}

// A mode outside the five responses outputs silence and reads back as set;
// values with no integer saturate, and a mode that is not a number is no request.
TEST_F(Multimode, ModeOutsideTheFiveIsSilentAndReadsBackAsSet)
{
    struct Case {
        float value;
        float reads;
    };
    // Fractions truncate toward zero as they do in range (7.5 reads 7, -3.7 reads -3). Values
    // beyond the integers, infinities included, read ±2147483648, which is ±2^31.
    const Case cases[] = {
        {5.0f, 5.0f},           {7.5f, 7.0f},
        {-1.0f, -1.0f},         {-3.7f, -3.0f},
        {1e20f, 2147483648.0f}, {-1e20f, -2147483648.0f},
        {kInf, 2147483648.0f},  {-kInf, -2147483648.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        filter_multimode_init(&m);
        set(FILTER_ATTR_TYPE, c.value);
        EXPECT_EQ(filter_multimode_get_attr(&m, FILTER_ATTR_TYPE), c.reads);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(bits(filter_multimode_dsp(&m, i % 2 ? 1.0f : -0.5f)), 0u) << i;
    }
}

TEST_F(Multimode, ModeThatIsNotANumberKeepsTheMode)
{
    set(FILTER_ATTR_TYPE, 2.0f);
    set(FILTER_ATTR_TYPE, kNaN);
    EXPECT_EQ(filter_multimode_get_attr(&m, FILTER_ATTR_TYPE), 2.0f);
}

// The state runs on whatever the mode: back in a real mode the output is what a
// filter that stayed in that mode gives.
TEST_F(Multimode, StateRunsWhileTheModeIsSilent)
{
    // The reference stays in high-pass throughout while m is silent in mode 9, and both see the
    // same 50 inputs. A bit-equal next output shows that m's state advanced during the silence.
    filter_multimode reference;
    filter_multimode_init(&reference);
    filter_multimode_set_attr(&reference, FILTER_ATTR_TYPE, FILTER_MULTIMODE_HIGH_PASS);
    set(FILTER_ATTR_TYPE, 9.0f);
    for (int i = 0; i < 50; ++i) {
        const float x = std::sin(static_cast<float>(i));
        filter_multimode_dsp(&reference, x);
        filter_multimode_dsp(&m, x);
    }
    set(FILTER_ATTR_TYPE, FILTER_MULTIMODE_HIGH_PASS);
    EXPECT_EQ(bits(filter_multimode_dsp(&m, 0.3f)), bits(filter_multimode_dsp(&reference, 0.3f)));
}

TEST_F(Multimode, UnknownIdentifierLeavesEveryFieldUnchanged)
{
    set(FILTER_ATTR_CUTOFF, 1500.0f);
    set(FILTER_ATTR_RESONANCE, 3.0f);
    filter_multimode_dsp(&m, 0.7f);
    const filter_multimode before = m;
    for (int attr : {0, 199, 202, 220, 500, -100})
        set(attr, 12345.0f);
    // memcmp compares every byte of the struct, so a write to any field by an unknown identifier
    // fails the test.
    EXPECT_EQ(std::memcmp(&before, &m, sizeof m), 0);
}

TEST_F(Multimode, SettingsKeepTheState)
{
    filter_multimode_dsp(&m, 1.0f);
    // One step from rest leaves low and band set, and changing the cutoff and resonance must not
    // reset them.
    const double low = m.low, band = m.band;
    set(FILTER_ATTR_CUTOFF, 3000.0f);
    set(FILTER_ATTR_RESONANCE, 5.0f);
    EXPECT_EQ(m.low, low);
    EXPECT_EQ(m.band, band);
}

}  // namespace
