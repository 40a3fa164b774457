/*
 * Loads a VST 2 plug-in library and drives it as a stereo effect through its effect record. The
 * constructor finds the entry point, hands it the static host callback, checks the returned record
 * and sends open, sample rate and block size. Text queries share one bounded buffer routine, and
 * parameter values are read through the record's getter. process maps two host channels onto
 * however many the plug-in declares. The thread-local host state must be filled before the entry
 * point runs, because the plug-in may call back during it.
 */
#include "tools/render/plugin.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "tarnwell_identity.h"
#include "words/display_text.h"
#include "words/names.h"
#include "words/param_value.h"
#include "words/render_error.h"

namespace {

using EntryPoint = AEffect* (*)(audioMasterCallback);

// The names Linux hosts look the entry point up under, in their usual order.
const char* const kEntryNames[] = {"VSTPluginMain", "main", "main_macho"};

// Plug-ins write at most a few dozen bytes of text; the margin is for those that overrun.
const size_t kTextBuffer = 512;

// The renderer speaks VST 2.4.
const VstIntPtr kHostVstVersion = 2400;

// The callback has no user pointer before the record exists, so the plug-in
// being loaded is reached through this slot; a thread loads and drives one
// plug-in at a time, and parallel jobs each have their own thread.
struct HostState {
    // Read by the callback, which cannot reach the Plugin; the constructor overwrites both before
    // each entry call.
    double sampleRate = 44100.0;
    int blockFrames = 512;
};
thread_local HostState gHost;

// Only copies when the plug-in passed a buffer; a null pointer is left alone and the opcode still
// answers 1.
void copyHostText(void* ptr, const char* text)
{
    if (ptr)
        std::strcpy(static_cast<char*>(ptr), text);
}

}  // namespace

// Answers only the few host queries listed; every other opcode gets 0, which plug-ins read as not
// supported.
VstIntPtr Plugin::hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return kHostVstVersion;
    case audioMasterGetSampleRate:
        // The rate goes back as an integer, so 44100.5 would be answered as 44100.
        return static_cast<VstIntPtr>(gHost.sampleRate);
    case audioMasterGetBlockSize:
        return gHost.blockFrames;
    case audioMasterWantMidi:
        return 1;
    case audioMasterGetVendorString:
        copyHostText(ptr, TARNWELL_NAME);
        return 1;
    case audioMasterGetProductString:
        copyHostText(ptr, "tarnwell-render");
        return 1;
    case audioMasterGetVendorVersion:
        return 1000;
    default:
        return 0;
    }
}

Plugin::Plugin(const std::string& path, double sampleRate, int blockFrames)
    : path_(path), sampleRate_(sampleRate), blockFrames_(blockFrames)
{
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        const char* why = dlerror();
        throw RenderError("cannot load plug-in '" + path + "': " + (why ? why : "unknown reason"));
    }
    EntryPoint entry = nullptr;
    // Names are tried in kEntryNames order and the first symbol found wins.
    for (const char* name : kEntryNames) {
        entry = reinterpret_cast<EntryPoint>(dlsym(library_, name));
        if (entry)
            break;
    }
    if (!entry) {
        dlclose(library_);
        throw RenderError("plug-in '" + path + "' has no VST 2 entry point (VSTPluginMain)");
    }
    // Set before calling the entry point, since a plug-in may ask for rate and block size while it
    // builds its record.
    gHost.sampleRate = sampleRate;
    gHost.blockFrames = blockFrames;
    effect_ = entry(&Plugin::hostCallback);
    if (!effect_) {
        dlclose(library_);
        throw RenderError("plug-in '" + path + "' did not start: its entry point answered null");
    }
    // Checked before any dispatch, because a bad magic or missing dispatcher means no opcode can
    // be sent, not even effClose.
    if (effect_->magic != kEffectMagic || !effect_->dispatcher) {
        // Not a VST 2 record: nothing in it can be trusted, not even its close.
        dlclose(library_);
        throw RenderError("plug-in '" + path + "' answered with something that is not a VST 2 effect");
    }
    // From here the dispatcher is known good, so the effect is closed before unloading; with
    // neither process routine there is no way to render audio.
    if (effect_->numInputs < 0 || effect_->numOutputs < 1 || effect_->numPrograms < 0 || effect_->numParams < 0 ||
        (!effect_->processReplacing && !effect_->process)) {
        dispatch(effClose);
        dlclose(library_);
        throw RenderError("plug-in '" + path + "' has no usable audio processing");
    }
    // Open comes first, then rate and block size, so the plug-in has both before switchOn and
    // process.
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    dispatch(effSetBlockSize, 0, blockFrames);
}

// Switching off before effClose keeps the mains-off, close, unload order the constructor's opening
// reversed.
Plugin::~Plugin()
{
    if (on_)
        switchOff();
    dispatch(effClose);
    dlclose(library_);
}

VstIntPtr Plugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

// The last byte is zeroed after the call so the result ends inside the 512 bytes even if the
// plug-in fills them all.
std::string Plugin::text(VstInt32 opcode, VstInt32 index)
{
    std::vector<char> buffer(kTextBuffer, 0);
    dispatch(opcode, index, 0, buffer.data());
    buffer.back() = 0;
    return buffer.data();
}

std::string Plugin::effectName()
{
    return text(effGetEffectName, 0);
}
std::string Plugin::currentProgramName()
{
    return text(effGetProgramName, 0);
}
std::string Plugin::paramName(int index)
{
    return text(effGetParamName, index);
}
std::string Plugin::paramLabel(int index)
{
    return text(effGetParamLabel, index);
}
std::string Plugin::paramDisplay(int index)
{
    return text(effGetParamDisplay, index);
}

float Plugin::getParameter(int index)
{
    return effect_->getParameter ? effect_->getParameter(effect_, index) : 0.0f;
}

std::string Plugin::programName(int index)
{
    std::vector<char> buffer(kTextBuffer, 0);
    // A zero answer means the indexed query is unsupported, and the fallback below is used
    // instead.
    if (dispatch(effGetProgramNameIndexed, index, 0, buffer.data()) != 0) {
        buffer.back() = 0;
        return buffer.data();
    }
    // A VST 1 plug-in names only its current program: visit it and come back.
    const VstIntPtr current = dispatch(effGetProgram);
    dispatch(effSetProgram, 0, index);
    const std::string name = currentProgramName();
    dispatch(effSetProgram, 0, current);
    return name;
}

int Plugin::findProgram(const std::string& numberOrName)
{
    return findNumbered(numberOrName, "program", programNames(), "--list");
}

int Plugin::findParameter(const std::string& nameOrIndex)
{
    return findNumbered(nameOrIndex, "parameter", paramNames(), "--list");
}

std::vector<std::string> Plugin::programNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < numPrograms(); ++i)
        names.push_back(printableText(programName(i)));
    return names;
}

std::vector<std::string> Plugin::paramNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < numParams(); ++i)
        names.push_back(printableText(paramName(i)));
    return names;
}

void Plugin::setProgram(int index)
{
    dispatch(effSetProgram, 0, index);
}

void Plugin::setParameter(int index, float value)
{
    if (effect_->setParameter)
        effect_->setParameter(effect_, index, value);
}

void Plugin::sendMidi(const std::vector<std::array<uint8_t, 3>>& messages)
{
    // Value-initialised, so every field not set below, deltaFrames included, starts at zero.
    std::vector<VstMidiEvent> events(messages.size());
    // VstEvents ends in an array of as many pointers as there are events.
    const size_t words = (sizeof(VstEvents) + messages.size() * sizeof(VstEvent*)) / sizeof(VstIntPtr) + 1;
    std::vector<VstIntPtr> storage(words, 0);
    auto* block = reinterpret_cast<VstEvents*>(storage.data());
    block->numEvents = static_cast<VstInt32>(messages.size());
    VstEvent** slots = block->events;
    for (size_t i = 0; i < messages.size(); ++i) {
        VstMidiEvent& e = events[i];
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        for (int b = 0; b < 3; ++b)
            e.midiData[b] = static_cast<char>(messages[i][b]);
        slots[i] = reinterpret_cast<VstEvent*>(&e);
    }
    // The events and the pointer block are local, so they live only for this call.
    dispatch(effProcessEvents, 0, 0, block);
}

void Plugin::switchOn()
{
    dispatch(effMainsChanged, 0, 1);
    on_ = true;
}

void Plugin::switchOff()
{
    dispatch(effMainsChanged, 0, 0);
    on_ = false;
}

// Two input and two output pointers are always passed, even when the plug-in declares fewer.
void Plugin::process(float* inLeft, float* inRight, float* outLeft, float* outRight, int frames)
{
    // A plug-in may declare fewer or more channels than two: extra inputs get
    // the left signal again, extra outputs go to scratch.
    const int ins = std::max(effect_->numInputs, 2);
    // With numOutputs 4, outs is 4 and scratch holds 4×frames floats; channels 2 and 3 write into
    // the third and fourth frames-sized slices, the first two slices going unused.
    const int outs = std::max(effect_->numOutputs, 2);
    scratch_.resize(static_cast<size_t>(outs) * frames);
    std::vector<float*>& in = inPointers_;
    std::vector<float*>& out = outPointers_;
    // Every input slot starts as the left signal, then slot 1 becomes the right one.
    in.assign(ins, inLeft);
    in[1] = inRight;
    out.resize(outs);
    out[0] = outLeft;
    // A mono plug-in gets outLeft twice; its single output is copied to the right channel after
    // processing.
    out[1] = effect_->numOutputs >= 2 ? outRight : outLeft;
    for (int c = 2; c < outs; ++c)
        out[c] = scratch_.data() + static_cast<size_t>(c) * frames;

    // processReplacing is used when the flag allows it, or when it is the only routine there is.
    const bool replacing = effect_->processReplacing && ((effect_->flags & effFlagsCanReplacing) || !effect_->process);
    if (replacing) {
        effect_->processReplacing(effect_, in.data(), out.data(), frames);
    } else {
        // The accumulating process adds into its outputs, so they are cleared first.
        for (float* o : out)
            std::fill(o, o + frames, 0.0f);
        effect_->process(effect_, in.data(), out.data(), frames);
    }
    if (effect_->numOutputs == 1)
        std::copy(outLeft, outLeft + frames, outRight);
}

// Resolves the user's text by trying values through the plug-in's own display, then puts back the
// value read first, on success and on throw alike.
float parameterValue(Plugin& plugin, int index, const std::string& text)
{
    const float saved = plugin.getParameter(index);
    // Each trial sets the parameter and returns the plug-in's display for it, so the lookup sees
    // the plug-in's own wording.
    const ShownParameter parameter{plugin.paramName(index), plugin.paramLabel(index), [&](float v) {
                                       plugin.setParameter(index, v);
                                       return plugin.paramDisplay(index);
                                   }};
    try {
        const float value = parameterValue(parameter, text);
        plugin.setParameter(index, saved);
        return value;
    } catch (...) {
        plugin.setParameter(index, saved);
        throw;
    }
}
