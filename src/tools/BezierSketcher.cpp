/*
 * Collects anchors and handles in one array, previews the curve and converts the pairs into the
 * points of a CVQBezierShape. ClassifyEvent records the button, Shift and Backspace state that
 * AddPoint and Update then act on. With the button up, the last pair floats with the pointer; a
 * press fixes its anchor and lets the handle be dragged, and the release appends a new floating
 * pair. Only the handle after each anchor is stored, and the one before it is found by mirroring,
 * which keeps the joins smooth.
 */
#include "tools/BezierSketcher.h"

#include "model/VQBezierShape.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"

#include <vector>

namespace {

// The handle mirrored about its anchor: the control point on the anchor's
// other side.
LongPoint Mirror(const LongPoint& handle, const LongPoint& anchor)
{
    // Twice the anchor minus the handle: anchor (10, 10) with handle (14, 12) gives (6, 8).
    return anchor + anchor - handle;
}

// Both axes within the pixel box of the retracting moves.
bool WithinBox(const CMapper& mapper, const LongPoint& a, const LongPoint& b)
{
    // Five pixels are converted to logical units, so the reach on the screen stays the same at
    // different scales.
    Fixed box = 0;
    mapper.DPtoLPLength(box, 5);
    const std::int64_t dx = std::int64_t(a.x) - b.x;
    const std::int64_t dy = std::int64_t(a.y) - b.y;
    return (dx < 0 ? -dx : dx) <= box && (dy < 0 ? -dy : dy) <= box;
}

}  // namespace

void CBezierSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    m_points[0] = start;
    m_points[1] = start;
    m_n = 1;
    m_buttonDown = 1;
}

// Does nothing outside Shift mode. Cancel and Complete call it too, so that the guides and the
// hint come back however the curve ends.
void CBezierSketcher::LeaveShiftMode()
{
    if (!m_shiftMode)
        return;
    m_pView->ShowCursorGuides(true, true);
    m_pView->ShowCursorHint(true);
    m_shiftMode = 0;
}

SketchEvent CBezierSketcher::ClassifyEvent()
{
    switch (m_msg.message) {
    case WM_KEYDOWN:
        // With the button up, the last pair is the floating one, so m_n above 3 means that an
        // anchor besides the first has been placed. The first anchor cannot be taken back this
        // way.
        if (m_msg.wParam == VK_BACK && !m_buttonDown && m_n > 3) {
            m_deleteLast = 1;
            return SketchEvent::AddPoint;
        }
        [[fallthrough]];
    case WM_MOUSEMOVE:
        if (m_n > 3 && KeyState().IsDown(VK_SHIFT)) {
            if (!m_shiftMode) {
                m_pView->ShowCursorHint(false);
                m_pView->ShowCursorGuides(false, true);
                m_shiftMode = 1;
            }
            return SketchEvent::Update;
        }
        LeaveShiftMode();
        return SketchEvent::Update;
    case WM_LBUTTONDOWN:
        m_buttonDown = 1;
        // With the button down AddPoint appends no pair; the press fixes the anchor because Update
        // stops moving it.
        return SketchEvent::AddPoint;
    case WM_LBUTTONUP:
        m_buttonDown = 0;
        if (m_n <= 1 && IsNearPoint(m_points[0], m_points[1]) && !m_pView->ClickStartsLines())
            return SketchEvent::Cancel;
        return SketchEvent::AddPoint;
    default:
        return CSketcher::ClassifyEvent();
    }
}

void CBezierSketcher::AddPoint(const LongPoint& point)
{
    if (m_deleteLast) {
        m_n -= 2;
        m_deleteLast = 0;
        return;
    }
    // The array never overflows: the last pair is given again.
    if (m_n == kMaxIndex - 1)
        m_n = kMaxIndex - 3;
    if (!m_buttonDown) {
        m_points[size_t(m_n + 1)] = point;
        m_points[size_t(m_n + 2)] = point;
        m_n += 2;
    }
}

void CBezierSketcher::Update(const LongPoint& point)
{
    // With m_n at 5 the floating anchor is m_points[4] and the previous one m_points[2]. Coming
    // near that one drops m_n to 3, and the pointer then carries the previous pair.
    if (m_shiftMode && m_n >= 3 && WithinBox(m_pView->GetMapper(), point, m_points[size_t(m_n - 3)]))
        m_n -= 2;
    m_points[size_t(m_n)] = point;
    if (!m_buttonDown)
        m_points[size_t(m_n - 1)] = point;
}

void CBezierSketcher::Draw(CDC* dc)
{
    const CMapper& mapper = m_pView->GetMapper();
    auto dp = [&mapper](const LongPoint& p) {
        POINT d;
        mapper.LPtoDPPoint(d, p);
        return d;
    };
    // With an XOR pen, drawing the same points a second time erases them, so the points must not
    // change between the two calls.
    const int old = dc->SetROP2(R2_XORPEN);
    dc->MoveTo(dp(Mirror(m_points[1], m_points[0])));
    dc->LineTo(dp(m_points[1]));
    // Each segment runs from anchor a - 2 over its handle to anchor a, entering by the mirror of
    // that anchor's handle. The bound keeps a + 1 within m_n.
    for (int a = 2; a <= m_n - 1; a += 2) {
        const POINT segment[4] = {dp(m_points[size_t(a - 2)]), dp(m_points[size_t(a - 1)]),
                                  dp(Mirror(m_points[size_t(a + 1)], m_points[size_t(a)])), dp(m_points[size_t(a)])};
        dc->PolyBezier(segment, 4);
    }
    if (m_n >= 3) {
        const LongPoint& anchor = m_points[size_t(m_n - 1)];
        const LongPoint& handle = m_points[size_t(m_n)];
        if (!(anchor == handle)) {
            dc->MoveTo(dp(Mirror(handle, anchor)));
            dc->LineTo(dp(handle));
        }
    }
    dc->SetROP2(old);
}

void CBezierSketcher::Cancel(CDC* dc, const LongPoint& point)
{
    LeaveShiftMode();
    CSketcher::Cancel(dc, point);
}

bool CBezierSketcher::Complete(CDC* dc, const LongPoint& point)
{
    LeaveShiftMode();
    CSketcher::Complete(dc, point);
    // The pair the double click began is no part of the curve.
    m_n -= 3;
    if (m_n <= 2)
        return false;
    PushCreationUndo();
    // Three points for each segment and one for the first anchor: m_n = 6 gives 3 * 4 / 2 + 1 = 7
    // for two segments. The loop writes the mirrored handle before each later anchor, and the last
    // anchor's own handle is left out.
    const int count = (3 * (m_n - 2)) / 2 + 1;
    auto* shape = new CVQBezierShape(count);
    int k = 0;
    shape->SetShapePoint(k++, m_points[0]);
    for (int i = 1; i <= m_n - 2 && k < count; ++i) {
        if (i % 2 == 0) {
            shape->SetShapePoint(k++, Mirror(m_points[size_t(i + 1)], m_points[size_t(i)]));
            if (k < count)
                shape->SetShapePoint(k++, m_points[size_t(i)]);
        } else {
            shape->SetShapePoint(k++, m_points[size_t(i)]);
        }
    }
    AddCreatedShape(shape);
    return true;
}
