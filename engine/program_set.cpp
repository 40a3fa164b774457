/*
 * Keeps the ten program records and the live values in step: storing a value writes it to the
 * current program and the live values, and selecting copies a program's values into the live ones.
 * Loading a state replaces the records, then sends each state value through store, so the current
 * program takes them.
 */
#include "engine/program_set.h"

#include <cmath>
#include <cstring>

#include "engine/state.h"

ProgramSet::ProgramSet()
{
    for (int index = 0; index < kNumPrograms; ++index)
        loadFactoryProgram(programs[index], kFactoryPrograms[index]);
    select(0);
}

bool ProgramSet::store(int index, float value)
{
    // A non-finite value would poison the gains or the filters for good.
    if (!std::isfinite(value) || !isParameter(index))
        return false;
    programs[program.load()].values[index] = value;
    values[index] = value;
    return true;
}

bool ProgramSet::select(int index)
{
    if (index < 0 || index >= kNumPrograms)
        return false;
    program = index;
    for (int parameter = 0; parameter < kNumParams; ++parameter)
        values[parameter] = programs[index].values[parameter].load();
    return true;
}

void ProgramSet::rename(const char* name)
{
    if (!name)
        return;
    char* field = programs[program.load()].name;
    // strncpy writes no end when the name has 23 or more characters, hence the explicit one.
    std::strncpy(field, name, kProgramNameSize - 1);
    field[kProgramNameSize - 1] = '\0';
}

void ProgramSet::name(int index, char (&name)[kProgramNameSize]) const
{
    // An unknown index gives an empty name rather than leaving the buffer as it was.
    name[0] = '\0';
    if (index >= 0 && index < kNumPrograms)
        std::strcpy(name, programs[index].name);
}

float ProgramSet::programValue(int index, int parameter) const
{
    return index >= 0 && index < kNumPrograms && isParameter(parameter) ? programs[index].values[parameter].load()
                                                                        : 0.0f;
}

void ProgramSet::load(const EngineState& state)
{
    for (int p = 0; p < kNumPrograms; ++p) {
        std::memcpy(programs[p].name, state.programs[p].name, kProgramNameSize);
        for (int index = 0; index < kNumParams; ++index)
            programs[p].values[index] = state.programs[p].values[index];
    }
    // The values go through store after the index is set, so they land in the state's current
    // program; a non-finite one keeps the live value and that program's loaded value.
    program = state.program;
    for (int index = 0; index < kNumParams; ++index)
        store(index, state.values[index]);
}

void ProgramSet::save(EngineState& state) const
{
    state.program = program;
    for (int p = 0; p < kNumPrograms; ++p) {
        name(p, state.programs[p].name);
        for (int index = 0; index < kNumParams; ++index)
            state.programs[p].values[index] = programs[p].values[index];
    }
    for (int index = 0; index < kNumParams; ++index)
        state.values[index] = values[index];
}
