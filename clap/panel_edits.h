// The user's changes on the panel, on their way to the host: the panel (main
// thread) notes gestures and values per parameter, and the next process or
// params flush tells the host, as gesture begin, value and gesture end events.
// What happens between two tellings is folded per parameter: the host hears
// the latest value and every gesture that was open across a telling; gestures
// begun and ended in between become one. Lock-free, no allocation: the
// telling may run on the audio thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "clap/abi/events.h"
#include "engine/engine.h"

class PanelEdits {
public:
    // The main thread. An unknown index is ignored.
    void begin(int index);
    void changed(int index);
    void end(int index);

    // The audio thread while active, else the main thread; never both at once.
    // The host is told the values the engine holds now.
    void tell(const clap_output_events* out, const Engine& engine);

private:
    enum : std::uint32_t {
        kBegan = 1,    // a gesture began since the last telling
        kChanged = 2,  // the value changed since the last telling
        kEnded = 4,    // a gesture ended since the last telling
        kOpen = 8,     // a gesture is open on the panel now
    };
    void note(int index, std::uint32_t set, std::uint32_t clear);
    static void push(const clap_output_events* out, std::uint16_t type, int index, double value = 0.0);

    std::atomic<std::uint32_t> pending[kNumParams] = {};
    // The teller's: the gestures the host has been told of and not their end.
    bool openInHost[kNumParams] = {};
};
