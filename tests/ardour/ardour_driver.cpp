/*
 * Helpers that the tests driving the headless Lua tool share, used in a fixed order. environment
 * builds an env prefix that points home, configuration, cache and the scripts' work folder into
 * the test's root. copyBundle places a backdated copy of the plug-in there. runLua puts that
 * prefix in front of a timed run of a script and echoes what it printed. bounces then turns the
 * result's output into stereo sounds by name.
 */
#include "tests/ardour/ardour_driver.h"

#include <chrono>
#include <iostream>
#include <regex>

namespace fs = std::filesystem;

namespace ardourtest {

using testhost::shellQuoted;

std::string environment(const fs::path& root, const std::string& more)
{
    // Only the paths are quoted here; `more` is appended as it stands, so the caller must quote
    // its values.
    return "env HOME=" + shellQuoted(root) + " XDG_CONFIG_HOME=" + shellQuoted(root / "config") +
           " XDG_CACHE_HOME=" + shellQuoted(root / "cache") + " TARNWELL_ARDOUR_WORK=" + shellQuoted(root) + " " + more;
}

fs::path copyBundle(const fs::path& bundle, const fs::path& folder)
{
    const fs::path copy = folder / bundle.filename();
    fs::create_directories(folder);
    fs::copy(bundle, copy, fs::copy_options::recursive);
    const auto past = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    // recursive_directory_iterator yields only what lies inside the copy, so the bundle folder
    // itself gets the same time separately below.
    for (const auto& entry : fs::recursive_directory_iterator(copy))
        fs::last_write_time(entry.path(), past);
    fs::last_write_time(copy, past);
    return copy;
}

testhost::CommandResult runLua(const std::string& environment, const fs::path& script, int seconds,
                               const std::string& what)
{
    // env sets the variables for timeout and the tool alike; a hung run is ended after `seconds`
    // and shows as a nonzero status rather than a stalled test.
    const auto result = testhost::runCommand(environment + " timeout " + std::to_string(seconds) + " ardour7-lua " +
                                             shellQuoted(script));
    std::cout << "--- ardour7-lua" << (what.empty() ? "" : " (" + what + ")") << " printed ---\n"
              << result.output << "---\n";
    return result;
}

std::map<std::string, lv2test::Stereo> bounces(const std::string& output)
{
    std::map<std::string, lv2test::Stereo> sounds;
    // Each match gives a name and two paths, read as the left and right mono files: "bounced vst3:
    // L.wav R.wav" fills sounds["vst3"] from those two files, and a later line with the same name
    // replaces it.
    const std::regex line("bounced (\\S+): (\\S+) (\\S+)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        sounds[(*it)[1]] = lv2test::readMonoPair((*it)[2], (*it)[3]);
    return sounds;
}

}  // namespace ardourtest
