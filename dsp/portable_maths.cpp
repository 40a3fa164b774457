#include "dsp/portable_maths.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// A value as the unevaluated sum hi + lo, |lo| at most half an ulp of hi.
struct dd {
    double hi;
    double lo;
};

// ln 2 in three parts; the first has 42 significant bits, so that k times it
// is exact for any |k| below 2^11.
constexpr double kLn2A = 0x1.62e42fefa3800p-1;
constexpr double kLn2B = 0x1.ef35793c76730p-45;
constexpr double kLn2C = 0x1.f97b57a079a19p-103;
// pi / 2 in four parts, about 210 bits.
constexpr double kHalfPiA = 0x1.921fb54442d18p+0;
constexpr double kHalfPiB = 0x1.1a62633145c07p-54;
constexpr double kHalfPiC = -0x1.f1976b7ed8fbcp-110;
constexpr double kHalfPiD = 0x1.4cf98e804177dp-164;
constexpr double kTwoPi = 0x1.921fb54442d18p+2;
// 1 / ln 10.
constexpr dd kInvLn10{0x1.bcb7b1526e50ep-2, 0x1.95355baaafad3p-57};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// exp overflows above this and rounds to zero below the next.
constexpr double kExpHighest = 709.79;
constexpr double kExpLowest = -745.2;

double power_of_two(int k)  // for k from -1022 to 1023
{
    return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
}

// The integer nearest y, ties to even, for |y| below 2^51.
double nearest_integer(double y)
{
    constexpr double kShift = 0x1.8p52;
    return (y + kShift) - kShift;
}

dd two_sum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

dd fast_two_sum(double a, double b)  // |a| >= |b|
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// The exact product, by Dekker's splitting (no fused multiply-add).
dd two_prod(double a, double b)
{
    constexpr double kSplitter = 134217729.0;  // 2^27 + 1
    const double p = a * b;
    const double ta = kSplitter * a;
    const double ah = ta - (ta - a);
    const double al = a - ah;
    const double tb = kSplitter * b;
    const double bh = tb - (tb - b);
    const double bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

dd add(dd a, dd b)
{
    dd s = two_sum(a.hi, b.hi);
    const dd t = two_sum(a.lo, b.lo);
    s = fast_two_sum(s.hi, s.lo + t.hi);
    return fast_two_sum(s.hi, s.lo + t.lo);
}

dd add(dd a, double b)
{
    const dd s = two_sum(a.hi, b);
    return fast_two_sum(s.hi, s.lo + a.lo);
}

dd neg(dd a)
{
    return {-a.hi, -a.lo};
}

dd mul(dd a, dd b)
{
    const dd p = two_prod(a.hi, b.hi);
    return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

dd mul(dd a, double b)
{
    const dd p = two_prod(a.hi, b);
    return fast_two_sum(p.hi, p.lo + a.lo * b);
}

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

    const double ed = e;
    dd ln_2e = add(two_prod(ed, kLn2B), ed * kLn2A);  // ed kLn2A is exact
    ln_2e = add(ln_2e, ed * kLn2C);
    return add(ln_2e, ln_m);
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

// sin (quarter 0) or cos (quarter 1) of x: x = k pi / 2 + r, |r| <= pi / 4,
// then the series for sin r or cos r by the quarter k + offset.
double sin_quarter(double x, int offset)
{
    if (!(x - x == 0.0))  // infinite or not a number
        return kNaN;
    // Below 2^-27, sin x rounds to x and cos x to 1 (this keeps the sign of zero).
    if (x < 0x1p-27 && x > -0x1p-27)
        return offset == 0 ? x : 1.0;
    if (x > 0x1p30 || x < -0x1p30)
        x = std::fmod(x, kTwoPi);  // exact

    const double k = nearest_integer(x * 0x1.45f306dc9c883p-1);  // x 2 / pi
    dd r{x, 0.0};
    if (k != 0.0) {
        const dd a = two_prod(k, kHalfPiA);
        r = two_sum(x - a.hi, -a.lo);  // x - a.hi is exact
        r = add(r, neg(two_prod(k, kHalfPiB)));
        r = add(r, neg(two_prod(k, kHalfPiC)));
        r = add(r, -k * kHalfPiD);
    }
    const int quarter = static_cast<int>((static_cast<long long>(k) + offset) & 3);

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

double portable_exp(double x)
{
    return exp_dd(dd{x, 0.0});
}

double portable_log(double x)
{
    double result;
    return log_special(x, result) ? result : log_dd(x).hi;
}

double portable_log10(double x)
{
    double result;
    return log_special(x, result) ? result : mul(log_dd(x), kInvLn10).hi;
}

double portable_pow(double x, double y)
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

double portable_sin(double x)
{
    return sin_quarter(x, 0);
}

double portable_cos(double x)
{
    return sin_quarter(x, 1);
}
