/*
 * Drives one plug-in through its lifecycle for tests. Around each step it tells the TestHost the
 * stage, before and after the plug-in's call, so host callbacks can check when they came. Start,
 * stop, reset and process run on the instance's own AudioThread, whose id the host counts as an
 * audio thread for the object's lifetime. process activates and starts processing on demand, and
 * render cuts a whole buffer into blocks through it.
 */
#include "hosts/clap/instance.h"

#include <algorithm>

#include "clap/abi/params.h"
#include "clap/abi/state.h"
#include "clap/descriptor.h"
#include "engine/parameters.h"
#include "hosts/clap/stream.h"

namespace claptest {

Instance::Instance(const ClapLibrary& library, TestHost& testHost, const char* pluginId) : host(testHost)
{
    host.addAudioThread(audioThread.id());
    const clap_plugin_factory* factory = library.pluginFactory();
    if (!factory)
        return;
    // requireInitialised counts creating and created as too early, so host calls that need init
    // and come during create_plugin are flagged.
    host.setStage(Stage::creating);
    const clap_plugin* made = factory->create_plugin(factory, host.host(), pluginId ? pluginId : kTarnwellClapId);
    host.setStage(Stage::created);
    if (!made)
        return;
    if (!made->desc)
        host.violation("create_plugin gave a record without a descriptor");
    // The stage is set before init, so the plug-in may call host functions from inside init.
    host.setStage(Stage::initialised);
    if (!made->init(made)) {
        // When init fails the plug-in is destroyed here and instance stays null, so ok() is false
        // and the destructor skips it.
        made->destroy(made);
        host.setStage(Stage::destroyed);
        return;
    }
    instance = made;
}

Instance::~Instance()
{
    if (instance) {
        // deactivate stops processing first, so teardown runs stop, deactivate, destroy.
        deactivate();
        instance->destroy(instance);
        host.setStage(Stage::destroyed);
    }
    host.removeAudioThread(audioThread.id());
}

std::vector<double> Instance::paramValues() const
{
    // Asks for ids 0 to kNumParams-1, so each parameter's id is taken to be its engine index.
    const auto* params = extension<clap_plugin_params>(kClapExtParams);
    std::vector<double> all(kNumParams);
    for (int index = 0; index < kNumParams; ++index)
        params->get_value(instance, static_cast<clap_id>(index), &all[index]);
    return all;
}

std::vector<std::uint8_t> Instance::saveState(std::size_t step) const
{
    const auto* state = extension<clap_plugin_state>(kClapExtState);
    OutStream out(step);
    // A refused save returns empty even when some bytes were already written.
    if (!state || !state->save(instance, out.stream()))
        return {};
    return out.bytes;
}

bool Instance::activate(double rate, std::uint32_t minFrames, std::uint32_t maxFrames)
{
    host.setStage(Stage::activating);
    isActive = instance->activate(instance, rate, minFrames, maxFrames);
    // A failed activate leaves the stage at initialised; steadyTime restarts at 0 on every
    // activation.
    host.setStage(isActive ? Stage::active : Stage::initialised);
    steadyTime = 0;
    return isActive;
}

void Instance::deactivate()
{
    if (!isActive)
        return;
    stopProcessing();
    instance->deactivate(instance);
    isActive = false;
    host.setStage(Stage::initialised);
}

bool Instance::startProcessing()
{
    // start_processing is called only when not yet processing, and its result becomes
    // isProcessing.
    if (!isProcessing)
        audioThread.run([this] { isProcessing = instance->start_processing(instance); });
    host.setProcessing(isProcessing);
    return isProcessing;
}

void Instance::stopProcessing()
{
    if (isProcessing)
        audioThread.run([this] { instance->stop_processing(instance); });
    isProcessing = false;
    host.setProcessing(false);
}

void Instance::reset()
{
    audioThread.run([this] { instance->reset(instance); });
}

std::int32_t Instance::process(const float* const* in, float* const* out, std::uint32_t frames, const EventList& events,
                               OutputEvents* outEvents)
{
    // An inactive instance is activated with the default rate and frame range before the block.
    if (!isActive && !activate())
        return kClapProcessError;
    if (!startProcessing())
        return kClapProcessError;
    std::int32_t status = kClapProcessError;
    audioThread.run([&] { status = processHere(in, out, frames, events, outEvents); });
    return status;
}

std::int32_t Instance::processHere(const float* const* in, float* const* out, std::uint32_t frames,
                                   const EventList& events, OutputEvents* outEvents)
{
    OutputEvents& pushed = outEvents ? *outEvents : spareEvents;
    pushed.startBlock(frames);
    // One stereo port each way, with no latency and no constant mask; the const casts only match
    // the record's field types.
    clap_audio_buffer input{const_cast<float**>(in), nullptr, 2, 0, 0};
    clap_audio_buffer output{const_cast<float**>(out), nullptr, 2, 0, 0};
    // steady_time counts frames since activate: with 256-frame blocks the third call gets 512. No
    // transport is passed.
    clap_process call{steadyTime, frames, nullptr, &input, &output, 1, 1, events.list(), pushed.list()};
    const std::int32_t status = instance->process(instance, &call);
    steadyTime += frames;
    return status;
}

Stereo Instance::render(const Stereo& input, const std::vector<std::uint32_t>& blocks,
                        const std::vector<std::pair<std::size_t, EventList>>& eventsAt)
{
    Stereo output(input.frames());
    std::size_t at = 0;
    // Block sizes repeat: blocks {64, 100} over 300 frames give 64, 100, 64 and then 72, the last
    // cut to what remains.
    for (std::size_t block = 0; at < input.frames(); ++block) {
        const auto frames =
            static_cast<std::uint32_t>(std::min<std::size_t>(blocks[block % blocks.size()], input.frames() - at));
        const float* in[2] = {input.left.data() + at, input.right.data() + at};
        float* out[2] = {output.left.data() + at, output.right.data() + at};
        const EventList none;
        const EventList* events = &none;
        // A list is sent only with a block that starts exactly at its frame; when several share a
        // frame the last one wins.
        for (const auto& [frame, list] : eventsAt)
            if (frame == at)
                events = &list;
        process(in, out, frames, *events);
        at += frames;
    }
    return output;
}

}  // namespace claptest
