// Bytes in memory that libsndfile reads and writes through its virtual I/O:
// standard input is read whole first (most formats need to seek), standard
// output is written whole at the end, once the render has succeeded.
#pragma once

#include <sndfile.h>

#include <vector>

struct MemoryStream {
    std::vector<char> bytes;
    sf_count_t position = 0;

    // The callbacks for sf_open_virtual, with this stream as their user data.
    static SF_VIRTUAL_IO* io();
};

// Everything left to read on `fd`; throws RenderError if reading fails.
std::vector<char> readAll(int fd);

// Writes all of `bytes` to `fd`; throws RenderError naming `what` if it cannot.
void writeAll(int fd, const std::vector<char>& bytes, const char* what);
