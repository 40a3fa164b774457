#include "engine/glide_set.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

bool same(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

}  // namespace

bool GlideSet::retarget(int index, float to, std::int32_t frame)
{
    Line& line = lines[index];
    const GlideKind& kind = kGlides[index];
    if (moving(index) && same(line.last, to)) {
        line.waiting = false;
        return true;  // a value resent changes no line
    }
    if (kind.queues && queueMoving()) {
        line.waiting = true;
        line.waits = to;
        return true;
    }
    // At rest there already: a switch's value of the state in force is
    // taken at once; any other value is in force.
    if (!moving(index) && same(line.now, onLine(index, to)))
        return kind.on == nullptr;
    // A line at rest starts at the value's frame; a moving one turns at its
    // next step, so that a value at every frame costs no more steps.
    start(index, to, moving(index) ? line.frame : frame);
    return true;
}

void GlideSet::start(int index, float to, std::int32_t frame)
{
    Line& line = lines[index];
    const GlideKind& kind = kGlides[index];
    if (!moving(index))
        ++count;
    line.frame = frame;
    line.from = kind.queues ? 0.0f : line.now;
    line.to = kind.queues ? 1.0f : onLine(index, to);
    line.last = to;
    line.step = 0;
    line.steps = std::max(1, static_cast<int>(std::lround(kind.seconds * rate / kind.stepFrames)));
    next = std::min(next, line.frame);
}

bool GlideSet::queueMoving() const
{
    for (int index = 0; index < kLines; ++index)
        if (kGlides[index].queues && moving(index))
            return true;
    return false;
}

void GlideSet::place(int index, float value)
{
    if (moving(index)) {
        lines[index].steps = 0;
        --count;
        findNext();
    }
    lines[index].waiting = false;
    lines[index].now = onLine(index, value);
}

void GlideSet::findNext()
{
    next = kNoStep;
    if (count > 0)
        for (const Line& line : lines)
            if (line.steps != 0)
                next = std::min(next, line.frame);
}

GlideSet::Step GlideSet::takeStep()
{
    const int index = static_cast<int>(
        std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return l.steps != 0 && l.frame == next; }) -
        lines.begin());
    Line& line = lines[index];
    const GlideKind& kind = kGlides[index];
    ++line.step;
    const bool last = line.step == line.steps;
    const float along =
        line.from + (line.to - line.from) * (static_cast<float>(line.step) / static_cast<float>(line.steps));
    const Step taken{index, last ? line.last : along, kind.crossfade() && !last, line.step == 1};
    line.now = !last ? along : kind.queues ? onLine(index, line.last) : line.to;
    line.frame += kind.stepFrames;
    if (last) {
        line.steps = 0;
        --count;
        // The values that waited start their lines at the next step's frame.
        if (kind.queues && !queueMoving())
            for (int other = 0; other < kLines; ++other)
                if (lines[other].waiting) {
                    lines[other].waiting = false;
                    start(other, lines[other].waits, line.frame);
                }
    }
    findNext();
    return taken;
}

void GlideSet::moveOn(std::int32_t frames)
{
    for (Line& line : lines)
        if (line.steps != 0)
            line.frame = std::max(0, line.frame - frames);
    findNext();
}
