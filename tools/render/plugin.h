// A VST 2 plug-in loaded the way a host loads one: dlopen, the entry point with
// our host callback, then only the effect record and its dispatcher.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/aeffect.h"

class Plugin {
public:
    // Loads the library, calls its entry point and sends the opening opcodes
    // (open, sample rate, block size). Throws RenderError if any step fails.
    Plugin(const std::string& path, double sampleRate, int blockFrames);
    ~Plugin();  // switches off if on, closes the effect, unloads the library
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    int numPrograms() const { return effect_->numPrograms; }
    int numParams() const { return effect_->numParams; }
    std::string effectName();
    std::string programName(int index);  // the stored name of any program
    std::string currentProgramName();
    std::string paramName(int index);
    std::string paramLabel(int index);
    std::string paramDisplay(int index);
    float getParameter(int index);
    // Every program's and parameter's name, printable.
    std::vector<std::string> programNames();
    std::vector<std::string> paramNames();

    // Resolve the user's words; throw RenderError naming what is not there.
    int findProgram(const std::string& numberOrName);
    int findParameter(const std::string& nameOrIndex);

    void setProgram(int index);
    void setParameter(int index, float value);
    // MIDI messages delivered through effProcessEvents, all due at the next frame processed.
    void sendMidi(const std::vector<std::array<uint8_t, 3>>& messages);
    void switchOn();
    void switchOff();
    // Stereo in, stereo out; the plug-in overwrites (or, without
    // processReplacing, adds to cleared) output buffers.
    void process(float* inLeft, float* inRight, float* outLeft, float* outRight, int frames);

private:
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    std::string text(VstInt32 opcode, VstInt32 index);
    static VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt);

    std::string path_;
    void* library_ = nullptr;
    AEffect* effect_ = nullptr;
    double sampleRate_;
    int blockFrames_;
    bool on_ = false;
    std::vector<float> scratch_;
    std::vector<float*> inPointers_, outPointers_;
};

// The 0-to-1 value for a user's text (see param_value.h) for a plug-in's
// parameter, which is left as it was.
float parameterValue(Plugin& plugin, int index, const std::string& text);
