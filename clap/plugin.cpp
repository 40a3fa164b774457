/*
 * Builds the clap_plugin record whose entries reach one TarnwellClap, most of them wrapped by
 * onThread with the thread they are meant for. Init gathers the host's extensions. Activate sizes
 * the audio thread's buffers and sets up the engine. Process, reset and stop go straight to the
 * instance or its engine. get_extension answers from a fixed table before it asks the panel.
 * valuesChangedByPlugin links the threads: it marks the panel stale and sets flags, and the host's
 * value rescan then runs on the main thread, either at once or through request_callback.
 */
#include "clap/plugin.h"

#include <cmath>
#include <cstring>
#include <new>

#include "clap/abi/ports.h"
#include "clap/descriptor.h"
#include "clap/thread_check.h"

namespace {

template <class T> const T* hostExtension(const clap_host* host, const char* id)
{
    // A host without get_extension gives null for every extension.
    return host->get_extension ? static_cast<const T*>(host->get_extension(host, id)) : nullptr;
}

bool pluginInit(const clap_plugin* plugin)
{
    TarnwellClap& self = TarnwellClap::of(plugin);
    // An engine that is not ready fails init before any host extension is asked for.
    if (!self.engine.ready())
        return false;
    const clap_host* host = self.host;
    self.threadCheck = hostExtension<clap_host_thread_check>(host, kClapExtThreadCheck);
    self.hostParams = hostExtension<clap_host_params>(host, kClapExtParams);
    self.hostTail = hostExtension<clap_host_tail>(host, kClapExtTail);
    self.hostPresetLoad = hostExtension<clap_host_preset_load>(host, kClapExtPresetLoad);
    // Falls back to the compat id when the host has nothing under the preset-load id.
    if (!self.hostPresetLoad)
        self.hostPresetLoad = hostExtension<clap_host_preset_load>(host, kClapExtPresetLoadCompat);
    self.hostGui = hostExtension<clap_host_gui>(host, kClapExtGui);
    self.hostTimers = hostExtension<clap_host_timer_support>(host, kClapExtTimerSupport);
    self.hostFds = hostExtension<clap_host_posix_fd_support>(host, kClapExtPosixFdSupport);
    return true;
}

void pluginDestroy(const clap_plugin* plugin)
{
    delete &TarnwellClap::of(plugin);
}

bool pluginActivate(const clap_plugin* plugin, double rate, std::uint32_t minFrames, std::uint32_t maxFrames)
{
    TarnwellClap& self = TarnwellClap::of(plugin);
    // Refuses a second activation, non-finite or non-positive rates, and empty or inverted frame
    // ranges; for example, minFrames 1024 with maxFrames 512 fails. The INT32_MAX bound keeps the
    // cast to the engine's int32 block size exact.
    if (self.active || !std::isfinite(rate) || rate <= 0.0 || maxFrames == 0 || minFrames > maxFrames ||
        maxFrames > INT32_MAX)
        return false;
    // Allocation comes before any engine call, so a bad_alloc leaves the instance inactive and the
    // engine untouched.
    try {
        self.events.reserve(TarnwellClap::kEventCapacity);
        // One block of zeros, standing in for an input the host does not provide.
        self.silence.assign(maxFrames, 0.0f);
    } catch (const std::bad_alloc&) {
        return false;
    }
    self.engine.setSampleRate(rate);
    self.engine.setBlockSize(static_cast<std::int32_t>(maxFrames));
    self.engine.setActive(true);
    // The tail at activation becomes the value that later changes are compared with.
    self.toldTail = self.engine.tailFrames();
    self.active = true;
    return true;
}

void pluginDeactivate(const clap_plugin* plugin)
{
    TarnwellClap& self = TarnwellClap::of(plugin);
    // A deactivate without an activate does nothing.
    if (!self.active)
        return;
    self.engine.setActive(false);
    self.active = false;
}

bool pluginStartProcessing(const clap_plugin*)
{
    return true;
}

// Values the host sets until processing starts again take effect at once.
void pluginStopProcessing(const clap_plugin* plugin)
{
    TarnwellClap::of(plugin).engine.stopProcessing();
}

// Clears the tank and the filters' memories; the values stay.
void pluginReset(const clap_plugin* plugin)
{
    TarnwellClap::of(plugin).engine.reset();
}

std::int32_t pluginProcess(const clap_plugin* plugin, const clap_process* process)
{
    return TarnwellClap::of(plugin).process(process);
}

struct Extension {
    const char* id;
    const void* vtable;
};

// The same vtable serves under both preset-load ids.
const Extension kExtensions[] = {
    {kClapExtAudioPorts, &kTarnwellAudioPorts}, {kClapExtNotePorts, &kTarnwellNotePorts},
    {kClapExtParams, &kTarnwellParams},         {kClapExtState, &kTarnwellState},
    {kClapExtLatency, &kTarnwellLatency},       {kClapExtTail, &kTarnwellTail},
    {kClapExtPresetLoad, &kTarnwellPresetLoad}, {kClapExtPresetLoadCompat, &kTarnwellPresetLoad},
};

const void* pluginExtension(const clap_plugin*, const char* id)
{
    // A null id gives null instead of reaching strcmp.
    if (!id)
        return nullptr;
    for (const Extension& extension : kExtensions)
        if (std::strcmp(extension.id, id) == 0)
            return extension.vtable;
    // Ids missing from the table go to the panel, which gives null in builds without one.
    return panelExtension(id);
}

void pluginOnMainThread(const clap_plugin* plugin)
{
    TarnwellClap& self = TarnwellClap::of(plugin);
    // The exchange clears the flag, so several changes before one callback make one rescan;
    // without hostParams the flag is cleared all the same.
    if (self.valuesChanged.exchange(false) && self.hostParams)
        self.hostParams->rescan(self.host, kClapParamRescanValues);
}

}  // namespace

// The record's plugin_data is this, which of casts back; get_extension is the one entry not
// wrapped by onThread.
TarnwellClap::TarnwellClap(const clap_host* clapHost)
    : record{&kTarnwellDescriptor,
             this,
             onThread<ClapThread::main, pluginInit>,
             onThread<ClapThread::main, pluginDestroy>,
             onThread<ClapThread::main, pluginActivate>,
             onThread<ClapThread::main, pluginDeactivate>,
             onThread<ClapThread::audio, pluginStartProcessing>,
             onThread<ClapThread::audio, pluginStopProcessing>,
             onThread<ClapThread::audio, pluginReset>,
             onThread<ClapThread::audio, pluginProcess>,
             pluginExtension,
             onThread<ClapThread::main, pluginOnMainThread>},
      host(clapHost)
{
}

const clap_plugin* TarnwellClap::create(const clap_host* host)
{
    TarnwellClap* made = new (std::nothrow) TarnwellClap(host);
    return made ? &made->record : nullptr;
}

bool TarnwellClap::onMainThread() const
{
    // A host without thread-check makes every call count as the main thread.
    return !threadCheck || threadCheck->is_main_thread(host);
}

void TarnwellClap::valuesChangedByPlugin()
{
    panelStale.setAll();
    valuesChanged.store(true);
    tailMayChange.store(true);
    // On the main thread the rescan happens now; elsewhere the host is asked to call
    // on_main_thread, which does it.
    if (onMainThread())
        pluginOnMainThread(&record);
    else
        host->request_callback(host);
}

void TarnwellClap::requestFlush()
{
    // Only the first call asks the host; later calls do not while flushRequested stays set.
    if (hostParams && !flushRequested.exchange(true))
        hostParams->request_flush(host);
}

int parameterIndexOf(clap_id id)
{
    // Ids below kNumParams are the engine's indices; the setting's id kNumParams and anything
    // above give -1.
    return id < static_cast<clap_id>(kNumParams) ? static_cast<int>(id) : -1;
}
