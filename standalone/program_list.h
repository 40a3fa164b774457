// tarnwell --list: the programs as kept and the current program's parameters,
// in the table tarnwell-render --list prints.
#pragma once

#include <string>

class Engine;

// Printed to standard output; `source` says where the programs come from.
void printProgramList(const Engine& engine, const std::string& source);
