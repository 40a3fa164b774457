// A parameter value as the user writes it: a number with the unit the plug-in
// shows (100ms, 2kHz, -6dB) or a word it shows (Hold, Off, with or without the
// label) is turned into the plug-in's own 0-to-1 value by asking the plug-in for
// its display texts, as any VST 2 plug-in can be asked; "0.25value" is that
// value itself. On a command line a bare number is the 0-to-1 value too, and
// one that could be either (0.9 for a size shown from 0.7 to 0.98) is refused
// with both spellings; in a host's field, which shows the display text, it is
// the number shown.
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

// Where the text was typed. On a command line a bare number is the 0-to-1
// value and a number beyond what the plug-in shows is refused, with the nearest
// it shows; in a host's field a bare number is a shown number, and a finite one
// beyond the ends is the end.
enum class TypedIn { commandLine, hostField };

// The 0-to-1 value for `text`: of the values whose displayed number is nearest
// to the number asked for (of two as near, the lower's), the one written with
// the fewest decimals (100ms is 0.25, not a float beside it), searched over every
// float from 0 to 1 on the understanding that the shown number rises or falls
// with the value; for a word, 0 or 1 when either shows it, else the lowest value
// that does. Throws RenderError saying what the parameter accepts, with the
// nearest values shown when the number is beyond the ends or, on a command
// line, next to nothing but an infinite end ("-∞ dB").
float parameterValue(const ShownParameter& parameter, const std::string& text, TypedIn where = TypedIn::commandLine);
