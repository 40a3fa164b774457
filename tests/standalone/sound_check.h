// The sound test's check: noise and a MIDI note played into a running
// tarnwell by one test client, its outputs recorded by another (the graph's
// order puts both in the same cycle as tarnwell), then compared bit for bit
// with tarnwell-render's output for the same input, program and MIDI file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace standalone_test {

struct Loop;

// Runs `attempt` (which makes a SoundCheck, starts tarnwell and compares) until
// one is not disturbed by an xrun, at most five times; the last one's result.
testing::AssertionResult withoutXruns(const std::function<testing::AssertionResult(bool& disturbed)>& attempt);

class SoundCheck {
public:
    // Opens the two test clients on jackServer(); made before tarnwell starts,
    // so that the silence tarnwell plays before the noise is known to begin later.
    SoundCheck();
    ~SoundCheck();
    SoundCheck(const SoundCheck&) = delete;
    SoundCheck& operator=(const SoundCheck&) = delete;

    // `client`: tarnwell's JACK client. `renderArgs`: what tells the renderer
    // the same settings (--program 6, --param ...).
    testing::AssertionResult matchesRenderer(const std::string& client, const std::vector<std::string>& renderArgs);
    // JACK reported an xrun while the noise played: a cycle's sound may be lost,
    // and the comparison says nothing (a busy machine; record again).
    bool disturbed() const;

private:
    std::unique_ptr<Loop> s;
    std::int64_t before = 0;  // the frame time before tarnwell started
};

}  // namespace standalone_test
