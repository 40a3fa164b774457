// The plug-in as hosts really call it, through its binary interface: the audio
// thread processes, takes MIDI and automation, while the user-interface thread
// opens, idles and closes the panel, changes parameters and reads back values,
// texts and meters. Each test runs for a bounded time
// (TARNWELL_STRESS_SECONDS, default 5). The ThreadSanitizer build runs them
// too and reports any data race.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "engine/parameters.h"
#include "tests/host/loaded_plugin.h"
#include "tests/reliability/random_host.h"

#ifdef TARNWELL_HAS_EDITOR
#include <X11/Xlib.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double stressSeconds()
{
    const char* text = std::getenv("TARNWELL_STRESS_SECONDS");
    return text && *text ? std::atof(text) : 5.0;
}

// The host's window that the panel opens inside; none without a display.
class HostWindow {
public:
    HostWindow()
    {
#ifdef TARNWELL_HAS_EDITOR
        if (!std::getenv("DISPLAY") || !(display = XOpenDisplay(nullptr)))
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0, 0);
        XMapWindow(display, window);
        XFlush(display);
#endif
    }
    ~HostWindow()
    {
#ifdef TARNWELL_HAS_EDITOR
        if (display) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
#endif
    }
    bool exists() const
    {
        return window != 0;
    }
    void* handle() const
    {
        return reinterpret_cast<void*>(window);
    }

private:
#ifdef TARNWELL_HAS_EDITOR
    Display* display = nullptr;
#endif
    unsigned long window = 0;
};

// A note on or off, or the modulation wheel, on a random channel.
struct MidiBlock {
    VstMidiEvent event{};
    VstEvents events{};
    explicit MidiBlock(std::mt19937& random)
    {
        static const int statuses[] = {0x90, 0x80, 0xB0};
        event.type = kVstMidiType;
        event.byteSize = sizeof event;
        event.midiData[0] = static_cast<char>(statuses[random() % 3] | (random() % 16));
        event.midiData[1] = static_cast<char>(event.midiData[0] & 0x30 ? 1 : 48 + random() % 24);
        event.midiData[2] = static_cast<char>(random() % 128);
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VstEvent*>(&event);
    }
};

// The audio thread: blocks of noise, with automation and MIDI as given.
class AudioThread {
public:
    template <class BeforeBlock>
    AudioThread(testhost::LoadedPlugin& plugin, BeforeBlock beforeBlock)
        : thread([this, &plugin, beforeBlock]() mutable {
              RandomHost host(7);
              std::mt19937 random(29);
              while (!stop.load(std::memory_order_relaxed)) {
                  beforeBlock(plugin, random);
                  host.nextBlock();
                  plugin.processReplacing(host.inputs(), host.outputs(), host.frames());
                  if (!host.outputFinite())
                      nonFiniteBlocks.fetch_add(1);
                  blocks.fetch_add(1);
              }
          })
    {
    }
    long finish()
    {
        stop = true;
        thread.join();
        return blocks.load();
    }
    std::atomic<long> nonFiniteBlocks{0};

private:
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread thread;
};

// Automation on the audio thread every block, as many hosts deliver it, and
// MIDI now and then, while the panel opens, idles and closes: the panel is
// touched on its own thread only, and the audio thread never calls the host.
TEST(Concurrency, PanelOpensIdlesAndClosesUnderAutomation)
{
    testhost::RecordingHost host;
    host.setAnswer(audioMasterGetSampleRate, 44100);
    host.setAnswer(audioMasterGetBlockSize, 512);
    testhost::LoadedPlugin plugin(TARNWELL_PLUGIN_PATH, host.callback());
    ASSERT_TRUE(plugin.ok()) << plugin.error();
    HostWindow window;
    const bool hasEditor = plugin.record()->flags & effFlagsHasEditor;
    if (!hasEditor || !window.exists())
        GTEST_SKIP() << (hasEditor ? "no display" : "the plug-in has no editor");

    std::atomic<long> automated{0};
    AudioThread audio(plugin, [&automated](testhost::LoadedPlugin& p, std::mt19937& random) {
        p.setParameter(static_cast<VstInt32>(random() % kNumParams), static_cast<float>(random() % 1001) / 1000.0f);
        automated.fetch_add(1, std::memory_order_relaxed);
        if (random() % 8 == 0) {
            MidiBlock midi(random);
            p.dispatch(effProcessEvents, 0, 0, &midi.events);
        }
    });

    long openings = 0, idles = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(stressSeconds());
    while (Clock::now() < end) {
        ERect* rect = nullptr;
        plugin.dispatch(effEditGetRect, 0, 0, &rect);
        ASSERT_EQ(plugin.dispatch(effEditOpen, 0, 0, window.handle()), 1);
        ++openings;
        for (int i = 0; i < 10; ++i) {
            plugin.dispatch(effEditIdle);
            ++idles;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        plugin.dispatch(effEditClose);
    }
    const long blocks = audio.finish();

    std::printf("concurrency: %ld panel openings and %ld idles during %ld blocks with %ld automated changes\n",
                openings, idles, blocks, automated.load());
    EXPECT_GT(blocks, 0);
    EXPECT_EQ(audio.nonFiniteBlocks.load(), 0);
    EXPECT_EQ(host.otherThreadCalls(), 0);
}

// The user-interface thread sets values and reads them back, with their texts
// and the meters, during processing: what it reads is what it set, at once.
TEST(Concurrency, ReadBackDuringProcessingIsCurrentAtOnce)
{
    testhost::LoadedPlugin plugin(TARNWELL_PLUGIN_PATH);
    testhost::LoadedPlugin quiet(TARNWELL_PLUGIN_PATH);  // the texts one thread gives
    ASSERT_TRUE(plugin.ok() && quiet.ok()) << plugin.error();
    HostWindow window;
    const bool panel = (plugin.record()->flags & effFlagsHasEditor) && window.exists();
    if (panel)
        plugin.dispatch(effEditOpen, 0, 0, window.handle());

    // The audio thread automates the wet level only; the checks leave it out.
    AudioThread audio(plugin, [](testhost::LoadedPlugin& p, std::mt19937& random) {
        p.setParameter(kWetLevel, static_cast<float>(random() % 1001) / 1000.0f);
    });

    std::mt19937 random(31);
    long checks = 0, mismatches = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(stressSeconds());
    while (Clock::now() < end) {
        VstInt32 index = static_cast<VstInt32>(random() % kNumParams);
        if (index == kWetLevel)
            continue;
        const float value = static_cast<float>(random() % 1001) / 1000.0f;
        plugin.setParameter(index, value);
        quiet.setParameter(index, value);
        char text[32] = {}, expected[32] = {};
        plugin.dispatch(effGetParamDisplay, index, 0, text);
        quiet.dispatch(effGetParamDisplay, index, 0, expected);
        if (plugin.getParameter(index) != value || std::strcmp(text, expected) != 0)
            ++mismatches;
        ++checks;
        if (panel && checks % 16 == 0)
            plugin.dispatch(effEditIdle);  // the meters read what the chain published
    }
    const long blocks = audio.finish();
    if (panel)
        plugin.dispatch(effEditClose);

    std::printf("concurrency: %ld read-backs during %ld blocks, %ld not current\n", checks, blocks, mismatches);
    EXPECT_GT(blocks, 0);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(audio.nonFiniteBlocks.load(), 0);
}

}  // namespace
