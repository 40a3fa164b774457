// Damaged and hostile saved states, as a table every format's state test runs:
// each must be refused and change nothing. Made from good states of both
// versions by cutting, lengthening, repeating and rewriting their parts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/state.h"

namespace states {

struct Record {
    std::string tag;
    std::vector<std::uint8_t> payload;
};

// A version-2 state's records (none for anything else), and a state of them.
std::vector<Record> recordsOf(const std::vector<std::uint8_t>& state);
std::vector<std::uint8_t> stateOf(const std::vector<Record>& records);

// The state in version 1's layout, as 2.3.0 wrote it.
std::vector<std::uint8_t> version1State(const EngineState& state);

struct DamagedState {
    std::string what;
    std::vector<std::uint8_t> bytes;
};
// From a good version-2 state (with no records of its own beyond the
// engine's, or a format's after them) and a good version-1 state.
std::vector<DamagedState> damagedStates(const std::vector<std::uint8_t>& version2,
                                        const std::vector<std::uint8_t>& version1);

}  // namespace states
