// What a toolkit editor needs of whoever hosts it, whatever the plug-in
// format: the user's gestures, the host kept serviced while a control tracks
// the mouse, and the window's new size after a change of scale. Called on the
// user-interface thread only.
#pragma once

class EditorHost {
public:
    // A gesture's start and end on the control tagged index (press to
    // release, a wheel step, a toggle).
    virtual void beginEdit(int index) = 0;
    virtual void endEdit(int index) = 0;
    // Lets the host do its own idle work while a control holds the mouse;
    // nothing where the host needs none.
    virtual void masterIdle() { }
    // The open panel took a new scale: the host's window should take this
    // size, in window pixels. Nothing where the host resizes by itself.
    virtual void sizeWindow(int /*width*/, int /*height*/) { }

protected:
    ~EditorHost() = default;
};
