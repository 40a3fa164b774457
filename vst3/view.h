// The panel as a VST 3 editor view: the effect's own editor embedded in the
// host's window (X11 on Linux, an HWND on Windows), idled from the host's run
// loop or the window's timer (the view has no thread of its own), at a fixed
// size for its scale.
#pragma once

#include "vst3/vst3_edit.h"

namespace vst3 {

class Controller;

// A new view of the controller's panel, count 1; null where the build has no
// panel or memory ran out.
IPlugView* createPanelView(Controller& controller);

}  // namespace vst3
