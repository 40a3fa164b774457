/*
 * Streams over a byte buffer whose callbacks find their object through ctx. Each call moves at
 * most step bytes, and a byte limit makes a call return -1, so tests can see how a plug-in copes
 * with short and failed writes and reads.
 */
#include "hosts/clap/stream.h"

#include <algorithm>
#include <cstring>

namespace claptest {

OutStream::OutStream(std::size_t maxStep, long fail) : step(maxStep), failAfter(fail)
{
    record.ctx = this;
    record.write = [](const clap_ostream* stream, const void* buffer, std::uint64_t size) -> std::int64_t {
        auto& self = *static_cast<OutStream*>(stream->ctx);
        // Fails once failAfter bytes are held: with failAfter 10 and step 4, writes take 4, 4 and
        // 4, and the fourth returns -1.
        if (self.failAfter >= 0 && self.bytes.size() >= static_cast<std::size_t>(self.failAfter))
            return -1;
        const std::size_t count = std::min<std::uint64_t>(size, self.step);
        const auto* from = static_cast<const std::uint8_t*>(buffer);
        self.bytes.insert(self.bytes.end(), from, from + count);
        return static_cast<std::int64_t>(count);
    };
}

InStream::InStream(std::vector<std::uint8_t> data, std::size_t maxStep, long fail)
    : bytes(std::move(data)), step(maxStep), failAt(fail)
{
    record.ctx = this;
    record.read = [](const clap_istream* stream, void* buffer, std::uint64_t size) -> std::int64_t {
        auto& self = *static_cast<InStream*>(stream->ctx);
        // Also capped by the bytes left, so a read at the end returns 0.
        std::size_t count = std::min<std::uint64_t>({size, self.step, self.bytes.size() - self.at});
        // The failing read copies nothing: with failAt 5 and step 4, the first read gives 4 and
        // the second -1, since 4 + 4 reaches 5. A read of 0 bytes never fails.
        if (self.failAt >= 0 && self.at + count >= static_cast<std::size_t>(self.failAt) && count > 0)
            return -1;
        if (count > 0)
            std::memcpy(buffer, self.bytes.data() + self.at, count);
        self.at += count;
        return static_cast<std::int64_t>(count);
    };
}

}  // namespace claptest
