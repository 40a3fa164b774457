#include "dsp/portable_maths_series.h"

#include <cmath>

#include "dsp/portable_maths_parts.h"

using namespace portable_maths_parts;

namespace {

constexpr double kTwoPi = 0x1.921fb54442d18p+2;

// exp overflows above this and rounds to zero below the next.
constexpr double kExpHighest = 709.79;
constexpr double kExpLowest = -745.2;

dd div(dd a, double b)
{
    const double q1 = a.hi / b;
    const dd r = add(a, neg(two_prod(q1, b)));
    const double q2 = r.hi / b;
    const dd r2 = add(r, neg(two_prod(q2, b)));
    return add(fast_two_sum(q1, q2), r2.hi / b);
}

dd div(dd a, dd b)
{
    const double q1 = a.hi / b.hi;
    const dd r = add(a, neg(mul(b, q1)));
    const double q2 = r.hi / b.hi;
    const dd r2 = add(r, neg(mul(b, q2)));
    return add(fast_two_sum(q1, q2), r2.hi / b.hi);
}

// exp of a double-double argument, rounded once.
double exp_dd(dd x)
{
    if (x.hi != x.hi)
        return x.hi + x.hi;
    if (x.hi > kExpHighest)
        return kInf;
    if (x.hi < kExpLowest)
        return 0.0;

    // x = k ln 2 + r, |r| <= ln 2 / 2; x.hi - k kLn2A is exact.
    const double k = nearest_integer(x.hi * 0x1.71547652b82fep0);
    dd r = two_sum(x.hi - k * kLn2A, x.lo);
    r = add(r, neg(two_prod(k, kLn2B)));
    r = add(r, -k * kLn2C);

    // exp(r) = (exp(r / 32))^32: a short Taylor series for exp(r / 32) - 1,
    // then five squarings, each as e (2 + e) so that the small part keeps
    // its bits.
    const dd s{r.hi * 0x1p-5, r.lo * 0x1p-5};
    dd sum{1.0, 0.0};
    for (int n = 13; n >= 2; --n)
        sum = add(div(mul(sum, s), static_cast<double>(n)), 1.0);
    dd e = mul(sum, s);
    for (int i = 0; i < 5; ++i)
        e = mul(e, add(e, 2.0));
    const dd m = add(e, 1.0);  // in [0.7, 1.42]

    const int ki = static_cast<int>(k);
    if (ki > 1023)
        return m.hi * power_of_two(ki - 1) * 2.0;
    if (ki >= -1021)
        return m.hi * power_of_two(ki);

    // A subnormal result: m.hi 2^k rounded once, m.lo deciding ties and
    // near-ties that the first rounding settled without it.
    const double scale = power_of_two(ki + 64);
    const double scaled = m.hi * scale;
    double result = scaled * 0x1p-64;
    const double remainder = (scaled - result * 0x1p64) + m.lo * scale;
    const double half = 0x1p-1011;  // half the smallest subnormal, scaled by 2^64
    if (remainder > half)
        result += 0x1p-1074;
    else if (remainder < -half)
        result -= 0x1p-1074;
    return result;
}

// ln x for a finite x > 0, as a double-double.
dd log_dd(double x)
{
    int e = 0;
    if (x < 0x1p-1022) {  // subnormal
        x *= 0x1p54;
        e = -54;
    }
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    e += static_cast<int>(bits >> 52) - 1023;
    double m = std::bit_cast<double>((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++e;
    }
    // ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| <= 0.172:
    // 2 s (1 + s^2 / 3 + s^4 / 5 + ...). m - 1 is exact.
    const dd s = div(dd{m - 1.0, 0.0}, two_sum(m, 1.0));
    const dd s2 = mul(s, s);
    dd sum = div(dd{1.0, 0.0}, 45.0);
    for (int n = 21; n >= 0; --n)
        sum = add(mul(sum, s2), div(dd{1.0, 0.0}, 2.0 * n + 1.0));
    const dd ln_m = mul(mul(s, sum), 2.0);
    return add(ln_power_of_two(e), ln_m);
}

// Special values of log and log10; true when x needs no computing.
bool log_special(double x, double& result)
{
    if (x != x)
        result = x + x;
    else if (x < 0.0)
        result = kNaN;
    else if (x == 0.0)
        result = -kInf;
    else if (x == kInf)
        result = kInf;
    else
        return false;
    return true;
}

bool is_integer(double y)
{
    const double a = y < 0.0 ? -y : y;
    return a >= 0x1p52 || nearest_integer(a) == a;
}

bool is_odd_integer(double y)
{
    const double a = y < 0.0 ? -y : y;
    return a < 0x1p53 && is_integer(a) && !is_integer(a * 0.5);
}

// sin (offset 0) or cos (offset 1) of x: the series for sin r or cos r by the
// quarter of the reduced argument.
double sin_quarter(double x, int offset)
{
    if (!(x - x == 0.0))  // infinite or not a number
        return kNaN;
    // Below 2^-27, sin x rounds to x and cos x to 1 (this keeps the sign of zero).
    if (x < 0x1p-27 && x > -0x1p-27)
        return offset == 0 ? x : 1.0;
    if (x > 0x1p30 || x < -0x1p30)
        x = std::fmod(x, kTwoPi);  // exact

    const auto [r, quarter] = reduce_quarter(x, offset);
    const dd r2 = mul(r, r);
    dd value{1.0, 0.0};
    if (quarter % 2 == 0) {  // sin r = r (1 - r^2 / (2 3) (1 - r^2 / (4 5) (...)))
        for (int n = 14; n >= 1; --n)
            value = add(neg(div(mul(value, r2), 2.0 * n * (2.0 * n + 1.0))), 1.0);
        value = mul(value, r);
    } else {  // cos r = 1 - r^2 / (1 2) (1 - r^2 / (3 4) (...))
        for (int n = 15; n >= 1; --n)
            value = add(neg(div(mul(value, r2), (2.0 * n - 1.0) * 2.0 * n)), 1.0);
    }
    return quarter < 2 ? value.hi : -value.hi;
}

}  // namespace

namespace portable_maths_series {

double exp(double x)
{
    return exp_dd(dd{x, 0.0});
}

double log(double x)
{
    double result;
    return log_special(x, result) ? result : log_dd(x).hi;
}

double log10(double x)
{
    double result;
    return log_special(x, result) ? result : mul(log_dd(x), kInvLn10).hi;
}

double pow(double x, double y)
{
    if (y == 0.0 || x == 1.0)
        return 1.0;
    if (x != x || y != y)
        return x + y;
    const double ax = x < 0.0 ? -x : x;
    const double ay = y < 0.0 ? -y : y;
    const bool negative = std::signbit(x) && is_odd_integer(y);
    // Beyond 2^64, |y ln x| exceeds 2^11 for every x but 1: no finite result
    // (and the product would overflow the splitting).
    if (ay > 0x1p64) {
        if (ax == 1.0)
            return 1.0;
        const double magnitude = (ax > 1.0) == (y > 0.0) ? kInf : 0.0;
        return negative ? -magnitude : magnitude;
    }
    if (x < 0.0 && !is_integer(y))
        return kNaN;
    double magnitude;
    if (ax == 0.0)
        magnitude = y > 0.0 ? 0.0 : kInf;
    else if (ax == kInf)
        magnitude = y > 0.0 ? kInf : 0.0;
    else
        magnitude = exp_dd(mul(log_dd(ax), y));
    return negative ? -magnitude : magnitude;
}

double sin(double x)
{
    return sin_quarter(x, 0);
}

double cos(double x)
{
    return sin_quarter(x, 1);
}

}  // namespace portable_maths_series
