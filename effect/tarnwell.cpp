/*
 * Adapts the engine to the VST 2 AudioEffectX interface: each host call checks its arguments and
 * hands the work to the Engine member, which holds the parameters, programs and audio state. The
 * constructor declares two inputs and two outputs, sets the engine kind, creates the editor and
 * selects program 0. createEffectInstance returns the effect only when the engine's storage was
 * obtained. Parameter and program changes are mirrored to the editor when there is one, and text
 * queries copy names and display strings into host buffers.
 */
#include "effect/tarnwell.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "effect/editor_link.h"
#include "frame/entry.h"
#include "tarnwell_identity.h"

namespace {

// The host-facing capability strings the effect answers yes to.
const char* const kCanDos[] = {
    "plugAsChannelInsert", "receiveVstMidiEvent", "plugAsSend", "1in1out", "1in2out", "2in2out"};

// A null destination answers false, so the host's query fails; otherwise the text is copied with
// its terminator.
bool copyText(char* destination, const char* text)
{
    if (!destination)
        return false;
    std::strcpy(destination, text);
    return true;
}

}  // namespace

Tarnwell::Tarnwell(audioMasterCallback hostCallback) : AudioEffectX(hostCallback, kNumPrograms, kNumParams)
{
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(vstFourCC(TARNWELL_VST2_ID[0], TARNWELL_VST2_ID[1], TARNWELL_VST2_ID[2], TARNWELL_VST2_ID[3]));
    canMono(true);
    canProcessReplacing(true);
    if (!engine.ready())
        return;  // the entry point destroys it and answers null
    // Its 18 parameters and programs are the binary interface hosts and saved
    // projects rely on: the VST 2 plug-in plays Original only.
    engine.setEngineKind(EngineKind::original);

    if (AEffEditor* created = createTarnwellEditor(this))
        setEditor(created);
    // setProgram(0) loads the first program into the engine and, since the editor now exists,
    // pushes every parameter value to it. resume then activates the engine and asks the host for
    // MIDI events.
    setProgram(0);
    resume();
}

Tarnwell::~Tarnwell() = default;

void Tarnwell::setParameter(VstInt32 index, float value)
{
    // NaN and infinite values are dropped, so neither the engine nor the editor ever sees them.
    if (!std::isfinite(value))
        return;
    engine.setParameter(index, value);
    if (editor)
        editorSetParameter(editor, index, value);
}

float Tarnwell::getParameter(VstInt32 index)
{
    return engine.getParameter(index);
}

void Tarnwell::process(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    // process is VST 2's accumulating call and processReplacing its overwriting one. They differ
    // only in the arguments given to engine.process.
    engine.process(inputs, outputs, sampleFrames, nullptr, 0, true);
}

void Tarnwell::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    engine.process(inputs, outputs, sampleFrames);
}

VstInt32 Tarnwell::processEvents(VstEvents* events)
{
    if (!events)
        return 1;
    // The record declares two entries; hosts allocate as many as numEvents says.
    VstEvent* const* list = events->events;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        // Null and non-MIDI events are skipped. Only the first three bytes of midiData, the status
        // byte and two data bytes, reach the engine.
        if (!event || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        engine.midi(reinterpret_cast<const std::uint8_t*>(midi->midiData), 3);
    }
    return 1;
}

void Tarnwell::setProgram(VstInt32 program)
{
    // An out-of-range program number is ignored and the current program stays selected.
    if (program < 0 || program >= kNumPrograms)
        return;
    AudioEffectX::setProgram(program);
    engine.selectProgram(program);
    if (editor)
        for (VstInt32 index = 0; index < kNumParams; ++index)
            editorSetParameter(editor, index, engine.getParameter(index));
}

void Tarnwell::setProgramName(char* name)
{
    engine.renameProgram(name);
}

void Tarnwell::getProgramName(char* name)
{
    if (!name)
        return;
    char stored[kProgramNameSize];
    engine.programName(engine.currentProgram(), stored);
    // A program still named "Init" is shown numbered: program index 2 reads as "Init 3".
    if (std::strcmp(stored, "Init") == 0)
        std::snprintf(name, kProgramNameSize, "Init %d", static_cast<int>(engine.currentProgram() + 1));
    else
        std::strcpy(name, stored);
}

bool Tarnwell::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text)
{
    if (index < 0 || index >= kNumPrograms || !text)
        return false;
    char stored[kProgramNameSize];
    engine.programName(index, stored);
    // Unlike getProgramName, this returns the stored name without numbering.
    std::strcpy(text, stored);
    return true;
}

void Tarnwell::getParameterName(VstInt32 index, char* text)
{
    if (isParameter(index) && text)
        std::strcpy(text, kParameters[index].name);
}

void Tarnwell::getParameterLabel(VstInt32 index, char* label)
{
    if (isParameter(index) && label && kParameters[index].label)
        std::strcpy(label, kParameters[index].label);
}

void Tarnwell::getParameterDisplay(VstInt32 index, char* text)
{
    if (!isParameter(index) || !text)
        return;
    char shown[kDisplayTextSize];
    engine.displayText(index, shown);
    // The engine's minus-infinity text is swapped for the VST constant; any other text is copied
    // as given.
    std::strcpy(text, std::strcmp(shown, kMinusInfinity) == 0 ? kVstMinusInfinity : shown);
}

void Tarnwell::suspend()
{
    engine.setActive(false);
}

void Tarnwell::resume()
{
    engine.setActive(true);
    wantEvents(1);
}

// Hosts set the rate and block size only while processing is stopped: the
// changes made since the last processing call are in force before them.
void Tarnwell::setSampleRate(float sampleRate)
{
    AudioEffectX::setSampleRate(sampleRate);
    engine.setSampleRate(sampleRate);
}

void Tarnwell::setBlockSize(VstInt32 blockSize)
{
    AudioEffectX::setBlockSize(blockSize);
    engine.setBlockSize(blockSize);
}

void Tarnwell::setBlockSizeAndSampleRate(VstInt32 blockSize, float sampleRate)
{
    // Both the base class and the engine are told, with the engine getting the block size before
    // the rate.
    AudioEffectX::setBlockSizeAndSampleRate(blockSize, sampleRate);
    engine.setBlockSize(blockSize);
    engine.setSampleRate(sampleRate);
}

void Tarnwell::getDisplayValues(float& inputPeakL, float& inputPeakR, float& dryPeakL, float& dryPeakR, float& wetPeakL,
                                float& wetPeakR, int& midiActivityFlag)
{
    // One readout supplies all six peaks and the MIDI flag, so they come from the same moment.
    const Readout r = engine.readout();
    inputPeakL = r.inputPeak[0];
    inputPeakR = r.inputPeak[1];
    dryPeakL = r.dryPeak[0];
    dryPeakR = r.dryPeak[1];
    wetPeakL = r.wetPeak[0];
    wetPeakR = r.wetPeak[1];
    midiActivityFlag = r.midiActive ? 1 : 0;
}

bool Tarnwell::getEffectName(char* name)
{
    return copyText(name, TARNWELL_NAME);
}

bool Tarnwell::getVendorString(char* text)
{
    return copyText(text, TARNWELL_VENDOR);
}

bool Tarnwell::getProductString(char* text)
{
    return copyText(text, TARNWELL_NAME);
}

VstInt32 Tarnwell::canDo(char* text)
{
    if (!text)
        return 0;
    // Only an exact, case-sensitive match with one of kCanDos answers 1; anything else answers 0.
    for (const char* capability : kCanDos)
        if (std::strcmp(text, capability) == 0)
            return 1;
    return 0;
}

AudioEffect* createEffectInstance(audioMasterCallback hostCallback)
{
    auto* effect = new Tarnwell(hostCallback);
    if (effect->constructed())
        return effect;
    delete effect;
    return nullptr;
}
