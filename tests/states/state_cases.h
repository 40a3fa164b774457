// The saved states kept from each release: which instance each file holds.
// The generator sets each case up in the release's plug-ins and saves it; the
// tests set the same case up in the current build and compare.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_kind.h"

namespace states {

struct StateCase {
    std::string name;                          // the file's name, without its extension
    int program;                               // the program chosen first; -1: none
    std::vector<std::pair<int, float>> edits;  // values set afterwards, 0 to 1
    std::string rename;                        // the current program's new name; empty: none
    bool bypass;                               // VST 3 only: its bypass switched on
    EngineKind engine = kNewEngineKind;        // set as a host sets it where not a new instance's
};

// A new instance; each of the ten programs; a program chosen, values edited and
// the program renamed; for VST 3, bypass on; and a program played by the
// Original engine.
std::vector<StateCase> stateCases(bool withBypass);

// What a case holds, by this build's factory programs: the current program,
// the values (0 to 1, by index) and the ten programs' names.
int programOf(const StateCase& c);
std::vector<float> valuesOf(const StateCase& c);
std::vector<std::string> namesOf(const StateCase& c);

// The releases' folders (tests/states/VERSION), oldest first.
std::vector<std::filesystem::path> releases();

// A case a release kept: its file's path without the format's ending
// (tests/states/VERSION/FORMAT/NAME), and the case as the file loads into this
// build: the engine is the case's where the release saved it, and otherwise
// what the format gives a file without it.
struct SavedCase {
    std::string path;
    StateCase c;
};

// The cases of stateCases(withBypass) that the releases kept in a format's
// folder ("clap", "vst3", "lv2"), oldest release first: those whose file with
// `ending` exists.
std::vector<SavedCase> savedCases(const std::string& format, const std::string& ending, bool withBypass);
// A file's bytes; empty when it cannot be read.
std::vector<std::uint8_t> readFile(const std::string& path);

}  // namespace states
