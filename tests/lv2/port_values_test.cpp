// Port values a damaged or hostile preset may hold, as a host hands them to
// the plug-in: one that is not finite changes nothing, one beyond the port's
// range counts as the range's end, and the output stays finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/parameters.h"
#include "engine/program.h"
#include "tests/lv2/lilv_host.h"

namespace {

constexpr std::uint32_t kBlock = 512;

// Program 6's ports over a click and a burst; from the second block on, one
// of them set to `value`.
std::vector<float> render(std::uint32_t port, float value)
{
    lv2test::LilvHost host;
    EXPECT_TRUE(host.ok());
    for (int index = 0; index < kNumParams; ++index)
        host.control(static_cast<std::uint32_t>(index)) = unitsOf(index, kFactoryPrograms[6].values[index]);
    std::vector<float> input(16 * kBlock, 0.0f), left(input.size()), right(input.size());
    for (std::size_t i = 0; i < 3000; ++i)
        input[i] = 0.6f * std::sin(0.05f * static_cast<float>(i)) * (i % 7 == 0 ? 1.0f : 0.3f);
    for (std::size_t at = 0; at < input.size(); at += kBlock) {
        if (at == kBlock)
            host.control(port) = value;
        host.run(input.data() + at, input.data() + at, left.data() + at, right.data() + at, kBlock);
    }
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

TEST(Lv2PortValues, HostileValuesChangeNothingOrCountAsTheRangesEnd)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const auto units = [](int index, float value) { return unitsOf(index, value); };
    const auto program = [&](int index) { return units(index, kFactoryPrograms[6].values[index]); };
    const struct {
        int index;
        float hostile, same;
    } cases[] = {
        {kRoomSize, nan, program(kRoomSize)},
        {kPreDelay, -inf, program(kPreDelay)},
        {kHPFilter, inf, program(kHPFilter)},
        {kWetLevel, -inf, program(kWetLevel)},
        {kHPReson, 1e30f, units(kHPReson, 1.0f)},
        {kMode, -5.0f, units(kMode, 0.0f)},
        {kBitRot, 1e9f, units(kBitRot, 1.0f)},
        {kLPFilter, -1e9f, lowestUnits(kLPFilter)},
        {kInputSw, 2.0f, 1.0f},
        {kDryLevel, 1e30f, highestUnits(kDryLevel)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kParameters[c.index].symbol);
        const std::vector<float> hostile = render(static_cast<std::uint32_t>(c.index), c.hostile);
        EXPECT_TRUE(std::all_of(hostile.begin(), hostile.end(), [](float x) { return std::isfinite(x); }));
        EXPECT_EQ(hostile, render(static_cast<std::uint32_t>(c.index), c.same));
    }
}

}  // namespace
