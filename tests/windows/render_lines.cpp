/*
 * Hashes output samples by their exact bits and writes a table's lines to a file, then, given a
 * reference file, compares the two line by line. SampleHash is fed block by block through add and
 * read once at the end through text. writeAndCompare returns 1 on a write failure, a line-count
 * mismatch or any differing line.
 */
#include "tests/windows/render_lines.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

namespace wintest {

void SampleHash::add(const float* samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t bits;
        // The float's bits are hashed, not its value, so 0.0 and -0.0, or two NaNs with different
        // payloads, give different hashes.
        std::memcpy(&bits, &samples[i], sizeof bits);
        // Bytes are taken low to high by shifting the integer, so the order does not depend on the
        // machine's byte order.
        for (int byte = 0; byte < 4; ++byte) {
            value ^= (bits >> (8 * byte)) & 0xffu;
            value *= 1099511628211ull;
        }
    }
}

std::string SampleHash::text() const
{
    // Sixteen hex digits plus the terminating null; the zero padding turns 0xab into
    // "00000000000000ab".
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

int writeAndCompare(const std::vector<std::string>& lines, const char* output, const char* reference)
{
    std::ofstream out(output);
    for (const std::string& line : lines)
        out << line << "\n";
    // Stream errors are sticky, so a failed open also shows up here.
    if (!out.flush()) {
        std::cerr << output << ": cannot write\n";
        return 1;
    }
    if (!reference)
        return 0;

    // An unreadable reference yields no lines and is reported as a count mismatch unless the table
    // is empty too.
    std::ifstream in(reference);
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);)
        expected.push_back(line);
    if (expected.size() != lines.size()) {
        std::cerr << reference << ": " << expected.size() << " cases, not " << lines.size() << "\n";
        return 1;
    }
    int differ = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != expected[i]) {
            std::cout << "differs: " << lines[i] << " against " << expected[i] << "\n";
            ++differ;
        }
    }
    // With 3 differing lines out of 100, this prints "97 of 100".
    std::cout << lines.size() - differ << " of " << lines.size() << " cases equal to the bit\n";
    return differ == 0 ? 0 : 1;
}

}  // namespace wintest
