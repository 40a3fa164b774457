// What a host gets back through the record's dispatcher, from both layers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/frame/test_effect.h"
#include "tests/host/test_host.h"

namespace {

using testhost::dispatch;

// A scratch buffer for opcodes that need a pointer; null when the case wants one.
struct Call {
    // The opcode is sent as it stands, so the cases can also carry numbers that no named opcode
    // has, such as 77, -1 or 1000.
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    // The dispatcher's float argument; for example, the effSetSampleRate route case passes 96000
    // here and expects it logged, while value stays 0.
    float opt;
    // When true, ptr is a 256-byte stack buffer pre-filled with a short text; when false, ptr is
    // null. The opcodes that read text therefore see a real string.
    bool withBuffer;
};

// One call and the exact integer the host must get back from it; what names the case in failure
// messages.
struct AnswerCase {
    const char* what;
    Call call;
    VstIntPtr answer;
};

// Each case runs on a fresh BareEffect, so nothing set by one opcode can change another opcode's
// answer. Only the returned value is checked. Besides plain zeros, the table fixes several
// non-zero answers: effCanBeAutomated 1, effGetNumProgramCategories 1, both connect opcodes 1,
// effSetBlockSizeAndSampleRate 1, effKeysRequired 1, effGetVstVersion 2300 and
// effGetCurrentMidiProgram -1. effSetTotalSampleToProcess echoes its value, 4410.
TEST(Dispatcher, DefaultAnswersOfBothLayers)
{
    // Opcodes 77, -1 and 1000 fall outside the named set and must answer 0 even with a buffer and
    // non-zero arguments. The identify answer is compared as the literal it is.
    const std::vector<AnswerCase> cases = {
        {"effOpen", {effOpen, 0, 0, 0, false}, 0},
        {"effGetProgram", {effGetProgram, 0, 0, 0, false}, 0},
        {"effGetVu", {effGetVu, 0, 0, 0, false}, 0},
        {"effIdentify", {effIdentify, 0, 0, 0, false}, 0x4E764566},
        {"effGetChunk", {effGetChunk, 0, 0, 0, true}, 0},
        {"effSetChunk", {effSetChunk, 0, 16, 0, true}, 0},
        {"effEditGetRect without editor", {effEditGetRect, 0, 0, 0, true}, 0},
        {"effEditOpen without editor", {effEditOpen, 0, 0, 0, true}, 0},
        {"effEditMouse without editor", {effEditMouse, 3, 4, 0, false}, 0},
        {"effEditKey without editor", {effEditKey, 0, 65, 0, false}, 0},
        {"effProcessEvents", {effProcessEvents, 0, 0, 0, true}, 0},
        {"effCanBeAutomated", {effCanBeAutomated, 17, 0, 0, false}, 1},
        {"effString2Parameter", {effString2Parameter, 0, 0, 0, true}, 0},
        {"effGetNumProgramCategories", {effGetNumProgramCategories, 0, 0, 0, false}, 1},
        {"effGetProgramNameIndexed", {effGetProgramNameIndexed, 0, 0, 0, true}, 0},
        {"effCopyProgram", {effCopyProgram, 1, 0, 0, false}, 0},
        {"effConnectInput", {effConnectInput, 7, 0, 0, false}, 1},
        {"effConnectOutput", {effConnectOutput, 1, 1, 0, false}, 1},
        {"effGetInputProperties", {effGetInputProperties, 0, 0, 0, true}, 0},
        {"effGetPlugCategory", {effGetPlugCategory, 0, 0, 0, false}, kPlugCategUnknown},
        {"effGetCurrentPosition", {effGetCurrentPosition, 0, 0, 0, false}, 0},
        {"effGetDestinationBuffer", {effGetDestinationBuffer, 0, 0, 0, false}, 0},
        {"effOfflineRun", {effOfflineRun, 0, 1, 0, true}, 0},
        {"effSetBlockSizeAndSampleRate", {effSetBlockSizeAndSampleRate, 0, 512, 48000, false}, 1},
        {"effSetBypass", {effSetBypass, 0, 1, 0, false}, 0},
        {"effGetEffectName", {effGetEffectName, 0, 0, 0, true}, 0},
        {"effGetVendorString", {effGetVendorString, 0, 0, 0, true}, 0},
        {"effGetVendorVersion", {effGetVendorVersion, 0, 0, 0, false}, 0},
        {"effVendorSpecific", {effVendorSpecific, 1, 2, 0, true}, 0},
        {"effCanDo", {effCanDo, 0, 0, 0, true}, 0},
        {"effGetTailSize", {effGetTailSize, 0, 0, 0, false}, 0},
        {"effIdle", {effIdle, 0, 0, 0, false}, 0},
        {"effGetIcon", {effGetIcon, 0, 0, 0, false}, 0},
        {"effKeysRequired, inverted", {effKeysRequired, 0, 0, 0, false}, 1},
        {"effGetVstVersion", {effGetVstVersion, 0, 0, 0, false}, 2300},
        {"effEditKeyDown without editor", {effEditKeyDown, 65, 3, 0, false}, 0},
        {"effEditKeyUp without editor", {effEditKeyUp, 65, 3, 0, false}, 0},
        {"effSetEditKnobMode without editor", {effSetEditKnobMode, 0, 2, 0, false}, 0},
        {"effGetMidiProgramName", {effGetMidiProgramName, 0, 0, 0, true}, 0},
        {"effGetCurrentMidiProgram", {effGetCurrentMidiProgram, 0, 0, 0, true}, -1},
        {"effHasMidiProgramsChanged", {effHasMidiProgramsChanged, 0, 0, 0, false}, 0},
        {"effBeginSetProgram", {effBeginSetProgram, 0, 0, 0, false}, 0},
        {"effShellGetNextPlugin", {effShellGetNextPlugin, 0, 0, 0, true}, 0},
        {"effStartProcess", {effStartProcess, 0, 0, 0, false}, 0},
        {"effSetTotalSampleToProcess", {effSetTotalSampleToProcess, 0, 4410, 0, false}, 4410},
        {"effSetPanLaw", {effSetPanLaw, 0, 1, 0.5f, false}, 0},
        {"effBeginLoadProgram", {effBeginLoadProgram, 0, 0, 0, true}, 0},
        {"opcode 77", {77, 0, 0, 0, true}, 0},
        {"opcode -1", {-1, 0, 0, 0, true}, 0},
        {"opcode 1000", {1000, 1, 1, 1, true}, 0},
    };
    for (const AnswerCase& c : cases) {
        BareEffect effect(nullptr);
        // The text is one of the plug-in capability words, plugCanDos[16], so the effCanDo case
        // shows that this layer answers 0 even for a word it could recognise.
        char buffer[256] = "2in2out";
        void* ptr = c.call.withBuffer ? buffer : nullptr;
        // testhost::dispatch takes opcode, index, value, ptr and opt in that order. The record
        // comes from getAeffect, so the call goes through the same entry point a host uses.
        EXPECT_EQ(dispatch(effect.getAeffect(), c.call.opcode, c.call.index, c.call.value, ptr, c.call.opt), c.answer)
            << c.what;
    }
}

// Like AnswerCase, plus the exact sequence of operation calls that LoggingEffect must record; an
// empty log means the opcode must not reach any operation.
struct RouteCase {
    const char* what;
    Call call;
    VstIntPtr answer;
    std::vector<std::string> log;
};

// Each case checks both how the opcode's arguments are reshaped into the operation's arguments and
// what comes back. For example, effGetProgramNameIndexed with index 5 and value 3 is logged as "3
// 5", so value comes first. effOfflineNotify with index 1 and value 3 likewise logs "3 1".
// effSetChunk logs the byte count 40 from value, then index 0. effConnectOutput's value 9 and
// effSetBypass's value 2 both arrive as 1, so those values are reduced to a flag. effMainsChanged
// gives suspend for 0 and resume for any non-zero value, here 5.
TEST(Dispatcher, OpcodesReachTheirOperationWithTheirArguments)
{
    // The effSetProgram cases bound the index: 3 reaches setProgram, but 4 and -1 give an empty
    // log. 4 is labelled as the program count, so only 0 to 3 are passed on.
    const std::vector<RouteCase> cases = {
        {"effOpen", {effOpen, 0, 0, 0, false}, 0, {"open"}},
        {"effSetProgram in range", {effSetProgram, 0, 3, 0, false}, 0, {"setProgram 3"}},
        {"effSetProgram at numPrograms", {effSetProgram, 0, 4, 0, false}, 0, {}},
        {"effSetProgram negative", {effSetProgram, 0, -1, 0, false}, 0, {}},
        {"effSetProgramName", {effSetProgramName, 0, 0, 0, true}, 0, {"setProgramName Hall"}},
        {"effGetProgramName", {effGetProgramName, 0, 0, 0, true}, 0, {"getProgramName"}},
        {"effGetParamLabel", {effGetParamLabel, 2, 0, 0, true}, 0, {"getParameterLabel 2"}},
        {"effGetParamDisplay", {effGetParamDisplay, 1, 0, 0, true}, 0, {"getParameterDisplay 1"}},
        {"effGetParamName", {effGetParamName, 0, 0, 0, true}, 0, {"getParameterName 0"}},
        {"effSetSampleRate takes opt", {effSetSampleRate, 0, 0, 96000, false}, 0, {"setSampleRate 96000"}},
        {"effSetBlockSize takes value", {effSetBlockSize, 0, 256, 0, false}, 0, {"setBlockSize 256"}},
        {"effMainsChanged 0", {effMainsChanged, 0, 0, 0, false}, 0, {"suspend"}},
        {"effMainsChanged 5", {effMainsChanged, 0, 5, 0, false}, 0, {"resume"}},
        {"effGetChunk preset", {effGetChunk, 1, 0, 0, true}, 321, {"getChunk 1"}},
        {"effSetChunk bank", {effSetChunk, 0, 40, 0, true}, 1, {"setChunk 40 0"}},
        {"effCanBeAutomated", {effCanBeAutomated, 2, 0, 0, false}, 0, {"canParameterBeAutomated 2"}},
        {"effString2Parameter", {effString2Parameter, 5, 0, 0, true}, 1, {"string2parameter 5 Hall"}},
        {"effGetProgramNameIndexed: value is the category",
         {effGetProgramNameIndexed, 5, 3, 0, true},
         1,
         {"getProgramNameIndexed 3 5"}},
        {"effCopyProgram", {effCopyProgram, 6, 0, 0, false}, 1, {"copyProgram 6"}},
        {"effConnectInput", {effConnectInput, 1, 0, 0, false}, 1, {"inputConnected 1 0"}},
        {"effConnectOutput", {effConnectOutput, 0, 9, 0, false}, 1, {"outputConnected 0 1"}},
        {"effOfflineNotify", {effOfflineNotify, 1, 3, 0, true}, 1, {"offlineNotify 3 1"}},
        {"effSetBypass", {effSetBypass, 0, 2, 0, false}, 1, {"setBypass 1"}},
        {"effGetEffectName", {effGetEffectName, 0, 0, 0, true}, 1, {"getEffectName"}},
        {"effVendorSpecific", {effVendorSpecific, 7, 8, 0.5f, true}, 99, {"vendorSpecific 7 8 0.5"}},
        {"effCanDo", {effCanDo, 0, 0, 0, true}, -1, {"canDo Hall"}},
        {"effSetViewPosition", {effSetViewPosition, 10, 20, 0, false}, 1, {"setViewPosition 10 20"}},
        {"effGetMidiProgramName", {effGetMidiProgramName, 9, 0, 0, true}, 5, {"getMidiProgramName 9"}},
        {"effShellGetNextPlugin", {effShellGetNextPlugin, 0, 0, 0, true}, 0x41424344, {"getNextShellPlugin"}},
        {"effSetPanLaw", {effSetPanLaw, 0, 1, 0.75f, false}, 1, {"setPanLaw 1 0.75"}},
    };
    for (const RouteCase& c : cases) {
        LoggingEffect effect(nullptr);
        // Every text-taking opcode sees "Hall", which is why setProgramName, string2parameter and
        // canDo log that word.
        char buffer[256] = "Hall";
        void* ptr = c.call.withBuffer ? buffer : nullptr;
        EXPECT_EQ(dispatch(effect.getAeffect(), c.call.opcode, c.call.index, c.call.value, ptr, c.call.opt), c.answer)
            << c.what;
        // The whole vector is compared, so an extra or repeated operation call fails the case as
        // surely as a missing one.
        EXPECT_EQ(effect.log, c.log) << c.what;
    }
}

// The effect is built with four programs. After a valid set, three out-of-range requests must each
// be ignored rather than clamped, so program 3 survives them all.
TEST(Dispatcher, ProgramOpcodesKeepCurrentProgramInRange)
{
    BareEffect effect(nullptr, 4);
    AEffect* record = effect.getAeffect();
    dispatch(record, effSetProgram, 0, 3);
    EXPECT_EQ(dispatch(record, effGetProgram), 3);
    dispatch(record, effSetProgram, 0, 4);
    dispatch(record, effSetProgram, 0, -1);
    // With a 64-bit VstIntPtr this is 2 to the 62nd, whose low 32 bits are all 0. An index
    // narrowed to 32 bits before the range check would land on program 0 and change the current
    // program; with a 32-bit VstIntPtr it is 2 to the 30th.
    dispatch(record, effSetProgram, 0, VstIntPtr{1} << (sizeof(VstIntPtr) * 8 - 2));  // beyond any program
    EXPECT_EQ(dispatch(record, effGetProgram), 3);
}

// The effect's float VU is multiplied by 32767 and truncated toward zero. For example, 0.5 gives
// 16383.5 and so 16383, and -0.5 gives -16383. A product too large to represent, from 1e30, and
// NaN both come back as 0.
TEST(Dispatcher, VuIsScaledTo32767AndTruncated)
{
    const std::vector<std::pair<float, VstIntPtr>> cases = {
        {0.5f, 16383}, {1.0f, 32767}, {-0.5f, -16383}, {0.0f, 0}, {1e30f, 0}, {NAN, 0},
    };
    // A fresh LoggingEffect per case with only its vu field set, so each answer depends on that
    // one number.
    for (const auto& [vu, answer] : cases) {
        LoggingEffect effect(nullptr);
        effect.vu = vu;
        EXPECT_EQ(dispatch(effect.getAeffect(), effGetVu), answer) << vu;
    }
}

// The combined opcode answers 1 and stores 512 and 48000 directly. The empty log shows that
// neither setBlockSize nor setSampleRate was called to do it.
TEST(Dispatcher, BlockSizeAndSampleRateAreStoredWithoutTheSetters)
{
    LoggingEffect effect(nullptr);
    EXPECT_EQ(dispatch(effect.getAeffect(), effSetBlockSizeAndSampleRate, 0, 512, nullptr, 48000), 1);
    EXPECT_EQ(effect.getBlockSize(), 512);
    EXPECT_EQ(effect.getSampleRate(), 48000.0f);
    EXPECT_TRUE(effect.log.empty());
}

// value carries the address of the input pointer and ptr the address of the output pointer. Both
// start non-null so the test can see that the dispatcher overwrote them with null and answered 0.
TEST(Dispatcher, SpeakerArrangementQuestionLeavesBothPointersNull)
{
    BareEffect effect(nullptr);
    VstSpeakerArrangement dummy{};
    VstSpeakerArrangement* input = &dummy;
    VstSpeakerArrangement* output = &dummy;
    EXPECT_EQ(dispatch(effect.getAeffect(), effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output),
              0);
    EXPECT_EQ(input, nullptr);
    EXPECT_EQ(output, nullptr);
}

// The input record travels through value cast to an integer and the output record through ptr; the
// logged channel counts 1 and 2 show which went where.
TEST(Dispatcher, SetSpeakerArrangementTakesInputFromValueAndOutputFromPtr)
{
    LoggingEffect effect(nullptr);
    VstSpeakerArrangement input{};
    VstSpeakerArrangement output{};
    input.numChannels = 1;
    output.numChannels = 2;
    EXPECT_EQ(dispatch(effect.getAeffect(), effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output),
              1);
    EXPECT_EQ(effect.log, std::vector<std::string>{"setSpeakerArrangement 1 2"});
}

// The events record in ptr reaches processEvents intact, as its count of 2 shows; the dispatcher
// passes on processEvents' answer of 1.
TEST(Dispatcher, EventsReachProcessEvents)
{
    LoggingEffect effect(nullptr);
    VstEvents events{};
    events.numEvents = 2;
    EXPECT_EQ(dispatch(effect.getAeffect(), effProcessEvents, 0, 0, &events), 1);
    EXPECT_EQ(effect.log, std::vector<std::string>{"processEvents 2"});
}

// A host that passes no buffer or record where one is expected gets 0, and the
// effect is not called at all.
TEST(Dispatcher, NullPointerWhereARecordOrTextIsExpectedIsAnswered0)
{
    // Every opcode here needs a pointer in ptr. Editor opcodes are included, which is why each
    // case attaches a TestEditor and checks that it was never called.
    const std::vector<VstInt32> opcodes = {
        effSetProgramName,
        effGetProgramName,
        effGetParamLabel,
        effGetParamDisplay,
        effGetParamName,
        effEditGetRect,
        effEditDraw,
        effGetChunk,
        effSetChunk,
        effProcessEvents,
        effString2Parameter,
        effGetProgramNameIndexed,
        effGetInputProperties,
        effGetOutputProperties,
        effOfflineNotify,
        effOfflinePrepare,
        effOfflineRun,
        effProcessVarIo,
        effSetSpeakerArrangement,
        effGetEffectName,
        effGetErrorText,
        effGetVendorString,
        effGetProductString,
        effCanDo,
        effGetParameterProperties,
        effGetMidiProgramName,
        effGetCurrentMidiProgram,
        effGetMidiProgramCategory,
        effGetMidiKeyName,
        effGetSpeakerArrangement,
        effShellGetNextPlugin,
        effBeginLoadBank,
        effBeginLoadProgram,
    };
    for (VstInt32 opcode : opcodes) {
        LoggingEffect effect(nullptr);
        // The editor is not deleted here; the effect destroys it along with itself, as
        // DestroyedWithItsEffect checks.
        auto* editor = new TestEditor(&effect);
        VstSpeakerArrangement arrangement{};
        // value carries a valid record and index is 1, so the only thing missing is ptr. This
        // holds also for the speaker opcodes, which read a record from value as well.
        EXPECT_EQ(dispatch(effect.getAeffect(), opcode, 1, reinterpret_cast<VstIntPtr>(&arrangement), nullptr, 0.0f), 0)
            << opcode;
        EXPECT_TRUE(effect.log.empty()) << opcode;
        // A zero call count shows that a null ptr stops effEditGetRect and effEditDraw before they
        // reach the editor, not just before the effect.
        EXPECT_EQ(editor->calls, 0) << opcode;
    }
    // The speaker opcodes also carry a record in value.
    for (VstInt32 opcode : {effSetSpeakerArrangement, effGetSpeakerArrangement}) {
        LoggingEffect effect(nullptr);
        VstSpeakerArrangement* output = nullptr;
        VstSpeakerArrangement arrangement{};
        // The get opcode expects ptr to point at an output pointer, while the set opcode expects
        // ptr to point at the output record itself.
        void* ptr = opcode == effGetSpeakerArrangement ? static_cast<void*>(&output) : static_cast<void*>(&arrangement);
        EXPECT_EQ(dispatch(effect.getAeffect(), opcode, 0, 0, ptr), 0) << opcode;
        EXPECT_TRUE(effect.log.empty()) << opcode;
    }
}

// The editor registers with the effect on construction, so the record's editor opcodes reach it
// with no further setup.
TEST(Dispatcher, EditorOpcodesReachTheEditor)
{
    BareEffect effect(nullptr);
    auto* editor = new TestEditor(&effect);
    AEffect* record = effect.getAeffect();
    int window = 0;

    // The window handle in ptr is handed to the editor unchanged, yet the answer to the host is
    // still 0.
    EXPECT_EQ(dispatch(record, effEditOpen, 0, 0, &window), 0);
    EXPECT_EQ(editor->window(), &window);

    // The rect pointer starts at a non-null junk address so the check below can tell that it was
    // written. The null it receives comes from the editor's getRect.
    ERect* rect = reinterpret_cast<ERect*>(&window);
    // effEditGetRect is given the address of the pointer, not a rect, since the editor fills in a
    // pointer.
    EXPECT_EQ(dispatch(record, effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);

    EXPECT_EQ(dispatch(record, effEditMouse, 1, 2), 0);
    EXPECT_EQ(dispatch(record, effEditKey, 0, 65), 0);
    EXPECT_EQ(dispatch(record, effSetEditKnobMode, 0, 2), 0);
    EXPECT_EQ(dispatch(record, effEditClose), 0);
}

// index becomes the key's character and the low byte of value becomes its virtual code. For
// example, 0x0103 gives 3 and 0x01FF gives 0xFF, so bits above the byte are dropped. opt becomes
// the modifier by truncation: 2.9 gives 2 and -2.9 gives -2, stored as 0xFE. 260 wraps to 4, while
// NaN and 1e20 give 0. The dispatcher returns the editor's answer, 7 for key down and 8 for key up
// here.
TEST(Dispatcher, KeyOpcodesBuildTheKeyCode)
{
    struct KeyCase {
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr value;
        float opt;
        VstIntPtr answer;
        VstInt32 character;
        unsigned char virt;
        unsigned char modifier;
    };
    const std::vector<KeyCase> cases = {
        {effEditKeyDown, 65, 0x0103, 2.9f, 7, 65, 3, 2}, {effEditKeyUp, 97, 0x01FF, 0.0f, 8, 97, 0xFF, 0},
        {effEditKeyDown, -1, 0, -2.9f, 7, -1, 0, 0xFE},  {effEditKeyDown, 0, 0, 260.0f, 7, 0, 0, 4},
        {effEditKeyDown, 0, 0, NAN, 7, 0, 0, 0},         {effEditKeyDown, 0, 0, 1e20f, 7, 0, 0, 0},
    };
    for (const KeyCase& c : cases) {
        BareEffect effect(nullptr);
        auto* editor = new TestEditor(&effect);
        EXPECT_EQ(dispatch(effect.getAeffect(), c.opcode, c.index, c.value, nullptr, c.opt), c.answer);
        EXPECT_EQ(editor->lastKey.character, c.character) << c.opt;
        EXPECT_EQ(editor->lastKey.virt, c.virt) << c.opt;
        EXPECT_EQ(editor->lastKey.modifier, c.modifier) << c.opt;
    }
}

// The answer is read from the flag at each call rather than fixed at construction, so it follows
// isSynth both ways on the same effect.
TEST(Dispatcher, PlugCategoryFollowsTheSynthFlag)
{
    BareEffect effect(nullptr);
    effect.isSynth(true);
    EXPECT_EQ(dispatch(effect.getAeffect(), effGetPlugCategory), kPlugCategSynth);
    effect.isSynth(false);
    EXPECT_EQ(dispatch(effect.getAeffect(), effGetPlugCategory), kPlugCategUnknown);
}

// The capability words are looked up by position, so these spot checks fix the order of each
// table. The range loops confirm that no entry in either array is null.
TEST(Capabilities, TablesHoldTheInterfaceVocabularyInOrder)
{
    EXPECT_STREQ(hostCanDos[0], "sendVstEvents");
    EXPECT_STREQ(hostCanDos[6], "reportConnectionChanges");
    EXPECT_STREQ(hostCanDos[16], "startStopProcess");
    EXPECT_STREQ(plugCanDos[0], "sendVstEvents");
    EXPECT_STREQ(plugCanDos[7], "plugAsChannelInsert");
    EXPECT_STREQ(plugCanDos[16], "2in2out");
    EXPECT_STREQ(plugCanDos[25], "bypass");
    for (const char* text : hostCanDos)
        EXPECT_NE(text, nullptr);
    for (const char* text : plugCanDos)
        EXPECT_NE(text, nullptr);
}

}  // namespace
