// tarnwell's command line.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct StandaloneOptions {
    std::optional<std::string> program;                       // number or name
    std::vector<std::pair<std::string, std::string>> params;  // NAME, VALUE as typed
    std::string clientName = "Tarnwell";
    std::string stateFile;  // empty: $XDG_CONFIG_HOME/tarnwell/state
    bool connect = false;
    bool noPanel = false;
    bool help = false;
    bool version = false;
};

// A command line the program cannot run with: one line saying what to type.
struct UsageError : std::runtime_error {
    explicit UsageError(const std::string& message) : std::runtime_error(message) { }
};

// Parses argv; throws UsageError naming the first problem.
StandaloneOptions parseStandaloneOptions(int argc, char** argv);

// The text of --help.
std::string standaloneUsage();
