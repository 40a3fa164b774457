// What the tests that drive Ardour 7's headless Lua tool share: a home of the
// test's own, a copy of the VST 3 bundle that Ardour trusts, one run of a
// script, and the bounces a script announces.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tests/host/command.h"
#include "tests/lv2/sound_file.h"

namespace ardourtest {

// "env" with a home, configuration and cache of the test's own in `root`,
// where the scripts write too (TARNWELL_ARDOUR_WORK), and `more`: further
// NAME=value words, each quoted.
std::string environment(const std::filesystem::path& root, const std::string& more);

// A copy of `bundle` in `folder`, dated a minute back: Ardour does not trust a
// cache entry for a module written in the second of the scan.
std::filesystem::path copyBundle(const std::filesystem::path& bundle, const std::filesystem::path& folder);

// ardour7-lua running `script` under `environment` for at most `seconds`;
// what it printed is shown on the test's output, headed by `what`.
testhost::CommandResult runLua(const std::string& environment, const std::filesystem::path& script, int seconds,
                               const std::string& what);

// The bounces a script announces ("bounced NAME: LEFT RIGHT"), by name.
std::map<std::string, lv2test::Stereo> bounces(const std::string& output);

}  // namespace ardourtest
