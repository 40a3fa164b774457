// The resampler's loop over a call's outputs, for a vector type of eight lanes
// (V: SSE2 as two halves, or AVX2). Included by the one file of each build.
// Four sums run side by side, so that their chains of additions overlap; each
// output's sum is the same as alone.
#pragma once

#include "dsp/resampler_dots.h"

template <class V> float resamplerOne(const float* x, const float* row, int length)
{
    typename V::Sum sum = V::zero();
    for (int k = 0; k < length; k += 8)
        V::add(sum, x + k, row + k);
    return V::finish(sum);
}

template <class V> int resamplerRun(ResamplerRun& r)
{
    // Four sums at a time: four outputs of one channel, or two of two.
    constexpr int kSums = 4;
    const int c = r.channels;
    const int group = kSums / c;
    int made = 0;
    while (r.whole < r.frames) {
        std::int64_t at[kSums];
        const float* rows[kSums];
        int n = 0;
        for (; n < group && r.whole < r.frames; ++n) {
            at[n] = r.whole;
            rows[n] = r.table + r.fraction * r.length;
            r.whole += r.stepWhole;
            r.fraction += r.stepFraction;
            if (r.fraction >= r.positions) {
                r.fraction -= r.positions;
                ++r.whole;
            }
        }
        if (n < group) {
            for (int i = 0; i < n; ++i)
                for (int ch = 0; ch < c; ++ch)
                    r.outputs[ch][made + i] = resamplerOne<V>(r.history[ch] + at[i], rows[i], r.length);
            return made + n;
        }
        typename V::Sum sums[kSums] = {V::zero(), V::zero(), V::zero(), V::zero()};
        for (int k = 0; k < r.length; k += 8)
            for (int i = 0; i < kSums; ++i)
                V::add(sums[i], r.history[i % c] + at[i / c] + k, rows[i / c] + k);
        for (int i = 0; i < kSums; ++i)
            r.outputs[i % c][made + i / c] = V::finish(sums[i]);
        made += group;
    }
    return made;
}
