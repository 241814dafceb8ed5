/*
 * Collects clicked vertices into a polygon or polyline. ClassifyEvent turns each message into an
 * event, Update shapes the moving point m_points[m_n], and AddPoint fixes it by raising m_n or
 * takes a vertex back by lowering it. Complete stores only the points below m_n.
 */
#include "tools/PolySketcher.h"

#include "document/SolvaneDoc.h"
#include "model/VQPolygonShape.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kLengthLabel = 1;   // "X = "
constexpr int kAngleLabel = -1;   // "A° = "

}  // namespace

void CPolySketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    m_points[0] = start;
    m_n = 1;
    m_points[1] = start;
}

LongPoint CPolySketcher::ConstrainPoint(const LongPoint& point)
{
    // Shift and Alt are applied in Update instead, relative to the last placed vertex rather than
    // the start.
    return point;
}

bool CPolySketcher::TooClose(const LongPoint& a, const LongPoint& b) const
{
    const int w = m_pView->GetDocument()->DefaultPen().m_widthCode;
    Fixed tolerance = 0;
    // The limit is in device pixels, at least 3, so it follows the zoom: a width code of 20 gives
    // 10, a code of 4 gives 3.
    m_pView->GetMapper().DPtoLPLength(tolerance, std::max(3, (w >> 1) & 15));
    return FixedVectorLength(b - a) < tolerance;
}

SketchEvent CPolySketcher::ClassifyEvent()
{
    switch (m_msg.message) {
    case WM_KEYDOWN:
        if (m_msg.wParam == VK_BACK && m_n > 1) {
            // The flag sends AddPoint into its removing branch. The test m_n > 1 keeps the first
            // vertex in place.
            m_deleteLast = 1;
            return SketchEvent::AddPoint;
        }
        return SketchEvent::Ignore;
    case WM_LBUTTONDOWN:
        // The moving point must equal the first vertex exactly. Being above the placed range, it
        // is not stored, so closing does not duplicate that vertex.
        if (m_points[size_t(m_n)] == m_points[0]) {
            if (m_n <= 2)
                return SketchEvent::Cancel;
            m_closed = 1;
            return SketchEvent::Complete;
        }
        return SketchEvent::Update;
    case WM_LBUTTONUP: {
        const bool close = TooClose(m_points[0], m_points[1]);
        if (m_n == 1 && close && m_pView->ClickStartsLines())
            return SketchEvent::Ignore;
        if (m_n <= 1 && close)
            return SketchEvent::Cancel;
        return SketchEvent::AddPoint;
    }
    default:
        return CSketcher::ClassifyEvent();
    }
}

void CPolySketcher::AddPoint(const LongPoint& point)
{
    // The placed vertex is the moving point as Update left it; the point passed here only starts
    // the next one. At m_n = 300 the index stays put, and the last slot is overwritten.
    if (!m_deleteLast && (m_n == 0 || !TooClose(m_points[size_t(m_n - 1)], point))) {
        if (m_n < kMaxIndex)
            ++m_n;
        m_points[size_t(m_n)] = point;
    } else if (m_n > 0) {
        // The last placed point is dropped; the moving point takes its place.
        --m_n;
        m_deleteLast = 0;
    }
}

void CPolySketcher::Update(const LongPoint& point)
{
    LongPoint& moving = m_points[size_t(m_n)];
    moving = point;
    if (m_n < 1)
        return;
    const LongPoint& anchor = m_points[size_t(m_n - 1)];
    m_pView->GetDocument()->SnapToAngle(&moving, &anchor, KeyState().IsDown(VK_SHIFT));
    // Rounding the length comes after the angle snap, so it works on the final direction.
    if (KeyState().IsDown(VK_MENU))
        m_pView->SnapLengthToGrid(anchor, moving);
    const LongPoint v = moving - anchor;
    m_pView->SetSizeField(0, kLengthLabel, FixedVectorLength(v));
    m_pView->SetSizeField(1, kAngleLabel, VectorToFixedAngle(v));
}

void CPolySketcher::Draw(CDC* dc)
{
    const CMapper& mapper = m_pView->GetMapper();
    std::array<POINT, kMaxIndex + 1> device;
    for (int i = 0; i <= m_n; ++i)
        mapper.LPtoDPPoint(device[size_t(i)], m_points[size_t(i)]);
    const int old = dc->SetROP2(R2_XORPEN);
    dc->Polyline(device.data(), m_n + 1);
    dc->SetROP2(old);
}

bool CPolySketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    if (m_n < 2)
        return false;
    PushCreationUndo();
    auto* shape = new CVQPolygonShape(CVQPolygonShape::kPolygon, m_n, m_closed != 0);
    for (int i = 0; i < m_n; ++i)
        shape->SetShapePoint(i, m_points[size_t(i)]);
    AddCreatedShape(shape);
    return true;
}
