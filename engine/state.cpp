/*
 * Saves and restores the engine's programs, current values and engine kind as bytes. A 12-byte
 * header holds the magic, a version word and, for version 2, the length of what follows, then
 * tagged records of tag, length and payload, all words little-endian. writeState always writes
 * version 2; readState also takes version 1's fixed layout, and fills its caller's state only when
 * every check passes. addStateRecord and findStateRecord let callers append or look up their own
 * records in a version-2 state.
 */
#include "engine/state.h"

#include <cmath>
#include <cstring>
#include <span>
#include <string_view>

namespace {

constexpr std::uint8_t kMagic[4] = {'T', 'R', 'N', 'W'};
// Magic, version and length words; the length counts only the bytes after this header.
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kLengthAt = 8;
// Tag word then payload length word; the payload follows.
constexpr std::size_t kRecordHeaderSize = 8;

// Packs the four characters lowest byte first, so a tag's bytes appear in the file in the order
// written, 'P','R','O','G' for "PROG".
constexpr std::uint32_t tagOf(const char (&tag)[5])
{
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i)
        word |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(tag[i])) << (8 * i);
    return word;
}

constexpr std::uint32_t kProgramTag = tagOf("PROG");
constexpr std::uint32_t kNameTag = tagOf("PNAM");
constexpr std::uint32_t kProgramValueTag = tagOf("PVAL");
constexpr std::uint32_t kValueTag = tagOf("PARM");
constexpr std::uint32_t kEngineTag = tagOf("ENGN");

// Little-endian whatever the host's byte order, so states move between machines.
std::uint32_t wordAt(const std::uint8_t* data)
{
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i)
        word |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    return word;
}

float floatAt(const std::uint8_t* data)
{
    const std::uint32_t bits = wordAt(data);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void putWord(std::vector<std::uint8_t>& out, std::uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(word >> shift));
}

void putFloat(std::vector<std::uint8_t>& out, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    putWord(out, bits);
}

// Overwrites a word already written; `at + 3` must lie inside `out`.
void setWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(word >> (8 * i));
}

// NaN fails every comparison, so std::isfinite also keeps infinities out of the 0..1 range.
bool validValue(float value)
{
    return std::isfinite(value) && value >= 0.0f && value <= 1.0f;
}

// A linear scan; -1 marks a symbol this version has no parameter for.
int parameterOfSymbol(std::string_view symbol)
{
    for (int index = 0; index < kNumParams; ++index)
        if (symbol == kParameters[index].symbol)
            return index;
    return -1;
}

// A record with the value and the symbol of a parameter, after `before` bytes.
void putValueRecord(std::vector<std::uint8_t>& out, std::uint32_t tag, const std::vector<std::uint8_t>& before,
                    int index, float value)
{
    const std::string_view symbol = kParameters[index].symbol;
    putWord(out, tag);
    // The length counts `before`, the 4-byte value and the symbol: with a 4-byte program number
    // and a 5-byte symbol it is 13.
    putWord(out, static_cast<std::uint32_t>(before.size() + 4 + symbol.size()));
    out.insert(out.end(), before.begin(), before.end());
    putFloat(out, valueInRange(value));
    out.insert(out.end(), symbol.begin(), symbol.end());
}

// A value record's payload: the value, then the parameter's symbol. A symbol
// this version does not know is skipped, and so is the whole record where
// `values` is null; a parameter's second value is refused.
bool takeValue(const std::uint8_t* payload, std::size_t length, float* values, bool* seen)
{
    // Five bytes at least: the value and one byte of symbol.
    if (length < 5 || !validValue(floatAt(payload)))
        return false;
    // The symbol is the rest of the payload, with no terminator.
    const int index = parameterOfSymbol({reinterpret_cast<const char*>(payload + 4), length - 4});
    if (index < 0 || !values)
        return true;
    // `seen` is per parameter, so two records for one parameter fail the whole state.
    if (seen[index])
        return false;
    values[index] = floatAt(payload);
    seen[index] = true;
    return true;
}

// Version 1: the whole layout at fixed places.
bool readVersion1(const std::uint8_t* data, std::size_t size, EngineState& read)
{
    // Version 1 has no length word: the program follows the version at byte 8.
    if (size != kVersion1StateSize)
        return false;
    std::size_t at = 8;
    read.program = static_cast<int>(wordAt(data + at));
    // Compared unsigned, so a word meant as a negative number is refused too.
    if (wordAt(data + at) >= kNumPrograms)
        return false;
    at += 4;
    // Parameters added since take a new instance's value.
    auto values = [&](float(&into)[kNumParams]) {
        // Defaults first, then the first kVersion1Values are overwritten from the data.
        for (int index = 0; index < kNumParams; ++index)
            into[index] = defaultValue(index);
        for (float& value : std::span(into, kVersion1Values)) {
            value = floatAt(data + at);
            at += 4;
            if (!validValue(value))
                return false;
        }
        return true;
    };
    read.engine = kUnsavedEngineKind;
    for (EngineState::Program& program : read.programs) {
        // The name must end within its field, so the copied name is terminated.
        if (!std::memchr(data + at, '\0', kProgramNameSize))
            return false;
        std::memcpy(program.name, data + at, kProgramNameSize);
        at += kProgramNameSize;
        if (!values(program.values))
            return false;
    }
    // The current values come after every program, with the same layout.
    return values(read.values);
}

// Walks the records of a version-2 state whose length is checked; `visit`
// gets each record's tag and payload and refuses it by returning false.
template <class Visit> bool forEachRecord(const std::uint8_t* data, std::size_t size, Visit visit)
{
    std::size_t at = kHeaderSize;
    while (at < size) {
        // A tail too short for a record header makes the state invalid.
        if (size - at < kRecordHeaderSize)
            return false;
        const std::uint32_t tag = wordAt(data + at);
        const std::uint32_t length = wordAt(data + at + 4);
        at += kRecordHeaderSize;
        // Compared against the bytes left rather than `at + length`, which could overflow.
        if (length > size - at)
            return false;
        if (!visit(tag, data + at, static_cast<std::size_t>(length)))
            return false;
        at += length;
    }
    return true;
}

// Version 2: a new instance's programs and values, then what each record holds.
bool readVersion2(const std::uint8_t* data, std::size_t size, EngineState& read)
{
    // The length word must match the actual size exactly.
    if (size < kHeaderSize || wordAt(data + kLengthAt) != size - kHeaderSize)
        return false;
    read.program = 0;
    // Programs and values without records keep factory and default values.
    for (int p = 0; p < kNumPrograms; ++p) {
        std::memset(read.programs[p].name, 0, kProgramNameSize);
        std::strncpy(read.programs[p].name, kFactoryPrograms[p].name, kProgramNameSize - 1);
        for (int index = 0; index < kNumParams; ++index)
            read.programs[p].values[index] = kFactoryPrograms[p].values[index];
    }
    for (int index = 0; index < kNumParams; ++index)
        read.values[index] = defaultValue(index);

    read.engine = kUnsavedEngineKind;
    bool seenProgram = false;
    bool seenEngine = false;
    bool seenName[kNumPrograms] = {};
    bool seenValue[kNumParams] = {};
    bool seenProgramValue[kNumPrograms][kNumParams] = {};
    return forEachRecord(data, size, [&](std::uint32_t tag, const std::uint8_t* payload, std::size_t length) {
        // The program of a program's record; one beyond ours (a later
        // version's) is skipped, its record checked all the same.
        const std::uint32_t p = length >= 4 ? wordAt(payload) : 0;
        // The first payload word is a program number for PNAM and PVAL, and the engine kind for
        // ENGN.
        const bool ours = p < kNumPrograms;
        switch (tag) {
        case kProgramTag:
            if (length != 4 || seenProgram || !ours)
                return false;
            read.program = static_cast<int>(p);
            seenProgram = true;
            return true;
        case kNameTag:
            // At most kProgramNameSize - 1 name bytes and none of them zero, leaving room for the
            // terminator.
            if (length < 4 || length - 4 > kProgramNameSize - 1 || std::memchr(payload + 4, '\0', length - 4))
                return false;
            if (!ours)
                return true;
            if (seenName[p])
                return false;
            // Zeroed before the copy so a shorter name ends at its own length.
            std::memset(read.programs[p].name, 0, kProgramNameSize);
            std::memcpy(read.programs[p].name, payload + 4, length - 4);
            seenName[p] = true;
            return true;
        case kProgramValueTag:
            // Another version's program passes null arrays, so its value is checked but stored
            // nowhere.
            return length >= 4 && takeValue(payload + 4, length - 4, ours ? read.programs[p].values : nullptr,
                                            ours ? seenProgramValue[p] : nullptr);
        case kValueTag:
            return takeValue(payload, length, read.values, seenValue);
        case kEngineTag:
            // A later version's engine is skipped, its record checked all the same.
            if (length != 4 || seenEngine)
                return false;
            seenEngine = true;
            // A kind out of range leaves kUnsavedEngineKind in place.
            if (p < kNumEngineKinds)
                read.engine = static_cast<EngineKind>(p);
            return true;
        default:
            return true;  // a record this version does not know
        }
    });
}

}  // namespace

std::vector<std::uint8_t> writeState(const EngineState& state)
{
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    putWord(out, kStateVersion);
    // Filled in by setWord once every record is written.
    putWord(out, 0);  // the length, once known
    putWord(out, kProgramTag);
    putWord(out, 4);
    putWord(out, static_cast<std::uint32_t>(state.program));
    for (int p = 0; p < kNumPrograms; ++p) {
        const EngineState::Program& program = state.programs[p];
        // Capped at kProgramNameSize - 1 bytes, the most readVersion2 accepts; "Hall" gives a PNAM
        // length of 8.
        const std::size_t nameSize = strnlen(program.name, kProgramNameSize - 1);
        putWord(out, kNameTag);
        putWord(out, static_cast<std::uint32_t>(4 + nameSize));
        putWord(out, static_cast<std::uint32_t>(p));
        out.insert(out.end(), program.name, program.name + nameSize);
        // The program number that starts each of this program's PVAL payloads.
        std::vector<std::uint8_t> number;
        putWord(number, static_cast<std::uint32_t>(p));
        for (int index = 0; index < kNumParams; ++index)
            putValueRecord(out, kProgramValueTag, number, index, program.values[index]);
    }
    for (int index = 0; index < kNumParams; ++index)
        putValueRecord(out, kValueTag, {}, index, state.values[index]);
    putWord(out, kEngineTag);
    putWord(out, 4);
    putWord(out, static_cast<std::uint32_t>(state.engine));
    setWord(out, kLengthAt, static_cast<std::uint32_t>(out.size() - kHeaderSize));
    return out;
}

bool readState(const std::uint8_t* data, std::size_t size, EngineState& state)
{
    // Size limits apply before any version check, including version 1's fixed size.
    if (!data || size < kHeaderSize || size > kLongestState || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return false;
    // Read into a copy so a state failing halfway leaves the caller's state untouched.
    EngineState read;
    const std::uint32_t version = wordAt(data + 4);
    const bool ok = version == 1   ? readVersion1(data, size, read)
                    : version == 2 ? readVersion2(data, size, read)
                                   : false;
    if (ok)
        state = read;
    return ok;
}

void addStateRecord(std::vector<std::uint8_t>& state, const char (&tag)[5], const std::vector<std::uint8_t>& payload)
{
    // Expects `state` to begin with a complete header, since the length word at byte 8 is
    // rewritten.
    putWord(state, tagOf(tag));
    putWord(state, static_cast<std::uint32_t>(payload.size()));
    state.insert(state.end(), payload.begin(), payload.end());
    setWord(state, kLengthAt, static_cast<std::uint32_t>(state.size() - kHeaderSize));
}

int findStateRecord(const std::uint8_t* data, std::size_t size, const char (&tag)[5], const std::uint8_t*& payload,
                    std::size_t& payloadSize)
{
    int found = 0;
    // Only version 2 has records; any other version finds none.
    if (!data || size < kHeaderSize || wordAt(data + 4) != 2)
        return 0;
    forEachRecord(data, size, [&](std::uint32_t each, const std::uint8_t* bytes, std::size_t length) {
        // Counts every match; `payload` and `payloadSize` refer to the last one and stay untouched
        // when there is none.
        if (each == tagOf(tag)) {
            payload = bytes;
            payloadSize = length;
            ++found;
        }
        return true;
    });
    // Matches found before a malformed record are still counted, since the walk's result is not
    // checked.
    return found;
}
