// tarnwell's command line.
#pragma once

#include <optional>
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

// Parses argv; a command line the program cannot run with throws RenderError,
// one line saying what to type.
StandaloneOptions parseStandaloneOptions(int argc, char** argv);

// The text of --help.
std::string standaloneUsage();
