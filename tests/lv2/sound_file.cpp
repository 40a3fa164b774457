/*
 * Builds the stereo test signal and moves stereo sounds to and from 32-bit float WAV files through
 * libsndfile, interleaving left and right per frame on write and splitting them on read. The
 * readers return an empty sound when a file does not open or has the wrong channel count, and
 * readMonoPair does too when its two files differ in length, so callers can test for emptiness.
 * largestDifference and peak measure sounds by absolute sample value over both channels.
 */
#include "tests/lv2/sound_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace lv2test {

constexpr int kRate = 44100;

Stereo testSignal()
{
    Stereo sound;
    sound.left.assign(kRate, 0.0f);
    sound.right.assign(kRate, 0.0f);
    // A fixed seed gives the same noise on each call, so renders of it can be compared.
    std::mt19937 random(2026);
    std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
    // kRate / 4 is 11025 frames, a quarter second at 44100 Hz; the rest keeps the zeros from
    // assign.
    for (int i = 0; i < kRate / 4; ++i) {
        sound.left[i] = noise(random);
        sound.right[i] = noise(random);
    }
    return sound;
}

bool writeSoundFile(const std::string& path, const Stereo& sound)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::vector<float> frames;
    for (std::size_t i = 0; i < sound.frames(); ++i) {
        frames.push_back(sound.left[i]);
        frames.push_back(sound.right[i]);
    }
    // True only when every frame was written; the file is closed below either way.
    const bool written =
        sf_writef_float(file, frames.data(), sound.frames()) == static_cast<sf_count_t>(sound.frames());
    // Close comes first, so the file is closed even when the write fell short.
    return sf_close(file) == 0 && written;
}

Stereo readSoundFile(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Stereo sound;
    if (!file)
        return sound;
    if (info.channels == 2) {
        // Sized for the frames the header reports; only the got frames actually read are split
        // below.
        std::vector<float> frames(static_cast<std::size_t>(info.frames) * 2);
        const sf_count_t got = sf_readf_float(file, frames.data(), info.frames);
        for (sf_count_t i = 0; i < got; ++i) {
            sound.left.push_back(frames[2 * i]);
            sound.right.push_back(frames[2 * i + 1]);
        }
    }
    sf_close(file);
    return sound;
}

namespace {

std::vector<float> readMono(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<float> samples;
    if (file && info.channels == 1) {
        samples.resize(static_cast<std::size_t>(info.frames));
        // The second resize trims to the frames actually read.
        samples.resize(static_cast<std::size_t>(sf_readf_float(file, samples.data(), info.frames)));
    }
    if (file)
        sf_close(file);
    return samples;
}

}  // namespace

Stereo readMonoPair(const std::string& left, const std::string& right)
{
    Stereo sound{readMono(left), readMono(right)};
    if (sound.left.size() != sound.right.size())
        return {};
    return sound;
}

float largestDifference(const Stereo& a, const Stereo& b)
{
    // Infinity makes any tolerance check against the result fail.
    if (a.frames() != b.frames())
        return std::numeric_limits<float>::infinity();
    float largest = 0.0f;
    for (std::size_t i = 0; i < a.frames(); ++i) {
        largest = std::max({largest, std::abs(a.left[i] - b.left[i]), std::abs(a.right[i] - b.right[i])});
    }
    return largest;
}

float peak(const Stereo& sound)
{
    // An empty sound has a peak of 0.
    float largest = 0.0f;
    for (std::size_t i = 0; i < sound.frames(); ++i)
        largest = std::max({largest, std::abs(sound.left[i]), std::abs(sound.right[i])});
    return largest;
}

}  // namespace lv2test
