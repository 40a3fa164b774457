/*
 * Maps a --format name or the output's extension, plus an optional --subtype, onto a libsndfile
 * format code, checking with sf_format_check that it can hold stereo at the render rate, and then
 * writes the rendered stereo through AudioSink. The kFormats and kSubtypes tables drive the
 * choice, the extension and the readable description. formatForLength may then turn a WAV into
 * RF64, or refuse AIFF and AU, based on the expected byte size. AudioSink writes through
 * libsndfile either into a TempFile descriptor or, for "-", into a MemoryStream, and interleaves
 * each block it is given. Its commit closes libsndfile first and only then commits the temporary
 * file or copies the buffered bytes to standard output.
 */
#include "tools/render/audio_sink.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <unistd.h>

#include "words/render_error.h"

namespace {

// One --format choice: the lowercase name matched exactly, the extensions recognised for it (the
// first is what formatExtension returns), the libsndfile major type, the subtype used when
// --subtype is absent, and the container label used in messages.
struct MajorFormat {
    const char* name;
    std::initializer_list<const char*> extensions;
    int major;
    int defaultSubtype;
    const char* label;
};

// Lookups return the first matching row, so row order decides ties; describeFormat also labels a
// major type by its first row, and both Ogg rows carry the same "Ogg" label.
const MajorFormat kFormats[] = {
    {"wav", {"wav", "wave"}, SF_FORMAT_WAV, SF_FORMAT_FLOAT, "WAV"},
    {"opus", {"opus"}, SF_FORMAT_OGG, SF_FORMAT_OPUS, "Ogg"},
    {"aiff", {"aiff", "aif", "aifc"}, SF_FORMAT_AIFF, SF_FORMAT_FLOAT, "AIFF"},
    {"flac", {"flac"}, SF_FORMAT_FLAC, SF_FORMAT_PCM_24, "FLAC"},
    {"ogg", {"ogg", "oga"}, SF_FORMAT_OGG, SF_FORMAT_VORBIS, "Ogg"},
    {"caf", {"caf"}, SF_FORMAT_CAF, SF_FORMAT_FLOAT, "CAF"},
    {"w64", {"w64"}, SF_FORMAT_W64, SF_FORMAT_FLOAT, "Wave64"},
    {"rf64", {"rf64"}, SF_FORMAT_RF64, SF_FORMAT_FLOAT, "RF64"},
    {"au", {"au", "snd"}, SF_FORMAT_AU, SF_FORMAT_FLOAT, "AU"},
};

// One --subtype choice: the name given on the command line, its libsndfile subtype bits, and the
// sample label describeFormat puts before the container.
struct Subtype {
    const char* name;
    int subtype;
    const char* label;
};

// pcm8 is unsigned in the RIFF family and signed elsewhere: both are listed and
// the first the format accepts is taken.
const Subtype kSubtypes[] = {
    {"float", SF_FORMAT_FLOAT, "32-bit float"}, {"double", SF_FORMAT_DOUBLE, "64-bit float"},
    {"pcm16", SF_FORMAT_PCM_16, "16-bit"},      {"pcm24", SF_FORMAT_PCM_24, "24-bit"},
    {"pcm32", SF_FORMAT_PCM_32, "32-bit"},      {"pcm8", SF_FORMAT_PCM_S8, "8-bit"},
    {"pcm8", SF_FORMAT_PCM_U8, "8-bit"},        {"vorbis", SF_FORMAT_VORBIS, "Vorbis"},
    {"opus", SF_FORMAT_OPUS, "Opus"},           {"ulaw", SF_FORMAT_ULAW, "u-law"},
    {"alaw", SF_FORMAT_ALAW, "A-law"},
};

std::string lower(std::string s)
{
    // Casting each byte to unsigned char keeps bytes above 127 out of the negative range that
    // std::tolower does not accept.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Exact comparison only, so callers lowercase first; with that, "FLAC" finds the flac row.
const MajorFormat* formatByName(const std::string& name)
{
    for (const auto& f : kFormats)
        if (name == f.name)
            return &f;
    return nullptr;
}

const MajorFormat* formatByExtension(const std::string& path)
{
    // A dot counts only when it comes after the last slash: "out.d/take" gives nullptr, while
    // "take.FLAC" gives "FLAC", which is lowercased to "flac"; "take." yields an empty extension,
    // which matches no row.
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return nullptr;
    const std::string ext = lower(path.substr(dot + 1));
    for (const auto& f : kFormats)
        for (const char* e : f.extensions)
            if (ext == e)
                return &f;
    return nullptr;
}

// Float samples in WAV go in the extensible header, whose fmt chunk carries the
// extension size that readers such as sox expect of every non-PCM WAV.
int extensible(int format)
{
    // Example: WAV|FLOAT becomes WAVEX|FLOAT, while WAV|PCM_16 and FLAC|FLOAT come back unchanged.
    const int subtype = format & SF_FORMAT_SUBMASK;
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV && (subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE))
        return SF_FORMAT_WAVEX | subtype;
    return format;
}

// Every output is stereo, so the check always uses two channels; a nonzero result from
// sf_format_check means libsndfile accepts this major|subtype at this rate.
bool fits(int format, int rate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = format;
    return sf_format_check(&info) != 0;
}

}  // namespace

namespace {

// An explicit --format always wins over the extension. The extension is read only when --format is
// empty, and "-" gets its own message because standard output has no name to read one from.
const MajorFormat& majorFormat(const std::string& path, const std::string& format)
{
    const MajorFormat* major = nullptr;
    if (!format.empty()) {
        major = formatByName(lower(format));
        if (!major)
            throw RenderError("unknown output format '" + format + "' (see --help)");
    } else {
        major = formatByExtension(path);
        if (!major && path == "-")
            throw RenderError("writing to standard output needs --format");
        if (!major)
            throw RenderError("cannot tell the output format from '" + path +
                              "'; use an extension such as .wav or .flac, or --format");
    }
    return *major;
}

}  // namespace

// Runs only the name and extension lookup, so outputs can be vetted before any rate is known; the
// rate-dependent fits test is left to chooseOutputFormat.
void checkOutputFormat(const std::string& path, const std::string& format)
{
    majorFormat(path, format);
}

int chooseOutputFormat(const std::string& path, const std::string& format, const std::string& subtype, int rate)
{
    const MajorFormat* major = &majorFormat(path, format);
    if (subtype.empty()) {
        // The default subtype goes through extensible before being tested, so a WAV default of
        // float is checked and returned as WAVEX.
        const int f = extensible(major->major | major->defaultSubtype);
        if (!fits(f, rate))
            throw RenderError(std::string("the ") + major->label + " format cannot hold stereo at " +
                              std::to_string(rate) + " Hz");
        return f;
    }
    const std::string wanted = lower(subtype);
    bool known = false;
    // A name can match several rows, as pcm8 does. Rows are tried in table order and the first the
    // format accepts is returned. known records that the name exists at all, so an unknown name
    // and a rejected one raise different errors.
    for (const auto& s : kSubtypes) {
        if (wanted != s.name)
            continue;
        known = true;
        if (fits(major->major | s.subtype, rate))
            return extensible(major->major | s.subtype);
    }
    if (!known)
        throw RenderError("unknown sample type '" + subtype + "' (see --help)");
    throw RenderError(std::string("the ") + major->label + " format cannot hold " + wanted + " samples in stereo at " +
                      std::to_string(rate) + " Hz");
}

std::string formatExtension(const std::string& format)
{
    const MajorFormat* major = formatByName(lower(format));
    if (!major)
        throw RenderError("unknown output format '" + format + "' (see --help)");
    // Only the first listed extension is ever given: "aiff" for aiff and "au" for au, never "aif"
    // or "snd".
    return *major->extensions.begin();
}

namespace {

// The bits of an integer sample, or 0.
int integerBits(int format)
{
    // u-law and A-law land in the default case even though they take one byte each, so they count
    // as non-integer here and toStoredSamples leaves them unrounded.
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
        return 32;
    default:
        return 0;
    }
}

}  // namespace

bool isIntegerFormat(int format)
{
    return integerBits(format) != 0;
}

void toStoredSamples(int format, float* samples, int n)
{
    const int bits = integerBits(format);
    if (bits == 0)
        return;
    if (bits == 32) {
        // Finer than a float's step near full scale: clipped only, rounded on writing.
        for (int i = 0; i < n; ++i)
            samples[i] = std::clamp(samples[i], -1.0f, std::nextafter(1.0f, 0.0f));
        return;
    }
    // For 16 bits, scale is 32768. An input of 0.5 becomes 16384 steps and then 0.5 again. An
    // input of 1.2 rounds to 39322, is clipped to 32767 and stored as 32767/32768, about 0.99997.
    // An input of -1.0 stays at -32768.
    const double scale = std::ldexp(1.0, bits - 1);
    for (int i = 0; i < n; ++i) {
        const double step = std::nearbyint(static_cast<double>(samples[i]) * scale);
        samples[i] = static_cast<float>(std::clamp(step, -scale, scale - 1) / scale);
    }
}

// The first kSubtypes row with matching subtype bits supplies the sample label; both pcm8 rows
// share "8-bit". WAVEX is named WAV, and an unmatched major returns only the sample label. For
// example, FLAC|PCM_24 gives "24-bit FLAC".
std::string describeFormat(int format)
{
    std::string text;
    for (const auto& s : kSubtypes)
        if ((format & SF_FORMAT_SUBMASK) == s.subtype) {
            text = s.label;
            break;
        }
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAVEX)
        return text + " WAV";
    for (const auto& f : kFormats)
        if ((format & SF_FORMAT_TYPEMASK) == f.major)
            return text + " " + f.label;
    return text;
}

// Bytes per sample in the file, used only for the size estimate; every subtype not listed, float,
// vorbis and opus among them, counts as 4.
int bytesPerSample(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 4;
    }
}

int formatForLength(int format, int64_t frames, const std::string& output, std::string& note)
{
    // Size is frames × 2 channels × bytes per sample, in 64-bit arithmetic. For example,
    // 600,000,000 frames of 32-bit float come to 4.8e9 bytes, which is past kChunkLimit (about
    // 4.29e9).
    const int64_t bytes = frames * 2 * bytesPerSample(format);
    if (bytes <= kChunkLimit)
        return format;
    char size[32];
    // Decimal gigabytes for the message, such as "4.80 GB".
    std::snprintf(size, sizeof size, "%.2f GB", bytes / 1e9);
    const int major = format & SF_FORMAT_TYPEMASK;
    // WAVEX is listed because extensible may already have produced it; the RF64 replacement keeps
    // only the subtype bits.
    if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX) {
        note = "note: '" + output + "' could reach " + size +
               ", past the 4 GiB a WAV file can hold, "
               "so it is written as RF64 (WAV with 64-bit sizes)";
        return SF_FORMAT_RF64 | (format & SF_FORMAT_SUBMASK);
    }
    if (major == SF_FORMAT_AIFF || major == SF_FORMAT_AU)
        throw RenderError("'" + output + "' could reach " + size + ", past the 4 GiB " +
                          (major == SF_FORMAT_AIFF ? "an AIFF" : "an AU") +
                          " file can hold: use --format w64, rf64 or caf, or a shorter --tail or --max-tail");
    // Every other major type passes through unchanged, whatever the size.
    return format;
}

// For "-", libsndfile writes into a MemoryStream through virtual I/O, since nothing may reach
// standard output before commit. Otherwise it writes to the TempFile's descriptor with SF_TRUE, so
// that sf_close closes it. The TempFile gives the descriptor up only after that open succeeds.
AudioSink::AudioSink(const std::string& path, const std::string& target, bool overwrite, int format, int rate)
    : path_(path)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = format;
    if (path == "-") {
        memory_ = std::make_unique<MemoryStream>();
        file_ = sf_open_virtual(MemoryStream::io(), SFM_WRITE, &info, memory_.get());
    } else {
        temp_ = std::make_unique<TempFile>(path, target, overwrite);
        file_ = sf_open_fd(temp_->fd(), SFM_WRITE, &info, SF_TRUE);
        if (file_)
            temp_->releaseFd();
    }
    // With no handle to ask, sf_strerror(nullptr) reports why the last open failed.
    if (!file_)
        throw RenderError("cannot write '" + path + "': " + sf_strerror(nullptr));
    // No PEAK chunk: its time stamp would make two identical renders differ.
    sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Integer samples are handed over as 32-bit integers, which libsndfile shifts
    // down to the format's bits: exactly the values toStoredSamples made.
    integer_ = isIntegerFormat(format);
}

// Reached without commit when a render stops early, so the handle is closed but nothing is
// committed; commit clears file_ so the handle is not closed a second time here.
AudioSink::~AudioSink()
{
    if (file_)
        sf_close(file_);
}

void AudioSink::write(const float* left, const float* right, int n)
{
    // interleaved_ and integers_ are reused from call to call, so new memory is needed only when a
    // block is larger than any before it.
    interleaved_.resize(static_cast<size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        interleaved_[2 * i] = left[i];
        interleaved_[2 * i + 1] = right[i];
    }
    sf_count_t written = 0;
    if (integer_) {
        integers_.resize(interleaved_.size());
        // Scale is 2^31. A stored 16-bit sample of 16384/32768 = 0.5 becomes 1073741824, which
        // libsndfile brings back to 16384. The top is clamped to INT32_MAX because +1.0 × 2^31
        // does not fit in an int.
        const double scale = std::ldexp(1.0, 31);
        for (size_t i = 0; i < interleaved_.size(); ++i)
            integers_[i] = static_cast<int>(
                std::clamp(std::nearbyint(interleaved_[i] * scale), -scale, static_cast<double>(INT32_MAX)));
        written = sf_writef_int(file_, integers_.data(), n);
    } else {
        written = sf_writef_float(file_, interleaved_.data(), n);
    }
    if (written != n)
        throw RenderError("cannot write '" + path_ + "': " + sf_strerror(file_));
}

void AudioSink::commit()
{
    // sf_close must run before any bytes leave, so that the header sizes are final. file_ is
    // cleared before the status check, so a throw here does not lead the destructor to close the
    // handle again.
    const int status = sf_close(file_);
    file_ = nullptr;
    if (status != 0)
        throw RenderError("cannot write '" + path_ + "': " + sf_error_number(status));
    if (memory_)
        writeAll(STDOUT_FILENO, memory_->bytes, "standard output");
    else
        temp_->commit();
}
