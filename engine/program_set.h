// The values and the ten programs, with their rules: a value changed is the
// current program's too, and selecting a program takes its values. The engine
// keeps one, and so does every face that shows values apart from the engine
// (the VST 3 controller). Any thread: each value is one atomic value.
#pragma once

#include "engine/parameters.h"
#include "engine/program.h"
#include "engine/relaxed.h"

struct EngineState;

class ProgramSet {
public:
    ProgramSet();  // the factory programs, program 0 current

    // A non-finite value or an unknown index changes nothing (false). The
    // value is stored as given, also outside 0 to 1.
    bool store(int index, float value);
    float value(int index) const { return isParameter(index) ? values[index].load() : 0.0f; }

    // False, and nothing changed, for an unknown program.
    bool select(int index);
    int current() const { return program.load(); }
    // The current program's new name; a longer name keeps its first 23 characters.
    void rename(const char* name);
    // The stored name (empty for an unknown program).
    void name(int index, char (&name)[kProgramNameSize]) const;
    float programValue(int index, int parameter) const;

    // A state's programs, current program and values (the values go through
    // store, so they are the current program's too); and the other way.
    void load(const EngineState& state);
    void save(EngineState& state) const;

private:
    TarnwellProgram programs[kNumPrograms];
    Relaxed<int> program = 0;
    Relaxed<float> values[kNumParams];
};
