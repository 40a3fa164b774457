// A parameter value as the user writes it: a number with the unit the plug-in
// shows (100ms, 2kHz, -6dB) or a word it shows (Hold, Off) is turned into the
// plug-in's own 0-to-1 value by asking the plug-in for its display texts, as any
// VST 2 plug-in can be asked; "0.25value" and a bare number are that value
// itself. A bare number that could be either (0.9 for a size shown from 0.7 to
// 0.98) is refused with both spellings.
#pragma once

#include <functional>
#include <string>

// What the reading needs of a parameter: its name and label, and the text it
// shows for a value (which may change the parameter: the caller puts it back).
struct ShownParameter {
    std::string name, label;
    std::function<std::string(float)> display;
};

// The written unit of the 0-to-1 value: "0.25value".
extern const char kValueUnit[];

// The 0-to-1 value for `text`: the one whose displayed number is nearest to the
// number asked for (of several, the lowest), searched over every float from 0
// to 1 on the understanding that the shown number rises or falls with the
// value; for a word, 0 or 1 when either shows it, else the lowest value that
// does. Throws RenderError saying what the
// parameter accepts, with the nearest values shown when the number is beyond
// the ends or next to nothing but an infinite end ("-∞ dB").
float parameterValue(const ShownParameter& parameter, const std::string& text);
