#include "standalone/engine_texts.h"

#include <cstring>
#include <vector>

namespace {

// The engine's silent level, and the form VST 2 texts carry it in (what the renderer reads).
constexpr char kMinusInfinity[] = "-\xE2\x88\x9E";
constexpr char kVstMinusInfinity[] = "-\xB0";

}  // namespace

EngineTexts::EngineTexts(const Engine& engine) : probe(std::make_unique<Engine>())
{
    const std::vector<std::uint8_t> state = engine.saveState();
    probe->loadState(state.data(), state.size());
}

std::string EngineTexts::programName(int index)
{
    char name[kProgramNameSize];
    probe->programName(index, name);
    return name;
}

std::string EngineTexts::paramName(int index)
{
    return isParameter(index) ? kParameters[index].name : "";
}

std::string EngineTexts::paramLabel(int index)
{
    return isParameter(index) && kParameters[index].label ? kParameters[index].label : "";
}

std::string EngineTexts::paramDisplay(int index)
{
    char shown[kDisplayTextSize];
    probe->displayText(index, shown);
    return std::strcmp(shown, kMinusInfinity) == 0 ? kVstMinusInfinity : shown;
}

float EngineTexts::getParameter(int index)
{
    return probe->getParameter(index);
}

void EngineTexts::setParameter(int index, float value)
{
    probe->setParameter(index, value);
}
