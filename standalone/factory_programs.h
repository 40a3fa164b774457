// The way back from the kept programs to the factory's: --factory.
#pragma once

class Engine;

// Program `index` (every program where it is negative) takes its factory
// values and name again; the current program stays the current one.
void restoreFactory(Engine& engine, int index);
