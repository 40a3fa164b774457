// The host's side of clap.state: streams over a byte buffer that move at most
// a few bytes per call, as hosts may.
#pragma once

#include <cstdint>
#include <vector>

#include "clap/abi/state.h"

namespace claptest {

class OutStream {
public:
    // step: the most bytes each write takes; failAfter >= 0: the write after
    // that many bytes fails.
    explicit OutStream(std::size_t step = SIZE_MAX, long failAfter = -1);
    const clap_ostream* stream() const { return &record; }
    std::vector<std::uint8_t> bytes;

private:
    clap_ostream record;
    std::size_t step;
    long failAfter;
};

class InStream {
public:
    // failAt >= 0: the read that reaches this offset fails (-1).
    explicit InStream(std::vector<std::uint8_t> bytes, std::size_t step = SIZE_MAX, long failAt = -1);
    const clap_istream* stream() const { return &record; }

private:
    clap_istream record;
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    std::size_t step;
    long failAt;
};

}  // namespace claptest
