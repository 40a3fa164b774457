// The artwork as the build embeds it (resources/png_pixels): every image's
// pixels one after the other in one zlib stream, and where each image starts.
#pragma once

#include <cstddef>

struct ArtworkEntry {
    int number;
    int scale;
    int width;
    int height;
    unsigned long offset;  // in pixels
};

extern "C" const unsigned char tarnwellPackedArtwork[];
extern const std::size_t kPackedArtworkBytes;
extern const std::size_t kArtworkPixels;  // inflated, all images together
extern const ArtworkEntry kArtworkEntries[];
extern const std::size_t kArtworkEntryCount;
