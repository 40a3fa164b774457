// The VST 3 parameters beyond the engine's eighteen (whose IDs are their
// indices): bypass, the program list's parameter, the hidden parameters
// that the MIDI controllers the effect answers to are mapped to, and the
// engine setting. Hosts save
// these IDs with their sessions: never change them.
#pragma once

#include "engine/parameters.h"
#include "vst3/vst3_edit.h"

namespace vst3 {

inline constexpr ParamID kBypassId = 1000;
inline constexpr ParamID kProgramId = 1001;

struct MidiControllerParameter {
    CtrlNumber controller;
    ParamID id;
};
inline constexpr MidiControllerParameter kMidiControllerParameters[] = {
    {kCtrlModWheel, 1002},
    {kCtrlAllNotesOff, 1003},
    {kCtrlPolyModeOnOff, 1004},
};

inline constexpr ParamID kEngineKindId = 1005;

inline constexpr int kProgramSteps = kNumPrograms - 1;
inline constexpr int32 kProgramListId = 1;

inline bool isEngineParameter(ParamID id)
{
    return id < static_cast<ParamID>(kNumParams);
}

// The controller number a hidden parameter stands for; -1 for other IDs.
inline int midiControllerOf(ParamID id)
{
    for (const MidiControllerParameter& entry : kMidiControllerParameters)
        if (entry.id == id)
            return entry.controller;
    return -1;
}

// The program a program-list value selects: hosts send N / 9, computed in
// float, so a value a hair below it still means N.
int programOfValue(double value);

// A controller's 7-bit value from its parameter's value / 127.
int midiValueOf(double value);

}  // namespace vst3
