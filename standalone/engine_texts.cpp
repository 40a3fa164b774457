#include "standalone/engine_texts.h"

#include <cstring>
#include <vector>

#include "settings/display_text.h"
#include "settings/names.h"
#include "settings/render_error.h"
#include "tools/render/param_value.h"

namespace {

constexpr char kWhereListed[] = "tarnwell --list";

std::vector<std::string> parameterNames()
{
    std::vector<std::string> names;
    for (const ParameterInfo& p : kParameters)
        names.push_back(p.name);
    return names;
}

// "-1", "+3": a number, though none that names a program.
bool signedNumber(const std::string& text)
{
    return text.size() > 1 && (text[0] == '-' || text[0] == '+') &&
           text.find_first_not_of("0123456789", 1) == std::string::npos;
}

}  // namespace

EngineTexts::EngineTexts(const Engine& engine) : probe(std::make_unique<Engine>())
{
    const std::vector<std::uint8_t> state = engine.saveState();
    probe->loadState(state.data(), state.size());
}

int EngineTexts::findProgram(const std::string& numberOrName)
{
    if (signedNumber(numberOrName))
        throw RenderError("no program " + numberOrName + ": the plug-in has programs 0 to " +
                          std::to_string(kNumPrograms - 1));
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
    return findNumbered(nameOrIndex, "parameter", parameterNames(), kWhereListed);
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

std::string EngineTexts::parameterMeant(const std::string& option, const std::string& value)
{
    const std::vector<std::string> names = parameterNames();
    const std::vector<std::string> meant = closestNames(option.substr(option.find_first_not_of('-')), names);
    std::string said;
    for (size_t i = 0; i < meant.size(); ++i) {
        // A value the parameter would refuse is not offered.
        std::string shown = value.empty() ? "VALUE" : value;
        try {
            parameterValue(findName(meant[i], names), shown);
        } catch (const RenderError&) {
            shown = "VALUE";
        }
        const std::string setting = meant[i] + "=" + shown;
        said += (i == 0                  ? " (did you mean "
                 : i + 1 == meant.size() ? " or "
                                         : ", ") +
                std::string("--param ") + (setting.find(' ') == std::string::npos ? setting : "\"" + setting + "\"");
    }
    return said.empty() ? said : said + "?)";
}
