// A small LV2 host over lilv, Debian's LV2 host library: Tarnwell.lv2 loaded
// from the build, urid:map provided, every port connected, MIDI events put in
// the atom sequence at their frames.
#pragma once

#include <lilv/lilv.h>

#include <cstdint>
#include <vector>

#include "lv2/ports.h"
#include "tests/lv2/lv2_world.h"

namespace lv2test {

struct MidiAt {
    std::uint32_t frame;
    std::uint8_t bytes[3];
};

class LilvHost {
public:
    explicit LilvHost(double rate = 44100.0);
    ~LilvHost();
    LilvHost(const LilvHost&) = delete;
    LilvHost& operator=(const LilvHost&) = delete;

    bool ok() const { return instance != nullptr; }

    // Control ports start at their defaults.
    float& control(std::uint32_t port) { return controls[port]; }
    // One run over in and out, the events given to the MIDI port.
    void run(const float* inL, const float* inR, float* outL, float* outR, std::uint32_t frames,
             const std::vector<MidiAt>& events = {});

private:
    Lv2World world;
    LilvInstance* instance = nullptr;
    float controls[kNumPorts] = {};
    alignas(8) std::uint8_t sequence[4096] = {};
    std::uint32_t midiEvent = 0, atomSequence = 0;
};

}  // namespace lv2test
