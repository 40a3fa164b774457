/*
 * Builds the event records a test host passes to a plug-in and collects the ones it pushes back.
 * EventList keeps each input event as its own word-aligned byte copy, sorted by time, behind a
 * clap_input_events record whose ctx points back at the object. OutputEvents sizes fixed slots up
 * front, and its static push copies each event into the next slot while noting broken rules.
 * startBlock must come before each process call so the time checks use that block's length.
 */
#include "hosts/clap/event_list.h"

#include <algorithm>
#include <cstring>

namespace claptest {

namespace {

clap_event_header header(std::uint16_t type, std::uint32_t time, std::uint32_t size)
{
    return clap_event_header{size, time, kClapCoreEventSpaceId, type, 0};
}

}  // namespace

EventList::EventList()
{
    // The callbacks reach the events only through ctx, so the record is good only while this
    // object stays at its address.
    record.ctx = this;
    record.size = [](const clap_input_events* list) {
        return static_cast<std::uint32_t>(static_cast<const EventList*>(list->ctx)->events.size());
    };
    record.get = [](const clap_input_events* list, std::uint32_t index) -> const clap_event_header* {
        const auto& events = static_cast<const EventList*>(list->ctx)->events;
        if (index >= events.size())
            return nullptr;
        return reinterpret_cast<const clap_event_header*>(events[index].data());
    };
}

// Delegating to the default constructor points ctx at the new object; a copied record would still
// point at the source.
EventList::EventList(const EventList& other) : EventList()
{
    events = other.events;
}

EventList& EventList::add(const clap_event_header& event)
{
    // event.size bytes are copied from the header's address, so the header must begin a whole
    // event of that size, as the builders below pass it. Rounding up to 8-byte words keeps double
    // fields aligned: a 20-byte event takes 3 words.
    std::vector<std::uint64_t> bytes((event.size + 7) / 8);
    std::memcpy(bytes.data(), &event, event.size);
    // upper_bound places the new event after any with the same time, so events at equal times keep
    // the order they were added in.
    auto later = std::upper_bound(events.begin(), events.end(), event.time,
                                  [](std::uint32_t time, const std::vector<std::uint64_t>& e) {
                                      return time < reinterpret_cast<const clap_event_header*>(e.data())->time;
                                  });
    events.insert(later, std::move(bytes));
    return *this;
}

EventList& EventList::paramValue(std::uint32_t time, clap_id id, double value)
{
    clap_event_param_value event{};
    event.header = header(kClapEventParamValue, time, sizeof event);
    event.param_id = id;
    // CLAP reads -1 in these fields as any, so the value is not tied to one note, port, channel or
    // key.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    return add(event.header);
}

EventList& EventList::note(std::uint16_t type, std::uint32_t time, std::int16_t key, double velocity,
                           std::int16_t channel, std::int16_t port)
{
    clap_event_note event{};
    event.header = header(type, time, sizeof event);
    event.note_id = -1;
    event.port_index = port;
    event.channel = channel;
    event.key = key;
    event.velocity = velocity;
    return add(event.header);
}

EventList& EventList::midi(std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                           std::uint16_t port)
{
    clap_event_midi event{};
    event.header = header(kClapEventMidi, time, sizeof event);
    event.port_index = port;
    event.data[0] = status;
    event.data[1] = data1;
    event.data[2] = data2;
    return add(event.header);
}

// The storage holds kSlots events of kSlotWords words each and broken gets its capacity here, so
// push never allocates.
OutputEvents::OutputEvents() : storage(kSlotWords * kSlots)
{
    broken.reserve(kSlots);
    record.ctx = this;
    record.try_push = push;
}

void OutputEvents::startBlock(std::uint32_t frames)
{
    blockFrames = frames;
    lastTime = 0;
}

void OutputEvents::clear()
{
    count = 0;
    broken.clear();
}

const clap_event_header& OutputEvents::at(std::size_t index) const
{
    // Slot index starts index * kSlotWords words in; only indexes below size() hold a pushed
    // event.
    return *reinterpret_cast<const clap_event_header*>(storage.data() + index * kSlotWords);
}

bool OutputEvents::push(const clap_output_events* list, const clap_event_header* event)
{
    auto& self = *static_cast<OutputEvents*>(list->ctx);
    // Only the first problems are kept: keeping them must not allocate.
    auto problem = [&self](const char* what) {
        if (self.broken.size() < self.broken.capacity())
            self.broken.emplace_back(what);
    };
    if (!event) {
        problem("null event");
        return false;
    }
    // An event smaller than its header or larger than a 128-byte slot is refused and not stored.
    if (event->size < sizeof(clap_event_header) || event->size > kSlotWords * 8) {
        problem("event size out of range");
        return false;
    }
    // Out-of-order and past-the-block events are noted but still stored and accepted.
    if (event->time < self.lastTime)
        problem("events pushed out of time order");
    if (self.blockFrames > 0 && event->time >= self.blockFrames)
        problem("event time beyond the block");
    // With all 4096 slots full the push fails and no problem is noted.
    if (self.count == kSlots)
        return false;
    std::memcpy(self.storage.data() + self.count * kSlotWords, event, event->size);
    self.lastTime = event->time;
    ++self.count;
    return true;
}

}  // namespace claptest
