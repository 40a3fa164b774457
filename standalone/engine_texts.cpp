#include "standalone/engine_texts.h"

#include <cstring>
#include <vector>

#include "settings/display_text.h"
#include "settings/names.h"
#include "tools/render/param_value.h"

namespace {

// tarnwell has no list of its own; the renderer, installed beside it, lists the same names.
constexpr char kWhereListed[] = "tarnwell-render --list";

}  // namespace

EngineTexts::EngineTexts(const Engine& engine) : probe(std::make_unique<Engine>())
{
    const std::vector<std::uint8_t> state = engine.saveState();
    probe->loadState(state.data(), state.size());
}

int EngineTexts::findProgram(const std::string& numberOrName)
{
    std::vector<std::string> names;
    for (int i = 0; i < kNumPrograms; ++i) {
        char name[kProgramNameSize];
        probe->programName(i, name);
        names.push_back(printableText(name));
    }
    return findNumbered(numberOrName, "program", names, kWhereListed);
}

int EngineTexts::findParameter(const std::string& nameOrIndex)
{
    std::vector<std::string> names;
    for (const ParameterInfo& p : kParameters)
        names.push_back(p.name);
    return findNumbered(nameOrIndex, "parameter", names, kWhereListed);
}

float EngineTexts::parameterValue(int index, const std::string& text)
{
    const ParameterInfo& info = kParameters[index];
    const ShownParameter parameter{info.name, info.label ? info.label : "", [&](float v) {
                                       probe->setParameter(index, v);
                                       char shown[kDisplayTextSize];
                                       probe->displayText(index, shown);
                                       // The renderer reads silence as the VST 2 plug-in shows it.
                                       return std::string(std::strcmp(shown, kMinusInfinity) == 0 ? kVstMinusInfinity
                                                                                                  : shown);
                                   }};
    return ::parameterValue(parameter, text);
}
