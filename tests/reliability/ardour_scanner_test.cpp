// Debian's Ardour 7 scans the built plug-in with its own VST 2 scanner, the
// program Ardour runs before it offers a plug-in to the user, and writes what it
// found into an XML cache file. The test reads that entry back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "tests/host/command.h"

namespace fs = std::filesystem;

namespace {

const char* const kScanner = "/usr/lib/ardour7/ardour-vst-scanner";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The attributes of the first <VST2Info .../> element.
std::map<std::string, std::string> infoAttributes(const std::string& xml)
{
    std::map<std::string, std::string> attributes;
    std::smatch element;
    if (!std::regex_search(xml, element, std::regex("<VST2Info([^>]*)>")))
        return attributes;
    const std::string body = element[1];
    const std::regex attribute("([A-Za-z_]+)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), attribute); it != std::sregex_iterator(); ++it)
        attributes[(*it)[1]] = (*it)[2];
    return attributes;
}

}  // namespace

TEST(ArdourScanner, FindsThePluginAndCachesItsIdentity)
{
#ifdef TARNWELL_SANITIZED
    GTEST_SKIP() << "a sanitizer-built plug-in cannot be loaded by an uninstrumented host";
#endif
    ASSERT_TRUE(fs::exists(kScanner)) << kScanner << " is missing (Debian package ardour)";
    testhost::TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    const fs::path root = temp.path(), cache = root / "cache", config = root / "config";
    fs::create_directories(cache);
    fs::create_directories(config);

    // A private cache and configuration, so nothing leaks between runs.
    using testhost::shellQuoted;
    const auto result =
        testhost::runCommand("env LD_LIBRARY_PATH=/usr/lib/ardour7 XDG_CACHE_HOME=" + shellQuoted(cache) +
                             " XDG_CONFIG_HOME=" + shellQuoted(config) + " HOME=" + shellQuoted(root) +
                             " timeout 120 " + kScanner + " -v -f " + shellQuoted(TARNWELL_PLUGIN_PATH));
    std::cout << "--- ardour-vst-scanner output ---\n" << result.output << "---\n";
    ASSERT_EQ(result.status, 0) << "scanner status " << result.status;

    fs::path entry;
    for (const auto& file : fs::recursive_directory_iterator(cache))
        if (file.path().extension() == ".v2i")
            entry = file.path();
    ASSERT_FALSE(entry.empty()) << "the scanner wrote no .v2i cache file";

    const auto attributes = infoAttributes(readFile(entry));
    const std::map<std::string, std::string> expected = {
        {"id", "1366127735"},  // 'Qmtw'
        {"name", "Tarnwell"},
        {"creator", "Quillmoor, Inc."},
        {"n_inputs", "2"},
        {"n_outputs", "2"},
        {"can_process_replace", "1"},
        // Ardour derives the MIDI input from canDo "receiveVstMidiEvent".
        {"n_midi_inputs", "1"},
        {"is_instrument", "0"},
#ifdef TARNWELL_HAS_EDITOR
        {"has_editor", "1"},
#else
        {"has_editor", "0"},
#endif
    };
    for (const auto& [key, value] : expected) {
        auto found = attributes.find(key);
        ASSERT_NE(found, attributes.end()) << "no attribute " << key << " in " << entry;
        EXPECT_EQ(found->second, value) << key;
    }
}
