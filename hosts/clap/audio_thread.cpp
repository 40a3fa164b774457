/*
 * Runs each task on one worker thread while the caller blocks, so tasks never overlap. run and
 * loop hand the task over through pending and finished under one mutex and one condition variable,
 * and the destructor sets stopping and joins the worker.
 */
#include "hosts/clap/audio_thread.h"

namespace claptest {

AudioThread::AudioThread() : worker([this] { loop(); }) { }

AudioThread::~AudioThread()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

void AudioThread::run(const std::function<void()>& task)
{
    std::unique_lock<std::mutex> lock(mutex);
    pending = &task;
    finished = false;
    wake.notify_all();
    // Both threads share one condition variable and notify_all, so each side waits on its own
    // predicate rather than on being woken.
    wake.wait(lock, [this] { return finished; });
}

void AudioThread::loop()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || pending; });
        if (stopping)
            return;
        const std::function<void()>* task = pending;
        pending = nullptr;
        lock.unlock();
        (*task)();
        lock.lock();
        finished = true;
        wake.notify_all();
    }
}

}  // namespace claptest
