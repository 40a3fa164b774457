// A small VST 3 host for tests: the module loaded as hosts load it, and the
// host's side of the interface (context, component handler, streams,
// parameter changes, events), each recording what the plug-in did with it.
//
//   vst3test::Module module(TARNWELL_VST3_BINARY);
//   vst3::IPluginFactory* factory = module.factory();
//   vst3test::Instance plugin(module);   // processor and controller, joined
//
// The host objects live on the test's stack or in its fixture: their counts
// are kept, but nothing deletes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/host/test_host.h"
#include "vst3/module_info.h"
#include "vst3/object.h"
#include "vst3/vst3_edit.h"
#include "vst3/vst3_view.h"

namespace vst3test {

// The library loaded, its entry function called (ModuleEntry on Linux,
// InitDll on Windows) and the factory taken; the factory released, the exit
// function called and the library closed at the end.
class Module {
public:
    explicit Module(const std::string& path);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    bool ok() const { return pluginFactory != nullptr; }
    const std::string& error() const { return failure; }
    vst3::IPluginFactory* factory() const { return pluginFactory; }
    void* symbol(const char* name) const;

private:
    testhost::PluginLibrary library;
    vst3::IPluginFactory* pluginFactory = nullptr;
    std::string failure;
};

// Host objects are owned by the test; their counts are only kept.
template <class Derived, class... Interfaces> class HostObject : public vst3::Object<Derived, Interfaces...> {
public:
    static void destroy(Derived*) { }
};

// A message made by the host for a plug-in, with its attributes; counted and
// deleted like a plug-in's objects.
class HostMessage final : public vst3::Object<HostMessage, vst3::IMessage, vst3::IAttributeList> {
public:
    vst3::FIDString VST3_API getMessageID() override { return id.c_str(); }
    void VST3_API setMessageID(vst3::FIDString newId) override { id = newId ? newId : ""; }
    vst3::IAttributeList* VST3_API getAttributes() override { return this; }

    vst3::tresult VST3_API setInt(vst3::AttrID key, vst3::int64 value) override;
    vst3::tresult VST3_API getInt(vst3::AttrID key, vst3::int64& value) override;
    vst3::tresult VST3_API setFloat(vst3::AttrID, double) override { return vst3::kNotImplemented; }
    vst3::tresult VST3_API getFloat(vst3::AttrID, double&) override { return vst3::kResultFalse; }
    vst3::tresult VST3_API setString(vst3::AttrID, const vst3::TChar*) override { return vst3::kNotImplemented; }
    vst3::tresult VST3_API getString(vst3::AttrID, vst3::TChar*, vst3::uint32) override { return vst3::kResultFalse; }
    vst3::tresult VST3_API setBinary(vst3::AttrID, const void*, vst3::uint32) override { return vst3::kNotImplemented; }
    vst3::tresult VST3_API getBinary(vst3::AttrID, const void*&, vst3::uint32&) override { return vst3::kResultFalse; }

private:
    std::string id;
    std::vector<std::pair<std::string, vst3::int64>> ints;
};

// The context handed to initialize, with the host's run loop as Linux hosts
// offer it. Nothing runs by itself: the test calls tick() for the timers.
class HostContext final : public HostObject<HostContext, vst3::IHostApplication, vst3::IRunLoop> {
public:
    vst3::tresult VST3_API getName(vst3::String128 name) override;
    vst3::tresult VST3_API createInstance(vst3::TUID, vst3::TUID, void** obj) override;

    vst3::tresult VST3_API registerEventHandler(vst3::IEventHandler* handler, vst3::FileDescriptor fd) override;
    vst3::tresult VST3_API unregisterEventHandler(vst3::IEventHandler* handler) override;
    vst3::tresult VST3_API registerTimer(vst3::ITimerHandler* handler, vst3::TimerInterval ms) override;
    vst3::tresult VST3_API unregisterTimer(vst3::ITimerHandler* handler) override;

    // What initialize gets.
    vst3::FUnknown* unknown() { return static_cast<vst3::IHostApplication*>(this); }

    // Every registered timer once.
    void tick();
    std::size_t timerCount() const { return timers.size(); }
    std::size_t handlerCount() const { return handlers.size(); }

private:
    std::vector<vst3::ITimerHandler*> timers;
    std::vector<std::pair<vst3::IEventHandler*, vst3::FileDescriptor>> handlers;
};

// A context that is only the host application, as hosts without a run loop give.
class HostApplicationOnly final : public HostObject<HostApplicationOnly, vst3::IHostApplication> {
public:
    vst3::tresult VST3_API getName(vst3::String128 name) override;
    vst3::tresult VST3_API createInstance(vst3::TUID, vst3::TUID, void** obj) override;
};

// Records every edit and restart the controller asks for.
class RecordingHandler final : public HostObject<RecordingHandler, vst3::IComponentHandler, vst3::IUnitHandler> {
public:
    struct Call {
        enum Kind { begin, perform, end, restart, programList } kind;
        vst3::ParamID id;  // the flags of a restart, the list of a program-list change
        double value;
    };
    std::vector<Call> calls;

    vst3::tresult VST3_API beginEdit(vst3::ParamID id) override;
    vst3::tresult VST3_API performEdit(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult VST3_API endEdit(vst3::ParamID id) override;
    vst3::tresult VST3_API restartComponent(vst3::int32 flags) override;
    vst3::tresult VST3_API notifyUnitSelection(vst3::UnitID) override;
    vst3::tresult VST3_API notifyProgramListChange(vst3::ProgramListID listId, vst3::int32 index) override;
};

// A stream in memory. Reads can be made to deliver at most `chunk` bytes per
// call, as some hosts' streams do.
class MemoryStream final : public HostObject<MemoryStream, vst3::IBStream> {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : data(std::move(bytes)) { }

    std::vector<std::uint8_t> data;
    std::int64_t position = 0;
    std::int32_t chunk = 0;  // 0: whole reads

    void rewind() { position = 0; }
    vst3::tresult VST3_API read(void* buffer, vst3::int32 numBytes, vst3::int32* numBytesRead) override;
    vst3::tresult VST3_API write(void* buffer, vst3::int32 numBytes, vst3::int32* numBytesWritten) override;
    vst3::tresult VST3_API seek(vst3::int64 pos, vst3::int32 mode, vst3::int64* result) override;
    vst3::tresult VST3_API tell(vst3::int64* pos) override;
};

// One parameter's points in a block; room is made before processing, so the
// plug-in's reads allocate nothing.
class ValueQueue final : public HostObject<ValueQueue, vst3::IParamValueQueue> {
public:
    vst3::ParamID id = 0;
    struct Point {
        vst3::int32 offset;
        double value;
    };
    std::vector<Point> points;

    vst3::ParamID VST3_API getParameterId() override { return id; }
    vst3::int32 VST3_API getPointCount() override { return static_cast<vst3::int32>(points.size()); }
    vst3::tresult VST3_API getPoint(vst3::int32 index, vst3::int32& offset, vst3::ParamValue& value) override;
    vst3::tresult VST3_API addPoint(vst3::int32 offset, vst3::ParamValue value, vst3::int32& index) override;
};

class ParameterChanges final : public HostObject<ParameterChanges, vst3::IParameterChanges> {
public:
    ParameterChanges();
    // A point for a parameter: its queue made on first use, points kept in
    // offset order, a second point at one offset replacing the first.
    void add(vst3::ParamID id, vst3::int32 offset, double value);
    void clear() { used = 0; }

    vst3::int32 VST3_API getParameterCount() override { return used; }
    vst3::IParamValueQueue* VST3_API getParameterData(vst3::int32 index) override;
    vst3::IParamValueQueue* VST3_API addParameterData(const vst3::ParamID& id, vst3::int32& index) override;

private:
    std::vector<ValueQueue> queues;
    vst3::int32 used = 0;
};

class EventList final : public HostObject<EventList, vst3::IEventList> {
public:
    std::vector<vst3::Event> events;
    void noteOn(vst3::int32 offset, int pitch, float velocity, int channel = 0);
    void noteOff(vst3::int32 offset, int pitch, int channel = 0);

    vst3::int32 VST3_API getEventCount() override { return static_cast<vst3::int32>(events.size()); }
    vst3::tresult VST3_API getEvent(vst3::int32 index, vst3::Event& e) override;
    vst3::tresult VST3_API addEvent(vst3::Event& e) override;
};

// UTF-16 to UTF-8, for comparing texts.
std::string utf8(const vst3::TChar* text);
std::u16string utf16(const std::string& text);

// The 32 hexadecimal digits of an identifier, as the format's tools print it.
using vst3::uidText;

}  // namespace vst3test
