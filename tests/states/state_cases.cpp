/*
 * Lists the cases that every format's saved states cover and what each should load back as. It
 * also finds each release's saved files under TARNWELL_STATES_DIR. A case names its factory
 * program (-1 for none), its edits by parameter index, a rename and a bypass flag. The helpers
 * turn these into the expected program, values and names. savedCases pairs each case with each
 * release directory that holds its file, and sets the engine that file loads with by the release's
 * version.
 */
#include "tests/states/state_cases.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/parameters.h"
#include "engine/program.h"

namespace states {

std::vector<StateCase> stateCases(bool withBypass)
{
    // fresh chooses no program; programOf still reads it as program 0.
    std::vector<StateCase> cases = {{"fresh", -1, {}, "", false}};
    for (int program = 0; program < kNumPrograms; ++program)
        cases.push_back({"program-" + std::to_string(program), program, {}, "", false});
    // Values no program holds, a switch turned off and one turned on.
    cases.push_back({"edited",
                     6,
                     {{kRoomSize, 0.3125f},
                      {kHPReson, 0.75f},
                      {kBitRot, 0.6f},
                      {kBitRotSw, 1.0f},
                      {kWetLevel, 0.4f},
                      {kPreDelay, 0.1f},
                      {kDrySw, 0.0f}},
                     "My Plate",
                     false});
    // Bypass cases appear only when withBypass is set, as golden_states sets it for VST 3 alone.
    if (withBypass)
        cases.push_back({"bypass", -1, {}, "", true});
    cases.push_back({"original", 2, {}, "", false, EngineKind::original});
    return cases;
}

int programOf(const StateCase& c)
{
    // -1 maps to 0, so the fresh case expects program 0's values and name.
    return std::max(c.program, 0);
}

std::vector<float> valuesOf(const StateCase& c)
{
    const FactoryProgram& program = kFactoryPrograms[programOf(c)];
    std::vector<float> values(std::begin(program.values), std::end(program.values));
    // Each edit overrides the program's value at its parameter index.
    for (const auto& [index, value] : c.edits)
        values[index] = value;
    return values;
}

std::vector<std::string> namesOf(const StateCase& c)
{
    std::vector<std::string> names;
    for (const FactoryProgram& program : kFactoryPrograms)
        names.emplace_back(program.name);
    // The rename lands on the case's program, which is program 0 when none was chosen.
    if (!c.rename.empty())
        names[programOf(c)] = c.rename;
    return names;
}

namespace {

// A version's numbers, number by number: 2.10.0 after 2.9.0.
std::vector<int> versionNumbers(std::string version)
{
    std::vector<int> parts;
    // Dots become spaces so the stream reads each number. "2.10.0" gives {2, 10, 0}, which as a
    // vector compares above {2, 9, 0}. Reading stops at the first part that is not a number.
    std::replace(version.begin(), version.end(), '.', ' ');
    std::istringstream in(version);
    for (int part; in >> part;)
        parts.push_back(part);
    return parts;
}

// The engine a file of the case loads with. Releases before 3.0.0 had one
// engine and saved no setting: a CLAP or VST 3 state without it plays
// Original, as it always sounded; an LV2 preset without the port leaves it at
// the port's default, Refined.
EngineKind loadedEngine(const std::string& release, const std::string& format, const StateCase& c)
{
    // Release 2.3.0 gives {2, 3, 0}, below {3, 0, 0}, so its files load with kUnsavedEngineKind,
    // or kNewEngineKind for LV2.
    if (versionNumbers(release) >= versionNumbers("3.0.0"))
        return c.engine;
    return format == "lv2" ? kNewEngineKind : kUnsavedEngineKind;
}

}  // namespace

std::vector<std::filesystem::path> releases()
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(TARNWELL_STATES_DIR))
        if (entry.is_directory())
            found.push_back(entry.path());
    // Sorted by version numbers rather than as text, so 2.10.0 follows 2.9.0.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return versionNumbers(a.filename().string()) < versionNumbers(b.filename().string());
    });
    return found;
}

std::vector<SavedCase> savedCases(const std::string& format, const std::string& ending, bool withBypass)
{
    std::vector<SavedCase> saved;
    for (const std::filesystem::path& release : releases())
        for (StateCase c : stateCases(withBypass)) {
            const std::string path = (release / format / c.name).string();
            // A release without a case's file is skipped for that case, so older releases may hold
            // fewer cases.
            if (!std::filesystem::exists(path + ending))
                continue;
            c.engine = loadedEngine(release.filename().string(), format, c);
            saved.push_back({path, c});
        }
    return saved;
}

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened yields an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace states
