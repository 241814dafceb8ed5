/*
 * Collects a path of points as the mouse moves and keeps its picture current one segment at a
 * time. ClassifyEvent turns a message into a step and stores it in m_event, which Erase reads
 * before AddPoint or Update changes the path and Draw shows the result. m_n is the index of the
 * last point, not a count, so the path runs from m_points[0] to m_points[m_n]. Drawing a segment a
 * second time takes it off, so m_wholeErased, m_backStep and m_drawnOrigin have to match what is
 * on the picture.
 */
#include "tools/FreehandSketcher.h"

#include "model/VQPolygonShape.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"

#include <cstdlib>

void CFreehandSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    m_points[0] = start;
    m_n = 0;
    m_backStep = 0;
    m_wholeErased = true;
}

// Returns at once unless Shift mode is on, so plain moves, Cancel and Complete can all call it and
// the guides and hint are restored just once.
void CFreehandSketcher::LeaveShiftMode()
{
    if (!m_shiftMode)
        return;
    m_pView->ShowCursorGuides(true, true);
    m_pView->ShowCursorHint(true);
    m_shiftMode = 0;
}

SketchEvent CFreehandSketcher::ClassifyEvent()
{
    SketchEvent what = SketchEvent::Ignore;
    switch (m_msg.message) {
    case WM_MOUSEMOVE:
    case WM_KEYDOWN:
        // With only the start point there is no segment whose end could move, so the first step
        // adds a point whatever keys are held.
        if (m_n == 0) {
            what = SketchEvent::AddPoint;
        } else if (!KeyState().IsDown(VK_SHIFT)) {
            LeaveShiftMode();
            what = KeyState().IsDown(VK_MENU) ? SketchEvent::Update : SketchEvent::AddPoint;
        } else {
            // The flag hides the hint and guides once, on entering the mode, and not again at each
            // move.
            if (!m_shiftMode) {
                m_pView->ShowCursorHint(false);
                m_pView->ShowCursorGuides(false, true);
                m_shiftMode = 1;
            }
            what = SketchEvent::Update;
        }
        break;
    case WM_KEYUP:
        what = SketchEvent::Update;
        break;
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        what = SketchEvent::Complete;
        break;
    case WM_RBUTTONDOWN:
        what = SketchEvent::Cancel;
        break;
    default:
        break;
    }
    m_event = what;
    return what;
}

// At kMaxIndex the index stops growing and the point replaces the last one, which keeps the write
// inside the 32,001 places of m_points.
void CFreehandSketcher::AddPoint(const LongPoint& point)
{
    if (m_n < kMaxIndex)
        ++m_n;
    m_points[size_t(m_n)] = point;
}

// Moves the last point or, with Shift, steps back. With m_n at 5 and the pointer within 5 device
// units of point 4 on both axes, the old point 4 goes to m_removed, m_n becomes 4 and point 4
// takes the pointer's position. The test m_n > 1 leaves at least one segment after a step back.
void CFreehandSketcher::Update(const LongPoint& point)
{
    m_backStep = 0;
    if (KeyState().IsDown(VK_SHIFT) && m_n > 1) {
        Fixed box = 0;
        m_pView->GetMapper().DPtoLPLength(box, 5);
        const LongPoint& last = m_points[size_t(m_n - 1)];
        // Widened to 64 bits before subtracting, so that coordinates far apart do not overflow.
        if (std::llabs(std::int64_t(point.x) - last.x) <= box && std::llabs(std::int64_t(point.y) - last.y) <= box) {
            m_removed = last;
            --m_n;
            m_backStep = 1;
        }
    }
    m_points[size_t(m_n)] = point;
}

void CFreehandSketcher::Segment(CDC* dc, const LongPoint& from, const LongPoint& to)
{
    const CMapper& mapper = m_pView->GetMapper();
    POINT a;
    POINT b;
    mapper.LPtoDPPoint(a, from);
    mapper.LPtoDPPoint(b, to);
    dc->MoveTo(a);
    dc->LineTo(b);
}

void CFreehandSketcher::DrawWhole(CDC* dc)
{
    // Segment by segment, as the steps draw them, so that erasing in steps
    // takes away exactly what was drawn at once.
    for (int i = 1; i <= m_n; ++i)
        Segment(dc, m_points[size_t(i - 1)], m_points[size_t(i)]);
}

void CFreehandSketcher::DrawIncrement(CDC* dc)
{
    if (m_n <= 0)
        return;
    // Erase took off the last segment before the step back; the one before it, which ended at
    // m_removed, is still on the picture.
    if (m_backStep) {
        // Drawn again in its own direction, the retracted segment goes away.
        Segment(dc, m_points[size_t(m_n - 1)], m_removed);
        m_backStep = 0;
    }
    Segment(dc, m_points[size_t(m_n - 1)], m_points[size_t(m_n)]);
}

void CFreehandSketcher::Erase(CDC* dc)
{
    const UINT message = m_msg.message;
    const bool stepping = message == WM_MOUSEMOVE || message == WM_KEYDOWN || message == WM_KEYUP;
    // With nothing on the picture, drawing the path again would put it there instead of removing
    // it.
    if (m_wholeErased)
        return;
    // The loop scrolls on its own or ends: the whole path goes.
    if (!stepping || m_event == SketchEvent::Cancel || m_event == SketchEvent::Complete) {
        DrawWhole(dc);
        m_wholeErased = true;
        return;
    }
    // The view is about to scroll under the path: it goes now, at the
    // origin it was drawn at.
    if (!(m_nFlags & TrackFlags::NoAutoScroll) && m_pView->AutoScroll(m_msg.pt.x, m_msg.pt.y, false)) {
        DrawWhole(dc);
        m_wholeErased = true;
        return;
    }
    if (m_event == SketchEvent::Update && m_n > 0)
        Segment(dc, m_points[size_t(m_n - 1)], m_points[size_t(m_n)]);
}

void CFreehandSketcher::Draw(CDC* dc)
{
    const POINT origin = m_pView->GetScrollOrigin(true);
    if (m_wholeErased || origin.x != m_drawnOrigin.x || origin.y != m_drawnOrigin.y) {
        if (!m_wholeErased) {
            // Moved under the path without notice: it went along with the
            // picture's pixels; drawn again in full below it would double.
            m_drawnOrigin = origin;
            DrawIncrement(dc);
            return;
        }
        DrawWhole(dc);
        // The full path was drawn without the retracted segment, so a pending step back must not
        // be drawn later.
        m_backStep = 0;
        m_wholeErased = false;
        m_drawnOrigin = origin;
        return;
    }
    DrawIncrement(dc);
}

void CFreehandSketcher::Cancel(CDC* dc, const LongPoint& point)
{
    LeaveShiftMode();
    CSketcher::Cancel(dc, point);
}

bool CFreehandSketcher::Complete(CDC* dc, const LongPoint& point)
{
    LeaveShiftMode();
    CSketcher::Complete(dc, point);
    // m_n is one less than the number of points: a closed shape needs three points, an open line
    // two. Shorter paths leave before the undo step is pushed.
    if (m_n < (m_closed ? 2 : 1))
        return false;
    PushCreationUndo();
    auto* shape = new CVQPolygonShape(CVQPolygonShape::kFreehand, m_n + 1, m_closed != 0);
    for (int i = 0; i <= m_n; ++i)
        shape->SetShapePoint(i, m_points[size_t(i)]);
    AddCreatedShape(shape);
    return true;
}
