// VST 3 declarations of the editing side: the edit controller and its
// parameters, units and program lists, MIDI controller mapping, the
// connection between processor and controller with its messages, and the
// host's component handler.
#pragma once

#include "vst3/vst3_audio.h"

namespace vst3 {

using UnitID = int32;
using ProgramListID = int32;
using CtrlNumber = int16;
using AttrID = const char*;

// Units form a tree under this root id. A unit whose UnitInfo::parentUnitId is kNoParentUnitId has
// no parent.
inline constexpr UnitID kRootUnitId = 0;
inline constexpr UnitID kNoParentUnitId = -1;
// Stored in UnitInfo::programListId for a unit that has no program list.
inline constexpr ProgramListID kNoProgramListId = -1;

// Filled by IEditController::getParameterInfo for each index below getParameterCount. The host
// reads it at these fixed offsets, so no member may be moved or resized.
struct ParameterInfo {
    // Single bits to be ORed into flags. For example, a list parameter that can be automated has
    // kCanAutomate | kIsList = 9.
    enum : int32 {
        kNoFlags = 0,
        kCanAutomate = 1,
        kIsReadOnly = 2,
        kIsWrapAround = 4,
        kIsList = 8,
        kIsHidden = 16,
        kIsProgramChange = 0x8000,
        kIsBypass = 0x10000
    };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // 0 for a continuous parameter; otherwise the number of steps. A parameter with 3 steps
    // therefore has 4 values, at normalized 0, 1/3, 2/3 and 1.
    int32 stepCount;
    // The only member wider than 4 bytes, and the one that gives the struct its alignment of 8. It
    // starts at 776, already a multiple of 8, so no padding comes before it.
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};
// Worked offsets: id takes 4 bytes and each String128 takes 256, so the titles start at 4, 260 and
// 516, and stepCount at 772. The default then starts at 772 + 4 = 776, unitId at 784 and flags at
// 788, ending at 792.
static_assert(sizeof(ParameterInfo) == 792 && alignof(ParameterInfo) == 8);
static_assert(offsetof(ParameterInfo, title) == 4 && offsetof(ParameterInfo, shortTitle) == 260 &&
              offsetof(ParameterInfo, units) == 516 && offsetof(ParameterInfo, stepCount) == 772 &&
              offsetof(ParameterInfo, defaultNormalizedValue) == 776 && offsetof(ParameterInfo, unitId) == 784 &&
              offsetof(ParameterInfo, flags) == 788);

// The host's side of parameter editing and of restarts.
enum : int32 {
    // Bits for IComponentHandler::restartComponent, ORed together. A latency change together with
    // new parameter values is 8 | 4 = 12.
    kReloadComponent = 1,
    kIoChanged = 2,
    kParamValuesChanged = 4,
    kLatencyChanged = 8,
    kParamTitlesChanged = 16,
    kMidiCCAssignmentChanged = 32,
};

// Handed to the controller through setComponentHandler. One gesture on a parameter is beginEdit,
// then any number of performEdit calls with normalized values, then endEdit with the same id.
struct IComponentHandler : FUnknown {
    static constexpr Uid kIid = makeUid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
    // [main]
    virtual tresult VST3_API beginEdit(ParamID id) = 0;
    // [main]
    virtual tresult VST3_API performEdit(ParamID id, ParamValue valueNormalized) = 0;
    // [main]
    virtual tresult VST3_API endEdit(ParamID id) = 0;
    // [main]
    virtual tresult VST3_API restartComponent(int32 flags) = 0;
};

// The host's receiver for unit selections and program list changes made inside the plug-in.
struct IUnitHandler : FUnknown {
    static constexpr Uid kIid = makeUid(0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);
    // [main]
    virtual tresult VST3_API notifyUnitSelection(UnitID unitId) = 0;
    // [main]
    virtual tresult VST3_API notifyProgramListChange(ProgramListID listId, int32 programIndex) = 0;
};

// Declared here only so that createView can return a pointer to it. The full interface is in
// vst3_view.h, which this header does not include.
struct IPlugView;

struct IEditController : IPluginBase {
    // Hides IPluginBase::kIid, so IEditController::kIid names this interface. initialize and
    // terminate still keep the first slots after FUnknown's three.
    static constexpr Uid kIid = makeUid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
    // [main] also while processing runs
    virtual tresult VST3_API setComponentState(IBStream* state) = 0;
    // [main] also while processing runs
    virtual tresult VST3_API setState(IBStream* state) = 0;
    // [main] also while processing runs
    virtual tresult VST3_API getState(IBStream* state) = 0;
    // [main]
    virtual int32 VST3_API getParameterCount() = 0;
    // [main]
    virtual tresult VST3_API getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    // [main]
    virtual tresult VST3_API getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    // [main]
    virtual tresult VST3_API getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    // [main]
    virtual ParamValue VST3_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    // [main]
    virtual ParamValue VST3_API plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    // [main]
    virtual ParamValue VST3_API getParamNormalized(ParamID id) = 0;
    // [main]; Ardour also on its audio thread, for a program change
    virtual tresult VST3_API setParamNormalized(ParamID id, ParamValue value) = 0;
    // [main]
    virtual tresult VST3_API setComponentHandler(IComponentHandler* handler) = 0;
    // [main]
    virtual IPlugView* VST3_API createView(FIDString name) = 0;
};

// Asks which parameter, if any, a MIDI controller number on a given bus and channel drives. The
// parameter id comes back through the reference.
struct IMidiMapping : FUnknown {
    static constexpr Uid kIid = makeUid(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
    // [main]; Ardour also on its audio thread, for every controller
    virtual tresult VST3_API getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                                         ParamID& id) = 0;
};

// MIDI controller numbers, in the form passed to getMidiControllerAssignment.
inline constexpr CtrlNumber kCtrlModWheel = 1;
inline constexpr CtrlNumber kCtrlAllNotesOff = 123;
inline constexpr CtrlNumber kCtrlPolyModeOnOff = 126;
inline constexpr CtrlNumber kCountCtrlNumber = 130;

// Every member is 4 bytes or made of char16_t, so there is no padding: id is at 0, parentUnitId at
// 4, name runs from 8 to 263, programListId is at 264, and the total is 268.
struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};
static_assert(sizeof(UnitInfo) == 268 && offsetof(UnitInfo, name) == 8 && offsetof(UnitInfo, programListId) == 264);

// Packed the same way: id at 0, name from 4 to 259, programCount at 260, total 264.
struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32 programCount;
};
static_assert(sizeof(ProgramListInfo) == 264 && offsetof(ProgramListInfo, programCount) == 260);

// Describes the unit tree and its program lists by index: getUnitInfo for indices below
// getUnitCount, and getProgramListInfo for indices below getProgramListCount. Programs are then
// addressed by list id and program index.
struct IUnitInfo : FUnknown {
    static constexpr Uid kIid = makeUid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
    // [main]
    virtual int32 VST3_API getUnitCount() = 0;
    // [main]
    virtual tresult VST3_API getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
    // [main]
    virtual int32 VST3_API getProgramListCount() = 0;
    // [main]
    virtual tresult VST3_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
    // [main]
    virtual tresult VST3_API getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
    // [main]
    virtual tresult VST3_API getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                            String128 attributeValue) = 0;
    // [main]
    virtual tresult VST3_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
    // [main]
    virtual tresult VST3_API getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                                 String128 name) = 0;
    // [main]
    virtual UnitID VST3_API getSelectedUnit() = 0;
    // [main]
    virtual tresult VST3_API selectUnit(UnitID unitId) = 0;
    // [main]
    virtual tresult VST3_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                          UnitID& unitId) = 0;
    // [main]
    virtual tresult VST3_API setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
};

// Messages between processor and controller, made by the host.
struct IAttributeList : FUnknown {
    // Holds typed values keyed by C-string ids. In getString the size is in bytes, so a String128
    // buffer is passed as 256.
    static constexpr Uid kIid = makeUid(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
    // [main]
    virtual tresult VST3_API setInt(AttrID id, int64 value) = 0;
    // [main]
    virtual tresult VST3_API getInt(AttrID id, int64& value) = 0;
    // [main]
    virtual tresult VST3_API setFloat(AttrID id, double value) = 0;
    // [main]
    virtual tresult VST3_API getFloat(AttrID id, double& value) = 0;
    // [main]
    virtual tresult VST3_API setString(AttrID id, const TChar* string) = 0;
    // [main]
    virtual tresult VST3_API getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
    // [main]
    virtual tresult VST3_API setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    // [main]
    virtual tresult VST3_API getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;
};

// A message carries an id string plus an attribute list that holds its payload.
struct IMessage : FUnknown {
    static constexpr Uid kIid = makeUid(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
    // [main]
    virtual FIDString VST3_API getMessageID() = 0;
    // [main]
    virtual void VST3_API setMessageID(FIDString id) = 0;
    // [main]
    virtual IAttributeList* VST3_API getAttributes() = 0;
};

// Each side receives the other's point through connect. notify then hands that point a message,
// and disconnect ends the link.
struct IConnectionPoint : FUnknown {
    static constexpr Uid kIid = makeUid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
    // [main]
    virtual tresult VST3_API connect(IConnectionPoint* other) = 0;
    // [main]
    virtual tresult VST3_API disconnect(IConnectionPoint* other) = 0;
    // [main]
    virtual tresult VST3_API notify(IMessage* message) = 0;
};

}  // namespace vst3
