// The resampler's sums with eight float lanes of AVX2. This file alone is
// built with AVX2 enabled (and without FMA, which would round differently).
#include <immintrin.h>

#include "dsp/resampler_half_band_kernel.h"
#include "dsp/resampler_kernel.h"

namespace {

struct Avx2 {
    using Sum = __m256;
    using Taps = __m256;
    static Sum zero() { return _mm256_setzero_ps(); }
    // Held in a register: the compiler would otherwise load the taps again
    // for every channel, and loads are what the loop waits on.
    static Taps load(const float* row)
    {
        Taps taps = _mm256_loadu_ps(row);
        asm("" : "+x"(taps));
        return taps;
    }
    static void add(Sum& sum, const float* x, Taps taps)
    {
        sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_loadu_ps(x), taps));
    }
    // Lanes i and i + 4 summed.
    static __m128 pairs(Sum sum) { return _mm_add_ps(_mm256_castps256_ps128(sum), _mm256_extractf128_ps(sum, 1)); }
};

struct Avx2Lanes {
    using V = __m256;
    static constexpr int kWidth = 8;
    static V zero() { return _mm256_setzero_ps(); }
    static V set1(float x) { return _mm256_set1_ps(x); }
    static V load(const float* x) { return _mm256_loadu_ps(x); }
    static void store(float* x, V v) { _mm256_storeu_ps(x, v); }
    static V add(V a, V b) { return _mm256_add_ps(a, b); }
    static V mul(V a, V b) { return _mm256_mul_ps(a, b); }
};

}  // namespace

ResamplerDots resamplerDotsAvx2()
{
    return {resamplerRun<Avx2>, resamplerOne<Avx2>, resamplerPairSums<Avx2Lanes>};
}

bool resamplerDotsAvx2Supported()
{
    // Checks the operating system's support for the wide registers as well.
    return __builtin_cpu_supports("avx2");
}
