// Test access to a Tarnwell: its engine's inner state, and helpers to drive it
// through its effect record as a host does.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "effect/tarnwell.h"
#include "tests/engine/engine_fixture.h"
#include "yardstick/engine_probe.h"

struct TarnwellInternals : Tarnwell, EngineProbe {
    explicit TarnwellInternals(audioMasterCallback hostCallback) : Tarnwell(hostCallback), EngineProbe(Tarnwell::engine)
    {
    }

    using EngineProbe::applyPendingChanges;
    using Tarnwell::currentProgram;
    using Tarnwell::editor;

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        AEffect* e = getAeffect();
        return e->dispatcher(e, opcode, index, value, ptr, opt);
    }
};

struct TarnwellProbe : TarnwellInternals {
    using TarnwellInternals::TarnwellInternals;

    // The tests look at the settings a change brings as the audio thread's
    // next call finds them: here they are applied at once, on this thread.
    void setParameter(VstInt32 index, float value) override
    {
        Tarnwell::setParameter(index, value);
        applyPendingChanges();
    }

    void setProgram(VstInt32 program) override
    {
        Tarnwell::setProgram(program);
        applyPendingChanges();
    }
};

// A host's MIDI block with its events.
struct Midi {
    std::vector<VstMidiEvent> events;
    std::vector<VstEvent*> pointers;
    std::vector<char> block;

    Midi& add(int status, int data1, int data2)
    {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        e.midiData[0] = static_cast<char>(status);
        e.midiData[1] = static_cast<char>(data1);
        e.midiData[2] = static_cast<char>(data2);
        events.push_back(e);
        return *this;
    }
    VstEvents* get()
    {
        pointers.clear();
        for (VstMidiEvent& e : events)
            pointers.push_back(reinterpret_cast<VstEvent*>(&e));
        block.assign(sizeof(VstEvents) + pointers.size() * sizeof(VstEvent*), 0);
        auto* ev = reinterpret_cast<VstEvents*>(block.data());
        ev->numEvents = static_cast<VstInt32>(pointers.size());
        std::copy(pointers.begin(), pointers.end(), ev->events);
        return ev;
    }
};

// The engine tests' signals, by the names these tests use.
using Stereo = Signal;

inline Stereo noise(size_t frames, std::uint32_t seed = 1)
{
    return noiseSignal(frames, seed);
}

// Runs a whole signal through processReplacing in blocks.
inline Stereo render(Tarnwell& effect, Stereo input, VstInt32 block = 256)
{
    Stereo output(input.frames());
    for (size_t start = 0; start < input.frames(); start += block) {
        const VstInt32 n = static_cast<VstInt32>(std::min<size_t>(block, input.frames() - start));
        float* in[2] = {input.left.data() + start, input.right.data() + start};
        float* out[2] = {output.left.data() + start, output.right.data() + start};
        effect.processReplacing(in, out, n);
    }
    return output;
}
