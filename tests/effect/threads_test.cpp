// Parameter changes made on other threads while the audio thread processes:
// none is lost, each reaches the chain in the order it was made, and the
// chain's settings end up as one thread giving the final values would leave
// them. Also the queue that carries the changes, and what happens when it is
// full.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/change_queue.h"
#include "tests/effect/probe.h"

namespace {

using Settings = std::vector<std::pair<std::string, double>>;

// Everything the chain reads that a parameter change sets.
Settings chainSettings(const TarnwellInternals& e)
{
    Settings s;
    const auto add = [&s](std::string name, double value) { s.emplace_back(std::move(name), value); };
    for (VstInt32 i = 0; i < kNumParams; ++i)
        add("value " + std::to_string(i), e.parameterValues[i]);
    add("inputGain", e.inputGain);
    add("wetGain", e.wetGain);
    add("dryGain", e.dryGain);
    add("tankGain", e.tankGain);
    add("roomFeedback", e.roomFeedback);
    add("dampingInForce", e.dampingInForce);
    add("tankMode", e.tankMode);
    add("lpCutoff", e.lpCutoff);
    add("hpCutoff", e.hpCutoff);
    for (const auto* lp : {&e.lpFilterL, &e.lpFilterR}) {
        add("lp cutoff", lp->cutoff);
        add("lp a1", lp->a1);
        add("lp a2", lp->a2);
        add("lp gain", lp->gain);
    }
    for (const auto* hp : {&e.hpFilterL, &e.hpFilterR}) {
        add("hp cutoff", hp->cutoff);
        add("hp resonance", hp->resonance);
        add("hp freq", hp->freq);
        add("hp q", hp->q);
        add("hp damp", hp->damp);
    }
    for (const auto* rot : {&e.bitRotL, &e.bitRotR})
        add("bit rot ratio", rot->ratio);
    for (const auto* d : {&e.preDelayL, &e.preDelayR}) {
        const long ring = static_cast<long>(d->max_length) + 1;
        add("delay length", d->length);
        add("delay ring end", static_cast<double>(d->end_ptr - d->buffer));
        add("delay write to read", static_cast<double>(((d->write_ptr - d->read_ptr) % ring + ring) % ring));
    }
    for (int u = 0; u < kNumCombs; ++u)
        for (const comb* c : {&e.leftCombs[u], &e.rightCombs[u]}) {
            add("comb feedback", c->getfeedback());
            add("comb damp", c->getdamp());
        }
    return s;
}

void expectSameSettings(const Settings& a, const Settings& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(bits(static_cast<float>(a[i].second)), bits(static_cast<float>(b[i].second))) << a[i].first;
    EXPECT_EQ(a, b);
}

// An instance given the stressed one's program and final values on one thread.
Settings settingsOfFinalValues(TarnwellInternals& stressed)
{
    TarnwellProbe reference(nullptr);
    reference.dispatch(effSetProgram, 0, stressed.getProgram());
    for (VstInt32 i = 0; i < kNumParams; ++i)
        reference.setParameter(i, stressed.getParameter(i));
    Stereo block(64);
    reference.processReplacing(block.ptrs(), block.ptrs(), 64);
    return chainSettings(reference);
}

double stressSeconds()
{
    const char* text = std::getenv("TARNWELL_STRESS_SECONDS");
    return text && *text ? std::atof(text) : 3.0;
}

// A value in 0 to 1. (The pre-delay refuses a time outside its range and keeps
// the last one it accepted, so with values beyond the range the outcome would
// depend on which changes a full queue dropped.)
float hostValue(std::mt19937& random)
{
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
}

TEST(Threads, ChangesDuringProcessingEndAsOnOneThread)
{
    TarnwellInternals effect(nullptr);
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        Stereo in = noise(4096, 5), out(4096);
        std::mt19937 sizes(3);
        while (!stop.load(std::memory_order_relaxed)) {
            const VstInt32 n = static_cast<VstInt32>(sizes() % 1024);
            effect.processReplacing(in.ptrs(), out.ptrs(), n);
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });

    std::mt19937 random(17);
    long changes = 0, programs = 0, floods = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(stressSeconds());
    while (std::chrono::steady_clock::now() < end) {
        switch (random() % 64) {
        case 0:
            effect.dispatch(effSetProgram, 0, static_cast<VstIntPtr>(random() % kNumPrograms));
            ++programs;
            break;
        case 1:
            // More changes at once than the queue holds.
            for (size_t i = 0; i < 2 * ChangeQueue::kCapacity; ++i)
                effect.setParameter(static_cast<VstInt32>(random() % kNumParams), hostValue(random));
            changes += 2 * ChangeQueue::kCapacity;
            ++floods;
            break;
        default:
            effect.setParameter(static_cast<VstInt32>(random() % kNumParams), hostValue(random));
            ++changes;
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 50));
        }
    }
    stop = true;
    audio.join();
    Stereo block(64);
    effect.processReplacing(block.ptrs(), block.ptrs(), 64);

    std::printf("threads: %ld blocks processed during %ld parameter changes, %ld program changes, "
                "%ld floods of the queue\n",
                blocks.load(), changes, programs, floods);
    EXPECT_GT(blocks.load(), 0);
    expectSameSettings(chainSettings(effect), settingsOfFinalValues(effect));
}

// On one thread, more changes than the queue holds between two processing
// calls: the ones it had room for are applied in order, then every stored
// value that is not in force, in index order.
TEST(Threads, AFullQueueLosesNoFinalValue)
{
    TarnwellInternals effect(nullptr);
    std::mt19937 random(23);
    for (size_t i = 0; i < 3 * ChangeQueue::kCapacity; ++i)
        effect.setParameter(static_cast<VstInt32>(random() % kNumParams), hostValue(random));
    Stereo block(64);
    effect.processReplacing(block.ptrs(), block.ptrs(), 64);
    expectSameSettings(chainSettings(effect), settingsOfFinalValues(effect));
}

// The sequence matters where a setting depends on the ones before it: a
// shorter then a longer pre-delay lands where the two in turn put it.
TEST(Threads, ChangesApplyInTheOrderTheyWereMade)
{
    TarnwellInternals queued(nullptr);
    TarnwellProbe direct(nullptr);
    Stereo in = noise(2000, 9), out(2000);
    for (Tarnwell* e : {static_cast<Tarnwell*>(&queued), static_cast<Tarnwell*>(&direct)}) {
        e->setParameter(kPreDelaySw, 1.0f);
        e->setParameter(kPreDelay, 0.2f);
        e->processReplacing(in.ptrs(), out.ptrs(), 2000);
        e->setParameter(kPreDelay, 0.01f);
        e->setParameter(kPreDelay, 0.3f);
        e->processReplacing(in.ptrs(), out.ptrs(), 16);
    }
    EXPECT_EQ(queued.preDelayL.write_ptr - queued.preDelayL.buffer,
              direct.preDelayL.write_ptr - direct.preDelayL.buffer);
    EXPECT_EQ(queued.preDelayL.read_ptr - queued.preDelayL.buffer, direct.preDelayL.read_ptr - direct.preDelayL.buffer);
    expectSameSettings(chainSettings(queued), chainSettings(direct));
}

// What hosts read back is current as soon as setParameter returns, before the
// audio thread has applied anything.
TEST(Threads, ReadBackIsCurrentAtOnce)
{
    TarnwellInternals effect(nullptr);
    TarnwellProbe reference(nullptr);
    for (VstInt32 i = 0; i < kNumParams; ++i) {
        effect.setParameter(i, 0.7f);
        reference.setParameter(i, 0.7f);
        EXPECT_EQ(effect.getParameter(i), 0.7f);
        char shown[16] = {}, expected[16] = {};
        effect.getParameterDisplay(i, shown);
        reference.getParameterDisplay(i, expected);
        EXPECT_STREQ(shown, expected) << i;
    }
    EXPECT_NE(effect.parameterValues[kRoomSize], 0.7f);  // not applied yet
}

// Hosts switch the effect off and on, and set the rate and block size, only
// while processing is stopped: the changes made before are in force there.
TEST(Threads, SwitchingOffSeesTheChangesMadeBeforeIt)
{
    TarnwellInternals effect(nullptr);
    Stereo in = noise(4096, 2), out(4096);
    effect.processReplacing(in.ptrs(), out.ptrs(), 4096);
    effect.setParameter(kMode, 1.0f);  // held: switching off keeps the tail
    effect.dispatch(effMainsChanged, 0, 0);
    EXPECT_EQ(effect.tankMode, 1.0f);
    EXPECT_FALSE(effect.tankSilent());
    effect.setParameter(kMode, 0.0f);
    effect.dispatch(effMainsChanged, 0, 1);
    EXPECT_TRUE(effect.tankSilent());
    effect.setParameter(kLPFilter, 0.9f);
    effect.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    EXPECT_EQ(effect.parameterValues[kLPFilter], 0.9f);
}

TEST(ChangeQueue, HoldsItsCapacityInOrderThenRefuses)
{
    auto queue = std::make_unique<ChangeQueue>();
    for (size_t i = 0; i < ChangeQueue::kCapacity; ++i)
        ASSERT_TRUE(queue->push({static_cast<VstInt32>(i), static_cast<float>(i)}));
    EXPECT_FALSE(queue->push({0, 0.0f}));
    ParameterChange change;
    for (size_t i = 0; i < ChangeQueue::kCapacity; ++i) {
        ASSERT_TRUE(queue->pop(change));
        EXPECT_EQ(change.index, static_cast<VstInt32>(i));
    }
    EXPECT_FALSE(queue->pop(change));
    EXPECT_TRUE(queue->push({5, 0.5f}));
    ASSERT_TRUE(queue->pop(change));
    EXPECT_EQ(change.value, 0.5f);
}

// Several threads fill it while one drains it: each thread's changes arrive
// complete and in its order.
TEST(ChangeQueue, KeepsEachProducersOrder)
{
    auto queue = std::make_unique<ChangeQueue>();
    constexpr int kProducers = 3, kEach = 20000;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&queue, p] {
            for (int i = 0; i < kEach; ++i)
                while (!queue->push({p, static_cast<float>(i)}))
                    std::this_thread::yield();
        });
    std::vector<float> next(kProducers, 0.0f);
    for (long taken = 0; taken < long{kProducers} * kEach;) {
        ParameterChange change;
        if (!queue->pop(change)) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(change.value, next[static_cast<size_t>(change.index)]);
        next[static_cast<size_t>(change.index)] += 1.0f;
        ++taken;
    }
    for (std::thread& t : producers)
        t.join();
}

}  // namespace
