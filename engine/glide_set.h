// In the Refined engine a continuous parameter reaches a new value along a
// line of a fixed time instead of at once: a host that sends one value per
// processing cycle is heard as the line it draws, not as a staircase. A line
// is applied as value steps a few frames apart, the last one the new value
// itself; a new value turns a moving line at its next step (the pre-delay's
// waits for its end).
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "engine/parameters.h"

// How a parameter glides: its line's length in seconds (0: applied at once)
// and the frames between its steps. Each line is longer than a host cycle of
// 1024 frames at 48 kHz (21 ms), so a line retargeted every cycle moves at the
// host's own slope.
struct GlideKind {
    float seconds = 0.0f;
    int stepFrames = 0;
    // A switch between two states: its line runs from one state's blend (0
    // or 1) to the other's, and its last step is the value itself. The
    // state a value means:
    bool (*on)(float value) = nullptr;
    // The pre-delay's time and switch: a line is a crossfade from the
    // settings in force (0) to the new ones (1), and a value that comes while
    // one of them moves waits for its end, since only two settings can sound.
    bool queues = false;
    bool crossfade() const { return on != nullptr || queues; }
};

// Besides the parameters' lines, one for the gate MIDI notes open and close
// on the wet signal (MLevelSw).
inline constexpr int kGateLine = kNumParams;
inline constexpr int kLines = kNumParams + 1;

inline constexpr std::array<GlideKind, kLines> kGlides = [] {
    std::array<GlideKind, kLines> kinds{};
    // Levels glide along their curve; their switches, which scale the gain,
    // crossfade linearly. A step of 32 frames leaves a line's steps more
    // than 70 dB below a tone.
    for (int gain : {int{kInLevel}, int{kInputSw}, int{kWetLevel}, int{kWetSw}, int{kDryLevel}, int{kDrySw}, kGateLine})
        kinds[gain] = {0.03f, 32};
    // The tone: filters along their curves, their coefficients made at every
    // step; the room size along its feedback; Bit Rot's rate without starting
    // its phase again.
    for (int tone : {kRoomSize, kLPFilter, kHPFilter, kHPReson, kBitRot})
        kinds[tone] = {0.04f, 16};
    // Hold: the tank's feedback, input and damping blend between their
    // normal settings and the hold's.
    kinds[kMode] = {0.03f, 16, [](float value) { return value >= kHoldThreshold; }};
    // Bit Rot: its down-sampled signal and the signal it takes blend.
    kinds[kBitRotSw] = {0.03f, 16, [](float value) { return value != 0.0f; }};
    // The pre-delay: the signal through the old time, or past the delay,
    // fades into the new.
    kinds[kPreDelay] = {0.03f, 16, nullptr, true};
    kinds[kPreDelaySw] = {0.03f, 16, [](float value) { return value != 0.0f; }, true};
    return kinds;
}();

class GlideSet {
public:
    static constexpr std::int32_t kNoStep = std::numeric_limits<std::int32_t>::max();

    static bool glides(int index) { return isParameter(index) && kGlides[index].seconds > 0.0f; }

    void setRate(double framesPerSecond) { rate = framesPerSecond; }
    // The value in force of a parameter not moving: where its next line starts.
    void stand(int index, float value) { lines[index].now = onLine(index, value); }
    // A value taken at once: the parameter's line, if any, ends there.
    void place(int index, float value);
    // A line to `to` from where the parameter stands, its first step at
    // `frame`; false, and no line, for a switch's value of the state in
    // force, which is taken at once.
    bool retarget(int index, float to, std::int32_t frame);

    bool moving() const { return count > 0; }
    bool moving(int index) const { return lines[index].steps != 0; }
    // The value the parameter's line ends on while moving.
    float target(int index) const { return lines[index].last; }

    // The frame of the earliest step due, or kNoStep.
    std::int32_t nextFrame() const { return next; }
    // Takes that step: the parameter and its value, or a switch's blend
    // (blend true) before its last step; first: the line's first step.
    struct Step {
        int index;
        float value;
        bool blend, first;
    };
    Step takeStep();
    // A processing call of `frames` frames is over: frames count from the next.
    void moveOn(std::int32_t frames);
    // Every line ends at once on its end: apply(index, value) for each.
    template <class Apply> void finish(Apply apply)
    {
        for (int index = 0; index < kLines; ++index) {
            Line& line = lines[index];
            if (moving(index)) {
                line.steps = 0;
                --count;
                apply(index, line.last);
            }
            if (line.waiting) {
                line.waiting = false;
                apply(index, line.waits);
            }
        }
        next = kNoStep;
    }

private:
    struct Line {
        float from = 0.0f, to = 0.0f;  // on the line: a value, or a switch's blend
        float now = 0.0f;              // the last step's, on the line
        float last = 0.0f;             // the value the line ends on
        int step = 0, steps = 0;       // steps taken and in all; 0 in all: not moving
        std::int32_t frame = 0;        // the next step's, in the call
        bool waiting = false;          // a queuing kind's value waits for the moving line's end:
        float waits = 0.0f;            // this
    };
    // A switch's state for a value as a blend, 0 or 1; any other value itself.
    static float onLine(int index, float value)
    {
        const GlideKind& kind = kGlides[index];
        return !kind.on ? value : kind.on(value) ? 1.0f : 0.0f;
    }
    std::array<Line, kLines> lines{};
    int count = 0;                // lines moving
    std::int32_t next = kNoStep;  // the earliest step's frame
    void findNext();
    void start(int index, float to, std::int32_t frame);
    bool queueMoving() const;
    double rate = 44100.0;
};
