// Small helpers for driving an engine: stereo signals and rendering.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/engine.h"

struct Signal {
    std::vector<float> left, right;
    explicit Signal(std::size_t frames, float fill = 0.0f) : left(frames, fill), right(frames, fill) { }
    std::size_t frames() const { return left.size(); }
};

// Reproducible noise in -1..1.
inline Signal noiseSignal(std::size_t frames, std::uint32_t seed = 1)
{
    Signal s(frames);
    std::uint32_t state = seed;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<std::int32_t>(state)) / 2147483648.0f;
    };
    for (std::size_t i = 0; i < frames; ++i) {
        s.left[i] = next();
        s.right[i] = next();
    }
    return s;
}

// Frames from..to of the input through the engine, with the events given
// (frames counted from `from`), into the same frames of the output.
inline void processRange(Engine& engine, const Signal& in, Signal& out, std::size_t from, std::size_t to,
                         const std::vector<EngineEvent>& events = {})
{
    const float* inputs[2] = {in.left.data() + from, in.right.data() + from};
    float* outputs[2] = {out.left.data() + from, out.right.data() + from};
    engine.process(inputs, outputs, static_cast<std::int32_t>(to - from), events.data(),
                   static_cast<int>(events.size()));
}

// The whole input in blocks of the size given.
inline Signal renderAll(Engine& engine, const Signal& in, std::size_t block = 512)
{
    Signal out(in.frames());
    for (std::size_t start = 0; start < in.frames(); start += block)
        processRange(engine, in, out, start, std::min(in.frames(), start + block));
    return out;
}

inline bool sameSignal(const Signal& a, const Signal& b)
{
    const auto same = [](const std::vector<float>& x, const std::vector<float>& y) {
        return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(float)) == 0;
    };
    return same(a.left, b.left) && same(a.right, b.right);
}
