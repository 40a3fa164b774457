/*
 * Tests the two-pole low-pass filter, following the recurrence y = gain*x + a1*y1 - a2*y2. It
 * covers the default coefficients, the single-precision output that is fed back as history, how
 * resonance becomes a decay, and how cutoff becomes omega. It also covers unknown identifiers,
 * clearing, and cutoffs computed ahead in a batch and applied later. The TwoPole fixture runs init
 * before each test and free after, so each test starts from default settings at the 44100 rate.
 * Many checks compare whole structs with memcmp or floats by bits, so any change in evaluation
 * order or rounding along the coefficient path fails.
 */
#include "dsp/filter_2_pole_low_pass.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/dsp/bits.h"

namespace {

class TwoPole : public ::testing::Test {
protected:
    void SetUp() override { filter_2_pole_low_pass_init(&p); }
    void TearDown() override { filter_2_pole_low_pass_free(&p); }

    filter_2_pole_low_pass p{};
};

TEST_F(TwoPole, DefaultCoefficientsAt44100)
{
    EXPECT_EQ(filter_2_pole_low_pass_get_attr(&p, FILTER_ATTR_CUTOFF), 1000.0f);
    EXPECT_EQ(filter_2_pole_low_pass_get_attr(&p, FILTER_ATTR_RESONANCE), 1.0f);
    // Resonance 1 gives decay -1, the negative reciprocal of the resonance, as the ResonanceDecay
    // cases also show.
    EXPECT_EQ(p.decay, -1.0);
    EXPECT_NEAR(p.omega, 0.1424759, 5e-8);
    EXPECT_NEAR(p.a1, 1.8436090, 5e-8);
    EXPECT_NEAR(p.a2, 0.8672085, 5e-8);
    EXPECT_NEAR(p.gain, 0.0235995, 5e-8);
    // Exactly 1 - a1 + a2 in double; with this gain a constant input settles at unity, since the
    // recurrence's zero-frequency gain is gain/(1 - a1 + a2).
    EXPECT_EQ(p.gain, 1.0 - p.a1 + p.a2);
    EXPECT_EQ(p.y1 + p.y2, 0.0);
    EXPECT_EQ(p.output, 0.0f);
}

TEST_F(TwoPole, ImpulseResponseStartsAsExpected)
{
    // The history is zero at first, so the first output is gain; then x is 0, giving a1*0.0236 ≈
    // 0.0435 and a1*0.0435 - a2*0.0236 ≈ 0.0597.
    const float expected[] = {0.0236f, 0.0435f, 0.0597f, 0.0724f};
    for (int i = 0; i < 4; ++i) {
        const float y = filter_2_pole_low_pass_dsp(&p, i == 0 ? 1.0f : 0.0f);
        EXPECT_NEAR(y, expected[i], 5e-5f) << i;
        EXPECT_EQ(p.output, y);
    }
}

TEST_F(TwoPole, StepIsRoundedToSingleAndFedBack)
{
    const float first = filter_2_pole_low_pass_dsp(&p, 0.3f);
    // The expected value repeats the step in double and rounds it to float once; on the first call
    // the history is zero, so the feedback terms vanish.
    EXPECT_EQ(bits(first), bits(static_cast<float>(p.gain * 0.3f + (p.a1 * 0.0 - p.a2 * 0.0))));
    // The history holds the rounded float output widened to double, not the unrounded double sum.
    EXPECT_EQ(p.y1, static_cast<double>(first));
    const float second = filter_2_pole_low_pass_dsp(&p, -0.6f);
    EXPECT_EQ(bits(second), bits(static_cast<float>(p.gain * -0.6f + (p.a1 * first - p.a2 * 0.0))));
    // On the second call the first output shifts from y1 into y2.
    EXPECT_EQ(p.y2, static_cast<double>(first));
}

// Each rounded output is fed back, so a constant 1 settles a little above 1.
TEST_F(TwoPole, ConstantInputSettlesAtUnity)
{
    float y = 0.0f;
    for (int i = 0; i < 5000; ++i)
        y = filter_2_pole_low_pass_dsp(&p, 1.0f);
    // The 1e-5 tolerance allows for the small bias that the rounded feedback adds.
    EXPECT_NEAR(y, 1.0f, 1e-5f);
}

// The comparison with 0.001 is in double: the float nearest 0.001 lies above it.
TEST_F(TwoPole, ResonanceDecay)
{
    struct Case {
        float resonance;
        double decay;
    };
    // Resonances below 0.001, including zero, negatives and the float just under 0.001, clamp the
    // decay to -1000. From 0.001 upward the decay is -1/resonance in double; the float 0.001 is
    // exactly at the boundary, and the last assertion shows its decay is not -1000.
    const Case cases[] = {
        {0.0f, -1000.0},
        {-1.0f, -1000.0},
        {0.0005f, -1000.0},
        {std::nextafter(0.001f, 0.0f), -1000.0},
        {0.001f, -1.0 / static_cast<double>(0.001f)},
        {1.0f, -1.0},
        {2.0f, -0.5},
        {0.7f, -1.0 / static_cast<double>(0.7f)},
    };
    for (const auto& c : cases) {
        filter_2_pole_low_pass_set_attr(&p, FILTER_ATTR_RESONANCE, c.resonance);
        EXPECT_EQ(p.decay, c.decay) << c.resonance;
        // The stored resonance reads back as given, even when its decay was clamped.
        EXPECT_EQ(filter_2_pole_low_pass_get_attr(&p, FILTER_ATTR_RESONANCE), c.resonance);
    }
    ASSERT_NE(-1.0 / static_cast<double>(0.001f), -1000.0);
}

TEST_F(TwoPole, TinyResonancePassesTheInput)
{
    // Below 0.001 resonance the impulse comes out unchanged, and every later output stays under
    // 1e-30.
    filter_2_pole_low_pass_set_attr(&p, FILTER_ATTR_RESONANCE, 0.0005f);
    EXPECT_EQ(filter_2_pole_low_pass_dsp(&p, 1.0f), 1.0f);
    for (int i = 0; i < 8; ++i)
        EXPECT_LT(std::fabs(filter_2_pole_low_pass_dsp(&p, 0.0f)), 1e-30f) << i;
}

// cutoff × 2π / rate is evaluated left to right; the other grouping differs in
// the last bit at this cutoff.
TEST_F(TwoPole, OmegaIsDividedLeftToRight)
{
    filter_2_pole_low_pass_set_attr(&p, FILTER_ATTR_CUTOFF, 13.0f);
    const double left = 13.0 * 6.283185307179586 / 44100.0;
    // Guards the test itself: if both groupings agreed at 13 Hz, the check below could not tell
    // the order.
    ASSERT_NE(left, 13.0 * (6.283185307179586 / 44100.0));
    EXPECT_EQ(p.omega, left);
    EXPECT_EQ(filter_2_pole_low_pass_get_attr(&p, FILTER_ATTR_CUTOFF), 13.0f);
}

TEST_F(TwoPole, UnknownIdentifierChangesNoSetting)
{
    filter_2_pole_low_pass_set_attr(&p, FILTER_ATTR_CUTOFF, 2500.0f);
    filter_2_pole_low_pass_dsp(&p, 0.5f);
    const filter_2_pole_low_pass before = p;
    filter_2_pole_low_pass_set_attr(&p, 999, 7.0f);
    // memcmp covers every byte, history included, so any write made by the unknown identifier
    // fails.
    EXPECT_EQ(std::memcmp(&before, &p, sizeof p), 0);
    EXPECT_EQ(bits(filter_2_pole_low_pass_get_attr(&p, 999)), 0u);
}

TEST_F(TwoPole, ClearSilencesHistoryAndKeepsCoefficients)
{
    filter_2_pole_low_pass_set_attr(&p, FILTER_ATTR_CUTOFF, 3000.0f);
    for (int i = 0; i < 10; ++i)
        filter_2_pole_low_pass_dsp(&p, 1.0f);
    const double a1 = p.a1, a2 = p.a2, gain = p.gain;
    filter_2_pole_low_pass_clear(&p);
    EXPECT_EQ(p.y1 + p.y2, 0.0);
    EXPECT_EQ(p.output, 0.0f);
    EXPECT_EQ(p.a1, a1);
    EXPECT_EQ(p.a2, a2);
    EXPECT_EQ(p.gain, gain);
    // With the history cleared, the next output is just gain times input, rounded to float.
    EXPECT_EQ(bits(filter_2_pole_low_pass_dsp(&p, 0.8f)), bits(static_cast<float>(gain * 0.8f)));
}

TEST_F(TwoPole, SettingsKeepTheHistory)
{
    filter_2_pole_low_pass_dsp(&p, 1.0f);
    const double y1 = p.y1;
    filter_2_pole_low_pass_set_attr(&p, FILTER_ATTR_CUTOFF, 4000.0f);
    filter_2_pole_low_pass_set_attr(&p, FILTER_ATTR_RESONANCE, 2.0f);
    // Changing cutoff and resonance recomputes coefficients but leaves y1, so processing continues
    // without a reset.
    EXPECT_EQ(p.y1, y1);
}

// Settings computed ahead leave the filter as setting each cutoff does: a
// table of cutoffs, through the vector lanes and the rest, with one whose
// exponents do not go together (not a number), at several resonances.
TEST_F(TwoPole, CutoffsComputedAheadSetWhatSettingEachDoes)
{
    const float cutoffs[] = {13.0f, 200.0f, 1000.0f, 2500.0f, 5512.5f, 7000.0f, 12000.0f, 20000.0f, NAN, 21000.0f};
    constexpr int n = sizeof cutoffs / sizeof cutoffs[0];
    for (const float resonance : {1.0f, 0.3f, 4.0f, 0.0005f}) {
        filter_2_pole_low_pass_set_attr(&p, FILTER_ATTR_RESONANCE, resonance);
        filter_2_pole_low_pass_cutoff ahead[n];
        filter_2_pole_low_pass_cutoffs(&p, cutoffs, n, ahead);
        for (int i = 0; i < n; ++i) {
            // Both copies start from the same filter, so any difference can only come from how the
            // cutoff was applied.
            filter_2_pole_low_pass byAttr = p, byAhead = p;
            filter_2_pole_low_pass_set_attr(&byAttr, FILTER_ATTR_CUTOFF, cutoffs[i]);
            // A return of 1 means the precomputed cutoff matched this filter's resonance and was
            // applied.
            EXPECT_EQ(filter_2_pole_low_pass_set_cutoff(&byAhead, &ahead[i]), 1);
            EXPECT_EQ(std::memcmp(&byAttr, &byAhead, sizeof p), 0) << cutoffs[i] << " Hz at " << resonance;
        }
    }
}

// At another resonance they would be another filter's: refused, nothing set.
TEST_F(TwoPole, CutoffsComputedAheadAtAnotherResonanceSetNothing)
{
    const float cutoff = 3000.0f;
    filter_2_pole_low_pass_cutoff ahead;
    // Computed at the default resonance 1; the resonance then becomes 2, so set_cutoff must return
    // 0 and leave every byte unchanged.
    filter_2_pole_low_pass_cutoffs(&p, &cutoff, 1, &ahead);
    filter_2_pole_low_pass_set_attr(&p, FILTER_ATTR_RESONANCE, 2.0f);
    const filter_2_pole_low_pass before = p;
    EXPECT_EQ(filter_2_pole_low_pass_set_cutoff(&p, &ahead), 0);
    EXPECT_EQ(std::memcmp(&before, &p, sizeof p), 0);
}

}  // namespace
