// The resampler's loop over a call's outputs, for a vector type of eight lanes
// (V: SSE2 as two halves, or AVX2). Included by the one file of each build.
// Four outputs run side by side, every channel's at once, so that their
// chains of additions overlap and each row is loaded once for all channels;
// each output's sum is the same as alone.
#pragma once

#include <emmintrin.h>

#include "dsp/resampler_dots.h"

// Four outputs' last steps at once, each in resamplerOne's order: of its
// four lanes (V::pairs), lanes 0 and 2 and lanes 1 and 3, then the two.
inline __m128 resamplerFinishFour(__m128 a, __m128 b, __m128 c, __m128 d)
{
    const __m128 ab = _mm_add_ps(_mm_unpacklo_ps(a, b), _mm_unpackhi_ps(a, b));
    const __m128 cd = _mm_add_ps(_mm_unpacklo_ps(c, d), _mm_unpackhi_ps(c, d));
    return _mm_add_ps(_mm_movelh_ps(ab, cd), _mm_movehl_ps(cd, ab));
}

template <class V> float resamplerOne(const float* x, const float* row, int length)
{
    typename V::Sum sum = V::zero();
    for (int k = 0; k < length; k += 8)
        V::add(sum, x + k, V::load(row + k));
    const __m128 s = V::pairs(sum);
    const __m128 t = _mm_add_ps(s, _mm_movehl_ps(s, s));
    return _mm_cvtss_f32(_mm_add_ss(t, _mm_shuffle_ps(t, t, 1)));
}

template <class V, int channels> int resamplerRunChannels(ResamplerRun& r)
{
    constexpr int kGroup = 4;
    // The run's fields in locals: the compiler would otherwise store the
    // position and load the pointers again at every group, as the outputs'
    // stores might reach them.
    const float* const table = r.table;
    const int length = r.length;
    const std::int64_t positions = r.positions, stepWhole = r.stepWhole, stepFraction = r.stepFraction;
    const std::int64_t frames = r.frames;
    std::int64_t whole = r.whole, fraction = r.fraction;
    const float* history[channels];
    float* outputs[channels];
    for (int c = 0; c < channels; ++c) {
        history[c] = r.history[c];
        outputs[c] = r.outputs[c];
    }
    int made = 0;
    for (;;) {
        std::int64_t at[kGroup];
        const float* rows[kGroup];
        int n = 0;
        for (; n < kGroup && whole < frames; ++n) {
            at[n] = whole;
            rows[n] = table + fraction * length;
            whole += stepWhole;
            fraction += stepFraction;
            if (fraction >= positions) {
                fraction -= positions;
                ++whole;
            }
        }
        if (n < kGroup) {
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    outputs[c][made + i] = resamplerOne<V>(history[c] + at[i], rows[i], length);
            r.whole = whole;
            r.fraction = fraction;
            return made + n;
        }
        typename V::Sum sums[channels][kGroup];
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < kGroup; ++i)
                sums[c][i] = V::zero();
        for (int k = 0; k < length; k += 8)
            for (int i = 0; i < kGroup; ++i) {
                const typename V::Taps taps = V::load(rows[i] + k);
                for (int c = 0; c < channels; ++c)
                    V::add(sums[c][i], history[c] + at[i] + k, taps);
            }
        for (int c = 0; c < channels; ++c)
            _mm_storeu_ps(outputs[c] + made, resamplerFinishFour(V::pairs(sums[c][0]), V::pairs(sums[c][1]),
                                                                 V::pairs(sums[c][2]), V::pairs(sums[c][3])));
        made += kGroup;
    }
}

template <class V> int resamplerRun(ResamplerRun& r)
{
    return r.channels == 1 ? resamplerRunChannels<V, 1>(r) : resamplerRunChannels<V, 2>(r);
}
