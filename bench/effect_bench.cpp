// The effect's processReplacing over noise, and the per-sample oracle beside it: cost per stereo frame
// (per_frame, in seconds: 40n is 40 ns) and the real-time factor at 44.1 kHz (rtf, seconds of audio
// per second of CPU), for programs 0 and 6 at blocks of 32, 64 and 512. The slowest block of
// 10,000 against the median (worst_ratio). The cost of a silent tail: per-second cost over 60 s of
// silence after 2 s of noise, relative to the per-second cost under noise (tail_ratio). The floor:
// the filters' dependency chain alone, and the chain's cost over it (floor_ratio). The cost of an
// instance asleep in silence against one processing noise (asleep_ratio), and how much silence it
// takes to fall asleep (seconds_to_sleep). A peer: zita-reverb, loaded as a LADSPA plug-in, on the same
// input in the same run (peer_ratio, the chain's cost over the peer's).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <ladspa.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "effect/tarnwell.h"
#include "engine/chain_kernel.h"
#include "engine/float_mode.h"
#include "yardstick/oracle.h"

namespace {

constexpr int kRate = 44100;

template <class Effect> void BM_ProcessReplacing(benchmark::State& state)
{
    const VstInt32 program = static_cast<VstInt32>(state.range(0));
    const VstInt32 block = static_cast<VstInt32>(state.range(1));
    Effect effect(nullptr);
    effect.dispatcher(effSetProgram, 0, program, nullptr, 0.0f);
    measure::StereoNoise noise(block, block);
    auto in = noise.in();
    for (auto _ : state) {
        effect.processReplacing(in.data(), noise.out, block);
        benchmark::DoNotOptimize(noise.outLeft.data());
        benchmark::ClobberMemory();
    }
    const double frames = static_cast<double>(block);
    state.counters["per_frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["rtf"] = benchmark::Counter(frames / kRate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ProcessReplacing<Tarnwell>)->ArgsProduct({{0, 6}, {32, 64, 512}});

// The per-sample oracle on the same input, for the ratio.
void BM_Oracle(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(1));
    EngineOracle oracle;
    oracle.selectProgram(static_cast<int>(state.range(0)));
    measure::StereoNoise noise(block, block);
    auto in = noise.in();
    for (auto _ : state) {
        oracle.process(in.data(), noise.out, block);
        benchmark::DoNotOptimize(noise.outLeft.data());
        benchmark::ClobberMemory();
    }
    const double frames = static_cast<double>(block);
    state.counters["per_frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["rtf"] = benchmark::Counter(frames / kRate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Oracle)->ArgsProduct({{0, 6}, {32, 512}});

// The engine's chain against the oracle on the same input, taking turns in
// short stretches so that both meet the same load on a shared machine:
// speedup is the oracle's median stretch over the chain's. Arguments: program,
// block, and the chain's path: 1 the one the plug-in chooses here (AVX2 where
// the processor has it), 0 SSE2, what every x86-64 processor runs.
void BM_SpeedupOverOracle(benchmark::State& state)
{
    const VstInt32 program = static_cast<VstInt32>(state.range(0));
    const VstInt32 block = static_cast<VstInt32>(state.range(1));
    constexpr int kStretch = 8192;  // frames per turn
    ProbedEngine fast;
    if (state.range(2) == 0)
        fast.wideChain = false;
    EngineOracle oracle;
    fast.selectProgram(program);
    oracle.selectProgram(program);
    measure::StereoNoise noise(block, block);
    auto in = noise.in();
    const auto turn = [&](const auto& process) {
        const double start = measure::monotonicNs();
        for (int frames = 0; frames < kStretch; frames += block) {
            process();
            benchmark::DoNotOptimize(noise.outLeft.data());
        }
        return (measure::monotonicNs() - start) / (kStretch / block * block);
    };
    std::vector<double> fastNs, oracleNs;
    for (auto _ : state) {
        fastNs.push_back(turn([&] { fast.engine.process(in.data(), noise.out, block); }));
        oracleNs.push_back(turn([&] { oracle.process(in.data(), noise.out, block); }));
    }
    state.counters["chain_ns_per_frame"] = measure::median(fastNs);
    state.counters["oracle_ns_per_frame"] = measure::median(oracleNs);
    state.counters["speedup"] = measure::median(oracleNs) / measure::median(fastNs);
}
BENCHMARK(BM_SpeedupOverOracle)->ArgsProduct({{0, 6}, {32, 512}, {1, 0}})->Iterations(300);

// The slowest of 10,000 blocks of 512 over the median, noise input. The same
// 10,000 blocks run five times on fresh effects: worst_ratio is the slowest
// block of all runs; worst_ratio_repeatable takes each block's fastest run
// first, so that a block slowed once by the machine (another process, the
// hypervisor) drops out and work the chain itself does now and then stays in.
void BM_WorstBlock(benchmark::State& state)
{
    constexpr VstInt32 kBlock = 512;
    constexpr int kBlocks = 10000;
    constexpr int kRepeats = 5;
    measure::StereoNoise noise(kBlock, kBlock, 5);
    auto in = noise.in();
    std::vector<double> all, fastest(kBlocks, 1e30);
    for (auto _ : state) {
        for (int repeat = 0; repeat < kRepeats; ++repeat) {
            Tarnwell effect(nullptr);
            effect.dispatcher(effSetProgram, 0, state.range(0), nullptr, 0.0f);
            for (int i = 0; i < kBlocks; ++i) {
                timespec a{}, b{};
                clock_gettime(CLOCK_MONOTONIC, &a);
                effect.processReplacing(in.data(), noise.out, kBlock);
                benchmark::DoNotOptimize(noise.outLeft.data());
                clock_gettime(CLOCK_MONOTONIC, &b);
                const double t =
                    static_cast<double>(b.tv_sec - a.tv_sec) * 1e9 + static_cast<double>(b.tv_nsec - a.tv_nsec);
                all.push_back(t);
                fastest[i] = std::min(fastest[i], t);
            }
        }
    }
    std::sort(all.begin(), all.end());
    std::sort(fastest.begin(), fastest.end());
    state.counters["median_ns"] = all[all.size() / 2];
    state.counters["worst_ns"] = all.back();
    state.counters["worst_ratio"] = all.back() / all[all.size() / 2];
    state.counters["worst_ratio_repeatable"] = fastest.back() / fastest[kBlocks / 2];
}
BENCHMARK(BM_WorstBlock)->Arg(0)->Arg(6)->Iterations(1)->Unit(benchmark::kMillisecond);

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds of this thread's CPU per second of audio for one stretch of input;
// CPU time, so that other processes on a shared machine count less.
double costPerSecond(Tarnwell& effect, const std::vector<float>& left, const std::vector<float>& right, size_t frames,
                     VstInt32 block)
{
    std::vector<float> outL(block), outR(block);
    const double start = threadSeconds();
    for (size_t at = 0; at < frames; at += block) {
        const VstInt32 n = static_cast<VstInt32>(std::min<size_t>(block, frames - at));
        float* in[2] = {const_cast<float*>(left.data()) + at % left.size(),
                        const_cast<float*>(right.data()) + at % right.size()};
        float* out[2] = {outL.data(), outR.data()};
        effect.processReplacing(in, out, n);
        benchmark::DoNotOptimize(outL.data());
    }
    return (threadSeconds() - start) / (static_cast<double>(frames) / kRate);
}

void BM_SilentTail(benchmark::State& state)
{
    const VstInt32 program = static_cast<VstInt32>(state.range(0));
    constexpr VstInt32 kBlock = 512;
    const std::vector<float> noiseL = measure::noise(2 * kRate, 3), noiseR = measure::noise(2 * kRate, 4);
    const std::vector<float> silence(kBlock * 64, 0.0f);
    // The cheapest of the runs of each: the least disturbed by other work.
    double underNoise = 1e9, inTail = 1e9;
    for (auto _ : state) {
        Tarnwell effect(nullptr);
        effect.dispatcher(effSetProgram, 0, program, nullptr, 0.0f);
        underNoise = std::min(underNoise, costPerSecond(effect, noiseL, noiseR, noiseL.size(), kBlock));
        inTail = std::min(inTail, costPerSecond(effect, silence, silence, static_cast<size_t>(60) * kRate, kBlock));
    }
    state.counters["noise_cost_per_s"] = underNoise;
    state.counters["tail_cost_per_s"] = inTail;
    state.counters["tail_ratio"] = inTail / underNoise;
}
BENCHMARK(BM_SilentTail)->Arg(0)->Arg(6)->Iterations(5)->Unit(benchmark::kMillisecond);

// The filters' steps alone, both lanes, over the same noise as the chain's
// input: the chain's floor, timed in turns with the whole chain on the same
// input so that both meet the same load. Arguments: program, the chain's path
// (1 the plug-in's choice, AVX2 where the processor has it; 0 SSE2).
template <bool bitRot>
double floorTurn(Engine& engine, const std::vector<float>& left, const std::vector<float>& right,
                 std::vector<float>& out)
{
    const DenormalsOff denormalsOff;
    const double start = measure::monotonicNs();
    WetFilters<bitRot> filters(engine);
    for (size_t i = 0; i < left.size(); ++i)
        filters.step(&left[i], &right[i], &out[2 * (i % 64)]);
    filters.store(engine);
    benchmark::DoNotOptimize(out.data());
    return (measure::monotonicNs() - start) / static_cast<double>(left.size());
}

void BM_FilterFloor(benchmark::State& state)
{
    const VstInt32 program = static_cast<VstInt32>(state.range(0));
    constexpr VstInt32 kBlock = 512;
    constexpr int kStretch = 8192;
    ProbedEngine chain, floor;
    if (state.range(1) == 0)
        chain.wideChain = false;
    chain.selectProgram(program);
    floor.selectProgram(program);
    const bool bitRot = kFactoryPrograms[program].values[kBitRotSw] != 0.0f;
    std::vector<float> inL = measure::noise(kStretch, 1), inR = measure::noise(kStretch, 2);
    std::vector<float> outL(kStretch), outR(kStretch), rows(128);
    std::vector<double> chainNs, floorNs;
    for (auto _ : state) {
        const double start = measure::monotonicNs();
        for (int at = 0; at < kStretch; at += kBlock) {
            float* in[2] = {inL.data() + at, inR.data() + at};
            float* out[2] = {outL.data() + at, outR.data() + at};
            chain.engine.process(in, out, kBlock);
        }
        benchmark::DoNotOptimize(outL.data());
        chainNs.push_back((measure::monotonicNs() - start) / kStretch);
        floorNs.push_back(bitRot ? floorTurn<true>(floor.engine, inL, inR, rows)
                                 : floorTurn<false>(floor.engine, inL, inR, rows));
    }
    state.counters["chain_ns_per_frame"] = measure::median(chainNs);
    state.counters["floor_ns_per_frame"] = measure::median(floorNs);
    state.counters["floor_ratio"] = measure::median(chainNs) / measure::median(floorNs);
}
BENCHMARK(BM_FilterFloor)->ArgsProduct({{0, 6}, {1, 0}})->Iterations(300);

// One instance asleep in silence and one processing noise, in turns of
// 64 blocks of 512; the ratio of their medians, and the seconds of silence
// after two seconds of noise that the first took to fall asleep.
void BM_Asleep(benchmark::State& state)
{
    const VstInt32 program = static_cast<VstInt32>(state.range(0));
    constexpr VstInt32 kBlock = 512;
    constexpr int kTurn = 64;
    Tarnwell sleeper(nullptr), worker(nullptr);
    for (Tarnwell* e : {&sleeper, &worker})
        e->dispatcher(effSetProgram, 0, program, nullptr, 0.0f);
    measure::StereoNoise noise(kBlock, kBlock);
    std::vector<float> silence(kBlock, 0.0f);
    float* noisy[2] = {noise.left.data(), noise.right.data()};
    float* silent[2] = {silence.data(), silence.data()};
    float** out = noise.out;
    for (int i = 0; i < 2 * kRate / kBlock; ++i)
        sleeper.processReplacing(noisy, out, kBlock);
    long silentFrames = 0;
    while (!sleeper.getEngine().asleep() && silentFrames < 600L * kRate) {
        sleeper.processReplacing(silent, out, kBlock);
        silentFrames += kBlock;
    }
    const auto turn = [&](Tarnwell& e, float** in) {
        const double start = measure::monotonicNs();
        for (int i = 0; i < kTurn; ++i) {
            e.processReplacing(in, out, kBlock);
            benchmark::DoNotOptimize(noise.outLeft.data());
        }
        return (measure::monotonicNs() - start) / (kTurn * kBlock);
    };
    std::vector<double> asleepNs, noiseNs;
    for (auto _ : state) {
        asleepNs.push_back(turn(sleeper, silent));
        noiseNs.push_back(turn(worker, noisy));
    }
    if (!sleeper.getEngine().asleep())
        state.SkipWithError("never fell asleep");
    state.counters["seconds_to_sleep"] = static_cast<double>(silentFrames) / kRate;
    state.counters["asleep_ns_per_frame"] = measure::median(asleepNs);
    state.counters["noise_ns_per_frame"] = measure::median(noiseNs);
    state.counters["asleep_ratio"] = measure::median(asleepNs) / measure::median(noiseNs);
}
BENCHMARK(BM_Asleep)->DenseRange(0, kNumPrograms - 1)->Iterations(300);

// The peer's control port default, from its hints: the bounds, scaled
// logarithmically where the port asks for it.
float ladspaDefault(const LADSPA_PortRangeHint& hint, float rate)
{
    const LADSPA_PortRangeHintDescriptor d = hint.HintDescriptor;
    const float scale = LADSPA_IS_HINT_SAMPLE_RATE(d) ? rate : 1.0f;
    const float lo = hint.LowerBound * scale, hi = hint.UpperBound * scale;
    const auto between = [&](float t) {
        return LADSPA_IS_HINT_LOGARITHMIC(d) && lo > 0.0f ? std::exp(std::log(lo) * (1 - t) + std::log(hi) * t)
                                                          : lo * (1 - t) + hi * t;
    };
    switch (d & LADSPA_HINT_DEFAULT_MASK) {
    case LADSPA_HINT_DEFAULT_MINIMUM:
        return lo;
    case LADSPA_HINT_DEFAULT_LOW:
        return between(0.25f);
    case LADSPA_HINT_DEFAULT_MIDDLE:
        return between(0.5f);
    case LADSPA_HINT_DEFAULT_HIGH:
        return between(0.75f);
    case LADSPA_HINT_DEFAULT_MAXIMUM:
        return hi;
    case LADSPA_HINT_DEFAULT_1:
        return 1.0f;
    case LADSPA_HINT_DEFAULT_100:
        return 100.0f;
    case LADSPA_HINT_DEFAULT_440:
        return 440.0f;
    default:
        return 0.0f;
    }
}

// zita-reverb (Debian's rev-plugins) at its default settings, as a stereo
// effect of one call per block; found on LADSPA_PATH, else in /usr/lib/ladspa.
class LadspaPeer {
public:
    LadspaPeer(const char* file, const char* label, unsigned long rate)
    {
        const char* path = std::getenv("LADSPA_PATH");
        std::string dirs = path && *path ? path : "/usr/lib/ladspa";
        for (size_t at = 0; !library && at <= dirs.size();) {
            const size_t end = std::min(dirs.find(':', at), dirs.size());
            library = dlopen((dirs.substr(at, end - at) + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
            at = end + 1;
        }
        const auto find =
            library ? reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(library, "ladspa_descriptor")) : nullptr;
        for (unsigned long i = 0; find && (descriptor = find(i)); ++i)
            if (std::string(descriptor->Label) == label)
                break;
        if (!descriptor || !(handle = descriptor->instantiate(descriptor, rate)))
            return;
        controls.resize(descriptor->PortCount);
        for (unsigned long p = 0; p < descriptor->PortCount; ++p) {
            const LADSPA_PortDescriptor port = descriptor->PortDescriptors[p];
            if (LADSPA_IS_PORT_CONTROL(port)) {
                controls[p] = ladspaDefault(descriptor->PortRangeHints[p], static_cast<float>(rate));
                descriptor->connect_port(handle, p, &controls[p]);
            } else {
                (LADSPA_IS_PORT_INPUT(port) ? audioIn : audioOut).push_back(p);
            }
        }
        if (audioIn.size() != 2 || audioOut.size() != 2) {
            descriptor->cleanup(handle);
            handle = nullptr;
            return;
        }
        if (descriptor->activate)
            descriptor->activate(handle);
    }
    ~LadspaPeer()
    {
        if (handle) {
            if (descriptor->deactivate)
                descriptor->deactivate(handle);
            descriptor->cleanup(handle);
        }
        if (library)
            dlclose(library);
    }
    LadspaPeer(const LadspaPeer&) = delete;
    LadspaPeer& operator=(const LadspaPeer&) = delete;

    bool loaded() const { return handle != nullptr; }

    void run(float* const* in, float* const* out, unsigned long frames)
    {
        for (int side = 0; side < 2; ++side) {
            descriptor->connect_port(handle, audioIn[side], in[side]);
            descriptor->connect_port(handle, audioOut[side], out[side]);
        }
        descriptor->run(handle, frames);
    }

private:
    void* library = nullptr;
    const LADSPA_Descriptor* descriptor = nullptr;
    LADSPA_Handle handle = nullptr;
    std::vector<LADSPA_Data> controls;
    std::vector<unsigned long> audioIn, audioOut;
};

// The chain against zita-reverb on the same noise, in turns of 64 blocks of
// 512, per stereo frame: peer_ratio is the chain's median turn over the
// peer's. Skipped where the peer is not installed.
void BM_Peer(benchmark::State& state)
{
    const VstInt32 program = static_cast<VstInt32>(state.range(0));
    constexpr VstInt32 kBlock = 512;
    constexpr int kTurn = 64;
    LadspaPeer peer("zita-reverbs.so", "zita-reverb", kRate);
    if (!peer.loaded()) {
        state.SkipWithError("zita-reverb not found (Debian's rev-plugins): no peer to measure");
        for (auto _ : state) {
        }
        return;
    }
    Tarnwell chain(nullptr);
    chain.dispatcher(effSetProgram, 0, program, nullptr, 0.0f);
    measure::StereoNoise noise(kTurn * kBlock, kBlock);
    const auto turn = [&](auto processBlock) {
        const double start = measure::monotonicNs();
        for (int i = 0; i < kTurn; ++i) {
            processBlock(noise.in(i * kBlock).data(), noise.out);
            benchmark::DoNotOptimize(noise.outLeft.data());
        }
        return (measure::monotonicNs() - start) / (kTurn * kBlock);
    };
    std::vector<double> chainNs, peerNs;
    for (auto _ : state) {
        chainNs.push_back(turn([&](float** in, float** o) { chain.processReplacing(in, o, kBlock); }));
        peerNs.push_back(turn([&](float** in, float** o) { peer.run(in, o, kBlock); }));
    }
    state.counters["chain_ns_per_frame"] = measure::median(chainNs);
    state.counters["peer_ns_per_frame"] = measure::median(peerNs);
    state.counters["peer_ratio"] = measure::median(chainNs) / measure::median(peerNs);
}
BENCHMARK(BM_Peer)->Arg(0)->Arg(6)->Iterations(300);

}  // namespace
