#include "vst3/component_state.h"

#include <cstring>

namespace vst3 {

std::vector<std::uint8_t> componentState(const std::vector<std::uint8_t>& engineState, bool bypass)
{
    std::vector<std::uint8_t> bytes = engineState;
    const float flag = bypass ? 1.0f : 0.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &flag, sizeof bits);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return bytes;
}

bool readComponentState(const std::vector<std::uint8_t>& bytes, EngineState& state, bool& bypass)
{
    bool flag = false;
    if (bytes.size() == kComponentStateSize) {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<std::uint32_t>(bytes[kStateSize + i]) << (8 * i);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (value != 0.0f && value != 1.0f)
            return false;
        flag = value == 1.0f;
    } else if (bytes.size() != kStateSize) {
        return false;
    }
    EngineState read;
    if (!readState(bytes.data(), kStateSize, read))
        return false;
    state = read;
    bypass = flag;
    return true;
}

std::vector<std::uint8_t> readStream(IBStream* stream, std::size_t limit)
{
    std::vector<std::uint8_t> bytes(limit);
    std::size_t got = 0;
    while (stream && got < limit) {
        int32 read = 0;
        if (stream->read(bytes.data() + got, static_cast<int32>(limit - got), &read) != kResultOk)
            break;
        if (read <= 0 || static_cast<std::size_t>(read) > limit - got)
            break;
        got += static_cast<std::size_t>(read);
    }
    bytes.resize(got);
    return bytes;
}

bool writeStream(IBStream* stream, const std::vector<std::uint8_t>& bytes)
{
    if (!stream)
        return false;
    // The stream's write takes a pointer to change; it gets a copy.
    std::vector<std::uint8_t> copy = bytes;
    std::size_t done = 0;
    while (done < copy.size()) {
        int32 written = 0;
        const auto left = static_cast<int32>(copy.size() - done);
        if (stream->write(copy.data() + done, left, &written) != kResultOk)
            return false;
        if (written <= 0 || written > left)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace vst3
