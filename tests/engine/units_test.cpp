// Values in real units and back: a real-units value always gives a parameter
// value that sounds as the one it came from, the programs' values come back
// exactly, and the ranges' ends and the level's floor behave.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "engine/parameters.h"
#include "engine/program.h"

namespace {

// What the effect computes from a value depends on it only through the port's
// quantity, so equal quantities sound the same.
TEST(RealUnits, EveryValueComesBackWithTheSameQuantity)
{
    std::mt19937 random(15);
    std::uniform_int_distribution<std::int32_t> bits(0, std::bit_cast<std::int32_t>(1.0f));
    for (int index = 0; index < kNumParams; ++index) {
        for (int i = 0; i <= 2000; ++i) {
            const float value = i % 2 ? std::bit_cast<float>(bits(random)) : static_cast<float>(i / 2) / 1000.0f;
            const float quantity = unitsOf(index, value);
            const float back = valueOfUnits(index, quantity);
            ASSERT_EQ(unitsOf(index, back), quantity) << kParameters[index].symbol << " at " << value;
            ASSERT_GE(back, 0.0f);
            ASSERT_LE(back, 1.0f);
        }
    }
}

TEST(RealUnits, ProgramValuesComeBackExactly)
{
    for (const FactoryProgram& program : kFactoryPrograms) {
        for (int index = 0; index < kNumParams; ++index) {
            const float value = program.values[index];
            EXPECT_EQ(valueOfUnits(index, unitsOf(index, value)), value)
                << program.name << ": " << kParameters[index].symbol;
        }
    }
}

TEST(RealUnits, RangesInTheUnitsTheDisplaysShow)
{
    struct Case {
        int index;
        float lowest, highest;
    };
    const Case cases[] = {
        {kPreDelay, 0.0f, 400.0f},    {kRoomSize, 0.7f, 0.98f}, {kLPFilter, 500.0f, 5000.0f},
        {kHPFilter, 100.0f, 2000.0f}, {kBitRot, 0.05f, 1.0f},   {kWetLevel, -60.0f, 0.0f},
        {kHPReson, 0.0f, 1.0f},       {kMode, 0.0f, 1.0f},      {kDrySw, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(lowestUnits(c.index), c.lowest) << kParameters[c.index].symbol;
        EXPECT_FLOAT_EQ(highestUnits(c.index), c.highest) << kParameters[c.index].symbol;
    }
}

TEST(RealUnits, PortValuesOutsideTheRangeGiveItsEnds)
{
    struct Case {
        int index;
        float units, value;
    };
    const Case cases[] = {
        {kPreDelay, -5.0f, 0.0f},
        {kPreDelay, 1000.0f, 1.0f},
        {kLPFilter, 20.0f, 0.0f},
        {kLPFilter, 20000.0f, 1.0f},
        {kBitRot, 2.0f, 0.0f},
        {kBitRot, 0.0f, 1.0f},
        // The level's floor and all below it are silence.
        {kInLevel, -60.0f, 0.0f},
        {kInLevel, -200.0f, 0.0f},
        {kInLevel, 6.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valueOfUnits(c.index, c.units), c.value) << kParameters[c.index].symbol << " " << c.units;
}

// Switches, the mode and the resonance carry the value as it is, also one a
// host sends outside 0 to 1, as the VST 2 plug-in stores it.
TEST(RealUnits, PlainPortsHandTheirValueThrough)
{
    for (int index : {kMode, kHPReson, kInputSw, kMLevelSw}) {
        for (float value : {0.0f, 0.3f, 1.0f, 1.5f, -0.0f})
            EXPECT_EQ(std::bit_cast<std::uint32_t>(valueOfUnits(index, value)), std::bit_cast<std::uint32_t>(value));
    }
}

TEST(RealUnits, AQuantityBetweenTwoValuesGivesTheNearer)
{
    // 250 Hz lies strictly inside the high-pass curve: the value found is the
    // one whose cutoff is nearest, with no other value nearer.
    const float value = valueOfUnits(kHPFilter, 250.0f);
    const float below = std::nextafter(value, 0.0f), above = std::nextafter(value, 1.0f);
    const float error = std::abs(unitsOf(kHPFilter, value) - 250.0f);
    EXPECT_LE(error, std::abs(unitsOf(kHPFilter, below) - 250.0f));
    EXPECT_LE(error, std::abs(unitsOf(kHPFilter, above) - 250.0f));
}

}  // namespace

namespace {

// The closed form over the whole range: a float every few hundred, across
// every binade of 0 to 1, comes back with exactly its units.
TEST(RealUnits, TheWayBackIsExactAcrossTheRange)
{
    constexpr std::int32_t kStride = 251;
    const std::int32_t one = std::bit_cast<std::int32_t>(1.0f);
    for (int index : {kPreDelay, kRoomSize, kLPFilter, kHPFilter, kBitRot, kWetLevel}) {
        long checked = 0;
        for (std::int32_t bits = 0; bits <= one; bits += kStride, ++checked) {
            const float units = unitsOf(index, std::bit_cast<float>(bits));
            const float back = valueOfUnits(index, units);
            ASSERT_EQ(unitsOf(index, back), units) << kParameters[index].symbol << " at " << std::bit_cast<float>(bits);
        }
        EXPECT_GT(checked, 4000000);
    }
}

}  // namespace
