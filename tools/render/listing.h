// --list: the plug-in's programs and the parameters of its current program,
// as a table for people or as JSON for scripts.
#pragma once

#include "tools/render/plugin.h"

void printList(Plugin& plugin, bool json);
