// The controller: the parameter list, texts both ways, programs through the
// program-change parameter and the program list, MIDI controller mapping.
#if defined(_WIN32)
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/parameters.h"
#include "engine/program.h"
#include "tests/host/loaded_plugin.h"
#include "tests/vst3/instance.h"
#include "vst3/classes.h"
#include "vst3/parameter_ids.h"

using namespace vst3;
using vst3test::Instance;
using vst3test::Stereo;

namespace {

// The format's, not the engine's table entry.
using vst3::ParameterInfo;

// Each test gets its own module and instance; plugin is built from module because members
// initialise in declaration order.
class Vst3Controller : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Construction cannot stop a test, so the checks sit in SetUp, whose failed ASSERT ends
        // the test.
        ASSERT_TRUE(module.ok()) << module.error();
        ASSERT_TRUE(plugin.ok());
    }
    std::string text(ParamID id, double value)
    {
        String128 string = {};
        // A failed call is recorded but the zeroed, empty string is still returned, so the
        // caller's comparison fails too.
        EXPECT_EQ(plugin.controller->getParamStringByValue(id, value, string), kResultOk);
        return vst3test::utf8(string);
    }
    vst3test::Module module{TARNWELL_VST3_BINARY};
    Instance plugin{module};
};

ParameterInfo infoAt(IEditController* controller, int32 index)
{
    // Zeroed so a failed call leaves a blank struct that the caller's checks reject.
    ParameterInfo info{};
    EXPECT_EQ(controller->getParameterInfo(index, info), kResultOk);
    return info;
}

TEST_F(Vst3Controller, ListsTheEighteenParametersInOrderThenItsOwn)
{
    const int32 count = plugin.controller->getParameterCount();
    // The engine's parameters, then bypass and program, three hidden helpers, then the engine
    // setting; with 18 engine parameters that is 24.
    ASSERT_EQ(count, kNumParams + 2 + 3 + 1);
    std::set<ParamID> ids;
    int bypasses = 0;
    for (int32 i = 0; i < count; ++i) {
        const ParameterInfo info = infoAt(plugin.controller, i);
        ids.insert(info.id);
        // Every ID keeps its top bit clear.
        EXPECT_LT(info.id, 0x80000000u);
        EXPECT_NE(info.title[0], 0) << i;
        EXPECT_EQ(info.unitId, kRootUnitId);
        // No parameter may be both automatable and read-only.
        EXPECT_FALSE((info.flags & ParameterInfo::kCanAutomate) && (info.flags & ParameterInfo::kIsReadOnly));
        // Every entry flagged as bypass is counted; the test allows exactly one.
        bypasses += (info.flags & ParameterInfo::kIsBypass) != 0;
        // Past the engine's parameters there is no table entry to compare with.
        if (i >= kNumParams)
            continue;
        SCOPED_TRACE(kParameters[i].name);
        // Engine parameters use their table index as ID, so ID i is kParameters[i].
        EXPECT_EQ(info.id, static_cast<ParamID>(i));
        EXPECT_EQ(vst3test::utf8(info.title), kParameters[i].name);
        // A null label in the table must show as empty units.
        EXPECT_EQ(vst3test::utf8(info.units), kParameters[i].label ? kParameters[i].label : "");
        // On/off parameters and the mode have one step, that is two values; every other engine
        // parameter is continuous, stepCount 0.
        const bool stepped = kParameters[i].display == DisplayKind::onOff || i == kMode;
        EXPECT_EQ(info.stepCount, stepped ? 1 : 0);
        // Defaults are factory program 0's values, float widened to double exactly.
        EXPECT_EQ(info.defaultNormalizedValue, static_cast<double>(kFactoryPrograms[0].values[i]));
        EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate);
        EXPECT_EQ(plugin.controller->getParamNormalized(info.id), info.defaultNormalizedValue);
    }
    // A set as large as the count means no ID repeats.
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(bypasses, 1);

    const ParameterInfo bypass = infoAt(plugin.controller, kNumParams);
    EXPECT_EQ(bypass.id, kBypassId);
    EXPECT_EQ(bypass.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);
    EXPECT_EQ(bypass.stepCount, 1);

    const ParameterInfo program = infoAt(plugin.controller, kNumParams + 1);
    EXPECT_EQ(program.id, kProgramId);
    EXPECT_EQ(program.flags, ParameterInfo::kIsList | ParameterInfo::kIsProgramChange);
    EXPECT_EQ(program.stepCount, 9);

    // Everything between the program parameter and the last entry is a hidden, read-only helper;
    // with the count above, that is three.
    for (int32 i = kNumParams + 2; i < count - 1; ++i) {
        const ParameterInfo helper = infoAt(plugin.controller, i);
        EXPECT_EQ(helper.flags, ParameterInfo::kIsHidden | ParameterInfo::kIsReadOnly);
    }

    // The engine setting last: a list of two, not automatable, Refined for a new instance.
    const ParameterInfo engine = infoAt(plugin.controller, count - 1);
    EXPECT_EQ(engine.id, kEngineKindId);
    EXPECT_EQ(vst3test::utf8(engine.title), "Engine");
    EXPECT_EQ(engine.flags, ParameterInfo::kIsList);
    EXPECT_EQ(engine.stepCount, 1);
    EXPECT_EQ(engine.defaultNormalizedValue, 0.0);
    EXPECT_EQ(plugin.controller->getParamNormalized(kEngineKindId), 0.0);
    // Both list entries must round-trip: value to text, and the text back to the same value.
    for (const auto& [value, word] : {std::pair{0.0, "Refined"}, std::pair{1.0, "Original"}}) {
        String128 shown{};
        ASSERT_EQ(plugin.controller->getParamStringByValue(kEngineKindId, value, shown), kResultOk);
        EXPECT_EQ(vst3test::utf8(shown), word);
        ParamValue read = -1.0;
        ASSERT_EQ(plugin.controller->getParamValueByString(kEngineKindId, shown, read), kResultOk);
        EXPECT_EQ(read, value);
    }
    ParameterInfo info;
    // Index -1 and index count both fall outside the list.
    EXPECT_EQ(plugin.controller->getParameterInfo(-1, info), kInvalidArgument);
    EXPECT_EQ(plugin.controller->getParameterInfo(count, info), kInvalidArgument);
}

// Every text the controller shows reads back to a value that shows the same,
// and is the VST 2 plug-in's text in UTF-8.
TEST_F(Vst3Controller, TextsAreTheVst2TextsAndReadBack)
{
    // The VST 2 build, loaded in the test's host, supplies the expected text for every value.
    testhost::LoadedPlugin vst(TARNWELL_VST_PATH);
    ASSERT_TRUE(vst.ok()) << vst.error();
    for (int index = 0; index < kNumParams; ++index) {
        SCOPED_TRACE(kParameters[index].name);
        // 201 values from 0 to 1 in steps of 0.005, for example step 40 gives 0.2.
        for (int step = 0; step <= 200; ++step) {
            const float value = static_cast<float>(step) / 200.0f;
            const std::string shown = text(static_cast<ParamID>(index), value);

            vst.setParameter(index, value);
            char vstText[64] = {};
            vst.dispatch(effGetParamDisplay, index, 0, vstText);
            std::string expected = vstText;
            // The VST 2 text's single byte 0xB0 is replaced by the UTF-8 bytes for ∞ that the
            // controller shows; only the first occurrence is replaced.
            if (const auto at = expected.find('\xB0'); at != std::string::npos)
                expected.replace(at, 1, "\xE2\x88\x9E");
            // Leading spaces are stripped on both sides, so padding to a width does not count.
            while (!expected.empty() && expected.front() == ' ')
                expected.erase(0, 1);
            std::string trimmed = shown;
            while (!trimmed.empty() && trimmed.front() == ' ')
                trimmed.erase(0, 1);
            EXPECT_EQ(trimmed, expected) << value;

            std::u16string wide = vst3test::utf16(shown);
            ParamValue back = -1.0;
            // The untrimmed shown text, converted to UTF-16, must parse.
            ASSERT_EQ(plugin.controller->getParamValueByString(static_cast<ParamID>(index), wide.data(), back),
                      kResultOk)
                << shown;
            // Reading back may give another value, as when several values round to the same shown
            // number, but that value must show the same text.
            EXPECT_EQ(text(static_cast<ParamID>(index), back), shown) << value;
        }
    }
}

TEST_F(Vst3Controller, SilenceShowsAsMinusInfinityInUtf8)
{
    EXPECT_EQ(text(kWetLevel, 0.0), "-\xE2\x88\x9E");
    std::u16string wide = u"-∞";
    ParamValue value = 1.0;
    // Typed as UTF-16, the same text parses to exactly 0.
    ASSERT_EQ(plugin.controller->getParamValueByString(kWetLevel, wide.data(), value), kResultOk);
    EXPECT_EQ(value, 0.0);
}

TEST_F(Vst3Controller, RefusesTextsThatAreNoValue)
{
    // Empty, wordy and malformed input all give kResultFalse, and the output value keeps its 0.5.
    for (const char16_t* bad : {u"", u"loud", u"1.2.3"}) {
        std::u16string wide = bad;
        ParamValue value = 0.5;
        EXPECT_EQ(plugin.controller->getParamValueByString(kRoomSize, wide.data(), value), kResultFalse);
        EXPECT_EQ(value, 0.5);
    }
    std::u16string wide = u"0.5";
    ParamValue value;
    // For an ID the controller does not list, parsing answers kResultFalse while formatting
    // answers kInvalidArgument.
    EXPECT_EQ(plugin.controller->getParamValueByString(4711, wide.data(), value), kResultFalse);
    String128 string;
    EXPECT_EQ(plugin.controller->getParamStringByValue(4711, 0.5, string), kInvalidArgument);
}

TEST_F(Vst3Controller, PlainValuesAreTheNormalizedOnes)
{
    // For these IDs plain and normalized values coincide, so both conversions return their input
    // at 0, 0.3 and 1.
    for (ParamID id : {ParamID{kRoomSize}, kBypassId, kProgramId})
        for (double v : {0.0, 0.3, 1.0}) {
            EXPECT_EQ(plugin.controller->normalizedParamToPlain(id, v), v);
            EXPECT_EQ(plugin.controller->plainParamToNormalized(id, v), v);
        }
}

TEST_F(Vst3Controller, ListsTheTenProgramsInOneUnit)
{
    // as<> queries the controller for IUnitInfo; null means it does not offer it.
    auto* units = plugin.as<IUnitInfo>(plugin.controller);
    ASSERT_NE(units, nullptr);
    ASSERT_EQ(units->getUnitCount(), 1);
    UnitInfo unit;
    ASSERT_EQ(units->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.id, kRootUnitId);
    EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
    EXPECT_NE(unit.name[0], 0);
    ASSERT_EQ(units->getProgramListCount(), 1);
    ProgramListInfo list;
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.id, unit.programListId);
    EXPECT_EQ(list.programCount, kNumPrograms);
    EXPECT_NE(list.name[0], 0);
    for (int p = 0; p < kNumPrograms; ++p) {
        String128 name;
        ASSERT_EQ(units->getProgramName(list.id, p, name), kResultOk);
        EXPECT_EQ(vst3test::utf8(name), kFactoryPrograms[p].name);
        // Program p's text through the program parameter sits at p/9, so program 3 is at about
        // 0.333 and the ten programs span 0 to 1.
        EXPECT_EQ(text(kProgramId, p / 9.0), kFactoryPrograms[p].name);
    }
    String128 name;
    // Index kNumPrograms, an unknown list ID and a second list are each refused.
    EXPECT_EQ(units->getProgramName(list.id, kNumPrograms, name), kInvalidArgument);
    EXPECT_EQ(units->getProgramName(list.id + 1, 0, name), kInvalidArgument);
    EXPECT_EQ(units->getProgramListInfo(1, list), kInvalidArgument);
}

// The handler's calls as words, "perform 4 0.15", to compare whole lists.
std::vector<std::string> described(const std::vector<vst3test::RecordingHandler::Call>& calls)
{
    using Call = vst3test::RecordingHandler::Call;
    // Indexed by call.kind, so this array's order must follow the order of Call's kinds.
    static const char* const kKinds[] = {"begin", "perform", "end", "restart", "program list"};
    std::vector<std::string> words;
    for (const Call& call : calls) {
        char text[64];
        if (call.kind == Call::perform)
            std::snprintf(text, sizeof text, "perform %u %.9g", call.id, call.value);
        else
            std::snprintf(text, sizeof text, "%s %u", kKinds[call.kind], call.id);
        words.push_back(text);
    }
    return words;
}

// The edits that tell the host one value.
void addEdit(std::vector<std::string>& calls, int index, float value)
{
    // begin and end carry 0.0, which described does not print.
    const std::vector<vst3test::RecordingHandler::Call> edit = {
        {vst3test::RecordingHandler::Call::begin, static_cast<ParamID>(index), 0.0},
        {vst3test::RecordingHandler::Call::perform, static_cast<ParamID>(index), value},
        {vst3test::RecordingHandler::Call::end, static_cast<ParamID>(index), 0.0}};
    for (const std::string& call : described(edit))
        calls.push_back(call);
}

// A program's text reads as --program reads a name: case, spaces and punctuation aside.
TEST_F(Vst3Controller, ProgramTextsReadAsProgramNames)
{
    const auto valueOf = [&](const std::string& text, ParamValue& value) {
        std::u16string wide = vst3test::utf16(text);
        return plugin.controller->getParamValueByString(kProgramId, wide.data(), value);
    };
    for (int p = 0; p < kNumPrograms; ++p) {
        std::string loose;
        for (char c : std::string(kFactoryPrograms[p].name))
            loose += c == ' ' ? '-' : c == '.' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const std::string& text : {std::string(kFactoryPrograms[p].name), loose}) {
            ParamValue value = -1.0;
            ASSERT_EQ(valueOf(text, value), kResultOk) << text;
            // Compared with p/9 computed in float and then widened, so the result must equal the
            // single-precision value, not the double p/9.0.
            EXPECT_EQ(value, static_cast<float>(p) / 9.0f) << text;
        }
    }
    for (const char* bad : {"", "Metal", "no such program"}) {
        ParamValue value = 0.5;
        // Unknown names, the empty one included, are refused and leave value as it was.
        EXPECT_EQ(valueOf(bad, value), kResultFalse) << bad;
        EXPECT_EQ(value, 0.5);
    }
}

TEST_F(Vst3Controller, ProgramParameterLoadsAProgramAndTellsTheHost)
{
    // Walks from the last program down to 0, each step starting from the values the previous one
    // loaded.
    for (int p = kNumPrograms - 1; p >= 0; --p) {
        SCOPED_TRACE(p);
        // Snapshot before loading, so only values that really change are expected as edits.
        float before[kNumParams];
        for (int i = 0; i < kNumParams; ++i)
            before[i] = static_cast<float>(plugin.controller->getParamNormalized(i));
        plugin.handler.calls.clear();
        // As Ardour computes it, in single precision, and a hair below.
        const float sent = std::nextafter(static_cast<float>(p) / 9.0f, 0.0f);
        ASSERT_EQ(plugin.controller->setParamNormalized(kProgramId, sent), kResultOk);
        // Although one float step below p/9 was sent, the stored value is exactly p/9 in double:
        // the controller lands on program p, not p-1.
        EXPECT_EQ(plugin.controller->getParamNormalized(kProgramId), p / 9.0);
        // Inside the host's call, each value that changed as an edit, and no
        // restart (Ardour holds a lock then that its restartComponent takes).
        std::vector<std::string> edits;
        for (int i = 0; i < kNumParams; ++i) {
            EXPECT_EQ(plugin.controller->getParamNormalized(i), kFactoryPrograms[p].values[i]) << i;
            // An unchanged value produces no begin, perform and end triple.
            if (kFactoryPrograms[p].values[i] != before[i])
                addEdit(edits, i, kFactoryPrograms[p].values[i]);
        }
        EXPECT_EQ(described(plugin.handler.calls), edits);
        // The restart follows from the host's run loop.
        plugin.handler.calls.clear();
        plugin.context.tick();
        plugin.context.tick();
        // After the two ticks exactly one call has arrived: the restart reporting that parameter
        // values changed.
        ASSERT_EQ(plugin.handler.calls.size(), 1u);
        EXPECT_EQ(plugin.handler.calls[0].kind, vst3test::RecordingHandler::Call::restart);
        EXPECT_EQ(plugin.handler.calls[0].id, static_cast<ParamID>(kParamValuesChanged));
    }
}

// Ardour sets the program on the audio thread for a MIDI program change; the
// processor tells the values then, and the controller calls the host back
// only from its run loop.
TEST_F(Vst3Controller, AProgramChosenOnAnotherThreadIsToldFromTheRunLoop)
{
    // Set on a fresh thread and joined before the checks, so the values have changed but the host
    // may not have been called yet.
    std::thread([&] { plugin.controller->setParamNormalized(kProgramId, 3 / 9.0); }).join();
    EXPECT_EQ(plugin.controller->getParamNormalized(kLPFilter), kFactoryPrograms[3].values[kLPFilter]);
    // Nothing from that other thread reaches the handler; only the run loop's restart does.
    EXPECT_TRUE(plugin.handler.calls.empty());
    plugin.context.tick();
    EXPECT_EQ(described(plugin.handler.calls),
              std::vector<std::string>{"restart " + std::to_string(kParamValuesChanged)});
}

// Edits told for a program may still wait in the host behind a state it then
// gives the processor and the controller (Ardour restoring a session sets the
// program first): the state's values that differ from the edits follow them,
// once.
TEST_F(Vst3Controller, AStateAfterAProgramsEditsIsToldWhereItDiffers)
{
    constexpr int kProgram = 3;  // room size and both filters away from program 0
    struct Case {
        const char* what;
        std::vector<std::pair<int, float>> state;  // the program's values changed in the state
        std::vector<std::pair<int, float>> told;
    };
    // Each case lists the values the saved state changes and those the controller must tell again:
    // only values the program's edits also touched and the state differs on.
    const Case cases[] = {
        {"the program as it is", {}, {}},
        {"a value the program told", {{kRoomSize, 0.125f}}, {{kRoomSize, 0.125f}}},
        {"a value the program left", {{kWetLevel, 0.3f}}, {}},
        {"both", {{kLPFilter, 0.9f}, {kWetLevel, 0.3f}, {kRoomSize, 0.125f}}, {{kRoomSize, 0.125f}, {kLPFilter, 0.9f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Instance instance(module);
        ASSERT_TRUE(instance.ok());
        // The program and then its changed values go in as changes at offset 0 of one 64-sample
        // block, so the saved state holds the program with those values.
        instance.changes.add(kProgramId, 0, kProgram / 9.0);
        for (const auto& [index, value] : c.state)
            instance.changes.add(static_cast<ParamID>(index), 0, value);
        Stereo block = vst3test::silence(64), out = block;
        instance.process(block, out, 0, 64);
        vst3test::MemoryStream state;
        ASSERT_EQ(instance.component->getState(&state), kResultOk);

        // The program is set on the controller first, as a restoring host does, so its edits are
        // told before the state arrives.
        ASSERT_EQ(instance.controller->setParamNormalized(kProgramId, kProgram / 9.0), kResultOk);
        EXPECT_FALSE(instance.handler.calls.empty());
        instance.handler.calls.clear();
        // Rewound so setComponentState reads the stream from its start.
        state.rewind();
        ASSERT_EQ(instance.controller->setComponentState(&state), kResultOk);
        std::vector<std::string> told;
        for (const auto& [index, value] : c.told)
            addEdit(told, index, value);
        EXPECT_EQ(described(instance.handler.calls), told);
        for (const auto& [index, value] : c.state)
            EXPECT_EQ(instance.controller->getParamNormalized(index), value) << index;

        // Given the same state again, nothing differs, so nothing is told: the differences are
        // told once.
        instance.handler.calls.clear();
        state.rewind();
        ASSERT_EQ(instance.controller->setComponentState(&state), kResultOk);
        EXPECT_TRUE(instance.handler.calls.empty());
    }
}

// A restart means the whole set of values has changed; from a host's own
// call it is never sent, with or without a run loop.
bool hasRestart(const vst3test::RecordingHandler& handler)
{
    return std::any_of(handler.calls.begin(), handler.calls.end(),
                       [](const auto& call) { return call.kind == vst3test::RecordingHandler::Call::restart; });
}

TEST_F(Vst3Controller, WithoutARunLoopTheHostHearsNoRestartFromItsOwnCall)
{
    vst3test::HostApplicationOnly context;
    void* obj = nullptr;
    // Built straight from the factory instead of through Instance, so the controller gets this
    // run-loop-less context.
    ASSERT_EQ(module.factory()->createInstance(vst3::kControllerCid.bytes, IEditController::kIid.bytes, &obj),
              kResultOk);
    auto* controller = static_cast<IEditController*>(obj);
    ASSERT_EQ(controller->initialize(&context), kResultOk);
    vst3test::RecordingHandler handler;
    controller->setComponentHandler(&handler);
    // Normalized 1.0 is program 9, the last, whose room size is then expected.
    controller->setParamNormalized(kProgramId, 1.0);
    EXPECT_FALSE(hasRestart(handler));
    EXPECT_EQ(controller->getParamNormalized(kRoomSize), kFactoryPrograms[9].values[kRoomSize]);
#if defined(_WIN32)
    // Windows hosts have none: the controller's own timer tells the host, from
    // the host's message loop.
    handler.calls.clear();
    // Up to 50 rounds of 10 ms, about half a second, dispatching this thread's messages until a
    // call arrives.
    for (int round = 0; round < 50 && handler.calls.empty(); ++round) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&m);
        Sleep(10);
    }
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(handler.calls[0].kind, vst3test::RecordingHandler::Call::restart);
    EXPECT_EQ(handler.calls[0].id, static_cast<ParamID>(kParamValuesChanged));
#endif
    // The handler is detached before terminate and release because it is a local that dies with
    // the test.
    controller->setComponentHandler(nullptr);
    controller->terminate();
    controller->release();
}

TEST_F(Vst3Controller, TimerLastsFromInitializeToTerminate)
{
    vst3test::HostContext context;
    void* obj = nullptr;
    ASSERT_EQ(module.factory()->createInstance(vst3::kControllerCid.bytes, IEditController::kIid.bytes, &obj),
              kResultOk);
    auto* controller = static_cast<IEditController*>(obj);
    ASSERT_EQ(controller->initialize(context.unknown()), kResultOk);
    // The context counts the timers the controller holds: one after initialize, none after
    // terminate.
    EXPECT_EQ(context.timerCount(), 1u);
    controller->terminate();
    EXPECT_EQ(context.timerCount(), 0u);
    controller->release();
}

TEST_F(Vst3Controller, ProgramsKeepTheirEdits)
{
    plugin.controller->setParamNormalized(kProgramId, 3 / 9.0);
    plugin.controller->setParamNormalized(kRoomSize, 0.125);
    plugin.controller->setParamNormalized(kProgramId, 0.0);
    plugin.controller->setParamNormalized(kProgramId, 3 / 9.0);
    // Room size edited under program 3 survives a switch to program 0 and back, so each program
    // keeps its own values.
    EXPECT_EQ(plugin.controller->getParamNormalized(kRoomSize), 0.125);
}

TEST_F(Vst3Controller, MapsControllers1And123And126ToHiddenParameters)
{
    auto* mapping = plugin.as<IMidiMapping>(plugin.controller);
    ASSERT_NE(mapping, nullptr);
    std::set<ParamID> listed;
    for (int32 i = 0; i < plugin.controller->getParameterCount(); ++i) {
        const ParameterInfo info = infoAt(plugin.controller, i);
        if (info.flags & ParameterInfo::kIsHidden)
            listed.insert(info.id);
    }
    std::set<ParamID> mapped;
    // Every channel and every controller number: exactly 1, 123 and 126 map, each to a hidden
    // parameter.
    for (int16 channel = 0; channel < 16; ++channel) {
        for (CtrlNumber number = 0; number < kCountCtrlNumber; ++number) {
            ParamID id = kNoParamId;
            const tresult result = mapping->getMidiControllerAssignment(0, channel, number, id);
            const bool expected = number == 1 || number == 123 || number == 126;
            ASSERT_EQ(result, expected ? kResultTrue : kResultFalse) << number;
            if (expected) {
                EXPECT_TRUE(listed.count(id)) << number;
                mapped.insert(id);
            }
        }
    }
    // Equal sets: every hidden parameter has a controller, and every mapped controller leads to a
    // hidden parameter.
    EXPECT_EQ(mapped, listed);
    ParamID id;
    // Bus 1 has no assignments; only bus 0 is mapped.
    EXPECT_EQ(mapping->getMidiControllerAssignment(1, 0, 1, id), kResultFalse);
}

}  // namespace
