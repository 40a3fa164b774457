// Each function first tries a fast path: a table and a short polynomial,
// mostly in double, whose error is bounded below 2^-62 of the result (the
// bounds are worked out at each path). When the approximation lies farther
// than that bound from every midpoint between two doubles, its nearest double
// is the correctly rounded result, which the series of
// dsp/portable_maths_series.cpp also give there (they err by far less): the
// same bits either way. Otherwise exp, sin and cos try again in double-double
// (the second attempts below); where that cannot tell either, and outside the
// fast paths' ranges, the series decide.
//
// Included by the two builds of the fast paths (portable_maths_builds.h), each
// with its own copies.
#pragma once

#include "dsp/portable_maths_builds.h"
#include "dsp/portable_maths_parts.h"
#include "dsp/portable_maths_series.h"
#include "dsp/portable_maths_tables.h"

namespace portable_maths_fast {
namespace {

using namespace portable_maths_parts;
namespace tables = portable_maths_tables;

// The bound the rounding test allows for the fast paths' relative error: at
// least eight times what each path can err by.
constexpr double kRelativeBound = 0x1p-62;

// True when every value within err of hi + lo rounds to hi, for a normal hi
// (err a bound on the distance between hi + lo and the exact value): when |lo|
// + err stays below half the ulp on either side of hi, which is 2^-53 of the
// power of two at or below the double before |hi| (|hi| (1 - 2^-53) rounds to
// that double; where |hi| is a power of two itself, the half ulp below it is
// the smaller one). The comparison is exact in effect: rounding is monotonic
// and the half ulp is a double, so a sum that reaches it rounds to at least it.
inline bool rounds_to_hi(dd v, double err)
{
    if (!(v.hi >= 0x1p-1000 || v.hi <= -0x1p-1000))  // zero, tiny or not a number
        return false;
    const double before = std::fabs(v.hi) * (1.0 - 0x1p-53);
    const double power = std::bit_cast<double>(std::bit_cast<std::uint64_t>(before) & 0x7ff0000000000000ull);
    return std::fabs(v.lo) + err < power * 0x1p-53;  // fabs, not a branch on the sign: that is as good as random
}

inline bool rounds_to_hi(dd v)
{
    return rounds_to_hi(v, std::fabs(v.hi) * kRelativeBound);
}

// ln 2 / 128 in three parts; the first two have 36 significant bits, so that
// k times each is exact for any |k| below 2^17.
constexpr double kLn2By128A = 0x1.62e42fefa0000p-8;
constexpr double kLn2By128B = 0x1.cf79abc9e0000p-47;
constexpr double kLn2By128C = 0x1.d9cc01f97b57ap-86;

// exp(x) = 2^e 2^(j / 128) exp(r) for -700 <= x.hi <= 709 (the result a normal
// double): m, the part before the scaling by 2^e, and e.
//
// Error: x.hi - k A is exact (for k other than 0, |x.hi| >= ln 2 / 256 and
// the difference is a multiple of the smaller ulp of the two, within 2^-8);
// x.lo - k B - k C, at most 2^-29 in size, rounds within 2^-82. Their sum as
// a double-double is exact where the first is the larger, and within 2^-80
// where it is not (the sum below 2^-28 then). So |r| <= ln 2 / 256 < 2^-8.5.
// exp(r) = 1 + r.hi + r.lo (1 + r.hi) + q: q from r.hi^2 / 2 to r.hi^6 / 6! in
// double by Estrin's scheme (truncation below r^7 / 7! < 2^-71.5), about 2^-18
// in size and within 2^-68.5 of its value; the terms in r.lo left out are below
// 2^-120. With the table's T = 2^(j / 128): T exp(r) = T.hi + T.hi r.hi
// (exact) + T.lo + T.lo r.hi + T.hi (r.lo (1 + r.hi) + q), leaving out T.lo
// (r.lo + q) < 2^-69.5 and rounding each of the small terms' products and
// sums (about 2^-17 in size) within 2^-70: below 2^-65.5 of the result in all.
// The sums are ordered so that q, the last to be known, comes in last; head +
// rest is m, rest below 2^-16 head.
struct Scaled {
    double head, rest;  // m = head + rest apart: exp_and_square squares them so
    int e;
    dd m() const { return fast_two_sum(head, rest); }
};

// Always inline: its callers are the hot paths, and a call would return the
// result through memory.
[[gnu::always_inline]] inline Scaled exp_fast(dd x)
{
    const double k = nearest_integer_of_product(x.hi, 0x1.71547652b82fep+7);  // x 128 / ln 2
    const dd r = fast_two_sum(mul_add(-k, kLn2By128A, x.hi), mul_add(-k, kLn2By128C, mul_add(-k, kLn2By128B, x.lo)));

    const double rh = r.hi;
    const double r2 = rh * rh;
    const double q =
        r2 * mul_add(r2, mul_add(r2, 1.0 / 720, mul_add(rh, 1.0 / 120, 1.0 / 24)), mul_add(rh, 1.0 / 6, 1.0 / 2));

    const int ki = static_cast<int>(k);
    const int j = ki & 127;
    const tables::SplitPair& t = tables::kExp2[j];
    const dd p = two_prod(t.hi, dd{t.head, t.tail}, rh);
    const dd s = fast_two_sum(t.hi, p.hi);  // |p.hi| < 2^-7.5 t.hi
    const double known = mul_add(t.hi, mul_add(rh, r.lo, r.lo), s.lo + (p.lo + mul_add(t.lo, rh, t.lo)));
    return {s.hi, mul_add(t.hi, q, known), ki >> 7};  // (ki - j) / 128, the shift rounding down
}

// The second attempts, where a fast path's result lies too close to a
// midpoint to tell: the same reductions and tables with the rest of the series
// in double-double, within 2^-100 of the value relatively, in a twelfth of the
// series' time or less (45 to 55 ns here, against 630 to 700). Their rounding
// test's bound is far above that error and far above the series' own (about
// 2^-98), so that both round alike wherever it passes; the series decide only
// the arguments within 2^-90 of a midpoint.
constexpr double kAccurateBound = 0x1p-90;

// 1 / 3!, 1 / 4! and 1 / 5! as double-doubles.
constexpr dd kInvFactorial3{0x1.5555555555555p-3, 0x1.5555555555555p-57};
constexpr dd kInvFactorial4{0x1.5555555555555p-5, 0x1.5555555555555p-59};
constexpr dd kInvFactorial5{0x1.1111111111111p-7, 0x1.1111111111111p-63};

// Where exp_fast's result is too close to a midpoint to tell, the same
// reduction and table with exp(r) in double-double: m within 2^-100 of its
// value, relatively, and e as exp_fast gives them, for -700 <= x <= 709.
//
// Error: r = x - k A - k B - k C, the first difference and k B exact (as in
// exp_fast) and summed exactly, k C within 2^-122, the last sum within 2^-105
// of r (|r| < 2^-8.5). exp(r) = 1 + r + ... + r^10 / 10! (truncation below
// 2^-118) by Horner's scheme: from r^6 / 6! on in double on r.hi (that tail,
// below 2^-60 in size, within 2^-110 of its value), the rest in double-double,
// each step within 2^-103 of its value relatively (what survives of the early
// steps' errors is scaled down by r), then times the table's 2^(j / 128)
// (within 2^-106 of it): below 2^-100 of m in all.
inline dd exp_accurate(double x, int& e)
{
    const double k = nearest_integer_of_product(x, 0x1.71547652b82fep+7);  // x 128 / ln 2
    const dd r = add(two_sum(mul_add(-k, kLn2By128A, x), -k * kLn2By128B), -k * kLn2By128C);
    const double rh = r.hi;
    const double tail = mul_add(
        rh, mul_add(rh, mul_add(rh, mul_add(rh, 1.0 / 3628800, 1.0 / 362880), 1.0 / 40320), 1.0 / 5040), 1.0 / 720);
    constexpr dd kTerms[] = {kInvFactorial5, kInvFactorial4, kInvFactorial3, {0.5, 0.0}, {1.0, 0.0}, {1.0, 0.0}};
    dd sum{tail, 0.0};
    for (const dd& term : kTerms)
        sum = add(mul(sum, r), term);
    const int ki = static_cast<int>(k);
    const tables::SplitPair& t = tables::kExp2[ki & 127];
    e = ki >> 7;
    return mul(dd{t.hi, t.lo}, sum);
}

// exp(x) for -700 <= x <= 709 where exp_fast cannot tell: by exp_accurate, or
// the series. Out of line: one argument in a few hundred comes here, and the
// callers' own code stays short.
[[gnu::noinline]] inline double exp_closer(double x)
{
    int e;
    const dd m = exp_accurate(x, e);
    return rounds_to_hi(m, m.hi * kAccurateBound) ? m.hi * power_of_two(e) : portable_maths_series::exp(x);
}

// ln x for a normal x, as a double-double within 2^-66 of it relatively.
//
// x = 2^e m, m in [1, 2), halved (e one more) from 1 + 106 / 256 on, so that
// m lies in [0.707, 1.415) and e ln 2 + ln m loses no bits to cancellation
// (|ln x| >= 0.34 where e is not 0). With the table's c near 1 / m, t = m c - 1
// is exact as a double-double and |t| < 2^-8; ln m = -ln c + ln(1 + t), and
// |ln m| >= 2^-9 except where c = 1 (ln m = ln(1 + t)), so that the errors
// count relative to ln m. ln(1 + t) = t + Q: Q the series from -t^2 / 2 to
// t^11 / 11 in double (truncation below 2^-96 |t|; Q <= 2^-17 |t| in size, so
// within 2^-68 |t|), with the term -t.hi t.lo of the low part. The double-double
// sums add 2^-104 each.
inline dd log_fast(double x)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    int e = static_cast<int>(bits >> 52) - 1023;
    const int j = static_cast<int>((bits >> 44) & 255);
    double m = std::bit_cast<double>((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    if (j >= 106) {
        m *= 0.5;
        ++e;
    }
    const tables::Reciprocal& entry = tables::kLogReciprocals[j];
    const dd p = two_prod(m, entry.c);
    const dd t = two_sum(p.hi - 1.0, p.lo);  // p.hi - 1 is exact: p.hi lies within 2^-8 of 1
    const double th = t.hi;
    const double q =
        th * th *
            (-1.0 / 2 +
             th * (1.0 / 3 +
                   th * (-1.0 / 4 +
                         th * (1.0 / 5 +
                               th * (-1.0 / 6 +
                                     th * (1.0 / 7 +
                                           th * (-1.0 / 8 + th * (1.0 / 9 + th * (-1.0 / 10 + th * (1.0 / 11)))))))))) -
        th * t.lo;
    const dd lnM = add(add(dd{entry.minusLog.hi, entry.minusLog.lo}, t), q);
    return e == 0 ? lnM : add(ln_power_of_two(e), lnM);
}

inline bool log_fast_range(double x)
{
    return x >= 0x1p-1022 && x < kInf;
}

// sin r (cos false) or cos r (cos true) for |r| <= pi / 4 (plus a little), r
// exact to 2^-187 and at least 2^-100 in size.
//
// r = a + u, a = j / 256, u = r.hi - a (exact: a multiple of the smaller ulp
// of the two, within 2^-9) + r.lo: sin(a + u) = sin a cos u + cos a sin u and
// cos(a + u) = cos a cos u - sin a sin u, with the table's sin a and cos a,
// sin u = u + u.hi Ps (Ps from -u^2 / 3! to -u^6 / 7!, truncation below 2^-90
// |u|) and cos u = 1 + Pc - u.hi u.lo (Pc from -u^2 / 2 to -u^6 / 6!,
// truncation below 2^-87), both in double: |Pc| <= 2^-19 and |u Ps| <= 2^-19
// |u| in size, so within 2^-70.5 and 2^-71 |u| of their values. The product
// of the table's high part with u.hi is exact; leaving out its low part in the
// products with Pc and Ps adds 2^-72, and the small terms' sums round within
// 2^-72. For j > 0 the result is at least half of its first term (sin a >= 2
// |u|, and cos a >= 0.7), so that relative to it these stay below 2^-68. The
// sums are ordered so that the polynomials, the last to be known, come in last.
inline dd sin_cos_fast(dd r, bool cos)
{
    const bool negative = r.hi < 0.0;
    if (negative)
        r = neg(r);
    const double j = nearest_integer(r.hi * 256.0);
    const double uh = mul_add(-j, 0x1p-8, r.hi);
    const double ul = r.lo;
    const double u2 = uh * uh;
    const double ps = u2 * mul_add(u2, mul_add(-u2, 1.0 / 5040, 1.0 / 120), -1.0 / 6);
    const double pc = u2 * mul_add(u2, mul_add(-u2, 1.0 / 720, 1.0 / 24), -1.0 / 2);
    const tables::SplitPair& s = tables::kSin[static_cast<int>(j)];
    const tables::SplitPair& c = tables::kCos[static_cast<int>(j)];
    // The terms in u.lo, which only a reduction by multiples of pi / 2 leaves
    // (where there is none, the test goes when this is inlined).
    double lowTerms = 0.0;
    if (cos) {
        if (ul != 0.0)
            lowTerms = -mul_add(c.hi, uh, s.hi) * ul;
        const dd p = two_prod(s.hi, dd{s.head, s.tail}, uh);
        const dd sum = fast_two_sum(c.hi, -p.hi);  // cos a >= 0.7 > |p.hi|
        const double known = sum.lo + ((mul_add(-s.lo, uh, c.lo) - p.lo) + lowTerms);
        return fast_two_sum(sum.hi, known + mul_add(c.hi, pc, -(s.hi * (uh * ps))));
    }
    if (ul != 0.0)
        lowTerms = mul_add(-s.hi, uh, c.hi) * ul;
    const dd p = two_prod(c.hi, dd{c.head, c.tail}, uh);
    const dd sum = fast_two_sum(s.hi, p.hi);  // sin a >= 2 |p.hi|, or sin a = 0
    const double known = sum.lo + ((mul_add(c.lo, uh, s.lo) + p.lo) + lowTerms);
    const dd value = fast_two_sum(sum.hi, known + mul_add(s.hi, pc, c.hi * (uh * ps)));
    return negative ? neg(value) : value;
}

// sin r or cos r as sin_cos_fast takes r, where its result is too close to a
// midpoint to tell: within 2^-100 of the value relatively.
//
// Error: u = r - a exact as a double-double, v = u^2 within 2^-104, |v| <=
// 2^-18. sin u = u (1 + v (-1 / 3! + v (1 / 5! + v (-1 / 7! + v / 9!)))) and
// cos u = 1 + v (-1 / 2 + v (1 / 4! + v (-1 / 6! + v (1 / 8! - v / 10!)))),
// truncations below 2^-115; the innermost terms, from v^3 on (below 2^-63 in
// size), in double (within 2^-116), the rest by Horner's scheme in
// double-double, each step within 2^-103 of its value relatively (what is left
// of the early steps' errors is scaled down by v). With the table's sin a and
// cos a (within 2^-106 of them) the sums lose at most a factor of two to
// cancellation, as in sin_cos_fast: below 2^-100 in all.
[[gnu::noinline]] inline dd sin_cos_accurate(dd r, bool cos)
{
    const bool negative = r.hi < 0.0;
    if (negative)
        r = neg(r);
    const double j = nearest_integer(r.hi * 256.0);
    const dd u = two_sum(mul_add(-j, 0x1p-8, r.hi), r.lo);
    const dd v = mul(u, u);
    const double vh = v.hi;
    dd sinU{mul_add(vh, 1.0 / 362880, -1.0 / 5040), 0.0};
    dd cosU{mul_add(vh, mul_add(vh, -1.0 / 3628800, 1.0 / 40320), -1.0 / 720), 0.0};
    constexpr dd kSinTerms[] = {kInvFactorial5, {-kInvFactorial3.hi, -kInvFactorial3.lo}, {1.0, 0.0}};
    constexpr dd kCosTerms[] = {kInvFactorial4, {-0.5, 0.0}, {1.0, 0.0}};
    for (int i = 0; i < 3; ++i) {
        sinU = add(mul(sinU, v), kSinTerms[i]);
        cosU = add(mul(cosU, v), kCosTerms[i]);
    }
    sinU = mul(sinU, u);
    const tables::SplitPair& s = tables::kSin[static_cast<int>(j)];
    const tables::SplitPair& c = tables::kCos[static_cast<int>(j)];
    const dd sinA{s.hi, s.lo}, cosA{c.hi, c.lo};
    if (cos)
        return add(mul(cosA, cosU), neg(mul(sinA, sinU)));
    const dd value = add(mul(sinA, cosU), mul(cosA, sinU));
    return negative ? neg(value) : value;
}

// q^(1 / 4) for 2^-900 <= q <= 2^900, as a double-double within 2^-101 of it
// relatively (further out, the low part of s^4 would lose bits to underflow,
// or the high part overflow).
//
// s = sqrt(sqrt(q)), each root correctly rounded, lies within d = 1.5 2^-53
// of y = q^(1 / 4) relatively; one Newton step, s - (s^4 - q) / (4 s^3), leaves
// 1.5 d^2 < 2^-104 of it. s^4 as a double-double is within 2^-103 of its
// value, s^4.hi - q is exact (the two within a factor of 2), and the step,
// about d s in size, is computed within 5 2^-53 of itself: below 2^-102 of y.
inline dd fourth_root_fast(double q)
{
    const double s = std::sqrt(std::sqrt(q));
    const dd s2 = two_prod(s, s);
    const dd s4 = mul(s2, s2);
    const double step = ((s4.hi - q) + s4.lo) * (0.25 / (s2.hi * s));
    return fast_two_sum(s, -step);
}

// The rounding test's bound for sine and cosine: eight times their error
// bound (2^-68, worked out above), where the shared one would be 64 times and
// send eight times as many arguments to the series.
constexpr double kSinCosBound = 0x1p-65;

// The rounding test's bound for the fourth root: far above its error, and far
// above the series' own (about 2^-98), so that both round alike wherever the
// test passes; the test rarely fails.
constexpr double kFourthRootBound = 0x1p-80;

// sin (offset 0) or cos (offset 1) of x, for 2^-27 <= |x| <= 2^30; false when
// the series must decide.
inline bool sin_quarter_fast(double x, int offset, double& result)
{
    if (!(x <= 0x1p30 && x >= -0x1p30 && (x >= 0x1p-27 || x <= -0x1p-27)))
        return false;
    const auto [r, quarter] = reduce_quarter(x, offset);
    if (r.hi < 0x1p-100 && r.hi > -0x1p-100)
        return false;
    dd value = sin_cos_fast(r, quarter % 2 != 0);
    if (!rounds_to_hi(value, std::fabs(value.hi) * kSinCosBound)) {
        value = sin_cos_accurate(r, quarter % 2 != 0);
        if (!rounds_to_hi(value, std::fabs(value.hi) * kAccurateBound))
            return false;
    }
    result = quarter < 2 ? value.hi : -value.hi;
    return true;
}

inline double exp(double x)
{
    if (x >= -700.0 && x <= 709.0) {
        const Scaled v = exp_fast(dd{x, 0.0});
        const dd m = v.m();
        return rounds_to_hi(m) ? m.hi * power_of_two(v.e) : exp_closer(x);
    }
    return portable_maths_series::exp(x);
}

// exp(2 x) = m^2 2^(2 e), m^2 = head^2 + rest (2 head + rest): head^2 exact
// as a double-double, and the second term, below 2^-15 m^2 in size, within
// 2^-67 of m^2. The square doubles the relative error of m: below 2^-64 in
// all, so that twice the rounding test's bound keeps a factor of eight.
inline void exp_and_square(double x, double* exp_x, double* exp_2x)
{
    if (!(x >= -350.0 && x <= 354.0)) {  // exp(2 x) a normal double
        *exp_x = exp(x);
        *exp_2x = exp(x + x);
        return;
    }
    const Scaled v = exp_fast(dd{x, 0.0});
    const dd m = v.m();
    *exp_x = rounds_to_hi(m) ? m.hi * power_of_two(v.e) : exp_closer(x);
    const dd headSquared = two_prod(v.head, v.head);
    const dd square = fast_two_sum(headSquared.hi, mul_add(v.rest, v.head + v.head + v.rest, headSquared.lo));
    const double a = square.hi;  // positive
    // Where the square cannot tell, exp(2 x)'s own fast path still may: it
    // errs by half as much.
    *exp_2x = rounds_to_hi(square, a * (2.0 * kRelativeBound)) ? a * power_of_two(v.e + v.e) : exp(x + x);
}

// cos w, exp x and exp(2 x) in one body (flattened: gcc would call the parts),
// so that the processor overlaps the cosine's path with the exponential's.
[[gnu::flatten]] inline void cos_exp_and_square(double w, double x, double* cos_w, double* exp_x, double* exp_2x)
{
    double c;
    const bool fast = sin_quarter_fast(w, 1, c);
    exp_and_square(x, exp_x, exp_2x);
    *cos_w = fast ? c : portable_maths_series::cos(w);
}

inline double log(double x)
{
    if (log_fast_range(x)) {
        const dd v = log_fast(x);
        if (rounds_to_hi(v))
            return v.hi;
    }
    return portable_maths_series::log(x);
}

inline double log10(double x)
{
    if (log_fast_range(x)) {
        const dd v = mul(log_fast(x), kInvLn10);
        if (rounds_to_hi(v))
            return v.hi;
    }
    return portable_maths_series::log10(x);
}

// x^(1 / 4) by its own path first (the high-pass's damping), falling through
// where its test fails. x^y = exp(y ln x) for a normal positive x: the error of
// ln x, relative, grows by |y ln x| in the exponential, so the rounding test
// allows that much more.
inline double pow(double x, double y)
{
    if (y == 0.25 && x >= 0x1p-900 && x <= 0x1p900) {  // the low part of x's square keeps its bits
        const dd v = fourth_root_fast(x);
        if (rounds_to_hi(v, v.hi * kFourthRootBound))
            return v.hi;
    }
    if (log_fast_range(x) && x != 1.0 && y - y == 0.0 && y != 0.0 && y <= 0x1p64 && y >= -0x1p64) {
        const dd z = mul(log_fast(x), y);
        if (z.hi >= -700.0 && z.hi <= 709.0) {
            const Scaled v = exp_fast(z);
            const dd m = v.m();
            if (rounds_to_hi(m, std::fabs(m.hi) * kRelativeBound * (1.0 + std::fabs(z.hi))))
                return m.hi * power_of_two(v.e);
        }
    }
    return portable_maths_series::pow(x, y);
}

inline double sin(double x)
{
    double result;
    return sin_quarter_fast(x, 0, result) ? result : portable_maths_series::sin(x);
}

inline double cos(double x)
{
    double result;
    return sin_quarter_fast(x, 1, result) ? result : portable_maths_series::cos(x);
}

// This file's copies of the fast paths as a build's table
// (portable_maths_builds.h), with its own way of taking a batch: a constant,
// so that the table is set before any library's initializer calls it.
constexpr PortableMathsBuild build_table(const char* name, void (*cos_exp_and_square_n)(const double*, const double*,
                                                                                        int, double*, double*, double*))
{
    return {name, exp, log, log10, pow, sin, cos, cos_exp_and_square, cos_exp_and_square_n};
}

}  // namespace
}  // namespace portable_maths_fast
