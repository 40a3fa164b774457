// The state a host saves with its session, as bytes: the magic word "TRNW",
// the format's version, the current program, the ten programs (a name in 24
// bytes, ended within them, and the 18 values) and the current values.
// Integers are 32-bit and values 32-bit floats, both little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/parameters.h"
#include "engine/program.h"

struct EngineState {
    int program;
    struct Program {
        char name[kProgramNameSize];
        float values[kNumParams];
    } programs[kNumPrograms];
    float values[kNumParams];
};

inline constexpr std::uint32_t kStateVersion = 1;
inline constexpr std::size_t kStateSize = 3 * 4 + kNumPrograms * (kProgramNameSize + kNumParams * 4) + kNumParams * 4;

std::vector<std::uint8_t> writeState(const EngineState& state);
// False for anything but a whole state of this version: another magic, a
// newer version, a short or long stream, a program out of range, a name
// without its end, a value that is not finite or outside 0 to 1.
bool readState(const std::uint8_t* data, std::size_t size, EngineState& state);
