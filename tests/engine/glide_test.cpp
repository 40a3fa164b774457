// Moves in the Refined engine: a value a host sends once per cycle glides,
// so a line drawn in the host is heard as a line; Original keeps its steps.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/spectrum.h"

namespace {

constexpr std::size_t kCycle = 1024;  // a host's processing cycle
constexpr double kRates[] = {44100.0, 48000.0};

Signal sine(double rate, double hz, std::size_t frames)
{
    Signal s(frames);
    for (std::size_t i = 0; i < frames; ++i)
        s.left[i] = s.right[i] =
            static_cast<float>(0.25 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return s;
}

// A parameter drawn as a line over one second, as a host sends it: one value
// at the start of each cycle.
struct Line {
    const char* name;
    int index;
    float from, to;
    double tone;
    bool dryOnly;  // else the wet path alone
};

const Line kLines[] = {
    {"dry level", kDryLevel, 0.2f, 0.9f, 440.0, true},   {"wet level", kWetLevel, 0.3f, 0.9f, 1000.0, false},
    {"low-pass", kLPFilter, 0.3f, 0.7f, 1000.0, false},  {"high-pass", kHPFilter, 0.1f, 0.5f, 1000.0, false},
    {"room size", kRoomSize, 0.3f, 0.8f, 1000.0, false}, {"resonance", kHPReson, 0.0f, 0.6f, 1000.0, false},
};

// The tone plays kSettle seconds before the line starts, for the tank to
// reach its steady state.
constexpr double kSettle = 6.0;

Signal renderLine(double rate, EngineKind kind, const Line& line)
{
    auto engine = engineAt(rate, kind);
    engine->setParameter(line.dryOnly ? kWetSw : kDrySw, 0.0f);
    engine->setParameter(line.index, line.from);
    const auto settle = static_cast<std::size_t>(rate * kSettle);
    const Signal in = sine(rate, line.tone, settle + static_cast<std::size_t>(rate * 1.1));
    Signal out(in.frames());
    for (std::size_t start = 0; start < in.frames(); start += kCycle) {
        const double along = std::clamp((static_cast<double>(start) - static_cast<double>(settle)) / rate, 0.0, 1.0);
        const float value = static_cast<float>(line.from + (line.to - line.from) * along);
        const std::vector<EngineEvent> events = {EngineEvent::parameterChange(0, line.index, value)};
        processRange(*engine, in, out, start, std::min(in.frames(), start + kCycle),
                     start >= settle ? events : std::vector<EngineEvent>{});
    }
    return out;
}

// Away from the tone, over most of the line.
double zipper(const Signal& out, double rate, double tone)
{
    return decibelsAwayFromTone(out.left, static_cast<std::size_t>(rate * kSettle) + 8192, 32768, rate, tone);
}

// With the tank settled, a still tone measures at the analysis's own floor
// (-93 to -113 dB): a line is held well under that of Original's steps, and
// under a level no step of theirs comes near.
TEST(Glides, ALineDrawnInCyclesSoundsAsALine)
{
    for (double rate : kRates)
        for (const Line& line : kLines) {
            const double moving = zipper(renderLine(rate, EngineKind::refined, line), rate, line.tone);
            const double original = zipper(renderLine(rate, EngineKind::original, line), rate, line.tone);
            EXPECT_LE(moving, -75.0) << line.name << " at " << rate;
            EXPECT_LE(moving, original - 25.0) << line.name << " at " << rate;
        }
}

// The largest step between neighbouring samples over frames from..to.
float largestStep(const Signal& s, std::size_t from, std::size_t to)
{
    float largest = 0.0f;
    for (std::size_t i = from + 1; i < to; ++i)
        largest = std::max({largest, std::abs(s.left[i] - s.left[i - 1]), std::abs(s.right[i] - s.right[i - 1])});
    return largest;
}

// A change at kTurn of a sine in host cycles, and its largest steps: over the
// change (the frames until it has settled) and before and after it.
constexpr std::size_t kTurn = 20000, kTurnFrames = 30000, kSettled = 2500, kSpan = 4000;

struct Steps {
    float changing, steady;
};

Steps stepsAcrossTheTurn(Engine& engine, const Signal& in, EngineEvent event)
{
    Signal out(kTurnFrames);
    for (std::size_t start = 0; start < kTurnFrames; start += kCycle) {
        const std::size_t end = std::min(kTurnFrames, start + kCycle);
        event.frame = static_cast<std::uint32_t>(kTurn - start);
        processRange(engine, in, out, start, end,
                     start <= kTurn && kTurn < end ? std::vector<EngineEvent>{event} : std::vector<EngineEvent>{});
    }
    return {
        largestStep(out, kTurn - 1, kTurn + kSettled),
        std::max(largestStep(out, kTurn - kSpan, kTurn), largestStep(out, kTurn + kSettled, kTurn + kSettled + kSpan))};
}

// A switch turned under a sine fades, the hold blends the tank's settings
// and the pre-delay's time crossfades: no step during the change larger than
// the signal's largest step before it or once it has settled (a quarter more
// at most), where a change taken at once clicks. The changes on the wet path
// alone are heard on the wet signal alone; the pre-delay is short enough for
// its signal to have settled in the span looked at, and its two times half a
// period of the tone apart.
TEST(Glides, SwitchesFade)
{
    const struct {
        int index;
        float values[2];  // turned from each to the other
        bool wetOnly;
        bool originalClicks;  // in every case of the table
    } switches[] = {{kInputSw, {0.0f, 1.0f}, false, true},    {kWetSw, {0.0f, 1.0f}, true, true},
                    {kDrySw, {0.0f, 1.0f}, false, true},      {kMode, {0.0f, 1.0f}, true, false},
                    {kBitRotSw, {0.0f, 1.0f}, true, false},   {kPreDelaySw, {0.0f, 1.0f}, true, true},
                    {kPreDelay, {0.02f, 0.0228f}, true, true}};
    for (double rate : kRates)
        for (const auto& [index, values, wetOnly, originalClicks] : switches)
            for (int turned : {0, 1}) {
                const float to = values[turned];
                const Signal in = sine(rate, 440.0, kTurnFrames);
                const char* name = kParameters[index].name;
                for (EngineKind kind : {EngineKind::refined, EngineKind::original}) {
                    auto engine = engineAt(rate, kind);
                    engine->setParameter(kDrySw, wetOnly ? 0.0f : 1.0f);
                    engine->setParameter(kPreDelay, 0.02f);
                    engine->setParameter(kPreDelaySw, 1.0f);
                    engine->setParameter(index, values[1 - turned]);
                    const auto [changing, steady] =
                        stepsAcrossTheTurn(*engine, in, EngineEvent::parameterChange(0, index, to));
                    if (kind == EngineKind::refined) {
                        EXPECT_LE(changing, 1.25f * steady) << name << " to " << to << " at " << rate;
                    } else if (originalClicks) {  // the measure hears the click where Original makes one
                        EXPECT_GT(changing, 1.25f * steady) << "Original: " << name << " to " << to << " at " << rate;
                    }
                }
            }
}

// MIDI's actions heard while playing move as the parameters they act on:
// the gate fades, the hold crossfades, the wheel's room size glides. The same
// bound as the switches', where Original's gate clicks.
TEST(Glides, MidiActionsFade)
{
    using Message = std::array<std::uint8_t, 3>;
    const struct {
        const char* what;
        int midiSwitch;
        std::vector<Message> before;  // acted at once, before playing
        Message atTurn;
        bool originalClicks;
    } actions[] = {{"the gate closes", kMLevelSw, {}, {0xB0, 123, 0}, true},
                   {"the gate opens", kMLevelSw, {{0xB0, 123, 0}}, {0x90, 60, 100}, true},
                   {"a note holds", kMHoldSw, {}, {0x90, 60, 100}, false},
                   {"the wheel", kMSizeSw, {}, {0xB0, 1, 127}, false}};
    for (double rate : kRates)
        for (const auto& [what, midiSwitch, before, atTurn, originalClicks] : actions) {
            const Signal in = sine(rate, 440.0, kTurnFrames);
            for (EngineKind kind : {EngineKind::refined, EngineKind::original}) {
                auto engine = engineAt(rate, kind);
                engine->setParameter(kDrySw, 0.0f);
                engine->setParameter(midiSwitch, 1.0f);
                for (const Message& m : before)
                    engine->midi(m.data(), 3);
                const auto [changing, steady] =
                    stepsAcrossTheTurn(*engine, in, EngineEvent::midiMessage(0, atTurn[0], atTurn[1], atTurn[2]));
                if (kind == EngineKind::refined) {
                    EXPECT_LE(changing, 1.25f * steady) << what << " at " << rate;
                } else if (originalClicks) {
                    EXPECT_GT(changing, 1.25f * steady) << "Original: " << what << " at " << rate;
                }
            }
        }
}

// A program chosen while playing moves its values as their events would:
// programs that differ in gliding values only change without a step larger
// than the steady signals'.
TEST(Glides, ProgramsGlide)
{
    const std::size_t turn = 20480, frames = 30720;
    const std::pair<int, int> changes[] = {{0, 3}, {3, 7}, {7, 8}, {8, 0}};
    for (double rate : kRates)
        for (const auto& [from, to] : changes) {
            const Signal in = sine(rate, 440.0, frames);
            const auto render = [&](int first, int then) {
                auto engine = engineAt(rate, EngineKind::refined, first);
                Signal out(frames);
                for (std::size_t start = 0; start < frames; start += kCycle) {
                    if (start == turn)
                        engine->selectProgram(then);
                    processRange(*engine, in, out, start, start + kCycle);
                }
                return out;
            };
            const float steady = std::max(largestStep(render(from, from), turn - 4000, turn),
                                          largestStep(render(to, to), turn, turn + 4000));
            EXPECT_LE(largestStep(render(from, to), turn - 4000, turn + 4000), 1.25f * steady)
                << from << " to " << to << " at " << rate;
        }
}

// Values a host sets at the first frame after a start, before anything is
// heard, take effect at once in Refined too: every parameter set there gives
// Original's samples, Bit Rot's phase starting again as there.
TEST(Glides, NoneBeforeTheFirstFrame)
{
    const Signal in = noiseSignal(4096, 21);
    std::vector<EngineEvent> setUp;
    for (int index = 0; index < kNumParams; ++index)
        setUp.push_back(EngineEvent::parameterChange(0, index, kFactoryPrograms[2].values[index]));
    Signal out[2] = {Signal(in.frames()), Signal(in.frames())};
    for (EngineKind kind : {EngineKind::refined, EngineKind::original}) {
        auto engine = engineAt(44100.0, kind, 6);
        Signal& o = out[static_cast<int>(kind)];
        processRange(*engine, in, o, 0, 1000);
        engine->setActive(false);
        engine->setActive(true);
        processRange(*engine, in, o, 1000, 2024, setUp);
        processRange(*engine, in, o, 2024, in.frames());
    }
    EXPECT_TRUE(sameSignal(out[0], out[1]));
}

// A glide starts at its event's frame, also where the dry path runs at the
// host's rate beside a resampled wet path: the samples before it are
// Original's, the one at it is not.
TEST(Glides, StartAtTheirEventsFrame)
{
    const Signal in = noiseSignal(3000, 3);
    const std::size_t at = 1024 + 333;
    for (double rate : kRates) {
        Signal out[2] = {Signal(in.frames()), Signal(in.frames())};
        for (EngineKind kind : {EngineKind::refined, EngineKind::original}) {
            auto engine = engineAt(rate, kind);
            engine->setParameter(kWetSw, 0.0f);
            for (std::size_t start = 0; start < in.frames(); start += kCycle) {
                const std::size_t end = std::min(in.frames(), start + kCycle);
                const auto change =
                    EngineEvent::parameterChange(static_cast<std::uint32_t>(at - start), kDryLevel, 0.2f);
                processRange(*engine, in, out[static_cast<int>(kind)], start, end,
                             start <= at && at < end ? std::vector<EngineEvent>{change} : std::vector<EngineEvent>{});
            }
        }
        const auto differs = [&](std::size_t i) { return bits(out[0].left[i]) != bits(out[1].left[i]); };
        std::size_t first = 0;
        while (first < in.frames() && !differs(first))
            ++first;
        EXPECT_EQ(first, at) << rate;
    }
}

// Once the pre-delay's crossfade is over and the new delay has given out
// what it was fed before the crossfade ended, the wet signal is, sample for
// sample, that of an engine set that way from the start: the delay read the
// signal it was given that long ago, whichever time it had before.
TEST(Glides, PreDelayFadesIntoTheNewSettingsSamples)
{
    const struct {
        float from[2], to[2];  // PrDly Sw, PreDelay
    } changes[] = {{{1.0f, 0.1f}, {1.0f, 0.3f}},
                   {{1.0f, 0.3f}, {1.0f, 0.1f}},
                   {{1.0f, 0.2f}, {0.0f, 0.2f}},
                   {{0.0f, 0.2f}, {1.0f, 0.2f}},
                   {{0.0f, 0.3f}, {1.0f, 0.1f}}};
    const std::size_t turn = 10000, frames = 40960;
    const Signal in = noiseSignal(frames, 9);
    for (double rate : kRates)
        for (const auto& [from, to] : changes) {
            const auto render = [&](const float(&first)[2], const float(&then)[2]) {
                auto engine = engineAt(rate, EngineKind::refined);
                engine->setParameter(kDrySw, 0.0f);
                engine->setParameter(kPreDelaySw, first[0]);
                engine->setParameter(kPreDelay, first[1]);
                Signal out(frames);
                for (std::size_t start = 0; start < frames; start += kCycle) {
                    std::vector<EngineEvent> events;
                    if (start <= turn && turn < start + kCycle)
                        for (int k : {0, 1})
                            events.push_back(EngineEvent::parameterChange(static_cast<std::uint32_t>(turn - start),
                                                                          k == 0 ? kPreDelaySw : kPreDelay, then[k]));
                    processRange(*engine, in, out, start, start + kCycle, events);
                }
                return out;
            };
            const Signal changed = render(from, to), set = render(to, to);
            // The fade, the new time and the resamplers' span, with room to spare.
            const auto after = turn + static_cast<std::size_t>(rate * (0.03 + to[1] * 0.4 + 0.01));
            std::size_t same = frames;
            while (same > 0 && bits(changed.left[same - 1]) == bits(set.left[same - 1]) &&
                   bits(changed.right[same - 1]) == bits(set.right[same - 1]))
                --same;
            EXPECT_LE(same, after) << from[0] << "," << from[1] << " to " << to[0] << "," << to[1] << " at " << rate;
            EXPECT_GT(same, turn) << "the change is heard";
        }
}

// The engine changed while playing at 44.1 kHz: Refined's rings keep their
// whole capacity, Original's are as long as the delay, and the history moves
// between the two shapes, so the output goes on as Original's, sample for
// sample, with the delay's time set before and after the change.
TEST(Glides, TheEngineChangedKeepsThePreDelaysHistory)
{
    const Signal in = noiseSignal(30 * static_cast<std::size_t>(kCycle), 5);
    const auto render = [&](EngineKind first, EngineKind then) {
        auto engine = engineAt(44100.0, first);
        engine->setParameter(kPreDelaySw, 1.0f);
        engine->setParameter(kPreDelay, 0.3f);
        Signal out(in.frames());
        for (std::size_t start = 0; start < in.frames(); start += kCycle) {
            if (start == 8 * kCycle)
                engine->setEngineKind(then);
            if (start == 20 * kCycle)
                engine->setEngineKind(first);
            processRange(*engine, in, out, start, start + kCycle);
        }
        return out;
    };
    const Signal original = render(EngineKind::original, EngineKind::original);
    EXPECT_TRUE(sameSignal(render(EngineKind::original, EngineKind::refined), original));
    EXPECT_TRUE(sameSignal(render(EngineKind::refined, EngineKind::original), original));
}

}  // namespace
