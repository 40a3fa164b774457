// The editor interface's defaults and its update handshake.
#include <gtest/gtest.h>

#include "tests/frame/test_effect.h"
#include "tests/host/test_host.h"

namespace {

// The base editor answers without acting. getRect hands back a null rect and also accepts a null
// argument. Both key handlers answer -1, onWheel reports false and the rest answer 0. Constructing
// it directly does not register it with the effect.
TEST(Editor, BaseOperationsGiveHarmlessAnswers)
{
    BareEffect effect(nullptr);
    AEffEditor editor(&effect);
    ERect dummy{};
    ERect* rect = &dummy;
    EXPECT_EQ(editor.getRect(&rect), 0);
    EXPECT_EQ(rect, nullptr);
    EXPECT_EQ(editor.getRect(nullptr), 0);
    VstKeyCode key{};
    EXPECT_EQ(editor.onKeyDown(key), -1);
    EXPECT_EQ(editor.onKeyUp(key), -1);
    EXPECT_EQ(editor.setKnobMode(2), 0);
    EXPECT_FALSE(editor.onWheel(1.0f));
    EXPECT_EQ(editor.mouse(1, 2), 0);
    EXPECT_EQ(editor.key(65), 0);
    int window = 0;
    EXPECT_EQ(editor.open(&window), 0);
    EXPECT_EQ(effect.storedEditor(), nullptr) << "AEffEditor itself does not register";
}

// postUpdate only raises a pending flag, so ten posts are collapsed. The next effEditIdle draws
// once and clears the flag, and a second idle with nothing pending draws nothing.
TEST(Editor, ManyPostUpdatesBeforeAnIdleGiveOneUpdate)
{
    BareEffect effect(nullptr);
    auto* editor = new TestEditor(&effect);
    EXPECT_FALSE(editor->pending());
    for (int i = 0; i < 10; ++i)
        editor->postUpdate();
    EXPECT_TRUE(editor->pending());
    EXPECT_EQ(editor->updates, 0) << "postUpdate never draws";

    testhost::dispatch(effect.getAeffect(), effEditIdle);
    EXPECT_EQ(editor->updates, 1);
    EXPECT_FALSE(editor->pending());

    testhost::dispatch(effect.getAeffect(), effEditIdle);
    EXPECT_EQ(editor->updates, 1);
}

// The editor is created with new and never deleted by the test. Leaving the effect's scope must
// raise the shared destroyed count by exactly one.
TEST(Editor, DestroyedWithItsEffect)
{
    const int before = testCounts().editorsDestroyed;
    {
        BareEffect effect(nullptr);
        new TestEditor(&effect);
    }
    EXPECT_EQ(testCounts().editorsDestroyed, before + 1);
}

}  // namespace
