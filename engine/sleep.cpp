// Asleep in silence. Once the input has been +0.0 for a while, the whole wet
// path holds exactly zero (every tank buffer and comb state, Bit Rot and the
// pre-delay where they are in the path), the filters are at rest (a step of
// silence leaves their state as it is: with flush-to-zero, a decayed filter
// keeps a few double-precision values far below anything a float can show)
// and the tank is not held, a processing call of +0.0 input leaves all of it
// as it is and gives the same output in every frame. The effect then stops running the chain:
// each call checks its input, writes that output (taken from the chain
// itself) and counts what the chain would have moved on. The first input that
// is not +0.0, and any change that could alter the output for silence, wakes
// it; the chain then goes on from the state it would have reached.
#include <emmintrin.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/engine.h"

namespace {

// Frames of silent input before the wet path is looked at, and between two
// looks: longer than any comb or all-pass ring. A look ends at the first
// buffer that still holds sound, so it costs next to nothing while the tail
// is audible.
constexpr std::int64_t kQuietBeforeLooking = 8192;

// Every sample has the bits of value.
bool allAre(const float* samples, std::int64_t count, float value)
{
    std::uint32_t pattern;
    std::memcpy(&pattern, &value, sizeof pattern);
    const __m128i expected = _mm_set1_epi32(static_cast<int>(pattern));
    __m128i differ = _mm_setzero_si128();
    std::int64_t i = 0;
    for (; i + 4 <= count; i += 4)
        differ = _mm_or_si128(differ,
                              _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i)), expected));
    std::uint32_t rest = 0;
    for (; i < count; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, samples + i, sizeof bits);
        rest |= bits ^ pattern;
    }
    return rest == 0 && _mm_movemask_epi8(_mm_cmpeq_epi32(differ, _mm_setzero_si128())) == 0xFFFF;
}

bool allPositiveZero(const float* samples, std::int64_t count)
{
    return allAre(samples, count, 0.0f);
}

bool positiveZero(float value)
{
    return std::bit_cast<std::uint32_t>(value) == 0;
}

template <class T> bool same(T a, T b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

int advanced(int index, std::int64_t frames, int size)
{
    return static_cast<int>((index + frames % size) % size);
}

}  // namespace

bool Engine::wetPathSilent()
{
    if (tankMode >= kHoldThreshold)
        return false;
    for (int i = 0; i < kNumCombs; ++i)
        if (!positiveZero(leftCombs[i].getfilterstate()) || !positiveZero(rightCombs[i].getfilterstate()))
            return false;
    for (const TankBuffer& b : tankBuffers())
        if (!allPositiveZero(b.samples, b.size))
            return false;
    // One step of silence through copies of the filters, by the modules' own
    // steps, which compute what the chain computes.
    const std::pair<filter_2_pole_low_pass*, filter_multimode*> filters[] = {{&lpFilterL, &hpFilterL},
                                                                             {&lpFilterR, &hpFilterR}};
    for (auto [lp, hp] : filters) {
        filter_2_pole_low_pass lpStep = *lp;
        filter_multimode hpStep = *hp;
        filter_multimode_dsp(&hpStep, filter_2_pole_low_pass_dsp(&lpStep, 0.0f));
        if (!same(lpStep.y1, lp->y1) || !same(lpStep.y2, lp->y2) || !same(lpStep.output, lp->output) ||
            !same(hpStep.low, hp->low) || !same(hpStep.high, hp->high) || !same(hpStep.band, hp->band) ||
            !same(hpStep.notch, hp->notch) || !same(hpStep.output, hp->output))
            return false;
    }
    if (parameterValues[kBitRotSw] != 0.0f)
        for (const filter_downsample* d : {&bitRotL, &bitRotR})
            if (!positiveZero(d->held))
                return false;
    // The pre-delay's ring holds what the filters give for silence, which may
    // be -0.0.
    if (parameterValues[kPreDelaySw] != 0.0f)
        for (auto [d, hp] : {std::pair{&preDelayL, &hpFilterL}, std::pair{&preDelayR, &hpFilterR}})
            if (!allAre(d->buffer, d->end_ptr - d->buffer + 1, hp->output))
                return false;
    return true;
}

void Engine::noteQuiet(bool quiet, std::int32_t frames)
{
    if (frames == 0)
        return;
    if (!quiet) {
        sleep.stage = Sleep::awake;
        sleep.quietFrames = 0;
        return;
    }
    sleep.quietFrames += frames;
    if (sleep.stage == Sleep::drowsy) {
        // This call ran the chain from the silent state: its output is the
        // output for silence, if the state is silent still.
        sleep.stage = wetPathSilent() ? Sleep::asleep : Sleep::awake;
        if (sleep.stage == Sleep::awake)
            sleep.quietFrames = 0;
    } else if (sleep.quietFrames >= kQuietBeforeLooking) {
        if (wetPathSilent())
            sleep.stage = Sleep::drowsy;
        else
            sleep.quietFrames = 0;
    }
}

bool Engine::sleepThrough(const float* const* inputs, float* const* outputs, std::int32_t frames, bool adding)
{
    if (!allPositiveZero(inputs[0], frames) || !allPositiveZero(inputs[1], frames)) {
        wake();
        return false;
    }
    for (int side = 0; side < 2; ++side) {
        float* out = outputs[side];
        const __m128 value = _mm_set1_ps(sleep.output[side]);
        std::int32_t i = 0;
        if (adding) {
            for (; i + 4 <= frames; i += 4)
                _mm_storeu_ps(out + i, _mm_add_ps(_mm_loadu_ps(out + i), value));
            for (; i < frames; ++i)
                out[i] = out[i] + sleep.output[side];
        } else {
            for (; i + 4 <= frames; i += 4)
                _mm_storeu_ps(out + i, value);
            for (; i < frames; ++i)
                out[i] = sleep.output[side];
        }
    }
    // Bit Rot's phase moves on with every sample; no closed form gives the
    // same roundings, so it is stepped here. The two sides, set alike, step
    // alike: once for both.
    if (parameterValues[kBitRotSw] != 0.0f) {
        const auto stepped = [frames](float phase, float ratio) {
            for (std::int32_t i = 0; i < frames; ++i) {
                phase = phase + ratio;
                if (phase >= 1.0f)
                    phase = phase - 1.0f;
            }
            return phase;
        };
        const bool alike = bitRotL.phase == bitRotR.phase && bitRotL.ratio == bitRotR.ratio;
        bitRotL.phase = stepped(bitRotL.phase, bitRotL.ratio);
        bitRotR.phase = alike ? bitRotL.phase : stepped(bitRotR.phase, bitRotR.ratio);
    }
    sleep.sleptFrames += frames;
    return true;
}

// The ring positions the chain would have moved on while asleep.
void Engine::catchUp()
{
    if (sleep.sleptFrames > 0) {
        const std::int64_t n = sleep.sleptFrames;
        for (int i = 0; i < kNumCombs; ++i) {
            leftCombs[i].advance(n);
            rightCombs[i].advance(n);
        }
        for (int i = 0; i < kNumAllpasses; ++i) {
            leftAllpasses[i].advance(n);
            rightAllpasses[i].advance(n);
        }
        if (parameterValues[kPreDelaySw] != 0.0f)
            for (delay* d : {&preDelayL, &preDelayR}) {
                const int ring = static_cast<int>(d->end_ptr - d->buffer) + 1;
                d->write_ptr = d->buffer + advanced(static_cast<int>(d->write_ptr - d->buffer), n, ring);
                d->read_ptr = d->buffer + advanced(static_cast<int>(d->read_ptr - d->buffer), n, ring);
            }
    }
    sleep.sleptFrames = 0;
}
