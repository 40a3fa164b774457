// The LV2 plug-in: one Tarnwell effect behind LV2's ports. The wrapper adds no
// arithmetic to the signal: it hands the effect its parameter values, MIDI
// events and audio, and copies the read-outs to the output ports. run() runs
// on the audio thread and neither allocates, locks, waits nor logs; the effect
// applies the parameter changes it queues at the start of its next call.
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

#include "effect/tarnwell.h"
#include "lv2/port_units.h"
#include "lv2/ports.h"

namespace {

constexpr int kNumReadouts = kNumPorts - kInputPeakL;

struct Instance {
    Tarnwell* effect = nullptr;
    PortUnits units;
    LV2_URID midiEvent = 0;

    const float* controls[kNumParams] = {};
    // The port values last handed to the effect, as bits; a port is applied
    // only when its value differs.
    std::uint32_t applied[kNumParams] = {};
    bool appliedOnce[kNumParams] = {};

    const float* in[2] = {};
    float* out[2] = {};
    // Read byte-wise: some hosts (jalv 1.6) hand over a sequence that is only
    // 4-byte aligned, where the atom structs would be read misaligned.
    const std::uint8_t* midi = nullptr;
    float* readouts[kNumReadouts] = {};
    // The read-outs over the current run: peaks of every piece, MIDI flag.
    float collected[kNumReadouts] = {};

    ~Instance() { delete effect; }
};

void processPiece(Instance& self, std::uint32_t from, std::uint32_t to)
{
    if (to <= from)
        return;
    float* in[2] = {const_cast<float*>(self.in[0]) + from, const_cast<float*>(self.in[1]) + from};
    float* out[2] = {self.out[0] + from, self.out[1] + from};
    self.effect->processReplacing(in, out, static_cast<VstInt32>(to - from));

    float peaks[6];
    int midiFlag = 0;
    self.effect->getDisplayValues(peaks[0], peaks[1], peaks[2], peaks[3], peaks[4], peaks[5], midiFlag);
    for (int i = 0; i < 6; ++i)
        self.collected[i] = std::max(self.collected[i], peaks[i]);
    self.collected[6] = midiFlag ? 1.0f : 0.0f;
}

void handMidi(Instance& self, const std::uint8_t* bytes, std::uint32_t size)
{
    VstMidiEvent midi{};
    midi.type = kVstMidiType;
    midi.byteSize = sizeof midi;
    std::memcpy(midi.midiData, bytes, std::min<std::uint32_t>(size, 3));
    VstEvents block{};
    block.numEvents = 1;
    block.events[0] = reinterpret_cast<VstEvent*>(&midi);
    self.effect->processEvents(&block);
}

void applyChangedPorts(Instance& self)
{
    for (VstInt32 index = 0; index < kNumParams; ++index) {
        if (!self.controls[index])
            continue;
        const float value = *self.controls[index];
        const auto bits = std::bit_cast<std::uint32_t>(value);
        if (self.appliedOnce[index] && bits == self.applied[index])
            continue;
        self.appliedOnce[index] = true;
        self.applied[index] = bits;
        self.effect->setParameter(index, self.units.valueOf(index, value));
    }
}

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
{
    const LV2_URID_Map* map = nullptr;
    if (lv2_features_query(features, LV2_URID__map, &map, true, nullptr))
        return nullptr;

    auto* self = new (std::nothrow) Instance;
    if (!self)
        return nullptr;
    try {
        self->effect = new Tarnwell(nullptr);
    } catch (...) {
        // A failed construction has released its storage.
    }
    if (!self->effect || !self->effect->constructed() || !self->units.ready()) {
        delete self;
        return nullptr;
    }
    self->midiEvent = map->map(map->handle, LV2_MIDI__MidiEvent);
    self->effect->dispatcher(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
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
    else if (port < kNumPorts)
        self.readouts[port - kInputPeakL] = static_cast<float*>(data);
}

void activate(LV2_Handle handle)
{
    static_cast<Instance*>(handle)->effect->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
}

void run(LV2_Handle handle, std::uint32_t frames)
{
    auto& self = *static_cast<Instance*>(handle);
    applyChangedPorts(self);
    std::fill(std::begin(self.collected), std::end(self.collected), 0.0f);

    // Each MIDI event acts before the frames from its time on.
    std::uint32_t done = 0;
    if (self.midi) {
        LV2_Atom sequence;
        std::memcpy(&sequence, self.midi, sizeof sequence);
        const std::uint8_t* body = self.midi + sizeof sequence;
        LV2_Atom_Event event;
        for (std::uint32_t at = sizeof(LV2_Atom_Sequence_Body); at + sizeof event <= sequence.size;
             at += lv2_atom_pad_size(sizeof event + event.body.size)) {
            std::memcpy(&event, body + at, sizeof event);
            const std::uint32_t room = sequence.size - at - static_cast<std::uint32_t>(sizeof event);
            if (event.body.size > room)
                break;  // a sequence that overruns itself: the rest is not read
            if (event.body.type != self.midiEvent || event.body.size == 0)
                continue;
            const auto time = static_cast<std::uint32_t>(std::clamp<std::int64_t>(event.time.frames, done, frames));
            processPiece(self, done, time);
            done = time;
            handMidi(self, body + at + sizeof event, event.body.size);
        }
    }
    processPiece(self, done, frames);

    for (int i = 0; i < kNumReadouts; ++i) {
        if (self.readouts[i])
            *self.readouts[i] = self.collected[i];
    }
}

void deactivate(LV2_Handle handle)
{
    static_cast<Instance*>(handle)->effect->dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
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
