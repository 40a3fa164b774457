// Parameter changes on their way to the audio thread: a bounded lock-free
// queue that any number of threads fill and one thread drains, in the order
// the changes were made. No call allocates, locks or waits.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

struct ParameterChange {
    std::int32_t index;
    float value;
};

class ChangeQueue {
public:
    static constexpr std::size_t kCapacity = 1024;

    ChangeQueue();

    // False when the queue is full: the change is not queued.
    bool push(ParameterChange change);
    // The audio thread's side: false when no published change is waiting.
    bool pop(ParameterChange& change);
    // A change is waiting: what pop would see, without taking it.
    bool waiting() const
    {
        return cells[popPosition & kMask].sequence.load(std::memory_order_acquire) == popPosition + 1;
    }

private:
    static constexpr std::size_t kMask = kCapacity - 1;
    static_assert((kCapacity & kMask) == 0, "a power of two");

    // A cell is free for the push at position p when its sequence is p, and
    // holds a change for the pop at position p when its sequence is p + 1.
    struct Cell {
        std::atomic<std::size_t> sequence;
        ParameterChange change;
    };
    Cell cells[kCapacity];
    alignas(64) std::atomic<std::size_t> pushPosition{0};
    alignas(64) std::size_t popPosition = 0;
};
