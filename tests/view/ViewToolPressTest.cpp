// Real mouse events on a drawing view with the program's own line tools:
// the press reaches the tool through the view's dispatch, and the tool's
// tracking loop takes the rest of the gesture.

#include "ViewMouseTestSupport.h"

#include "ids/CommandIds.h"
#include "model/VQLineShape.h"
#include "support/ViewCommandRoute.h"
#include "undo/UndoHistory.h"

#include <QTest>

namespace {

class ViewToolPress : public MouseFixture {
public:
    void SetUp() override
    {
        MouseFixture::SetUp();
        MakeInchDrawing(m_doc);
        m_doc.GetActiveLayer()->m_gridIndex = 5;   // a quarter inch
        ShowScripted();
        m_view->SetToolRunner(nullptr);
        View().m_pSource = &m_script;
    }
    void TearDown() override
    {
        // The script is a member of this class and is destroyed before the base fixture's members,
        // so the pointer to it is cleared first.
        View().m_pSource = nullptr;
        MouseFixture::TearDown();
    }
    // ClientOf is protected in ViewFixture; the gesture lambdas reach the fixture from outside and
    // need a public way to it.
    POINT ClientAt(double x, double y) const { return ClientOf(x, y); }
    QPoint At(double x, double y) const
    {
        const POINT p = ClientOf(x, y);
        return QPoint(p.x, p.y);
    }
    // The tracking loop runs inside this call and takes its events from m_script, so the moves and
    // the release must be queued before the press.
    void Press(double x, double y) { QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, At(x, y)); }
    void MoveTo(double x, double y)
    {
        const POINT p = ClientOf(x, y);
        m_script.Add(TrackEvent::Move(p.x, p.y, MK_LBUTTON), 20);
    }
    void ReleaseAt(double x, double y)
    {
        const POINT p = ClientOf(x, y);
        m_script.Add(TrackEvent::Release(MK_LBUTTON, p.x, p.y), 20);
    }
    int Lines() const
    {
        int count = 0;
        for (const CVQShape* shape : m_doc.GetActiveLayer()->m_shapes)
            count += shape->IsKindOf(RUNTIME_CLASS(CVQLineShape)) ? 1 : 0;
        return count;
    }

    // Declared before the script, which is built with a reference to it.
    ManualTrackClock m_clock{1000};
    ScriptedTrackSource m_script{m_clock};
};

TEST_F(ViewToolPress, PressMoveAndReleaseDrawOneLineAndKeepTheTool)
{
    SendCommand(*m_view, kToolLine);
    MoveTo(200, 150);
    ReleaseAt(200, 150);
    Press(100, 100);
    ASSERT_EQ(Lines(), 1);
    const auto* line = static_cast<const CVQLineShape*>(m_doc.GetActiveLayer()->m_shapes[0]);
    // The quarter-inch grid is 18 points, and both ends snap to its nearest crossing: 100 / 18 =
    // 5.6 gives 6 * 18 = 108, 200 gives 11 * 18 = 198 and 150 gives 8 * 18 = 144.
    EXPECT_EQ(line->GetShapePoint(0), (LongPoint{Pt(108), Pt(108)}));
    EXPECT_EQ(line->GetShapePoint(1), (LongPoint{Pt(198), Pt(144)}));
    EXPECT_EQ(m_view->GetSelection(), std::vector<CVQShape*>{m_doc.GetActiveLayer()->m_shapes[0]});
    ASSERT_EQ(m_view->UndoHistory().GetUndoCount(), 1);
    EXPECT_EQ(m_view->UndoHistory().GetUndoItem(0).m_actionStringId, 505);
    EXPECT_EQ(m_view->CurrentTool(), 41004u);
}

TEST_F(ViewToolPress, EscARightPressOrNoDragDrawNothingAndReturnToTheArrow)
{
    // Lambdas without captures convert to the plain function pointer, so the fixture is passed in
    // as an argument.
    struct Gesture {
        const char* name;
        void (*script)(ViewToolPress&);
    };
    const Gesture gestures[] = {
        {"Esc",
         [](ViewToolPress& t) {
             t.MoveTo(200, 150);
             t.m_script.Add(TrackEvent::Key(VK_ESCAPE, true), 20);
         }},
        {"right press",
         [](ViewToolPress& t) {
             t.MoveTo(200, 150);
             const POINT p = t.ClientAt(200, 150);
             t.m_script.Add(TrackEvent::Press(MK_RBUTTON, p.x, p.y, MK_LBUTTON | MK_RBUTTON), 20);
         }},
        {"no drag", [](ViewToolPress& t) { t.ReleaseAt(100, 100); }},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        // Each gesture ends with the arrow as the current tool, so the line tool is chosen again
        // on every pass.
        SendCommand(*m_view, kToolLine);
        g.script(*this);
        Press(100, 100);
        EXPECT_EQ(Lines(), 0);
        EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
        EXPECT_EQ(m_view->CurrentTool(), 41000u);
        // The Esc gesture queues a key press without a release; the reset keeps a held key out of
        // the next pass.
        KeyState().Reset();
    }
}

}  // namespace
