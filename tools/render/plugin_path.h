// Which plug-in file a render loads: the one named with --plugin, or Tarnwell.so
// from the first of the places it is installed in.
#pragma once

#include <string>
#include <vector>

// Where Tarnwell.so is looked for without --plugin, in order, as written for
// a column of paths and what each is ("Tarnwell.so    beside this program").
const std::vector<std::string>& defaultPluginPlaces();

// The file to load for --plugin `given` (empty: the first Tarnwell.so found). A
// name given is a path, also a bare "other.so" in the current folder. Throws
// RenderError when there is no such file, naming every place looked in.
std::string pluginPath(const std::string& given);
