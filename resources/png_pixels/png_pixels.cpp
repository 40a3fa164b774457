// Decodes the panel's PNGs at build time, so that the plug-in needs no PNG
// library on any system:
//   tarnwell-png-pixels <pixels.zlib> <pixels.cpp> <table.cpp> bmpNNNNN.png bmpNNNNN@2x.png ...
// Every image's pixels one after the other, 32-bit premultiplied ARGB words
// in little-endian order, row after row, make one zlib stream in
// pixels.zlib (raw, they would be some 9 MB of every plug-in binary);
// pixels.cpp embeds it, and table.cpp tells where each image starts and how
// large it all is (resources/pictures.cpp inflates it). Decoded with cairo,
// whose pixels the panel's frames have always been made of.
#include <cairo.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: tarnwell-png-pixels <pixels.bin> <pixels.cpp> <table.cpp> <png>...\n");
        return 2;
    }
    std::string raw;
    std::string table;
    unsigned long offset = 0;  // in words
    const std::regex name(R"(bmp([0-9]{5})(@([0-9])x)?\.png$)");
    for (int i = 4; i < argc; ++i) {
        std::cmatch m;
        if (!std::regex_search(argv[i], m, name)) {
            std::fprintf(stderr, "%s: not named bmpNNNNN.png or bmpNNNNN@Nx.png\n", argv[i]);
            return 1;
        }
        cairo_surface_t* s = cairo_image_surface_create_from_png(argv[i]);
        const cairo_format_t format = cairo_image_surface_get_format(s);
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
            (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)) {
            std::fprintf(stderr, "%s: cannot decode\n", argv[i]);
            return 1;
        }
        const bool opaque = format == CAIRO_FORMAT_RGB24;
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            for (int x = 0; x < w; ++x) {
                // An opaque image's unused byte is undefined: its alpha is 255.
                const std::uint32_t p = opaque ? row[x] | 0xff000000u : row[x];
                const char bytes[4] = {char(p), char(p >> 8), char(p >> 16), char(p >> 24)};
                raw.append(bytes, 4);
            }
        }
        cairo_surface_destroy(s);
        table += "    {" + std::string(m[1]) + ", " + (m[3].matched ? std::string(m[3]) : "1") + ", " +
                 std::to_string(w) + ", " + std::to_string(h) + ", " + std::to_string(offset) + "},\n";
        offset += static_cast<unsigned long>(w) * h;
    }

    // A zlib stream holds no time or name: the same pixels give the same bytes.
    uLongf packedBytes = compressBound(raw.size());
    std::vector<unsigned char> packed(packedBytes);
    if (compress2(packed.data(), &packedBytes, reinterpret_cast<const Bytef*>(raw.data()), raw.size(),
                  Z_BEST_COMPRESSION) != Z_OK) {
        std::fprintf(stderr, "cannot compress the pixels\n");
        return 1;
    }
    std::ofstream bin(argv[1], std::ios::binary);
    bin.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packedBytes));
    bin.close();
    if (!bin) {
        std::fprintf(stderr, "%s: cannot write\n", argv[1]);
        return 1;
    }

    // The packed pixels, as the assembler includes the file.
    std::ofstream pixels(argv[2]);
    pixels << "// Generated at build time; do not edit.\n"
              "__asm__(\n"
              "#ifdef _WIN32\n"
              "    \".section .rdata,\\\"dr\\\"\\n\"\n"
              "#else\n"
              "    \".section .rodata\\n.hidden tarnwellPackedArtwork\\n\"\n"
              "#endif\n"
              "    \".balign 16\\n.globl tarnwellPackedArtwork\\ntarnwellPackedArtwork:\\n\"\n"
              "    \".incbin \\\""
           << argv[1] << "\\\"\\n.text\\n\");\n";

    std::ofstream cpp(argv[3]);
    cpp << "// Generated from the committed PNGs at build time; do not edit.\n"
           "#include \"resources/packed_artwork.h\"\n\n"
           "const std::size_t kPackedArtworkBytes = "
        << packedBytes << ";\nconst std::size_t kArtworkPixels = " << offset
        << ";\n\nconst ArtworkEntry kArtworkEntries[] = {\n"
        << table
        << "};\n\nconst std::size_t kArtworkEntryCount = sizeof kArtworkEntries / sizeof kArtworkEntries[0];\n";
    return pixels && cpp ? 0 : 1;
}
