// The LV2 plug-in: the engine behind LV2's ports. The face adds no arithmetic
// to the signal: it turns the control ports' real units into the engine's
// values, hands over the MIDI events at their frames and the audio, and
// copies the read-outs to the output ports. run() runs on the audio thread and
// neither allocates, locks, waits nor logs.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>

#include <lv2/atom/util.h>  // lv2_atom_pad_size
#include <lv2/core/lv2.h>
#include <lv2/core/lv2_util.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include "engine/engine.h"
#include "lv2/ports.h"

namespace {

// MIDI events a run hands over at their frames; later ones in the same run
// act at its last frame with the ones before them.
constexpr int kMaxEvents = 512;

struct Instance {
    Engine engine;
    LV2_URID midiEvent = 0;

    const float* controls[kNumParams] = {};
    // The port values last handed to the engine, as bits; a port is applied
    // only when its value differs.
    std::uint32_t applied[kNumParams] = {};
    bool appliedOnce[kNumParams] = {};

    const float* in[2] = {};
    float* out[2] = {};
    // Read byte-wise: some hosts (jalv 1.6) hand over a sequence that is only
    // 4-byte aligned, where the atom structs would be read misaligned.
    const std::uint8_t* midi = nullptr;
    float* readouts[kNumReadouts] = {};
    const float* engineKind = nullptr;
    EngineEvent events[kMaxEvents];
};

void applyChangedPorts(Instance& self)
{
    for (int index = 0; index < kNumParams; ++index) {
        if (!self.controls[index])
            continue;
        const float value = *self.controls[index];
        const auto bits = std::bit_cast<std::uint32_t>(value);
        if (self.appliedOnce[index] && bits == self.applied[index])
            continue;
        self.appliedOnce[index] = true;
        self.applied[index] = bits;
        self.engine.setParameter(index, valueOfUnits(index, value));
    }
    if (EngineKind kind; self.engineKind && engineKindOfValue(*self.engineKind, kind))
        self.engine.setEngineKind(kind);
}

// The sequence's MIDI messages as engine events; returns how many.
int collectMidi(Instance& self, std::uint32_t frames)
{
    if (!self.midi)
        return 0;
    LV2_Atom sequence;
    std::memcpy(&sequence, self.midi, sizeof sequence);
    const std::uint8_t* body = self.midi + sizeof sequence;
    int count = 0;
    LV2_Atom_Event event;
    for (std::uint32_t at = sizeof(LV2_Atom_Sequence_Body); at + sizeof event <= sequence.size;
         at += lv2_atom_pad_size(sizeof event + event.body.size)) {
        std::memcpy(&event, body + at, sizeof event);
        const std::uint32_t room = sequence.size - at - static_cast<std::uint32_t>(sizeof event);
        if (event.body.size > room)
            break;  // a sequence that overruns itself: the rest is not read
        if (event.body.type != self.midiEvent || event.body.size == 0)
            continue;
        std::uint8_t bytes[3] = {};
        std::memcpy(bytes, body + at + sizeof event, std::min<std::uint32_t>(event.body.size, 3));
        const auto frame = static_cast<std::uint32_t>(std::clamp<std::int64_t>(event.time.frames, 0, frames));
        const EngineEvent message = EngineEvent::midiMessage(frame, bytes[0], bytes[1], bytes[2]);
        if (count == kMaxEvents)
            self.events[count - 1] = message;  // no room: it acts after the last one kept
        else
            self.events[count++] = message;
    }
    return count;
}

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
{
    const LV2_URID_Map* map = nullptr;
    if (lv2_features_query(features, LV2_URID__map, &map, true, nullptr))
        return nullptr;

    auto* self = new (std::nothrow) Instance;
    if (!self)
        return nullptr;
    if (!self->engine.ready()) {
        delete self;
        return nullptr;
    }
    self->midiEvent = map->map(map->handle, LV2_MIDI__MidiEvent);
    self->engine.setSampleRate(rate);
    return self;
}

void connectPort(LV2_Handle handle, std::uint32_t port, void* data)
{
    auto& self = *static_cast<Instance*>(handle);
    if (port < kNumParams)
        self.controls[port] = static_cast<const float*>(data);
    else if (port == kAudioInL || port == kAudioInR)
        self.in[port - kAudioInL] = static_cast<const float*>(data);
    else if (port == kAudioOutL || port == kAudioOutR)
        self.out[port - kAudioOutL] = static_cast<float*>(data);
    else if (port == kMidiIn)
        self.midi = static_cast<const std::uint8_t*>(data);
    else if (port == kEngineKindPort)
        self.engineKind = static_cast<const float*>(data);
    else if (port < kNumPorts)
        self.readouts[port - kInputPeakL] = static_cast<float*>(data);
}

void activate(LV2_Handle handle)
{
    static_cast<Instance*>(handle)->engine.setActive(true);
}

void run(LV2_Handle handle, std::uint32_t frames)
{
    auto& self = *static_cast<Instance*>(handle);
    applyChangedPorts(self);
    const int count = collectMidi(self, frames);
    self.engine.process(self.in, self.out, static_cast<std::int32_t>(frames), self.events, count);

    const Readout r = self.engine.readout();
    const float values[] = {r.inputPeak[0],
                            r.inputPeak[1],
                            r.dryPeak[0],
                            r.dryPeak[1],
                            r.wetPeak[0],
                            r.wetPeak[1],
                            r.midiActive ? 1.0f : 0.0f};
    static_assert(std::size(values) == kNumReadouts);
    for (std::size_t i = 0; i < std::size(values); ++i)
        if (self.readouts[i])
            *self.readouts[i] = values[i];
}

void deactivate(LV2_Handle handle)
{
    static_cast<Instance*>(handle)->engine.setActive(false);
}

void cleanup(LV2_Handle handle)
{
    delete static_cast<Instance*>(handle);
}

const LV2_Descriptor kDescriptor = {
    kPluginUri, instantiate, connectPort, activate, run, deactivate, cleanup, nullptr,
};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index)
{
    return index == 0 ? &kDescriptor : nullptr;
}
