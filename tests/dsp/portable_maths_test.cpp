// The portable maths functions against a reference in quadruple precision
// (113 bits): the correctly rounded result wherever the reference can tell,
// and the C library's results for the special values.
#include "dsp/portable_maths.h"

#include <gtest/gtest.h>
#include <quadmath.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The double nearest the reference, or false when the reference lies too near
// a midpoint between two doubles to tell.
bool correctlyRounded(__float128 exact, double& rounded)
{
    // The conversion rounds the quadruple reference to the nearest double. Infinities and zero are
    // taken as they come, since there is no midpoint to test.
    rounded = static_cast<double>(exact);
    if (!std::isfinite(rounded) || rounded == 0.0)
        return true;
    // The reference carries 113 bits, so a margin of 2^-100 of its size covers its own error. An
    // exact value within that margin of a midpoint is reported undecided. Just above 1 the upper
    // neighbour is 2^-52 away, so only values within about 2^-100 of 1 + 2^-53 are dropped.
    const __float128 tolerance = fabsq(exact) * static_cast<__float128>(0x1p-100);
    // Both neighbours are tried, because the exact value may lie on either side, and at a power of
    // two the gap below is half the gap above.
    for (double neighbour : {std::nextafter(rounded, kInf), std::nextafter(rounded, -kInf)}) {
        const __float128 midpoint = (static_cast<__float128>(rounded) + neighbour) / 2;
        if (fabsq(exact - midpoint) <= tolerance)
            return false;
    }
    return true;
}

struct Sweep {
    const char* name;
    double (*portable)(double);
    __float128 (*reference)(__float128);
    double low, high;
    bool geometric;  // spread evenly over the logarithm
};

const Sweep kSweeps[] = {
    {"exp", portable_exp, expq, -745.2, 709.8, false},
    {"exp near 0", portable_exp, expq, -1.0, 1.0, false},
    {"exp of tiny", portable_exp, expq, 1e-300, 1e-3, true},
    {"log", portable_log, logq, 1e-320, 1e308, true},
    {"log near 1", portable_log, logq, 0.5, 2.0, false},
    {"log10", portable_log10, log10q, 1e-320, 1e308, true},
    {"log10 of gains", portable_log10, log10q, 1e-6, 16.0, true},
    {"sin", portable_sin, sinq, -20.0, 20.0, false},
    {"sin of tiny to huge", portable_sin, sinq, 1e-300, 1e9, true},
    {"cos", portable_cos, cosq, -20.0, 20.0, false},
    {"cos of tiny to huge", portable_cos, cosq, 1e-300, 1e9, true},
};

TEST(PortableMaths, RoundsCorrectlyOverEachSweep)
{
    constexpr int kArguments = 20000;
    for (const Sweep& sweep : kSweeps) {
        // The generator is reseeded for each sweep, so a sweep's arguments do not depend on the
        // sweeps before it.
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        int wrong = 0, decided = 0;
        for (int i = 0; i < kArguments; ++i) {
            const double u = unit(random);
            // Geometric sweeps pick the logarithm evenly. For log over 1e-320 to 1e308, u = 0.5
            // gives about 1e-6, whereas a linear pick would put nearly every argument above 1e300.
            const double x = sweep.geometric
                                 ? std::exp(std::log(sweep.low) + u * (std::log(sweep.high) - std::log(sweep.low)))
                                 : sweep.low + u * (sweep.high - sweep.low);
            double expected;
            // Undecided arguments are skipped and counted in neither wrong nor decided.
            if (!correctlyRounded(sweep.reference(x), expected))
                continue;
            ++decided;
            const double got = sweep.portable(x);
            // wrong counts every mismatch, but only the first three get a message.
            if (got != expected && wrong++ < 3)
                ADD_FAILURE() << sweep.name << "(" << std::hexfloat << x << ") = " << got << ", not " << expected;
        }
        EXPECT_EQ(wrong, 0) << sweep.name;
        // More than 19800 of the 20000 arguments must be decided, so a sweep cannot pass by
        // skipping.
        EXPECT_GT(decided, kArguments * 99 / 100) << sweep.name;
    }
}

TEST(PortableMaths, PowRoundsCorrectly)
{
    struct Case {
        const char* name;
        double xLow, xHigh, yLow, yHigh;
    };
    // The fixed bases sweep only the exponent: 2 to the powers -1074 through 1023 reaches from the
    // smallest subnormal to the largest power of two.
    const Case cases[] = {
        {"10 to the decibels", 10.0, 10.0, -300.0, 300.0},
        {"2 to the octaves", 2.0, 2.0, -1074.0, 1023.0},
        {"fourth root", 0.0, 10.0, 0.25, 0.25},
        {"anything", 1e-5, 1e5, -60.0, 60.0},
    };
    for (const Case& c : cases) {
        std::mt19937_64 random(11);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        int wrong = 0;
        for (int i = 0; i < 20000; ++i) {
            const double x = c.xLow + unit(random) * (c.xHigh - c.xLow);
            const double y = c.yLow + unit(random) * (c.yHigh - c.yLow);
            double expected;
            // Unlike the single-argument sweeps, this test checks no count of decided arguments.
            if (!correctlyRounded(powq(x, y), expected))
                continue;
            const double got = portable_pow(x, y);
            if (got != expected && wrong++ < 3)
                ADD_FAILURE() << c.name << ": pow(" << std::hexfloat << x << ", " << y << ") = " << got << ", not "
                              << expected;
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

// Special and exact values, as the C library gives them: the same bits,
// signed zeros included; any NaN for NaN.
TEST(PortableMaths, SpecialValues)
{
    struct Case {
        const char* name;
        double got, expected;
    };
    // Every portable call runs while the array is built, before any check.
    const Case cases[] = {
        {"exp(0)", portable_exp(0.0), 1.0},
        {"exp(-0)", portable_exp(-0.0), 1.0},
        {"exp(inf)", portable_exp(kInf), kInf},
        {"exp(-inf)", portable_exp(-kInf), 0.0},
        {"exp(nan)", portable_exp(kNaN), kNaN},
        {"exp just below overflow", portable_exp(709.782712893384), 0x1.fffffffffff2ap+1023},
        {"exp overflows", portable_exp(709.7828), kInf},
        {"exp to the smallest subnormal", portable_exp(-745.1332191019411), 0x1p-1074},
        {"exp to a subnormal", portable_exp(-740.2), 0x0.0000000000045p-1022},
        {"exp to a subnormal near the normals", portable_exp(-708.5), 0x0.e6cf6d08897acp-1022},
        {"exp rounds to zero", portable_exp(-745.1332191019412), 0.0},
        {"log(1)", portable_log(1.0), 0.0},
        {"log(0)", portable_log(0.0), -kInf},
        {"log(-0)", portable_log(-0.0), -kInf},
        {"log(-1)", portable_log(-1.0), kNaN},
        {"log(inf)", portable_log(kInf), kInf},
        {"log of the smallest subnormal", portable_log(0x1p-1074), -0x1.74385446d71c3p+9},
        {"log10(1)", portable_log10(1.0), 0.0},
        {"log10(10)", portable_log10(10.0), 1.0},
        {"log10(1000)", portable_log10(1000.0), 3.0},
        {"log10(1e-5)", portable_log10(1e-5), -5.0},
        {"log10(0)", portable_log10(0.0), -kInf},
        {"log10(-2)", portable_log10(-2.0), kNaN},
        {"pow(10, 2)", portable_pow(10.0, 2.0), 100.0},
        {"pow(10, 8)", portable_pow(10.0, 8.0), 1e8},
        {"pow(10, -3)", portable_pow(10.0, -3.0), 0x1.0624dd2f1a9fcp-10},
        {"pow(4, 0.5)", portable_pow(4.0, 0.5), 2.0},
        {"pow(x, 0)", portable_pow(kNaN, 0.0), 1.0},
        {"pow(1, y)", portable_pow(1.0, kNaN), 1.0},
        {"pow(-2, 3)", portable_pow(-2.0, 3.0), -8.0},
        {"pow(-2, 2)", portable_pow(-2.0, 2.0), 4.0},
        {"pow(-2, 0.5)", portable_pow(-2.0, 0.5), kNaN},
        {"pow(0, 0.25)", portable_pow(0.0, 0.25), 0.0},
        {"pow(-0, 3)", portable_pow(-0.0, 3.0), -0.0},
        {"pow(0, -1)", portable_pow(0.0, -1.0), kInf},
        {"pow(-0, -1)", portable_pow(-0.0, -1.0), -kInf},
        {"pow(0.5, inf)", portable_pow(0.5, kInf), 0.0},
        {"pow(2, -inf)", portable_pow(2.0, -kInf), 0.0},
        {"pow(-1, inf)", portable_pow(-1.0, kInf), 1.0},
        {"pow(inf, -2)", portable_pow(kInf, -2.0), 0.0},
        {"pow(-inf, 3)", portable_pow(-kInf, 3.0), -kInf},
        {"pow(1e10, 1e70)", portable_pow(1e10, 1e70), kInf},
        {"pow(2, 1024)", portable_pow(2.0, 1024.0), kInf},
        {"pow(2, -1074)", portable_pow(2.0, -1074.0), 0x1p-1074},
        {"sin(0)", portable_sin(0.0), 0.0},
        {"sin(-0)", portable_sin(-0.0), -0.0},
        {"sin of a subnormal", portable_sin(1e-310), 1e-310},
        {"sin(pi)", portable_sin(0x1.921fb54442d18p+1), 0x1.1a62633145c07p-53},
        {"sin(pi / 2)", portable_sin(0x1.921fb54442d18p+0), 1.0},
        {"sin(inf)", portable_sin(kInf), kNaN},
        {"cos(0)", portable_cos(0.0), 1.0},
        {"cos(pi / 2)", portable_cos(0x1.921fb54442d18p+0), 0x1.1a62633145c07p-54},
        {"cos(pi)", portable_cos(0x1.921fb54442d18p+1), -1.0},
        {"cos(nan)", portable_cos(kNaN), kNaN},
    };
    for (const Case& c : cases) {
        // Any NaN is accepted for a NaN. Otherwise == alone would take -0 for +0, so the sign bits
        // are compared as well, as exp(-inf) = +0 and sin(-0) = -0 need.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(c.got)) << c.name;
        else
            EXPECT_TRUE(c.got == c.expected && std::signbit(c.got) == std::signbit(c.expected))
                << c.name << " = " << std::hexfloat << c.got << ", not " << c.expected;
    }
}

}  // namespace
