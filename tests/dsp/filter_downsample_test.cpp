/*
 * Tests a sample-and-hold downsampler through its C interface. The fixture runs
 * filter_downsample_init before each test and filter_downsample_free after it. ratio sets the
 * ratio attribute, and run feeds the inputs one at a time and collects each output. The tests
 * check which steps take a new sample at a given ratio, and how the phase and held fields move.
 */
#include "dsp/filter_downsample.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/dsp/bits.h"

namespace {

class Downsample : public ::testing::Test {
protected:
    void SetUp() override { filter_downsample_init(&d); }
    void TearDown() override { filter_downsample_free(&d); }
    void ratio(float r) { filter_downsample_set_attr(&d, FILTER_ATTR_DOWNSAMPLE_RATIO, r); }
    std::vector<float> run(const std::vector<float>& in)
    {
        std::vector<float> out;
        for (float x : in)
            out.push_back(filter_downsample_dsp(&d, x));
        return out;
    }

    filter_downsample d{};
};

TEST_F(Downsample, InitDefaults)
{
    EXPECT_EQ(filter_downsample_get_attr(&d, FILTER_ATTR_DOWNSAMPLE_RATIO), 1.0f);
    EXPECT_EQ(d.phase, 0.0f);
    EXPECT_EQ(filter_downsample_get_output(&d), 0.0f);
    EXPECT_EQ(bits(filter_downsample_get_attr(&d, 221)), 0u);
}

TEST_F(Downsample, HoldsAtTheRatio)
{
    struct Case {
        float ratio;
        std::vector<float> in, out;
    };
    // At 0.5 the inputs 1 to 6 give 0, 2, 2, 4, 4, 6: the first step still outputs the 0 held from
    // init, and after that every second input is taken. Ratios of 0 or below never take an input,
    // and ratios of 1 and above take every one.
    const Case cases[] = {
        {0.5f, {1, 2, 3, 4, 5, 6}, {0, 2, 2, 4, 4, 6}},
        {1.0f, {1, -2, 3.5f, 0, 7}, {1, -2, 3.5f, 0, 7}},
        {0.25f, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 0, 0, 4, 4, 4, 4, 8, 8}},
        {0.0f, {1, 2, 3}, {0, 0, 0}},
        {-0.5f, {1, 2, 3}, {0, 0, 0}},
        {2.0f, {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        // Re-initialised for each case, so one case's phase and held sample do not carry into the
        // next.
        filter_downsample_init(&d);
        ratio(c.ratio);
        EXPECT_EQ(run(c.in), c.out) << c.ratio;
    }
}

TEST_F(Downsample, RatioOneKeepsThePhaseAtZero)
{
    run({1, 2, 3});
    EXPECT_EQ(d.phase, 0.0f);
}

TEST_F(Downsample, RatioAboveOneTakesEveryStepWhileThePhaseGrows)
{
    ratio(2.5f);
    run({1, 2, 3, 4});
    // At 2.5 over four steps the phase grows by 4 × 1.5 = 6.
    EXPECT_EQ(d.phase, 6.0f);  // grows by ratio - 1 per step
    EXPECT_EQ(filter_downsample_get_output(&d), 4.0f);
}

TEST_F(Downsample, NewRatioRestartsThePhaseAndKeepsTheHeldSample)
{
    ratio(0.5f);
    EXPECT_EQ(run({1, 2, 3}), (std::vector<float>{0, 2, 2}));
    ratio(0.5f);
    EXPECT_EQ(d.phase, 0.0f);
    EXPECT_EQ(filter_downsample_get_output(&d), 2.0f);
    // After the new ratio the pattern restarts as from init: the first step outputs the held 2 and
    // the second takes 5.
    EXPECT_EQ(run({4, 5}), (std::vector<float>{2, 5}));
}

TEST_F(Downsample, SmallestRatioTakesExactlyEveryTwentiethStep)
{
    ratio(0.05f);
    for (int step = 1; step <= 20000; ++step) {
        const float out = filter_downsample_dsp(&d, static_cast<float>(step));
        // Steps 1 to 19 give 0, steps 20 to 39 give 20, and so on. The 20000 steps keep every take
        // on a multiple of 20, although 0.05 has no exact float value.
        ASSERT_EQ(out, static_cast<float>(step - step % 20)) << step;
    }
}

TEST_F(Downsample, UnknownIdentifierChangesNothing)
{
    ratio(0.5f);
    run({1, 2, 3});
    const filter_downsample before = d;
    filter_downsample_set_attr(&d, 200, 0.1f);
    EXPECT_EQ(d.ratio, before.ratio);
    EXPECT_EQ(d.phase, before.phase);
    EXPECT_EQ(d.held, before.held);
}

}  // namespace
