/*
 * In builds with TARNWELL_CHECK_THREADS, asks the host's thread-check extension whether the caller
 * is on the thread a function requires. Without that extension the check passes. On a mismatch it
 * prints the function's name to stderr and aborts.
 */
#include "clap/thread_check.h"

#if defined(TARNWELL_CHECK_THREADS)

#include <cstdio>
#include <cstdlib>

#include "clap/plugin.h"

void requireThread(const clap_plugin* plugin, ClapThread thread, const char* function)
{
    const TarnwellClap& self = TarnwellClap::of(plugin);
    const clap_host_thread_check* check = self.threadCheck;
    if (!check)
        return;
    const bool main = check->is_main_thread(self.host);
    const bool audio = check->is_audio_thread(self.host);
    bool kept = false;
    switch (thread) {
    case ClapThread::main:
        kept = main;
        break;
    case ClapThread::audio:
        kept = audio;
        break;
    case ClapThread::mainOrAudio:
        kept = main || audio;
        break;
    case ClapThread::audioWhileActive:
        // audioWhileActive expects the audio thread while active and the main thread otherwise.
        kept = self.active ? audio : main;
        break;
    }
    if (kept)
        return;
    std::fprintf(stderr, "Tarnwell: the host called %s on the wrong thread\n", function);
    std::abort();
}

#endif
