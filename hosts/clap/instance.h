// One plug-in instance driven by the test host as a host drives it: created
// through the factory and initialised on the main thread, activated there,
// processing on the audio thread. Gone (stopped, deactivated, destroyed) with
// the object.
#pragma once

#include <cstdint>
#include <vector>

#include "clap/abi/core.h"
#include "clap/abi/events.h"
#include "hosts/clap/audio_thread.h"
#include "hosts/clap/clap_library.h"
#include "hosts/clap/event_list.h"
#include "hosts/clap/test_host.h"

namespace claptest {

struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(std::size_t frames = 0) : left(frames), right(frames) { }
    std::size_t frames() const { return left.size(); }
    bool operator==(const Stereo&) const = default;
};

class Instance {
public:
    Instance(const ClapLibrary& library, TestHost& host, const char* pluginId = nullptr);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool ok() const { return instance != nullptr; }
    const clap_plugin* plugin() const { return instance; }
    AudioThread& audio() { return audioThread; }

    // The plug-in's half of an extension, asked on the main thread.
    template <class T> const T* extension(const char* id) const
    {
        return static_cast<const T*>(instance->get_extension(instance, id));
    }
    // Every parameter's value, by the engine's index, as the host reads them.
    std::vector<double> paramValues() const;
    // The state as the host saves it, through a stream that takes at most `step`
    // bytes per write; empty when the plug-in refuses.
    std::vector<std::uint8_t> saveState(std::size_t step = SIZE_MAX) const;

    bool activate(double rate = 44100.0, std::uint32_t minFrames = 1, std::uint32_t maxFrames = 4096);
    void deactivate();
    bool active() const { return isActive; }
    // On the audio thread.
    bool startProcessing();
    void stopProcessing();
    void reset();

    // One block on the audio thread, started first where needed; the outputs
    // are written over. in may be the same memory as out.
    std::int32_t process(const float* const* in, float* const* out, std::uint32_t frames,
                         const EventList& events = EventList(), OutputEvents* outEvents = nullptr);
    // The same call made on the calling thread, which must be the audio thread.
    std::int32_t processHere(const float* const* in, float* const* out, std::uint32_t frames, const EventList& events,
                             OutputEvents* outEvents);
    // The input rendered in blocks of the given sizes (repeated to the end),
    // events given per block by their first frame.
    Stereo render(const Stereo& input, const std::vector<std::uint32_t>& blocks,
                  const std::vector<std::pair<std::size_t, EventList>>& eventsAt = {});

private:
    TestHost& host;
    AudioThread audioThread;
    const clap_plugin* instance = nullptr;
    bool isActive = false;
    bool isProcessing = false;
    std::int64_t steadyTime = 0;
    OutputEvents spareEvents;  // where pushed events go when the test keeps none
};

// The plug-in file under test.
inline const char* pluginPath()
{
    return TARNWELL_CLAP_PATH;
}

}  // namespace claptest
