/*
 * Implements the edit controller. It keeps its own copy of the program set, bypass, engine kind
 * and MIDI controller values, which it fills from the component's state and from the host's
 * parameter calls. It answers the host's questions about parameters, units, the program list and
 * MIDI mapping from those copies. Selecting a program tells the changed values back to the host as
 * edits, but only on the thread the controller was set up on. Restarts are only queued and reach
 * the host on a timer tick. An engine pointer handed over through connection messages serves the
 * panel's read-outs.
 */
#include "vst3/controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "vst3/classes.h"
#include "vst3/component_state.h"
#include "vst3/engine_message.h"
#include "vst3/parameter_ids.h"
#include "vst3/text.h"
#include "vst3/view.h"
#include "words/names.h"
#if defined(_WIN32)
#include "toolkit/window_timer.h"
#endif

namespace vst3 {

namespace {

// The parameters in the order hosts list them: the engine's, then ours, the
// engine setting last.
constexpr int32 kParameterCount = kNumParams + 3 + static_cast<int32>(std::size(kMidiControllerParameters));

// Maps a host index to an ID: engine parameters keep their index, then bypass, program and the
// MIDI entries follow, with the engine kind last; index kNumParams + 2 is the first MIDI entry.
ParamID idAt(int32 index)
{
    if (index < kNumParams)
        return static_cast<ParamID>(index);
    if (index == kNumParams)
        return kBypassId;
    if (index == kNumParams + 1)
        return kProgramId;
    if (index == kParameterCount - 1)
        return kEngineKindId;
    return kMidiControllerParameters[index - kNumParams - 2].id;
}

// Bypass shows and reads as the effect's own switches do.
constexpr int kSwitchLike = kPreDelaySw;

// Linear search of the MIDI table; -1 for any ID not in it.
int midiSlotOf(ParamID id)
{
    for (std::size_t i = 0; i < std::size(kMidiControllerParameters); ++i)
        if (kMidiControllerParameters[i].id == id)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

FUnknown* createController()
{
    auto* controller = new (std::nothrow) Controller;
    // The cast picks one base so the returned FUnknown is unambiguous under multiple inheritance.
    return controller ? static_cast<IEditController*>(controller) : nullptr;
}

Controller::Controller()
{
    // Every parameter starts with nothing told.
    for (Relaxed<float>& value : toldForProgram)
        value = kNothingTold;
}

// How often pending restarts are passed on.
constexpr TimerInterval kRestartTickMs = 30;

tresult Controller::initialize(FUnknown* context)
{
    // Recorded for tellAsEdit, which only tells edits on this thread.
    hostThread = std::this_thread::get_id();
    runLoop = queryAs<IRunLoop>(context);
    // A run loop that refuses the timer is released and treated as absent.
    if (runLoop && runLoop->registerTimer(this, kRestartTickMs) != kResultOk) {
        runLoop->release();
        runLoop = nullptr;
    }
#if defined(_WIN32)
    // On Windows the controller's own timer ticks, but only where no run loop does.
    if (!runLoop && !restartTimer)
        restartTimer.reset(new (std::nothrow) WindowTimer(
            0, kRestartTickMs, [](void* controller) { static_cast<Controller*>(controller)->onTimer(); }, this));
#endif
    return kResultOk;
}

tresult Controller::terminate()
{
#if defined(_WIN32)
    // Both timers stop before the handler is cleared, and with no handler onTimer passes nothing
    // on.
    restartTimer.reset();
#endif
    if (runLoop) {
        runLoop->unregisterTimer(this);
        runLoop->release();
        runLoop = nullptr;
    }
    handler = nullptr;
    return kResultOk;
}

tresult Controller::setComponentState(IBStream* state)
{
    EngineState parsed;
    bool bypassOn;
    // Reads one byte past the longest state, so an over-long stream reaches readComponentState
    // with more bytes than any state has.
    if (!readComponentState(readStream(state, kLongestState + 1), parsed, bypassOn))
        return kResultFalse;
    parameterSet.load(parsed);
    bypass = bypassOn ? 1.0f : 0.0f;
    engineKind = static_cast<float>(valueOfEngineKind(parsed.engine));
    // Edits told for a program may still wait in the host for the processor,
    // behind the state it has just been given (Ardour, restoring a session,
    // sets the program before the state): the state's own values follow them.
    for (int i = 0; i < kNumParams; ++i) {
        // Each slot is cleared. Where a program's edit told a value the state disagrees with, the
        // state's value is told after it: told 0.8 for parameter 3, state holds 0.5, so 0.5 is
        // told.
        const float told = toldForProgram[i];
        toldForProgram[i] = kNothingTold;
        if (!std::isnan(told) && told != parameterSet.value(i))
            tellAsEdit(i, parameterSet.value(i));
    }
    return kResultOk;
}

// Everything the controller shows is the component's state.
tresult Controller::setState(IBStream*)
{
    return kResultOk;
}

tresult Controller::getState(IBStream*)
{
    return kResultOk;
}

int32 Controller::getParameterCount()
{
    return kParameterCount;
}

tresult Controller::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    if (paramIndex < 0 || paramIndex >= kParameterCount)
        return kInvalidArgument;
    // Zeroed, so bypass, program and MIDI entries default to 0.
    info = {};
    info.id = idAt(paramIndex);
    info.unitId = kRootUnitId;
    if (paramIndex < kNumParams) {
        const ::ParameterInfo& parameter = kParameters[paramIndex];
        toUtf16(info.title, parameter.name);
        toUtf16(info.shortTitle, parameter.name);
        toUtf16(info.units, parameter.label ? parameter.label : "");
        info.stepCount = unitsKindOf(paramIndex).steps;
        info.defaultNormalizedValue = defaultValue(paramIndex);
        info.flags = ParameterInfo::kCanAutomate;
    } else if (info.id == kBypassId) {
        toUtf16(info.title, "Bypass");
        toUtf16(info.shortTitle, "Bypass");
        // One step gives two positions, off and on.
        info.stepCount = 1;
        info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
    } else if (info.id == kProgramId) {
        toUtf16(info.title, "Program");
        toUtf16(info.shortTitle, "Program");
        info.stepCount = kProgramSteps;
        info.flags = ParameterInfo::kIsList | ParameterInfo::kIsProgramChange;
    } else if (info.id == kEngineKindId) {
        toUtf16(info.title, kEngineKindName);
        toUtf16(info.shortTitle, kEngineKindName);
        // Steps are one fewer than the choices.
        info.stepCount = kNumEngineKinds - 1;
        info.defaultNormalizedValue = valueOfEngineKind(kNewEngineKind);
        info.flags = ParameterInfo::kIsList;
    } else {
        char title[32];
        std::snprintf(title, sizeof title, "MIDI CC %d", midiControllerOf(info.id));
        toUtf16(info.title, title);
        toUtf16(info.shortTitle, title);
        // 128 MIDI values, hidden and read-only so that only the MIDI mapping moves them.
        info.stepCount = 127;
        info.flags = ParameterInfo::kIsHidden | ParameterInfo::kIsReadOnly;
    }
    return kResultOk;
}

tresult Controller::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string)
{
    if (!string)
        return kInvalidArgument;
    // Non-finite values are refused before any conversion or rounding.
    if (!std::isfinite(valueNormalized))
        return kInvalidArgument;
    char text[kDisplayTextSize];
    if (isEngineParameter(id)) {
        displayTextOf(static_cast<int>(id), static_cast<float>(valueNormalized), text);
        toUtf16(string, 128, text);
    } else if (id == kBypassId) {
        // Bypass is rounded at 0.5 and shown the way the switch parameter shows its two positions.
        displayTextOf(kSwitchLike, valueNormalized >= 0.5 ? 1.0f : 0.0f, text);
        toUtf16(string, 128, text);
    } else if (id == kProgramId) {
        char name[kProgramNameSize];
        parameterSet.name(programOfValue(valueNormalized), name);
        toUtf16(string, 128, name);
    } else if (EngineKind kind; id == kEngineKindId && engineKindOfValue(valueNormalized, kind)) {
        toUtf16(string, 128, engineKindWord(kind));
    } else if (midiControllerOf(id) >= 0) {
        std::snprintf(text, sizeof text, "%d", midiValueOf(valueNormalized));
        toUtf16(string, 128, text);
    } else {
        return kInvalidArgument;
    }
    return kResultOk;
}

tresult Controller::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
    char text[512];
    // At most 128 UTF-16 units go into a 512-byte buffer; a failed conversion rejects the text.
    if (!toUtf8(text, sizeof text, string, 128))
        return kResultFalse;
    float value = 0.0f;
    if (isEngineParameter(id)) {
        if (!valueOfText(static_cast<int>(id), text, value))
            return kResultFalse;
    } else if (id == kBypassId) {
        if (!valueOfText(kSwitchLike, text, value))
            return kResultFalse;
    } else if (id == kProgramId) {
        // A program's name as --program reads it: case, spaces and punctuation aside.
        std::vector<std::string> names;
        for (int p = 0; p < kNumPrograms; ++p) {
            char name[kProgramNameSize];
            parameterSet.name(p, name);
            names.push_back(name);
        }
        const int found = findName(text, names);
        if (found < 0)
            return kResultFalse;
        // The found index is spread over the steps: index 0 gives 0.0, index kProgramSteps gives
        // 1.0.
        value = static_cast<float>(found) / kProgramSteps;
    } else if (EngineKind kind; id == kEngineKindId && engineKindOfWord(text, kind)) {
        value = static_cast<float>(valueOfEngineKind(kind));
    } else {
        return kResultFalse;
    }
    valueNormalized = value;
    return kResultOk;
}

// Plain values are the normalized ones: hosts that set plain values (Ardour)
// and automation written for the other formats mean the same.
ParamValue Controller::normalizedParamToPlain(ParamID, ParamValue valueNormalized)
{
    // Identity both ways, so plain and normalized values are the same number.
    return valueNormalized;
}

ParamValue Controller::plainParamToNormalized(ParamID, ParamValue plainValue)
{
    return plainValue;
}

ParamValue Controller::getParamNormalized(ParamID id)
{
    if (isEngineParameter(id))
        return parameterSet.value(static_cast<int>(id));
    if (id == kBypassId)
        return bypass;
    // The current program index is divided by the step count, as getParamValueByString does for a
    // named program.
    if (id == kProgramId)
        return static_cast<double>(parameterSet.current()) / kProgramSteps;
    if (id == kEngineKindId)
        return engineKind;
    const int slot = midiSlotOf(id);
    // Unknown IDs read as 0.
    return slot >= 0 ? static_cast<double>(controllerValues[slot]) : 0.0;
}

tresult Controller::setParamNormalized(ParamID id, ParamValue value)
{
    if (!std::isfinite(value))
        return kInvalidArgument;
    // Narrowed once here for the engine and MIDI branches; bypass and program use the double
    // directly.
    const float single = valueInRange(value);
    if (isEngineParameter(id)) {
        parameterSet.store(static_cast<int>(id), single);
    } else if (id == kBypassId) {
        // Snapped to 0 or 1 at 0.5, the same as the display does.
        bypass = value >= 0.5 ? 1.0f : 0.0f;
    } else if (id == kProgramId) {
        // Goes through selectProgram so the program's changed values reach the host.
        selectProgram(programOfValue(value));
    } else if (EngineKind kind; id == kEngineKindId && engineKindOfValue(value, kind)) {
        engineKind = static_cast<float>(valueOfEngineKind(kind));
    } else if (int slot = midiSlotOf(id); slot >= 0) {
        controllerValues[slot] = single;
    } else {
        return kInvalidArgument;
    }
    return kResultOk;
}

void Controller::selectProgram(int index)
{
    // A snapshot is taken before selecting, so only values that actually changed are told and
    // remembered for setComponentState. The restart is queued every time, including when no edit
    // could be told.
    float before[kNumParams];
    for (int i = 0; i < kNumParams; ++i)
        before[i] = parameterSet.value(i);
    parameterSet.select(index);
    for (int i = 0; i < kNumParams; ++i) {
        const float value = parameterSet.value(i);
        if (value != before[i] && tellAsEdit(i, value))
            toldForProgram[i] = value;
    }
    restart(kParamValuesChanged);
}

bool Controller::tellAsEdit(int index, float value)
{
    // Edits, not a restart: Ardour 7 loads a program with its lock on the
    // plug-in held, and its restartComponent takes that lock again; its
    // performEdit takes none, shows the value at once and passes it on to the
    // processor. Only on the thread that set the controller up: Ardour also
    // sets the program on the audio thread (a MIDI program change), where the
    // processor tells the values itself.
    if (!handler || std::this_thread::get_id() != hostThread.load())
        return false;
    // Begin, perform and end in that order make one complete gesture for the host.
    const auto id = static_cast<ParamID>(index);
    handler->beginEdit(id);
    handler->performEdit(id, value);
    handler->endEdit(id);
    return true;
}

void Controller::restart(int32 flags)
{
    // Never from inside the host's own call (see tellAsEdit): at the run
    // loop's next tick (or, on Windows, the controller's own timer's), also
    // for a program no edits told (chosen on another thread, or before the
    // host gave a handler).
    pendingRestart.fetch_or(flags, std::memory_order_relaxed);
}

void Controller::onTimer()
{
    // The exchange clears the pending flags at once, so flags taken while no handler is set are
    // dropped.
    const int32 flags = pendingRestart.exchange(0, std::memory_order_relaxed);
    if (flags != 0 && handler)
        handler->restartComponent(flags);
}

tresult Controller::setComponentHandler(IComponentHandler* newHandler)
{
    // The host keeps its handler alive while the controller lives.
    handler = newHandler;
    return kResultOk;
}

IPlugView* Controller::createView(FIDString name)
{
    // Only the editor view type gets a panel; any other name, or null, gets none.
    return name && std::strcmp(name, kEditorViewType) == 0 ? createPanelView(*this) : nullptr;
}

void Controller::performEditFromPanel(int index, float value)
{
    // Invalid indices and non-finite values are ignored. The value is stored locally first, so
    // getParamNormalized already returns it before the host echoes it back.
    if (!isParameter(index) || !std::isfinite(value))
        return;
    setParamNormalized(static_cast<ParamID>(index), value);
    if (handler)
        handler->performEdit(static_cast<ParamID>(index), value);
}

void Controller::gestureFromPanel(int index, bool begin)
{
    // Without a handler the gesture is dropped.
    if (!isParameter(index) || !handler)
        return;
    if (begin) {
        handler->beginEdit(static_cast<ParamID>(index));
    } else {
        handler->endEdit(static_cast<ParamID>(index));
    }
}

Readout Controller::readout() const
{
    // Before any notify, or after a disconnect, the read-out is empty.
    return engine ? engine->readout() : Readout{};
}

tresult Controller::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    if (unitIndex != 0)
        return kInvalidArgument;
    info = {};
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    toUtf16(info.name, TARNWELL_NAME);
    info.programListId = kProgramListId;
    return kResultOk;
}

tresult Controller::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
    if (listIndex != 0)
        return kInvalidArgument;
    info = {};
    info.id = kProgramListId;
    toUtf16(info.name, "Programs");
    info.programCount = kNumPrograms;
    return kResultOk;
}

tresult Controller::getProgramName(ProgramListID listId, int32 programIndex, String128 name)
{
    // The list ID, the index range and a non-null buffer are all checked before anything is
    // written.
    if (listId != kProgramListId || programIndex < 0 || programIndex >= kNumPrograms || !name)
        return kInvalidArgument;
    char stored[kProgramNameSize];
    parameterSet.name(programIndex, stored);
    toUtf16(name, 128, stored);
    return kResultOk;
}

tresult Controller::selectUnit(UnitID unitId)
{
    return unitId == kRootUnitId ? kResultOk : kResultFalse;
}

tresult Controller::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID& unitId)
{
    // Every bus and channel belongs to the root unit.
    unitId = kRootUnitId;
    return kResultOk;
}

tresult Controller::getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber number, ParamID& id)
{
    // Only bus 0 on channels 0 to 15; the controller number is looked up in the table, and no
    // match gives kResultFalse.
    if (busIndex != 0 || channel < 0 || channel > 15)
        return kResultFalse;
    for (const MidiControllerParameter& entry : kMidiControllerParameters) {
        if (entry.controller == number) {
            id = entry.id;
            return kResultTrue;
        }
    }
    return kResultFalse;
}

tresult Controller::connect(IConnectionPoint* other)
{
    // Any non-null peer is accepted; the engine itself arrives later through notify.
    return other ? kResultTrue : kInvalidArgument;
}

tresult Controller::disconnect(IConnectionPoint*)
{
    // Dropping the engine makes readout return an empty read-out.
    engine = nullptr;
    return kResultTrue;
}

tresult Controller::notify(IMessage* message)
{
    // A message without an engine is refused and leaves the previous engine in place.
    Engine* told = engineOf(message);
    if (!told)
        return kResultFalse;
    engine = told;
    return kResultOk;
}

}  // namespace vst3
