// The toolkit's X requests with their errors caught. Xlib hands every X error
// of the process to one handler, whose default prints and ends the process;
// when a host destroys its window before closing the panel, the panel's window
// goes with it and the panel's next request fails (BadWindow, BadDrawable).
//
// The handler is the toolkit's only while it runs its own requests: the trap
// installs it, runs them, waits for the server's answer to each (XSync), and
// puts back the handler it found. Errors of other connections meanwhile go on
// to that handler, so the host's own handling stays in force, and outside the
// toolkit's calls the host's handler is the only one. One trap at a time in
// the process: the handler is one variable for every thread.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

void beginErrorTrap(Display* display);
// Waits for the server to handle every request made so far; whether any of
// the display's requests since the trap began failed.
bool endErrorTrap(Display* display);

// Runs requests() on the display; true when none of them failed.
template <typename Requests> bool withErrorsTrapped(Display* display, Requests requests)
{
    beginErrorTrap(display);
    requests();
    return !endErrorTrap(display);
}

}  // namespace x11
