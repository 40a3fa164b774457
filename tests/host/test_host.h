// A small VST 2 host for tests.
//
// RecordingHost is a host callback that records every call a plug-in makes
// (record pointer, opcode, index, value, ptr, opt) and answers each opcode as
// configured: audioMasterVersion answers 2400, every other opcode 0, until
// setAnswer says otherwise. The callback is a plain function without user
// data, so one RecordingHost is active at a time: constructing one makes it
// the active host, destroying it ends that (calls then answer 0, unrecorded).
// Only calls on the thread that made the host are recorded; calls from any
// other thread (a plug-in's audio path must make none) are only counted, so
// that the callback stays safe there.
//
// quietHostCallback answers as a host running at 44.1 kHz in blocks of 512
// does, records nothing and allocates nothing: for instances that live on
// several threads.
//
// LoadedPlugin (loaded_plugin.h) is an instance made through a PluginLibrary
// and switched on as a host does.
//
// PluginLibrary (hosts/plugin_library.h) loads a plug-in library and finds its
// entry point under the names hosts use.
//
//   testhost::RecordingHost host;
//   testhost::PluginLibrary plugin(path);
//   AEffect* effect = plugin.instantiate(host.callback());
//   testhost::dispatch(effect, effOpen);
//   ...
//   testhost::closeEffect(effect);  // effClose; the record is gone afterwards
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "frame/aeffect.h"
#include "hosts/plugin_library.h"

namespace testhost {

struct HostCall {
    AEffect* effect;
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    void* ptr;
    float opt;
};

class RecordingHost {
public:
    RecordingHost();
    ~RecordingHost();
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    audioMasterCallback callback() const { return &RecordingHost::hostCallback; }

    // The answer to every later call with this opcode.
    void setAnswer(VstInt32 opcode, VstIntPtr answer) { answers[opcode] = answer; }

    const std::vector<HostCall>& calls() const { return recorded; }
    // The recorded opcodes in order.
    std::vector<VstInt32> opcodes() const;
    size_t count(VstInt32 opcode) const;
    void clear() { recorded.clear(); }
    // Calls made on other threads than the host's own.
    long otherThreadCalls() const { return fromOtherThreads.load(); }

private:
    static VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt);

    std::map<VstInt32, VstIntPtr> answers;
    std::vector<HostCall> recorded;
    std::thread::id owner;
    std::atomic<long> fromOtherThreads{0};
};

VstIntPtr quietHostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

// One call of the record's dispatcher, as a host makes it.
VstIntPtr dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.0f);

// effClose through the dispatcher: the plug-in destroys the instance.
VstIntPtr closeEffect(AEffect* effect);

}  // namespace testhost
