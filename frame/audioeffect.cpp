/*
 * Implements the effect base a host drives through the AEffect record. The constructor fills the
 * record with static entry points and a pointer back to this object; the host calls through those,
 * and dispatcher turns each opcode into a call on a virtual method that does nothing or returns an
 * empty answer until a subclass overrides it. Editor opcodes go to the editor that setEditor
 * registered, and the effect deletes that editor when it is destroyed. The setters change fields
 * and flags the host reads from effectRecord.
 */
#include "frame/audioeffect.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "frame/aeffeditor.h"
#include "frame/trampolines.h"

// The rate and block size hold these defaults until the host sends effSetSampleRate or
// effSetBlockSize.
AudioEffect::AudioEffect(audioMasterCallback hostCallback, VstInt32 numPrograms, VstInt32 numParams)
    : sampleRate(44100.0f), editor(nullptr), hostCallback(hostCallback), numPrograms(numPrograms), numParams(numParams),
      currentProgram(0), blockSize(1024)
{
    // Every byte the host may read and that is not named below stays zero.
    std::memset(&effectRecord, 0, sizeof effectRecord);
    effectRecord.magic = kEffectMagic;
    effectRecord.dispatcher = dispatchEffectClass;
    effectRecord.process = processClass;
    effectRecord.setParameter = setParameterClass;
    effectRecord.getParameter = getParameterClass;
    effectRecord.numPrograms = numPrograms;
    effectRecord.numParams = numParams;
    // One input and two outputs by default; setNumInputs and setNumOutputs change them.
    effectRecord.numInputs = 1;
    effectRecord.numOutputs = 2;
    effectRecord.ioRatio = 1.0f;
    effectRecord.object = this;
    // The default ID, which setUniqueID replaces.
    effectRecord.uniqueID = vstFourCC('N', 'o', 'E', 'f');
    effectRecord.version = 1;
    // The replacing entry is filled in, but effFlagsCanReplacing stays clear until
    // canProcessReplacing(true).
    effectRecord.processReplacing = processClassReplacing;
}

AudioEffect::~AudioEffect()
{
    // Deletes whichever editor setEditor stored last.
    delete editor;
}

void AudioEffect::setParameter(VstInt32, float) { }
float AudioEffect::getParameter(VstInt32)
{
    return 0.0f;
}
void AudioEffect::processReplacing(float**, float**, VstInt32) { }

namespace {
// One bit per opcode in a 32-bit mask; dispatcher refuses any opcode above 24 before calling this,
// so the shift stays in range.
constexpr uint32_t bit(VstInt32 opcode)
{
    return uint32_t{1} << opcode;
}

// Opcodes whose ptr is a text buffer or a record: a null one gets 0 and no call.
constexpr uint32_t kNeedsPointer = bit(effSetProgramName) | bit(effGetProgramName) | bit(effGetParamLabel) |
                                   bit(effGetParamDisplay) | bit(effGetParamName) | bit(effEditGetRect) |
                                   bit(effEditDraw) | bit(effGetChunk) | bit(effSetChunk);

// The meter reading as the host's integer; a reading that no integer holds is 0.
VstIntPtr vuAnswer(float vu)
{
    // A meter reading of 0.5 gives 16383.5, which truncates to 16383; NaN fails the < test and
    // infinity exceeds it, so both answer 0.
    double scaled = static_cast<double>(vu) * 32767.0;
    if (!(std::fabs(scaled) < 2147483648.0))
        return 0;
    return static_cast<VstInt32>(scaled);
}
}  // namespace

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // Any opcode past effSetChunk answers 0, effProcessEvents and effCanDo among them.
    if (opcode < 0 || opcode > effSetChunk)
        return 0;
    if ((kNeedsPointer & bit(opcode)) && !ptr)
        return 0;
    char* text = static_cast<char*>(ptr);

    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    case effSetProgram:
        // A program outside 0 to numPrograms - 1 is ignored, and the narrowing cast happens only
        // after the check.
        if (value >= 0 && value < numPrograms)
            setProgram(static_cast<VstInt32>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        setProgramName(text);
        return 0;
    case effGetProgramName:
        getProgramName(text);
        return 0;
    case effGetParamLabel:
        getParameterLabel(index, text);
        return 0;
    case effGetParamDisplay:
        getParameterDisplay(index, text);
        return 0;
    case effGetParamName:
        getParameterName(index, text);
        return 0;
    case effGetVu:
        return vuAnswer(getVu());
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<VstInt32>(value));
        return 0;
    case effMainsChanged:
        // Only 0 suspends; any other value resumes.
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case effIdentify:
        return vstFourCC('N', 'v', 'E', 'f');
    case effGetChunk:
        // A nonzero index reaches getChunk and setChunk as true.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default:
        break;
    }

    // The editor opcodes: nothing is called while there is no editor.
    if (!editor)
        return 0;
    // The base editor's getRect nulls the rectangle and answers 0; a subclass supplies the real
    // size.
    switch (opcode) {
    case effEditGetRect:
        return editor->getRect(static_cast<ERect**>(ptr));
    case effEditOpen:
        return editor->open(ptr);
    case effEditClose:
        editor->close();
        return 0;
    case effEditDraw:
        editor->draw(static_cast<ERect*>(ptr));
        return 0;
    case effEditMouse:
        return editor->mouse(index, static_cast<VstInt32>(value));
    case effEditKey:
        return editor->key(static_cast<VstInt32>(value));
    case effEditIdle:
        editor->idle();
        return 0;
    case effEditTop:
        editor->top();
        return 0;
    case effEditSleep:
        editor->sleep();
        return 0;
    default:
        return 0;
    }
}

void AudioEffect::open() { }
void AudioEffect::close() { }

VstInt32 AudioEffect::getProgram()
{
    return currentProgram;
}
void AudioEffect::setProgram(VstInt32 program)
{
    // Stores unchecked; the host's path already went through dispatcher's range check.
    currentProgram = program;
}
void AudioEffect::setProgramName(char* name)
{
    // The base has no names: each text query answers an empty string, and the null test covers
    // callers that bypass dispatcher.
    if (name)
        name[0] = 0;
}
void AudioEffect::getProgramName(char* name)
{
    if (name)
        name[0] = 0;
}
void AudioEffect::getParameterLabel(VstInt32, char* label)
{
    if (label)
        label[0] = 0;
}
void AudioEffect::getParameterDisplay(VstInt32, char* text)
{
    if (text)
        text[0] = 0;
}
void AudioEffect::getParameterName(VstInt32, char* text)
{
    if (text)
        text[0] = 0;
}
float AudioEffect::getVu()
{
    return 0.0f;
}
VstInt32 AudioEffect::getChunk(void**, bool)
{
    return 0;
}
VstInt32 AudioEffect::setChunk(void*, VstInt32, bool)
{
    return 0;
}
void AudioEffect::setSampleRate(float sampleRate)
{
    // The rate is stored as given, with no check on its value.
    this->sampleRate = sampleRate;
}
void AudioEffect::setBlockSize(VstInt32 blockSize)
{
    this->blockSize = blockSize;
}
void AudioEffect::suspend() { }
void AudioEffect::resume() { }

void AudioEffect::setUniqueID(VstInt32 uniqueID)
{
    effectRecord.uniqueID = uniqueID;
}
void AudioEffect::setNumInputs(VstInt32 inputs)
{
    effectRecord.numInputs = inputs;
}
void AudioEffect::setNumOutputs(VstInt32 outputs)
{
    effectRecord.numOutputs = outputs;
}
void AudioEffect::hasVu(bool state)
{
    setFlag(effFlagsHasVu, state);
}
void AudioEffect::hasClip(bool state)
{
    setFlag(effFlagsHasClip, state);
}
void AudioEffect::canMono(bool state)
{
    setFlag(effFlagsCanMono, state);
}
void AudioEffect::canProcessReplacing(bool state)
{
    setFlag(effFlagsCanReplacing, state);
}
void AudioEffect::programsAreChunks(bool state)
{
    setFlag(effFlagsProgramChunks, state);
}
void AudioEffect::setRealtimeQualities(VstInt32 qualities)
{
    effectRecord.realQualities = qualities;
}
void AudioEffect::setOfflineQualities(VstInt32 qualities)
{
    effectRecord.offQualities = qualities;
}
void AudioEffect::setInitialDelay(VstInt32 delay)
{
    effectRecord.initialDelay = delay;
}

float AudioEffect::getSampleRate()
{
    return sampleRate;
}
VstInt32 AudioEffect::getBlockSize()
{
    return blockSize;
}

void AudioEffect::setEditor(AEffEditor* editor)
{
    // The flag follows the pointer, so passing nullptr also tells the host there is no editor.
    this->editor = editor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

void AudioEffect::setFlag(VstInt32 flag, bool state)
{
    // ~flag clears only the given bit and leaves every other flag as it was.
    if (state)
        effectRecord.flags |= flag;
    else
        effectRecord.flags &= ~flag;
}
