// Each function first tries a fast path: a table and a short polynomial,
// mostly in double, whose error is bounded below 2^-62 of the result (the
// bounds are worked out at each path). When the approximation lies farther
// than that bound from every midpoint between two doubles, its nearest double
// is the correctly rounded result, which the series of
// dsp/portable_maths_series.cpp also give there (they err by far less): the
// same bits either way. Otherwise, and outside the fast paths' ranges, the
// series decide.
#include "dsp/portable_maths.h"

#include "dsp/portable_maths_parts.h"
#include "dsp/portable_maths_series.h"
#include "dsp/portable_maths_tables.h"

using namespace portable_maths_parts;
namespace tables = portable_maths_tables;

namespace {

// The bound the rounding test allows for the fast paths' relative error: at
// least eight times what each path can err by.
constexpr double kRelativeBound = 0x1p-62;

// True when every value within err of hi + lo rounds to hi, for a normal hi
// (err a bound on the distance between hi + lo and the exact value). The two
// comparisons are exact in effect: rounding is monotonic and the half ulps are
// doubles, so a sum that reaches one rounds to at least it.
bool rounds_to_hi(dd v, double err)
{
    if (!(v.hi >= 0x1p-1000 || v.hi <= -0x1p-1000))  // zero, tiny or not a number
        return false;
    const double a = v.hi < 0.0 ? -v.hi : v.hi;
    const double lo = v.hi < 0.0 ? -v.lo : v.lo;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(a);
    const double halfUlpAbove = (std::bit_cast<double>(bits + 1) - a) * 0.5;
    const double halfUlpBelow = (a - std::bit_cast<double>(bits - 1)) * 0.5;
    return lo + err < halfUlpAbove && lo - err > -halfUlpBelow;
}

bool rounds_to_hi(dd v)
{
    return rounds_to_hi(v, (v.hi < 0.0 ? -v.hi : v.hi) * kRelativeBound);
}

// ln 2 / 64 in three parts; the first has 36 significant bits, so that k times
// it is exact for any |k| below 2^17.
constexpr double kLn2By64A = 0x1.62e42fefa0000p-7;
constexpr double kLn2By64B = 0x1.cf79abc9e3b3ap-46;
constexpr double kLn2By64C = -0x1.ff0342542fc33p-100;

// exp(x) = 2^e 2^(j / 64) exp(r) for -700 <= x.hi <= 709 (the result a normal
// double): m, the part before the scaling by 2^e, and e.
//
// Error: r is exact to about 2^-130 (|k| < 2^17, ln 2 / 64 to 156 bits),
// |r| <= ln 2 / 128 < 2^-7.5. q = exp(r) - 1 - r is a degree-9 Taylor
// polynomial (truncation below r^10 / 10! < 2^-96) in double, about r^2 / 2 <=
// 2^-16 in size and so within 2^-67 of its value; the terms in r.lo beyond
// the first are below 2^-120. 1 + r + q is summed exactly but for 2^-105, and
// the table entry and the product each add 2^-104: below 2^-66 in all.
struct Scaled {
    dd m;
    int e;
};

Scaled exp_fast(dd x)
{
    const double k = nearest_integer(x.hi * 0x1.71547652b82fep+6);  // x 64 / ln 2
    dd r = add(two_sum(x.hi, -k * kLn2By64A), x.lo);
    r = add(r, neg(two_prod(k, kLn2By64B)));
    r = add(r, -k * kLn2By64C);

    const double rh = r.hi;
    const double q =
        rh * rh *
            (1.0 / 2 +
             rh * (1.0 / 6 +
                   rh * (1.0 / 24 +
                         rh * (1.0 / 120 +
                               rh * (1.0 / 720 + rh * (1.0 / 5040 + rh * (1.0 / 40320 + rh * (1.0 / 362880)))))))) +
        rh * r.lo;
    const dd t = two_sum(rh, q);
    const dd u = fast_two_sum(1.0, t.hi);
    const dd expR{u.hi, u.lo + (t.lo + r.lo)};

    const int ki = static_cast<int>(k);
    const int j = ki & 63;
    const tables::Pair& entry = tables::kExp2[j];
    return {mul(dd{entry.hi, entry.lo}, expR), (ki - j) / 64};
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
dd log_fast(double x)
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

bool log_fast_range(double x)
{
    return x >= 0x1p-1022 && x < kInf;
}

// sin r (cos false) or cos r (cos true) for |r| <= pi / 4 (plus a little), r
// exact to 2^-187 and at least 2^-100 in size.
//
// r = a + u, a = j / 64, |u| <= 2^-7: sin(a + u) = sin a cos u + cos a sin u
// and cos(a + u) = cos a cos u - sin a sin u, with the table's sin a and cos a,
// sin u = u + u Ps (Ps from -u^2 / 3! to u^8 / 9!, truncation below 2^-95 |u|)
// and cos u = 1 + Pc (Pc from -u^2 / 2 to -u^10 / 10!, truncation below
// 2^-110), both in double: |Pc| <= 2^-15 and |u Ps| <= 2^-23 |u| in size, so
// within 2^-68 and 2^-76 of their values; leaving out the table's low part in
// the products with them adds 2^-68. For j > 0 the sum is at least half of its
// first term (sin a >= 2 |u|, and cos a >= 0.7), so that relative to the
// result these stay below 2^-65.5.
dd sin_cos_fast(dd r, bool cos)
{
    const bool negative = r.hi < 0.0;
    if (negative)
        r = neg(r);
    const double j = nearest_integer(r.hi * 64.0);
    const dd u = add(two_sum(r.hi, -j * 0x1p-6), r.lo);
    const double uh = u.hi;
    const double u2 = uh * uh;
    const double ps = u2 * (-1.0 / 6 + u2 * (1.0 / 120 + u2 * (-1.0 / 5040 + u2 * (1.0 / 362880))));
    const double pc =
        u2 * (-1.0 / 2 + u2 * (1.0 / 24 + u2 * (-1.0 / 720 + u2 * (1.0 / 40320 + u2 * (-1.0 / 3628800))))) - uh * u.lo;
    const tables::Pair& s = tables::kSin[static_cast<int>(j)];
    const tables::Pair& c = tables::kCos[static_cast<int>(j)];
    const dd sinA{s.hi, s.lo}, cosA{c.hi, c.lo};
    if (cos)
        return add(add(cosA, neg(mul(sinA, u))), c.hi * pc - s.hi * (uh * ps));
    const dd value = add(add(sinA, mul(cosA, u)), s.hi * pc + c.hi * (uh * ps));
    return negative ? neg(value) : value;
}

// sin (offset 0) or cos (offset 1) of x, for 2^-27 <= |x| <= 2^30; false when
// the series must decide.
bool sin_quarter_fast(double x, int offset, double& result)
{
    if (!(x <= 0x1p30 && x >= -0x1p30 && (x >= 0x1p-27 || x <= -0x1p-27)))
        return false;
    const auto [r, quarter] = reduce_quarter(x, offset);
    if (r.hi < 0x1p-100 && r.hi > -0x1p-100)
        return false;
    const dd value = sin_cos_fast(r, quarter % 2 != 0);
    if (!rounds_to_hi(value))
        return false;
    result = quarter < 2 ? value.hi : -value.hi;
    return true;
}

}  // namespace

double portable_exp(double x)
{
    if (x >= -700.0 && x <= 709.0) {
        const Scaled v = exp_fast(dd{x, 0.0});
        if (rounds_to_hi(v.m))
            return v.m.hi * power_of_two(v.e);
    }
    return portable_maths_series::exp(x);
}

double portable_log(double x)
{
    if (log_fast_range(x)) {
        const dd v = log_fast(x);
        if (rounds_to_hi(v))
            return v.hi;
    }
    return portable_maths_series::log(x);
}

double portable_log10(double x)
{
    if (log_fast_range(x)) {
        const dd v = mul(log_fast(x), kInvLn10);
        if (rounds_to_hi(v))
            return v.hi;
    }
    return portable_maths_series::log10(x);
}

// x^y = exp(y ln x) for a normal positive x: the error of ln x, relative, grows
// by |y ln x| in the exponential, so the rounding test allows that much more.
double portable_pow(double x, double y)
{
    if (log_fast_range(x) && x != 1.0 && y - y == 0.0 && y != 0.0 && y <= 0x1p64 && y >= -0x1p64) {
        const dd z = mul(log_fast(x), y);
        if (z.hi >= -700.0 && z.hi <= 709.0) {
            const Scaled v = exp_fast(z);
            const double size = z.hi < 0.0 ? -z.hi : z.hi;
            const double a = v.m.hi < 0.0 ? -v.m.hi : v.m.hi;
            if (rounds_to_hi(v.m, a * kRelativeBound * (1.0 + size)))
                return v.m.hi * power_of_two(v.e);
        }
    }
    return portable_maths_series::pow(x, y);
}

double portable_sin(double x)
{
    double result;
    return sin_quarter_fast(x, 0, result) ? result : portable_maths_series::sin(x);
}

double portable_cos(double x)
{
    double result;
    return sin_quarter_fast(x, 1, result) ? result : portable_maths_series::cos(x);
}
