#include "engine/glide_set.h"

#include <algorithm>
#include <bit>
#include <cmath>

void GlideSet::retarget(int index, float to, std::int32_t frame)
{
    Line& line = lines[index];
    if (std::bit_cast<std::uint32_t>(target(index)) == std::bit_cast<std::uint32_t>(to))
        return;  // a value resent changes no line
    if (!moving(index))
        ++count;
    line.from = line.now;
    line.to = to;
    line.step = 0;
    const GlideKind& kind = kGlides[index];
    line.steps = std::max(1, static_cast<int>(std::lround(kind.seconds * rate / kind.stepFrames)));
    line.frame = frame;
}

void GlideSet::place(int index, float value)
{
    if (moving(index)) {
        lines[index].steps = 0;
        --count;
    }
    lines[index].now = value;
}

std::int32_t GlideSet::nextFrame() const
{
    std::int32_t frame = kNoStep;
    if (count > 0)
        for (const Line& line : lines)
            if (line.steps != 0)
                frame = std::min(frame, line.frame);
    return frame;
}

void GlideSet::takeStep(int& index, float& value)
{
    const std::int32_t frame = nextFrame();
    index = static_cast<int>(
        std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return l.steps != 0 && l.frame == frame; }) -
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
}

void GlideSet::moveOn(std::int32_t frames)
{
    for (Line& line : lines)
        if (line.steps != 0)
            line.frame = std::max(0, line.frame - frames);
}
