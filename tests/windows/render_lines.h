// What the render tables share: a hash of every output sample's bits, and the
// table's lines written to a file and, given the other build's file, compared
// with it line by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wintest {

// FNV-1a over the bits of every sample.
class SampleHash {
public:
    void add(const float* samples, std::size_t count);
    std::string text() const;  // 16 hexadecimal digits

private:
    std::uint64_t value = 14695981039346656037ull;
};

// Writes the lines to `output`; where `reference` is given, prints each line
// that differs from the reference's and a count. The process's exit status:
// 0 when written and equal.
int writeAndCompare(const std::vector<std::string>& lines, const char* output, const char* reference);

}  // namespace wintest
