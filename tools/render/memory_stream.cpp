/*
 * Backs libsndfile's virtual I/O with an in-memory byte vector. The callbacks recover the
 * MemoryStream from the user pointer and keep its position like a file offset. readAll and
 * writeAll move whole buffers to and from a descriptor, retrying interrupted calls.
 */
#include "tools/render/memory_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "words/render_error.h"

namespace {

MemoryStream& stream(void* user)
{
    return *static_cast<MemoryStream*>(user);
}

sf_count_t length(void* user)
{
    return static_cast<sf_count_t>(stream(user).bytes.size());
}

sf_count_t seek(sf_count_t offset, int whence, void* user)
{
    MemoryStream& s = stream(user);
    // SEEK_CUR counts from the position, SEEK_END from the size, and anything else from 0. A
    // target before the start is refused; one past the end is allowed, and a later write fills the
    // gap with zeros.
    const sf_count_t base = whence == SEEK_CUR ? s.position : whence == SEEK_END ? length(user) : 0;
    if (base + offset < 0)
        return -1;
    s.position = base + offset;
    return s.position;
}

sf_count_t read(void* out, sf_count_t count, void* user)
{
    MemoryStream& s = stream(user);
    // Clamped to what is left, and to zero when the position is at or past the end.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, length(user) - s.position));
    std::memcpy(out, s.bytes.data() + s.position, static_cast<size_t>(n));
    s.position += n;
    return n;
}

sf_count_t write(const void* in, sf_count_t count, void* user)
{
    MemoryStream& s = stream(user);
    // The vector grows to cover the write and never shrinks.
    if (s.position + count > length(user))
        s.bytes.resize(static_cast<size_t>(s.position + count));
    std::memcpy(s.bytes.data() + s.position, in, static_cast<size_t>(count));
    s.position += count;
    return count;
}

sf_count_t tell(void* user)
{
    return stream(user).position;
}

// In the field order of SF_VIRTUAL_IO: length, seek, read, write, tell.
SF_VIRTUAL_IO gIo{length, seek, read, write, tell};

}  // namespace

SF_VIRTUAL_IO* MemoryStream::io()
{
    return &gIo;
}

std::vector<char> readAll(int fd)
{
    std::vector<char> bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read of zero bytes is the end of the input.
        if (n == 0)
            return bytes;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw RenderError(std::string("cannot read standard input: ") + std::strerror(errno));
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
}

void writeAll(int fd, const std::vector<char>& bytes, const char* what)
{
    size_t done = 0;
    // write may take only part of the buffer, so the loop continues from what was taken.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw RenderError(std::string("cannot write ") + what + ": " + std::strerror(errno));
        done += static_cast<size_t>(n);
    }
}
