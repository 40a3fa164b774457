// The effect record a host reads after construction, the trampolines behind its
// function pointers and the flag setters.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#include "frame/trampolines.h"
#include "tests/frame/test_effect.h"
#include "tests/host/test_host.h"

namespace {

// Byte range of one AEffect member, used to mark which bytes of the record carry a value.
struct Field {
    size_t offset;
    size_t size;
};

// Builds a Field from a member name with offsetof and sizeof, so the list below follows the
// AEffect layout without hand-written offsets.
#define FIELD(name)                                                                                                    \
    Field                                                                                                              \
    {                                                                                                                  \
        offsetof(AEffect, name), sizeof(AEffect::name)                                                                 \
    }

// Runs no host calls and checks every value construction writes into the record. A second pass
// over the raw bytes checks that everything else is zero.
TEST(EffectRecord, AfterConstructionHoldsTheDefaultsAndZeroElsewhere)
{
    testhost::RecordingHost host;
    BareEffect effect(host.callback(), 10, 18);
    const AEffect& record = *effect.getAeffect();

    EXPECT_EQ(record.magic, 0x56737450);
    EXPECT_EQ(record.dispatcher, &dispatchEffectClass);
    EXPECT_EQ(record.process, &processClass);
    EXPECT_EQ(record.setParameter, &setParameterClass);
    EXPECT_EQ(record.getParameter, &getParameterClass);
    EXPECT_EQ(record.numPrograms, 10);
    EXPECT_EQ(record.numParams, 18);
    EXPECT_EQ(record.numInputs, 1);
    EXPECT_EQ(record.numOutputs, 2);
    EXPECT_EQ(record.flags, 0);
    EXPECT_EQ(record.ioRatio, 1.0f);
    EXPECT_EQ(record.object, static_cast<AudioEffect*>(&effect));
    EXPECT_EQ(record.uniqueID, 0x4E6F4566);
    EXPECT_EQ(record.version, 1);
    EXPECT_EQ(record.processReplacing, &processClassReplacing);

    // Every byte outside the fields that carry a value above is zero: the
    // reserved fields, the padding and the whole future block.
    const std::vector<Field> valued = {
        FIELD(magic),       FIELD(dispatcher), FIELD(process),   FIELD(setParameter),     FIELD(getParameter),
        FIELD(numPrograms), FIELD(numParams),  FIELD(numInputs), FIELD(numOutputs),       FIELD(ioRatio),
        FIELD(object),      FIELD(uniqueID),   FIELD(version),   FIELD(processReplacing),
    };
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&record);
    // A byte counts as valued if it lies in any listed field's half-open range [offset, offset +
    // size). For example, a 4-byte field at offset 8 covers bytes 8 to 11. Every unmarked byte
    // must be zero.
    for (size_t i = 0; i < sizeof(AEffect); ++i) {
        bool inValuedField = false;
        for (const Field& f : valued)
            inValuedField |= i >= f.offset && i < f.offset + f.size;
        if (!inValuedField) {
            EXPECT_EQ(bytes[i], 0) << "byte " << i;
        }
    }

    // Construction defaults not held in the record: 44100 Hz, 1024 frames per block, program 0, no
    // editor, and the given host callback.
    EXPECT_EQ(effect.storedSampleRate(), 44100.0f);
    EXPECT_EQ(effect.storedBlockSize(), 1024);
    EXPECT_EQ(effect.storedProgram(), 0);
    EXPECT_EQ(effect.storedEditor(), nullptr);
    EXPECT_EQ(effect.storedCallback(), host.callback());
    EXPECT_TRUE(host.calls().empty()) << "construction must not call the host";
}

// With no host, each function pointer in the record must reach the object's override. The log
// shows that the arguments pass through in order.
TEST(EffectRecord, TrampolinesReachTheObjectThroughTheRecord)
{
    LoggingEffect effect(nullptr);
    AEffect* record = effect.getAeffect();
    float* channels[2] = {nullptr, nullptr};

    record->setParameter(record, 3, 0.5f);
    // LoggingEffect answers a quarter of the index, so index 2 gives 0.5. That proves the
    // override's value came back through the trampoline.
    EXPECT_EQ(record->getParameter(record, 2), 0.5f);
    record->process(record, channels, channels, 64);
    record->processReplacing(record, channels, channels, 32);
    // LoggingEffect does not log effGetProgram, so the log below holds only the four trampoline
    // calls. The answer is the initial program, 0.
    EXPECT_EQ(record->dispatcher(record, effGetProgram, 0, 0, nullptr, 0.0f), 0);

    EXPECT_EQ(effect.log,
              (std::vector<std::string>{"setParameter 3 0.5", "getParameter 2", "process 64", "processReplacing 32"}));
}

// Every trampoline must accept a null record: dispatch and getParameter answer zero, and the
// others simply return.
TEST(EffectRecord, TrampolinesIgnoreANullRecord)
{
    float* channels[2] = {nullptr, nullptr};
    EXPECT_EQ(dispatchEffectClass(nullptr, effClose, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(getParameterClass(nullptr, 0), 0.0f);
    setParameterClass(nullptr, 0, 1.0f);
    processClass(nullptr, channels, channels, 16);
    processClassReplacing(nullptr, channels, channels, 16);
}

// The effect and editor are on the heap because effClose destroys the effect, which destroys its
// editor. Dispatch answers 1, and close runs exactly once.
TEST(EffectRecord, CloseDestroysTheEffectAndItsEditor)
{
    const TestCounts before = testCounts();
    auto* effect = new LoggingEffect(nullptr);
    new TestEditor(effect);
    AEffect* record = effect->getAeffect();

    EXPECT_EQ(record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(testCounts().closeCalls, before.closeCalls + 1);
    EXPECT_EQ(testCounts().effectsDestroyed, before.effectsDestroyed + 1);
    EXPECT_EQ(testCounts().editorsDestroyed, before.editorsDestroyed + 1);
}

// One flag setter paired with the single bit it is expected to own.
struct FlagCase {
    const char* name;
    std::function<void(AudioEffectX&, bool)> set;
    VstInt32 flag;
};

TEST(EffectRecord, EachFlagSetterTouchesOnlyItsBit)
{
    const std::vector<FlagCase> cases = {
        {"hasClip", [](AudioEffectX& e, bool s) { e.hasClip(s); }, effFlagsHasClip},
        {"hasVu", [](AudioEffectX& e, bool s) { e.hasVu(s); }, effFlagsHasVu},
        {"canMono", [](AudioEffectX& e, bool s) { e.canMono(s); }, effFlagsCanMono},
        {"canProcessReplacing", [](AudioEffectX& e, bool s) { e.canProcessReplacing(s); }, effFlagsCanReplacing},
        {"programsAreChunks", [](AudioEffectX& e, bool s) { e.programsAreChunks(s); }, effFlagsProgramChunks},
        {"isSynth", [](AudioEffectX& e, bool s) { e.isSynth(s); }, effFlagsIsSynth},
        {"noTail", [](AudioEffectX& e, bool s) { e.noTail(s); }, effFlagsNoSoundInStop},
        {"wantAsyncOperation", [](AudioEffectX& e, bool s) { e.wantAsyncOperation(s); }, effFlagsExtIsAsync},
        {"hasExternalBuffer", [](AudioEffectX& e, bool s) { e.hasExternalBuffer(s); }, effFlagsExtHasBuffer},
    };
    // Each case starts from a fresh effect whose flags are 0. Setting true must yield exactly the
    // case's bit. A bit that no setter owns, 0x4000, is then added, so clearing can be shown to
    // remove only the setter's own bit.
    for (const FlagCase& c : cases) {
        BareEffect effect(nullptr);
        AEffect* record = effect.getAeffect();
        c.set(effect, true);
        EXPECT_EQ(record->flags, c.flag) << c.name;
        record->flags |= 0x4000;  // a bit no setter owns
        c.set(effect, false);
        EXPECT_EQ(record->flags, 0x4000) << c.name;
    }
}

TEST(EffectRecord, SettersWriteTheirFields)
{
    BareEffect effect(nullptr);
    const AEffect& record = *effect.getAeffect();
    // The expected value puts the first character in the highest byte: 'Q' 0x51, 'm' 0x6D, 't'
    // 0x74 and 'w' 0x77 make 0x516D7477.
    effect.setUniqueID(vstFourCC('Q', 'm', 't', 'w'));
    effect.setNumInputs(2);
    effect.setNumOutputs(4);
    effect.setRealtimeQualities(5);
    effect.setOfflineQualities(6);
    effect.setInitialDelay(128);
    EXPECT_EQ(record.uniqueID, 0x516D7477);
    EXPECT_EQ(record.numInputs, 2);
    EXPECT_EQ(record.numOutputs, 4);
    EXPECT_EQ(record.realQualities, 5);
    EXPECT_EQ(record.offQualities, 6);
    EXPECT_EQ(record.initialDelay, 128);
}

// Constructing a TestEditor registers it with the effect and adds the editor flag to the flags
// already set, here canMono's.
TEST(EffectRecord, AnEditorRegistersAndSetsTheEditorFlag)
{
    BareEffect effect(nullptr);
    effect.canMono(true);
    auto* editor = new TestEditor(&effect);
    EXPECT_EQ(effect.storedEditor(), editor);
    EXPECT_EQ(effect.getEditor(), editor);
    EXPECT_EQ(editor->owner(), &effect);
    EXPECT_EQ(effect.getAeffect()->flags, effFlagsHasEditor | effFlagsCanMono);
}

}  // namespace
