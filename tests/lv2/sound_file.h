// Stereo 32-bit float sound files for the host tests, and the test signal
// they render: a burst of noise, then silence for the reverb to ring out in.
#pragma once

#include <string>
#include <vector>

namespace lv2test {

struct Stereo {
    std::vector<float> left, right;
    std::size_t frames() const { return left.size(); }
};

// 0.25 s of noise at a quarter of full scale, then 0.75 s of silence.
Stereo testSignal();

// Empty on failure.
bool writeSoundFile(const std::string& path, const Stereo& sound);
Stereo readSoundFile(const std::string& path);
// Two mono files of the same length as one stereo sound.
Stereo readMonoPair(const std::string& left, const std::string& right);

// The largest difference of two sounds of the same length; infinite when the
// lengths differ.
float largestDifference(const Stereo& a, const Stereo& b);
float peak(const Stereo& sound);

}  // namespace lv2test
