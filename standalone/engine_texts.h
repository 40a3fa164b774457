// The engine's names and texts as the renderer reads a plug-in's, so that
// --program and --param take exactly the words tarnwell-render takes (the
// renderer's own reading, tarnwell_settings, does the work). It probes a copy
// of the engine, never the one that plays.
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"

class EngineTexts {
public:
    // A copy of the engine's programs, names and values.
    explicit EngineTexts(const Engine& engine);

    // Each throws RenderError naming what is not there or not accepted.
    int findProgram(const std::string& numberOrName);
    int findParameter(const std::string& nameOrIndex);
    float parameterValue(int index, const std::string& text);

    // For an option that is none ("--wet" with the value after it, if any):
    // " (did you mean --param WetLevel=0.5?)", or nothing when no parameter is near.
    std::string parameterMeant(const std::string& option, const std::string& value);

private:
    std::unique_ptr<Engine> probe;
};
