// The resampler's sums with eight float lanes of AVX2. This file alone is
// built with AVX2 enabled (and without FMA, which would round differently).
#include <immintrin.h>

#include "dsp/resampler_kernel.h"

namespace {

struct Avx2 {
    using Sum = __m256;
    static Sum zero() { return _mm256_setzero_ps(); }
    static void add(Sum& sum, const float* x, const float* row)
    {
        sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_loadu_ps(x), _mm256_loadu_ps(row)));
    }
    // Lanes i and i + 4 summed.
    static __m128 pairs(Sum sum) { return _mm_add_ps(_mm256_castps256_ps128(sum), _mm256_extractf128_ps(sum, 1)); }
};

}  // namespace

ResamplerDots resamplerDotsAvx2()
{
    return {resamplerRun<Avx2>, resamplerOne<Avx2>};
}

bool resamplerDotsAvx2Supported()
{
    // Checks the operating system's support for the wide registers as well.
    return __builtin_cpu_supports("avx2");
}
