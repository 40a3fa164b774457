// The seam between the effect and its control panel. The effect knows the panel
// only through these two functions, so the effect builds and runs without any
// windowing or drawing library; the plug-in links the panel's definitions
// (effect/panel_editor.cpp), the display-free builds effect/no_editor.cpp.
#pragma once

#include "frame/aeffeditor.h"

class Tarnwell;

// Creates the effect's editor, for the effect to register; null when the build
// has no panel.
AEffEditor* createTarnwellEditor(Tarnwell* effect);

// Hands a parameter change to the panel's setParameter (which AEffEditor does
// not declare), from whatever thread changed it.
void editorSetParameter(AEffEditor* editor, VstInt32 index, float value);
