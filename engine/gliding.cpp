// Glides in the Refined engine: a host's value of a gliding parameter starts
// a line at its frame (engine/glide_set.h), and the line's steps join the
// call's other events, so that the chain takes them at their frames as it
// takes any event.
#include <algorithm>
#include <cstdint>

#include "engine/engine.h"

void Engine::takeValue(int index, float value)
{
    // A line starts as soon as the next section.
    if (gliding && playing && GlideSet::glides(index) && glides.retarget(index, value, 0))
        wake();
    else
        applyParameter(index, value);
}

void Engine::blendSwitch(int index, float blend)
{
    wake();
    switch (index) {
    case kMode:
        holdBlend = blend;
        holdBlending = true;
        update();
        break;
    case kBitRotSw:
        bitRotBlend = blend;
        bitRotBlending = true;
        break;
    default:  // the pre-delay's time or switch, started by aimPreDelay
        preDelayBlend = blend;
        break;
    }
}

void Engine::glideBitRot(float value)
{
    wake();
    parameterValues[kBitRot] = value;
    if (!glides.moving(kBitRot))
        glides.stand(kBitRot, value);
    bitRotL.ratio = bitRotR.ratio = bitRotRatio(value);
}

void Engine::applyLine(int index, float value)
{
    if (index == kGateLine) {
        wake();
        midiLevel = value;
    } else {
        applyParameter(index, value);
    }
}

void Engine::glideMidi(const EngineEvent& event, std::int32_t frame)
{
    wake();
    midiGliding = true;
    midiFrame = frame;
    handleMidi(event.midi, 3);
    midiGliding = false;
}

void Engine::stopGliding()
{
    playing = false;
    glides.finish([&](int index, float value) { applyLine(index, value); });
}

void Engine::stopProcessing()
{
    stopGliding();
}

void Engine::processPath(const float* const* inputs, float* const* outputs, std::int32_t frames,
                         const EngineEvent* events, int eventCount, bool adding, float (&peaks)[6])
{
    if (bridge.inForce)
        processBridged(inputs, outputs, frames, events, eventCount, adding, peaks);
    else
        processChain(inputs, outputs, frames, events, eventCount, adding, peaks);
}

void Engine::processGliding(const float* const* inputs, float* const* outputs, std::int32_t frames,
                            const EngineEvent* events, int eventCount, bool adding, float (&peaks)[6])
{
    const auto glidingValue = [](const EngineEvent& event) {
        return event.kind == EngineEvent::Kind::parameter && GlideSet::glides(event.index);
    };
    const auto moves = [&](const EngineEvent& event) {
        return glidingValue(event) || event.kind == EngineEvent::Kind::midi;
    };
    // Nothing moving and nothing to move: the call as Original's.
    if (!glides.moving() && std::none_of(events, events + eventCount, moves)) {
        processPath(inputs, outputs, frames, events, eventCount, adding, peaks);
        return;
    }
    EngineEvent* list = glideEvents.data();
    std::int32_t start = 0;
    std::int32_t reached = 0;  // the frame the last host event acted at
    int next = 0;              // the first host event not yet taken
    while (start < frames || next < eventCount) {
        // The section's events in frame order: the host's (at the call's end,
        // all that are left) and the steps due before its end. More than
        // the list holds end it where the first one left acts.
        std::int32_t end = std::min(frames, start + kGlideSection);
        int count = 0;
        for (;;) {
            const std::int32_t host =
                next < eventCount
                    ? static_cast<std::int32_t>(std::clamp<std::int64_t>(events[next].frame, reached, frames))
                    : GlideSet::kNoStep;
            const std::int32_t step = std::max(glides.nextFrame(), start);
            const bool hostFirst = host <= step;
            const std::int32_t at = hostFirst ? host : step;
            if (at == GlideSet::kNoStep || (at >= end && (end < frames || !hostFirst)))
                break;
            // Room for a step and the value its crossfade ends on.
            if (count >= kGlideEvents - 1) {
                end = at;
                break;
            }
            if (!hostFirst) {
                const auto frame = static_cast<std::uint32_t>(at - start);
                const GlideSet::Step step = glides.takeStep();
                if (step.first && kGlides[step.index].queues)
                    list[count++] = EngineEvent::fadeTarget(frame, step.index, glides.target(step.index));
                list[count++] = EngineEvent::glide(frame, step.index, step.value, step.blend);
                continue;
            }
            // Before the first frame is heard (a host setting up, or a call
            // without audio), a value takes effect at once, as a message's
            // actions do.
            const bool heard = frames > 0 && (playing || at > 0);
            // A message heard acts here, first in a section of its own, the
            // chain having reached its frame: its actions start lines there.
            if (heard && events[next].kind == EngineEvent::Kind::midi) {
                if (count > 0 || at > start) {
                    end = at;
                    break;
                }
                reached = at;
                glideMidi(events[next++], at);
                continue;
            }
            const EngineEvent& event = events[next++];
            reached = at;
            const auto frame = static_cast<std::uint32_t>(at - start);
            if (!glidingValue(event)) {
                list[count] = event;
                list[count++].frame = frame;
                continue;
            }
            // A gliding parameter's value is stored here, in the order of the
            // host's events; what of it acts at its frame goes on as a value
            // stored already. Changes queued before it go first, as at any
            // event.
            if (!storeParameter(event.index, event.value))
                continue;
            applyPendingChanges();
            // So does a switch's value of the state in force.
            if (!heard)
                glides.place(event.index, event.value);
            if (!heard || !glides.retarget(event.index, event.value, at))
                list[count++] = EngineEvent::storedValue(frame, event.index, event.value);
        }
        const float* in[2] = {inputs[0] + start, inputs[1] + start};
        float* out[2] = {outputs[0] + start, outputs[1] + start};
        processPath(in, out, end - start, list, count, adding, peaks);
        start = end;
    }
    glides.moveOn(frames);
}
