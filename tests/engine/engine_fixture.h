// Small helpers for driving an engine: stereo signals and rendering.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine.h"

struct Signal {
    std::vector<float> left, right;
    explicit Signal(std::size_t frames, float fill = 0.0f) : left(frames, fill), right(frames, fill) { }
    std::size_t frames() const { return left.size(); }

    // The two channels as the pointers a processing call takes.
    float* channels[2] = {};
    float** ptrs()
    {
        channels[0] = left.data();
        channels[1] = right.data();
        return channels;
    }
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
                         const std::vector<EngineEvent>& events = {}, bool adding = false)
{
    const float* inputs[2] = {in.left.data() + from, in.right.data() + from};
    float* outputs[2] = {out.left.data() + from, out.right.data() + from};
    engine.process(inputs, outputs, static_cast<std::int32_t>(to - from), events.data(),
                   static_cast<int>(events.size()), adding);
}

// The whole input in blocks of the size given.
inline Signal renderAll(Engine& engine, const Signal& in, std::size_t block = 512)
{
    Signal out(in.frames());
    for (std::size_t start = 0; start < in.frames(); start += block)
        processRange(engine, in, out, start, std::min(in.frames(), start + block));
    return out;
}

// A new engine of the kind given on the program given, activated at the rate.
inline std::unique_ptr<Engine> engineAt(double rate, EngineKind kind, int program = 0)
{
    auto engine = std::make_unique<Engine>();
    engine->setEngineKind(kind);
    engine->selectProgram(program);
    engine->setActive(false);
    engine->setSampleRate(rate);
    engine->setActive(true);
    return engine;
}

inline std::uint32_t bits(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

inline bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

inline bool sameSignal(const Signal& a, const Signal& b)
{
    return sameBits(a.left, b.left) && sameBits(a.right, b.right);
}
