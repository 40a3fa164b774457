/*
 * Drives the LV2 plug-in through lilv: the constructor instantiates it, connects the controls and
 * the MIDI buffer once, and activates it. Each run rebuilds the atom sequence, points the audio
 * ports at the caller's buffers and runs one block. A failed lookup or instantiation leaves the
 * instance null, as ok() reports; run needs ok().
 */
#include "tests/lv2/lilv_host.h"

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>

#include <cstring>

namespace lv2test {

LilvHost::LilvHost(double rate)
{
    const LilvPlugin* plugin = world.plugin();
    if (!plugin)
        return;
    midiEvent = world.urid(LV2_MIDI__MidiEvent);
    atomSequence = world.urid(LV2_ATOM__Sequence);
    instance = lilv_plugin_instantiate(plugin, rate, world.features());
    if (!instance)
        return;

    // Filled with every port's default; only parameter ports and the engine-kind port take them,
    // and the other controls keep 0.
    std::vector<float> defaults(lilv_plugin_get_num_ports(plugin));
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    for (std::uint32_t port = 0; port < kNumPorts; ++port) {
        if (port < static_cast<std::uint32_t>(kNumParams) || port == kEngineKindPort)
            controls[port] = defaults[port];
        // The MIDI port gets the sequence buffer; audio ports are left for run to connect to each
        // block's buffers.
        if (port == kMidiIn)
            lilv_instance_connect_port(instance, port, sequence);
        else if (port < kAudioInL || port > kAudioOutR)
            lilv_instance_connect_port(instance, port, &controls[port]);
    }
    lilv_instance_activate(instance);
}

LilvHost::~LilvHost()
{
    if (instance) {
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
}

void LilvHost::run(const float* inL, const float* inR, float* outL, float* outR, std::uint32_t frames,
                   const std::vector<MidiAt>& events)
{
    auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(sequence);
    seq->atom.type = atomSequence;
    // Resetting the size to an empty body drops the last run's events before appending.
    seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
    seq->body.unit = 0;
    seq->body.pad = 0;
    for (const MidiAt& midi : events) {
        struct {
            LV2_Atom_Event event;
            std::uint8_t bytes[3];
        } entry{};
        entry.event.time.frames = midi.frame;
        entry.event.body.type = midiEvent;
        entry.event.body.size = 3;
        std::memcpy(entry.bytes, midi.bytes, 3);
        // The capacity is the buffer less the atom header; an event that no longer fits is not
        // appended.
        lv2_atom_sequence_append_event(seq, sizeof sequence - sizeof(LV2_Atom), &entry.event);
    }
    lilv_instance_connect_port(instance, kAudioInL, const_cast<float*>(inL));
    lilv_instance_connect_port(instance, kAudioInR, const_cast<float*>(inR));
    lilv_instance_connect_port(instance, kAudioOutL, outL);
    lilv_instance_connect_port(instance, kAudioOutR, outR);
    lilv_instance_run(instance, frames);
}

}  // namespace lv2test
