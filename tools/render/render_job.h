// One render from start to end: the input, the plug-in set up as asked, the
// passes through it (two when normalising), the files and the closing report.
#pragma once

#include <string>
#include <vector>

#include "tools/render/midi_file.h"
#include "tools/render/options.h"

// Throws RenderError for anything that keeps the render from being written.
void renderJob(const Options& options, const Job& job, const std::vector<TimedMidi>& midi);
