// The resampler's sums with SSE2, which every x86-64 processor has: each
// eight-lane step as two vectors of four.
#include <emmintrin.h>

#include "dsp/resampler_half_band_kernel.h"
#include "dsp/resampler_kernel.h"

namespace {

// Eight lanes held as two SSE vectors, low for lanes 0–3 and high for 4–7; Taps has the same
// shape, so a row loaded once adds straight against the input.
struct Sse2 {
    struct Sum {
        __m128 low, high;
    };
    using Taps = Sum;
    static Sum zero() { return {_mm_setzero_ps(), _mm_setzero_ps()}; }
    static Taps load(const float* row) { return {_mm_loadu_ps(row), _mm_loadu_ps(row + 4)}; }
    // Multiplies and adds as separate instructions, with no fused multiply-add; the loads are
    // unaligned, so x may start at any float.
    static void add(Sum& sum, const float* x, Taps taps)
    {
        sum.low = _mm_add_ps(sum.low, _mm_mul_ps(_mm_loadu_ps(x), taps.low));
        sum.high = _mm_add_ps(sum.high, _mm_mul_ps(_mm_loadu_ps(x + 4), taps.high));
    }
    // Lanes i and i + 4 summed.
    static __m128 pairs(Sum sum) { return _mm_add_ps(sum.low, sum.high); }
};

struct Sse2Lanes {
    using V = __m128;
    static constexpr int kWidth = 4;
    static V zero() { return _mm_setzero_ps(); }
    static V set1(float x) { return _mm_set1_ps(x); }
    static V load(const float* x) { return _mm_loadu_ps(x); }
    static void store(float* x, V v) { _mm_storeu_ps(x, v); }
    static V add(V a, V b) { return _mm_add_ps(a, b); }
    static V mul(V a, V b) { return _mm_mul_ps(a, b); }
};

}  // namespace

ResamplerDots resamplerDotsSse2()
{
    // The entries follow the order of ResamplerDots's members: the eight-lane kernels use Sse2,
    // and the pair sums use the four-wide Sse2Lanes.
    return {resamplerRun<Sse2>, resamplerOne<Sse2>, resamplerPairSums<Sse2Lanes>};
}
