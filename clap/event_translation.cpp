/*
 * Converts CLAP core events into the engine's events at the given frame: parameter values become
 * parameter changes, note events and port-0 MIDI become MIDI messages, and anything else returns
 * false. Each reader checks the event's space and its size before the cast, so no event is read
 * past the size it declares. engineKindEventOf picks out only changes to the engine-kind
 * parameter.
 */
#include "clap/event_translation.h"

#include <algorithm>
#include <cmath>

#include "clap/plugin.h"
#include "engine/midi_bytes.h"
#include "engine/state.h"

namespace {

using midi::kAllNotesOff;
using midi::kControlChange;
using midi::kNoteOff;
using midi::kNoteOn;

std::uint8_t channelOf(std::int16_t channel)
{
    // Channels outside 0 to 15, such as -1 for every channel, fall back to channel 0.
    return channel >= 0 && channel < 16 ? static_cast<std::uint8_t>(channel) : 0;
}

// A CLAP note-on is one at any velocity, so it never becomes MIDI's velocity 0.
std::uint8_t velocityOf(double velocity, std::uint8_t lowest)
{
    // For example 0.5 gives round(63.5) = 64; a NaN or infinity gives 0, which the clamp then
    // lifts to lowest, so a note-on still gets 1.
    const double scaled = std::isfinite(velocity) ? std::round(velocity * 127.0) : 0.0;
    return static_cast<std::uint8_t>(std::clamp(scaled, static_cast<double>(lowest), 127.0));
}

bool fromNote(const clap_event_note& note, std::uint32_t frame, EngineEvent& out)
{
    if (note.port_index > 0)
        return false;
    const std::uint8_t channel = channelOf(note.channel);
    if (note.key < 0) {
        // Every key: on a note-on meaningless, on a release all of them.
        if (note.header.type == kClapEventNoteOn)
            return false;
        // On channel 3, a release of key -1 becomes All Notes Off on channel 3.
        out = EngineEvent::midiMessage(frame, kControlChange | channel, kAllNotesOff, 0);
        return true;
    }
    if (note.key > 127)
        return false;
    const auto key = static_cast<std::uint8_t>(note.key);
    // Note-off and choke both take the else branch and become MIDI note-offs.
    if (note.header.type == kClapEventNoteOn)
        out = EngineEvent::midiMessage(frame, kNoteOn | channel, key, velocityOf(note.velocity, 1));
    else
        out = EngineEvent::midiMessage(frame, kNoteOff | channel, key, velocityOf(note.velocity, 0));
    return true;
}

}  // namespace

bool engineEventOf(const clap_event_header& event, std::uint32_t frame, EngineEvent& out)
{
    if (event.space_id != kClapCoreEventSpaceId)
        return false;
    switch (event.type) {
    case kClapEventParamValue: {
        if (event.size < sizeof(clap_event_param_value))
            return false;
        const auto& change = reinterpret_cast<const clap_event_param_value&>(event);
        const int index = parameterIndexOf(change.param_id);
        const float value = valueInRange(change.value);
        // Unknown ids give a negative index and are refused.
        if (index < 0 || !std::isfinite(value))
            return false;
        out = EngineEvent::parameterChange(frame, index, value);
        return true;
    }
    case kClapEventNoteOn:
    case kClapEventNoteOff:
    case kClapEventNoteChoke:
        if (event.size < sizeof(clap_event_note))
            return false;
        return fromNote(reinterpret_cast<const clap_event_note&>(event), frame, out);
    case kClapEventMidi: {
        if (event.size < sizeof(clap_event_midi))
            return false;
        const auto& midi = reinterpret_cast<const clap_event_midi&>(event);
        if (midi.port_index != 0)
            return false;
        // The three bytes go to the engine as they came.
        out = EngineEvent::midiMessage(frame, midi.data[0], midi.data[1], midi.data[2]);
        return true;
    }
    default:
        return false;
    }
}

bool engineKindEventOf(const clap_event_header& event, EngineKind& kind)
{
    if (event.space_id != kClapCoreEventSpaceId || event.type != kClapEventParamValue ||
        event.size < sizeof(clap_event_param_value))
        return false;
    const auto& change = reinterpret_cast<const clap_event_param_value&>(event);
    // Only a value for the engine-kind parameter counts, and only if engineKindOfValue accepts it
    // and fills kind.
    return change.param_id == kEngineKindParamId && engineKindOfValue(change.value, kind);
}
