// The half-band stage's sums for a vector type W of any width (SSE2's four
// lanes or AVX2's eight): every lane is an output of its own, summed in the
// same order as the scalar tail's, so every width gives the same samples.
#pragma once

#include <emmintrin.h>

// out[t] = the sum over j of taps[j] (w[t + pairs + j] + w[t + pairs - 1 - j]),
// j from the centre out: four vectors of outputs at a time (their chains of
// additions overlapping, each in a register), then one, then one output at a
// time.
template <class W> void resamplerPairSums(const float* w, const float* taps, int pairs, int n, float* out)
{
    using V = typename W::V;
    constexpr int kWidth = W::kWidth;
    const auto step = [](V sum, const float* mid, int j, V tap) {
        return W::add(sum, W::mul(W::add(W::load(mid + j), W::load(mid - 1 - j)), tap));
    };
    int t = 0;
    for (; t + 4 * kWidth <= n; t += 4 * kWidth) {
        const float* mid = w + t + pairs;
        V s0 = W::zero(), s1 = s0, s2 = s0, s3 = s0;
        for (int j = 0; j < pairs; ++j) {
            const V tap = W::set1(taps[j]);
            s0 = step(s0, mid, j, tap);
            s1 = step(s1, mid + kWidth, j, tap);
            s2 = step(s2, mid + 2 * kWidth, j, tap);
            s3 = step(s3, mid + 3 * kWidth, j, tap);
        }
        W::store(out + t, s0);
        W::store(out + t + kWidth, s1);
        W::store(out + t + 2 * kWidth, s2);
        W::store(out + t + 3 * kWidth, s3);
    }
    for (; t + kWidth <= n; t += kWidth) {
        const float* mid = w + t + pairs;
        V s = W::zero();
        for (int j = 0; j < pairs; ++j)
            s = step(s, mid, j, W::set1(taps[j]));
        W::store(out + t, s);
    }
    for (; t < n; ++t) {
        const float* mid = w + t + pairs;
        __m128 sum = _mm_setzero_ps();
        for (int j = 0; j < pairs; ++j) {
            const __m128 pair = _mm_add_ss(_mm_load_ss(mid + j), _mm_load_ss(mid - 1 - j));
            sum = _mm_add_ss(sum, _mm_mul_ss(pair, _mm_set_ss(taps[j])));
        }
        out[t] = _mm_cvtss_f32(sum);
    }
}
