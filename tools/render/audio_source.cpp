/*
 * Opens input audio through libsndfile, either from a path or from all of standard input buffered
 * in a MemoryStream. Files that are not one- or two-channel, that are empty or that have no valid
 * rate are refused; the rest are wrapped in FileSource. FileSource reads interleaved blocks and
 * splits them into left and right, copying the single channel of mono to both sides. It also warns
 * once when a file holds fewer frames than its header announces. BufferSource serves the demo
 * signal from two vectors at a shared position, and both sources rewind for another pass.
 */
#include "tools/render/audio_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "tools/render/memory_stream.h"
#include "tools/render/progress.h"
#include "words/render_error.h"

namespace {

// Owns the libsndfile handle and, for standard input, the bytes it reads from; sf_close runs in
// the destructor body, before memory_ is destroyed.
class FileSource : public AudioSource {
public:
    // `memory` holds the bytes of standard input the file reads from, or nothing.
    FileSource(SNDFILE* file, const SF_INFO& info, std::unique_ptr<MemoryStream> memory, const std::string& name)
        : memory_(std::move(memory)), file_(file), info_(info), name_(name), promised_(info.frames)
    {
        // libsndfile shortens a WAV-like file whose data chunk runs past the file's end, and
        // notes it in its log as "data : SIZE (should be HELD)".
        std::vector<char> log(16384, 0);
        // The buffer is one byte longer than libsndfile is allowed to fill, so the last byte stays
        // zero and the log text always ends.
        sf_command(file_, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size() - 1));
        const std::string text = log.data();
        const auto data = text.find("\ndata : ");
        long long size = 0, held = 0;
        // If the log reads "data : 2000 (should be 1000)", the header promised twice what could be
        // read, so promised_ becomes frames × 2000 / 1000. The ratio of byte counts scales the
        // frame count without needing the sample width.
        if (data != std::string::npos &&
            std::sscanf(text.c_str() + data, "\ndata : %lld (should be %lld)", &size, &held) == 2 && held > 0 &&
            size > held)
            promised_ = static_cast<int64_t>(static_cast<double>(info.frames) * size / held);
    }
    ~FileSource() override { sf_close(file_); }
    double sampleRate() const override { return info_.samplerate; }
    int64_t frames() const override { return info_.frames; }

    int read(float* left, float* right, int n) override
    {
        // sf_readf_float counts whole frames, so the buffer must hold n × channels floats.
        interleaved_.resize(static_cast<size_t>(n) * info_.channels);
        const sf_count_t got = sf_readf_float(file_, interleaved_.data(), n);
        if (got < 0 || sf_error(file_) != SF_ERR_NO_ERROR)
            throw RenderError(std::string("cannot read input: ") + sf_strerror(file_));
        position_ += got;
        // Warns only on a short read that stops below the promised frame count. rewind does not
        // reset warned_, so a later pass over the same input stays silent.
        if (got < n && !warned_ && position_ < promised_) {
            warned_ = true;
            char text[160];
            std::snprintf(text, sizeof text,
                          " ends early: its header announces %.2f s, the file holds %.2f s (%lld frames), "
                          "which were rendered",
                          static_cast<double>(promised_) / info_.samplerate,
                          static_cast<double>(position_) / info_.samplerate, static_cast<long long>(position_));
            say(stderr, "warning: input " + name_ + text);
        }
        const int c = info_.channels;
        for (sf_count_t i = 0; i < got; ++i) {
            left[i] = interleaved_[i * c];
            // For mono c is 1 and the offset is 0, so both sides get the same sample; for stereo
            // the offset picks the second channel.
            right[i] = interleaved_[i * c + (c > 1 ? 1 : 0)];
        }
        return static_cast<int>(got);
    }

    void rewind() override
    {
        if (sf_seek(file_, 0, SEEK_SET) != 0)
            throw RenderError(std::string("cannot read input again: ") + sf_strerror(file_));
        // Resetting position_ lets the early-end check count the new pass from zero.
        position_ = 0;
    }

private:
    std::unique_ptr<MemoryStream> memory_;
    SNDFILE* file_;
    SF_INFO info_;
    std::string name_;
    int64_t promised_;  // the frames the header announces
    int64_t position_ = 0;
    bool warned_ = false;  // of a file that ends early: once, also over several passes
    std::vector<float> interleaved_;
};

}  // namespace

std::unique_ptr<AudioSource> openInputFile(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = nullptr;
    std::unique_ptr<MemoryStream> memory;
    const std::string name = path == "-" ? "standard input" : "'" + path + "'";
    if (path == "-") {
        memory = std::make_unique<MemoryStream>();
        // Standard input is read to its end first, so the whole input sits in memory where
        // libsndfile can seek in it and rewind can read it again; FileSource takes over the
        // MemoryStream so it outlives the handle.
        memory->bytes = readAll(STDIN_FILENO);
        file = sf_open_virtual(MemoryStream::io(), SFM_READ, &info, memory.get());
    } else {
        struct stat st { };
        // Calling stat first yields the system's error text and tells a folder apart from a sound
        // file before libsndfile is asked.
        if (stat(path.c_str(), &st) != 0)
            throw RenderError("cannot open input " + name + ": " + std::strerror(errno));
        if (S_ISDIR(st.st_mode))
            throw RenderError("input " + name + " is a folder, not a sound file");
        file = sf_open(path.c_str(), SFM_READ, &info);
    }
    if (!file)
        throw RenderError("cannot read input " + name + ": " + sf_strerror(nullptr));
    // No FileSource owns the handle yet, so each refusal closes it before throwing.
    auto refuse = [&](const std::string& why) {
        sf_close(file);
        throw RenderError("input " + name + why);
    };
    if (info.channels < 1 || info.channels > 2)
        refuse(" has " + std::to_string(info.channels) + " channels; only mono and stereo are rendered");
    if (info.frames == 0)
        refuse(" is empty: it holds no audio to render");
    if (info.samplerate <= 0)
        refuse(" has no valid sample rate");
    // Integer files keep their full range as floats in -1 to 1.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    return std::make_unique<FileSource>(file, info, std::move(memory), name);
}

BufferSource::BufferSource(double rate, std::vector<float> left, std::vector<float> right)
    : rate_(rate), left_(std::move(left)), right_(std::move(right))
{
}

int BufferSource::read(float* left, float* right, int n)
{
    // Copies min(n, remaining) frames from both vectors at the same position: with 1000 frames, a
    // position of 900 and n of 256, it returns 100, and then 0. right_ is read over the same range
    // as left_, so it needs at least left_'s length.
    const size_t count = std::min(static_cast<size_t>(n), left_.size() - position_);
    std::copy_n(left_.begin() + position_, count, left);
    std::copy_n(right_.begin() + position_, count, right);
    position_ += count;
    return static_cast<int>(count);
}
