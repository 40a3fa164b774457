// The resampler's sums with eight float lanes of AVX2. This file alone is
// built with AVX2 enabled (and without FMA, which would round differently).
#include <immintrin.h>

#include "dsp/resampler_dots.h"

namespace {

float finish(__m256 sum)
{
    const __m128 s = _mm_add_ps(_mm256_castps256_ps128(sum), _mm256_extractf128_ps(sum, 1));
    const __m128 t = _mm_add_ps(s, _mm_movehl_ps(s, s));
    return _mm_cvtss_f32(_mm_add_ss(t, _mm_shuffle_ps(t, t, 1)));
}

float one(const float* x, const float* row, int length)
{
    __m256 sum = _mm256_setzero_ps();
    for (int k = 0; k < length; k += 8)
        sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_loadu_ps(x + k), _mm256_loadu_ps(row + k)));
    return finish(sum);
}

void two(const float* left, const float* right, const float* row, int length, float* out)
{
    __m256 l = _mm256_setzero_ps(), r = _mm256_setzero_ps();
    for (int k = 0; k < length; k += 8) {
        const __m256 taps = _mm256_loadu_ps(row + k);
        l = _mm256_add_ps(l, _mm256_mul_ps(_mm256_loadu_ps(left + k), taps));
        r = _mm256_add_ps(r, _mm256_mul_ps(_mm256_loadu_ps(right + k), taps));
    }
    out[0] = finish(l);
    out[1] = finish(r);
}

}  // namespace

ResamplerDots resamplerDotsAvx2()
{
    return {one, two};
}

bool resamplerDotsAvx2Supported()
{
    // Checks the operating system's support for the wide registers as well.
    return __builtin_cpu_supports("avx2");
}
