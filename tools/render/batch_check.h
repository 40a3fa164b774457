// What a whole run will write, checked before anything is written: no output
// may be an input of the run, two inputs may not share one output, and the
// plot may be neither. Then --out-dir is made if it is missing.
#pragma once

#include "tools/render/options.h"

// Throws RenderError naming the clash; nothing has been written then.
void checkOutputs(const Options& options);

// Makes --out-dir (and the folders above it) when it does not exist yet, and
// says so unless quiet; throws RenderError when it cannot.
void makeOutDir(const Options& options);
