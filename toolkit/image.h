// 32-bit images: premultiplied ARGB words (alpha in the top byte), row after
// row without padding. The frame's offscreen image is an Image; a bitmap's
// picture is an ImageView of the artwork compiled into the plug-in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ImageView {
    const std::uint32_t* pixels = nullptr;  // null when empty
    int width = 0;
    int height = 0;
};

class Image {
public:
    Image() = default;
    // Transparent black; a size below 0 counts as 0.
    Image(int width, int height)
        : w(width > 0 ? width : 0), h(height > 0 ? height : 0), data(static_cast<std::size_t>(w) * h, 0)
    {
    }

    int width() const { return w; }
    int height() const { return h; }
    std::uint32_t* row(int y) { return data.data() + static_cast<std::size_t>(y) * w; }
    const std::uint32_t* pixels() const { return data.data(); }
    ImageView view() const { return {data.data(), w, h}; }

private:
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> data;
};
