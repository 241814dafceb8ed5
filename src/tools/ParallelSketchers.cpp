/*
 * Previews and creates double-line objects. Both tools turn each drawn segment into two band lines
 * through BandOf, using the attribute copy in m_attr, so later changes to the drawing's settings
 * do not reach a tool already built. The polygon tool also joins neighbouring bands where their
 * lines intersect. The new object receives the base points and attributes, not the previewed band
 * lines.
 */
#include "tools/ParallelSketchers.h"

#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"

namespace {

// The two lines of the band of a segment.
struct Band {
    LongPoint a1, b1, a2, b2;
};

Band BandOf(const LongPoint& p, const LongPoint& q, const ParallelAttr& attr)
{
    Band band;
    FixedOffsetSegment(p, q, attr.m_width, attr.m_alignment, band.a1, band.b1, band.a2, band.b2);
    return band;
}

}  // namespace

// ---- the parallel line

LongPoint CParallelLineSketcher::ConstrainPoint(const LongPoint& point)
{
    LongPoint p = point;
    // Shift goes first, so that Alt rounds the length of the line already turned to its final
    // direction.
    if (KeyState().IsDown(VK_SHIFT))
        p = ConstrainTo45Degrees(p, m_start);
    if (KeyState().IsDown(VK_MENU))
        m_pView->SnapLengthToGrid(m_start, p);
    return p;
}

void CParallelLineSketcher::Draw(CDC* dc)
{
    const CMapper& mapper = m_pView->GetMapper();
    const Band band = BandOf(m_start, m_end, m_attr);
    auto line = [&](const LongPoint& a, const LongPoint& b) {
        POINT da;
        POINT db;
        mapper.LPtoDPPoint(da, a);
        mapper.LPtoDPPoint(db, b);
        dc->MoveTo(da);
        dc->LineTo(db);
    };
    line(band.a1, band.b1);
    line(band.a2, band.b2);
}

bool CParallelLineSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    // A line whose ends coincide is refused before PushCreationUndo, so it leaves no undo step
    // behind.
    if (m_start == m_end)
        return false;
    PushCreationUndo();
    AddCreatedShape(new CVQParallelLine(m_start, m_end, m_attr));
    return true;
}

// ---- the parallel polygon

void CParallelPolySketcher::Draw(CDC* dc)
{
    const CMapper& mapper = m_pView->GetMapper();
    auto dp = [&mapper](const LongPoint& p) {
        POINT d;
        mapper.LPtoDPPoint(d, p);
        return d;
    };
    const int old = dc->SetROP2(R2_XORPEN);
    if (m_n >= 1) {
        // Where each band line of the current segment starts: its own start,
        // or the corner with the previous segment's line.
        Band band = BandOf(m_points[0], m_points[1], m_attr);
        LongPoint from1 = band.a1;
        LongPoint from2 = band.a2;
        if (m_attr.m_endCaps & 1) {
            dc->MoveTo(dp(band.a1));
            dc->LineTo(dp(band.a2));
        }
        // Segment i runs from point i to point i + 1, and m_points[m_n] is the moving point. With
        // m_n = 3 the loop finds the corners at points 1 and 2; the strokes after it finish the
        // segment from point 2 to the pointer.
        for (int i = 1; i < m_n; ++i) {
            const Band next = BandOf(m_points[size_t(i)], m_points[size_t(i + 1)], m_attr);
            LongPoint corner1;
            LongPoint corner2;
            IntersectLines(band.a1, band.b1, next.a1, next.b1, corner1);
            IntersectLines(band.a2, band.b2, next.a2, next.b2, corner2);
            dc->MoveTo(dp(from1));
            dc->LineTo(dp(corner1));
            dc->MoveTo(dp(from2));
            dc->LineTo(dp(corner2));
            if (m_attr.m_lineJoints != 0) {
                dc->MoveTo(dp(corner1));
                dc->LineTo(dp(corner2));
            }
            from1 = corner1;
            from2 = corner2;
            band = next;
        }
        dc->MoveTo(dp(from1));
        dc->LineTo(dp(band.b1));
        dc->MoveTo(dp(from2));
        dc->LineTo(dp(band.b2));
        if (m_attr.m_endCaps & 2) {
            dc->MoveTo(dp(band.b1));
            dc->LineTo(dp(band.b2));
        }
        const POINT last = dp(m_points[size_t(m_n - 1)]);
        // The marker covers 2 pixels on either side of the point; inverting it again restores the
        // screen, as a second XOR pass does for the lines.
        dc->PatBlt(last.x - 2, last.y - 2, 5, 5, DSTINVERT);
    }
    dc->SetROP2(old);
}

bool CParallelPolySketcher::Complete(CDC* dc, const LongPoint& point)
{
    // This bypasses CPolySketcher::Complete, which would add a plain polygon as well.
    CSketcher::Complete(dc, point);
    if (m_n < 2)
        return false;
    PushCreationUndo();
    auto* shape = new CVQParallelPolygon(m_n, m_closed != 0, m_attr);
    for (int i = 0; i < m_n; ++i)
        shape->SetShapePoint(i, m_points[size_t(i)]);
    AddCreatedShape(shape);
    return true;
}
