// The resampler's sums with SSE2, which every x86-64 processor has: each
// eight-lane step as two vectors of four.
#include <emmintrin.h>

#include "dsp/resampler_dots.h"

namespace {

float finish(__m128 low, __m128 high)
{
    const __m128 s = _mm_add_ps(low, high);
    const __m128 t = _mm_add_ps(s, _mm_movehl_ps(s, s));
    return _mm_cvtss_f32(_mm_add_ss(t, _mm_shuffle_ps(t, t, 1)));
}

float one(const float* x, const float* row, int length)
{
    __m128 a = _mm_setzero_ps(), b = _mm_setzero_ps();
    for (int k = 0; k < length; k += 8) {
        a = _mm_add_ps(a, _mm_mul_ps(_mm_loadu_ps(x + k), _mm_loadu_ps(row + k)));
        b = _mm_add_ps(b, _mm_mul_ps(_mm_loadu_ps(x + k + 4), _mm_loadu_ps(row + k + 4)));
    }
    return finish(a, b);
}

void two(const float* left, const float* right, const float* row, int length, float* out)
{
    __m128 la = _mm_setzero_ps(), lb = _mm_setzero_ps(), ra = _mm_setzero_ps(), rb = _mm_setzero_ps();
    for (int k = 0; k < length; k += 8) {
        const __m128 ta = _mm_loadu_ps(row + k), tb = _mm_loadu_ps(row + k + 4);
        la = _mm_add_ps(la, _mm_mul_ps(_mm_loadu_ps(left + k), ta));
        lb = _mm_add_ps(lb, _mm_mul_ps(_mm_loadu_ps(left + k + 4), tb));
        ra = _mm_add_ps(ra, _mm_mul_ps(_mm_loadu_ps(right + k), ta));
        rb = _mm_add_ps(rb, _mm_mul_ps(_mm_loadu_ps(right + k + 4), tb));
    }
    out[0] = finish(la, lb);
    out[1] = finish(ra, rb);
}

}  // namespace

ResamplerDots resamplerDotsSse2()
{
    return {one, two};
}
