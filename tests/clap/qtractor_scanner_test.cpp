// Debian's Qtractor scans CLAP plug-ins with a program of its own before it
// offers them: it reads "CLAP:<path>" lines and prints one line per plug-in,
// CLAP|name|ain:aout|midiin:midiout|paramsin:paramsout|flags|path|index|id.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <string>

#include "engine/parameters.h"
#include "hosts/clap/instance.h"
#include "tests/host/command.h"

namespace fs = std::filesystem;

namespace claptest {
namespace {

const char* const kScanner = "/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan";

TEST(QtractorScanner, ListsTarnwellWithItsPortsParametersAndFlags)
{
#ifdef TARNWELL_SANITIZED
    GTEST_SKIP() << "a sanitizer-built plug-in cannot be loaded by an uninstrumented host";
#endif
    ASSERT_TRUE(fs::exists(kScanner)) << kScanner << " is missing (Debian package qtractor)";
    testhost::TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    using testhost::shellQuoted;
    // No display needed offscreen; a home of its own keeps Qt's files out of ours.
    const std::string line = std::string("CLAP:") + pluginPath();
    const auto result = testhost::runCommand(
        "printf '%s\\n' " + shellQuoted(line) + " | env QT_QPA_PLATFORM=offscreen HOME=" + shellQuoted(temp.path()) +
        " XDG_CONFIG_HOME=" + shellQuoted(temp.file("config")) + " timeout 60 " + kScanner);
    std::cout << "--- qtractor_plugin_scan output ---\n" << result.output << "---\n";
    ASSERT_EQ(result.status, 0);
    std::smatch found;
    ASSERT_TRUE(std::regex_search(result.output, found,
                                  std::regex("CLAP\\|Tarnwell\\|2:2\\|1:0\\|" + std::to_string(kNumParams + 1) +
                                             ":0\\|([^|]*)\\|([^|]*)\\|0\\|")))
        << "Tarnwell is not listed";
    // GUI: it has a panel; EXT: it keeps its state; RT: it is real-time safe.
    EXPECT_EQ(found[1].str(), "GUI,EXT,RT");
    EXPECT_EQ(found[2].str(), pluginPath());
}

}  // namespace
}  // namespace claptest
