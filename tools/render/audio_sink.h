// The rendered stereo output, written through libsndfile into a temporary file
// that becomes the output only when the render succeeds.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/render/memory_stream.h"
#include "tools/render/temp_file.h"

// Turns --format/--subtype and the output's extension into a libsndfile format
// (major | subtype) for stereo at `rate`; throws RenderError if none fits.
int chooseOutputFormat(const std::string& path, const std::string& format, const std::string& subtype, int rate);

// Throws the RenderError of chooseOutputFormat when neither --format nor the
// output's extension names a format.
void checkOutputFormat(const std::string& path, const std::string& format);

// Whether the format stores integers, which clip beyond full scale.
bool isIntegerFormat(int format);

// Turns samples into what the format stores, as floats: for integers each is
// clipped to full scale and rounded to the format's step, so that what is
// measured and drawn is what the file holds; other formats keep them as they are.
void toStoredSamples(int format, float* samples, int n);

// The usual extension of a --format name ("flac" for flac); throws RenderError for an unknown name.
std::string formatExtension(const std::string& format);

// The most audio bytes a file with 32-bit chunk sizes (WAV, AIFF, AU) holds, with room for its header.
constexpr int64_t kChunkLimit = 0xFFFFFFFFll - 4096;

// The format to write an output of at most `frames` stereo frames in: WAV that
// could pass 4 GiB becomes RF64 (and `note` says so); AIFF and AU that could
// are refused with a RenderError; any other format is kept.
int formatForLength(int format, int64_t frames, const std::string& output, std::string& note);

// A readable name such as "32-bit float WAV".
std::string describeFormat(int format);

class AudioSink {
public:
    // `target` is the file written for `path` (see outputTarget); path "-" is
    // standard output, written when the render is complete.
    AudioSink(const std::string& path, const std::string& target, bool overwrite, int format, int rate);
    ~AudioSink();
    // For an integer format, the samples are as toStoredSamples leaves them.
    void write(const float* left, const float* right, int n);
    // Closes the file and renames it into place (or writes it out).
    void commit();

private:
    std::string path_;
    std::unique_ptr<TempFile> temp_;
    std::unique_ptr<MemoryStream> memory_;
    SNDFILE* file_ = nullptr;
    bool integer_ = false;
    std::vector<float> interleaved_;
    std::vector<int> integers_;
};
