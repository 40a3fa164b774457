/*
 * Folds the panel's edits into one atomic flag word per parameter. begin, changed and end set and
 * clear bits on the main thread. tell takes the event bits in one atomic step and weighs them
 * against openInHost to choose the gesture and value events it pushes. The open bit survives the
 * taking, so a gesture still held on the panel stays open in the host across tellings.
 */
#include "clap/panel_edits.h"

void PanelEdits::begin(int index)
{
    // A begin also marks the gesture as open now; end below clears that mark while it notes the
    // end.
    note(index, kBegan | kOpen, 0);
}

void PanelEdits::changed(int index)
{
    note(index, kChanged, 0);
}

void PanelEdits::end(int index)
{
    note(index, kEnded, kOpen);
}

void PanelEdits::tell(const clap_output_events* out, const Engine& engine)
{
    if (!out || !out->try_push)
        return;
    for (int index = 0; index < kNumParams; ++index) {
        // Nothing but the open bit means no event is due, so the atomic read-modify-write is
        // skipped.
        if ((pending[index].load(std::memory_order_relaxed) & ~kOpen) == 0)
            continue;
        // The events are taken and the open state kept.
        const std::uint32_t now = pending[index].fetch_and(kOpen, std::memory_order_acq_rel);
        bool tellValue = (now & kChanged) != 0;
        bool& open = openInHost[index];
        // Example: the host has a gesture open, and the user ended it and began another with
        // changes in between, so now holds Ended, Began, Changed and Open. The result is value,
        // end, begin, value, and the gesture stays open.
        if (open && (now & kEnded)) {
            if (tellValue)
                push(out, kClapEventParamValue, index, engine.getParameter(index));
            push(out, kClapEventParamGestureEnd, index);
            open = false;
            // The value goes out a second time only after a new begin; otherwise it was already
            // sent inside the gesture that ended.
            tellValue = tellValue && (now & kBegan);
        }
        if (!open && (now & kBegan)) {
            push(out, kClapEventParamGestureBegin, index);
            open = true;
        }
        if (tellValue)
            push(out, kClapEventParamValue, index, engine.getParameter(index));
        // A gesture begun and ended between tellings (Began and Ended, no Open) comes out as
        // begin, value, end in one telling.
        if (open && !(now & kOpen)) {
            push(out, kClapEventParamGestureEnd, index);
            open = false;
        }
    }
}

void PanelEdits::note(int index, std::uint32_t set, std::uint32_t clear)
{
    if (!isParameter(index))
        return;
    std::atomic<std::uint32_t>& flags = pending[index];
    std::uint32_t before = flags.load(std::memory_order_relaxed);
    // A compare-exchange loop, so a fetch_and from tell running at the same moment loses no bits;
    // a failed exchange reloads before.
    while (!flags.compare_exchange_weak(before, (before & ~clear) | set, std::memory_order_acq_rel)) {
    }
}

// A host whose queue is full loses the event; the engine has the value anyway.
void PanelEdits::push(const clap_output_events* out, std::uint16_t type, int index, double value)
{
    const auto id = static_cast<clap_id>(index);
    if (type == kClapEventParamValue) {
        // Value events name no note: the note id, port, channel and key are -1, and the cookie is
        // null.
        const clap_event_param_value event = {
            {sizeof(clap_event_param_value), 0, kClapCoreEventSpaceId, type, kClapEventIsLive},
            id,
            nullptr,
            -1,
            -1,
            -1,
            -1,
            value};
        out->try_push(out, &event.header);
        return;
    }
    const clap_event_param_gesture event = {
        {sizeof(clap_event_param_gesture), 0, kClapCoreEventSpaceId, type, kClapEventIsLive}, id};
    out->try_push(out, &event.header);
}
