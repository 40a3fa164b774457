/*
 * Builds and reads back the component's saved state. componentState appends a bypass record to the
 * engine's state bytes. readComponentState accepts that form or the older layout with a trailing
 * float, and only writes its outputs once every check has passed. readStream and writeStream loop
 * over an IBStream that may move fewer bytes per call than asked.
 */
#include "vst3/component_state.h"

#include <cstring>

namespace vst3 {

namespace {

constexpr char kBypassTag[5] = "BYPS";
// 2.3.0's layout: the version-1 state, then bypass as a float.
constexpr std::size_t kVersion1WithBypass = kVersion1StateSize + 4;

// Little-endian whatever the machine: bytes 01 00 00 00 give 1.
std::uint32_t wordAt(const std::uint8_t* data)
{
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i)
        word |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    return word;
}

// Only a float of exactly 0.0 or 1.0 passes, and it is checked before the engine's state is
// parsed; the float's bits are copied out rather than cast.
bool readVersion1WithBypass(const std::vector<std::uint8_t>& bytes, EngineState& state, bool& bypass)
{
    float value;
    const std::uint32_t bits = wordAt(bytes.data() + kVersion1StateSize);
    std::memcpy(&value, &bits, sizeof value);
    if (value != 0.0f && value != 1.0f)
        return false;
    if (!readState(bytes.data(), kVersion1StateSize, state))
        return false;
    bypass = value == 1.0f;
    return true;
}

}  // namespace

std::vector<std::uint8_t> componentState(std::vector<std::uint8_t> engineState, bool bypass)
{
    addStateRecord(engineState, kBypassTag, {static_cast<std::uint8_t>(bypass ? 1 : 0), 0, 0, 0});
    return engineState;
}

bool readComponentState(const std::vector<std::uint8_t>& bytes, EngineState& state, bool& bypass)
{
    // Parsed into a local, so `state` and `bypass` stay untouched when any check fails.
    EngineState read;
    // The older layout is told apart by its exact length together with a word of 1 at offset 4;
    // the length also ensures offset 4 is in range.
    if (bytes.size() == kVersion1WithBypass && wordAt(bytes.data() + 4) == 1) {
        bool flag;
        if (!readVersion1WithBypass(bytes, read, flag))
            return false;
        state = read;
        bypass = flag;
        return true;
    }
    if (!readState(bytes.data(), bytes.size(), read))
        return false;
    const std::uint8_t* payload = nullptr;
    std::size_t size = 0;
    const int records = findStateRecord(bytes.data(), bytes.size(), kBypassTag, payload, size);
    // More than one bypass record, or a payload that is not 4 bytes or holds more than 1, rejects
    // the whole state.
    if (records > 1 || (records == 1 && (size != 4 || wordAt(payload) > 1)))
        return false;
    state = read;
    bypass = records == 1 && wordAt(payload) == 1;
    return true;
}

std::vector<std::uint8_t> readStream(IBStream* stream, std::size_t limit)
{
    // The buffer is sized to the limit and shrunk to what arrived, so a stream that fails at once
    // yields an empty vector.
    std::vector<std::uint8_t> bytes(limit);
    std::size_t got = 0;
    while (stream && got < limit) {
        int32 read = 0;
        if (stream->read(bytes.data() + got, static_cast<int32>(limit - got), &read) != kResultOk)
            break;
        // A zero count would loop forever, and one larger than asked would push `got` past the
        // buffer.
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
        // A zero or overlong count ends the write as a failure instead of looping or overrunning.
        if (written <= 0 || written > left)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace vst3
