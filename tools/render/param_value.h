// A parameter value as the user writes it: a bare number is the plug-in's own
// 0-to-1 value; a number with the unit the plug-in shows (100ms, 2kHz, -6dB)
// or a word it shows (Hold, Off) is turned into that value by asking the
// plug-in for its display texts, as any VST 2 plug-in can be asked.
#pragma once

#include <string>

#include "tools/render/plugin_texts.h"

// The 0-to-1 value for `text`: the one whose displayed number is nearest to the
// number asked for (of several, the lowest), searched over every float from 0
// to 1 on the understanding that the shown number rises or falls with the
// value; for a word, 0 or 1 when either shows it, else the lowest value that
// does. The parameter is left as it was. Throws RenderError saying what the
// parameter accepts, with the nearest values shown when the number is beyond
// the ends or next to nothing but an infinite end ("-∞ dB").
float parameterValue(PluginTexts& plugin, int index, const std::string& text);
