/*
 * Implements the test host's side of VST 3. Module loads the plug-in library, calls its platform
 * entry function and takes the factory; its destructor releases the factory and calls the exit
 * function. HostContext makes messages for the plug-in and keeps its timers and event handlers,
 * which run only when the test calls tick. RecordingHandler appends each controller request to
 * calls so tests can check order and values. MemoryStream, ValueQueue, ParameterChanges and
 * EventList give the plug-in in-memory state streams, per-block parameter points and note events.
 */
#include "tests/vst3/vst3_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "vst3/text.h"

namespace vst3test {

using namespace vst3;

namespace {

// The module's entry and exit functions: Linux's take the library's handle.
#if defined(_WIN32)
using Entry = bool (*)();
constexpr const char* kEntryName = "InitDll";
constexpr const char* kExitName = "ExitDll";
bool enter(Entry entry, void*)
{
    return entry();
}
#else
using Entry = bool (*)(void*);
constexpr const char* kEntryName = "ModuleEntry";
constexpr const char* kExitName = "ModuleExit";
// enter hides the two entry signatures, so the Module constructor calls it the same way on both
// platforms.
bool enter(Entry entry, void* handle)
{
    return entry(handle);
}
#endif

}  // namespace

Module::Module(const std::string& path) : library(path)
{
    if (!library.isLoaded()) {
        failure = library.error();
        return;
    }
    auto entry = reinterpret_cast<Entry>(symbol(kEntryName));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(symbol("GetPluginFactory"));
    // All three functions are looked up before the entry is called, so a module missing any of
    // them is never entered.
    if (!entry || !getFactory || !symbol(kExitName)) {
        failure = "a module function is missing";
        return;
    }
    // A refused entry leaves pluginFactory null, so ok() is false and the destructor calls neither
    // release nor the exit function.
    if (!enter(entry, library.systemHandle())) {
        failure = std::string(kEntryName) + " refused";
        return;
    }
    pluginFactory = getFactory();
    if (!pluginFactory)
        failure = "GetPluginFactory returned null";
}

Module::~Module()
{
    // The factory is released before the exit function runs, and the exit function runs only for a
    // module whose entry succeeded.
    if (pluginFactory) {
        pluginFactory->release();
        reinterpret_cast<bool (*)()>(symbol(kExitName))();
    }
}

void* Module::symbol(const char* name) const
{
    return library.symbol(name);
}

tresult HostContext::getName(String128 name)
{
    toUtf16(name, 128, "Tarnwell test host");
    return kResultOk;
}

// Messages are all a plug-in may ask the host to make.
tresult HostContext::createInstance(TUID cid, TUID iid, void** obj)
{
    // obj is cleared before the class check, so every failure after a null check leaves the caller
    // holding null.
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (!IMessage::kIid.matches(cid))
        return kNotImplemented;
    auto* message = new HostMessage;
    // The result and the reference handed out come from queryInterface for iid; the host keeps no
    // pointer to the message.
    const tresult result = message->queryInterface(iid, obj);
    message->release();
    return result;
}

tresult HostMessage::setInt(AttrID key, int64 value)
{
    if (!key)
        return kInvalidArgument;
    // A second setInt for a key is appended rather than replacing the first; getInt scans from the
    // back, so the latest value wins: setInt("a", 1) then setInt("a", 2) reads 2.
    ints.emplace_back(key, value);
    return kResultOk;
}

tresult HostMessage::getInt(AttrID key, int64& value)
{
    // A null key fails the loop condition at once and yields kResultFalse.
    for (auto it = ints.rbegin(); key && it != ints.rend(); ++it) {
        if (it->first == key) {
            value = it->second;
            return kResultOk;
        }
    }
    return kResultFalse;
}

tresult HostApplicationOnly::getName(String128 name)
{
    toUtf16(name, 128, "Tarnwell test host");
    return kResultOk;
}

// Hosts without a run loop make nothing, not even messages.
tresult HostApplicationOnly::createInstance(TUID, TUID, void** obj)
{
    if (obj)
        *obj = nullptr;
    return kNotImplemented;
}

tresult HostContext::registerEventHandler(IEventHandler* handler, FileDescriptor fd)
{
    if (!handler)
        return kInvalidArgument;
    // The same handler may be registered more than once.
    handlers.emplace_back(handler, fd);
    return kResultOk;
}

tresult HostContext::unregisterEventHandler(IEventHandler* handler)
{
    const auto before = handlers.size();
    // Every entry for the handler goes; kInvalidArgument only when none was registered.
    std::erase_if(handlers, [handler](const auto& entry) { return entry.first == handler; });
    return handlers.size() < before ? kResultOk : kInvalidArgument;
}

tresult HostContext::registerTimer(ITimerHandler* handler, TimerInterval)
{
    if (!handler)
        return kInvalidArgument;
    timers.push_back(handler);
    return kResultOk;
}

tresult HostContext::unregisterTimer(ITimerHandler* handler)
{
    const auto before = timers.size();
    std::erase(timers, handler);
    return timers.size() < before ? kResultOk : kInvalidArgument;
}

void HostContext::tick()
{
    // Timers run from a copy, so an onTimer that unregisters itself or another timer cannot
    // invalidate the loop.
    const std::vector<ITimerHandler*> now = timers;
    for (ITimerHandler* timer : now)
        timer->onTimer();
}

tresult RecordingHandler::beginEdit(ParamID id)
{
    calls.push_back({Call::begin, id, 0.0});
    return kResultOk;
}

tresult RecordingHandler::performEdit(ParamID id, ParamValue value)
{
    calls.push_back({Call::perform, id, value});
    return kResultOk;
}

tresult RecordingHandler::endEdit(ParamID id)
{
    calls.push_back({Call::end, id, 0.0});
    return kResultOk;
}

tresult RecordingHandler::restartComponent(int32 flags)
{
    // The restart flags are kept in the id field.
    calls.push_back({Call::restart, static_cast<ParamID>(flags), 0.0});
    return kResultOk;
}

tresult RecordingHandler::notifyUnitSelection(UnitID)
{
    return kResultOk;
}

tresult RecordingHandler::notifyProgramListChange(ProgramListID listId, int32 index)
{
    // The list id goes in id and the program index in value.
    calls.push_back({Call::programList, static_cast<ParamID>(listId), static_cast<double>(index)});
    return kResultOk;
}

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytesRead)
        *numBytesRead = 0;
    if (!buffer || numBytes < 0)
        return kInvalidArgument;
    // With 10 bytes at position 8, a 5-byte read gets 2; with chunk 1 it gets 1. A position past
    // the end makes left negative, clamped to 0, so the read succeeds with 0 bytes.
    std::int64_t left = static_cast<std::int64_t>(data.size()) - position;
    std::int64_t n = std::clamp<std::int64_t>(std::min<std::int64_t>(numBytes, left), 0, INT32_MAX);
    if (chunk > 0)
        n = std::min<std::int64_t>(n, chunk);
    if (n > 0)
        std::memcpy(buffer, data.data() + position, static_cast<std::size_t>(n));
    position += n;
    if (numBytesRead)
        *numBytesRead = static_cast<int32>(n);
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytesWritten)
        *numBytesWritten = 0;
    if (!buffer || numBytes < 0)
        return kInvalidArgument;
    // A write past the end grows data; bytes between the old end and position are zero. At
    // position 12 in 10 bytes, writing 3 gives 15 bytes with bytes 10 and 11 zero.
    if (static_cast<std::size_t>(position) + numBytes > data.size())
        data.resize(position + numBytes);
    std::memcpy(data.data() + position, buffer, static_cast<std::size_t>(numBytes));
    position += numBytes;
    if (numBytesWritten)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
    std::int64_t base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : static_cast<std::int64_t>(data.size());
    if (mode < kIBSeekSet || mode > kIBSeekEnd)
        return kInvalidArgument;
    // A target before the start clamps to 0; one past the end is allowed. seek(-4, kIBSeekEnd) on
    // 10 bytes gives 6.
    position = std::max<std::int64_t>(0, base + pos);
    if (result)
        *result = position;
    return kResultOk;
}

tresult MemoryStream::tell(int64* pos)
{
    if (!pos)
        return kInvalidArgument;
    *pos = position;
    return kResultOk;
}

tresult ValueQueue::getPoint(int32 index, int32& offset, ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kInvalidArgument;
    offset = points[index].offset;
    value = points[index].value;
    return kResultOk;
}

tresult ValueQueue::addPoint(int32 offset, ParamValue value, int32& index)
{
    // Points stay sorted by offset: with points at 0 and 64, adding 32 inserts at index 1, while
    // adding 64 again only replaces its value.
    auto at =
        std::lower_bound(points.begin(), points.end(), offset, [](const Point& p, int32 o) { return p.offset < o; });
    if (at != points.end() && at->offset == offset) {
        at->value = value;
    } else {
        at = points.insert(at, {offset, value});
    }
    index = static_cast<int32>(at - points.begin());
    return kResultOk;
}

// 64 queues, each with room for 64 points, are made up front, so handing out queues during
// processing reuses storage.
ParameterChanges::ParameterChanges() : queues(64)
{
    for (ValueQueue& queue : queues)
        queue.points.reserve(64);
}

void ParameterChanges::add(ParamID id, int32 offset, double value)
{
    int32 index;
    IParamValueQueue* queue = addParameterData(id, index);
    int32 pointIndex;
    // When all 64 queues are in use addParameterData returns null and the point is dropped.
    if (queue)
        queue->addPoint(offset, value, pointIndex);
}

IParamValueQueue* ParameterChanges::getParameterData(int32 index)
{
    return index >= 0 && index < used ? &queues[index] : nullptr;
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    // A repeated id gets its existing queue back, so one parameter never has two queues.
    for (int32 i = 0; i < used; ++i) {
        if (queues[i].id == id) {
            index = i;
            return &queues[i];
        }
    }
    if (used == static_cast<int32>(queues.size()))
        return nullptr;
    index = used;
    ValueQueue& queue = queues[used++];
    queue.id = id;
    // A reissued queue drops points left from an earlier block, since clear() only resets used.
    queue.points.clear();
    return &queue;
}

void EventList::noteOn(int32 offset, int pitch, float velocity, int channel)
{
    Event e{};
    e.sampleOffset = offset;
    e.type = Event::kNoteOnEvent;
    // Fields in order: channel, pitch, tuning 0, velocity, length 0, note id -1.
    e.noteOn = {static_cast<int16>(channel), static_cast<int16>(pitch), 0.0f, velocity, 0, -1};
    events.push_back(e);
}

void EventList::noteOff(int32 offset, int pitch, int channel)
{
    Event e{};
    e.sampleOffset = offset;
    e.type = Event::kNoteOffEvent;
    // Fields in order: channel, pitch, velocity 0, note id -1, tuning 0.
    e.noteOff = {static_cast<int16>(channel), static_cast<int16>(pitch), 0.0f, -1, 0.0f};
    events.push_back(e);
}

tresult EventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= getEventCount())
        return kInvalidArgument;
    e = events[index];
    return kResultOk;
}

tresult EventList::addEvent(Event& e)
{
    // Events are appended in call order, not sorted by sample offset.
    events.push_back(e);
    return kResultOk;
}

std::string utf8(const TChar* text)
{
    char out[1024];
    // At most 512 units are converted into 1024 bytes; a text that fails to convert reads as the
    // placeholder.
    return toUtf8(out, sizeof out, text, 512) ? std::string(out) : std::string("<not UTF-16>");
}

std::u16string utf16(const std::string& text)
{
    // One UTF-16 unit per UTF-8 byte plus a terminator is always enough, since no character needs
    // more UTF-16 units than UTF-8 bytes.
    std::vector<TChar> out(text.size() + 1);
    toUtf16(out.data(), out.size(), text.c_str());
    return std::u16string(out.data());
}

}  // namespace vst3test
