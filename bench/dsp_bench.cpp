// Cost per sample of every module step and tank-unit step, over blocks of
// noise. The per_sample counter is the CPU time per sample (e.g. 2.7ns).
//
// And the cost of one coefficient change: the portable maths functions and the
// filters' set_attr calls over the arguments the settings give, each beside
// the same computation through the series alone (what decides where the fast
// paths cannot), whose time is the baseline of its ratio (docs/development.md,
// Coefficients, has the command and the figures).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/measure.h"
#include "dsp/csd.h"
#include "dsp/delay.h"
#include "dsp/filter_2_pole_low_pass.h"
#include "dsp/filter_downsample.h"
#include "dsp/filter_multimode.h"
#include "dsp/portable_maths.h"
#include "dsp/portable_maths_series.h"
#include "engine/parameters.h"
#include "reverb/allpass.h"
#include "reverb/comb.h"

namespace {

// Samples per iteration of run; the per_sample counter divides by this count.
constexpr int kBlock = 1024;

// Each benchmark iteration pushes the whole noise block through step one sample at a time, and
// DoNotOptimize keeps every result alive. Timing therefore covers only the module's step and the
// loop.
template <typename Step> void run(benchmark::State& state, Step step)
{
    // Built once per instantiation of run, and each benchmark's lambda gives its own
    // instantiation, so the noise is made outside the timed loop.
    static const std::vector<float> in = measure::noise(kBlock, 1);
    for (auto _ : state) {
        for (float x : in)
            benchmark::DoNotOptimize(step(x));
    }
    // iterations × kBlock samples divided by elapsed time gives samples per second, and kInvert
    // turns that into seconds per sample. For example, 1,000 iterations in 2.7 ms give 2.7 ns.
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_delay_dsp(benchmark::State& state)
{
    delay d;
    delay_init(&d, 19200);
    // The time is set before timing starts, so the loop measures only delay_dsp at a fixed 400 ms.
    delay_set_attr(&d, DELAY_ATTR_TIME_MS, 400.0f);
    run(state, [&](float x) { return delay_dsp(&d, x); });
    delay_free(&d);
}

void BM_filter_multimode_dsp(benchmark::State& state)
{
    filter_multimode m;
    filter_multimode_init(&m);
    // The type is set before cutoff and resonance, so the timed loop runs the high-pass at a
    // cutoff of 300 and a resonance of 4.9.
    filter_multimode_set_attr(&m, FILTER_ATTR_TYPE, FILTER_MULTIMODE_HIGH_PASS);
    filter_multimode_set_attr(&m, FILTER_ATTR_CUTOFF, 300.0f);
    filter_multimode_set_attr(&m, FILTER_ATTR_RESONANCE, 4.9f);
    run(state, [&](float x) { return filter_multimode_dsp(&m, x); });
}

void BM_filter_2_pole_low_pass_dsp(benchmark::State& state)
{
    filter_2_pole_low_pass p;
    filter_2_pole_low_pass_init(&p);
    filter_2_pole_low_pass_set_attr(&p, FILTER_ATTR_CUTOFF, 2000.0f);
    run(state, [&](float x) { return filter_2_pole_low_pass_dsp(&p, x); });
}

void BM_filter_downsample_dsp(benchmark::State& state)
{
    filter_downsample s;
    filter_downsample_init(&s);
    filter_downsample_set_attr(&s, FILTER_ATTR_DOWNSAMPLE_RATIO, 0.3f);
    run(state, [&](float x) { return filter_downsample_dsp(&s, x); });
}

void BM_comb_process(benchmark::State& state)
{
    // The comb keeps a pointer into this vector. storage is declared before c, so it is destroyed
    // after c and outlives every process call.
    std::vector<float> storage(1116);
    comb c;
    c.setbuffer(storage.data(), static_cast<int>(storage.size()));
    c.setfeedback(0.84f);
    c.setdamp(0.2f);
    // mute runs after setbuffer, so the comb's buffer holds known contents before the first timed
    // sample.
    c.mute();
    run(state, [&](float x) { return c.process(x); });
}

void BM_allpass_process(benchmark::State& state)
{
    std::vector<float> storage(556);
    allpass a;
    a.setbuffer(storage.data(), static_cast<int>(storage.size()));
    a.setfeedback(0.5f);
    a.mute();
    run(state, [&](float x) { return a.process(x); });
}

// The settings a host's automation sweeps through: every position of 0..1 in
// kSettings steps, through a curve.
constexpr int kSettings = 1024;

// Divides by kSettings - 1 so the first position is exactly 0 and the last exactly 1. For example,
// i = 1023 gives 1.0 and i = 512 gives about 0.5005.
template <class Curve> std::vector<float> settings(Curve curve)
{
    std::vector<float> values(kSettings);
    for (int i = 0; i < kSettings; ++i)
        values[i] = curve(static_cast<float>(i) / (kSettings - 1));
    return values;
}

const std::vector<float>& lowPassCutoffs()
{
    // Built on first use and shared by every benchmark that reads the low-pass cutoffs. The curve
    // is evaluated outside any timed loop.
    static const std::vector<float> values = settings(lowPassCutoffOf);
    return values;
}

const std::vector<float>& highPassCutoffs()
{
    static const std::vector<float> values = settings(highPassCutoffOf);
    return values;
}

const std::vector<float>& resonances()
{
    static const std::vector<float> values = settings(resonanceOf);
    return values;
}

// The arguments of one function, formed from the settings as the filters form them.
template <class Form> std::vector<double> arguments(const std::vector<float>& values, Form form)
{
    // Gives one argument per setting, so kSettings entries, which eachArgument's wrap-around
    // relies on.
    std::vector<double> result;
    for (float v : values)
        result.push_back(form(static_cast<double>(v)));
    return result;
}

double lowPassOmega(double cutoff)
{
    // Computes 2π·cutoff/rate. At a rate of 44100, a cutoff of 1000 gives about 0.1425.
    return cutoff * 6.283185307179586 / static_cast<double>(gAudioSamplingRate);
}

// Calls f with each argument in turn; the time per call.
template <class F> void eachArgument(benchmark::State& state, const std::vector<double>& args, F f)
{
    // args must hold at least kSettings entries, because i runs 0..kSettings-1 whatever the
    // vector's size.
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(args[i]));
        i = (i + 1) % kSettings;  // a constant: no division in the loop
    }
}

template <double (*F)(double)> void BM_Maths_exp_of_low_pass(benchmark::State& state)
{
    // Negated omega, so exp is timed only on arguments of zero or below.
    eachArgument(state, arguments(lowPassCutoffs(), [](double c) { return -lowPassOmega(c); }), F);
}

// cos(w), exp(-w / 2) and exp(-w) as the low-pass needs them (at resonance
// 1): in one call, or three.
double cosExpAndSquare(double w)
{
    double c, e, e2;
    // One call fills cos(w), exp(-w/2) and its square exp(-w). Summing the three keeps all of them
    // from being discarded.
    portable_cos_exp_and_square(w, -0.5 * w, &c, &e, &e2);
    return c + e + e2;
}

double cosExpAndSquareBySeries(double w)
{
    namespace series = portable_maths_series;
    // The same three values through three separate series calls: the baseline for the one-call
    // version.
    return series::cos(w) + series::exp(-0.5 * w) + series::exp(-w);
}

template <double (*F)(double)> void BM_Maths_cos_exp_and_square_of_low_pass(benchmark::State& state)
{
    eachArgument(state, arguments(lowPassCutoffs(), lowPassOmega), F);
}

// The same in batches of 128, as a run of the chain takes a change at every
// frame: the time per argument.
void BM_Maths_cos_exp_and_square_of_low_pass_batch(benchmark::State& state)
{
    // Each iteration computes 128 arguments in one call, so the timed cost is shared across the
    // batch.
    constexpr int kBatch = 128;
    const std::vector<double> w = arguments(lowPassCutoffs(), lowPassOmega);
    std::vector<double> x;
    for (double omega : w)
        x.push_back(-0.5 * omega);
    std::vector<double> c(kBatch), e(kBatch), e2(kBatch);
    std::size_t at = 0;
    for (auto _ : state) {
        portable_cos_exp_and_square_n(w.data() + at, x.data() + at, kBatch, c.data(), e.data(), e2.data());
        benchmark::DoNotOptimize(c.data());
        benchmark::DoNotOptimize(e.data());
        benchmark::DoNotOptimize(e2.data());
        // Advances only while a whole batch still fits. With 1024 arguments, at goes 0, 128, …,
        // 896. Then 896 + 256 exceeds 1024, so at returns to 0 and all 8 batches are covered in
        // turn.
        at = at + 2 * kBatch <= w.size() ? at + kBatch : 0;
    }
    // Iteration count × 128, over time, inverted: seconds per argument rather than per batch call.
    state.counters["per_argument"] =
        benchmark::Counter(kBatch, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <double (*F)(double)> void BM_Maths_exp_minus_3_to_0(benchmark::State& state)
{
    std::vector<double> args;
    // Uses i + 1, so the arguments run from -3/1024 down to exactly -3.0 and never include 0.
    for (int i = 0; i < kSettings; ++i)
        args.push_back(-3.0 * (i + 1) / kSettings);
    eachArgument(state, args, F);
}

template <double (*F)(double)> void BM_Maths_cos_of_low_pass(benchmark::State& state)
{
    eachArgument(state, arguments(lowPassCutoffs(), lowPassOmega), F);
}

template <double (*F)(double)> void BM_Maths_cos_0_to_3(benchmark::State& state)
{
    std::vector<double> args;
    // Likewise from 3/1024 up to exactly 3.0, excluding 0.
    for (int i = 0; i < kSettings; ++i)
        args.push_back(3.0 * (i + 1) / kSettings);
    eachArgument(state, args, F);
}

template <double (*F)(double)> void BM_Maths_sin_of_high_pass(benchmark::State& state)
{
    eachArgument(state,
                 arguments(highPassCutoffs(),
                           [](double c) {
                               const double rate = gAudioSamplingRate;
                               // c·π/(2·rate), the same argument highPassBySeries passes to sin.
                               return c * 3.141592653589793 / (rate + rate);
                           }),
                 F);
}

template <double (*Pow)(double, double)> void BM_Maths_pow_quarter_of_resonance(benchmark::State& state)
{
    // Forms q = resonance / 10 and times q^0.25, the power dampBySeries needs.
    eachArgument(state, arguments(resonances(), [](double r) { return r * 0.1; }),
                 [](double q) { return Pow(q, 0.25); });
}

// The filters' coefficients as their set_attr calls compute them, through the series.
void lowPassBySeries(filter_2_pole_low_pass* p, float cutoff)
{
    namespace series = portable_maths_series;
    // Writes the fields set_attr writes for a cutoff change, but reads decay as left by the
    // resonance already set. That resonance must therefore be set first.
    p->cutoff = cutoff;
    p->omega = static_cast<double>(cutoff) * 6.283185307179586 / static_cast<double>(gAudioSamplingRate);
    p->a1 = 2.0 * series::cos(p->omega) * series::exp(p->omega * 0.5 * p->decay);
    p->a2 = series::exp(p->omega * p->decay);
    // The gain is fixed by a1 and a2, so it is computed after both.
    p->gain = 1.0 - p->a1 + p->a2;
}

void dampBySeries(filter_multimode* m)
{
    // a is capped at 2 and then the smaller of a and b wins. For example, freq 0.25 gives 8 -
    // 0.125 = 7.875, capped to 2. q 0.5 gives b = 2(1 - 0.841) ≈ 0.318, so damp ≈ 0.318.
    double a = 2.0 / m->freq - 0.5 * m->freq;
    if (a > 2.0)
        a = 2.0;
    const double b = 2.0 * (1.0 - portable_maths_series::pow(m->q, 0.25));
    m->damp = a >= b ? b : a;
}

void highPassBySeries(filter_multimode* m, float cutoff)
{
    const double rate = gAudioSamplingRate;
    m->cutoff = cutoff;
    m->freq = 2.0 * portable_maths_series::sin(static_cast<double>(cutoff) * 3.141592653589793 / (rate + rate));
    // Caps freq at 0.25 before the damping is derived from it, so damp always sees the capped
    // value.
    if (m->freq > 0.25)
        m->freq = 0.25;
    // A cutoff change alters freq, so damp is recomputed from the new freq and the stored q.
    dampBySeries(m);
}

void resonanceBySeries(filter_multimode* m, float resonance)
{
    // Stores the resonance and q, then reuses the current freq to recompute damp.
    m->resonance = resonance;
    m->q = static_cast<double>(resonance) * 0.1;
    dampBySeries(m);
}

// Sets each value in turn through set.
template <class Module, class Set>
void eachSetting(benchmark::State& state, Module& module, const std::vector<float>& values, Set set)
{
    // Each iteration applies the next value, wrapping after kSettings, so the sweep repeats in
    // order. DoNotOptimize on the whole module keeps the writes from being dropped.
    std::size_t i = 0;
    for (auto _ : state) {
        set(&module, values[i]);
        benchmark::DoNotOptimize(module);
        i = (i + 1) % kSettings;
    }
}

// A low-pass cutoff change at resonance 1 (decay -1).
template <bool Series> void BM_Maths_low_pass_cutoff(benchmark::State& state)
{
    filter_2_pole_low_pass p;
    filter_2_pole_low_pass_init(&p);
    // Resonance is set before timing, so the decay that both paths read stays fixed across the
    // sweep.
    filter_2_pole_low_pass_set_attr(&p, FILTER_ATTR_RESONANCE, 1.0f);
    eachSetting(state, p, lowPassCutoffs(), [](filter_2_pole_low_pass* f, float cutoff) {
        if (Series)
            lowPassBySeries(f, cutoff);
        else
            filter_2_pole_low_pass_set_attr(f, FILTER_ATTR_CUTOFF, cutoff);
    });
}

// A high-pass cutoff change at the middle of the resonance's range.
template <bool Series> void BM_Maths_high_pass_cutoff(benchmark::State& state)
{
    filter_multimode m;
    filter_multimode_init(&m);
    filter_multimode_set_attr(&m, FILTER_ATTR_TYPE, FILTER_MULTIMODE_HIGH_PASS);
    // Resonance at the middle of its curve, set once. Every cutoff change then recomputes damp
    // against the same q.
    filter_multimode_set_attr(&m, FILTER_ATTR_RESONANCE, resonanceOf(0.5f));
    eachSetting(state, m, highPassCutoffs(), [](filter_multimode* f, float cutoff) {
        if (Series)
            highPassBySeries(f, cutoff);
        else
            filter_multimode_set_attr(f, FILTER_ATTR_CUTOFF, cutoff);
    });
}

template <bool Series> void BM_Maths_high_pass_resonance(benchmark::State& state)
{
    filter_multimode m;
    filter_multimode_init(&m);
    filter_multimode_set_attr(&m, FILTER_ATTR_TYPE, FILTER_MULTIMODE_HIGH_PASS);
    // The cutoff is fixed at the middle of its curve, so only q, and through it damp, changes per
    // resonance setting.
    filter_multimode_set_attr(&m, FILTER_ATTR_CUTOFF, highPassCutoffOf(0.5f));
    eachSetting(state, m, resonances(), [](filter_multimode* f, float resonance) {
        if (Series)
            resonanceBySeries(f, resonance);
        else
            filter_multimode_set_attr(f, FILTER_ATTR_RESONANCE, resonance);
    });
}

}  // namespace

// Each function is registered twice, once plain and once as /series, so the two results sit side
// by side under related names.
BENCHMARK(BM_Maths_exp_of_low_pass<portable_exp>)->Name("BM_Maths_exp_of_low_pass");
BENCHMARK(BM_Maths_exp_of_low_pass<portable_maths_series::exp>)->Name("BM_Maths_exp_of_low_pass/series");
BENCHMARK(BM_Maths_cos_exp_and_square_of_low_pass<cosExpAndSquare>)->Name("BM_Maths_cos_exp_and_square_of_low_pass");
// This benchmark is not a template, so its default name needs no Name call.
BENCHMARK(BM_Maths_cos_exp_and_square_of_low_pass_batch);
BENCHMARK(BM_Maths_cos_exp_and_square_of_low_pass<cosExpAndSquareBySeries>)
    ->Name("BM_Maths_cos_exp_and_square_of_low_pass/series");
BENCHMARK(BM_Maths_exp_minus_3_to_0<portable_exp>)->Name("BM_Maths_exp_minus_3_to_0");
BENCHMARK(BM_Maths_exp_minus_3_to_0<portable_maths_series::exp>)->Name("BM_Maths_exp_minus_3_to_0/series");
BENCHMARK(BM_Maths_cos_of_low_pass<portable_cos>)->Name("BM_Maths_cos_of_low_pass");
BENCHMARK(BM_Maths_cos_of_low_pass<portable_maths_series::cos>)->Name("BM_Maths_cos_of_low_pass/series");
BENCHMARK(BM_Maths_cos_0_to_3<portable_cos>)->Name("BM_Maths_cos_0_to_3");
BENCHMARK(BM_Maths_cos_0_to_3<portable_maths_series::cos>)->Name("BM_Maths_cos_0_to_3/series");
BENCHMARK(BM_Maths_sin_of_high_pass<portable_sin>)->Name("BM_Maths_sin_of_high_pass");
BENCHMARK(BM_Maths_sin_of_high_pass<portable_maths_series::sin>)->Name("BM_Maths_sin_of_high_pass/series");
BENCHMARK(BM_Maths_pow_quarter_of_resonance<portable_pow>)->Name("BM_Maths_pow_quarter_of_resonance");
BENCHMARK(BM_Maths_pow_quarter_of_resonance<portable_maths_series::pow>)
    ->Name("BM_Maths_pow_quarter_of_resonance/series");
BENCHMARK(BM_Maths_low_pass_cutoff<false>)->Name("BM_Maths_low_pass_cutoff");
BENCHMARK(BM_Maths_low_pass_cutoff<true>)->Name("BM_Maths_low_pass_cutoff/series");
BENCHMARK(BM_Maths_high_pass_cutoff<false>)->Name("BM_Maths_high_pass_cutoff");
BENCHMARK(BM_Maths_high_pass_cutoff<true>)->Name("BM_Maths_high_pass_cutoff/series");
BENCHMARK(BM_Maths_high_pass_resonance<false>)->Name("BM_Maths_high_pass_resonance");
BENCHMARK(BM_Maths_high_pass_resonance<true>)->Name("BM_Maths_high_pass_resonance/series");

// The per-sample module steps use run and report per_sample. The Maths benchmarks above report
// time per call.
BENCHMARK(BM_delay_dsp);
BENCHMARK(BM_filter_multimode_dsp);
BENCHMARK(BM_filter_2_pole_low_pass_dsp);
BENCHMARK(BM_filter_downsample_dsp);
BENCHMARK(BM_comb_process);
BENCHMARK(BM_allpass_process);
