#include "vst3/view.h"

#include <cstring>
#include <memory>
#include <new>

#include "editor/panel_host.h"
#include "editor/tarnwell_editor.h"
#include "toolkit/cframe.h"
#if defined(_WIN32)
#include "toolkit/platform_window.h"
#include "toolkit/window_timer.h"
#endif
#include "vst3/controller.h"
#include "vst3/object.h"
#include "vst3/vst3_view.h"

namespace vst3 {

namespace {

// The panel's idle: the host's values, the window's events and the meters,
// about 30 times a second.
constexpr TimerInterval kIdleMs = 33;

// The window the host hands over. Linux hosts idle the view through their run
// loop; Windows hosts have none, and the panel's window carries the timer.
#if defined(_WIN32)
constexpr const char* kPlatformType = kPlatformTypeHWND;
#else
constexpr const char* kPlatformType = kPlatformTypeX11EmbedWindowID;
#endif

class View final : public Object<View, IPlugView, IPlugViewContentScaleSupport, ITimerHandler>, PanelHost {
public:
    explicit View(Controller& owner) : controller(owner), editor(*this) { controller.addRef(); }
    ~View()
    {
        removed();
        controller.release();
    }

    tresult VST3_API isPlatformTypeSupported(FIDString type) override
    {
        return type && std::strcmp(type, kPlatformType) == 0 ? kResultTrue : kResultFalse;
    }

    tresult VST3_API attached(void* parent, FIDString type) override
    {
        if (!parent || isPlatformTypeSupported(type) != kResultTrue)
            return kResultFalse;
        if (editor.isOpen())
            return kResultFalse;
        if (!editor.open(parent))
            return kResultFalse;
        for (int index = 0; index < kNumParams; ++index)
            shown[index] = getParameter(index);
        startIdle();
        return kResultOk;
    }

    tresult VST3_API removed() override
    {
        stopIdle();
        if (editor.isOpen())
            editor.close();
        return kResultOk;
    }

    tresult VST3_API onWheel(float) override { return kResultFalse; }
    tresult VST3_API onKeyDown(char16, int16, int16) override { return kResultFalse; }
    tresult VST3_API onKeyUp(char16, int16, int16) override { return kResultFalse; }

    tresult VST3_API getSize(ViewRect* size) override
    {
        if (!size)
            return kInvalidArgument;
        *size = currentSize();
        return kResultOk;
    }

    // The size is fixed for a scale: whatever the host offers, it is ours.
    tresult VST3_API onSize(ViewRect* newSize) override { return newSize ? kResultOk : kInvalidArgument; }
    tresult VST3_API onFocus(TBool) override { return kResultOk; }

    tresult VST3_API setFrame(IPlugFrame* newFrame) override
    {
        frame = newFrame;
        return kResultOk;
    }

    tresult VST3_API canResize() override { return kResultFalse; }

    tresult VST3_API checkSizeConstraint(ViewRect* rect) override
    {
        if (!rect)
            return kInvalidArgument;
        *rect = currentSize();
        return kResultOk;
    }

    // The host's scale comes before the desktop's; from 1.5 on the panel is
    // drawn from the 2x artwork.
    tresult VST3_API setContentScaleFactor(float factor) override
    {
        if (!(factor > 0.0f))
            return kInvalidArgument;
        const ViewRect before = currentSize();
        editor.setScaleFactor(factor);
        ViewRect after = currentSize();
        if (frame && editor.isOpen() && std::memcmp(&before, &after, sizeof after) != 0)
            frame->resizeView(this, &after);
        return kResultTrue;
    }

    // Values the host set since the last tick reach the controls, then the
    // panel takes its X events and redraws.
    void VST3_API onTimer() override
    {
        for (int index = 0; index < kNumParams; ++index) {
            const float value = getParameter(index);
            if (value != shown[index]) {
                shown[index] = value;
                editor.setParameter(index, value);
            }
        }
        editor.idle();
    }

private:
    void startIdle();
    void stopIdle();

    ViewRect currentSize()
    {
        const CRect rect = editor.getRect();
        return {0, 0, rect.width(), rect.height()};
    }

    // PanelHost: the controller's values; the user's changes go to the host
    // as gestures, which passes them on to the processor.
    float getParameter(int index) override { return static_cast<float>(controller.getParamNormalized(index)); }
    void setParameter(int index, float value) override { controller.performEditFromPanel(index, value); }
    void beginEdit(int index) override { controller.gestureFromPanel(index, true); }
    void endEdit(int index) override { controller.gestureFromPanel(index, false); }
    Readout readout() override { return controller.readout(); }

    Controller& controller;
    TarnwellEditor editor;
    IPlugFrame* frame = nullptr;
    float shown[kNumParams] = {};  // the values the controls were given
    IRunLoop* runLoop = nullptr;   // Linux: the host's, which idles the view
#if defined(_WIN32)
    std::unique_ptr<WindowTimer> windowTimer;  // Windows: the idle's timer
#endif
};

#if defined(_WIN32)
void View::startIdle()
{
    const PlatformWindow* window = editor.getFrame() ? editor.getFrame()->getPlatformWindow() : nullptr;
    if (window)
        windowTimer.reset(new (std::nothrow) WindowTimer(
            window->nativeHandle(), kIdleMs, [](void* view) { static_cast<View*>(view)->onTimer(); }, this));
}

// Before the window goes, which the timer lives on.
void View::stopIdle()
{
    windowTimer.reset();
}
#else
void View::startIdle()
{
    if (frame)
        runLoop = queryAs<IRunLoop>(frame);
    if (runLoop && runLoop->registerTimer(this, kIdleMs) != kResultOk) {
        runLoop->release();
        runLoop = nullptr;
    }
}

void View::stopIdle()
{
    if (runLoop) {
        runLoop->unregisterTimer(this);
        runLoop->release();
        runLoop = nullptr;
    }
}
#endif

}  // namespace

IPlugView* createPanelView(Controller& controller)
{
    auto* view = new (std::nothrow) View(controller);
    return view ? static_cast<IPlugView*>(view) : nullptr;
}

}  // namespace vst3
