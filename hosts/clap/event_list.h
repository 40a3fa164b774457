// Events a test host hands to a plug-in (clap_input_events, in time order)
// and the events a plug-in pushes back (clap_output_events). Pushing back
// allocates nothing: the room is made beforehand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "clap/abi/events.h"

namespace claptest {

class EventList {
public:
    EventList();
    EventList(const EventList& other);
    EventList& operator=(const EventList&) = delete;

    EventList& paramValue(std::uint32_t time, clap_id id, double value);
    EventList& note(std::uint16_t type, std::uint32_t time, std::int16_t key, double velocity = 1.0,
                    std::int16_t channel = 0, std::int16_t port = 0);
    EventList& midi(std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                    std::uint16_t port = 0);
    // Any event, copied by its header's size; kept in time order.
    EventList& add(const clap_event_header& event);

    bool empty() const { return events.empty(); }
    const clap_input_events* list() const { return &record; }

private:
    std::vector<std::vector<std::uint64_t>> events;  // each event's bytes, aligned
    clap_input_events record;
};

class OutputEvents {
public:
    OutputEvents();
    OutputEvents(const OutputEvents&) = delete;
    OutputEvents& operator=(const OutputEvents&) = delete;

    const clap_output_events* list() const { return &record; }
    // Before each call: the frames of the block the events must lie in.
    void startBlock(std::uint32_t frames);

    std::size_t size() const { return count; }
    const clap_event_header& at(std::size_t index) const;
    // Broken rules of pushed events (size, order, time beyond the block).
    const std::vector<std::string>& problems() const { return broken; }
    void clear();

private:
    static bool push(const clap_output_events* list, const clap_event_header* event);

    static constexpr std::size_t kSlotWords = 16;  // 128 bytes per event, more than the largest
    static constexpr std::size_t kSlots = 4096;
    std::vector<std::uint64_t> storage;
    std::size_t count = 0;
    std::uint32_t blockFrames = 0;
    std::uint32_t lastTime = 0;
    std::vector<std::string> broken;
    clap_output_events record;
};

}  // namespace claptest
