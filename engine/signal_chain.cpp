// Processing: the engine's checks and events around the chain, which runs
// in AVX2 where the processor has it and in SSE2 everywhere else.
#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "engine/chain_avx2.h"
#include "engine/chain_kernel.h"
#include "engine/engine.h"
#include "engine/float_mode.h"

namespace {

// Four float lanes of SSE2, which every x86-64 processor has.
struct Sse2 {
    using F = __m128;
    static constexpr int width = 4;
    static F zero() { return _mm_setzero_ps(); }
    static F set1(float x) { return _mm_set1_ps(x); }
    static F load(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, F v) { _mm_storeu_ps(p, v); }
    static F add(F a, F b) { return _mm_add_ps(a, b); }
    static F sub(F a, F b) { return _mm_sub_ps(a, b); }
    static F mul(F a, F b) { return _mm_mul_ps(a, b); }
    // a where a > b, else b: a running peak's step.
    static F max(F a, F b) { return _mm_max_ps(a, b); }
    static F andMask(F a, F m) { return _mm_and_ps(a, m); }
    static F orBits(F a, F b) { return _mm_or_ps(a, b); }
    static float first(F v) { return _mm_cvtss_f32(v); }
    static void transpose(F* r) { _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]); }
    // Four left-right pairs into a vector of left and one of right samples.
    static void deinterleave(const float* pairs, F& left, F& right)
    {
        const F a = _mm_loadu_ps(pairs), b = _mm_loadu_ps(pairs + 4);
        left = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        right = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    }
};

}  // namespace

void Engine::process(const float* const* inputs, float* const* outputs, std::int32_t frames, const EngineEvent* events,
                     int eventCount, bool adding)
{
    const DenormalsOff denormalsOff;
    applyPendingChanges();
    if (frames < 0 || !inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1])
        frames = 0;
    if (!events)
        eventCount = 0;
    const bool refined = requestedKind.load() == EngineKind::refined;
    const bool bridged = bridge.ready && refined;
    if (bridged != bridge.inForce)
        setBridgeInForce(bridged);
    if (!refined && glides.moving())
        stopGliding();
    gliding = refined;
    if (wideRings != refined)
        shapeRings(refined);
    // The call's peaks are the largest of its pieces'; a call of no frames shows 0.
    float peaks[6] = {};
    if (gliding)
        processGliding(inputs, outputs, frames, events, eventCount, adding, peaks);
    else
        processPath(inputs, outputs, frames, events, eventCount, adding, peaks);
    playing = playing || frames > 0;
    inputPeakL = peaks[0];
    inputPeakR = peaks[1];
    dryPeakL = peaks[2];
    dryPeakR = peaks[3];
    wetPeakL = peaks[4];
    wetPeakR = peaks[5];
}

void Engine::processChain(const float* const* inputs, float* const* outputs, std::int32_t frames,
                          const EngineEvent* events, int eventCount, bool adding, float (&peaks)[6])
{
    const auto run = [&](std::int32_t from, std::int32_t to, PieceEvents* within) {
        if (to == from)
            return;
        const float* in[2] = {inputs[0] + from, inputs[1] + from};
        float* out[2] = {outputs[0] + from, outputs[1] + from};
        const ChainResult result =
            adding ? runPiece<true>(in, out, to - from, within) : runPiece<false>(in, out, to - from, within);
        for (int i = 0; i < 6; ++i)
            peaks[i] = std::max(peaks[i], result.peaks[i]);
    };
    // The frames from..to with the events first..last within them. A piece
    // of a few frames is cut at each of its events and runs a sample at a
    // time; a longer one takes its events at their frames within its runs.
    // Either way it sounds as the call cut at every event, for every finite
    // signal. (A non-finite value restarts the wet path at the end of the
    // piece, which may come after the events' frames.)
    const auto piece = [&](std::int32_t from, std::int32_t to, const EngineEvent* first, const EngineEvent* last) {
        if (first == last) {
            run(from, to, nullptr);
        } else if (to - from < kFewFrames) {
            std::int32_t done = from;
            for (; first != last; ++first) {
                const auto at = static_cast<std::int32_t>(std::clamp<std::int64_t>(first->frame, done, to));
                if (at > done)
                    run(done, at, nullptr);
                done = at;
                act(*first);
            }
            if (done < to)
                run(done, to, nullptr);
        } else {
            // A sleeping chain wakes where it is, to apply the events within
            // its runs; events that change nothing leave it asleep, and act
            // after its frames.
            if (sleep.stage == Sleep::asleep && !changeNothing(first, last))
                wake();
            PieceEvents within{first, last, from, to - from, 0};
            run(from, to, &within);
            // Events at the piece's end act after its frames.
            for (; within.next != last; ++within.next)
                act(*within.next);
        }
    };
    // Each event acts before the frames from its own on; out of order or
    // beyond the call, as soon as reached.
    std::int32_t done = 0;
    std::int32_t reached = 0;  // the frame the last event acted at
    const EngineEvent* pieceFirst = events;
    for (int i = 0; i < eventCount; ++i) {
        const auto at = static_cast<std::int32_t>(std::clamp<std::int64_t>(events[i].frame, reached, frames));
        reached = at;
        if (!cutsChain(events[i]))
            continue;
        piece(done, at, pieceFirst, events + i);
        done = at;
        act(events[i]);
        pieceFirst = events + i + 1;
    }
    piece(done, frames, pieceFirst, events + eventCount);
}

bool Engine::act(const EngineEvent& event)
{
    bool changed = false;
    if (event.kind == EngineEvent::Kind::midi) {
        wake();
        handleMidi(event.midi, 3);
        changed = true;
    } else if (event.kind == EngineEvent::Kind::fadeTo) {
        aimPreDelay(event.index, event.value);
        changed = true;
    } else if (event.kind == EngineEvent::Kind::blendStep) {
        blendSwitch(event.index, event.value);
        changed = true;
    } else if (event.kind == EngineEvent::Kind::glideStep && event.index == kBitRot) {
        glideBitRot(event.value);
        changed = true;
    } else if (event.kind == EngineEvent::Kind::glideStep || event.kind == EngineEvent::Kind::stored) {
        changed = !inForce(event.index, event.value);
        if (changed)
            applyLine(event.index, event.value);
    } else if (storeParameter(event.index, event.value)) {
        // The audio thread's own change needs no queue; changes queued
        // before it go first. A value in force again (hosts resend
        // unchanged values) changes nothing, and wakes nothing.
        applyPendingChanges();
        changed = !inForce(event.index, event.value);
        if (changed)
            applyParameter(event.index, event.value);
        // Another thread stored its value of the parameter meanwhile: the
        // stored value is the one to end on.
        if (std::bit_cast<std::uint32_t>(parameterSet.value(event.index)) != std::bit_cast<std::uint32_t>(event.value))
            unsettled.store(true, std::memory_order_release);
    }
    if (bridge.acting)
        noteDryGains(bridge.hostFrames[static_cast<std::size_t>(&event - bridge.acting)]);
    return changed;
}

template <bool adding>
ChainResult Engine::runPiece(const float* const* inputs, float* const* outputs, std::int32_t frames,
                             PieceEvents* events)
{
    // Counted down only while positive, so hours of blocks cannot overflow it;
    // the read-out shows the same either way.
    if (midiActivity.load(std::memory_order_relaxed) > 0)
        midiActivity.fetch_sub(frames, std::memory_order_relaxed);

    if (sleep.stage == Sleep::asleep && sleepThrough(inputs, outputs, frames, adding))
        return {false, true, {}};

    const float wet = wetFactor();
    const ChainResult result = frames < kFewFrames ? runSamples<adding>(inputs, outputs, frames, wet)
                               : wideChain         ? runChainAvx2(*this, inputs, outputs, frames, wet, adding, events)
                                           : ChainRun<Sse2>::run(*this, inputs, outputs, frames, wet, adding, events);
    noteQuiet(result.quiet && !result.nonFinite, frames);
    if (result.nonFinite) {
        recoverFromNonFinite();
        // Not one non-finite sample reaches the host, even in this block.
        for (int side = 0; side < 2; ++side)
            for (std::int32_t i = 0; i < frames; ++i)
                if (!std::isfinite(outputs[side][i]))
                    outputs[side][i] = 0.0f;
    }
    return result;
}

// A piece of a few frames, as between close events: each sample through every
// unit and module in turn, the same operations as the chain's without the
// setting up of its runs.
template <bool adding>
ChainResult Engine::runSamples(const float* const* inputs, float* const* outputs, std::int32_t frames, float wetFactor)
{
    const bool bitRot = bitRotRuns();
    const bool bitRotMixed = bitRotBlending;
    const float bitRotShared = bitRotShare();
    const bool delayed = parameterValues[kPreDelaySw] != 0.0f;
    const bool fading = preDelayBlending;
    if (preDelayClears)
        clearPreDelays();
    filter_downsample* bitRots[2] = {&bitRotL, &bitRotR};
    filter_2_pole_low_pass* lowPasses[2] = {&lpFilterL, &lpFilterR};
    filter_multimode* highPasses[2] = {&hpFilterL, &hpFilterR};
    delay* preDelays[2] = {&preDelayL, &preDelayR};
    ChainResult result{false, true, {}};
    float* const peaks = result.peaks;  // input, dry and wet, left and right
    const auto raise = [](float& peak, float x) { peak = x > peak ? x : peak; };
    std::uint32_t nonZero = 0;
    float nonFinite = 0.0f;  // stays 0 while every value looked at is finite
    for (std::int32_t i = 0; i < frames; ++i) {
        float in[2], wet[2] = {0.0f, 0.0f};
        for (int side = 0; side < 2; ++side) {
            nonZero |= std::bit_cast<std::uint32_t>(inputs[side][i]);
            in[side] = inputs[side][i] * inputGain;
            raise(peaks[side], in[side]);
        }
        const float t = (in[0] + in[1]) * tankGain;
        for (int u = 0; u < kNumCombs; ++u) {
            wet[0] += leftCombs[u].process(t);
            wet[1] += rightCombs[u].process(t);
        }
        for (int u = 0; u < kNumAllpasses; ++u) {
            wet[0] = leftAllpasses[u].process(wet[0]);
            wet[1] = rightAllpasses[u].process(wet[1]);
        }
        nonFinite = nonFinite + t * 0.0f + wet[0] * 0.0f + wet[1] * 0.0f;
        for (int side = 0; side < 2; ++side) {
            float x = wet[side];
            if (bitRot) {
                const float held = filter_downsample_dsp(bitRots[side], x);
                x = bitRotMixed ? x + (held - x) * bitRotShared : held;
            }
            x = filter_multimode_dsp(highPasses[side], filter_2_pole_low_pass_dsp(lowPasses[side], x));
            nonFinite = nonFinite + x * 0.0f;
            if (fading)
                x = preDelayFadeStep(*preDelays[side], preDelayFade, preDelayBlend, x);
            else if (delayed)
                x = delay_dsp(preDelays[side], x);
            const float w = x * wetFactor, d = in[side] * dryGain;
            raise(peaks[2 + side], d);
            raise(peaks[4 + side], w);
            const float sum = d + w;
            nonFinite = nonFinite + sum * 0.0f;
            if (i == 0)
                sleep.output[side] = sum;
            outputs[side][i] = adding ? outputs[side][i] + sum : sum;
        }
    }
    // A non-finite comb state stays so: looking once is enough.
    for (int u = 0; u < kNumCombs; ++u)
        nonFinite = nonFinite + leftCombs[u].getfilterstate() * 0.0f + rightCombs[u].getfilterstate() * 0.0f;
    result.nonFinite = nonFinite != nonFinite;
    result.quiet = nonZero == 0;
    return result;
}

// A non-finite value reached the tank, the comb states, the wet-path filters
// or the output (a non-finite input, or a signal or setting large enough to
// overflow): without this the tank and the filters would recirculate it for good. Everything on the wet path starts
// again from silence, held or not; settings stay.
void Engine::recoverFromNonFinite()
{
    for (int i = 0; i < kNumCombs; ++i) {
        leftCombs[i] = comb();
        rightCombs[i] = comb();
    }
    for (int i = 0; i < kNumAllpasses; ++i) {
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
    clearPreDelays();
}
