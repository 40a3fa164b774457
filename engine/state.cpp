#include "engine/state.h"

#include <cmath>
#include <cstring>

namespace {

constexpr std::uint8_t kMagic[4] = {'T', 'R', 'N', 'W'};

void putWord(std::vector<std::uint8_t>& out, std::uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(word >> shift));
}

void putValues(std::vector<std::uint8_t>& out, const float (&values)[kNumParams])
{
    for (float value : values) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        putWord(out, bits);
    }
}

// Reads the stream front to back; every read past its end fails.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool word(std::uint32_t& word)
    {
        if (size - at < 4)
            return false;
        word = 0;
        for (int i = 0; i < 4; ++i)
            word |= static_cast<std::uint32_t>(data[at + i]) << (8 * i);
        at += 4;
        return true;
    }

    bool values(float (&values)[kNumParams])
    {
        for (float& value : values) {
            std::uint32_t bits;
            if (!word(bits))
                return false;
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value) || value < 0.0f || value > 1.0f)
                return false;
        }
        return true;
    }

    bool name(char (&name)[kProgramNameSize])
    {
        if (size - at < kProgramNameSize || !std::memchr(data + at, '\0', kProgramNameSize))
            return false;
        std::memcpy(name, data + at, kProgramNameSize);
        at += kProgramNameSize;
        return true;
    }
};

}  // namespace

std::vector<std::uint8_t> writeState(const EngineState& state)
{
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    out.reserve(kStateSize);
    putWord(out, kStateVersion);
    putWord(out, static_cast<std::uint32_t>(state.program));
    for (const EngineState::Program& program : state.programs) {
        // The bytes after the name's end are written as zeros, whatever the record held.
        char name[kProgramNameSize] = {};
        std::memcpy(name, program.name, strnlen(program.name, kProgramNameSize - 1));
        out.insert(out.end(), name, name + kProgramNameSize);
        putValues(out, program.values);
    }
    putValues(out, state.values);
    return out;
}

bool readState(const std::uint8_t* data, std::size_t size, EngineState& state)
{
    if (!data || size != kStateSize || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return false;
    Reader in{data, size, sizeof kMagic};
    std::uint32_t version, program;
    if (!in.word(version) || version != kStateVersion || !in.word(program) || program >= kNumPrograms)
        return false;
    EngineState read;
    read.program = static_cast<int>(program);
    for (EngineState::Program& p : read.programs)
        if (!in.name(p.name) || !in.values(p.values))
            return false;
    if (!in.values(read.values))
        return false;
    state = read;
    return true;
}
