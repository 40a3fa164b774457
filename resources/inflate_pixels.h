// Inflates packed pixels (a zlib stream of little-endian 32-bit words).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Exactly `pixels` words; empty when the stream is damaged or holds another
// number of words, or when memory runs out.
std::vector<std::uint32_t> inflatePixels(const unsigned char* packed, std::size_t bytes, std::size_t pixels);
