/*
 * Runs the 2:1 half-band stage. Halving, split sends the even input frames to `window`, where the
 * pair sums read them, and the odd frames to `centre`, whose value each output adds at a half.
 * Doubling, the input frames go to `window`: the pair sums give the even outputs, the delayed
 * inputs themselves give the odd ones, and interleave merges the two. prepare designs the taps and
 * sizes the buffers that process and skip fill. Each call then shifts its last frames to the front
 * of the buffers for the next call.
 */
#include "dsp/resampler_half_band.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

#include "dsp/resampler_design.h"
#include "dsp/resampler_dots.h"

namespace {

// out[t] += a half of centre[t], alike in every lane.
void addHalf(const float* centre, int n, float* out)
{
    const __m128 half = _mm_set1_ps(0.5f);
    int t = 0;
    for (; t + 4 <= n; t += 4)
        _mm_storeu_ps(out + t, _mm_add_ps(_mm_loadu_ps(out + t), _mm_mul_ps(_mm_loadu_ps(centre + t), half)));
    for (; t < n; ++t)
        out[t] = _mm_cvtss_f32(_mm_add_ss(_mm_load_ss(out + t), _mm_mul_ss(_mm_load_ss(centre + t), half)));
}

// The even frames of x to evens and the odd ones to odds, x's first frame
// odd or not.
void split(const float* x, int frames, bool firstOdd, float* evens, float* odds)
{
    int i = 0;
    // After an odd first frame, i rests on an even frame, so every block of eight starts on one.
    if (firstOdd && frames > 0)
        *odds++ = x[i++];
    for (; i + 8 <= frames; i += 8, evens += 4, odds += 4) {
        const __m128 a = _mm_loadu_ps(x + i), b = _mm_loadu_ps(x + i + 4);
        _mm_storeu_ps(evens, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(odds, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    for (bool odd = false; i < frames; ++i, odd = !odd)
        *(odd ? odds++ : evens++) = x[i];
}

// out's even frames from evens, its odd ones from odds: 2 n frames.
void interleave(const float* evens, const float* odds, int n, float* out)
{
    int t = 0;
    for (; t + 4 <= n; t += 4) {
        const __m128 a = _mm_loadu_ps(evens + t), b = _mm_loadu_ps(odds + t);
        _mm_storeu_ps(out + 2 * t, _mm_unpacklo_ps(a, b));
        _mm_storeu_ps(out + 2 * t + 4, _mm_unpackhi_ps(a, b));
    }
    for (; t < n; ++t) {
        out[2 * t] = evens[t];
        out[2 * t + 1] = odds[t];
    }
}

}  // namespace

void ResamplerHalfBand::prepare(double rate, double pass, double attenuation, bool halve, int channelCount,
                                int maxInputFrames)
{
    halving = halve;
    higherRate = rate;
    channels = channelCount;
    maxInput = maxInputFrames;
    // Symmetric about a quarter of the rate: the stop band starts as far above
    // it as the pass edge is below.
    const KaiserDesign design(attenuation, (rate / 2.0 - 2.0 * pass) / rate);
    dots = resamplerDotsAvx2Supported() ? resamplerDotsAvx2() : resamplerDotsSse2();
    // The taps sit at odd offsets ±1 to ±(2 pairs - 1). For example, 37 taps give (37 + 4) / 4 =
    // 10 pairs, spanning 39 frames.
    pairs = (design.taps + 4) / 4;  // 4 pairs - 1 taps at least
    const double half = 2.0 * pairs;
    taps.assign(static_cast<std::size_t>(pairs), 0.0f);
    std::vector<double> exact(static_cast<std::size_t>(pairs));
    double sum = 0.0;
    for (int j = 0; j < pairs; ++j) {
        const double t = 2 * j + 1;
        // The window's end, at 2 pairs, lies one frame beyond the last tap, so no tap is windowed
        // to zero.
        exact[j] = 0.5 * kaiserSinc(0.5 * t) * design.window(t / half);
        sum += exact[j];
    }
    // A steady signal passes unchanged: halving, the pairs and the centre's
    // half make one; doubling, the even outputs' pairs make one.
    const double target = halving ? 0.25 : 0.5;
    for (int j = 0; j < pairs; ++j)
        taps[j] = static_cast<float>(exact[j] * target / sum);

    // Halving, either parity of maxInput frames holds at most maxInput / 2 + 1 of them: for
    // example, 5 frames starting odd put 3 in centre.
    const int inputs = halving ? maxInput / 2 + 1 : maxInput;
    for (int c = 0; c < channels; ++c) {
        window[c].assign(static_cast<std::size_t>(2 * pairs - 1 + inputs), 0.0f);
        centre[c].assign(halving ? static_cast<std::size_t>(pairs + inputs) : 0, 0.0f);
    }
    sums.assign(halving ? 0 : static_cast<std::size_t>(maxInput), 0.0f);
    reset();
}

void ResamplerHalfBand::reset()
{
    for (int c = 0; c < channels; ++c) {
        std::fill(window[c].begin(), window[c].end(), 0.0f);
        std::fill(centre[c].begin(), centre[c].end(), 0.0f);
    }
    // Halving keeps windowCount fixed: each call adds as many even frames as it makes outputs,
    // then shifts that many out.
    windowCount = 2 * pairs - 1;
    // centreCount is pairs while the next frame is even and pairs - 1 while it is odd.
    centreCount = pairs;
    oddNext = false;
}

int ResamplerHalfBand::outputsFor(int frames) const
{
    if (!halving)
        return 2 * frames;
    // Halving makes one output per even frame: 5 frames give 3 outputs when the next frame is even
    // and 2 when it is odd.
    return oddNext ? frames / 2 : (frames + 1) / 2;
}

int ResamplerHalfBand::process(const float* const* inputs, int frames, float* const* outputs)
{
    frames = std::min(frames, maxInput);
    const int made = outputsFor(frames);
    const int kept = 2 * pairs - 1;
    if (halving) {
        int odds = 0;
        for (int c = 0; c < channels; ++c) {
            odds = frames - made;
            split(inputs[c], frames, oddNext, window[c].data() + windowCount, centre[c].data() + centreCount);
            dots.pairSums(window[c].data(), taps.data(), pairs, made, outputs[c]);
            addHalf(centre[c].data(), made, outputs[c]);
            std::memmove(window[c].data(), window[c].data() + made, static_cast<std::size_t>(kept) * sizeof(float));
            std::memmove(centre[c].data(), centre[c].data() + made,
                         static_cast<std::size_t>(centreCount + odds - made) * sizeof(float));
        }
        // For example, with pairs 10, the next frame even and 5 frames in, centre grows from 10 to
        // 12, 3 values are used and 9 remain.
        centreCount += odds - made;
        oddNext = oddNext != (frames % 2 == 1);
        return made;
    }
    for (int c = 0; c < channels; ++c) {
        float* w = window[c].data();
        std::memcpy(w + kept, inputs[c], static_cast<std::size_t>(frames) * sizeof(float));
        dots.pairSums(w, taps.data(), pairs, frames, sums.data());
        // Odd outputs are the inputs, pairs - 1 frames late and unscaled; each even output is the
        // pair sum midway before one.
        interleave(sums.data(), w + pairs, frames, outputs[c]);
        std::memmove(w, w + frames, static_cast<std::size_t>(kept) * sizeof(float));
    }
    return made;
}

int ResamplerHalfBand::skip(int frames)
{
    const int made = outputsFor(frames);
    if (halving) {
        centreCount += frames - 2 * made;  // the odd frames in, less the outputs' centres
        oddNext = oddNext != (frames % 2 == 1);
    }
    for (int c = 0; c < channels; ++c) {
        // The last span() frames were silent, so zeros are what they would leave, and any -0.0
        // becomes +0.0.
        std::fill(window[c].begin(), window[c].begin() + 2 * pairs - 1, 0.0f);
        std::fill(centre[c].begin(), centre[c].end(), 0.0f);
    }
    return made;
}
