// The two engines at host rates other than 44.1 kHz: Refined (the wet path at
// 44.1 kHz behind a resampler pair) against Original (computed for 44.1 kHz at
// the host's rate), and Refined asleep in silence against it processing noise.
// Each pair runs in turns of 64 blocks of 512, so that both meet the same load
// on a shared machine; the ratios are of the turns' medians.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/measure.h"
#include "engine/engine.h"

namespace {

constexpr int kBlock = 512;
constexpr int kTurn = 64;

std::unique_ptr<Engine> engineAt(double rate, EngineKind kind, int program)
{
    auto engine = std::make_unique<Engine>();
    engine->setEngineKind(kind);
    engine->selectProgram(program);
    engine->setActive(false);
    engine->setSampleRate(rate);
    engine->setActive(true);
    return engine;
}

double turn(Engine& engine, const float* const* in, float* const* out)
{
    const double start = measure::monotonicNs();
    for (int i = 0; i < kTurn; ++i) {
        engine.process(in, out, kBlock);
        benchmark::DoNotOptimize(out[0]);
    }
    return (measure::monotonicNs() - start) / (kTurn * kBlock);
}

// Arguments: the program, the host's rate.
void BM_Engines(benchmark::State& state)
{
    const int program = static_cast<int>(state.range(0));
    const double rate = static_cast<double>(state.range(1));
    auto original = engineAt(rate, EngineKind::original, program);
    auto refined = engineAt(rate, EngineKind::refined, program);
    measure::StereoNoise noise(kBlock, kBlock);
    const auto in = noise.in();
    std::vector<double> originalNs, refinedNs;
    for (auto _ : state) {
        originalNs.push_back(turn(*original, in.data(), noise.out));
        refinedNs.push_back(turn(*refined, in.data(), noise.out));
    }
    state.counters["original_ns_per_frame"] = measure::median(originalNs);
    state.counters["refined_ns_per_frame"] = measure::median(refinedNs);
    state.counters["refined_ratio"] = measure::median(refinedNs) / measure::median(originalNs);
}
BENCHMARK(BM_Engines)->ArgsProduct({{0, 6}, {48000, 96000}})->Iterations(200);

// Argument: the host's rate.
void BM_RefinedAsleep(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    auto sleeper = engineAt(rate, EngineKind::refined, 0);
    auto worker = engineAt(rate, EngineKind::refined, 0);
    measure::StereoNoise noise(kBlock, kBlock);
    const auto noisy = noise.in();
    const std::vector<float> silence(kBlock, 0.0f);
    const float* silent[2] = {silence.data(), silence.data()};
    for (int i = 0; i < static_cast<int>(2 * rate) / kBlock; ++i)
        sleeper->process(noisy.data(), noise.out, kBlock);
    long silentFrames = 0;
    while (!sleeper->asleep() && silentFrames < 600L * static_cast<long>(rate)) {
        sleeper->process(silent, noise.out, kBlock);
        silentFrames += kBlock;
    }
    std::vector<double> asleepNs, noiseNs;
    for (auto _ : state) {
        asleepNs.push_back(turn(*sleeper, silent, noise.out));
        noiseNs.push_back(turn(*worker, noisy.data(), noise.out));
    }
    if (!sleeper->asleep())
        state.SkipWithError("never fell asleep");
    state.counters["seconds_to_sleep"] = static_cast<double>(silentFrames) / rate;
    state.counters["asleep_ns_per_frame"] = measure::median(asleepNs);
    state.counters["noise_ns_per_frame"] = measure::median(noiseNs);
    state.counters["asleep_ratio"] = measure::median(asleepNs) / measure::median(noiseNs);
}
BENCHMARK(BM_RefinedAsleep)->Arg(48000)->Arg(96000)->Iterations(200);

}  // namespace
