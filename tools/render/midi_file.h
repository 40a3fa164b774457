// The note and controller messages of a Standard MIDI File, read with libsmf:
// every track, merged in time order, timed in seconds through the tempo map.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TimedMidi {
    double seconds;
    std::array<uint8_t, 3> bytes;
};

// Throws RenderError when the file cannot be read as a Standard MIDI File.
std::vector<TimedMidi> readMidiFile(const std::string& path);
