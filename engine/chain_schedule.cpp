// Parameter events within a run of the chain: each is applied as the run's
// schedule is built, and the settings from its frame on are kept, so that the
// chain takes every change at its frame without being cut there.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/engine.h"

// Field by field: an aggregate would be built aside and copied, at every event.
void Engine::settingsInForce(ChainSettings& settings)
{
    const comb::RunState c = leftCombs[0].runState();
    settings.inputGain = inputGain;
    settings.tankGain = tankGain;
    settings.wetFactor = wetFactor();
    settings.dryGain = dryGain;
    settings.feedback = c.feedback;
    settings.damp = c.damp;
    settings.undamp = c.undamp;
    settings.bitRot = bitRotRuns();
    settings.bitRotShare = bitRotShare();
    settings.bitRotRatio = bitRotL.ratio;
    settings.bitRotRestarts = false;
    settings.lpGain = lpFilterL.gain;
    settings.lpA1 = lpFilterL.a1;
    settings.lpA2 = lpFilterL.a2;
    settings.hpFreq = hpFilterL.freq;
    settings.hpDamp = hpFilterL.damp;
    settings.delayed = parameterValues[kPreDelaySw] != 0.0f;
    settings.preDelaySet = false;
    settings.preDelayMs = preDelayMs(parameterValues[kPreDelay]);
    settings.preDelayFading = preDelayBlending;
    settings.preDelayShare = preDelayBlend;
    settings.preDelayFade = preDelayFade;
    // The chain empties the rings at this frame, no sooner.
    settings.preDelayClears = preDelayClears;
    preDelayClears = false;
}

namespace {

std::uint32_t bits(float x)
{
    return std::bit_cast<std::uint32_t>(x);
}

// The frame in the piece an event acts at: not before the one before it,
// and not after the piece (then after its last frame).
std::int32_t frameOf(const PieceEvents& events, const EngineEvent& event)
{
    const std::int64_t frame = static_cast<std::int64_t>(event.frame) - events.pieceStart;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(frame, events.reached, events.pieceFrames));
}

}  // namespace

Engine::EventFrames Engine::eventFramesWithin(const PieceEvents& events, std::int32_t start, int count, int& at) const
{
    if (events.next == events.end || frameOf(events, *events.next) >= start + count)
        return EventFrames::none;
    const std::int32_t first = frameOf(events, *events.next);
    at = first - start;
    for (const EngineEvent* event = events.next; event != events.end; ++event) {
        // Later events act no earlier than the first.
        const std::int64_t frame = static_cast<std::int64_t>(event->frame) - events.pieceStart;
        if (frame >= start + count)
            break;
        if (frame > first)
            return EventFrames::several;
    }
    return EventFrames::one;
}

void Engine::actUntil(PieceEvents& events, std::int32_t frame)
{
    for (; events.next != events.end && frameOf(events, *events.next) <= frame; ++events.next) {
        events.reached = frameOf(events, *events.next);
        act(*events.next);
    }
}

// The low-pass settings of the run's changes of its cutoff, computed together:
// those of the events from the one that acts next to the last before the
// frame `end`.
void Engine::computeLowPassAhead(const PieceEvents& events, std::int32_t end)
{
    float cutoffs[kRun];
    int n = 0;
    for (const EngineEvent* event = events.next; event != events.end && n < kRun && frameOf(events, *event) < end;
         ++event) {
        const bool setsValue = event->kind == EngineEvent::Kind::parameter ||
                               event->kind == EngineEvent::Kind::glideStep || event->kind == EngineEvent::Kind::stored;
        if (setsValue && event->index == kLPFilter && std::isfinite(event->value))
            cutoffs[n++] = lowPassCutoffOf(event->value);
    }
    lowPassAhead.next = 0;
    lowPassAhead.count = n >= LowPassAhead::kLeast ? n : 0;
    if (lowPassAhead.count != 0)
        filter_2_pole_low_pass_cutoffs(&lpFilterL, cutoffs, n, lowPassAhead.settings);
}

bool Engine::scheduleRun(PieceEvents& events, std::int32_t start, int count)
{
    computeLowPassAhead(events, start + count);
    ChainScratch::Schedule& s = scratch.schedule;
    s.changeFrame[0] = 0;
    settingsInForce(s.settings[0]);
    s.changes = 1;
    // Setting Bit Rot's ratio sets its phase to 0 at once; the phase the run
    // starts with stays, and the run restarts it at the change's frame. A
    // phase is never negative: -1 shows whether a change set it.
    const float phases[2] = {bitRotL.phase, bitRotR.phase};
    // Setting the pre-delays' time moves their read position from where they
    // write: the run sets it at the change's frame. A time is never
    // negative: -1 shows whether a change set it.
    const delay delays[2] = {preDelayL, preDelayR};
    bool anyChange = false;
    schedulingRun = true;
    for (; events.next != events.end; ++events.next) {
        const std::int32_t frame = frameOf(events, *events.next);
        if (frame >= start + count)
            break;
        events.reached = frame;
        bitRotL.phase = -1.0f;
        preDelayL.time_ms = -1.0f;
        const bool changed = act(*events.next);
        const bool restarts = bitRotL.phase == 0.0f;
        const bool timeSet = preDelayL.time_ms != -1.0f;
        if (timeSet) {
            preDelayL = delays[0];
            preDelayR = delays[1];
        } else {
            preDelayL.time_ms = delays[0].time_ms;
        }
        if (!changed)
            continue;  // the settings go on as they were
        anyChange = true;
        // Events at one frame: the settings after the last of them.
        const int at = frame - start;
        const bool sameFrame = s.changeFrame[s.changes - 1] == at;
        if (!sameFrame)
            s.changeFrame[s.changes++] = at;
        ChainSettings& settings = s.settings[s.changes - 1];
        const bool restarted = sameFrame && settings.bitRotRestarts;
        const bool wasSet = sameFrame && settings.preDelaySet;
        const bool wasCleared = sameFrame && settings.preDelayClears;
        settingsInForce(settings);
        settings.bitRotRestarts = restarts || restarted;
        settings.preDelaySet = timeSet || wasSet;
        settings.preDelayClears = settings.preDelayClears || wasCleared;
    }
    s.changeFrame[s.changes] = kRun + 1;  // never reached
    s.bitRot = false;
    s.tankMoves = false;
    s.gainsMove = false;
    const ChainSettings& first = s.settings[0];
    for (int k = 0; k < s.changes; ++k) {
        const ChainSettings& c = s.settings[k];
        s.bitRot = s.bitRot || c.bitRot || c.bitRotRestarts;
        s.tankMoves = s.tankMoves || bits(c.feedback) != bits(first.feedback) || bits(c.damp) != bits(first.damp) ||
                      bits(c.undamp) != bits(first.undamp);
        s.gainsMove = s.gainsMove || bits(c.inputGain) != bits(first.inputGain) ||
                      bits(c.tankGain) != bits(first.tankGain) || bits(c.wetFactor) != bits(first.wetFactor) ||
                      bits(c.dryGain) != bits(first.dryGain);
    }
    schedulingRun = false;
    lowPassAhead.count = 0;
    bitRotL.phase = phases[0];
    bitRotR.phase = phases[1];
    if (!anyChange) {
        preDelayClears = s.settings[0].preDelayClears;  // for the run without a schedule
        return false;
    }

    // Every frame of the rows that change, also past the run, where vectors read.
    for (int k = 0; k < s.changes; ++k) {
        const ChainSettings& c = s.settings[k];
        const int from = s.changeFrame[k], to = std::min(s.changeFrame[k + 1], kRun);
        if (s.gainsMove)
            for (int frame = from; frame < to; ++frame) {
                s.inputGain[frame] = c.inputGain;
                s.tankGain[frame] = c.tankGain;
                s.wetFactor[frame] = c.wetFactor;
                s.dryGain[frame] = c.dryGain;
            }
        if (s.tankMoves)
            for (int frame = from; frame < to; ++frame) {
                s.feedback[frame] = c.feedback;
                s.damp[frame] = c.damp;
                s.undamp[frame] = c.undamp;
            }
    }
    return true;
}
