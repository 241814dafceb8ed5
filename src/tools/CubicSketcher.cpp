/*
 * Collects the points of a smooth curve, shows it while it grows and makes the shape at the end.
 * Points 0 to m_n - 1 are fixed and m_points[m_n] follows the pointer; the methods depend on that
 * split. ClassifyEvent turns Backspace into an AddPoint with m_deleteLast set, so AddPoint both
 * adds and removes.
 */
#include "tools/CubicSketcher.h"

#include "model/VQCubicShape.h"
#include "platform/DC.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"


void CCubicSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    m_points[0] = start;
    m_points[1] = start;
    m_n = 1;
}

SketchEvent CCubicSketcher::ClassifyEvent()
{
    switch (m_msg.message) {
    case WM_KEYDOWN:
        // At least two fixed points are needed, so the first one cannot be taken back.
        if (m_msg.wParam == VK_BACK && m_n >= 2) {
            m_deleteLast = 1;
            return SketchEvent::AddPoint;
        }
        return SketchEvent::Ignore;
    case WM_LBUTTONDOWN:
        return SketchEvent::AddPoint;
    case WM_KEYUP:
        return m_msg.wParam == VK_BACK ? SketchEvent::Ignore : SketchEvent::Update;
    case WM_MOUSEMOVE:
        return SketchEvent::Update;
    case WM_LBUTTONUP:
        // A release close to the last fixed point belongs to a plain click and adds nothing; after
        // a drag it adds a second point.
        return IsNearPoint(m_points[size_t(m_n - 1)], m_points[size_t(m_n)]) ? SketchEvent::Ignore
                                                                               : SketchEvent::AddPoint;
    case WM_LBUTTONDBLCLK:
        return m_n < 3 ? SketchEvent::Ignore : SketchEvent::Complete;
    default:
        return CSketcher::ClassifyEvent();
    }
}

void CCubicSketcher::AddPoint(const LongPoint& point)
{
    if (m_deleteLast) {
        // The last fixed slot becomes the moving one: with m_n at 3, point 2 follows the pointer
        // again.
        --m_n;
        m_points[size_t(m_n)] = point;
        m_deleteLast = 0;
        return;
    }
    // At the limit the last slot is overwritten instead of running past the array.
    if (m_n < kMaxIndex)
        ++m_n;
    m_points[size_t(m_n)] = point;
}

void CCubicSketcher::Update(const LongPoint& point)
{
    m_points[size_t(m_n)] = point;
}

void CCubicSketcher::Draw(CDC* dc)
{
    const CMapper& mapper = m_pView->GetMapper();
    auto dp = [&mapper](const LongPoint& p) {
        POINT d;
        mapper.LPtoDPPoint(d, p);
        return d;
    };
    if (m_n <= 1) {
        dc->MoveTo(dp(m_points[0]));
        dc->LineTo(dp(m_points[1]));
        return;
    }
    // Segment i runs from point i to point i + 1; at each interior point the
    // two control points come from its neighbours.
    size_t count = 0;
    // One start point plus three per segment: m_n = 2 gives 7 entries, and the largest m_n, 299,
    // gives 898, the size of m_path. The curve's two ends have no outer neighbour, so they serve
    // as their own control points.
    m_path[count++] = dp(m_points[0]);
    LongPoint outgoing = m_points[0];
    for (int i = 0; i < m_n; ++i) {
        LongPoint incoming = m_points[size_t(i + 1)];
        LongPoint nextOutgoing = incoming;
        if (i + 1 < m_n) {
            const SmoothControlPoints c = SmoothVertexControlPoints(m_points[size_t(i)], m_points[size_t(i + 1)],
                                                                    m_points[size_t(i + 2)]);
            incoming = c.towardPrevious;
            nextOutgoing = c.towardNext;
        }
        m_path[count++] = dp(outgoing);
        m_path[count++] = dp(incoming);
        m_path[count++] = dp(m_points[size_t(i + 1)]);
        outgoing = nextOutgoing;
    }
    dc->PolyBezier(m_path.data(), int(count));
}

bool CCubicSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    // The moving point is no part of the curve.
    --m_n;
    bool closed = false;
    // Closing needs exact equality. The repeated point is dropped, so start, A, start leaves m_n
    // at 1 and is refused: a closed curve needs three different slots.
    if (m_n >= 1 && m_points[0] == m_points[size_t(m_n)]) {
        closed = true;
        --m_n;
    }
    if (m_n < (closed ? 2 : 1))
        return false;
    PushCreationUndo();
    auto* shape = new CVQCubicShape(m_n + 1, closed);
    for (int i = 0; i <= m_n; ++i)
        shape->SetShapePoint(i, m_points[size_t(i)]);
    AddCreatedShape(shape);
    return true;
}
