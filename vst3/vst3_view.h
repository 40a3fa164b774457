// VST 3 declarations of the editor view: the view and its size, the host's
// frame, content scaling, and Linux's run loop that gives a view its X events
// and timers on the host's user-interface thread.
#pragma once

#include "vst3/vst3_base.h"

namespace vst3 {

inline constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";
inline constexpr const char* kPlatformTypeHWND = "HWND";
inline constexpr const char* kEditorViewType = "editor";

struct ViewRect {
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
};
static_assert(sizeof(ViewRect) == 16 && alignof(ViewRect) == 4 && offsetof(ViewRect, right) == 8 &&
              offsetof(ViewRect, bottom) == 12);

struct IPlugFrame;

struct IPlugView : FUnknown {
    static constexpr Uid kIid = makeUid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
    // [main]
    virtual tresult VST3_API isPlatformTypeSupported(FIDString type) = 0;
    // [main]
    virtual tresult VST3_API attached(void* parent, FIDString type) = 0;
    // [main]
    virtual tresult VST3_API removed() = 0;
    // [main]
    virtual tresult VST3_API onWheel(float distance) = 0;
    // [main]
    virtual tresult VST3_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    // [main]
    virtual tresult VST3_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    // [main]
    virtual tresult VST3_API getSize(ViewRect* size) = 0;
    // [main]
    virtual tresult VST3_API onSize(ViewRect* newSize) = 0;
    // [main]
    virtual tresult VST3_API onFocus(TBool state) = 0;
    // [main]
    virtual tresult VST3_API setFrame(IPlugFrame* frame) = 0;
    // [main]
    virtual tresult VST3_API canResize() = 0;
    // [main]
    virtual tresult VST3_API checkSizeConstraint(ViewRect* rect) = 0;
};

struct IPlugFrame : FUnknown {
    static constexpr Uid kIid = makeUid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
    // [main]
    virtual tresult VST3_API resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

struct IPlugViewContentScaleSupport : FUnknown {
    static constexpr Uid kIid = makeUid(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
    // [main]
    virtual tresult VST3_API setContentScaleFactor(float factor) = 0;
};

// Linux: the host's run loop.
using TimerInterval = uint64;
using FileDescriptor = int;

struct IEventHandler : FUnknown {
    static constexpr Uid kIid = makeUid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
    // [main]
    virtual void VST3_API onFDIsSet(FileDescriptor fd) = 0;
};

struct ITimerHandler : FUnknown {
    static constexpr Uid kIid = makeUid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
    // [main]
    virtual void VST3_API onTimer() = 0;
};

struct IRunLoop : FUnknown {
    static constexpr Uid kIid = makeUid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
    // [main]
    virtual tresult VST3_API registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    // [main]
    virtual tresult VST3_API unregisterEventHandler(IEventHandler* handler) = 0;
    // [main]
    virtual tresult VST3_API registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    // [main]
    virtual tresult VST3_API unregisterTimer(ITimerHandler* handler) = 0;
};

}  // namespace vst3
