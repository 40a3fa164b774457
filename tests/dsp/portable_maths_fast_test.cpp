// The fast paths of the portable maths, each build of them the processor
// runs, against the series they fall back to: the same bits for every
// argument tried. Large random sets over each
// function's range and over all bit patterns, the arguments next to the
// fast paths' limits, and the arguments the filters' settings produce: every
// float cutoff of the low-pass and high-pass curves' ranges (the curves give
// no others) at the usual sample rates, through the filters, and every float
// resonance, or every n-th of them. TARNWELL_MATHS_EVERY=1 runs all of them
// (the cutoffs in minutes, the resonances in about half an hour); by default
// every 97th.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "dsp/csd.h"
#include "dsp/filter_2_pole_low_pass.h"
#include "dsp/filter_multimode.h"
#include "dsp/portable_maths.h"
#include "dsp/portable_maths_builds.h"
#include "dsp/portable_maths_series.h"
#include "engine/parameters.h"

namespace {

bool sameBits(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The builds of the fast paths this processor runs.
std::vector<const PortableMathsBuild*> builds()
{
    std::vector<const PortableMathsBuild*> all{&kPortableMathsPlain};
    if (portableMathsFmaSupported())
        all.push_back(&kPortableMathsFma);
    return all;
}

struct Function {
    const char* name;
    double (*PortableMathsBuild::*fast)(double);
    double (*series)(double);
};

const Function kSin{"sin", &PortableMathsBuild::sin, portable_maths_series::sin};
const Function kCos{"cos", &PortableMathsBuild::cos, portable_maths_series::cos};
const Function kFunctions[] = {
    {"exp", &PortableMathsBuild::exp, portable_maths_series::exp},
    {"log", &PortableMathsBuild::log, portable_maths_series::log},
    {"log10", &PortableMathsBuild::log10, portable_maths_series::log10},
    kSin,
    kCos,
};

// Counts the arguments where a build's fast path and the series differ,
// naming the first few. The series, which take a microsecond, run once for
// every build.
class Differences {
public:
    // where: the build, or what called the function.
    void check(const char* where, const char* name, double x, double fast, double series)
    {
        if (sameBits(fast, series))
            return;
        if (count++ < 5)
            ADD_FAILURE() << where << ": " << name << "(" << std::hexfloat << x << ") = " << fast << ", the series "
                          << series;
    }
    void check(const Function& f, double x) { check(f, x, f.series(x)); }
    void check(const Function& f, double x, double series)
    {
        for (const PortableMathsBuild* build : all)
            check(build->name, f.name, x, (build->*f.fast)(x), series);
    }
    void checkPow(double x, double y)
    {
        const double series = portable_maths_series::pow(x, y);
        for (const PortableMathsBuild* build : all)
            check(build->name, "pow", x, build->pow(x, y), series);
    }
    // cos(w), exp(x) and exp(2 x) in one call.
    void checkCosExpAndSquare(double w, double x)
    {
        namespace series = portable_maths_series;
        checkCosExpAndSquare(w, x, series::cos(w), series::exp(x), series::exp(x + x));
    }
    void checkCosExpAndSquare(double w, double x, double seriesCos, double seriesExp, double seriesExp2)
    {
        for (const PortableMathsBuild* build : all) {
            double c, e, e2;
            build->cos_exp_and_square(w, x, &c, &e, &e2);
            check(build->name, "cos_exp_and_square (the cosine)", w, c, seriesCos);
            check(build->name, "cos_exp_and_square", x, e, seriesExp);
            check(build->name, "cos_exp_and_square (the square)", x, e2, seriesExp2);
        }
    }
    void checkFourthRoot(double x) { checkPow(x, 0.25); }
    int count = 0;

private:
    const std::vector<const PortableMathsBuild*> all = builds();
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
        differences.checkPow(x, y);
        differences.checkPow(std::bit_cast<double>(random() >> 1), std::bit_cast<double>(random()));
    }
    for (const Range& range : ranges) {
        std::uniform_real_distribution<double> within(range.low, range.high);
        for (int i = 0; i < 100000; ++i) {
            const double x = within(random);
            differences.checkCosExpAndSquare(within(random), x);
            differences.checkFourthRoot(x);
        }
    }
    for (int i = 0; i < 200000; ++i) {
        const double w = std::bit_cast<double>(random());
        differences.checkCosExpAndSquare(w, std::bit_cast<double>(random()));
        differences.checkFourthRoot(std::bit_cast<double>(random()));
    }
    EXPECT_EQ(differences.count, 0);
}

// At and next to the limits of the fast ranges, the table segments and the
// reductions: the doubles on either side of each.
TEST(PortableMathsFast, EqualsTheSeriesAtTheLimits)
{
    const double limits[] = {-700.0,  709.0, 0x1p-1022, 0x1p-27,    -0x1p-27,   0x1p30,
                             -0x1p30, 1.0,   2.0,       1.4140625,  0.5,        -350.0,
                             354.0,   0.0,   0.25,      1.41796875, 0.70703125, 0x1.921fb54442d18p-1};
    Differences differences;
    for (double limit : limits)
        for (double x = std::nextafter(std::nextafter(limit, -INFINITY), -INFINITY);
             x <= std::nextafter(std::nextafter(limit, INFINITY), INFINITY); x = std::nextafter(x, INFINITY)) {
            for (const Function& f : kFunctions)
                differences.check(f, x);
            differences.checkCosExpAndSquare(x, x);
            differences.checkFourthRoot(x);
        }
    // The segments of the tables: every 1 / 256 for sin and cos, every 1 / 256
    // of a binade for log, and every multiple of ln 2 / 128 for exp, each with
    // its neighbours; and the fourth roots of exact fourth powers.
    for (int j = -4 * 256; j <= 4 * 256; ++j) {
        for (double x : {j / 256.0, 1.0 + j / 4096.0, j * 0.6931471805599453 / 128})
            for (double y : {std::nextafter(x, -INFINITY), x, std::nextafter(x, INFINITY)}) {
                for (const Function& f : kFunctions)
                    differences.check(f, y);
                differences.checkCosExpAndSquare(y, y);
            }
        const double root = std::ldexp(1.0 + (j + 1024) / 4096.0, j / 64);
        const double power = root * root * root * root;  // exact: root has at most 13 significant bits
        for (double y : {std::nextafter(power, -INFINITY), power, std::nextafter(power, INFINITY)})
            differences.checkFourthRoot(y);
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

// Sets each usual sample rate in turn, and the engine's again at the end.
template <class Visit> void everyRate(Visit visit)
{
    for (float rate : {44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f}) {
        csd_set_attr(CSD_ATTR_SAMPLING_RATE, rate);
        visit(static_cast<double>(rate));
    }
    csd_set_attr(CSD_ATTR_SAMPLING_RATE, 44100.0f);
}

// The low-pass's coefficients as filter_2_pole_low_pass_set_attr computes them
// (at resonance 1, decay -1), and each build's cosine and exponentials of
// them, against the series, for every cutoff of its curve.
TEST(PortableMathsFast, EqualsTheSeriesForEveryLowPassCutoff)
{
    namespace series = portable_maths_series;
    Differences differences;
    filter_2_pole_low_pass p;
    filter_2_pole_low_pass_init(&p);
    everyRate([&](double) {
        everyFloat(lowPassCutoffOf(0.0f), lowPassCutoffOf(1.0f), [&](float cutoff) {
            filter_2_pole_low_pass_set_attr(&p, FILTER_ATTR_CUTOFF, cutoff);
            const double omega = p.omega;
            const double cos = series::cos(omega), expHalf = series::exp(omega * 0.5 * -1.0),
                         expWhole = series::exp(omega * -1.0);
            differences.check("the low-pass", "a1", omega, p.a1, 2.0 * cos * expHalf);
            differences.check("the low-pass", "a2", omega, p.a2, expWhole);
            differences.checkCosExpAndSquare(omega, omega * 0.5 * -1.0, cos, expHalf, expWhole);
            differences.check(kCos, omega, cos);
        });
    });
    EXPECT_EQ(differences.count, 0);
}

// The batch form against one call at a time, in each build: the same bits for
// every pair, in batches of each length from 1 to 9 (whole vectors of lanes,
// and the rest). The pairs: random ones over the fast ranges and beyond, all
// bit patterns, the limits, and the low-pass's own for every n-th cutoff at
// the usual rates.
TEST(PortableMathsFast, TheBatchGivesEachCallsBits)
{
    std::vector<double> w, x;
    std::mt19937_64 random(41);
    for (const double range : {4.0, 8.0, 400.0, 1e6}) {
        std::uniform_real_distribution<double> within(-range, range);
        for (int i = 0; i < 50000; ++i) {
            w.push_back(within(random));
            x.push_back(within(random));
        }
    }
    for (int i = 0; i < 50000; ++i) {
        w.push_back(std::bit_cast<double>(random()));
        x.push_back(std::bit_cast<double>(random()));
    }
    for (const double limit : {0x1p-27, 0x1p30, -350.0, 354.0, 0.0, 0x1p-100, double(INFINITY), double(NAN)}) {
        for (const double y : {std::nextafter(limit, -INFINITY), limit, std::nextafter(limit, INFINITY)}) {
            w.push_back(y);
            x.push_back(y);
            w.push_back(-y);
            x.push_back(-y);
        }
    }
    filter_2_pole_low_pass p;
    filter_2_pole_low_pass_init(&p);
    everyRate([&](double) {
        everyFloat(lowPassCutoffOf(0.0f), lowPassCutoffOf(1.0f), [&](float cutoff) {
            filter_2_pole_low_pass_set_attr(&p, FILTER_ATTR_CUTOFF, cutoff);
            w.push_back(p.omega);
            x.push_back(p.omega * 0.5 * -1.0);
        });
    });

    const auto n = static_cast<int>(w.size());
    std::vector<double> c(n), e(n), e2(n);
    for (const PortableMathsBuild* build : builds()) {
        int differences = 0;
        for (int at = 0, length = 1; at < n; at += length, length = length % 9 + 1)
            build->cos_exp_and_square_n(w.data() + at, x.data() + at, std::min(length, n - at), c.data() + at,
                                        e.data() + at, e2.data() + at);
        for (int i = 0; i < n; ++i) {
            double one[3];
            build->cos_exp_and_square(w[i], x[i], &one[0], &one[1], &one[2]);
            if (!sameBits(c[i], one[0]) || !sameBits(e[i], one[1]) || !sameBits(e2[i], one[2])) {
                if (differences++ < 5)
                    ADD_FAILURE() << build->name << ": cos_exp_and_square_n(" << std::hexfloat << w[i] << ", " << x[i]
                                  << ") = " << c[i] << ", " << e[i] << ", " << e2[i] << "; one call: " << one[0] << ", "
                                  << one[1] << ", " << one[2];
            }
        }
        EXPECT_EQ(differences, 0) << build->name;
    }
}

// The high-pass's frequency for every cutoff of its curve, as filter_multimode
// computes it.
TEST(PortableMathsFast, EqualsTheSeriesForEveryHighPassCutoff)
{
    Differences differences;
    everyRate([&](double rate) {
        everyFloat(highPassCutoffOf(0.0f), highPassCutoffOf(1.0f), [&](float cutoff) {
            differences.check(kSin, static_cast<double>(cutoff) * 3.141592653589793 / (rate + rate));
        });
    });
    EXPECT_EQ(differences.count, 0);
}

// The high-pass's damping for every resonance of its range, q a tenth of it.
TEST(PortableMathsFast, EqualsTheSeriesForEveryResonance)
{
    Differences differences;
    everyFloat(resonanceOf(0.0f), resonanceOf(1.0f),
               [&](float resonance) { differences.checkFourthRoot(static_cast<double>(resonance) * 0.1); });
    EXPECT_EQ(differences.count, 0);
}

}  // namespace
