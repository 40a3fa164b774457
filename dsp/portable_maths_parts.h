// What both paths of the portable maths share: double-double arithmetic from
// IEEE basic operations only, the constants, and the exact reductions of the
// arguments of sin and cos.
//
// Each file that includes this has its own copies (an unnamed namespace): the
// fast paths' second build compiles them with AVX2 and FMA, and no copy of
// theirs may stand in for the plain build's elsewhere in the program.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace portable_maths_parts {
namespace {

// A value as the unevaluated sum hi + lo, |lo| at most half an ulp of hi.
struct dd {
    double hi;
    double lo;
};

// ln 2 in three parts; the first has 42 significant bits, so that k times it
// is exact for any |k| below 2^11.
inline constexpr double kLn2A = 0x1.62e42fefa3800p-1;
inline constexpr double kLn2B = 0x1.ef35793c76730p-45;
inline constexpr double kLn2C = 0x1.f97b57a079a19p-103;
// 1 / ln 10.
inline constexpr dd kInvLn10{0x1.bcb7b1526e50ep-2, 0x1.95355baaafad3p-57};

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

inline double power_of_two(int k)  // for k from -1022 to 1023
{
    return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
}

// Added to a y below 2^51 in size and taken away again, leaves the integer
// nearest y (ties to even): the sum's ulp is 1.
inline constexpr double kIntegerShift = 0x1.8p52;

// The integer nearest y, ties to even, for |y| below 2^51.
inline double nearest_integer(double y)
{
    return (y + kIntegerShift) - kIntegerShift;
}

inline dd two_sum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

inline dd fast_two_sum(double a, double b)  // |a| >= |b|
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// Dekker's splitting: a = hi + lo, each with at most 26 significant bits.
inline dd split(double a)
{
    constexpr double kSplitter = 134217729.0;  // 2^27 + 1
    const double t = kSplitter * a;
    const double hi = t - (t - a);
    return {hi, a - hi};
}

// The exact product of a, split in advance, and b. Dekker's, or one fused
// multiply-add where the build has it: both give the product's error exactly.
inline dd two_prod([[maybe_unused]] double a, [[maybe_unused]] dd aSplit, double b)
{
    const double p = a * b;
#ifdef __FMA__
    return {p, std::fma(a, b, -p)};
#else
    const dd bSplit = split(b);
    return {p, ((aSplit.hi * bSplit.hi - p) + aSplit.hi * bSplit.lo + aSplit.lo * bSplit.hi) + aSplit.lo * bSplit.lo};
#endif
}

// a b + c, rounded once where the build has fused multiply-add and twice
// elsewhere: for the approximations' own terms, whose error bounds count two
// roundings. The plain build computes exactly what a b + c does.
inline double mul_add(double a, double b, double c)
{
#ifdef __FMA__
    return std::fma(a, b, c);
#else
    return a * b + c;
#endif
}

// The integer nearest a b, for |a b| below 2^51: of the product rounded, or
// of the exact one where the build has fused multiply-add. Either serves a
// reduction, which needs only an integer within a little over a half of it.
inline double nearest_integer_of_product(double a, double b)
{
    return mul_add(a, b, kIntegerShift) - kIntegerShift;
}

inline dd two_prod(double a, double b)
{
    return two_prod(a, split(a), b);
}

inline dd add(dd a, dd b)
{
    dd s = two_sum(a.hi, b.hi);
    const dd t = two_sum(a.lo, b.lo);
    s = fast_two_sum(s.hi, s.lo + t.hi);
    return fast_two_sum(s.hi, s.lo + t.lo);
}

inline dd add(dd a, double b)
{
    const dd s = two_sum(a.hi, b);
    return fast_two_sum(s.hi, s.lo + a.lo);
}

inline dd neg(dd a)
{
    return {-a.hi, -a.lo};
}

inline dd mul(dd a, dd b)
{
    const dd p = two_prod(a.hi, b.hi);
    return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline dd mul(dd a, double b)
{
    const dd p = two_prod(a.hi, b);
    return fast_two_sum(p.hi, p.lo + a.lo * b);
}

// ln(2^e) for |e| below 2^11.
inline dd ln_power_of_two(int e)
{
    const double ed = e;
    const dd ln_2e = add(two_prod(ed, kLn2B), ed * kLn2A);  // ed kLn2A is exact
    return add(ln_2e, ed * kLn2C);
}

// x = k pi / 2 + r, |r| <= pi / 4, for 2^-27 <= |x| <= 2^30: r to about 2^-187
// absolutely, and the quarter k + offset modulo 4 (offset 1 turns sin into cos).
struct Reduced {
    dd r;
    int quarter;
};

inline Reduced reduce_quarter(double x, int offset)
{
    // pi / 2 in four parts, about 210 bits.
    constexpr double kHalfPiA = 0x1.921fb54442d18p+0;
    constexpr double kHalfPiB = 0x1.1a62633145c07p-54;
    constexpr double kHalfPiC = -0x1.f1976b7ed8fbcp-110;
    constexpr double kHalfPiD = 0x1.4cf98e804177dp-164;
    const double k = nearest_integer(x * 0x1.45f306dc9c883p-1);  // x 2 / pi
    dd r{x, 0.0};
    if (k != 0.0) {
        const dd a = two_prod(k, kHalfPiA);
        r = two_sum(x - a.hi, -a.lo);  // x - a.hi is exact
        r = add(r, neg(two_prod(k, kHalfPiB)));
        r = add(r, neg(two_prod(k, kHalfPiC)));
        r = add(r, -k * kHalfPiD);
    }
    return {r, static_cast<int>((static_cast<long long>(k) + offset) & 3)};
}

}  // namespace
}  // namespace portable_maths_parts
