// The chain over the runs of one processing call, written once for a vector of
// V::width float lanes (4 in SSE2, 8 in AVX2); each instruction set's file
// instantiates it with its own V, and everything here has internal linkage so
// that no code built for one instruction set is shared with the other.
//
// Every unit and module computes its own per-sample step with the same
// operations and roundings; only the order of independent work changes:
// - within a run every unit reads samples written before the run, so a unit's
//   reads and writes over a run go a vector of samples at a time; the comb
//   sums, in unit order 1 to 8, and the four all-passes of a side follow one
//   another on the same vector of samples;
// - a comb's damping state depends on its previous value, so the 16 combs step
//   together, V::width combs to a vector, one sample after another, through a
//   transpose from their rows of samples and back into their rings;
// - the left and right low-pass and high-pass filters are the two lanes of one
//   double-precision vector, and the comb states step in the same loop, so the
//   processor overlaps the filters' long dependency chain with the combs'.
// Gains and switches are read once per run, unless the run's parameter events
// change them: then the gains and comb settings come frame by frame from the
// run's schedule, and the wet filters take new coefficients at their frames.
//
// The chain's order also stands in Engine::runSamples (engine/signal_chain.cpp),
// the sleeping path (engine/sleep.cpp), the resampled path's dry gains
// (engine/resampled.cpp) and the tests' yardstick (yardstick/oracle.h): a
// change here is made there too (docs/development.md).
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/engine.h"

namespace {

// The ring positions index + n of a run's samples n = 0 to count - 1, as the
// one or two stretches that lie together (a run is no longer than the ring):
// stretch(position, n, length).
template <class Stretch> inline void ringStretches(int size, int index, int count, Stretch stretch)
{
    const int first = std::min(count, size - index);
    stretch(index, 0, first);
    if (first < count)
        stretch(0, first, count - first);
}

inline int ringAdvance(int index, int count, int size)
{
    index += count;
    return index >= size ? index - size : index;
}

}  // namespace

// The left and right Bit Rot, low-pass and high-pass filters as lanes 0 and 1
// of one vector, for one sample after another: the dependency chain that sets
// the chain's floor. The engine's multimode filters run their high-pass response.
// Scheduled, Bit Rot may be switched on and off between steps.
template <bool bitRot, bool scheduled = false> struct WetFilters {
    explicit WetFilters(Engine& fx)
        : ratio(lanes(fx.bitRotL.ratio, fx.bitRotR.ratio)), phase(lanes(fx.bitRotL.phase, fx.bitRotR.phase)),
          held(lanes(fx.bitRotL.held, fx.bitRotR.held)), gain(lanes(fx.lpFilterL.gain, fx.lpFilterR.gain)),
          a1(lanes(fx.lpFilterL.a1, fx.lpFilterR.a1)), a2(lanes(fx.lpFilterL.a2, fx.lpFilterR.a2)),
          y1(lanes(fx.lpFilterL.y1, fx.lpFilterR.y1)), y2(lanes(fx.lpFilterL.y2, fx.lpFilterR.y2)),
          freq(lanes(fx.hpFilterL.freq, fx.hpFilterR.freq)), hpDamp(lanes(fx.hpFilterL.damp, fx.hpFilterR.damp)),
          low(lanes(fx.hpFilterL.low, fx.hpFilterR.low)), high(lanes(fx.hpFilterL.high, fx.hpFilterR.high)),
          band(lanes(fx.hpFilterL.band, fx.hpFilterR.band)), notch(lanes(fx.hpFilterL.notch, fx.hpFilterR.notch)),
          bitRotMixed(fx.bitRotBlending), share(_mm_set1_ps(fx.bitRotShare()))
    {
    }

    // One sample of each side from left[0] and right[0] into out[0] and out[1].
    __attribute__((always_inline)) void step(const float* left, const float* right, float* out)
    {
        __m128 x = _mm_unpacklo_ps(_mm_load_ss(left), _mm_load_ss(right));
        if (bitRot && (!scheduled || bitRotOn)) {
            phase = _mm_add_ps(phase, ratio);
            const __m128 due = _mm_cmpge_ps(phase, one);
            held = _mm_or_ps(_mm_and_ps(due, x), _mm_andnot_ps(due, held));
            phase = _mm_or_ps(_mm_and_ps(due, _mm_sub_ps(phase, one)), _mm_andnot_ps(due, phase));
            // In a crossfade of its switch, its share of the signal.
            x = bitRotMixed ? _mm_add_ps(x, _mm_mul_ps(_mm_sub_ps(held, x), share)) : held;
        }

        lpOut = _mm_cvtpd_ps(
            _mm_add_pd(_mm_mul_pd(gain, _mm_cvtps_pd(x)), _mm_sub_pd(_mm_mul_pd(a1, y1), _mm_mul_pd(a2, y2))));
        y2 = y1;
        y1 = _mm_cvtps_pd(lpOut);

        // The high-pass tap of two state-variable passes over the same input.
        __m128d taps[2];
        for (__m128d& tap : taps) {
            low = _mm_add_pd(low, _mm_mul_pd(freq, band));
            notch = _mm_sub_pd(y1, _mm_mul_pd(hpDamp, band));
            high = _mm_sub_pd(notch, low);
            band = _mm_add_pd(_mm_mul_pd(freq, high), band);
            tap = high;
        }
        hpOut = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(half, taps[0]), _mm_mul_pd(half, taps[1])));
        _mm_storel_pi(reinterpret_cast<__m64*>(out), hpOut);
    }

    // The coefficients in force from the next step on.
    void set(const ChainSettings& s)
    {
        if (s.bitRotRestarts)
            phase = _mm_setzero_ps();
        bitRotOn = s.bitRot;
        bitRotMixed = s.bitRotShare != 1.0f;
        share = _mm_set1_ps(s.bitRotShare);
        ratio = lanes(s.bitRotRatio, s.bitRotRatio);
        gain = lanes(s.lpGain, s.lpGain);
        a1 = lanes(s.lpA1, s.lpA1);
        a2 = lanes(s.lpA2, s.lpA2);
        freq = lanes(s.hpFreq, s.hpFreq);
        hpDamp = lanes(s.hpDamp, s.hpDamp);
    }

    // The states back into the module records.
    void store(Engine& fx) const
    {
        if constexpr (bitRot) {
            split(phase, fx.bitRotL.phase, fx.bitRotR.phase);
            split(held, fx.bitRotL.held, fx.bitRotR.held);
        }
        split(y1, fx.lpFilterL.y1, fx.lpFilterR.y1);
        split(y2, fx.lpFilterL.y2, fx.lpFilterR.y2);
        split(lpOut, fx.lpFilterL.output, fx.lpFilterR.output);
        split(low, fx.hpFilterL.low, fx.hpFilterR.low);
        split(high, fx.hpFilterL.high, fx.hpFilterR.high);
        split(band, fx.hpFilterL.band, fx.hpFilterR.band);
        split(notch, fx.hpFilterL.notch, fx.hpFilterR.notch);
        split(hpOut, fx.hpFilterL.output, fx.hpFilterR.output);
    }

    // Left and right as lanes 0 and 1, and back.
    static __m128 lanes(float left, float right) { return _mm_setr_ps(left, right, 0.0f, 0.0f); }
    static __m128d lanes(double left, double right) { return _mm_setr_pd(left, right); }
    static void split(__m128 v, float& left, float& right)
    {
        alignas(16) float f[4];
        _mm_store_ps(f, v);
        left = f[0];
        right = f[1];
    }
    static void split(__m128d v, double& left, double& right)
    {
        _mm_storel_pd(&left, v);
        _mm_storeh_pd(&right, v);
    }

    const __m128 one = _mm_set1_ps(1.0f);
    bool bitRotOn = bitRot;
    __m128 ratio;
    __m128 phase, held;
    __m128d gain, a1, a2;
    __m128d y1, y2;
    __m128 lpOut = _mm_setzero_ps();
    __m128d freq, hpDamp;
    const __m128d half = _mm_set1_pd(0.5);
    __m128d low, high, band, notch;
    __m128 hpOut = _mm_setzero_ps();
    bool bitRotMixed;  // Bit Rot's share is not all of the signal
    __m128 share;
};

template <class V> struct ChainRun {
    using F = typename V::F;
    static constexpr int W = V::width;
    static constexpr int kRun = Engine::kRun;
    static constexpr int kCombs = 2 * kNumCombs;  // the left ones, then the right ones
    static constexpr int kGroups = kCombs / W;    // vectors of comb states
    static_assert(kRun % W == 0 && kCombs % W == 0);

    explicit ChainRun(Engine& effect) : fx(effect), s(effect.scratch) { }

    template <bool adding, bool scheduled>
    __attribute__((always_inline)) void step(const float* inL, const float* inR, float* outL, float* outR, int n,
                                             float wetFactor)
    {
        count = n;
        inputs<scheduled>(inL, inR);
        combRows();
        tank();
        // Changes that leave the combs' settings as they were (levels,
        // filters) keep the combs' cheaper steps.
        const bool tankMoves = scheduled && s.schedule.tankMoves;
        if (scheduled && s.schedule.bitRot)
            tankMoves ? filters<true, true, true>() : filters<true, true, false>();
        else if (scheduled)
            tankMoves ? filters<false, true, true>() : filters<false, true, false>();
        else if (fx.bitRotRuns())
            filters<true, false>();
        else
            filters<false, false>();
        combRowsBack();
        advanceCombs();
        const bool delayed = scheduled || fx.parameterValues[kPreDelaySw] != 0.0f || fx.preDelayBlending;
        if (delayed)
            preDelays<scheduled>();
        outputs<adding, scheduled>(outL, outR, wetFactor, delayed);
    }

    // What the call met, and its peaks. A peak is the largest
    // positive sample or 0, whatever the order of the samples, so the lanes'
    // peaks combine in any order.
    ChainResult finish()
    {
        alignas(32) float lanes[W];
        V::store(lanes, nonFinite);
        bool found = false;
        for (float x : lanes)
            found = found || x != x;
        alignas(32) std::uint32_t bits[W];
        std::memcpy(bits, &nonZero, sizeof bits);
        std::uint32_t any = 0;
        for (std::uint32_t b : bits)
            any |= b;
        return {found,
                any == 0,
                {maxLane(peakIn[0]), maxLane(peakIn[1]), maxLane(peakDry[0]), maxLane(peakDry[1]), maxLane(peakWet[0]),
                 maxLane(peakWet[1])}};
    }

    // One piece's frames, a run at a time, with the events within it (or null).
    static ChainResult run(Engine& effect, const float* const* inputs, float* const* outputs, std::int32_t frames,
                           float wetFactor, bool adding, PieceEvents* events)
    {
        if (events)
            return runWithEvents(effect, inputs, outputs, frames, wetFactor, adding, *events);
        // Standing still: a loop of its own, so that it holds the one step it
        // takes. The chain's steps inline into each loop; a chain whose
        // address leaves its loop keeps its state in memory, which cost the
        // still chain 5 %.
        ChainRun chain(effect);
        // 64 bits: the last start plus a run would overflow 32 near the largest count.
        for (std::int64_t start = 0; start < frames; start += kRun) {
            const int n = static_cast<int>(std::min<std::int64_t>(kRun, frames - start));
            if (adding)
                chain.step<true, false>(inputs[0] + start, inputs[1] + start, outputs[0] + start, outputs[1] + start, n,
                                        wetFactor);
            else
                chain.step<false, false>(inputs[0] + start, inputs[1] + start, outputs[0] + start, outputs[1] + start,
                                         n, wetFactor);
        }
        return chain.finish();
    }

    static ChainResult runWithEvents(Engine& effect, const float* const* inputs, float* const* outputs,
                                     std::int32_t frames, float wetFactor, bool adding, PieceEvents& events)
    {
        ChainRun chain(effect);
        for (std::int64_t start = 0; start < frames; start += kRun) {
            const int n = static_cast<int>(std::min<std::int64_t>(kRun, frames - start));
            const float* inL = inputs[0] + start;
            const float* inR = inputs[1] + start;
            float* outL = outputs[0] + start;
            float* outR = outputs[1] + start;
            const auto steps = [&]<bool scheduled>(int from, int to) __attribute__((always_inline))
            {
                if (from == to)
                    return;
                if (adding)
                    chain.step<true, scheduled>(inL + from, inR + from, outL + from, outR + from, to - from, wetFactor);
                else
                    chain.step<false, scheduled>(inL + from, inR + from, outL + from, outR + from, to - from,
                                                 wetFactor);
            };
            const auto first = static_cast<std::int32_t>(start);
            int at = 0;
            switch (effect.eventFramesWithin(events, first, n, at)) {
            case Engine::EventFrames::none:
                steps.template operator()<false>(0, n);
                break;
            case Engine::EventFrames::one:
                // Events at one frame: cut there, which costs less than a schedule.
                steps.template operator()<false>(0, at);
                effect.actUntil(events, first + at);
                wetFactor = effect.wetFactor();
                steps.template operator()<false>(at, n);
                break;
            case Engine::EventFrames::several:
                if (effect.scheduleRun(events, first, n))
                    steps.template operator()<true>(0, n);
                else
                    steps.template operator()<false>(0, n);
                wetFactor = effect.wetFactor();
                break;
            }
        }
        return chain.finish();
    }

private:
    // The left combs 1 to 8 are u = 0 to 7, the right ones u = 8 to 15.
    comb& combAt(int u) { return u < kNumCombs ? fx.leftCombs[u] : fx.rightCombs[u - kNumCombs]; }

    // Zero and subnormal values become +0.0. The chain runs with
    // denormals-are-zero and round-to-nearest (DenormalsOff), so adding +0.0
    // does it: a subnormal reads as a signed zero, and either zero plus +0.0
    // is +0.0; every other value passes unchanged.
    static F flush(F v) { return V::add(v, V::zero()); }

    // The host's buffers and the units' rows: exactly count (1 to W) samples
    // are touched; lanes beyond count load as 0.
    static F loadUpTo(const float* p, int count)
    {
        if (count == W)
            return V::load(p);
        alignas(32) float lanes[W] = {};
        std::memcpy(lanes, p, count * sizeof(float));
        return V::load(lanes);
    }

    static void storeUpTo(float* p, int count, F v)
    {
        if (count == W)
            return V::store(p, v);
        alignas(32) float lanes[W];
        V::store(lanes, v);
        std::memcpy(p, lanes, count * sizeof(float));
    }

    // All ones in the first count lanes.
    static F mask(int count)
    {
        static const std::int32_t ones[16] = {-1, -1, -1, -1, -1, -1, -1, -1};
        alignas(32) float lanes[W];
        std::memcpy(lanes, ones + 8 - count, sizeof lanes);
        return V::load(lanes);
    }

    // The largest lane of a running peak: its lanes are +0.0 or positive.
    static float maxLane(F v)
    {
        alignas(32) float lanes[W];
        V::store(lanes, v);
        float peak = 0.0f;
        for (float x : lanes)
            peak = x > peak ? x : peak;
        return peak;
    }

    // Scaled inputs, the tank feed and the input peaks; lanes past the run hold 0.
    template <bool scheduled> __attribute__((always_inline)) void inputs(const float* inL, const float* inR)
    {
        const Engine::ChainScratch::Schedule& schedule = s.schedule;
        const bool gainsMove = scheduled && schedule.gainsMove;
        F inputGain = V::set1(scheduled ? schedule.settings[0].inputGain : fx.inputGain);
        F tankGain = V::set1(scheduled ? schedule.settings[0].tankGain : fx.tankGain);
        for (int q = 0; q < count; q += W) {
            if (gainsMove) {
                inputGain = V::load(schedule.inputGain + q);
                tankGain = V::load(schedule.tankGain + q);
            }
            const int lanes = std::min(W, count - q);
            const F valid = mask(lanes);
            const F rawL = loadUpTo(inL + q, lanes), rawR = loadUpTo(inR + q, lanes);
            nonZero = V::orBits(nonZero, V::orBits(rawL, rawR));
            const F l = V::andMask(V::mul(rawL, inputGain), valid);
            const F r = V::andMask(V::mul(rawR, inputGain), valid);
            V::store(s.input[0] + q, l);
            V::store(s.input[1] + q, r);
            peakIn[0] = V::max(l, peakIn[0]);
            peakIn[1] = V::max(r, peakIn[1]);
            const F t = V::mul(V::add(l, r), tankGain);
            V::store(s.feed + q, t);
            // x * 0 is 0 for every finite x and not a number otherwise.
            nonFinite = V::add(nonFinite, V::mul(t, V::zero()));
        }
    }

    // A unit's samples of the run, together from its index on: where the
    // run's vectors cross the ring's end they go on into the ring's tail,
    // which takes the ring's first samples for the run.
    float* runRow(float* ring, int size, int index) const
    {
        const int past = index + (count + W - 1) / W * W - size;
        if (past > 0)
            std::memcpy(ring + size, ring, past * sizeof(float));
        return ring + index;
    }

    // What the run wrote into the tail, back to the ring's start.
    void runRowBack(float* ring, int size, int index) const
    {
        const int past = index + count - size;
        if (past > 0)
            std::memcpy(ring, ring + size, past * sizeof(float));
    }

    // The combs' rows. They are read as the ring holds them, not flushed:
    // under denormals-are-zero a subnormal or -0.0 reads as a signed zero,
    // which the comb sums (from +0.0 on) and the flushed damping states turn
    // into the same results as +0.0.
    __attribute__((always_inline)) void combRows()
    {
        for (int u = 0; u < kCombs; ++u) {
            const comb::RunState c = combAt(u).runState();
            rows[u] = runRow(c.buffer, c.size, c.index);
        }
    }

    __attribute__((always_inline)) void combRowsBack()
    {
        for (int u = 0; u < kCombs; ++u) {
            const comb::RunState c = combAt(u).runState();
            runRowBack(c.buffer, c.size, c.index);
        }
    }

    // The comb outputs summed per sample in unit order 1 to 8, then the
    // all-passes one after another, a vector of samples at a time.
    __attribute__((always_inline)) void tank()
    {
        for (int side = 0; side < 2; ++side) {
            float* const* reads = rows + kNumCombs * side;
            allpass* units = side == 0 ? fx.leftAllpasses : fx.rightAllpasses;
            float* ap[kNumAllpasses];
            F feedback[kNumAllpasses];
            for (int u = 0; u < kNumAllpasses; ++u) {
                const allpass::RunState a = units[u].runState();
                ap[u] = runRow(a.buffer, a.size, a.index);
                feedback[u] = V::set1(a.feedback);
            }
            float* wet = s.wet[side];
            // lanes (1 to W) samples from q on; lanes beyond are not stored
            // in the rings and stay out of the check.
            const auto samples = [&](int q, int lanes) __attribute__((always_inline))
            {
                F x = V::zero();
#pragma GCC unroll 8
                for (int u = 0; u < kNumCombs; ++u)
                    x = V::add(x, V::load(reads[u] + q));
#pragma GCC unroll 4
                for (int u = 0; u < kNumAllpasses; ++u) {
                    const F delayed = flush(V::load(ap[u] + q));
                    storeUpTo(ap[u] + q, lanes, V::add(x, V::mul(delayed, feedback[u])));
                    x = V::sub(delayed, x);
                }
                V::store(wet + q, x);
                // The tank's output: Bit Rot may hold a sample for long, so a
                // non-finite one is looked for here, before it.
                nonFinite = V::add(nonFinite, V::mul(lanes < W ? V::andMask(x, mask(lanes)) : x, V::zero()));
            };
            int q = 0;
            for (; q + W <= count; q += W)
                samples(q, W);
            if (q < count)
                samples(q, count - q);
            for (int u = 0; u < kNumAllpasses; ++u) {
                const allpass::RunState a = units[u].runState();
                runRowBack(a.buffer, a.size, a.index);
                a.index = ringAdvance(a.index, count, a.size);
            }
        }
    }

    // W steps of the damping states of combs W g to W g + W - 1 from sample q
    // on, and what each comb writes back where it read: its feed plus its
    // state times its feedback. The state kept is the one after sample
    // q + steps - 1.
    // Scheduled, the damping and feedback are the schedule's at each sample.
    template <bool scheduled>
    __attribute__((always_inline)) void combStates(int g, int q, int steps, F& state, F damp, F undamp,
                                                   const F* feedback, const F feed)
    {
        const Engine::ChainScratch::Schedule& schedule = s.schedule;
        float* const* row = rows + W * g;
        F r[W];
#pragma GCC unroll 8
        for (int k = 0; k < W; ++k)
            r[k] = V::load(row[k] + q);
        V::transpose(r);
        F st = state;
#pragma GCC unroll 8
        for (int k = 0; k < W; ++k) {
            if constexpr (scheduled) {
                undamp = V::set1(schedule.undamp[q + k]);
                damp = V::set1(schedule.damp[q + k]);
            }
            st = flush(V::add(V::mul(r[k], undamp), V::mul(st, damp)));
            r[k] = st;
            if (k == steps - 1)
                state = st;
        }
        V::transpose(r);
#pragma GCC unroll 8
        for (int k = 0; k < W; ++k)
            storeUpTo(row[k] + q, steps,
                      V::add(feed, V::mul(r[k], scheduled ? V::load(schedule.feedback + q) : feedback[k])));
    }

    // Per sample: the comb damping states, and the left and right Bit Rot,
    // low-pass and high-pass as lanes 0 and 1 of one vector. Past the end of
    // the run the comb states run on and are not kept.
    template <bool bitRot, bool scheduled, bool tankScheduled = scheduled> void filters()
    {
        // A local reference: the stores below cannot move it, so its address
        // stays in a register.
        Engine::ChainScratch& sc = s;
        F state[kGroups], damp[kGroups], undamp[kGroups], feedback[kCombs];
        for (int u = 0; u < kCombs; ++u)
            feedback[u] = V::set1(combAt(u).runState().feedback);
        for (int g = 0; g < kGroups; ++g) {
            alignas(32) float lanes[3][W];
            for (int k = 0; k < W; ++k) {
                const comb::RunState c = combAt(W * g + k).runState();
                lanes[0][k] = c.filterstate;
                lanes[1][k] = c.damp;
                lanes[2][k] = c.undamp;
            }
            state[g] = V::load(lanes[0]);
            damp[g] = V::load(lanes[1]);
            undamp[g] = V::load(lanes[2]);
        }

        WetFilters<bitRot, scheduled> wetFilters(fx);
        // Scheduled: the coefficients of each change from its frame on.
        int change = 0;
        const auto filterStep = [&](int i) __attribute__((always_inline))
        {
            if constexpr (scheduled) {
                if (i == sc.schedule.changeFrame[change])
                    wetFilters.set(sc.schedule.settings[change++]);
            }
            wetFilters.step(sc.wet[0] + i, sc.wet[1] + i, sc.filtered[i]);
        };

        constexpr int kStepsPerGroup = W / kGroups;
        for (int q = 0; q < count; q += W) {
            if (q + W <= count) {
                // A group of comb states between filter steps: the processor
                // overlaps them with the filters' dependency chain.
                const F feed = V::load(sc.feed + q);
#pragma GCC unroll 4
                for (int g = 0; g < kGroups; ++g) {
                    combStates<tankScheduled>(g, q, W, state[g], damp[g], undamp[g], feedback + W * g, feed);
#pragma GCC unroll 4
                    for (int k = 0; k < kStepsPerGroup; ++k)
                        filterStep(q + kStepsPerGroup * g + k);
                }
            } else {
                const F feed = V::load(sc.feed + q);
                for (int g = 0; g < kGroups; ++g)
                    combStates<tankScheduled>(g, q, count - q, state[g], damp[g], undamp[g], feedback + W * g, feed);
                for (int i = q; i < count; ++i)
                    filterStep(i);
            }
        }
        // The rows past the run stay out of the peaks and the output.
        for (int i = count; i % W != 0; ++i)
            s.filtered[i][0] = s.filtered[i][1] = 0.0f;
        // A non-finite filter output, looked for once per run.
        for (int i = 0; i < count; i += W / 2)
            nonFinite = V::add(nonFinite, V::mul(V::load(s.filtered[i]), V::zero()));

        for (int g = 0; g < kGroups; ++g) {
            nonFinite = V::add(nonFinite, V::mul(state[g], V::zero()));
            alignas(32) float lanes[W];
            V::store(lanes, state[g]);
            for (int k = 0; k < W; ++k)
                combAt(W * g + k).runState().filterstate = lanes[k];
        }
        wetFilters.store(fx);
    }

    // The combs wrote where they read, in their states' step.
    __attribute__((always_inline)) void advanceCombs()
    {
        for (int u = 0; u < kCombs; ++u) {
            const comb::RunState c = combAt(u).runState();
            c.index = ringAdvance(c.index, count, c.size);
        }
    }

    // The filters' outputs through the pre-delays, into the wet rows, a stretch
    // of a ring at a time: each step of a delay writes its input at the write
    // position and reads at the read position, so the output i is the input
    // i - d of the run, d the distance from the read to the write position, or
    // what the ring held before the run for i < d. Scheduled, each change's
    // frames go through the delays (or past them, switched off) with the time
    // it set at its frame.
    template <bool scheduled> __attribute__((always_inline)) void preDelays()
    {
        alignas(32) float in[2][kRun];
        for (int q = 0; q < count; q += W) {
            F left, right;
            V::deinterleave(s.filtered[q], left, right);
            V::store(in[0] + q, left);
            V::store(in[1] + q, right);
        }
        delay* delays[2] = {&fx.preDelayL, &fx.preDelayR};
        if constexpr (scheduled) {
            const Engine::ChainScratch::Schedule& schedule = s.schedule;
            for (int k = 0, next = 0; k < schedule.changes; k = next) {
                // The changes that leave the delays as they are go on in one stretch.
                const ChainSettings& c = schedule.settings[k];
                for (next = k + 1; next < schedule.changes && !schedule.settings[next].preDelaySet &&
                                   schedule.settings[next].delayed == c.delayed && !c.preDelayFading &&
                                   !schedule.settings[next].preDelayFading;
                     ++next) {
                }
                const int from = schedule.changeFrame[k], to = std::min(schedule.changeFrame[next], count);
                if (c.preDelayClears)
                    fx.clearPreDelays();
                for (int side = 0; side < 2; ++side) {
                    if (c.preDelaySet)
                        fx.setPreDelayTime(*delays[side], c.preDelayMs);
                    if (c.preDelayFading)
                        fade(*delays[side], c.preDelayFade, c.preDelayShare, in[side] + from, s.wet[side] + from,
                             to - from);
                    else if (c.delayed)
                        delayRun(*delays[side], in[side] + from, s.wet[side] + from, to - from);
                    else
                        std::memcpy(s.wet[side] + from, in[side] + from, (to - from) * sizeof(float));
                }
            }
        } else if (fx.preDelayBlending) {
            if (fx.preDelayClears)
                fx.clearPreDelays();
            for (int side = 0; side < 2; ++side)
                fade(*delays[side], fx.preDelayFade, fx.preDelayBlend, in[side], s.wet[side], count);
        } else {
            for (int side = 0; side < 2; ++side)
                delayRun(*delays[side], in[side], s.wet[side], count);
        }
        // The samples past the run stay out of the peaks and the output.
        for (int i = count; i % W != 0; ++i)
            s.wet[0][i] = s.wet[1][i] = 0.0f;
    }

    // n samples through a pre-delay's crossfade: rare, a sample at a time.
    static void fade(delay& d, const PreDelayFade& f, float share, const float* in, float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = preDelayFadeStep(d, f, share, in[i]);
    }

    // n samples through a delay.
    static void delayRun(delay& d, const float* in, float* out, int n)
    {
        const int size = static_cast<int>(d.end_ptr - d.buffer) + 1;
        const int w = static_cast<int>(d.write_ptr - d.buffer), r = static_cast<int>(d.read_ptr - d.buffer);
        const int distance = w >= r ? w - r : w - r + size;
        const int held = std::min(distance, n);
        ringStretches(size, r, held, [&](int position, int first, int length) {
            std::memcpy(out + first, d.buffer + position, length * sizeof(float));
        });
        if (held < n)
            std::memcpy(out + held, in, (n - held) * sizeof(float));
        // The ring keeps the run's last size inputs at most.
        const int from = std::max(0, n - size);
        ringStretches(size, (w + from) % size, n - from, [&](int position, int first, int length) {
            std::memcpy(d.buffer + position, in + from + first, length * sizeof(float));
        });
        d.write_ptr = d.buffer + (w + n) % size;
        d.read_ptr = d.buffer + (r + n) % size;
    }

    // The wet samples: the filters' outputs, or the pre-delays' in the wet rows.
    template <bool adding, bool scheduled>
    __attribute__((always_inline)) void outputs(float* outL, float* outR, float wetFactor, bool delayed)
    {
        const Engine::ChainScratch::Schedule& schedule = s.schedule;
        const bool gainsMove = scheduled && schedule.gainsMove;
        F wetGain = V::set1(scheduled ? schedule.settings[0].wetFactor : wetFactor);
        F dryGain = V::set1(scheduled ? schedule.settings[0].dryGain : fx.dryGain);
        for (int q = 0; q < count; q += W) {
            if (gainsMove) {
                wetGain = V::load(schedule.wetFactor + q);
                dryGain = V::load(schedule.dryGain + q);
            }
            const int lanes = std::min(W, count - q);
            F wet[2];
            if (delayed) {
                wet[0] = V::load(s.wet[0] + q);
                wet[1] = V::load(s.wet[1] + q);
            } else {
                V::deinterleave(s.filtered[q], wet[0], wet[1]);
            }
            float* out[2] = {outL + q, outR + q};
            for (int side = 0; side < 2; ++side) {
                wet[side] = V::mul(wet[side], wetGain);
                const F dry = V::mul(V::load(s.input[side] + q), dryGain);
                peakWet[side] = V::max(wet[side], peakWet[side]);
                peakDry[side] = V::max(dry, peakDry[side]);
                F sum = V::add(dry, wet[side]);
                nonFinite = V::add(nonFinite, V::mul(sum, V::zero()));
                if (q == 0)
                    fx.sleep.output[side] = V::first(sum);
                if constexpr (adding)
                    sum = V::add(loadUpTo(out[side], lanes), sum);
                storeUpTo(out[side], lanes, sum);
            }
        }
    }

    Engine& fx;
    Engine::ChainScratch& s;
    int count = 0;
    // Each comb's samples of the run: in its ring, or a copy in its scratch row.
    float* rows[kCombs] = {};
    F peakIn[2] = {V::zero(), V::zero()};
    F peakDry[2] = {V::zero(), V::zero()};
    F peakWet[2] = {V::zero(), V::zero()};
    // Stays zero while everything it has been given is finite.
    F nonFinite = V::zero();
    // Stays all zero bits while the input is +0.0.
    F nonZero = V::zero();
};
