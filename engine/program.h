// One program: a value for each parameter and a name; and the factory contents.
#pragma once

#include "engine/parameters.h"
#include "engine/relaxed.h"

// A program name: 23 characters and the end.
inline constexpr int kProgramNameSize = 24;

struct FactoryProgram {
    const char* name;
    float values[kNumParams];
};

// Programs 0 to 9 as the effect ships them.
extern const FactoryProgram kFactoryPrograms[kNumPrograms];

struct TarnwellProgram {
    TarnwellProgram();  // program 0's values and name

    // Written by setParameter on any thread.
    Relaxed<float> values[kNumParams];
    char name[kProgramNameSize];
};

// Copies a factory program into a record.
void loadFactoryProgram(TarnwellProgram& program, const FactoryProgram& factory);
