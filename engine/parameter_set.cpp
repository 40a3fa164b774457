// Parameters and programs from any thread. The texts derive from the stored
// values (and what MIDI set), so they are current as soon as setParameter
// returns.
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/engine.h"

bool Engine::storeParameter(int index, float value)
{
    if (!parameterSet.store(index, value))
        return false;
    if (index == kRoomSize)
        shownRoomSize = roomSizeFactor(value);
    if (index == kMode)
        shownMode = value;
    return true;
}

bool Engine::setParameter(int index, float value)
{
    if (!storeParameter(index, value))
        return false;
    // A full queue drops the change, and another thread may have stored and
    // queued its own value of the parameter between this store and this
    // push: either way the audio thread would end on a value that is not the
    // stored one, so it is told to compare them. The queue's pushes order
    // the other thread's store before this look when its push came first.
    const bool queued = changes.push({index, value});
    if (!queued || std::bit_cast<std::uint32_t>(parameterSet.value(index)) != std::bit_cast<std::uint32_t>(value))
        unsettled.store(true, std::memory_order_release);
    return true;
}

float Engine::getParameter(int index) const
{
    return isParameter(index) ? parameterSet.value(index) : 0.0f;
}

void Engine::displayText(int index, char (&text)[kDisplayTextSize]) const
{
    if (index == kRoomSize)
        roomSizeText(shownRoomSize, text);
    else if (index == kMode)
        std::strcpy(text, tankModeText(shownMode));
    else
        displayTextOf(index, getParameter(index), text);
}

void Engine::selectProgram(int index)
{
    if (!parameterSet.select(index))
        return;
    for (int parameter = 0; parameter < kNumParams; ++parameter)
        setParameter(parameter, parameterSet.value(parameter));
}

void Engine::renameProgram(const char* name)
{
    parameterSet.rename(name);
}

void Engine::programName(int index, char (&name)[kProgramNameSize]) const
{
    parameterSet.name(index, name);
}

float Engine::programValue(int index, int parameter) const
{
    return parameterSet.programValue(index, parameter);
}
