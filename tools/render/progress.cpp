/*
 * Shows progress on stderr without mixing it with other output. Each write takes one mutex; say
 * hides any bar, prints its line, then redraws the bar. Progress draws a percent bar for one long
 * render, and BatchProgress counts finished files for a batch. Both draw only on a terminal and
 * clear their line when destroyed.
 */
#include "tools/render/progress.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace {

// Shorter renders finish before a bar would be read.
const double kMinimumSeconds = 5.0;
const int kWidth = 40;

std::mutex gConsole;
std::string gLine;  // the progress line on screen, empty when none

void draw(const std::string& line)
{
    // Spaces as wide as the old line erase it, then the new text starts at column 0; with an empty
    // line this just clears.
    std::fprintf(stderr, "\r%-*s\r%s", static_cast<int>(gLine.size()), "", line.c_str());
    std::fflush(stderr);
    gLine = line;
}

bool terminal()
{
    return isatty(STDERR_FILENO) != 0;
}

}  // namespace

void say(FILE* stream, const std::string& line)
{
    std::lock_guard<std::mutex> lock(gConsole);
    const std::string shown = gLine;
    if (!shown.empty())
        draw("");
    std::fprintf(stream, "%s\n", line.c_str());
    std::fflush(stream);
    if (!shown.empty())
        draw(shown);
}

Progress::Progress(int64_t totalFrames, double sampleRate, bool enabled)
    : total_(totalFrames), enabled_(enabled && terminal() && totalFrames > kMinimumSeconds * sampleRate)
{
}

Progress::~Progress()
{
    if (enabled_ && shown_ >= 0) {
        std::lock_guard<std::mutex> lock(gConsole);
        draw("");
    }
}

void Progress::update(int64_t doneFrames)
{
    if (!enabled_ || total_ <= 0)
        return;
    // An automatic tail may run past the expected length: the bar waits at the end.
    const int percent = static_cast<int>(std::min<int64_t>(doneFrames * 100 / total_, 100));
    // The line is redrawn only when the whole percent changes, at most about 101 times.
    if (percent == shown_)
        return;
    shown_ = percent;
    // At 37%, 37×40/100 gives 14 '#' marks out of 40.
    const int filled = percent * kWidth / 100;
    std::string bar(static_cast<size_t>(kWidth), '.');
    bar.replace(0, static_cast<size_t>(filled), static_cast<size_t>(filled), '#');
    char text[kWidth + 32];
    std::snprintf(text, sizeof text, "rendering [%s] %3d%%", bar.c_str(), percent);
    std::lock_guard<std::mutex> lock(gConsole);
    draw(text);
}

BatchProgress::BatchProgress(size_t files, bool enabled) : files_(files), enabled_(enabled && terminal()) { }

BatchProgress::~BatchProgress()
{
    if (!enabled_)
        return;
    std::lock_guard<std::mutex> lock(gConsole);
    draw("");
}

void BatchProgress::done()
{
    if (!enabled_)
        return;
    std::lock_guard<std::mutex> lock(gConsole);
    // The count grows under the lock, so jobs finishing on several threads each add one and draw
    // in turn.
    ++done_;
    draw("rendered " + std::to_string(done_) + " of " + std::to_string(files_) + " files");
}
