// The fast paths of the portable maths against the series they fall back to:
// the same bits for every argument tried. Large random sets over each
// function's range and over all bit patterns, the arguments next to the
// fast paths' limits, and the arguments the filters' settings produce: every
// float cutoff of the low-pass and high-pass curves' ranges and every float
// resonance, or every n-th of them. TARNWELL_MATHS_EVERY=1 runs all of them
// (the cutoffs in minutes, the resonances in most of an hour); by default
// every 97th.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "dsp/portable_maths.h"
#include "dsp/portable_maths_series.h"

namespace {

bool sameBits(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

struct Function {
    const char* name;
    double (*fast)(double);
    double (*series)(double);
};

const Function kExp{"exp", portable_exp, portable_maths_series::exp};
const Function kSin{"sin", portable_sin, portable_maths_series::sin};
const Function kCos{"cos", portable_cos, portable_maths_series::cos};
const Function kFunctions[] = {
    kExp,
    {"log", portable_log, portable_maths_series::log},
    {"log10", portable_log10, portable_maths_series::log10},
    kSin,
    kCos,
};

// Counts the arguments where the two paths differ, naming the first few.
class Differences {
public:
    void check(const char* name, double x, double fast, double series)
    {
        if (sameBits(fast, series))
            return;
        if (count++ < 5)
            ADD_FAILURE() << name << "(" << std::hexfloat << x << ") = " << fast << ", the series " << series;
    }
    void check(const Function& f, double x) { check(f.name, x, f.fast(x), f.series(x)); }
    int count = 0;
};

TEST(PortableMathsFast, EqualsTheSeriesOnRandomArguments)
{
    struct Range {
        double low, high;
    };
    // Each function's fast range and a little beyond, and all bit patterns.
    const Range ranges[] = {{-710.0, 710.0}, {0.0, 4.0}, {0.5, 2.0}, {-8.0, 8.0}, {-0.2, 0.2}, {-1e6, 1e6}};
    std::mt19937_64 random(30);
    Differences differences;
    for (const Function& f : kFunctions) {
        for (const Range& range : ranges) {
            std::uniform_real_distribution<double> within(range.low, range.high);
            for (int i = 0; i < 100000; ++i)
                differences.check(f, within(random));
        }
        for (int i = 0; i < 200000; ++i)
            differences.check(f, std::bit_cast<double>(random()));
    }
    for (int i = 0; i < 200000; ++i) {
        const double x = std::uniform_real_distribution<double>(0.0, 20.0)(random);
        const double y = std::uniform_real_distribution<double>(-40.0, 40.0)(random);
        differences.check("pow", x, portable_pow(x, y), portable_maths_series::pow(x, y));
        const double bx = std::bit_cast<double>(random() >> 1), by = std::bit_cast<double>(random());
        differences.check("pow", bx, portable_pow(bx, by), portable_maths_series::pow(bx, by));
    }
    EXPECT_EQ(differences.count, 0);
}

// At and next to the limits of the fast ranges, the table segments and the
// reductions: the doubles on either side of each.
TEST(PortableMathsFast, EqualsTheSeriesAtTheLimits)
{
    const double limits[] = {-700.0, 709.0, 0x1p-1022, 0x1p-27,    -0x1p-27,   0x1p30, -0x1p30,
                             1.0,    2.0,   1.4140625, 1.41796875, 0.70703125, 0.5,    0x1.921fb54442d18p-1};
    Differences differences;
    for (const Function& f : kFunctions)
        for (double limit : limits)
            for (double x = std::nextafter(std::nextafter(limit, -INFINITY), -INFINITY);
                 x <= std::nextafter(std::nextafter(limit, INFINITY), INFINITY); x = std::nextafter(x, INFINITY))
                differences.check(f, x);
    // The segments of the tables: every 1 / 64 for sin and cos, every 1 / 256
    // of a binade for log, and every multiple of ln 2 / 64 for exp, each with
    // its neighbours.
    for (int j = -4 * 64; j <= 4 * 64; ++j) {
        for (double x : {j / 64.0, 1.0 + j / 1024.0, j * 0.6931471805599453 / 64})
            for (double y : {std::nextafter(x, -INFINITY), x, std::nextafter(x, INFINITY)})
                for (const Function& f : kFunctions)
                    differences.check(f, y);
    }
    EXPECT_EQ(differences.count, 0);
}

int every()
{
    const char* text = std::getenv("TARNWELL_MATHS_EVERY");
    const int n = text ? std::atoi(text) : 97;
    return n > 0 ? n : 1;
}

// Calls visit for every n-th float from low to high, both included.
template <class Visit> void everyFloat(float low, float high, Visit visit)
{
    const int n = every();
    const auto first = std::bit_cast<std::uint32_t>(low), last = std::bit_cast<std::uint32_t>(high);
    for (std::uint32_t bits = first; bits <= last; bits += n)
        visit(std::bit_cast<float>(bits));
    visit(high);
}

// The low-pass's coefficients as filter_2_pole_low_pass computes them (at the
// engine's rate, decay -1), for every cutoff of its curve's range.
TEST(PortableMathsFast, EqualsTheSeriesForEveryLowPassCutoff)
{
    Differences differences;
    everyFloat(500.0f, 5000.0f, [&](float cutoff) {
        const double omega = static_cast<double>(cutoff) * 6.283185307179586 / 44100.0;
        differences.check(kCos, omega);
        differences.check(kExp, omega * 0.5 * -1.0);
        differences.check(kExp, omega * -1.0);
    });
    EXPECT_EQ(differences.count, 0);
}

// The high-pass's frequency for every cutoff of its curve's range, as
// filter_multimode computes it.
TEST(PortableMathsFast, EqualsTheSeriesForEveryHighPassCutoff)
{
    Differences differences;
    everyFloat(100.0f, 2000.0f, [&](float cutoff) {
        differences.check(kSin, static_cast<double>(cutoff) * 3.141592653589793 / (44100.0 + 44100.0));
    });
    EXPECT_EQ(differences.count, 0);
}

// The high-pass's damping for every resonance (0 to 9.8, q a tenth of it).
TEST(PortableMathsFast, EqualsTheSeriesForEveryResonance)
{
    Differences differences;
    everyFloat(0.0f, 9.8f, [&](float resonance) {
        const double q = static_cast<double>(resonance) * 0.1;
        differences.check("pow", q, portable_pow(q, 0.25), portable_maths_series::pow(q, 0.25));
    });
    EXPECT_EQ(differences.count, 0);
}

}  // namespace
