// The renderer's command line.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// One render: INPUT ("" for the demo signal, "-" for standard input) into
// OUTPUT ("-" for standard output).
struct Job {
    std::string input, output;
};

// A change at a time: --at TIME NAME=VALUE.
struct TimedSetting {
    double seconds;
    std::string name, value;
};

// --normalize: the level the output is scaled to.
struct Normalize {
    enum Measure { kPeak, kLoudness } measure;
    double level;  // dBFS for the sample peak, LUFS for loudness
    // A bare number so low that a loudness may have been meant ("-23", read as a
    // peak), as typed; else empty.
    std::string loudnessLike;
};

struct Options {
    std::string plugin;                                       // empty: Tarnwell.so beside the executable
    std::optional<std::string> program;                       // number or name
    std::vector<std::pair<std::string, std::string>> params;  // NAME, VALUE as typed
    std::vector<TimedSetting> at;
    std::string midi;  // a Standard MIDI File; empty: none
    double gainDb = 0;
    std::optional<Normalize> normalize;
    std::optional<double> tailSeconds;  // empty: until the output has died away
    double maxTailSeconds = 60.0;
    int blockFrames = 512;
    std::string format;   // major format name; empty: from the extension
    std::string subtype;  // subtype name; empty: the format's default
    std::string plot;     // picture path; empty: no plot
    std::vector<Job> jobs;
    std::string outDir;      // --out-dir as given; empty: none
    int parallelJobs = 1;    // -j: renders at once, one plug-in instance each
    bool tunedRate = false;  // render at 44100 Hz, resampling in and out
    bool overwrite = false;
    bool list = false;
    bool json = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
    // An unknown option no known one is near ("--wet"), and the value after it, to be
    // matched against the plug-in's parameters; all else is left unparsed then.
    std::string unknownOption, unknownValue;
};

// Parses argv; throws RenderError naming the first problem.
Options parseOptions(int argc, char** argv);

// The text of --help.
std::string usageText();

// "2.5", "2.5s" or "2500ms" as seconds; false if it is none of these or negative.
bool parseSeconds(const std::string& text, double& seconds);
