/*
 * Hosts the editor inside an X11 top-level window. open() connects to the display and installs an
 * I/O error handler that calls the hook set by whenDisplayLost. The constructor sets up a
 * fixed-size window with its class, pid, input hint and delete protocol, then maps and syncs it
 * before opening the editor inside. idle() drains the queued events, refreshes the title and
 * pushes engine values that changed into the editor; edits made in the editor reach the engine
 * through the PanelHost overrides. shown[] holds the last value each control was given, so each
 * change is sent once.
 */
#include "standalone/panel_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "editor/panel_host.h"
#include "editor/tarnwell_editor.h"
#include "engine/engine.h"
#include "tarnwell_identity.h"

namespace {

constexpr char kTitle[] = TARNWELL_NAME;
constexpr char kDefaultClient[] = TARNWELL_NAME;

// Global because Xlib's handler gets no user data; there is one for the process.
std::function<void()> displayLost;

// Xlib's own handler prints "X connection broken" and exits at once, with nothing saved.
int onDisplayLost(Display*)
{
    if (displayLost)
        displayLost();
    // Xlib ends the process once this handler returns, so the hook has to end it first.
    return 0;
}

// Keys that step through the programs: a step, or a program of its own for 0 to 9.
struct ProgramKey {
    KeySym key;
    int step;
};
constexpr ProgramKey kStepKeys[] = {
    {XK_Right, 1},    {XK_Up, 1},           {XK_Next, 1},     {XK_plus, 1},      {XK_KP_Add, 1}, {XK_KP_Right, 1},
    {XK_KP_Up, 1},    {XK_KP_Next, 1},      {XK_Left, -1},    {XK_Down, -1},     {XK_Prior, -1}, {XK_minus, -1},
    {XK_KP_Left, -1}, {XK_KP_Subtract, -1}, {XK_KP_Down, -1}, {XK_KP_Prior, -1},
};

// The program a key chooses from `current`, or -1 for a key that chooses none.
int programForKey(KeySym key, int current)
{
    // Digit keys choose a program directly: XK_7 chooses 7.
    if (key >= XK_0 && key <= XK_9)
        return static_cast<int>(key - XK_0);
    if (key >= XK_KP_0 && key <= XK_KP_9)
        return static_cast<int>(key - XK_KP_0);
    for (const ProgramKey& k : kStepKeys)
        if (k.key == key)
            return (current + k.step + kNumPrograms) % kNumPrograms;
    return -1;
}

class X11PanelWindow final : public PanelWindow, private PanelHost {
public:
    X11PanelWindow(Engine& e, Display* d, const std::string& c) : engine(e), display(d), client(c), editor(*this)
    {
        // The window takes its size from the editor's rectangle.
        const CRect rect = editor.getRect();
        const int width = rect.right - rect.left, height = rect.bottom - rect.top;
        const int screen = DefaultScreen(display);
        window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                     BlackPixel(display, screen), BlackPixel(display, screen));
        showTitle();
        // Whose window it is, for window managers (and the tests).
        const long pid = getpid();
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        XClassHint classHint{const_cast<char*>(TARNWELL_PROGRAM), const_cast<char*>(kTitle)};
        XSetClassHint(display, window, &classHint);
        // The panel has one size at its scale.
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
        // It takes keys: the window manager gives it the focus.
        XWMHints* wmHints = XAllocWMHints();
        wmHints->flags = InputHint;
        wmHints->input = True;
        XSetWMHints(display, window, wmHints);
        XFree(wmHints);
        // The panel's own window takes no keys: they come up to this one.
        XSelectInput(display, window, KeyPressMask);
        deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(display, window, &deleteWindow, 1);
        XMapWindow(display, window);
        // XSync makes the window exist on the server before the editor opens its own window inside
        // it.
        XSync(display, False);
        editor.open(reinterpret_cast<void*>(window));
        // Starting from the engine's values means the first idle sends nothing that has not
        // changed.
        for (int index = 0; index < kNumParams; ++index)
            shown[index] = engine.getParameter(index);
    }

    ~X11PanelWindow() override
    {
        // The editor's window goes before its parent, and the display opened in open() is closed
        // with the panel.
        if (editor.isOpen())
            editor.close();
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    void idle() override
    {
        // XPending never blocks, so idle() returns once the queue is empty.
        while (XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            // The close button only sets a flag; the owner reads closeRequested() and decides when
            // to quit.
            if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow)
                closing = true;
            if (e.type == KeyPress) {
                KeySym key = NoSymbol;
                char typed[8];
                // XLookupString gives the keysym as modified by Shift; the typed characters are
                // not used.
                XLookupString(&e.xkey, typed, sizeof typed, &key, nullptr);
                const int program = programForKey(key, engine.currentProgram());
                if (program >= 0)
                    engine.selectProgram(program);
            }
        }
        // A program chosen over MIDI or by a key shows in the title on the next idle; showTitle()
        // does nothing when the title is unchanged.
        showTitle();
        for (int index = 0; index < kNumParams; ++index) {
            const float value = engine.getParameter(index);
            // Values are compared exactly with the last ones sent, so only changes made elsewhere,
            // such as by MIDI or a program change, reach the editor.
            if (value != shown[index]) {
                shown[index] = value;
                editor.setParameter(index, value);
            }
        }
        editor.idle();
    }

    bool closeRequested() const override { return closing; }
    unsigned long windowId() const override { return window; }

private:
    // The title, when the program or its name changed.
    void showTitle()
    {
        char program[kProgramNameSize];
        engine.programName(engine.currentProgram(), program);
        const std::string title = windowTitle(client, program);
        if (title == shownTitle)
            return;
        shownTitle = title;
        // WM_NAME in the encoding the window manager reads, _NET_WM_NAME as UTF-8.
        char* text = const_cast<char*>(title.c_str());
        XTextProperty property{};
        // The conversion returns Success or a positive count of characters it could not convert;
        // both set WM_NAME.
        if (Xutf8TextListToTextProperty(display, &text, 1, XStdICCTextStyle, &property) >= Success) {
            XSetWMName(display, window, &property);
            XFree(property.value);
        }
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    }

    float getParameter(int index) override { return engine.getParameter(index); }
    void setParameter(int index, float value) override
    {
        // A value the engine refuses leaves shown[] and the control as they were.
        if (!engine.setParameter(index, value))
            return;
        // Recording the value keeps the next idle from sending it back to the editor.
        shown[index] = value;
        editor.setParameter(index, value);
    }
    // A standalone program has no host to tell of gestures.
    void beginEdit(int) override { }
    void endEdit(int) override { }
    Readout readout() override { return engine.readout(); }

    Engine& engine;
    Display* display;
    std::string client, shownTitle;
    Window window = 0;
    Atom deleteWindow = 0;
    bool closing = false;
    float shown[kNumParams] = {};
    TarnwellEditor editor;
};

}  // namespace

std::unique_ptr<PanelWindow> PanelWindow::open(Engine& engine, const std::string& client)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    // The handler is installed for the whole process before any window exists.
    XSetIOErrorHandler(onDisplayLost);
    return std::make_unique<X11PanelWindow>(engine, display, client);
}

void PanelWindow::whenDisplayLost(std::function<void()> ending)
{
    displayLost = std::move(ending);
}

std::string windowTitle(const std::string& client, const std::string& program)
{
    // With the default client the title is the name, a dash and the program; for client "verb2"
    // and program "Hall" it is the name, then " (verb2) — Hall".
    return std::string(kTitle) + (client == kDefaultClient ? "" : " (" + client + ")") + " \u2014 " + program;
}
