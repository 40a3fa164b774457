#include "engine/change_queue.h"

ChangeQueue::ChangeQueue()
{
    for (std::size_t i = 0; i < kCapacity; ++i)
        cells[i].sequence.store(i, std::memory_order_relaxed);
}

bool ChangeQueue::push(ParameterChange change)
{
    std::size_t position = pushPosition.load(std::memory_order_relaxed);
    for (;;) {
        Cell& cell = cells[position & kMask];
        const std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
        const auto lag = static_cast<std::ptrdiff_t>(sequence - position);
        if (lag == 0) {
            // Claim the cell; another pusher may have been first. Acquire and
            // release: what a pusher did before its push is seen by every later
            // pusher after its own (setParameter relies on it).
            if (pushPosition.compare_exchange_weak(position, position + 1, std::memory_order_acq_rel,
                                                   std::memory_order_relaxed)) {
                cell.change = change;
                cell.sequence.store(position + 1, std::memory_order_release);
                return true;
            }
        } else if (lag < 0) {
            return false;  // the cell still holds a change the audio thread has not taken
        } else {
            position = pushPosition.load(std::memory_order_relaxed);
        }
    }
}

bool ChangeQueue::pop(ParameterChange& change)
{
    Cell& cell = cells[popPosition & kMask];
    if (cell.sequence.load(std::memory_order_acquire) != popPosition + 1)
        return false;
    change = cell.change;
    cell.sequence.store(popPosition + kCapacity, std::memory_order_release);
    ++popPosition;
    return true;
}
