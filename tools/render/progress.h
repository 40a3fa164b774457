// The user's terminal while jobs run, possibly several at once: whole lines on
// stdout or stderr, and beneath them one progress line on stderr, drawn only
// when stderr is a terminal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Prints `line` and a newline, lifting the progress line out of the way.
void say(FILE* stream, const std::string& line);

// One render's progress bar, for renders long enough to wait for.
class Progress {
public:
    Progress(int64_t totalFrames, double sampleRate, bool enabled);
    ~Progress();  // clears the line if drawn
    void update(int64_t doneFrames);

private:
    int64_t total_;
    bool enabled_;
    int shown_ = -1;
};

// The line for a batch: how many of the files are done.
class BatchProgress {
public:
    BatchProgress(size_t files, bool enabled);
    ~BatchProgress();
    void done();  // one more file finished

private:
    size_t files_, done_ = 0;
    bool enabled_;
};
