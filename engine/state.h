// The state a host saves with its session, as bytes; integers are 32-bit and
// values 32-bit floats, both little-endian.
//
// Version 2, written: the magic word "TRNW", the version, the length of what
// follows, then records, each a four-letter tag, its payload's length and the
// payload. A reader skips the records it does not know, and whatever a state
// leaves out takes a new instance's value, so later versions can add records.
//   PROG  the current program
//   PNAM  a program's name: the program, then the name's bytes (no end)
//   PVAL  a program's value: the program, the value, the parameter's symbol
//   PARM  a current value: the value, the parameter's symbol
//   ENGN  the engine: 0 Refined, 1 Original; a state without it (saved before
//         the setting existed) plays Original
// Version 1, still read: the magic word, the version, the current program,
// the ten programs (a name in 24 bytes, ended within them, and the 18 values
// in the parameters' order) and the current values: 1,044 bytes, the size of
// the 18 parameters version 1 knew, whatever their number now.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/engine_kind.h"
#include "engine/parameters.h"
#include "engine/program.h"

struct EngineState {
    int program;
    struct Program {
        char name[kProgramNameSize];
        float values[kNumParams];
    } programs[kNumPrograms];
    float values[kNumParams];
    EngineKind engine = kUnsavedEngineKind;
};

inline constexpr std::uint32_t kStateVersion = 2;
inline constexpr int kVersion1Values = 18;
inline constexpr std::size_t kVersion1StateSize =
    3 * 4 + kNumPrograms * (kProgramNameSize + kVersion1Values * 4) + kVersion1Values * 4;
static_assert(kNumParams >= kVersion1Values);
// Past any state: a longer stream is refused unread.
inline constexpr std::size_t kLongestState = std::size_t{1} << 16;

// The one rule for a value beyond 0 to 1: the nearer end; one that is not
// finite becomes not a number, which setParameter refuses (nothing changes).
// The CLAP, VST 3 and LV2 faces take their hosts' values through it and states
// are written with it, so that whatever an instance holds saves as a state
// that loads.
inline float valueInRange(double value)
{
    return std::isfinite(value) ? static_cast<float>(std::clamp(value, 0.0, 1.0))
                                : std::numeric_limits<float>::quiet_NaN();
}

std::vector<std::uint8_t> writeState(const EngineState& state);
// False for anything but a whole state of version 1 or 2: another magic or
// version, a length that is not the stream's, a record past the end, a known
// record twice or of the wrong size, a program out of range, a name too long
// or without its end, a value that is not finite or outside 0 to 1.
bool readState(const std::uint8_t* data, std::size_t size, EngineState& state);

// A format's own record in a version-2 state, after the engine's (the tag: four
// letters the engine does not use).
void addStateRecord(std::vector<std::uint8_t>& state, const char (&tag)[5], const std::vector<std::uint8_t>& payload);
// In a state that readState took: how many records carry the tag, and the
// payload of the last of them.
int findStateRecord(const std::uint8_t* data, std::size_t size, const char (&tag)[5], const std::uint8_t*& payload,
                    std::size_t& payloadSize);
