// A host's stream for the faces' state fuzzers, made from the fuzzer's input:
// the first byte counts the schedule bytes after it, and each of those is one
// read's answer; the rest of the input is the stream's content, which arrives
// whole once the schedule is used up.
//   0       the end of the stream, however much is left
//   1-253   at most that many bytes (a short read where more was asked)
//   254     a broken host: one byte more than asked is claimed
//   255     an error
// A seed is a state behind a 0 byte (no schedule: whole reads).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

class Pieces {
public:
    Pieces(const std::uint8_t* data, std::size_t size)
    {
        const std::size_t count = size > 0 ? std::min<std::size_t>(data[0], size - 1) : 0;
        schedule.assign(data + std::min<std::size_t>(size, 1), data + std::min(size, 1 + count));
        content.assign(data + std::min(size, 1 + count), data + size);
    }

    static constexpr std::int64_t kError = -1;

    // One read of at most `asked` bytes into `buffer`: the count claimed, or
    // kError. After an error or a false claim nothing more is delivered.
    std::int64_t read(void* buffer, std::uint64_t asked)
    {
        if (broken)
            return kError;
        const std::size_t left = content.size() - at;
        const std::size_t whole = static_cast<std::size_t>(std::min<std::uint64_t>(asked, left));
        if (next == schedule.size())
            return deliver(buffer, whole);
        const std::uint8_t answer = schedule[next++];
        if (answer == 255 || answer == 254) {
            broken = true;
            if (answer == 255)
                return kError;
            copy(buffer, whole);
            return static_cast<std::int64_t>(asked) + 1;
        }
        return deliver(buffer, std::min<std::size_t>(answer, whole));
    }

    // What the stream handed over in good faith, and whether it then broke.
    const std::vector<std::uint8_t>& delivered() const { return handed; }
    bool broke() const { return broken; }

private:
    std::int64_t deliver(void* buffer, std::size_t count)
    {
        copy(buffer, count);
        handed.insert(handed.end(), content.begin() + at, content.begin() + at + count);
        at += count;
        return static_cast<std::int64_t>(count);
    }

    void copy(void* buffer, std::size_t count) const
    {
        if (count > 0)
            std::memcpy(buffer, content.data() + at, count);
    }

    std::vector<std::uint8_t> schedule;
    std::vector<std::uint8_t> content;
    std::vector<std::uint8_t> handed;
    std::size_t next = 0;
    std::size_t at = 0;
    bool broken = false;
};
