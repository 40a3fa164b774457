/*
 * Runs the soak loop: a `RandomHost` drives the plug-in block by block, and each processing call
 * is timed in thread CPU time. The timings are tallied into `Window` slices for the first window
 * and for the last window. Once the first window ends, the total length is fixed (from the wall
 * budget when none is set). Near the end, the host is restarted with the same seed and a fresh
 * twin is loaded, so the last window replays the first window's blocks on both instances. An
 * `allocation_trap::Watch` spans the host calls and processing of each block, and every processing
 * call's output is checked for finiteness before the next call overwrites the shared buffers.
 */
#include "tests/reliability/soak.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>

#include "tests/host/allocation_trap.h"

namespace {

// Converts the settings' seconds to frames.
constexpr double kRate = 44100.0;
// Slices of a window; the cheapest one stands for it, since other processes on
// the machine only ever add to a slice's cost.
constexpr int kSlices = 30;

// Only this thread's CPU time is counted, so time spent descheduled does not inflate a block's
// cost.
long threadNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000000000L + now.tv_nsec;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Cost per frame of one window, gathered slice by slice.
struct Window {
    explicit Window(long frames) : frames(frames) { }
    void add(long offset, long ns, long blockFrames)
    {
        // For example, with a 60 s window of 2,646,000 frames, offset 1,000,000 gives 30,000,000 /
        // 2,646,000 = 11. The clamp keeps an offset past the window's end in the last slice.
        const int slice = std::min<long>(kSlices - 1, offset * kSlices / frames);
        sliceNs[slice] += ns;
        sliceFrames[slice] += blockFrames;
    }
    // Returns 0 when no slice received any frames.
    double lowestNsPerFrame() const
    {
        double lowest = 0;
        for (int i = 0; i < kSlices; ++i) {
            if (sliceFrames[i] == 0)
                continue;
            const double cost = double(sliceNs[i]) / sliceFrames[i];
            if (lowest == 0 || cost < lowest)
                lowest = cost;
        }
        return lowest;
    }
    long frames;
    long sliceNs[kSlices] = {};
    long sliceFrames[kSlices] = {};
};

long timed(testhost::LoadedPlugin& plugin, RandomHost& host)
{
    // Accumulating mode adds to the outputs, so they are zeroed first. The zeroing stays outside
    // the timed span.
    if (!host.replacing())
        host.clearOutputs();
    const long before = threadNanoseconds();
    if (host.replacing())
        plugin.processReplacing(host.inputs(), host.outputs(), host.frames());
    else
        plugin.process(host.inputs(), host.outputs(), host.frames());
    return threadNanoseconds() - before;
}

}  // namespace

SoakFigures runSoak(testhost::LoadedPlugin& plugin, const SoakSettings& settings)
{
    SoakFigures figures;
    RandomHost host(settings.seed);
    // For example, 60 s gives 2,646,000 frames.
    const long windowFrames = static_cast<long>(settings.windowSeconds * kRate);
    long totalFrames = static_cast<long>(settings.audioSeconds * kRate);
    Window first(windowFrames), last(windowFrames), twinWindow(windowFrames);
    std::unique_ptr<testhost::LoadedPlugin> twin;
    long firstBlocks = 0;  // blocks of the first window, replayed at the end
    long lastStart = -1;   // frame at which the replay began
    // The number of replayed blocks still to run.
    long lastBlocksLeft = 0;
    const long allocationsBefore = allocation_trap::allocations();
    const auto start = std::chrono::steady_clock::now();
    HostActivity& activity = figures.activity;

    for (;;) {
        // This is judged before the block is counted, so the block that crosses the boundary still
        // belongs to the first window.
        const bool inFirst = activity.frames < windowFrames;
        if (!inFirst && firstBlocks == 0) {
            firstBlocks = activity.blocks;
            if (totalFrames == 0) {
                // As much audio as the budget allows at the speed seen so far.
                const double perWindow = seconds(start);
                // For example, a 110 s budget with a first window that took 40 s gives floor(2.75)
                // = 2 windows. The minimum of 2 leaves room for a first and a last window.
                const double windows = std::floor(settings.wallBudgetSeconds / perWindow);
                totalFrames = static_cast<long>(std::max(2.0, windows) * windowFrames);
            }
        }
        if (firstBlocks > 0 && lastStart < 0 && activity.frames >= totalFrames - windowFrames) {
            lastStart = activity.frames;
            lastBlocksLeft = firstBlocks;
            // Rewinding the host makes the next `firstBlocks` blocks repeat the first window's
            // actions, sizes and input.
            host.restart();
            twin = std::make_unique<testhost::LoadedPlugin>(TARNWELL_PLUGIN_PATH);
            // If the load fails, the run goes on without a twin: `twinNs` stays 0 and
            // `twinNsPerFrame` comes out 0.
            if (!twin->ok())
                twin.reset();
        }
        // The test reads the value before the decrement, so exactly `firstBlocks` blocks run
        // before the break.
        if (lastStart >= 0 && lastBlocksLeft-- == 0)
            break;

        long ns, twinNs = 0;
        bool finite;
        {
            // The watch covers the host's calls as well as the processing.
            allocation_trap::Watch watch;
            host.betweenBlocks(plugin, activity, twin.get());
            host.nextBlock();
            // Alternating which instance goes first shares out the benefit of
            // input already in the cache.
            const bool twinFirst = twin && activity.blocks % 2;
            if (twinFirst)
                twinNs = timed(*twin, host);
            // Both instances write the same output buffers, so each output is checked before the
            // next call overwrites it. When the twin did not go first, there is nothing to check
            // yet.
            finite = !twinFirst || host.outputFinite();
            ns = timed(plugin, host);
            finite = finite && host.outputFinite();
            if (twin && !twinFirst) {
                twinNs = timed(*twin, host);
                finite = finite && host.outputFinite();
            }
        }
        if (!finite)
            ++figures.nonFiniteBlocks;
        // The offset is the frame count before this block is added.
        if (inFirst)
            first.add(activity.frames, ns, host.frames());
        if (lastStart >= 0) {
            last.add(activity.frames - lastStart, ns, host.frames());
            twinWindow.add(activity.frames - lastStart, twinNs, host.frames());
        }
        ++activity.blocks;
        activity.frames += host.frames();
    }

    figures.wallSeconds = seconds(start);
    figures.audioSeconds = activity.frames / kRate;
    figures.allocations = allocation_trap::allocations() - allocationsBefore;
    figures.firstWindowNsPerFrame = first.lowestNsPerFrame();
    figures.lastWindowNsPerFrame = last.lowestNsPerFrame();
    figures.twinNsPerFrame = twin ? twinWindow.lowestNsPerFrame() : 0;
    return figures;
}
