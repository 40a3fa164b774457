// The thread each of the plug-in's functions must be called on, as the format
// defines it (clap/abi/). In debug builds (TARNWELL_CHECK_THREADS) each
// function of the vtables checks, through the host's thread-check where it
// offers one, that the host keeps to it, and stops the process naming the
// function where it does not. In other builds onThread<thread, f> is f itself.
#pragma once

#include "clap/abi/core.h"

enum class ClapThread {
    main,
    audio,
    mainOrAudio,
    // params.flush: the audio thread while active, the main thread otherwise.
    audioWhileActive,
};

#if defined(TARNWELL_CHECK_THREADS)

// Stops the process unless the host says the calling thread is the one asked
// for, or cannot say (no thread-check, or before init).
void requireThread(const clap_plugin* plugin, ClapThread thread, const char* function);

template <ClapThread thread, auto function> struct CheckedOnThread;

template <ClapThread thread, class Result, class... Arguments, Result (*function)(const clap_plugin*, Arguments...)>
struct CheckedOnThread<thread, function> {
    static Result call(const clap_plugin* plugin, Arguments... arguments)
    {
        requireThread(plugin, thread, __PRETTY_FUNCTION__);
        return function(plugin, arguments...);
    }
};

template <ClapThread thread, auto function> inline constexpr auto onThread = &CheckedOnThread<thread, function>::call;

#else

template <ClapThread thread, auto function> inline constexpr auto onThread = function;

#endif
