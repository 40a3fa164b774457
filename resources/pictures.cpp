#include "resources/inflate_pixels.h"
#include "resources/packed_artwork.h"
#include "resources/resources.h"

namespace {

const ArtworkEntry* find(int number, int scale)
{
    for (std::size_t i = 0; i < kArtworkEntryCount; ++i)
        if (kArtworkEntries[i].number == number && kArtworkEntries[i].scale == scale)
            return &kArtworkEntries[i];
    return nullptr;
}

// Every image's pixels, inflated by the first caller (the panel's thread
// drawing its first frame) and kept for the process; empty, and not tried
// again, when that failed.
const std::vector<std::uint32_t>& artwork()
{
    static const std::vector<std::uint32_t> pixels =
        inflatePixels(tarnwellPackedArtwork, kPackedArtworkBytes, kArtworkPixels);
    return pixels;
}

}  // namespace

TarnwellPicture tarnwellPictureSize(int number, int scale)
{
    const ArtworkEntry* e = find(number, scale);
    return e ? TarnwellPicture{nullptr, e->width, e->height} : TarnwellPicture{nullptr, 0, 0};
}

TarnwellPicture tarnwellPicture(int number, int scale)
{
    const ArtworkEntry* e = find(number, scale);
    if (!e)
        return {nullptr, 0, 0};
    const std::vector<std::uint32_t>& all = artwork();
    return {all.empty() ? nullptr : all.data() + e->offset, e->width, e->height};
}
