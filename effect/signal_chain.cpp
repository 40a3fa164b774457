// process and processReplacing: the chain from the inputs through the tank and
// the wet-path modules to the outputs, a run of the block at a time.
//
// Every unit and module computes its own per-sample step with the same
// operations and roundings; only the order of independent work changes:
// - within a run every unit reads samples written before the run, so a unit's
//   reads and writes over a run go four samples to a vector, and the comb sums
//   are formed four samples at a time in unit order 1 to 8;
// - a comb's damping state depends on its previous value, so all 16 combs step
//   together, four combs to a vector, one sample after another;
// - the left and right low-pass and high-pass filters are the two lanes of one
//   double-precision vector, and the comb states step in the same loop, so the
//   processor overlaps the filters' long dependency chain with the combs'.
// Gains and switches are read once per run.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "effect/float_mode.h"
#include "effect/tarnwell.h"
#include "reverb/flush.h"

void Tarnwell::process(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    const DenormalsOff denormalsOff;
    run<true>(inputs, outputs, sampleFrames);
}

void Tarnwell::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    const DenormalsOff denormalsOff;
    run<false>(inputs, outputs, sampleFrames);
}

namespace {

// Zero and subnormal values become +0.0. The chain runs with denormals-are-zero
// and round-to-nearest (DenormalsOff), so adding +0.0 does it: a subnormal
// reads as a signed zero, and either zero plus +0.0 is +0.0; every other value
// passes unchanged. The units' own step tests the exponent bits to the same effect.
inline __m128 flush(__m128 v)
{
    return _mm_add_ps(v, _mm_setzero_ps());
}

// The host's buffers: exactly count (1 to 4) samples are touched; lanes
// beyond count load as 0.
inline __m128 loadUpTo(const float* p, int count)
{
    if (count == 4)
        return _mm_loadu_ps(p);
    alignas(16) float lanes[4] = {};
    std::memcpy(lanes, p, count * sizeof(float));
    return _mm_load_ps(lanes);
}

inline void storeUpTo(float* p, int count, __m128 v)
{
    if (count == 4)
        return _mm_storeu_ps(p, v);
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    std::memcpy(p, lanes, count * sizeof(float));
}

// The ring positions index + n of a run's samples n = 0 to count - 1, as the
// one or two stretches that lie together (a run is no longer than the ring):
// stretch(position, n, length).
template <class Stretch>
inline void ringStretches(int size, int index, int count, Stretch stretch)
{
    const int first = std::min(count, size - index);
    stretch(index, 0, first);
    if (first < count)
        stretch(0, first, count - first);
}

// Visits a run's samples in a ring: quad(at, n) for four samples that lie
// together, single(at, n) for the rest.
template <class Quad, class Single>
inline void overRing(float* ring, int size, int index, int count, Quad quad, Single single)
{
    ringStretches(size, index, count, [&](int position, int n, int length) {
        float* at = ring + position;
        int k = 0;
        for (; k + 4 <= length; k += 4)
            quad(at + k, n + k);
        for (; k < length; ++k)
            single(at + k, n + k);
    });
}

inline int ringAdvance(int index, int count, int size)
{
    index += count;
    return index >= size ? index - size : index;
}

// All ones in the first count lanes.
inline __m128 laneMask(int count)
{
    static const int masks[5][4] = {
        {0, 0, 0, 0}, {-1, 0, 0, 0}, {-1, -1, 0, 0}, {-1, -1, -1, 0}, {-1, -1, -1, -1}};
    return _mm_loadu_ps(reinterpret_cast<const float*>(masks[count]));
}

inline float laneMax(__m128 v)
{
    const __m128 pairs = _mm_max_ps(v, _mm_movehl_ps(v, v));
    return _mm_cvtss_f32(_mm_max_ss(pairs, _mm_shuffle_ps(pairs, pairs, 1)));
}

}  // namespace

// The chain over the runs of one processing call. The running peaks and the
// non-finite test are kept four lanes wide and reduced once at the end: a peak
// is the largest positive sample or 0, whatever the order of the samples.
struct ChainRun {
    explicit ChainRun(Tarnwell& effect) : fx(effect), s(effect.scratch) {}

    template <bool adding>
    void step(const float* inL, const float* inR, float* outL, float* outR, int n, float wetFactor)
    {
        count = n;
        inputs(inL, inR);
        combReads();
        allpasses();
        if (fx.parameterValues[kBitRotSw] != 0.0f)
            filters<true>();
        else
            filters<false>();
        combWrites();
        if (fx.parameterValues[kPreDelaySw] != 0.0f)
            preDelays();
        outputs<adding>(outL, outR, wetFactor);
    }

    // Stores the peaks; true when a non-finite value reached the tank or the filters.
    bool finish()
    {
        fx.inputPeakL = laneMax(peakIn[0]);
        fx.inputPeakR = laneMax(peakIn[1]);
        fx.dryPeakL = laneMax(peakDry[0]);
        fx.dryPeakR = laneMax(peakDry[1]);
        fx.wetPeakL = laneMax(peakWet[0]);
        fx.wetPeakR = laneMax(peakWet[1]);
        return _mm_movemask_ps(_mm_cmpunord_ps(nonFinite, nonFinite)) != 0;
    }

private:
    static constexpr int kRun = Tarnwell::kRun;

    // The left combs 1 to 8 are u = 0 to 7, the right ones u = 8 to 15.
    comb& combAt(int u) { return u < 8 ? fx.leftCombs[u] : fx.rightCombs[u - 8]; }

    // Scaled inputs, the tank feed and the input peaks; lanes past the run hold 0.
    void inputs(const float* inL, const float* inR)
    {
        const __m128 inputGain = _mm_set1_ps(fx.inputGain);
        const __m128 tankGain = _mm_set1_ps(fx.tankGain);
        for (int q = 0; q < count; q += 4) {
            const int lanes = std::min(4, count - q);
            const __m128 valid = laneMask(lanes);
            const __m128 l = _mm_and_ps(_mm_mul_ps(loadUpTo(inL + q, lanes), inputGain), valid);
            const __m128 r = _mm_and_ps(_mm_mul_ps(loadUpTo(inR + q, lanes), inputGain), valid);
            _mm_storeu_ps(s.input[0] + q, l);
            _mm_storeu_ps(s.input[1] + q, r);
            peakIn[0] = _mm_max_ps(l, peakIn[0]);
            peakIn[1] = _mm_max_ps(r, peakIn[1]);
            const __m128 t = _mm_mul_ps(_mm_add_ps(l, r), tankGain);
            _mm_storeu_ps(s.feed + q, t);
            nonFinite = _mm_add_ps(nonFinite, _mm_mul_ps(t, _mm_setzero_ps()));
        }
    }

    // The comb outputs over the run, flushed, one row per comb; then their sums
    // per sample in unit order 1 to 8.
    void combReads()
    {
        for (int u = 0; u < 16; ++u) {
            comb& c = combAt(u);
            float* reads = s.combReads[u];
            overRing(
                c.buffer, c.size, c.index, count,
                [&](float* at, int n) { _mm_storeu_ps(reads + n, flush(_mm_loadu_ps(at))); },
                [&](float* at, int n) { reads[n] = reverb_flush(*at); });
        }
        for (int side = 0; side < 2; ++side) {
            const float(*reads)[kRun] = s.combReads + 8 * side;
            for (int q = 0; q < count; q += 4) {
                __m128 sum = _mm_setzero_ps();
                for (int u = 0; u < 8; ++u)
                    sum = _mm_add_ps(sum, _mm_loadu_ps(reads[u] + q));
                _mm_storeu_ps(s.wet[side] + q, sum);
            }
        }
    }

    // Each all-pass over the whole run in turn, in place on wet.
    void allpasses()
    {
        for (int side = 0; side < 2; ++side) {
            float* wet = s.wet[side];
            for (int u = 0; u < 4; ++u) {
                allpass& a = (side == 0 ? fx.leftAllpasses : fx.rightAllpasses)[u];
                const float feedback = a.feedback;
                const __m128 feedbacks = _mm_set1_ps(feedback);
                overRing(
                    a.buffer, a.size, a.index, count,
                    [&](float* at, int n) {
                        const __m128 x = _mm_loadu_ps(wet + n);
                        const __m128 delayed = flush(_mm_loadu_ps(at));
                        _mm_storeu_ps(at, _mm_add_ps(x, _mm_mul_ps(delayed, feedbacks)));
                        _mm_storeu_ps(wet + n, _mm_sub_ps(delayed, x));
                    },
                    [&](float* at, int n) {
                        const float x = wet[n];
                        const float delayed = reverb_flush(*at);
                        *at = x + delayed * feedback;
                        wet[n] = delayed - x;
                    });
                a.index = ringAdvance(a.index, count, a.size);
            }
        }
    }

    // Four steps of the damping states of combs 4g to 4g + 3 from sample q on,
    // and what each comb writes back: its feed plus its state times its
    // feedback. The state kept is the one after sample q + steps - 1.
    __attribute__((always_inline)) void combStates(int g, int q, int steps, __m128& state, __m128 damp,
                                                   __m128 undamp, const __m128* feedback)
    {
        const float(*reads)[kRun] = s.combReads + 4 * g;
        __m128 r0 = _mm_loadu_ps(reads[0] + q), r1 = _mm_loadu_ps(reads[1] + q);
        __m128 r2 = _mm_loadu_ps(reads[2] + q), r3 = _mm_loadu_ps(reads[3] + q);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        r0 = flush(_mm_add_ps(_mm_mul_ps(r0, undamp), _mm_mul_ps(state, damp)));
        r1 = flush(_mm_add_ps(_mm_mul_ps(r1, undamp), _mm_mul_ps(r0, damp)));
        r2 = flush(_mm_add_ps(_mm_mul_ps(r2, undamp), _mm_mul_ps(r1, damp)));
        r3 = flush(_mm_add_ps(_mm_mul_ps(r3, undamp), _mm_mul_ps(r2, damp)));
        state = steps == 4 ? r3 : steps == 3 ? r2 : steps == 2 ? r1 : r0;
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        const __m128 feed = _mm_loadu_ps(s.feed + q);
        float(*writes)[kRun] = s.combWrites + 4 * g;
        _mm_storeu_ps(writes[0] + q, _mm_add_ps(feed, _mm_mul_ps(r0, feedback[0])));
        _mm_storeu_ps(writes[1] + q, _mm_add_ps(feed, _mm_mul_ps(r1, feedback[1])));
        _mm_storeu_ps(writes[2] + q, _mm_add_ps(feed, _mm_mul_ps(r2, feedback[2])));
        _mm_storeu_ps(writes[3] + q, _mm_add_ps(feed, _mm_mul_ps(r3, feedback[3])));
    }

    // Per sample: the 16 comb damping states, four combs to a vector, and the
    // left and right Bit Rot, low-pass and high-pass as lanes 0 and 1 of one
    // vector. The comb states go four samples at a time, through a transpose
    // from and to their rows; past the end of the run they run on and are
    // not kept.
    template <bool bitRot>
    void filters()
    {
        __m128 state[4], damp[4], undamp[4], feedback[16];
        for (int u = 0; u < 16; ++u)
            feedback[u] = _mm_set1_ps(combAt(u).feedback);
        for (int g = 0; g < 4; ++g) {
            const comb* c = &combAt(4 * g);
            state[g] = _mm_setr_ps(c[0].filterstate, c[1].filterstate, c[2].filterstate, c[3].filterstate);
            damp[g] = _mm_setr_ps(c[0].damp, c[1].damp, c[2].damp, c[3].damp);
            undamp[g] = _mm_setr_ps(c[0].undamp, c[1].undamp, c[2].undamp, c[3].undamp);
        }

        filter_downsample& rotL = fx.bitRotL;
        filter_downsample& rotR = fx.bitRotR;
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 ratio = _mm_setr_ps(rotL.ratio, rotR.ratio, 0.0f, 0.0f);
        __m128 phase = _mm_setr_ps(rotL.phase, rotR.phase, 0.0f, 0.0f);
        __m128 held = _mm_setr_ps(rotL.held, rotR.held, 0.0f, 0.0f);

        filter_2_pole_low_pass& lpL = fx.lpFilterL;
        filter_2_pole_low_pass& lpR = fx.lpFilterR;
        const __m128d gain = _mm_setr_pd(lpL.gain, lpR.gain);
        const __m128d a1 = _mm_setr_pd(lpL.a1, lpR.a1);
        const __m128d a2 = _mm_setr_pd(lpL.a2, lpR.a2);
        __m128d y1 = _mm_setr_pd(lpL.y1, lpR.y1);
        __m128d y2 = _mm_setr_pd(lpL.y2, lpR.y2);
        __m128 lpOut = _mm_setzero_ps();

        filter_multimode& hpL = fx.hpFilterL;
        filter_multimode& hpR = fx.hpFilterR;
        const __m128d freq = _mm_setr_pd(hpL.freq, hpR.freq);
        const __m128d hpDamp = _mm_setr_pd(hpL.damp, hpR.damp);
        const __m128d half = _mm_set1_pd(0.5);
        __m128d low = _mm_setr_pd(hpL.low, hpR.low);
        __m128d high = _mm_setr_pd(hpL.high, hpR.high);
        __m128d band = _mm_setr_pd(hpL.band, hpR.band);
        __m128d notch = _mm_setr_pd(hpL.notch, hpR.notch);
        __m128 hpOut = _mm_setzero_ps();

        const auto filterStep = [&](int i) __attribute__((always_inline)) {
            __m128 x = _mm_unpacklo_ps(_mm_load_ss(s.wet[0] + i), _mm_load_ss(s.wet[1] + i));
            if constexpr (bitRot) {
                phase = _mm_add_ps(phase, ratio);
                const __m128 due = _mm_cmpge_ps(phase, one);
                held = _mm_or_ps(_mm_and_ps(due, x), _mm_andnot_ps(due, held));
                phase = _mm_or_ps(_mm_and_ps(due, _mm_sub_ps(phase, one)), _mm_andnot_ps(due, phase));
                x = held;
            }

            lpOut = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(gain, _mm_cvtps_pd(x)),
                                            _mm_sub_pd(_mm_mul_pd(a1, y1), _mm_mul_pd(a2, y2))));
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
            _mm_storel_pi(reinterpret_cast<__m64*>(s.filtered[i]), hpOut);
            nonFinite = _mm_add_ps(nonFinite, _mm_mul_ps(hpOut, _mm_setzero_ps()));
        };

        for (int q = 0; q < count; q += 4) {
            if (q + 4 <= count) {
                // One group of comb states between two filter steps: the
                // processor overlaps them with the filters' dependency chain.
#pragma GCC unroll 4
                for (int g = 0; g < 4; ++g) {
                    combStates(g, q, 4, state[g], damp[g], undamp[g], feedback + 4 * g);
                    filterStep(q + g);
                }
            } else {
                for (int g = 0; g < 4; ++g)
                    combStates(g, q, count - q, state[g], damp[g], undamp[g], feedback + 4 * g);
                for (int i = q; i < count; ++i)
                    filterStep(i);
            }
        }
        // The rows past the run stay out of the peaks and the output.
        for (int i = count; i % 4 != 0; ++i)
            s.filtered[i][0] = s.filtered[i][1] = 0.0f;

        alignas(16) float f[4];
        for (int g = 0; g < 4; ++g) {
            _mm_store_ps(f, state[g]);
            for (int k = 0; k < 4; ++k)
                combAt(4 * g + k).filterstate = f[k];
        }
        if constexpr (bitRot) {
            _mm_store_ps(f, phase);
            rotL.phase = f[0];
            rotR.phase = f[1];
            _mm_store_ps(f, held);
            rotL.held = f[0];
            rotR.held = f[1];
        }
        _mm_storel_pd(&lpL.y1, y1);
        _mm_storeh_pd(&lpR.y1, y1);
        _mm_storel_pd(&lpL.y2, y2);
        _mm_storeh_pd(&lpR.y2, y2);
        _mm_store_ps(f, lpOut);
        lpL.output = f[0];
        lpR.output = f[1];
        _mm_storel_pd(&hpL.low, low);
        _mm_storeh_pd(&hpR.low, low);
        _mm_storel_pd(&hpL.high, high);
        _mm_storeh_pd(&hpR.high, high);
        _mm_storel_pd(&hpL.band, band);
        _mm_storeh_pd(&hpR.band, band);
        _mm_storel_pd(&hpL.notch, notch);
        _mm_storeh_pd(&hpR.notch, notch);
        _mm_store_ps(f, hpOut);
        hpL.output = f[0];
        hpR.output = f[1];
    }

    // Each comb's writes go back where it read.
    void combWrites()
    {
        for (int u = 0; u < 16; ++u) {
            comb& c = combAt(u);
            const float* writes = s.combWrites[u];
            ringStretches(c.size, c.index, count, [&](int position, int n, int length) {
                std::memcpy(c.buffer + position, writes + n, length * sizeof(float));
            });
            c.index = ringAdvance(c.index, count, c.size);
        }
    }

    void preDelays()
    {
        for (int i = 0; i < count; ++i) {
            s.filtered[i][0] = delay_step(&fx.preDelayL, s.filtered[i][0]);
            s.filtered[i][1] = delay_step(&fx.preDelayR, s.filtered[i][1]);
        }
    }

    template <bool adding>
    void outputs(float* outL, float* outR, float wetFactor)
    {
        const __m128 wetGain = _mm_set1_ps(wetFactor);
        const __m128 dryGain = _mm_set1_ps(fx.dryGain);
        for (int q = 0; q < count; q += 4) {
            const int lanes = std::min(4, count - q);
            const __m128 a = _mm_loadu_ps(s.filtered[q]);
            const __m128 b = _mm_loadu_ps(s.filtered[q + 2]);
            const __m128 wet[2] = {_mm_mul_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), wetGain),
                                   _mm_mul_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)), wetGain)};
            float* out[2] = {outL + q, outR + q};
            for (int side = 0; side < 2; ++side) {
                const __m128 dry = _mm_mul_ps(_mm_loadu_ps(s.input[side] + q), dryGain);
                peakWet[side] = _mm_max_ps(wet[side], peakWet[side]);
                peakDry[side] = _mm_max_ps(dry, peakDry[side]);
                __m128 sum = _mm_add_ps(dry, wet[side]);
                if constexpr (adding)
                    sum = _mm_add_ps(loadUpTo(out[side], lanes), sum);
                storeUpTo(out[side], lanes, sum);
            }
        }
    }

    Tarnwell& fx;
    Tarnwell::ChainScratch& s;
    int count = 0;
    __m128 peakIn[2] = {_mm_setzero_ps(), _mm_setzero_ps()};
    __m128 peakDry[2] = {_mm_setzero_ps(), _mm_setzero_ps()};
    __m128 peakWet[2] = {_mm_setzero_ps(), _mm_setzero_ps()};
    // Stays zero while the tank feed and the filter outputs are finite: x * 0
    // is 0 for every finite x and not a number otherwise.
    __m128 nonFinite = _mm_setzero_ps();
};

template <bool adding>
void Tarnwell::run(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    if (sampleFrames < 0 || !inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] ||
        !outputs[1])
        sampleFrames = 0;

    // Counted down only while positive, so hours of blocks cannot overflow it;
    // the read-out shows the same either way.
    if (midiActivity > 0)
        midiActivity -= sampleFrames;

    const float wetFactor = parameterValues[kMLevelSw] != 0.0f ? wetGain * midiLevel : wetGain;
    ChainRun chain(*this);
    for (VstInt32 start = 0; start < sampleFrames; start += kRun) {
        const int count = static_cast<int>(std::min<VstInt32>(kRun, sampleFrames - start));
        chain.step<adding>(inputs[0] + start, inputs[1] + start, outputs[0] + start,
                           outputs[1] + start, count, wetFactor);
    }
    if (chain.finish())
        recoverFromNonFinite();
}

// A non-finite sample reached the tank or the wet-path filters (a non-finite
// input, or a signal large enough to overflow): without this the tank and the
// filters would recirculate it for good. Everything on the wet path starts
// again from silence, held or not; settings stay.
void Tarnwell::recoverFromNonFinite()
{
    for (int i = 0; i < 8; ++i) {
        leftCombs[i] = comb();
        rightCombs[i] = comb();
    }
    for (int i = 0; i < 4; ++i) {
        leftAllpasses[i] = allpass();
        rightAllpasses[i] = allpass();
    }
    attachTank();
    update();
    clearTank();

    for (filter_downsample* d : {&bitRotL, &bitRotR})
        d->held = 0.0f;
    for (filter_2_pole_low_pass* p : {&lpFilterL, &lpFilterR})
        filter_2_pole_low_pass_clear(p);
    for (filter_multimode* m : {&hpFilterL, &hpFilterR}) {
        m->low = m->high = m->band = m->notch = 0.0;
        m->output = 0.0f;
    }
    for (delay* d : {&preDelayL, &preDelayR})
        if (d->buffer)
            std::memset(d->buffer, 0, (d->max_length + 1) * sizeof(float));
}
