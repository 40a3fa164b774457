// The host's audio thread: a thread of its own on which the tests run the
// plug-in's [audio] calls, one at a time, waiting for each.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace claptest {

class AudioThread {
public:
    AudioThread();
    ~AudioThread();
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    // Runs the task on the audio thread and returns when it is done.
    void run(const std::function<void()>& task);
    std::thread::id id() const { return worker.get_id(); }

private:
    void loop();

    std::mutex mutex;
    std::condition_variable wake;
    const std::function<void()>* pending = nullptr;
    bool finished = false;
    bool stopping = false;
    std::thread worker;
};

}  // namespace claptest
