// The engine's names and texts as the renderer reads a plug-in's, so that
// --program and --param take exactly the words tarnwell-render takes (the
// programs' one reading, words/param_value.h, does the work). The texts
// are the parameter table's for a value, so no engine is set to find them.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

class EngineTexts {
public:
    // The engine's program names as they stand now.
    explicit EngineTexts(const Engine& engine);

    // Each throws RenderError naming what is not there or not accepted.
    int findProgram(const std::string& numberOrName);
    int findParameter(const std::string& nameOrIndex);
    float parameterValue(int index, const std::string& text);

    // For an option that is none ("--wet" with the value after it, if any):
    // " (did you mean --param WetLevel=0.5?)", or nothing when no parameter is near.
    std::string parameterMeant(const std::string& option, const std::string& value);

private:
    std::vector<std::string> programNames;
};
