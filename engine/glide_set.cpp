#include "engine/glide_set.h"

#include <algorithm>
#include <bit>
#include <cmath>

void GlideSet::retarget(int index, float to, std::int32_t frame)
{
    Line& line = lines[index];
    if (std::bit_cast<std::uint32_t>(target(index)) == std::bit_cast<std::uint32_t>(to))
        return;  // a value resent changes no line
    // A line at rest starts at the value's frame; a moving one turns at its
    // next step, so that a value at every frame costs no more steps.
    if (!moving(index)) {
        ++count;
        line.frame = frame;
    }
    line.from = line.now;
    line.to = to;
    line.step = 0;
    const GlideKind& kind = kGlides[index];
    line.steps = std::max(1, static_cast<int>(std::lround(kind.seconds * rate / kind.stepFrames)));
    next = std::min(next, line.frame);
}

void GlideSet::place(int index, float value)
{
    if (moving(index)) {
        lines[index].steps = 0;
        --count;
        findNext();
    }
    lines[index].now = value;
}

void GlideSet::findNext()
{
    next = kNoStep;
    if (count > 0)
        for (const Line& line : lines)
            if (line.steps != 0)
                next = std::min(next, line.frame);
}

void GlideSet::takeStep(int& index, float& value)
{
    index = static_cast<int>(
        std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return l.steps != 0 && l.frame == next; }) -
        lines.begin());
    Line& line = lines[index];
    ++line.step;
    line.now =
        line.step == line.steps
            ? line.to
            : line.from + (line.to - line.from) * (static_cast<float>(line.step) / static_cast<float>(line.steps));
    value = line.now;
    line.frame += kGlides[index].stepFrames;
    if (line.step == line.steps) {
        line.steps = 0;
        --count;
    }
    findNext();
}

void GlideSet::moveOn(std::int32_t frames)
{
    for (Line& line : lines)
        if (line.steps != 0)
            line.frame = std::max(0, line.frame - frames);
    findNext();
}
