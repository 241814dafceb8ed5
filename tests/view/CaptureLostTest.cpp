// A drag that loses the mouse (another window takes it, the view loses the
// focus) ends as cancelled and takes its rubber band, marquee or dragged
// picture off the view's picture: a repaint only shows that picture again,
// so whatever a loop leaves there stays on the screen.

#include "tools/ToolTestSupport.h"

#include "ids/CommandIds.h"
#include "tools/ToolTable.h"
#include "support/ViewCommandRoute.h"
#include "undo/UndoHistory.h"

#include <functional>

namespace {

class CaptureLost : public ToolFixture {
public:
    // A press of the current tool at a drawing point, as the mouse gives
    // it; the script holds the rest.
    void Press(ScriptedTrackSource& script, double x, double y)
    {
        const POINT c = ClientOf(x, y);
        script.SetCursorPos(c);
        m_view->Services().UpdateCursorFeedback(c, false);
        m_view->OnLButtonDown(MK_LBUTTON, c);
    }
    void MoveTo(ScriptedTrackSource& script, double x, double y)
    {
        const POINT c = ClientOf(x, y);
        script.Add(TrackEvent::Move(c.x, c.y, MK_LBUTTON), 10);
    }
};

TEST_F(CaptureLost, TheFeedbackOfEveryDragIsTakenOffThePicture)
{
    struct Case {
        const char* name;
        UINT tool;
        // Selects what the drag needs before the press.
        std::function<void(CaptureLost&, CVQLineShape&)> prepare;
        double pressX, pressY;
    };
    const auto nothing = [](CaptureLost&, CVQLineShape&) {};
    const auto selectLine = [](CaptureLost& t, CVQLineShape& line) { t.m_view->Services().SelectShape(&line, false, false); };
    const Case cases[] = {
        {"line tool", kToolLine, nothing, 100, 100},
        {"rectangle tool", kToolRectangle, nothing, 100, 100},
        {"rounded rectangle tool", kToolFollowingRoundRect, nothing, 100, 100},
        {"ellipse tool", kToolEllipse, nothing, 100, 100},
        {"circle tool", kToolDiameterCircle, nothing, 100, 100},
        {"arc tool", kToolCentreArc, nothing, 100, 100},
        {"arrow tool, marquee", kToolArrow, nothing, 100, 100},
        {"marquee tool", kToolMarquee, nothing, 100, 100},
        {"arrow tool, moving the selection", kToolArrow, selectLine, 450, 400},
        {"arrow tool, dragging a handle", kToolArrow, selectLine, 500, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        m_view.reset();
        m_doc.DeleteAllLayers();
        SetUp();
        CVQLineShape* line = NewLine(400, 400, 500, 400);
        m_doc.AddShape(line);
        SendCommand(*m_view, c.tool);
        c.prepare(*this, *line);
        m_view->Services().EndCursorFeedback(false);
        m_view->UpdateWindow();
        const QImage before = DrawingPart(m_view->BackBuffer());

        // Two moves, then the script runs out: the source reports the
        // capture lost (and goes on doing so: a script of the case's own).
        ScriptedTrackSource script(m_clock);
        m_view->m_pScript = &script;
        MoveTo(script, c.pressX + 80, c.pressY + 60);
        MoveTo(script, c.pressX + 150, c.pressY + 90);
        std::vector<QImage> seen;
        m_view->m_onWait = [this, &seen] { seen.push_back(DrawingPart(m_view->BackBuffer())); };
        Press(script, c.pressX, c.pressY);
        m_view->m_onWait = nullptr;
        m_view->m_pScript = nullptr;
        ASSERT_TRUE(script.AtEnd());
        EXPECT_FALSE(m_view->IsRenderingHeld());
        // The feedback showed while the drag ran.
        ASSERT_FALSE(seen.empty());
        EXPECT_NE(seen.back(), before);

        // Nothing moved or was made; a marquee begun on empty space has
        // recorded its "Reselect" and nothing else.
        ASSERT_EQ(Layer().m_shapes.GetSize(), 1);
        EXPECT_EQ(Layer().m_shapes[0], line);
        EXPECT_EQ(line->m_ends[0], P(400, 400));
        EXPECT_EQ(line->m_ends[1], P(500, 400));
        for (int i = 0; i < m_view->UndoHistory().GetUndoCount(); ++i)
            EXPECT_EQ(m_view->UndoHistory().GetUndoItem(i).m_actionStringId, 504);
        EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());

        // Once the pointer's marks go, the picture is the drawing again.
        m_view->Services().EndCursorFeedback(false);
        m_view->UpdateWindow();
        EXPECT_EQ(DrawingPart(m_view->BackBuffer()), before);
    }
}

}  // namespace
