// cos_exp_and_square for four arguments at once, in AVX2 and FMA. Each lane
// takes the FMA build's fast paths, operation for operation in their order
// (mul_add and the exact product one fused multiply-add each), so a lane's
// approximation and rounding test are the scalar path's own, and so is its
// result where the test passes. A lane outside the paths' ranges, or whose
// test cannot tell, is left to the scalar function. Included by the FMA build
// alone.
#pragma once

#include <immintrin.h>

#include <iterator>

#include "dsp/portable_maths_fast.h"

namespace portable_maths_lanes {
namespace {

namespace fast = portable_maths_fast;
namespace parts = portable_maths_parts;
namespace tables = portable_maths_tables;

using D = __m256d;

struct DD {
    D hi, lo;
};

inline D set(double x)
{
    return _mm256_set1_pd(x);
}
inline D add(D a, D b)
{
    return _mm256_add_pd(a, b);
}
inline D sub(D a, D b)
{
    return _mm256_sub_pd(a, b);
}
inline D mul(D a, D b)
{
    return _mm256_mul_pd(a, b);
}
inline D mul_add(D a, D b, D c)
{
    return _mm256_fmadd_pd(a, b, c);
}
inline D neg(D a)
{
    return _mm256_xor_pd(a, set(-0.0));
}
inline D abs(D a)
{
    return _mm256_andnot_pd(set(-0.0), a);
}
// a where the mask's lane is all ones, else b.
inline D select(D mask, D a, D b)
{
    return _mm256_blendv_pd(b, a, mask);
}
inline D less(D a, D b)
{
    return _mm256_cmp_pd(a, b, _CMP_LT_OQ);
}
inline D less_or_equal(D a, D b)
{
    return _mm256_cmp_pd(a, b, _CMP_LE_OQ);
}
inline D both(D a, D b)
{
    return _mm256_and_pd(a, b);
}
inline D either(D a, D b)
{
    return _mm256_or_pd(a, b);
}

inline DD two_sum(D a, D b)
{
    const D s = add(a, b);
    const D bb = sub(s, a);
    return {s, add(sub(a, sub(s, bb)), sub(b, bb))};
}
inline DD fast_two_sum(D a, D b)
{
    const D s = add(a, b);
    return {s, sub(b, sub(s, a))};
}
inline DD two_prod(D a, D b)
{
    const D p = mul(a, b);
    return {p, _mm256_fmsub_pd(a, b, p)};
}
inline DD add(DD a, DD b)
{
    DD s = two_sum(a.hi, b.hi);
    const DD t = two_sum(a.lo, b.lo);
    s = fast_two_sum(s.hi, add(s.lo, t.hi));
    return fast_two_sum(s.hi, add(s.lo, t.lo));
}
inline DD add(DD a, D b)
{
    const DD s = two_sum(a.hi, b);
    return fast_two_sum(s.hi, add(s.lo, a.lo));
}
inline DD neg(DD a)
{
    return {neg(a.hi), neg(a.lo)};
}
inline D nearest_integer(D y)
{
    return sub(add(y, set(parts::kIntegerShift)), set(parts::kIntegerShift));
}
// 2^k for k from -1022 to 1023.
inline D power_of_two(__m128i k)
{
    const __m256i biased = _mm256_add_epi64(_mm256_cvtepi32_epi64(k), _mm256_set1_epi64x(1023));
    return _mm256_castsi256_pd(_mm256_slli_epi64(biased, 52));
}
// The field of each lane's table entry: entries of four doubles.
inline D gather(const double* field, __m128i index)
{
    // The masked form, from zeros: the plain one starts from an undefined value.
    const D all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), field, _mm_slli_epi32(index, 2), all, 8);
}

// fast::rounds_to_hi, lane by lane: all ones where it holds.
inline D rounds_to_hi(DD v, D err)
{
    const D normal = either(less_or_equal(set(0x1p-1000), v.hi), less_or_equal(v.hi, set(-0x1p-1000)));
    const D before = mul(abs(v.hi), set(1.0 - 0x1p-53));
    const D power = _mm256_and_pd(before, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7ff0000000000000ll)));
    return both(normal, less(add(abs(v.lo), err), mul(power, set(0x1p-53))));
}

// fast::sin_quarter_fast(x, 1, result), the cosine: the lanes where it holds.
inline D cos_fast(D x, D& result)
{
    const D inRange = both(both(less_or_equal(x, set(0x1p30)), less_or_equal(set(-0x1p30), x)),
                           either(less_or_equal(set(0x1p-27), x), less_or_equal(x, set(-0x1p-27))));
    // parts::reduce_quarter(x, 1)
    const D k = nearest_integer(mul(x, set(0x1.45f306dc9c883p-1)));
    const D turned = _mm256_cmp_pd(k, _mm256_setzero_pd(), _CMP_NEQ_UQ);
    DD r{x, _mm256_setzero_pd()};
    // The reduction's long chain only where a lane needs it, as the scalar
    // path: the low-pass's cutoffs below an eighth of the rate need none.
    if (_mm256_movemask_pd(turned) != 0) {
        const DD a = two_prod(k, set(0x1.921fb54442d18p+0));
        DD reduced = two_sum(sub(x, a.hi), neg(a.lo));
        reduced = add(reduced, neg(two_prod(k, set(0x1.1a62633145c07p-54))));
        reduced = add(reduced, neg(two_prod(k, set(-0x1.f1976b7ed8fbcp-110))));
        reduced = add(reduced, mul(neg(k), set(0x1.4cf98e804177dp-164)));
        r = {select(turned, reduced.hi, x), _mm256_and_pd(turned, reduced.lo)};
    }
    const __m128i quarter = _mm_and_si128(_mm_add_epi32(_mm256_cvttpd_epi32(k), _mm_set1_epi32(1)), _mm_set1_epi32(3));
    const D notTiny = either(less_or_equal(set(0x1p-100), r.hi), less_or_equal(r.hi, set(-0x1p-100)));

    // fast::sin_cos_fast(r, quarter % 2 != 0), both ways
    const D negative = less(r.hi, _mm256_setzero_pd());
    r = {select(negative, neg(r.hi), r.hi), select(negative, neg(r.lo), r.lo)};
    const D j = nearest_integer(mul(r.hi, set(256.0)));
    const D uh = mul_add(neg(j), set(0x1p-8), r.hi);
    const D ul = r.lo;
    const D u2 = mul(uh, uh);
    const D ps = mul(u2, mul_add(u2, mul_add(neg(u2), set(1.0 / 5040), set(1.0 / 120)), set(-1.0 / 6)));
    const D pc = mul(u2, mul_add(u2, mul_add(neg(u2), set(1.0 / 720), set(1.0 / 24)), set(-1.0 / 2)));
    // Within the tables where a lane's argument is not (its result unused).
    const __m128i row = _mm_min_epi32(_mm_max_epi32(_mm256_cvttpd_epi32(j), _mm_setzero_si128()),
                                      _mm_set1_epi32(static_cast<int>(std::size(tables::kSin)) - 1));
    const D sHi = gather(&tables::kSin[0].hi, row), sLo = gather(&tables::kSin[0].lo, row);
    const D cHi = gather(&tables::kCos[0].hi, row), cLo = gather(&tables::kCos[0].lo, row);
    const D low = _mm256_cmp_pd(ul, _mm256_setzero_pd(), _CMP_NEQ_UQ);

    const D cosLow = _mm256_and_pd(low, mul(neg(mul_add(cHi, uh, sHi)), ul));
    const DD cosP = two_prod(sHi, uh);
    const DD cosSum = fast_two_sum(cHi, neg(cosP.hi));
    const D cosKnown = add(cosSum.lo, add(sub(mul_add(neg(sLo), uh, cLo), cosP.lo), cosLow));
    const DD cosValue = fast_two_sum(cosSum.hi, add(cosKnown, mul_add(cHi, pc, neg(mul(sHi, mul(uh, ps))))));

    const D sinLow = _mm256_and_pd(low, mul(mul_add(neg(sHi), uh, cHi), ul));
    const DD sinP = two_prod(cHi, uh);
    const DD sinSum = fast_two_sum(sHi, sinP.hi);
    const D sinKnown = add(sinSum.lo, add(add(mul_add(cLo, uh, sLo), sinP.lo), sinLow));
    DD sinValue = fast_two_sum(sinSum.hi, add(sinKnown, mul_add(sHi, pc, mul(cHi, mul(uh, ps)))));
    sinValue = {select(negative, neg(sinValue.hi), sinValue.hi), select(negative, neg(sinValue.lo), sinValue.lo)};

    const D odd = _mm256_castsi256_pd(
        _mm256_cvtepi32_epi64(_mm_cmpeq_epi32(_mm_and_si128(quarter, _mm_set1_epi32(1)), _mm_set1_epi32(1))));
    const DD value{select(odd, cosValue.hi, sinValue.hi), select(odd, cosValue.lo, sinValue.lo)};
    const D told = rounds_to_hi(value, mul(abs(value.hi), set(fast::kSinCosBound)));
    const D upper = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmplt_epi32(quarter, _mm_set1_epi32(2))));
    result = select(upper, value.hi, neg(value.hi));
    return both(both(inRange, notTiny), told);
}

// fast::exp_and_square(x, exp_x, exp_2x): the lanes where both hold.
inline D exp_and_square_fast(D x, D& exp_x, D& exp_2x)
{
    const D inRange = both(less_or_equal(set(-350.0), x), less_or_equal(x, set(354.0)));
    // fast::exp_fast({x, 0})
    const D k = sub(mul_add(x, set(0x1.71547652b82fep+7), set(parts::kIntegerShift)), set(parts::kIntegerShift));
    const DD r = fast_two_sum(mul_add(neg(k), set(fast::kLn2By128A), x),
                              mul_add(neg(k), set(fast::kLn2By128C), mul_add(neg(k), set(fast::kLn2By128B), set(0.0))));
    const D rh = r.hi;
    const D r2 = mul(rh, rh);
    const D q = mul(r2, mul_add(r2, mul_add(r2, set(1.0 / 720), mul_add(rh, set(1.0 / 120), set(1.0 / 24))),
                                mul_add(rh, set(1.0 / 6), set(1.0 / 2))));
    const __m128i ki = _mm256_cvttpd_epi32(k);
    const __m128i row = _mm_and_si128(ki, _mm_set1_epi32(127));
    const D tHi = gather(&tables::kExp2[0].hi, row), tLo = gather(&tables::kExp2[0].lo, row);
    const DD p = two_prod(tHi, rh);
    const DD s = fast_two_sum(tHi, p.hi);
    const D known = mul_add(tHi, mul_add(rh, r.lo, r.lo), add(s.lo, add(p.lo, mul_add(tLo, rh, tLo))));
    const D head = s.hi, rest = mul_add(tHi, q, known);
    const __m128i e = _mm_srai_epi32(ki, 7);

    const DD m = fast_two_sum(head, rest);
    const D toldExp = rounds_to_hi(m, mul(abs(m.hi), set(fast::kRelativeBound)));
    exp_x = mul(m.hi, power_of_two(e));
    const DD headSquared = two_prod(head, head);
    const DD square = fast_two_sum(headSquared.hi, mul_add(rest, add(add(head, head), rest), headSquared.lo));
    const D toldSquare = rounds_to_hi(square, mul(square.hi, set(2.0 * fast::kRelativeBound)));
    exp_2x = mul(square.hi, power_of_two(_mm_add_epi32(e, e)));
    return both(inRange, both(toldExp, toldSquare));
}

// Lanes i of w and x into cos_w, exp_x and exp_2x where each fast path can
// tell; a bit per lane of those it answered.
inline int cos_exp_and_square(const double* w, const double* x, double* cos_w, double* exp_x, double* exp_2x)
{
    D c, e, e2;
    const D told = both(cos_fast(_mm256_loadu_pd(w), c), exp_and_square_fast(_mm256_loadu_pd(x), e, e2));
    _mm256_storeu_pd(cos_w, c);
    _mm256_storeu_pd(exp_x, e);
    _mm256_storeu_pd(exp_2x, e2);
    return _mm256_movemask_pd(told);
}

}  // namespace
}  // namespace portable_maths_lanes
