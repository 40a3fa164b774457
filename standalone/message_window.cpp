/*
 * Shows a message in a plain X11 window with a Close button, and blocks until Close, Escape,
 * Return or the window manager's close ends it, or `stop` is set. The text is wrapped once and
 * redrawn in full after each series of exposures. The loop waits on the display connection for at
 * most kPollMs at a time, so a set `stop` is seen within that time. The function returns false
 * only when no display can be opened.
 */
#include "standalone/message_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "tarnwell_identity.h"

namespace {

constexpr char kTitle[] = TARNWELL_NAME;
constexpr char kClose[] = "Close";
// kMargin is both the left edge of the text and the space above its first line; kLineHeight is the
// step between baselines.
constexpr int kMargin = 16, kLineHeight = 16;
// Characters in a line of the core "fixed" font across the window.
constexpr std::size_t kLineCharacters = 70;
// The longest wait between two checks of `stop`.
constexpr int kPollMs = 100;

using L = MessageWindowLayout;

// The message broken into lines at spaces.
std::vector<std::string> wrap(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        // Words are split at single spaces; two spaces in a row yield an empty word.
        auto end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        // Breaks before a word that would pass the limit. For example, a 65-character line and a
        // 5-character word give 71, so the word starts a new line; a word longer than the limit
        // stays whole on its own line.
        if (!line.empty() && line.size() + 1 + word.size() > kLineCharacters) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // After the last word, end equals the text's size, so start moves past it and the loop
        // stops.
        start = end + 1;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

void draw(Display* display, Window window, GC gc, const std::vector<std::string>& lines)
{
    const int screen = DefaultScreen(display);
    XSetForeground(display, gc, WhitePixel(display, screen));
    XFillRectangle(display, window, gc, 0, 0, L::kWidth, L::kHeight);
    XSetForeground(display, gc, BlackPixel(display, screen));
    // The first baseline lies at 16 + 8 = 24, and the next ones at 40, 56 and so on.
    int y = kMargin + kLineHeight / 2;
    for (const std::string& line : lines) {
        XDrawString(display, window, gc, kMargin, y, line.c_str(), static_cast<int>(line.size()));
        y += kLineHeight;
    }
    XDrawRectangle(display, window, gc, L::kButtonLeft, L::kButtonTop, L::kButtonWidth, L::kButtonHeight);
    // Places "Close" near the button's centre with fixed offsets.
    XDrawString(display, window, gc, L::kButtonLeft + L::kButtonWidth / 2 - 15,
                L::kButtonTop + L::kButtonHeight / 2 + 4, kClose, static_cast<int>(std::strlen(kClose)));
    XFlush(display);
}

bool onButton(int x, int y)
{
    // Half-open bounds: a click on the right or bottom edge line misses the button.
    return x >= L::kButtonLeft && x < L::kButtonLeft + L::kButtonWidth && y >= L::kButtonTop &&
           y < L::kButtonTop + L::kButtonHeight;
}

}  // namespace

bool showMessageWindow(const std::string& message, const volatile std::sig_atomic_t& stop)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, L::kWidth, L::kHeight, 0,
                                              BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, kTitle);
    // With format 32, Xlib reads each item as a long, which is why the pid is held in one.
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XClassHint classHint{const_cast<char*>(TARNWELL_PROGRAM), const_cast<char*>(kTitle)};
    XSetClassHint(display, window, &classHint);
    // Asks the window manager to send a ClientMessage on close instead of killing the connection.
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XSelectInput(display, window, ExposureMask | ButtonPressMask | KeyPressMask);
    XMapWindow(display, window);
    GC gc = XCreateGC(display, window, 0, nullptr);
    const std::vector<std::string> lines = wrap(message);

    bool closing = false;
    pollfd watched{ConnectionNumber(display), POLLIN, 0};
    while (!closing && !stop) {
        // XPending also flushes; when nothing is queued, poll waits for input or the timeout, and
        // the loop then rechecks `stop`.
        if (XPending(display) == 0) {
            poll(&watched, 1, kPollMs);
            continue;
        }
        XEvent e;
        XNextEvent(display, &e);
        // Only the last exposure of a series redraws, and it repaints the whole window.
        if (e.type == Expose && e.xexpose.count == 0)
            draw(display, window, gc, lines);
        else if (e.type == ButtonPress)
            closing = onButton(e.xbutton.x, e.xbutton.y);
        else if (e.type == KeyPress) {
            // Index 0 takes the unshifted keysym, so modifiers do not change the match.
            const KeySym key = XLookupKeysym(&e.xkey, 0);
            closing = key == XK_Escape || key == XK_Return;
        } else if (e.type == ClientMessage)
            closing = static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow;
    }
    // The GC and window are freed before the display that owns them is closed.
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    // True whichever way the window ended, including through `stop`.
    return true;
}
