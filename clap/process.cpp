// Processing: the host's block and events as the engine's, on the audio thread.
#include <algorithm>

#include "clap/event_translation.h"
#include "clap/plugin.h"

namespace {

// The two channels of a port's 32-bit buffers, or false.
bool channelsOf(const clap_audio_buffer* buffers, std::uint32_t count, float* const*& channels)
{
    // A port counts only with at least two channels whose 32-bit pointers are all set. Only the
    // first port of the list is looked at, so a mono or 64-bit-only port counts as absent.
    if (!buffers || count == 0 || buffers->channel_count < 2 || !buffers->data32 || !buffers->data32[0] ||
        !buffers->data32[1])
        return false;
    channels = buffers->data32;
    return true;
}

}  // namespace

std::int32_t TarnwellClap::process(const clap_process* call)
{
    float* const* outputs = nullptr;
    // An inactive plug-in or a missing stereo output fails the whole block before anything is
    // written.
    if (!active || !call || !channelsOf(call->audio_outputs, call->audio_outputs_count, outputs))
        return kClapProcessError;
    const std::uint32_t frames = call->frames_count;
    float* const* inputChannels = nullptr;
    const float* in[2];
    if (channelsOf(call->audio_inputs, call->audio_inputs_count, inputChannels)) {
        in[0] = inputChannels[0];
        in[1] = inputChannels[1];
    } else if (frames <= silence.size()) {
        in[0] = in[1] = silence.data();
    } else {
        return kClapProcessError;
    }
    // The engine takes piece lengths as int32, so a frame count beyond that range is refused.
    if (frames > static_cast<std::uint32_t>(INT32_MAX))
        return kClapProcessError;

    // Panel edits go out before the host's events are read.
    tellPanelEdits(call->out_events);
    const clap_input_events* list = call->in_events;
    // A list lacking size or get is treated as empty.
    const std::uint32_t count = list && list->size && list->get ? list->size(list) : 0;
    std::uint32_t next = 0;
    std::uint32_t start = 0;
    // Pieces end where the events that fit end; each event acts at its frame.
    do {
        events.clear();
        std::uint32_t end = frames;
        // Each event's time is clamped into [start, frames], so a late or out-of-order event acts
        // at the piece's start. When events is full, the piece ends at the pending event's frame:
        // with the buffer full and the next event at frame 100, frames start to 99 run now, and
        // the next pass starts at 100 with that event.
        for (; next < count; ++next) {
            const clap_event_header* event = list->get(list, next);
            if (!event)
                continue;
            const std::uint32_t at = std::clamp(event->time, start, frames);
            if (events.size() == kEventCapacity) {
                end = at;
                break;
            }
            EngineEvent translated;
            EngineKind kind;
            // Engine-kind events never enter events, so they take no room in the piece.
            if (engineKindEventOf(*event, kind)) {
                engine.setEngineKind(kind);  // from the next block on
            } else if (engineEventOf(*event, at - start, translated)) {
                events.push_back(translated);
                noteHostChange(translated);
            }
        }
        // Both buffers are offset by start. The silence buffer stays in range because frames was
        // checked against its size.
        const float* pieceIn[2] = {in[0] + start, in[1] + start};
        float* pieceOut[2] = {outputs[0] + start, outputs[1] + start};
        engine.process(pieceIn, pieceOut, static_cast<std::int32_t>(end - start), events.data(),
                       static_cast<int>(events.size()));
        // Any event in a piece may alter the tail, so it is flagged for tellTailChanges.
        if (!events.empty())
            tailMayChange.store(true);
        start = end;
    } while (next < count);

    tellTailChanges();
    return engine.asleep() ? kClapProcessSleep : kClapProcessContinue;
}

// Only engine-kind and parameter events are applied here, at once and without timing; notes and
// all other events are dropped.
void TarnwellClap::flush(const clap_input_events* in, const clap_output_events* out)
{
    tellPanelEdits(out);
    const std::uint32_t count = in && in->size && in->get ? in->size(in) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap_event_header* event = in->get(in, i);
        EngineEvent translated;
        EngineKind kind;
        if (event && engineKindEventOf(*event, kind)) {
            engine.setEngineKind(kind);
        } else if (event && engineEventOf(*event, 0, translated) && translated.kind == EngineEvent::Kind::parameter) {
            engine.setParameter(translated.index, translated.value);
            noteHostChange(translated);
        }
    }
    tailMayChange.store(true);
    // While active, flush runs on the audio thread: the tail is told from there.
    if (active)
        tellTailChanges();
}

void TarnwellClap::tellTailChanges()
{
    // The flag is cleared atomically, so each raising of it leads to one check. The host hears of
    // the tail only when it differs from the last value told.
    if (!tailMayChange.exchange(false))
        return;
    const std::int64_t tail = engine.tailFrames();
    if (tail != toldTail) {
        toldTail = tail;
        if (hostTail)
            hostTail->changed(host);
    }
}

void TarnwellClap::tellPanelEdits(const clap_output_events* out)
{
    // The request flag is cleared before the edits are sent, so a request raised during tell stays
    // set for the next call.
    flushRequested.store(false);
    panelEdits.tell(out, engine);
}

void TarnwellClap::noteHostChange(const EngineEvent& event)
{
    // Parameter changes made by the host mark their index in panelStale; other events leave it
    // alone.
    if (event.kind == EngineEvent::Kind::parameter)
        panelStale.set(event.index);
}
