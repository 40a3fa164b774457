/*
 * Implements the recording host over one file-scope pointer to the active RecordingHost.
 * Construction sets the pointer and preloads the version answer; destruction clears it only if
 * that host is still the active one, so an older host's end does not unset a newer host. The
 * callback records calls made on the owner thread, counts calls from other threads atomically, and
 * answers from the map or with 0.
 */
#include "tests/host/test_host.h"

namespace testhost {

namespace {
RecordingHost* activeHost = nullptr;
}

RecordingHost::RecordingHost() : owner(std::this_thread::get_id())
{
    answers[audioMasterVersion] = 2400;
    activeHost = this;
}

RecordingHost::~RecordingHost()
{
    if (activeHost == this)
        activeHost = nullptr;
}

std::vector<VstInt32> RecordingHost::opcodes() const
{
    std::vector<VstInt32> out;
    for (const HostCall& call : recorded)
        out.push_back(call.opcode);
    return out;
}

size_t RecordingHost::count(VstInt32 opcode) const
{
    size_t n = 0;
    // Adds 1 per match through the bool-to-integer conversion.
    for (const HostCall& call : recorded)
        n += call.opcode == opcode;
    return n;
}

VstIntPtr RecordingHost::hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                      float opt)
{
    RecordingHost* host = activeHost;
    if (!host)
        return 0;
    // Vector pushes happen only on the owner thread; other threads only increment the atomic
    // counter.
    if (std::this_thread::get_id() == host->owner)
        host->recorded.push_back(HostCall{effect, opcode, index, value, ptr, opt});
    else
        host->fromOtherThreads.fetch_add(1);
    auto answer = host->answers.find(opcode);
    return answer == host->answers.end() ? 0 : answer->second;
}

// Stateless and allocation-free: it may be called on any thread.
VstIntPtr quietHostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetSampleRate:
        return 44100;
    case audioMasterGetBlockSize:
        return 512;
    default:
        return 0;
    }
}

VstIntPtr dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

VstIntPtr closeEffect(AEffect* effect)
{
    return dispatch(effect, effClose);
}

}  // namespace testhost
