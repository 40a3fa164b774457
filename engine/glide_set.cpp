#include "engine/glide_set.h"

#include <algorithm>
#include <bit>
#include <cmath>

bool GlideSet::retarget(int index, float to, std::int32_t frame)
{
    Line& line = lines[index];
    if (moving(index) && std::bit_cast<std::uint32_t>(line.last) == std::bit_cast<std::uint32_t>(to))
        return true;  // a value resent changes no line
    // At rest there already: a switch's value of the state in force is
    // taken at once; any other value is in force.
    const float end = onLine(index, to);
    if (!moving(index) && std::bit_cast<std::uint32_t>(line.now) == std::bit_cast<std::uint32_t>(end))
        return !kGlides[index].crossfade();
    // A line at rest starts at the value's frame; a moving one turns at its
    // next step, so that a value at every frame costs no more steps.
    if (!moving(index)) {
        ++count;
        line.frame = frame;
    }
    line.from = line.now;
    line.to = end;
    line.last = to;
    line.step = 0;
    const GlideKind& kind = kGlides[index];
    line.steps = std::max(1, static_cast<int>(std::lround(kind.seconds * rate / kind.stepFrames)));
    next = std::min(next, line.frame);
    return true;
}

void GlideSet::place(int index, float value)
{
    if (moving(index)) {
        lines[index].steps = 0;
        --count;
        findNext();
    }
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

void GlideSet::takeStep(int& index, float& value, bool& blend)
{
    index = static_cast<int>(
        std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return l.steps != 0 && l.frame == next; }) -
        lines.begin());
    Line& line = lines[index];
    ++line.step;
    const bool last = line.step == line.steps;
    line.now =
        last ? line.to
             : line.from + (line.to - line.from) * (static_cast<float>(line.step) / static_cast<float>(line.steps));
    blend = kGlides[index].crossfade() && !last;
    value = last ? line.last : line.now;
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
