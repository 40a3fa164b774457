#include "resources/inflate_pixels.h"

#include <zlib.h>

#include <limits>
#include <new>

std::vector<std::uint32_t> inflatePixels(const unsigned char* packed, std::size_t bytes, std::size_t pixels)
{
    // zlib counts in uLong, 32 bits on Windows.
    constexpr std::size_t kMost = std::numeric_limits<uLong>::max();
    if (!packed || bytes > kMost || pixels > kMost / sizeof(std::uint32_t))
        return {};
    try {
        std::vector<std::uint32_t> out(pixels);
        uLongf length = static_cast<uLongf>(pixels * sizeof(std::uint32_t));
        // Little-endian words, as every system this is built for stores them.
        if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, packed, static_cast<uLong>(bytes)) != Z_OK ||
            length != pixels * sizeof(std::uint32_t))
            return {};
        return out;
    } catch (const std::bad_alloc&) {
        return {};
    }
}
