/*
 * Implements the test effects and editor: a shared TestCounts block records constructions,
 * destructions and close calls across instances, and TestEditor registers with its effect when
 * built. LoggingEffect turns each operation it overrides into one text line in log. Tests compare
 * counts before and after an action and read the log to see which operations the frame reached and
 * with which arguments. Many LoggingEffect overrides answer fixed values, so a test can tell the
 * override ran rather than the frame's default.
 */
#include "tests/frame/test_effect.h"

#include <cstdio>
#include <cstring>

// A function-local static: one counter block per loaded library, kept across instances and tests.
TestCounts& testCounts()
{
    static TestCounts counts;
    return counts;
}

// Calls setEditor after AEffEditor has stored the effect. This is what makes an effect close
// destroy the editor, as the close tests count.
TestEditor::TestEditor(AudioEffect* effect) : AEffEditor(effect)
{
    effect->setEditor(this);
}
TestEditor::~TestEditor()
{
    ++testCounts().editorsDestroyed;
}

// Counts the call and keeps the frame's own answer for the rectangle.
VstInt32 TestEditor::getRect(ERect** rect)
{
    ++calls;
    return AEffEditor::getRect(rect);
}

void TestEditor::draw(ERect*)
{
    ++calls;
}

// The fixed answers 7 and 8 let a test tell which of key down and key up a dispatch reached.
VstInt32 TestEditor::onKeyDown(VstKeyCode& key)
{
    ++calls;
    lastKey = key;
    return 7;
}

VstInt32 TestEditor::onKeyUp(VstKeyCode& key)
{
    ++calls;
    lastKey = key;
    return 8;
}

BareEffect::BareEffect(audioMasterCallback hostCallback, VstInt32 programs, VstInt32 params)
    : AudioEffectX(hostCallback, programs, params)
{
    ++testCounts().effectsConstructed;
}

BareEffect::~BareEffect()
{
    ++testCounts().effectsDestroyed;
}

namespace {
// Every argument arrives as a double, so integers, floats and bools all print through %g. For
// example, "setParameter %g %g" with 3 and 0.5 gives "setParameter 3 0.5". Arguments the pattern
// does not name are ignored, and snprintf cuts the text at 127 characters.
std::string format(const char* pattern, double a = 0, double b = 0, double c = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}
}  // namespace

void LoggingEffect::setParameter(VstInt32 index, float value)
{
    // With hostCallCount set, it records how many host calls came before this one, letting a test
    // check the order of host calls around setParameter.
    if (hostCallCount)
        hostCallsBeforeSetParameter = hostCallCount();
    log.push_back(format("setParameter %g %g", index, value));
}
float LoggingEffect::getParameter(VstInt32 index)
{
    log.push_back(format("getParameter %g", index));
    return 0.25f * static_cast<float>(index);
}
void LoggingEffect::process(float**, float**, VstInt32 sampleFrames)
{
    log.push_back(format("process %g", sampleFrames));
}
void LoggingEffect::processReplacing(float**, float**, VstInt32 sampleFrames)
{
    log.push_back(format("processReplacing %g", sampleFrames));
}
void LoggingEffect::open()
{
    log.push_back("open");
}
void LoggingEffect::close()
{
    ++testCounts().closeCalls;
    log.push_back("close");
}
void LoggingEffect::setProgram(VstInt32 program)
{
    log.push_back(format("setProgram %g", program));
    // Logs the call, then passes it to the base so the stored program still changes. setSampleRate
    // and setBlockSize below do the same.
    BareEffect::setProgram(program);
}
void LoggingEffect::setProgramName(char* name)
{
    log.push_back("setProgramName " + std::string(name));
}
void LoggingEffect::getProgramName(char* name)
{
    log.push_back("getProgramName");
    // Writes a fixed name so a test can see that the text came from this override.
    std::strcpy(name, "Prog");
}
void LoggingEffect::getParameterLabel(VstInt32 index, char*)
{
    log.push_back(format("getParameterLabel %g", index));
}
void LoggingEffect::getParameterDisplay(VstInt32 index, char*)
{
    log.push_back(format("getParameterDisplay %g", index));
}
void LoggingEffect::getParameterName(VstInt32 index, char*)
{
    log.push_back(format("getParameterName %g", index));
}
float LoggingEffect::getVu()
{
    log.push_back("getVu");
    return vu;
}
VstInt32 LoggingEffect::getChunk(void**, bool isPreset)
{
    log.push_back(format("getChunk %g", isPreset));
    // The fixed answers 321 here and 1 in setChunk show that the override's value reached the
    // dispatcher's caller.
    return 321;
}
VstInt32 LoggingEffect::setChunk(void*, VstInt32 byteSize, bool isPreset)
{
    log.push_back(format("setChunk %g %g", byteSize, isPreset));
    return 1;
}
void LoggingEffect::setSampleRate(float sampleRate)
{
    log.push_back(format("setSampleRate %g", sampleRate));
    BareEffect::setSampleRate(sampleRate);
}
void LoggingEffect::setBlockSize(VstInt32 blockSize)
{
    log.push_back(format("setBlockSize %g", blockSize));
    BareEffect::setBlockSize(blockSize);
}
void LoggingEffect::suspend()
{
    log.push_back("suspend");
}
void LoggingEffect::resume()
{
    log.push_back("resume");
}

VstInt32 LoggingEffect::processEvents(VstEvents* events)
{
    // Reads numEvents, so the events pointer must not be null.
    log.push_back(format("processEvents %g", events->numEvents));
    return 1;
}
bool LoggingEffect::canParameterBeAutomated(VstInt32 index)
{
    log.push_back(format("canParameterBeAutomated %g", index));
    // Answers false only for index 2, so one test can see both answers.
    return index != 2;
}
bool LoggingEffect::string2parameter(VstInt32 index, char* text)
{
    log.push_back(format("string2parameter %g ", index) + text);
    return true;
}
bool LoggingEffect::getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text)
{
    log.push_back(format("getProgramNameIndexed %g %g", category, index));
    std::strcpy(text, "Indexed");
    return true;
}
bool LoggingEffect::copyProgram(VstInt32 destination)
{
    log.push_back(format("copyProgram %g", destination));
    return true;
}
void LoggingEffect::inputConnected(VstInt32 index, bool state)
{
    log.push_back(format("inputConnected %g %g", index, state));
}
void LoggingEffect::outputConnected(VstInt32 index, bool state)
{
    log.push_back(format("outputConnected %g %g", index, state));
}
bool LoggingEffect::offlineNotify(VstAudioFile*, VstInt32 numAudioFiles, bool start)
{
    log.push_back(format("offlineNotify %g %g", numAudioFiles, start));
    return true;
}
bool LoggingEffect::setSpeakerArrangement(VstSpeakerArrangement* pluginInput, VstSpeakerArrangement* pluginOutput)
{
    // Both arrangements are dereferenced, so neither may be null.
    log.push_back(format("setSpeakerArrangement %g %g", pluginInput->numChannels, pluginOutput->numChannels));
    return true;
}
bool LoggingEffect::setBypass(bool onOff)
{
    log.push_back(format("setBypass %g", onOff));
    return true;
}
bool LoggingEffect::getEffectName(char* name)
{
    log.push_back("getEffectName");
    std::strcpy(name, "Logger");
    return true;
}
VstIntPtr LoggingEffect::vendorSpecific(VstInt32 arg1, VstIntPtr arg2, void*, float floatArg)
{
    log.push_back(format("vendorSpecific %g %g %g", arg1, static_cast<double>(arg2), floatArg));
    return 99;
}
VstInt32 LoggingEffect::canDo(char* text)
{
    log.push_back("canDo " + std::string(text));
    // Answers -1 to every query, after logging the text.
    return -1;
}
bool LoggingEffect::setViewPosition(VstInt32 x, VstInt32 y)
{
    log.push_back(format("setViewPosition %g %g", x, y));
    return true;
}
VstInt32 LoggingEffect::getMidiProgramName(VstInt32 channel, MidiProgramName*)
{
    log.push_back(format("getMidiProgramName %g", channel));
    return 5;
}
VstInt32 LoggingEffect::getNextShellPlugin(char* name)
{
    log.push_back("getNextShellPlugin");
    // Empties the name and answers a fixed value that a test can recognise.
    name[0] = 0;
    return 0x41424344;
}
bool LoggingEffect::setPanLaw(VstInt32 type, float value)
{
    log.push_back(format("setPanLaw %g %g", type, value));
    return true;
}
