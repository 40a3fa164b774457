// Ardour 7's sessions keep Tarnwell: its headless Lua tool makes a session
// with Tarnwell.vst3 and Tarnwell.lv2 on a track each, a program chosen and
// values set, bounces and saves it (tests/ardour/session.lua); a new process
// opens it and finds the same values and bounces the same sound, bit for bit.
// The session each release saved (tests/states/VERSION/ardour/) opens with the
// values and the bounces it had then.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/parameters.h"
#include "engine/program.h"
#include "tests/ardour/ardour_driver.h"
#include "tests/states/state_cases.h"

namespace fs = std::filesystem;

namespace {

using lv2test::Stereo;
using testhost::shellQuoted;

constexpr const char* kUid = "516D74775461726E77656C6C50726F63";
const fs::path kSource = TARNWELL_SOURCE_DIR;
const fs::path kScript = kSource / "tests/ardour/session.lua";
const fs::path kStates = kSource / "tests/states";
const char* const kTracks[] = {"vst3", "lv2"};
constexpr int kMadeProgram = 3;  // the program session.lua chooses for its VST 3 track
constexpr int kRate = 44100;     // the rate of the sessions the tests make

// What one run of the script printed: each track's values as Ardour shows
// them right after its program was chosen and after the bounce, its engine
// setting where Ardour shows one, and its bounce.
struct Printed {
    std::map<std::string, std::string> programs;
    std::map<std::string, std::string> values;
    std::map<std::string, std::string> engines;
    std::map<std::string, Stereo> bounces;
};

Printed parsed(const std::string& output)
{
    Printed run;
    std::map<std::string, std::map<std::string, std::string>*> lines = {
        {"program", &run.programs}, {"values", &run.values}, {"engine", &run.engines}};
    const std::regex line("(program|values|engine) (\\S+): ([^\n]*)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        (*lines.at((*it)[1]))[(*it)[2]] = (*it)[3];
    run.bounces = ardourtest::bounces(output);
    return run;
}

// A factory program's values as the script prints Ardour's.
std::string shownValues(int program)
{
    std::string values;
    for (float value : kFactoryPrograms[program].values) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%.9g", values.empty() ? "" : " ", static_cast<double>(value));
        values += text;
    }
    return values;
}

// FNV-1a over the left channel's samples, then the right's, as the bytes of
// 32-bit floats in the machine's (little-endian) order.
std::string checksum(const Stereo& sound)
{
    std::uint64_t hash = 14695981039346656037u;
    for (const auto* channel : {&sound.left, &sound.right}) {
        for (float sample : *channel) {
            unsigned char bytes[sizeof sample];
            std::memcpy(bytes, &sample, sizeof sample);
            for (unsigned char byte : bytes)
                hash = (hash ^ byte) * 1099511628211u;
        }
    }
    char text[40];
    std::snprintf(text, sizeof text, "%zu %016" PRIx64, sound.frames(), hash);
    return text;
}

// The parameter values Ardour wrote for the VST 3 plug-in into a session
// file, by parameter ID.
std::map<int, double> savedVst3Values(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    const std::size_t start = xml.find("<vst3 "), end = xml.find("</vst3>");
    std::map<int, double> values;
    if (start == std::string::npos || end == std::string::npos)
        return values;
    const std::string block = xml.substr(start, end - start);
    const std::regex port("<Port id=\"(\\d+)\" value=\"([^\"]+)\"/>");
    for (auto it = std::sregex_iterator(block.begin(), block.end(), port); it != std::sregex_iterator(); ++it)
        values[std::stoi((*it)[1])] = std::stod((*it)[2]);
    return values;
}

// The sample rate a session file was saved at; 0 where it names none.
int sessionRate(const fs::path& file)
{
    std::ifstream in(file);
    const std::regex session("<Session [^>]*sample-rate=\"(\\d+)\"");
    std::smatch match;
    for (std::string text; std::getline(in, text);)
        if (std::regex_search(text, match, session))
            return std::stoi(match[1]);
    return 0;
}

// The folders of the releases' sessions, tests/states/VERSION/ardour, oldest
// first.
std::vector<fs::path> releaseSessions()
{
    std::vector<fs::path> folders;
    for (const fs::path& release : states::releases())
        if (fs::is_directory(release / "ardour"))
            folders.push_back(release / "ardour");
    return folders;
}

class ArdourSession : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef TARNWELL_SANITIZED
        GTEST_SKIP() << "a sanitizer-built plug-in cannot be loaded by an uninstrumented host";
#endif
        ASSERT_FALSE(folder.path().empty());
        const fs::path bundle = ardourtest::copyBundle(TARNWELL_VST3_BUNDLE, root / "vst3");
        // The test's input, a Lua processor of Ardour's found among its scripts.
        fs::create_directories(root / "config/ardour7/scripts");
        fs::copy_file(kSource / "tests/ardour/burst.lua", root / "config/ardour7/scripts/burst.lua");
        const auto scan = testhost::runCommand(environment() +
                                               " LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 "
                                               "/usr/lib/ardour7/ardour-vst3-scanner -f " +
                                               shellQuoted(bundle));
        ASSERT_EQ(scan.status, 0) << scan.output;
    }

    std::string environment() const
    {
        return ardourtest::environment(root, "VST3_PATH=" + shellQuoted(root / "vst3") + " LV2_PATH=" +
                                                 shellQuoted(std::string(TARNWELL_LV2_PATH) + ":/usr/lib/lv2") +
                                                 " TARNWELL_VST3_UID=" + kUid);
    }

    // One process of Ardour's Lua tool at `rate`: "make", or "open" the
    // session in the folder given.
    Printed script(const std::string& mode, int rate, const fs::path& session = {}, int program = 0) const
    {
        const auto result = ardourtest::runLua(
            environment() + " TARNWELL_SESSION_MODE=" + mode + " TARNWELL_SESSION_RATE=" + std::to_string(rate) +
                " TARNWELL_SESSION=" + shellQuoted(session) + " TARNWELL_PROGRAM=" + std::to_string(program) +
                " TARNWELL_PROGRAM_VALUES=" + shellQuoted(shownValues(program)),
            kScript, 120, mode);
        EXPECT_EQ(result.status, 0);
        return parsed(result.output);
    }

    testhost::TempFolder folder;
    fs::path root = folder.path();
};

TEST_F(ArdourSession, ReopensWithTheValuesAndTheBounceItWasSavedWith)
{
    const Printed made = script("make", kRate);
    // The VST 3 track, inactive, shows its program's values before it has
    // processed anything.
    ASSERT_EQ(made.programs.count("vst3"), 1u);
    EXPECT_EQ(made.programs.at("vst3"), shownValues(kMadeProgram));
    const Printed opened = script("open", kRate, root / "session");
    // The LV2 track's engine, set to Original, is kept; Ardour shows no VST 3
    // engine parameter.
    EXPECT_EQ(made.engines, (std::map<std::string, std::string>{{"lv2", "1"}}));
    EXPECT_EQ(opened.engines, made.engines);
    for (const char* track : kTracks) {
        ASSERT_EQ(made.values.count(track), 1u) << track;
        EXPECT_EQ(opened.values.at(track), made.values.at(track)) << track;
        ASSERT_EQ(made.bounces.count(track), 1u) << track;
        const Stereo& before = made.bounces.at(track);
        EXPECT_EQ(before.frames(), 2u * 44100u) << track;
        EXPECT_GT(lv2test::peak(before), 0.01f) << track;
        EXPECT_EQ(lv2test::largestDifference(opened.bounces.at(track), before), 0.0f) << track;
        EXPECT_EQ(checksum(opened.bounces.at(track)), checksum(before)) << track;
    }
    // The session file holds what Ardour showed.
    const auto saved = savedVst3Values(root / "session/tarnwell.ardour");
    std::istringstream shown(made.values.at("vst3"));
    for (int i = 0; i < kNumParams; ++i) {
        float value = -1.0f;
        shown >> value;
        ASSERT_EQ(saved.count(i), 1u) << i;
        EXPECT_EQ(static_cast<float>(saved.at(i)), value) << kParameters[i].name;
    }
}

// Chosen with Ardour's own controls, no panel open: the program's values
// reach Ardour, and the session saved right after holds them.
TEST_F(ArdourSession, SavesTheValuesOfAProgramChosenWithoutThePanel)
{
    constexpr int kProgram = 3;  // "Mr. Smoothy": filters, levels and size away from the defaults
    script("program", kRate, {}, kProgram);
    const auto saved = savedVst3Values(root / "program/tarnwell.ardour");
    for (int i = 0; i < kNumParams; ++i) {
        ASSERT_EQ(saved.count(i), 1u) << i;
        EXPECT_EQ(static_cast<float>(saved.at(i)), kFactoryPrograms[kProgram].values[i]) << kParameters[i].name;
    }
}

// Each release's tests/states/VERSION/ardour/expected holds what that release
// showed and bounced when it opened its session, tarnwell.ardour:
// "values TRACK: ...", "engine TRACK: V" and "bounce TRACK: FRAMES FNV".
TEST_F(ArdourSession, OpensTheSessionEachReleaseSavedAsItSoundedThen)
{
    const std::vector<fs::path> releases = releaseSessions();
    ASSERT_FALSE(releases.empty());
    EXPECT_NE(std::find(releases.begin(), releases.end(), kStates / "2.3.0/ardour"), releases.end());
    for (const fs::path& golden : releases) {
        SCOPED_TRACE(golden.parent_path().filename().string());
        const fs::path copy = root / "golden" / golden.parent_path().filename();
        fs::create_directories(copy);
        fs::copy_file(golden / "tarnwell.ardour", copy / "tarnwell.ardour");
        const int rate = sessionRate(copy / "tarnwell.ardour");
        ASSERT_GT(rate, 0);
        const Printed opened = script("open", rate, copy);
        std::map<std::string, std::string> shown;
        for (const auto& [track, values] : opened.values)
            shown["values " + track] = values;
        for (const auto& [track, engine] : opened.engines)
            shown["engine " + track] = engine;
        for (const auto& [track, sound] : opened.bounces)
            shown["bounce " + track] = checksum(sound);
        // In expected's form, for the next release's folder.
        for (const auto& [what, value] : shown)
            std::cout << what << ": " << value << "\n";

        std::ifstream expected(golden / "expected");
        ASSERT_TRUE(expected.good());
        std::map<std::string, std::string> lines;
        const std::regex line("((values|engine|bounce) \\S+): (.*)");
        for (std::string text; std::getline(expected, text);) {
            std::smatch match;
            if (std::regex_match(text, match, line))
                lines[match[1]] = match[3];
        }
        for (const char* track : kTracks) {
            EXPECT_EQ(lines.count(std::string("values ") + track), 1u) << track;
            EXPECT_EQ(lines.count(std::string("bounce ") + track), 1u) << track;
        }
        for (const auto& [what, value] : lines) {
            ASSERT_EQ(shown.count(what), 1u) << what;
            EXPECT_EQ(shown.at(what), value) << what;
        }
    }
}

}  // namespace
