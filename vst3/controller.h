// The edit controller: the parameters as hosts list, show and automate them,
// the programs as a program list, the MIDI controllers' mapping, and the
// component's state read back. It mirrors the values the host sets in a
// program set of its own, with the engine's rules; sound is the processor's
// alone.
#pragma once

#include <atomic>
#include <limits>
#include <memory>
#include <thread>

#include "engine/engine_kind.h"
#include "engine/parameters.h"
#include "engine/program_set.h"
#include "engine/readout.h"
#include "engine/relaxed.h"
#include "vst3/object.h"
#include "vst3/vst3_edit.h"
#include "vst3/vst3_view.h"

class WindowTimer;

class Engine;

namespace vst3 {

class Controller final
    : public Object<Controller, IEditController, IUnitInfo, IMidiMapping, IConnectionPoint, ITimerHandler> {
public:
    Controller();

    // IPluginBase
    tresult VST3_API initialize(FUnknown* context) override;
    tresult VST3_API terminate() override;

    // IEditController
    tresult VST3_API setComponentState(IBStream* state) override;
    tresult VST3_API setState(IBStream* state) override;
    tresult VST3_API getState(IBStream* state) override;
    int32 VST3_API getParameterCount() override;
    tresult VST3_API getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    tresult VST3_API getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
    tresult VST3_API getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
    ParamValue VST3_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue VST3_API plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue VST3_API getParamNormalized(ParamID id) override;
    tresult VST3_API setParamNormalized(ParamID id, ParamValue value) override;
    tresult VST3_API setComponentHandler(IComponentHandler* handler) override;
    IPlugView* VST3_API createView(FIDString name) override;

    // IUnitInfo: one unit, the root, with the program list.
    int32 VST3_API getUnitCount() override { return 1; }
    tresult VST3_API getUnitInfo(int32 unitIndex, UnitInfo& info) override;
    int32 VST3_API getProgramListCount() override { return 1; }
    tresult VST3_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) override;
    tresult VST3_API getProgramName(ProgramListID listId, int32 programIndex, String128 name) override;
    tresult VST3_API getProgramInfo(ProgramListID, int32, CString, String128) override { return kResultFalse; }
    tresult VST3_API hasProgramPitchNames(ProgramListID, int32) override { return kResultFalse; }
    tresult VST3_API getProgramPitchName(ProgramListID, int32, int16, String128) override { return kResultFalse; }
    UnitID VST3_API getSelectedUnit() override { return kRootUnitId; }
    tresult VST3_API selectUnit(UnitID unitId) override;
    tresult VST3_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                  UnitID& unitId) override;
    tresult VST3_API setUnitProgramData(int32, int32, IBStream*) override { return kNotImplemented; }

    // IMidiMapping: controllers 1, 123 and 126 on the event bus, any channel.
    tresult VST3_API getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber number,
                                                 ParamID& id) override;

    // IConnectionPoint
    tresult VST3_API connect(IConnectionPoint* other) override;
    tresult VST3_API disconnect(IConnectionPoint* other) override;
    tresult VST3_API notify(IMessage* message) override;

    // ITimerHandler: restarts asked for since the last tick reach the host.
    void VST3_API onTimer() override;

    // The panel's side (user-interface thread): a value the user set, told
    // to the host; a gesture's start or end; the processor's read-outs.
    void performEditFromPanel(int index, float value);
    void gestureFromPanel(int index, bool begin);
    Readout readout() const;

private:
    // The program's values that changed are told to the host as edits.
    void selectProgram(int program);
    // beginEdit, performEdit and endEdit; false where nothing was told (no
    // handler, or not the host's user-interface thread).
    bool tellAsEdit(int index, float value);
    void restart(int32 flags);

    // Set on the user-interface thread, and by some hosts on the audio thread
    // (Ardour's MIDI program changes); each is one atomic value.
    ProgramSet parameterSet;
    Relaxed<float> bypass = 0.0f;
    Relaxed<float> engineKind = static_cast<float>(valueOfEngineKind(kNewEngineKind));
    Relaxed<float> controllerValues[3];

    // The values told as edits for a program, until the next component
    // state; kNothingTold where none.
    static constexpr float kNothingTold = std::numeric_limits<float>::quiet_NaN();
    Relaxed<float> toldForProgram[kNumParams];

    IComponentHandler* handler = nullptr;
    // The thread the host set the controller up on, its user-interface thread.
    Relaxed<std::thread::id> hostThread;
    // The processor's engine, made known through the connection, for the
    // panel's read-outs alone; null while not connected.
    Engine* engine = nullptr;
    // The host's run loop, where it offers one. Hosts select a program with
    // a lock held (Ardour) or on the audio thread, where calling the host back
    // would hang or block: a restart waits for the run loop's next tick.
    // Windows hosts offer none: a timer of the controller's own ticks instead.
    IRunLoop* runLoop = nullptr;
#if defined(_WIN32)
    std::unique_ptr<WindowTimer> restartTimer;
#endif
    std::atomic<int32> pendingRestart{0};
};

}  // namespace vst3
