// The engine's chain against the per-sample oracle, to the bit, over a table
// of scenarios: programs, block sizes, parameter changes between blocks, MIDI,
// stopping and starting, adding and replacing, in-place buffers, non-finite
// input. The ThreadSanitizer build, where the chain runs many times slower,
// takes a few cases of each table (TARNWELL_FEW_CHAIN_CASES).
#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "engine/chain_avx2.h"
#include "tests/engine/engine_fixture.h"
#include "yardstick/oracle.h"

namespace {

#ifdef TARNWELL_FEW_CHAIN_CASES
constexpr bool kFewCases = true;
#else
constexpr bool kFewCases = false;
#endif

// The whole table, or where few cases run, the entries at the step given.
template <class T> std::vector<T> cases(std::initializer_list<T> all, std::size_t step)
{
    std::vector<T> chosen;
    std::size_t k = 0;
    for (const T& c : all)
        if (!kFewCases || k++ % step == 0)
            chosen.push_back(c);
    return chosen;
}

using Stereo = Signal;

Stereo noise(std::size_t frames, std::uint32_t seed)
{
    return noiseSignal(frames, seed);
}

enum class Call { replacing, adding, replacingInPlace, addingInPlace };

// Two engines driven alike; every block's outputs and read-out compared by bits.
class Pair {
public:
    // wide: the chain in AVX2, else in SSE2.
    // Original: the oracle is its chain, with every value taken at once.
    explicit Pair(bool wide)
    {
        fast.wideChain = wide;
        both([](ProbedEngine& probed) { probed.engine.setEngineKind(EngineKind::original); });
    }

    void both(const std::function<void(ProbedEngine&)>& f)
    {
        f(fast);
        f(oracle);
    }

    // One block of fresh noise; scale > 1 drives the tank towards overflow.
    void block(std::int32_t n, Call call, float scale = 1.0f, bool nanInput = false)
    {
        Stereo in = noise(static_cast<size_t>(n), ++seed);
        for (size_t i = 0; i < in.frames(); ++i) {
            in.left[i] *= scale;
            in.right[i] *= scale;
        }
        if (nanInput && n > 0)
            in.left[static_cast<size_t>(n) / 2] = std::numeric_limits<float>::quiet_NaN();
        feed(in, call);
    }

    // One block whose every sample is the value given.
    void constant(std::int32_t n, Call call, float value) { feed(Stereo(static_cast<size_t>(n), value), call); }

    // Blocks of +0.0 until the fast chain has slept for a while; false if it
    // never falls asleep.
    bool silenceUntilAsleep(Call call = Call::replacing)
    {
        for (int i = 0; i < 200 * 44100 / 512 && !asleep(); ++i)
            constant(512, call, 0.0f);
        for (int i = 0; i < 40 && asleep(); ++i)
            constant(i % 5 == 0 ? 77 : 512, call, 0.0f);
        return asleep();
    }
    bool asleep() const { return fast.engine.asleep(); }

    void feed(const Stereo& in, Call call)
    {
        const std::int32_t n = static_cast<std::int32_t>(in.frames());
        const auto runFast = [this](const float* const* i, float* const* o, std::int32_t frames, bool adding) {
            fast.engine.process(i, o, frames, nullptr, 0, adding);
        };
        const auto runOracle = [this](const float* const* i, float* const* o, std::int32_t frames, bool adding) {
            oracle.process(i, o, frames, adding);
        };
        Stereo a = runOne(runFast, in, call), b = runOne(runOracle, in, call);
        ASSERT_TRUE(sameBits(a.left, b.left)) << where(n);
        ASSERT_TRUE(sameBits(a.right, b.right)) << where(n);
        const Readout ra = fast.engine.readout(), rb = oracle.readout();
        for (int side = 0; side < 2; ++side) {
            ASSERT_EQ(bits(ra.inputPeak[side]), bits(rb.inputPeak[side])) << where(n) << " input peak " << side;
            ASSERT_EQ(bits(ra.dryPeak[side]), bits(rb.dryPeak[side])) << where(n) << " dry peak " << side;
            ASSERT_EQ(bits(ra.wetPeak[side]), bits(rb.wetPeak[side])) << where(n) << " wet peak " << side;
        }
        ASSERT_EQ(ra.midiActive, rb.midiActive) << where(n);
        const auto fastRings = fast.rings(), oracleRings = oracle.rings();
        for (std::size_t u = 0; u < fastRings.size(); ++u)
            ASSERT_TRUE(
                std::ranges::equal(fastRings[u], oracleRings[u], [](float x, float y) { return bits(x) == bits(y); }))
                << where(n) << " tank unit " << u;
        ++blocks;
    }

    ProbedEngine& fastOne() { return fast; }

    std::string where(std::int32_t n) const
    {
        return "block " + std::to_string(blocks) + " of " + std::to_string(n) + " frames";
    }

private:
    template <class Process> static Stereo runOne(const Process& process, Stereo in, Call call)
    {
        // The adding calls start from a non-silent output.
        Stereo out = noise(in.frames(), 99);
        const auto frames = static_cast<std::int32_t>(in.frames());
        switch (call) {
        case Call::replacing:
            process(in.ptrs(), out.ptrs(), frames, false);
            return out;
        case Call::adding:
            process(in.ptrs(), out.ptrs(), frames, true);
            return out;
        case Call::replacingInPlace:
            process(in.ptrs(), in.ptrs(), frames, false);
            return in;
        case Call::addingInPlace:
            process(in.ptrs(), in.ptrs(), frames, true);
            return in;
        }
        return out;
    }

    ProbedEngine fast;
    EngineOracle oracle;
    std::uint32_t seed = 0;
    int blocks = 0;
};

// Every scenario runs the chain in SSE2 and, where the processor has it, in AVX2.
class ChainEquivalence : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam() && !chainAvx2Supported())
            GTEST_SKIP() << "no AVX2 on this processor";
    }
};

INSTANTIATE_TEST_SUITE_P(Paths, ChainEquivalence, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Avx2" : "Sse2"; });

void midi(ProbedEngine& e, int status, int data1, int data2)
{
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(data1),
                                   static_cast<std::uint8_t>(data2)};
    e.engine.midi(bytes, 3);
}

void stop(ProbedEngine& e)
{
    e.engine.setActive(false);
}

void start(ProbedEngine& e)
{
    e.engine.setActive(true);
}

TEST_P(ChainEquivalence, EveryProgramAndBlockSize)
{
    const std::vector<std::vector<std::int32_t>> sequences = cases<std::vector<std::int32_t>>(
        {{1}, {2}, {7}, {31}, {64}, {511}, {512}, {4096}, {0, 300, 1, 0, 4097, 17, 2, 513, 0, 226}}, 4);
    for (std::int32_t program : cases({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3)) {
        for (const auto& sizes : sequences) {
            SCOPED_TRACE("program " + std::to_string(program) + ", first block " + std::to_string(sizes[0]));
            Pair pair(GetParam());
            pair.both([program](ProbedEngine& e) { e.selectProgram(program); });
            std::int32_t total = 0;
            for (size_t i = 0; total < 5000; ++i) {
                const std::int32_t n = sizes[i % sizes.size()];
                pair.block(n, i % 2 ? Call::adding : Call::replacing);
                total += n + 1;
            }
        }
    }
}

// Each parameter stepped through values between blocks, on top of program 0
// and of program 6, with every calling form.
TEST_P(ChainEquivalence, ParametersChangedBetweenBlocks)
{
    const float values[] = {0.0f, 1.0f, 0.5f, 0.49999997f, -0.0f, 0.25f, -0.5f, 1.5f, 0.75f, 0.0f, 0.9f, 1.0f};
    const Call calls[] = {Call::replacing, Call::adding, Call::replacingInPlace, Call::addingInPlace};
    for (std::int32_t program : cases({0, 6}, 2)) {
        for (std::int32_t index = 0; index < kNumParams; ++index) {
            SCOPED_TRACE("program " + std::to_string(program) + ", parameter " + std::to_string(index));
            Pair pair(GetParam());
            pair.both([program](ProbedEngine& e) { e.selectProgram(program); });
            int k = 0;
            for (float v : values) {
                pair.both([index, v](ProbedEngine& e) { e.setParameter(index, v); });
                pair.block(k % 3 == 0 ? 300 : 97, calls[k % 4]);
                ++k;
            }
        }
    }
}

// Pre-delay, Bit Rot and hold switched mid-stream with the MIDI switches on,
// notes, the mod wheel, all-notes-off, stopping and starting between blocks.
TEST_P(ChainEquivalence, SwitchesMidiAndLifecycleBetweenBlocks)
{
    using Step = std::function<void(ProbedEngine&)>;
    const Step steps[] = {
        [](ProbedEngine& e) { e.setParameter(kPreDelaySw, 1.0f); },
        [](ProbedEngine& e) { e.setParameter(kBitRotSw, 1.0f); },
        [](ProbedEngine& e) { e.setParameter(kPreDelay, 0.3f); },
        [](ProbedEngine& e) { e.setParameter(kBitRot, 0.6f); },
        [](ProbedEngine& e) { e.setParameter(kMode, 1.0f); },
        [](ProbedEngine& e) { e.setParameter(kPreDelaySw, 0.0f); },
        [](ProbedEngine& e) { e.setParameter(kMode, 0.0f); },
        [](ProbedEngine& e) { e.setParameter(kBitRotSw, 0.0f); },
        [](ProbedEngine& e) {
            e.setParameter(kMHoldSw, 1.0f);
            e.setParameter(kMSizeSw, 1.0f);
            e.setParameter(kMLevelSw, 1.0f);
        },
        [](ProbedEngine& e) { midi(e, 0x90, 60, 100); },
        [](ProbedEngine& e) { midi(e, 0xB0, 1, 30); },
        [](ProbedEngine& e) { midi(e, 0x80, 60, 0); },
        [](ProbedEngine& e) { midi(e, 0x91, 64, 90); },
        [](ProbedEngine& e) { e.setParameter(kPreDelaySw, 1.0f); },
        [](ProbedEngine& e) { midi(e, 0xB0, 123, 0); },
        [](ProbedEngine& e) { stop(e); },
        [](ProbedEngine& e) { start(e); },
        [](ProbedEngine& e) { e.setParameter(kBitRotSw, 1.0f); },
        [](ProbedEngine& e) {
            stop(e);
            start(e);
        },
        [](ProbedEngine& e) { e.selectProgram(3); },
    };
    Pair pair(GetParam());
    int k = 0;
    for (const Step& step : steps) {
        pair.both(step);
        pair.block(k % 2 ? 513 : 64, k % 3 ? Call::replacing : Call::addingInPlace);
        pair.block(1, Call::adding);
        ++k;
    }
}

// Pre-delays around and below a run's length (the chain moves them a stretch
// of the ring at a time), each on a fresh pair and, one after another,
// shortened and lengthened on the same pair.
TEST_P(ChainEquivalence, ShortPreDelays)
{
    // 1, 44, 127, 128, 129 and 132 samples at 44.1 kHz.
    const float values[] = {0.0000567f, 0.0025f, 0.00720f, 0.00726f, 0.00733f, 0.0075f};
    const std::int32_t sizes[] = {1, 7, 128, 300, 45, 129, 513};
    const auto run = [&sizes](Pair& pair, float value) {
        pair.both([value](ProbedEngine& e) { e.setParameter(kPreDelay, value); });
        int k = 0;
        for (std::int32_t n : sizes)
            pair.block(n, k++ % 2 ? Call::addingInPlace : Call::replacing);
    };
    Pair changing(GetParam());
    changing.both([](ProbedEngine& e) { e.selectProgram(6); });
    for (float value : values) {
        SCOPED_TRACE("pre-delay " + std::to_string(value));
        Pair pair(GetParam());
        pair.both([](ProbedEngine& e) { e.selectProgram(6); });
        run(pair, value);
        run(changing, value);
        run(changing, values[0]);
    }
}

// Asleep in silence: once the tail has died out exactly, the fast chain stops
// running and gives what the chain would, and waking goes on where the chain
// would be. Program 6 has Bit Rot and the pre-delay in the path.
TEST_P(ChainEquivalence, AsleepInSilenceAndAwakeAgain)
{
    using Step = std::function<void(Pair&)>;
    struct Case {
        const char* what;
        Step whileAsleep;
    };
    const std::vector<Case> wakings = cases<Case>(
        {
            {"a hit", [](Pair& p) { p.block(512, Call::replacing); }},
            {"-0.0 input", [](Pair& p) { p.constant(300, Call::replacing, -0.0f); }},
            {"subnormal input", [](Pair& p) { p.constant(300, Call::replacing, 1e-40f); }},
            {"a parameter", [](Pair& p) { p.both([](ProbedEngine& e) { e.setParameter(kLPFilter, 0.9f); }); }},
            {"the pre-delay time", [](Pair& p) { p.both([](ProbedEngine& e) { e.setParameter(kPreDelay, 0.13f); }); }},
            {"a program", [](Pair& p) { p.both([](ProbedEngine& e) { e.selectProgram(3); }); }},
            {"MIDI", [](Pair& p) { p.both([](ProbedEngine& e) { midi(e, 0x90, 60, 100); }); }},
            {"adding over music", [](Pair& p) { p.constant(512, Call::adding, 0.0f); }},
            {"stopping and starting",
             [](Pair& p) {
                 p.both([](ProbedEngine& e) {
                     stop(e);
                     start(e);
                 });
             }},
        },
        3);
    for (std::int32_t program : cases({0, 6, 9}, 2)) {
        for (const Case& c : wakings) {
            SCOPED_TRACE("program " + std::to_string(program) + ", " + c.what);
            Pair pair(GetParam());
            pair.both([program](ProbedEngine& e) { e.selectProgram(program); });
            for (int i = 0; i < 8; ++i)
                pair.block(i % 2 ? 512 : 333, Call::replacing);
            ASSERT_TRUE(pair.silenceUntilAsleep());
            c.whileAsleep(pair);
            // Silence, then music: where every ring position matters again.
            for (int i = 0; i < 10; ++i)
                pair.constant(400, i % 2 ? Call::adding : Call::replacing, 0.0f);
            for (int i = 0; i < 30; ++i)
                pair.block(i % 3 ? 512 : 129, i % 4 ? Call::replacing : Call::addingInPlace);
            pair.both([](ProbedEngine& e) { e.setParameter(kPreDelay, 0.05f); });
            for (int i = 0; i < 30; ++i)
                pair.block(512, Call::replacing);
        }
    }
}

// A held tank sounds on for good: it never falls asleep.
TEST_P(ChainEquivalence, HeldTankStaysAwake)
{
    Pair pair(GetParam());
    for (int i = 0; i < 8; ++i)
        pair.block(512, Call::replacing);
    pair.both([](ProbedEngine& e) { e.setParameter(kMode, 1.0f); });
    for (int i = 0; i < 3000; ++i)
        pair.constant(512, Call::replacing, 0.0f);
    EXPECT_FALSE(pair.asleep());
    pair.both([](ProbedEngine& e) { e.setParameter(kMode, 0.0f); });
    EXPECT_TRUE(pair.silenceUntilAsleep());
}

// The values the flush rule is about: every tank buffer seeded with -0.0,
// subnormals of both signs and the smallest normals, then a tail left to decay
// until the combs hold nothing but subnormals and zeros.
TEST_P(ChainEquivalence, TinyValuesInTheTank)
{
    const float seeds[] = {
        -0.0f, 1e-40f, -1e-40f, FLT_MIN, -FLT_MIN, std::nextafter(FLT_MIN, 0.0f), -std::nextafter(FLT_MIN, 0.0f),
        0.25f};
    Pair pair(GetParam());
    pair.both([&seeds](ProbedEngine& e) {
        int k = 0;
        for (std::span<float> ring : e.rings())
            for (float& x : ring)
                x = seeds[k++ % 8];
    });
    pair.block(700, Call::replacing, 0.0f);
    pair.block(700, Call::adding, 1e-3f);

    ProbedEngine& fast = pair.fastOne();
    const auto combPeak = [&fast] {
        float peak = 0.0f;
        for (std::span<float> ring : fast.rings())
            for (float x : ring)
                peak = std::max(peak, std::fabs(x));
        return peak;
    };
    int blocks = 0;
    while (combPeak() >= FLT_MIN && blocks < 20000) {
        pair.block(4096, Call::replacing, 0.0f);
        ++blocks;
    }
    ASSERT_LT(combPeak(), FLT_MIN) << "the tail never reached the subnormal range";
    pair.block(4096, Call::replacing, 0.0f);
}

// The host's rounding and denormal modes do not reach the sound.
TEST_P(ChainEquivalence, HostFloatingPointModeDoesNotMatter)
{
    ProbedEngine plain, odd;
    for (ProbedEngine* e : {&plain, &odd}) {
        e->wideChain = GetParam();
        e->selectProgram(6);
    }
    const unsigned saved = _mm_getcsr();
    for (int k = 0; k < 20; ++k) {
        Stereo in = noise(333, static_cast<std::uint32_t>(k + 1));
        Stereo a(in.frames()), b(in.frames());
        plain.engine.process(in.ptrs(), a.ptrs(), 333);
        // Round toward zero, flush-to-zero and denormals-are-zero off.
        _mm_setcsr((saved & ~0x8040u) | 0x6000u);
        odd.engine.process(in.ptrs(), b.ptrs(), 333);
        const unsigned during = _mm_getcsr();
        _mm_setcsr(saved);
        ASSERT_EQ(during, (saved & ~0x8040u) | 0x6000u) << "the host's mode is restored";
        ASSERT_TRUE(sameBits(a.left, b.left)) << "block " << k;
        ASSERT_TRUE(sameBits(a.right, b.right)) << "block " << k;
    }
}

// A non-finite input and an overflowing one: both chains start the wet path
// again from silence after the same block.
TEST_P(ChainEquivalence, RecoveryFromNonFiniteSignals)
{
    Pair pair(GetParam());
    pair.both([](ProbedEngine& e) { e.setParameter(kPreDelaySw, 1.0f); });
    pair.block(512, Call::replacing);
    pair.block(512, Call::replacing, 1.0f, true);
    pair.block(512, Call::replacing);
    pair.block(300, Call::adding, 3e38f);
    pair.block(512, Call::adding);
}

}  // namespace
