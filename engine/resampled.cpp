// Refined at a host rate other than the tank's: the wet path (tank, Bit Rot,
// filters, pre-delay, wet level) runs at 44.1 kHz, so that it sounds as
// designed whatever the host's rate. The inputs' sum is resampled to the
// tank's rate, the chain runs there with its dry gain at 0, and its output is
// resampled back; the dry path stays at the host's rate, with the chain's
// operations, so its samples are Original's. The host's call runs in chunks
// of about kTankChunk tank frames, so that every buffer has a fixed size.
//
// An event acts on the dry path at its frame and on the wet path before the
// first tank frame whose input reaches that frame. The resamplers complete at
// least as many host frames as the tank's frames need: the wet output made
// ahead waits for the next chunk.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "engine/engine.h"

double Engine::wetDelaySeconds() const
{
    return requestedKind.load() == EngineKind::refined ? bridgeDelay.load() : 0.0;
}

// While stopped: the resamplers for a new rate; none at the tank's own.
void Engine::prepareBridge(double rate)
{
    hostRate = rate;
    setBridgeInForce(false);
    bridge.ready = false;
    bridgeDelay = 0.0;
    // The tank's own rate needs no resampling; a rate no resampler takes (a
    // host's nonsense) leaves the wet path at the host's rate, as Original.
    if (rate == kTankRate || !Resampler::takes(rate))
        return;
    bridge.hostChunk = std::max(1, static_cast<int>(kTankChunk * rate / kTankRate));
    if (!bridge.toTank.prepare(rate, kTankRate, 1, bridge.hostChunk))
        return;
    const int tankFrames = bridge.toTank.maxOutputFrames();
    if (!bridge.fromTank.prepare(kTankRate, rate, 2, tankFrames))
        return;
    bridge.sum.assign(bridge.hostChunk, 0.0f);
    bridge.silence.assign(tankFrames, 0.0f);
    bridge.tankInput.assign(tankFrames, 0.0f);
    // What one chunk makes, after what an earlier one made ahead: never more
    // than the rates' ratio and one frame.
    const int ahead = static_cast<int>(std::ceil(kTankRate / rate)) + 1;
    for (int side = 0; side < 2; ++side) {
        bridge.tankOutput[side].assign(tankFrames, 0.0f);
        bridge.wet[side].assign(bridge.fromTank.maxOutputFrames() + ahead, 0.0f);
    }
    bridge.events.resize(kChunkEvents);
    bridge.hostFrames.resize(kChunkEvents);
    bridge.dry.resize(kChunkEvents + 1);
    bridge.ready = true;
    bridgeDelay = bridge.toTank.delaySeconds() + bridge.fromTank.delaySeconds();
    restartBridge();
}

void Engine::restartBridge()
{
    bridge.toTank.reset();
    bridge.fromTank.reset();
    bridge.waiting = 0;  // nothing made ahead: the wet path starts from silence
    bridge.quietHost = 0;
    bridge.quietTank = 0;
}

void Engine::setBridgeInForce(bool inForce)
{
    bridge.inForce = inForce;
    dryGain = inForce ? 0.0f : hostDryGain;
    restartBridge();
}

void Engine::noteDryGains(std::int32_t frame)
{
    // Events at one frame: the gains after the last of them.
    Bridge::DryGains* dry = bridge.dry.data();
    int& count = bridge.dryChanges;
    if (count == 0 || dry[count - 1].frame != frame)
        ++count;
    dry[count - 1] = {frame, inputGain, hostDryGain};
}

namespace {

bool silent(float x)
{
    return (std::bit_cast<std::uint32_t>(x) & 0x7FFFFFFFu) == 0;
}

// The dry path over frames from..to at one pair of gains, the chain's
// operations in its order, added to the wet output; peaks raised. Four frames
// at a time in SSE2's lanes, each lane with peaks of its own: maxps keeps the
// first operand only where it is strictly larger, as the chain does, so the
// lanes' peaks give the one peak of all frames whatever their order (a zero's
// sign aside, and a call's peaks start at +0.0). A sum is not finite where its
// exponent's bits are all ones.
template <bool adding>
void dryRun(const float* const* inputs, float* const* outputs, const float* const* wet, std::int32_t from,
            std::int32_t to, float inputGain, float dryGain, float* peaks, bool& nonFinite)
{
    constexpr std::uint32_t kExponent = 0x7F800000u;
    for (int side = 0; side < 2; ++side) {
        const float* x = inputs[side];
        const float* w = wet[side];
        float* out = outputs[side];
        const __m128 inGains = _mm_set1_ps(inputGain), dryGains = _mm_set1_ps(dryGain);
        const __m128i exponent = _mm_set1_epi32(static_cast<int>(kExponent));
        __m128 inPeaks = _mm_set1_ps(peaks[side]), dryPeaks = _mm_set1_ps(peaks[2 + side]);
        __m128i infinite = _mm_setzero_si128();
        std::int32_t i = from;
        for (; i + 4 <= to; i += 4) {
            const __m128 in = _mm_mul_ps(_mm_loadu_ps(x + i), inGains);
            const __m128 d = _mm_mul_ps(in, dryGains);
            inPeaks = _mm_max_ps(in, inPeaks);
            dryPeaks = _mm_max_ps(d, dryPeaks);
            const __m128 sum = _mm_add_ps(d, _mm_loadu_ps(w + i));
            infinite =
                _mm_or_si128(infinite, _mm_cmpeq_epi32(_mm_and_si128(_mm_castps_si128(sum), exponent), exponent));
            _mm_storeu_ps(out + i, adding ? _mm_add_ps(_mm_loadu_ps(out + i), sum) : sum);
        }
        alignas(16) float lanes[2][4];
        _mm_store_ps(lanes[0], inPeaks);
        _mm_store_ps(lanes[1], dryPeaks);
        float inPeak = peaks[side], dryPeak = peaks[2 + side];
        for (int lane = 0; lane < 4; ++lane) {
            inPeak = lanes[0][lane] > inPeak ? lanes[0][lane] : inPeak;
            dryPeak = lanes[1][lane] > dryPeak ? lanes[1][lane] : dryPeak;
        }
        bool anyNonFinite = _mm_movemask_epi8(infinite) != 0;
        for (; i < to; ++i) {
            const float in = x[i] * inputGain;
            const float d = in * dryGain;
            inPeak = in > inPeak ? in : inPeak;
            dryPeak = d > dryPeak ? d : dryPeak;
            const float sum = d + w[i];
            anyNonFinite = anyNonFinite || (std::bit_cast<std::uint32_t>(sum) & kExponent) == kExponent;
            out[i] = adding ? out[i] + sum : sum;
        }
        peaks[side] = inPeak;
        peaks[2 + side] = dryPeak;
        nonFinite = nonFinite || anyNonFinite;
    }
}

}  // namespace

void Engine::processBridged(const float* const* inputs, float* const* outputs, std::int32_t frames,
                            const EngineEvent* events, int eventCount, bool adding, float (&peaks)[6])
{
    std::int32_t reached = 0;  // the frame the last event acted at
    int next = 0;              // the first event not yet taken
    std::int32_t start = 0;
    while (start < frames || next < eventCount) {
        std::int32_t end = std::min(frames, start + bridge.hostChunk);
        // The chunk's events: those acting before its end (at the call's end,
        // all that are left), on the tank's frames. More than the chunk holds
        // end it where the first one left acts.
        int count = 0;
        for (; next + count < eventCount; ++count) {
            const EngineEvent& event = events[next + count];
            const auto at = static_cast<std::int32_t>(std::clamp<std::int64_t>(event.frame, reached, frames));
            if (at >= end && end < frames)
                break;
            if (count == kChunkEvents) {
                end = at;
                break;
            }
            reached = at;
            bridge.events[count] = event;
            bridge.events[count].frame = static_cast<std::uint32_t>(bridge.toTank.outputsFor(at - start));
            bridge.hostFrames[count] = at - start;
        }
        next += count;
        const std::int32_t hostFrames = end - start;

        // The tank's feed, the sides' sum, and whether any input sounds, in one pass.
        std::uint32_t sounding = 0;
        for (std::int32_t i = 0; i < hostFrames; ++i) {
            const float left = inputs[0][start + i], right = inputs[1][start + i];
            sounding |= std::bit_cast<std::uint32_t>(left) | std::bit_cast<std::uint32_t>(right);
            bridge.sum[i] = left + right;
        }
        applyPendingChanges();
        // Asleep in silence, the resamplers too: their histories hold only
        // silence, so they would give +0.0, and the chain gives its output
        // for silence, which is silence too; so is the dry path's.
        const bool asleepBefore = asleep();
        if (count == 0 && sounding == 0 && asleepBefore && silent(sleep.output[0]) && silent(sleep.output[1]) &&
            bridge.quietHost >= bridge.toTank.taps() && bridge.quietTank >= bridge.fromTank.taps()) {
            sleepThroughChunk(outputs, start, hostFrames, adding, peaks);
            start = end;
            continue;
        }
        const float* sum[1] = {bridge.sum.data()};
        float* tankInput[1] = {bridge.tankInput.data()};
        const int tankFrames = bridge.toTank.process(sum, hostFrames, tankInput);

        bridge.dryChanges = 0;
        noteDryGains(0);
        const float* tankIn[2] = {bridge.tankInput.data(), bridge.silence.data()};
        float* tankOut[2] = {bridge.tankOutput[0].data(), bridge.tankOutput[1].data()};
        // The chain's input and dry peaks are the tank's; the host's are taken below.
        float chainPeaks[6] = {};
        bridge.acting = bridge.events.data();
        processChain(tankIn, tankOut, tankFrames, bridge.events.data(), count, false, chainPeaks);
        bridge.acting = nullptr;
        peaks[4] = std::max(peaks[4], chainPeaks[4]);
        peaks[5] = std::max(peaks[5], chainPeaks[5]);

        float* wet[2] = {bridge.wet[0].data() + bridge.waiting, bridge.wet[1].data() + bridge.waiting};
        const float* tankOutRead[2] = {tankOut[0], tankOut[1]};
        bridge.waiting += bridge.fromTank.process(tankOutRead, tankFrames, wet);
        bridge.quietHost = sounding == 0 ? bridge.quietHost + hostFrames : 0;
        bridge.quietTank = asleepBefore && asleep() ? bridge.quietTank + tankFrames : 0;

        // The dry path at the host's rate, gain by gain, onto the wet output.
        const float* in[2] = {inputs[0] + start, inputs[1] + start};
        float* out[2] = {outputs[0] + start, outputs[1] + start};
        const float* wetRead[2] = {bridge.wet[0].data(), bridge.wet[1].data()};
        bool nonFinite = false;
        for (int k = 0; k < bridge.dryChanges; ++k) {
            const Bridge::DryGains& g = bridge.dry[k];
            const std::int32_t from = std::min(g.frame, hostFrames);
            const std::int32_t to =
                k + 1 < bridge.dryChanges ? std::min(bridge.dry[k + 1].frame, hostFrames) : hostFrames;
            if (adding)
                dryRun<true>(in, out, wetRead, from, to, g.input, g.dry, peaks, nonFinite);
            else
                dryRun<false>(in, out, wetRead, from, to, g.input, g.dry, peaks, nonFinite);
        }
        // Not one non-finite sample reaches the host.
        if (nonFinite)
            for (int side = 0; side < 2; ++side)
                for (std::int32_t i = 0; i < hostFrames; ++i)
                    if (!std::isfinite(out[side][i]))
                        out[side][i] = 0.0f;
        bridge.waiting -= hostFrames;
        for (int side = 0; side < 2; ++side)
            std::memmove(bridge.wet[side].data(), bridge.wet[side].data() + hostFrames,
                         static_cast<std::size_t>(bridge.waiting) * sizeof(float));
        start = end;
    }
}

// A chunk asleep: the resamplers and the chain only counted on, the output
// the dry and wet paths give for silence, +0.0.
void Engine::sleepThroughChunk(float* const* outputs, std::int32_t start, std::int32_t hostFrames, bool adding,
                               float (&peaks)[6])
{
    const int tankFrames = bridge.toTank.skip(hostFrames);
    const float* tankIn[2] = {bridge.silence.data(), bridge.silence.data()};
    float* tankOut[2] = {bridge.tankOutput[0].data(), bridge.tankOutput[1].data()};
    float chainPeaks[6] = {};
    processChain(tankIn, tankOut, tankFrames, nullptr, 0, false, chainPeaks);
    peaks[4] = std::max(peaks[4], chainPeaks[4]);
    peaks[5] = std::max(peaks[5], chainPeaks[5]);
    // What is made ahead is silence too.
    bridge.waiting += bridge.fromTank.skip(tankFrames) - hostFrames;
    for (std::vector<float>& wet : bridge.wet)
        std::fill(wet.begin(), wet.begin() + bridge.waiting, 0.0f);
    bridge.quietHost += hostFrames;
    bridge.quietTank += tankFrames;
    for (int side = 0; side < 2; ++side) {
        float* out = outputs[side] + start;
        if (adding)
            for (std::int32_t i = 0; i < hostFrames; ++i)
                out[i] = out[i] + 0.0f;
        else
            std::fill(out, out + hostFrames, 0.0f);
    }
}
