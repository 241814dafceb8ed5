#pragma once
// What the drawing-tool tests share: a real drawing view whose mouse is a
// script (its picture held while the script plays, as the view holds it
// for its own input), a drawing without grid, object or angle snapping, and
// helpers that turn drawing points into the client pixels of the script.

#include "view/ViewTestSupport.h"

#include "model/VQCircle.h"
#include "model/VQLineShape.h"
#include "platform/KeyState.h"
#include "platform/ScriptedTrackSource.h"
#include "tools/Sketcher.h"
#include "tools/ToolMistakes.h"
#include "tools/ToolSketchers.h"

#include <QImage>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// Hands the test's script to a tracking loop as if it were the view's own
// input: the view's picture is only shown meanwhile. Each time the loop
// asks for more input the test may look at the view first.
class ScriptedViewSource : public TrackSource {
public:
    ScriptedViewSource(CSolvaneView& view, ScriptedTrackSource& script, const std::function<void()>& onWait)
        : m_view(view), m_script(script), m_onWait(onWait)
    {
        m_view.HoldRendering(true);
    }
    ~ScriptedViewSource() override
    {
        m_view.HoldRendering(false);
        m_view.update();
    }
    TrackEvent Next() override
    {
        if (m_onWait)
            m_onWait();
        return m_script.Next();
    }
    void Post(const TrackEvent& event) override { m_script.Post(event); }
    void StartTimer(UINT ms) override { m_script.StartTimer(ms); }
    void StopTimer() override { m_script.StopTimer(); }
    POINT CursorPos() const override { return m_script.CursorPos(); }
    const TrackClock& Clock() const override { return m_script.Clock(); }

private:
    CSolvaneView& m_view;
    ScriptedTrackSource& m_script;
    std::function<void()> m_onWait;
};

// The drawing view with a scripted mouse.
class ScriptedDrawingView : public CSolvaneView {
public:
    using CSolvaneView::CSolvaneView;

    std::unique_ptr<TrackSource> CaptureMouse() override
    {
        ++m_captures;
        if (!m_pScript)
            return CSolvaneView::CaptureMouse();
        return std::make_unique<ScriptedViewSource>(*this, *m_pScript, m_onWait);
    }
    // Keeps a copy of the picture each time the loop waits.
    void KeepPictures()
    {
        m_onWait = [this] { m_pictures.push_back(BackBuffer().copy()); };
    }

    ScriptedTrackSource* m_pScript = nullptr;
    int m_captures = 0;
    std::function<void()> m_onWait;
    std::vector<QImage> m_pictures;
};

// Records the wrong clicks a tool reports.
class RecordedMistakes : public IToolMistakes {
public:
    void CountMistake(UINT messageId) override { counted.push_back(messageId); }
    void ResetMistakes() override { ++resets; }

    std::vector<UINT> counted;
    int resets = 0;
};

inline LongPoint P(double x, double y)
{
    return LongPoint{Pt(x), Pt(y)};
}

// A circle about the centre through the point on it to its right.
inline CVQCircle* NewCircle(double cx, double cy, double r)
{
    auto* c = new CVQCircle(CVQCircle::kCentreRadius);
    c->SetShapePoint(0, P(cx, cy));
    c->SetShapePoint(1, P(cx + r, cy));
    c->UpdateExtents();
    return c;
}

inline CVQLineShape* NewLine(double x1, double y1, double x2, double y2)
{
    auto* line = new CVQLineShape(P(x1, y1), P(x2, y2), 0);
    line->UpdateExtents();
    return line;
}

// The distance between two points in drawing units.
inline double Distance(const LongPoint& a, const LongPoint& b)
{
    return std::hypot((double(a.x) - b.x) / 65536.0, (double(a.y) - b.y) / 65536.0);
}

// A view of an inch drawing of 4 x 4 pages at 1:1, shown at 800 x 600,
// with no grid, no object snapping and no angle snap; the script on a
// manual clock.
class ToolFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        SetInterfaceLanguage(UiLanguage::English);
        KeyState().Reset();
        MakeInchDrawing(m_doc, m_pagesAcross, m_pagesDown);
        m_doc.SetSnapToObject(0);
        AngleSnapList snap = m_doc.AngleSnap();
        snap.SetDivisions(0);
        m_doc.SetAngleSnap(snap);
        m_doc.GetActiveLayer()->m_gridIndex = 0;
        m_view = std::make_unique<ScriptedDrawingView>(&m_doc);
        m_view->resize(800, 600);
        m_view->show();
        m_view->OnInitialUpdate();
        m_view->SetGridForLayer(0);
        m_view->SetClock(m_clock);
        m_view->UpdateWindow();
        m_view->m_pScript = &m_script;
    }
    void TearDown() override { KeyState().Reset(); }

    // The client pixel of a drawing point.
    POINT ClientOf(double x, double y) const
    {
        POINT p;
        m_view->Services().GetMapper().LPtoDPPoint(p, P(x, y));
        const POINT o = m_view->Services().GetScrollOrigin(true);
        return POINT{p.x - o.x, p.y - o.y};
    }
    // Script steps at drawing points.
    void MoveTo(double x, double y, UINT keyFlags = 0, bool alt = false)
    {
        const POINT c = ClientOf(x, y);
        TrackEvent e = TrackEvent::Move(c.x, c.y, keyFlags);
        e.alt = alt;
        m_script.Add(e, 10);
    }
    void PressAt(double x, double y, UINT button = MK_LBUTTON)
    {
        const POINT c = ClientOf(x, y);
        m_script.Add(TrackEvent::Press(button, c.x, c.y), 10);
    }
    void ReleaseAt(double x, double y, UINT button = MK_LBUTTON)
    {
        const POINT c = ClientOf(x, y);
        m_script.Add(TrackEvent::Release(button, c.x, c.y), 10);
    }
    void Key(UINT vk, bool down) { m_script.Add(TrackEvent::Key(vk, down), 10); }

    // Runs the tool from a press at the drawing point, as the view does:
    // the pointer's feedback already showing, the feedback clipped to the
    // drawing area.
    bool Run(UINT tool, double x, double y, const ToolTarget& target = {}, int flags = 0)
    {
        const POINT c = ClientOf(x, y);
        m_script.SetCursorPos(c);
        m_view->Services().UpdateCursorFeedback(c, false);
        m_hintsBefore = m_view->GetCursorReadout().hintShowCount;
        m_guidesBefore = m_view->GetCursorReadout().guideShowCount;
        const POINT o = m_view->Services().GetScrollOrigin(true);
        const RECT clip = m_view->Services().GetDrawingAreaRect();
        return RunSketcherTool(tool, *m_view, target, POINT{c.x + o.x, c.y + o.y}, &clip, flags);
    }
    // The part of a picture inside the drawing area: the pointer's marks in
    // the rulers follow the pointer and are left out.
    QImage DrawingPart(const QImage& picture) const
    {
        const RECT area = m_view->Services().GetDrawingAreaRect();
        return picture.copy(area.left, area.top, area.right - area.left, area.bottom - area.top);
    }
    // The hint and guides are shown and hidden in pairs.
    void ExpectAidsBalanced() const
    {
        EXPECT_EQ(m_view->GetCursorReadout().hintShowCount, m_hintsBefore);
        EXPECT_EQ(m_view->GetCursorReadout().guideShowCount, m_guidesBefore);
    }

    CLayer& Layer() { return *m_doc.GetActiveLayer(); }
    // Takes an object out of the selection and the drawing.
    void Remove(CVQShape* shape)
    {
        m_view->Services().DeselectShape(shape, true);
        m_doc.DeleteShape(shape);
    }
    void RemoveAll()
    {
        for (CVQShape* s : std::vector<CVQShape*>(Layer().m_shapes.begin(), Layer().m_shapes.end()))
            Remove(s);
    }
    CVQLineShape* OnlyLine()
    {
        if (Layer().m_shapes.GetSize() != 1)
            return nullptr;
        return dynamic_cast<CVQLineShape*>(Layer().m_shapes[0]);
    }

    int m_pagesAcross = 4;
    int m_pagesDown = 4;
    CSolvaneDoc m_doc;
    ManualTrackClock m_clock{1000};
    ScriptedTrackSource m_script{m_clock};
    std::unique_ptr<ScriptedDrawingView> m_view;
    int m_hintsBefore = 0;
    int m_guidesBefore = 0;
};
