// tarnwell's command line.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_kind.h"
#include "tarnwell_identity.h"

struct StandaloneOptions {
    std::optional<std::string> program;                       // number or name
    std::vector<std::pair<std::string, std::string>> params;  // NAME, VALUE as typed
    std::optional<std::string> factory;                       // a program's number or name, or "all"
    std::optional<EngineKind> engine;                         // none: as kept (Refined for new settings)
    std::string clientName = TARNWELL_NAME;
    bool nameGiven = false;  // --name: that name or none
    std::string stateFile;   // empty: $XDG_CONFIG_HOME/tarnwell/state
    bool connect = false;
    bool noPanel = false;
    bool list = false;
    bool help = false;
    bool version = false;
    // An unknown option no option is near ("--wet"), and the value after it, to
    // be matched against the parameters' names.
    std::string unknownOption, unknownValue;
};

// The word --factory takes for every program at once.
extern const char kAllPrograms[];

// Parses argv; a command line the program cannot run with throws RenderError,
// one line saying what to type.
StandaloneOptions parseStandaloneOptions(int argc, char** argv);

// The text of --help.
std::string standaloneUsage();
