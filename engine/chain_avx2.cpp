// The chain with eight float lanes of AVX2. This file alone is built with AVX2
// enabled; its code is reached only through runChainAvx2.
#include "engine/chain_avx2.h"

#include <immintrin.h>

#include "engine/chain_kernel.h"

namespace {

struct Avx2 {
    using F = __m256;
    static constexpr int width = 8;
    static F zero() { return _mm256_setzero_ps(); }
    static F set1(float x) { return _mm256_set1_ps(x); }
    static F load(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, F v) { _mm256_storeu_ps(p, v); }
    static F add(F a, F b) { return _mm256_add_ps(a, b); }
    static F sub(F a, F b) { return _mm256_sub_ps(a, b); }
    static F mul(F a, F b) { return _mm256_mul_ps(a, b); }
    // a where a > b, else b: a running peak's step.
    static F max(F a, F b) { return _mm256_max_ps(a, b); }
    static F andMask(F a, F m) { return _mm256_and_ps(a, m); }
    static F orBits(F a, F b) { return _mm256_or_ps(a, b); }
    static float first(F v) { return _mm256_cvtss_f32(v); }

    static void transpose(F* r)
    {
        const F t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
        const F t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
        const F t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
        const F t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
        const F s0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
        const F s1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
        const F s2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
        const F s3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
        const F s4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
        const F s5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
        const F s6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
        const F s7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
        r[0] = _mm256_permute2f128_ps(s0, s4, 0x20);
        r[1] = _mm256_permute2f128_ps(s1, s5, 0x20);
        r[2] = _mm256_permute2f128_ps(s2, s6, 0x20);
        r[3] = _mm256_permute2f128_ps(s3, s7, 0x20);
        r[4] = _mm256_permute2f128_ps(s0, s4, 0x31);
        r[5] = _mm256_permute2f128_ps(s1, s5, 0x31);
        r[6] = _mm256_permute2f128_ps(s2, s6, 0x31);
        r[7] = _mm256_permute2f128_ps(s3, s7, 0x31);
    }

    // Eight left-right pairs into a vector of left and one of right samples.
    static void deinterleave(const float* pairs, F& left, F& right)
    {
        const F a = _mm256_loadu_ps(pairs), b = _mm256_loadu_ps(pairs + 8);
        // Per 128-bit half: a0 a2 b0 b2 | a4 a6 b4 b6, then the middle quarters swapped.
        const auto order = [](F v) {
            return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), _MM_SHUFFLE(3, 1, 2, 0)));
        };
        left = order(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        right = order(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
};

}  // namespace

bool chainAvx2Supported()
{
    // Checks the operating system's support for the wide registers as well.
    return __builtin_cpu_supports("avx2");
}

ChainResult runChainAvx2(Engine& effect, const float* const* inputs, float* const* outputs, std::int32_t frames,
                         float wetFactor, bool adding, PieceEvents* events)
{
    return ChainRun<Avx2>::run(effect, inputs, outputs, frames, wetFactor, adding, events);
}
