// The back buffer of a window follows its size through any sequence of
// resizes, paints, feedback drawn before a paint and scrolls: what the window
// shows is rendered whole, at the size it has, never a white or stale part.

#include "platform/BackBufferWnd.h"
#include "platform/DC.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The colour a window of this size renders everywhere: a rendering at any
// other size shows as another colour.
COLORREF ColourFor(int width, int height)
{
    return RGB(width % 251, height % 241, 0x40);
}

QRgb AsPixel(COLORREF colour)
{
    return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

class Plain : public CBackBufferWnd {
public:
    int m_renders = 0;

protected:
    void OnPaint(CDC& dc) override
    {
        ++m_renders;
        dc.FillSolidRect(GetClientRect(), ColourFor(width(), height()));
    }
};

// Keeps its picture (the window's size in colour) under an overlay of one
// black pixel at the top left.
class Kept : public Plain {
public:
    Kept() { KeepPicture(true); }

protected:
    void OnPaintPicture(CDC& dc) override { Plain::OnPaint(dc); }
    void OnPaintOverlay(CDC& dc) override { dc.SetPixel(0, 0, RGB(0, 0, 0)); }
};

// Counts the pixels of the image that are not what a window of its size
// renders (the overlay's pixel aside).
int WrongPixels(const QImage& image, bool overlay)
{
    const QRgb expected = AsPixel(ColourFor(image.width(), image.height()));
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb want = overlay && x == 0 && y == 0 ? qRgb(0, 0, 0) : expected;
            if ((image.pixel(x, y) & 0xFFFFFFu) != (want & 0xFFFFFFu))
                ++wrong;
        }
    }
    return wrong;
}

enum class Step { Resize, Events, AskBuffer, Scroll, Hide, Show };

struct Action {
    Step step;
    int width = 0;
    int height = 0;
};

Action Resize(int w, int h)
{
    return {Step::Resize, w, h};
}

const Action kEvents{Step::Events};
const Action kAskBuffer{Step::AskBuffer};
const Action kScroll{Step::Scroll};
const Action kHide{Step::Hide};
const Action kShow{Step::Show};

struct Case {
    const char* name;
    std::vector<Action> actions;
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases{
        // A window laid out several times before it is first shown.
        {"laid out wide then narrow before the first paint",
         {Resize(160, 90), Resize(128, 90), Resize(128, 70), kShow, kEvents}},
        {"shown, then resized several times between two paints",
         {Resize(100, 60), kShow, kEvents, Resize(140, 80), Resize(90, 50), Resize(120, 70), kEvents}},
        // Feedback drawn before the first paint needs a buffer of the size
        // the window has; the paint then renders all of it.
        {"the buffer asked for before the paint",
         {Resize(100, 60), kShow, kEvents, Resize(130, 75), kAskBuffer, kEvents}},
        {"asked for, then resized again",
         {Resize(100, 60), kShow, kEvents, Resize(130, 75), kAskBuffer, Resize(70, 40), kEvents}},
        // Scrolling a buffer that was not made yet moves nothing and leaves
        // nothing unrendered.
        {"scrolled before the paint", {Resize(100, 60), kShow, kEvents, Resize(110, 66), kScroll, kEvents}},
        {"scrolled after the buffer was asked for",
         {Resize(100, 60), kShow, kEvents, Resize(110, 66), kAskBuffer, kScroll, kEvents}},
        // Back to the size of the buffer that was made: it is made again.
        {"resized away and back", {Resize(100, 60), kShow, kEvents, Resize(50, 30), Resize(100, 60), kEvents}},
        {"resized while hidden", {Resize(100, 60), kShow, kEvents, kHide, Resize(80, 45), Resize(90, 45), kShow, kEvents}},
    };
    return cases;
}

template <class Window>
void Run(Window& window, const std::vector<Action>& actions)
{
    for (const Action& a : actions) {
        switch (a.step) {
        case Step::Resize:
            window.resize(a.width, a.height);
            break;
        case Step::Events:
            QCoreApplication::processEvents();
            break;
        case Step::AskBuffer: {
            const QImage& buffer = window.BackBuffer();
            EXPECT_EQ(buffer.size(), window.size());
            // Not rendered yet: white, and all of it waits for the paint.
            EXPECT_EQ(buffer.pixel(buffer.width() - 1, buffer.height() - 1) & 0xFFFFFFu, 0xFFFFFFu);
            EXPECT_TRUE(window.IsInvalid(0, 0));
            EXPECT_TRUE(window.IsInvalid(window.width() - 1, window.height() - 1));
            break;
        }
        case Step::Scroll: {
            const RECT all = window.GetClientRect();
            window.ScrollWindow(7, -5, all, all);
            break;
        }
        case Step::Hide:
            window.hide();
            break;
        case Step::Show:
            window.show();
            break;
        }
    }
}

template <class Window>
void CheckEveryCase(bool overlay)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Window window;
        Run(window, c.actions);
        // The buffer as it stands after the paints, and what the window
        // shows (grab paints it as the screen would).
        EXPECT_EQ(window.BackBuffer().size(), window.size());
        EXPECT_EQ(WrongPixels(window.BackBuffer(), overlay), 0);
        EXPECT_FALSE(window.HasInvalidArea());
        EXPECT_EQ(WrongPixels(window.grab().toImage(), overlay), 0);
    }
}

TEST(BackBufferWnd, FollowsTheWindowsSize)
{
    CheckEveryCase<Plain>(false);
}

TEST(BackBufferWnd, KeptPictureFollowsTheWindowsSize)
{
    CheckEveryCase<Kept>(true);
}

// Resizes that no paint sees leave no rendering behind: the window renders
// once, at the size it is shown at.
TEST(BackBufferWnd, RendersOnceForResizesBeforeAPaint)
{
    Plain window;
    window.resize(100, 60);
    window.show();
    QCoreApplication::processEvents();
    const int before = window.m_renders;
    for (int w = 200; w >= 120; w -= 20)
        window.resize(w, 80);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.m_renders, before + 1);
    EXPECT_EQ(WrongPixels(window.BackBuffer(), false), 0);
}

}  // namespace
