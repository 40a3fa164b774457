// Automation's cost, each figure against the still case measured in the same
// run, by turns on the same noise so that both meet the same load:
// - BM_AutomationEvents: the engine with a given number of one parameter's
//   changes per 512-frame block, spread evenly over it (512: one every frame);
//   event_ratio is the moving instance's median turn over the still one's,
//   in either engine (Refined glides);
// - BM_AutomationGlides: Refined with one new value per block, gliding all
//   the time, against Original standing still;
// - BM_AutomationClap: the same through the CLAP face, 16 changes per block;
// - BM_AutomationClapRepeats: the CLAP face with an event at every frame whose
//   value repeats, as hosts resend unchanged values: the program's value every
//   time, or a new value of the sweep every 64 frames; in either engine (the
//   engine setting sent to both instances before the turns);
// - BM_AutomationVst2: the VST 2 face with setParameter before every block,
//   as VST 2 hosts automate, at blocks of 32, 64 and 256;
// - BM_AutomationChange: one change applied, setParameter and the audio
//   thread's taking it up, in nanoseconds: the median of 2,000 changes on
//   five fresh engines, and the worst.
// Changes sweep a parameter between 0.1 and 0.4 (Mode stays below hold), or
// turn a switch on and off.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/measure.h"
#include "effect/tarnwell.h"
#include "engine/engine.h"
#include "engine/parameters.h"
#include "hosts/clap/instance.h"

namespace {

constexpr int kBlock = 512;
constexpr int kTurnFrames = 8192;

// The value of a parameter's n-th change: a slow sweep, each value new as a
// host's ramp gives them, so that the rare settings whose coefficients need the
// slow path come in as often as they do there.
float changeValue(int index, int n)
{
    if (kParameters[index].display == DisplayKind::onOff)
        return n % 2 == 0 ? 0.0f : 1.0f;
    return 0.1f + 0.3f * static_cast<float>(n % 4801) / 4800.0f;
}

// A turn of kTurnFrames in blocks, timed: nanoseconds per frame.
template <class Block> double turn(int block, Block processBlock)
{
    const double start = measure::monotonicNs();
    for (int at = 0; at < kTurnFrames; at += block)
        processBlock(at);
    return (measure::monotonicNs() - start) / kTurnFrames;
}

void report(benchmark::State& state, const char* ratioName, const std::vector<double>& still,
            const std::vector<double>& moving)
{
    state.counters["still_ns_per_frame"] = measure::median(still);
    state.counters["moving_ns_per_frame"] = measure::median(moving);
    state.counters[ratioName] = measure::median(moving) / measure::median(still);
}

// Arguments: parameter, changes per block, engine (0 Refined, 1 Original).
void BM_AutomationEvents(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    const int density = static_cast<int>(state.range(1));
    const auto kind = static_cast<EngineKind>(state.range(2));
    auto still = std::make_unique<Engine>(), moving = std::make_unique<Engine>();
    still->setEngineKind(kind);
    moving->setEngineKind(kind);
    measure::StereoNoise noise(kTurnFrames, kBlock);
    // A turn's events, made before it is timed: the host's work, not the engine's.
    std::vector<EngineEvent> events(kTurnFrames / kBlock * density);
    int n = 0;
    std::vector<double> stillNs, movingNs;
    for (auto _ : state) {
        stillNs.push_back(turn(kBlock, [&](int at) {
            still->process(noise.in(at).data(), noise.out, kBlock);
            benchmark::DoNotOptimize(noise.outLeft.data());
        }));
        for (std::size_t e = 0; e < events.size(); ++e)
            events[e] = EngineEvent::parameterChange(e % density * kBlock / density, index, changeValue(index, n++));
        movingNs.push_back(turn(kBlock, [&](int at) {
            moving->process(noise.in(at).data(), noise.out, kBlock, events.data() + at / kBlock * density, density);
            benchmark::DoNotOptimize(noise.outLeft.data());
        }));
    }
    report(state, "event_ratio", stillNs, movingNs);
}
BENCHMARK(BM_AutomationEvents)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kNumParams - 1, 1), {1, 16, 64, 512}, {0, 1}})
    ->Iterations(60);

// Arguments: parameter. Refined given one new value per block, as many hosts
// automate, so that it glides all the time, against Original standing still.
void BM_AutomationGlides(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    auto still = std::make_unique<Engine>(), moving = std::make_unique<Engine>();
    still->setEngineKind(EngineKind::original);
    moving->setEngineKind(EngineKind::refined);
    measure::StereoNoise noise(kTurnFrames, kBlock);
    int n = 0;
    std::vector<double> stillNs, movingNs;
    for (auto _ : state) {
        stillNs.push_back(turn(kBlock, [&](int at) {
            still->process(noise.in(at).data(), noise.out, kBlock);
            benchmark::DoNotOptimize(noise.outLeft.data());
        }));
        movingNs.push_back(turn(kBlock, [&](int at) {
            const EngineEvent change = EngineEvent::parameterChange(0, index, changeValue(index, n++));
            moving->process(noise.in(at).data(), noise.out, kBlock, &change, 1);
            benchmark::DoNotOptimize(noise.outLeft.data());
        }));
    }
    report(state, "glide_ratio", stillNs, movingNs);
}
BENCHMARK(BM_AutomationGlides)
    ->Arg(kInLevel)
    ->Arg(kWetLevel)
    ->Arg(kDryLevel)
    ->Arg(kWetSw)
    ->Arg(kLPFilter)
    ->Arg(kHPFilter)
    ->Arg(kHPReson)
    ->Arg(kRoomSize)
    ->Arg(kMode)
    ->Arg(kBitRotSw)
    ->Arg(kPreDelay)
    ->Arg(kPreDelaySw)
    ->Iterations(60);

// Arguments: parameter, block size.
void BM_AutomationVst2(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    const int block = static_cast<int>(state.range(1));
    Tarnwell still(nullptr), moving(nullptr);
    measure::StereoNoise noise(kTurnFrames, block);
    int n = 0;
    std::vector<double> stillNs, movingNs;
    for (auto _ : state) {
        stillNs.push_back(turn(block, [&](int at) {
            still.processReplacing(noise.in(at).data(), noise.out, block);
            benchmark::DoNotOptimize(noise.outLeft.data());
        }));
        movingNs.push_back(turn(block, [&](int at) {
            moving.setParameter(index, changeValue(index, n++));
            moving.processReplacing(noise.in(at).data(), noise.out, block);
            benchmark::DoNotOptimize(noise.outLeft.data());
        }));
    }
    report(state, "vst2_ratio", stillNs, movingNs);
}
BENCHMARK(BM_AutomationVst2)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kNumParams - 1, 1), {32, 64, 256}})
    ->Iterations(60);

// Arguments: parameter. One instance in the test host, by turns with and
// without the events, on its audio thread.
void BM_AutomationClap(benchmark::State& state)
{
    constexpr int kDensity = 16;
    const int index = static_cast<int>(state.range(0));
    claptest::ClapLibrary library(claptest::pluginPath());
    claptest::TestHost host;
    claptest::Instance instance(library, host);
    if (!library.ok() || !instance.ok() || !instance.activate(44100.0, 1, kBlock) || !instance.startProcessing()) {
        state.SkipWithError("the CLAP plug-in did not start");
        for (auto _ : state) {
        }
        return;
    }
    // A list of the block's changes for each of 61 steps of the sweep.
    std::vector<claptest::EventList> lists;
    for (int step = 0; step < 61; ++step) {
        claptest::EventList list;
        for (int e = 0; e < kDensity; ++e)
            list.paramValue(e * kBlock / kDensity, index, changeValue(index, step * kDensity + e));
        lists.push_back(list);
    }
    const claptest::EventList none;
    measure::StereoNoise noise(kTurnFrames, kBlock);
    std::size_t n = 0;
    std::vector<double> stillNs, movingNs;
    for (auto _ : state) {
        instance.audio().run([&] {
            const auto blockWith = [&](const claptest::EventList& events) {
                return [&](int at) {
                    instance.processHere(noise.in(at).data(), noise.out, kBlock, events, nullptr);
                    benchmark::DoNotOptimize(noise.outLeft.data());
                };
            };
            stillNs.push_back(turn(kBlock, blockWith(none)));
            movingNs.push_back(turn(kBlock, [&](int at) { blockWith(lists[n++ % lists.size()])(at); }));
        });
    }
    report(state, "clap_ratio", stillNs, movingNs);
}
BENCHMARK(BM_AutomationClap)->DenseRange(0, kNumParams - 1)->Iterations(60);

// Arguments: parameter, engine (0 Refined, 1 Original), frames between new
// values (0: never, the program's value resent).
void BM_AutomationClapRepeats(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    const double engineValue = static_cast<double>(state.range(1));
    const int every = static_cast<int>(state.range(2));
    claptest::ClapLibrary library(claptest::pluginPath());
    claptest::TestHost host;
    claptest::Instance still(library, host), moving(library, host);
    const auto started = [](claptest::Instance& instance) {
        return instance.ok() && instance.activate(44100.0, 1, kBlock) && instance.startProcessing();
    };
    if (!library.ok() || !started(still) || !started(moving)) {
        state.SkipWithError("the CLAP plug-in did not start");
        for (auto _ : state) {
        }
        return;
    }
    const float programValue = Engine().programValue(0, index);
    // A list of a block's events for each of 61 steps of the sweep.
    std::vector<claptest::EventList> lists;
    for (int step = 0; step < 61; ++step) {
        claptest::EventList list;
        for (int frame = 0; frame < kBlock; ++frame)
            list.paramValue(frame, index,
                            every == 0 ? programValue : changeValue(index, (step * kBlock + frame) / every));
        lists.push_back(list);
    }
    claptest::EventList engineSetting;
    engineSetting.paramValue(0, kNumParams, engineValue);  // the face's engine setting, after the parameters
    const claptest::EventList none;
    measure::StereoNoise noise(kTurnFrames, kBlock);
    std::size_t n = 0;
    std::vector<double> stillNs, movingNs;
    for (claptest::Instance* instance : {&still, &moving})
        instance->audio().run(
            [&] { instance->processHere(noise.in(0).data(), noise.out, kBlock, engineSetting, nullptr); });
    for (auto _ : state) {
        still.audio().run([&] {
            stillNs.push_back(turn(kBlock, [&](int at) {
                still.processHere(noise.in(at).data(), noise.out, kBlock, none, nullptr);
                benchmark::DoNotOptimize(noise.outLeft.data());
            }));
        });
        moving.audio().run([&] {
            movingNs.push_back(turn(kBlock, [&](int at) {
                moving.processHere(noise.in(at).data(), noise.out, kBlock, lists[n++ % lists.size()], nullptr);
                benchmark::DoNotOptimize(noise.outLeft.data());
            }));
        });
    }
    report(state, "clap_ratio", stillNs, movingNs);
}
BENCHMARK(BM_AutomationClapRepeats)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kNumParams - 1, 1), {0, 1}, {0, 64}})
    ->Iterations(60);

// Arguments: parameter. The same changes on five fresh engines: change_worst_ns
// takes each change's fastest of the five first, so that a moment when the
// shared machine stops the process drops out; change_worst_once_ns does not.
void BM_AutomationChange(benchmark::State& state)
{
    constexpr int kChanges = 2000;
    constexpr int kRepeats = 5;
    const int index = static_cast<int>(state.range(0));
    float left = 0.0f, right = 0.0f;
    const float* in[2] = {&left, &right};
    float* out[2] = {&left, &right};
    std::vector<double> all, fastest(kChanges, 1e30);
    for (auto _ : state) {
        for (int repeat = 0; repeat < kRepeats; ++repeat) {
            auto engine = std::make_unique<Engine>();
            for (int n = 0; n < kChanges; ++n) {
                const double start = measure::monotonicNs();
                engine->setParameter(index, changeValue(index, n));
                engine->process(in, out, 0);
                const double ns = measure::monotonicNs() - start;
                all.push_back(ns);
                fastest[n] = std::min(fastest[n], ns);
            }
        }
    }
    state.counters["change_median_ns"] = measure::median(all);
    state.counters["change_worst_ns"] = *std::max_element(fastest.begin(), fastest.end());
    state.counters["change_worst_once_ns"] = *std::max_element(all.begin(), all.end());
}
BENCHMARK(BM_AutomationChange)->DenseRange(0, kNumParams - 1)->Iterations(1);

}  // namespace
