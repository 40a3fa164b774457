/*
 * Restores factory values and names to one program, or to all of them, from a freshly built
 * Engine. Each program is selected before it is written, and the program that was current
 * beforehand is selected again at the end.
 */
#include "standalone/factory_programs.h"

#include "engine/engine.h"

void restoreFactory(Engine& engine, int index)
{
    // A default-built engine whose programs serve as the factory source.
    const Engine factory;
    const int current = engine.currentProgram();
    for (int program = 0; program < kNumPrograms; ++program) {
        if (index >= 0 && program != index)
            continue;
        // A parameter change changes the current program: each is made current in turn.
        engine.selectProgram(program);
        for (int parameter = 0; parameter < kNumParams; ++parameter)
            engine.setParameter(parameter, factory.programValue(program, parameter));
        char name[kProgramNameSize];
        factory.programName(program, name);
        engine.renameProgram(name);
    }
    // Undoes the selections made in the loop.
    engine.selectProgram(current);
}
