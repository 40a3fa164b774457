// The resampler's sums with SSE2, which every x86-64 processor has: each
// eight-lane step as two vectors of four.
#include <emmintrin.h>

#include "dsp/resampler_kernel.h"

namespace {

struct Sse2 {
    struct Sum {
        __m128 low, high;
    };
    static Sum zero() { return {_mm_setzero_ps(), _mm_setzero_ps()}; }
    static void add(Sum& sum, const float* x, const float* row)
    {
        sum.low = _mm_add_ps(sum.low, _mm_mul_ps(_mm_loadu_ps(x), _mm_loadu_ps(row)));
        sum.high = _mm_add_ps(sum.high, _mm_mul_ps(_mm_loadu_ps(x + 4), _mm_loadu_ps(row + 4)));
    }
    // Lanes i and i + 4 summed.
    static __m128 pairs(Sum sum) { return _mm_add_ps(sum.low, sum.high); }
};

}  // namespace

ResamplerDots resamplerDotsSse2()
{
    return {resamplerRun<Sse2>, resamplerOne<Sse2>};
}
