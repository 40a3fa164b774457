/*
 * Builds the damaged-state table from one good version-2 state and one good version-1 state. A
 * version-2 state is a 12-byte header followed by records. The header holds the magic TRNW, a
 * version word, then the count of bytes after the header. Each record is a 4-byte tag, a 4-byte
 * payload length and the payload, all words little-endian. recordsOf and stateOf split such a
 * state into records and join them back, rewriting the header length, so record-level damage
 * leaves the rest well formed. damagedStates first cuts both states at every shorter length, then
 * makes single changes to copies.
 */
#include "tests/states/damaged_states.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace states {
namespace {

// Appends the word least significant byte first, so 0x01020304 becomes 04 03 02 01.
void putWord(std::vector<std::uint8_t>& out, std::uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(word >> shift));
}

// Overwrites four bytes in place in the same order; at + 4 must lie within the vector.
void setWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(word >> (8 * i));
}

// Reads back a word as putWord wrote it; data must have four readable bytes.
std::uint32_t wordAt(const std::uint8_t* data)
{
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i)
        word |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    return word;
}

// Stores the float's exact bit pattern, so NaN and the infinities land as given.
void setFloat(std::vector<std::uint8_t>& bytes, std::size_t at, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    setWord(bytes, at, bits);
}

// The first record with the tag.
Record& first(std::vector<Record>& records, const char* tag)
{
    for (Record& record : records)
        if (record.tag == tag)
            return record;
    // With no record of that tag this falls back to the first record, so records must not be
    // empty.
    return records.front();
}

// Where in the state the first record with the tag starts.
std::size_t offsetOf(const std::vector<std::uint8_t>& state, const char* tag)
{
    // Skips the header and walks record by record by their length words; with no match the
    // returned offset is at or past the end.
    std::size_t at = 12;
    while (at + 8 <= state.size() && std::memcmp(state.data() + at, tag, 4) != 0)
        at += 8 + wordAt(state.data() + at + 4);
    return at;
}

}  // namespace

std::vector<Record> recordsOf(const std::vector<std::uint8_t>& state)
{
    std::vector<Record> records;
    std::size_t at = 12;
    // A state shorter than its 12-byte header gives no records; one of exactly 12 bytes gives an
    // empty list too.
    while (state.size() >= 12 && at + 8 <= state.size()) {
        const std::size_t length = wordAt(state.data() + at + 4);
        // Comparing against what remains, rather than adding the length to at, keeps a huge length
        // from overflowing; any payload too long empties the whole result instead of keeping a
        // partial list.
        if (length > state.size() - at - 8)
            return {};
        records.push_back({std::string(state.begin() + at, state.begin() + at + 4),
                           std::vector<std::uint8_t>(state.begin() + at + 8, state.begin() + at + 8 + length)});
        at += 8 + length;
    }
    return records;
}

std::vector<std::uint8_t> stateOf(const std::vector<Record>& records)
{
    std::vector<std::uint8_t> out = {'T', 'R', 'N', 'W'};
    putWord(out, 2);
    putWord(out, 0);
    for (const Record& record : records) {
        out.insert(out.end(), record.tag.begin(), record.tag.end());
        putWord(out, static_cast<std::uint32_t>(record.payload.size()));
        out.insert(out.end(), record.payload.begin(), record.payload.end());
    }
    // The length word is patched once all records are in: one record with a 4-byte payload leaves
    // 12 bytes after the header, so it holds 12.
    setWord(out, 8, static_cast<std::uint32_t>(out.size() - 12));
    return out;
}

std::vector<std::uint8_t> version1State(const EngineState& state)
{
    // Version 1 has no records: the program word, then each program's zero-padded name and its
    // values, then the current values.
    std::vector<std::uint8_t> out = {'T', 'R', 'N', 'W'};
    putWord(out, 1);
    putWord(out, static_cast<std::uint32_t>(state.program));
    auto values = [&out](const float(&values)[kNumParams]) {
        for (float value : values) {
            std::uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            putWord(out, bits);
        }
    };
    for (const EngineState::Program& program : state.programs) {
        char name[kProgramNameSize] = {};
        // At most kProgramNameSize - 1 characters are copied, so every name field keeps a
        // terminating zero.
        std::memcpy(name, program.name, strnlen(program.name, kProgramNameSize - 1));
        out.insert(out.end(), name, name + kProgramNameSize);
        values(program.values);
    }
    values(state.values);
    return out;
}

std::vector<DamagedState> damagedStates(const std::vector<std::uint8_t>& version2,
                                        const std::vector<std::uint8_t>& version1)
{
    std::vector<DamagedState> cases;
    const auto add = [&cases](std::string what, std::vector<std::uint8_t> bytes) {
        cases.push_back({std::move(what), std::move(bytes)});
    };
    // Every prefix from the empty stream up is a case, so a state of N bytes gives N cases.
    for (std::size_t size = 0; size < version2.size(); ++size)
        add("version 2 cut to " + std::to_string(size) + " bytes",
            std::vector<std::uint8_t>(version2.begin(), version2.begin() + size));
    for (std::size_t size = 0; size < version1.size(); ++size)
        add("version 1 cut to " + std::to_string(size) + " bytes",
            std::vector<std::uint8_t>(version1.begin(), version1.begin() + size));

    // Every change below is made to a copy of the good state.
    const auto changed2 = [&](std::string what, auto change) {
        std::vector<std::uint8_t> bytes = version2;
        change(bytes);
        add(std::move(what), std::move(bytes));
    };
    // Splitting, changing and rejoining keeps the header length right, so only the changed record
    // is at fault.
    const auto recordsChanged = [&](std::string what, auto change) {
        std::vector<Record> records = recordsOf(version2);
        change(records);
        add(std::move(what), stateOf(records));
    };
    const auto changed1 = [&](std::string what, auto change) {
        std::vector<std::uint8_t> bytes = version1;
        change(bytes);
        add(std::move(what), std::move(bytes));
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    changed2("a byte after the end", [](auto& s) { s.push_back(0); });
    changed2("another magic", [](auto& s) { s[0] = 'X'; });
    // 0 and 3 sit on either side of the two versions written here, and 0xFFFFFFFF is the largest
    // word.
    for (std::uint32_t version : {0u, 3u, 0xFFFFFFFFu})
        changed2("version " + std::to_string(version), [&](auto& s) { setWord(s, 4, version); });
    // Offset 8 is the header's length word.
    changed2("the length one short", [](auto& s) { setWord(s, 8, wordAt(s.data() + 8) - 1); });
    changed2("the length one long", [](auto& s) { setWord(s, 8, wordAt(s.data() + 8) + 1); });
    changed2("the length at its most", [](auto& s) { setWord(s, 8, 0xFFFFFFFFu); });
    // Offset 16 is the first record's length word, after the 12-byte header and its 4-byte tag.
    // The whole state's size always exceeds the bytes that follow that word.
    changed2("a record's length past the end", [](auto& s) { setWord(s, 16, static_cast<std::uint32_t>(s.size())); });
    changed2("a record's length at its most", [](auto& s) { setWord(s, 16, 0xFFFFFFFFu); });
    // 0xFFFFFFF8 plus the 8-byte record header is 2^32, so a 32-bit sum wraps back to the record's
    // own offset.
    changed2("a record's length that wraps the offset", [](auto& s) { setWord(s, 16, 0xFFFFFFF8u); });
    // Three tag bytes with no length word follow the records. The header length counts them, so
    // only the record header is short.
    changed2("a record header cut short", [](auto& s) {
        s.insert(s.end(), {'P', 'A', 'R'});
        setWord(s, 8, static_cast<std::uint32_t>(s.size() - 12));
    });
    // The copy is appended, so the repeated record comes after all the others.
    for (const char* tag : {"PROG", "PNAM", "PVAL", "PARM"})
        recordsChanged(std::string("a ") + tag + " record twice", [&](auto& r) { r.push_back(first(r, tag)); });
    recordsChanged("program 10", [](auto& r) { setWord(first(r, "PROG").payload, 0, kNumPrograms); });
    // These give PROG's 4-byte program word one byte too few, then one too many.
    recordsChanged("the program in 3 bytes", [](auto& r) { first(r, "PROG").payload.resize(3); });
    recordsChanged("the program in 5 bytes", [](auto& r) { first(r, "PROG").payload.push_back(0); });
    // The program word is kept, then kProgramNameSize letters follow with no terminating zero.
    recordsChanged("a name of 24 bytes", [](auto& r) {
        auto& payload = first(r, "PNAM").payload;
        payload.resize(4);
        payload.insert(payload.end(), kProgramNameSize, 'A');
    });
    recordsChanged("a name with an end inside", [](auto& r) { first(r, "PNAM").payload.push_back(0); });
    // Three bytes cannot hold the leading program word.
    recordsChanged("a name record without its program", [](auto& r) { first(r, "PNAM").payload.resize(3); });
    recordsChanged("a value without a symbol", [](auto& r) { first(r, "PARM").payload.resize(4); });
    recordsChanged("a program value without its program", [](auto& r) { first(r, "PVAL").payload.resize(3); });
    const struct {
        const char* what;
        float value;
    } badValues[] = {
        {"not a number", nan}, {"infinite", inf}, {"minus infinite", -inf}, {"above 1", 1.5f}, {"below 0", -0.25f}};
    for (const auto& bad : badValues) {
        // offsetOf gives the record's start. Adding 8 skips the tag and length to PARM's first
        // payload word. Adding 12 also skips PVAL's program word.
        changed2(std::string("a current value ") + bad.what,
                 [&](auto& s) { setFloat(s, offsetOf(s, "PARM") + 8, bad.value); });
        changed2(std::string("a program value ") + bad.what,
                 [&](auto& s) { setFloat(s, offsetOf(s, "PVAL") + 12, bad.value); });
    }
    // Past the longest state: well formed, with a record too large to be one
    // of ours; and a stream of no state at all.
    recordsChanged("a huge record", [](auto& r) { r.push_back({"HUGE", std::vector<std::uint8_t>(kLongestState)}); });
    // 1 << 20 bytes of 'A', so not even the magic matches.
    add("a megabyte of letters", std::vector<std::uint8_t>(1 << 20, 'A'));

    // Version 1 has no length word, so trailing bytes are the only sign of the excess.
    changed1("version 1 a byte after the end", [](auto& s) { s.insert(s.end(), 5, 0); });
    // Offset 8 in version 1 is the program word, after the magic and version.
    changed1("version 1 program 10", [](auto& s) { setWord(s, 8, kNumPrograms); });
    // Offset 12 is the first program's name, and filling all of it leaves no terminating zero.
    changed1("version 1 a name without its end", [](auto& s) { std::memset(s.data() + 12, 'A', kProgramNameSize); });
    // 12 + kProgramNameSize is the first program's first value.
    changed1("version 1 a value not a number", [&](auto& s) { setFloat(s, 12 + kProgramNameSize, nan); });
    // The last four bytes hold the last current value.
    changed1("version 1 a current value above 1", [](auto& s) { setFloat(s, s.size() - 4, 1.5f); });
    return cases;
}

}  // namespace states
