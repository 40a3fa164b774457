// Parameters and programs from any thread. The texts derive from the stored
// values (and what MIDI set), so they are current as soon as setParameter
// returns.
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/engine.h"

bool Engine::storeParameter(int index, float value)
{
    // A non-finite value would poison the gains or the filters for good.
    if (!std::isfinite(value) || !isParameter(index))
        return false;
    programs[program.load()].values[index] = value;
    storedValues[index] = value;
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
    if (!queued || std::bit_cast<std::uint32_t>(storedValues[index].load()) != std::bit_cast<std::uint32_t>(value))
        unsettled.store(true, std::memory_order_release);
    return true;
}

float Engine::getParameter(int index) const
{
    return isParameter(index) ? storedValues[index].load() : 0.0f;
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
    if (index < 0 || index >= kNumPrograms)
        return;
    program = index;
    for (int parameter = 0; parameter < kNumParams; ++parameter)
        setParameter(parameter, programs[index].values[parameter]);
}

void Engine::renameProgram(const char* name)
{
    if (!name)
        return;
    // A longer name keeps its first 23 characters.
    char* field = programs[program.load()].name;
    std::strncpy(field, name, kProgramNameSize - 1);
    field[kProgramNameSize - 1] = '\0';
}

void Engine::programName(int index, char (&name)[kProgramNameSize]) const
{
    name[0] = '\0';
    if (index >= 0 && index < kNumPrograms)
        std::strcpy(name, programs[index].name);
}

float Engine::programValue(int index, int parameter) const
{
    return index >= 0 && index < kNumPrograms && isParameter(parameter) ? programs[index].values[parameter].load()
                                                                        : 0.0f;
}
