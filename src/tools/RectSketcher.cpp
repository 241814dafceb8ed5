/*
 * Spans a box between a fixed anchor and the tracked pointer corner. Update stores the corner
 * through TrackCorner, GetBoxCorners derives the box from anchor, corner and mode, and both Draw
 * and CreateBoxShape use that result, so preview and object share one geometry.
 */
#include "tools/RectSketcher.h"

#include "kernel/LongRect.h"
#include "model/VQRectangle.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"

#include <cstdlib>

namespace {

// Size read-out label kinds.
constexpr int kWidthLabel = 1;    // "X = "
constexpr int kHeightLabel = 2;   // "Y = "

Fixed AbsFixed(std::int64_t v)
{
    return Fixed(v < 0 ? -v : v);
}

}  // namespace

void CRectSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    m_anchor = start;
    m_current = start;
}

LongPoint CRectSketcher::ConstrainPoint(const LongPoint& point)
{
    // Shift is handled in TrackCorner, which needs both sides of the box.
    return point;
}

void CRectSketcher::TrackCorner(const LongPoint& point, Fixed& width, Fixed& height)
{
    m_current = point;
    // The differences are taken in 64 bits, since two 32-bit coordinates can lie further apart
    // than 32 bits hold.
    std::int64_t dx = std::int64_t(m_current.x) - m_anchor.x;
    std::int64_t dy = std::int64_t(m_current.y) - m_anchor.y;
    if (KeyState().IsDown(VK_SHIFT)) {
        // The longer side is cut to the shorter, keeping its direction.
        const std::int64_t ax = std::llabs(dx);
        const std::int64_t ay = std::llabs(dy);
        // A drag of -50 by 30 becomes -30 by 30. A drag along one axis only shrinks to nothing,
        // and CreateBoxShape then refuses it.
        if (ax > ay)
            dx = dx < 0 ? -ay : ay;
        else if (ay > ax)
            dy = dy < 0 ? -ax : ax;
        m_current = LongPoint{Fixed(m_anchor.x + dx), Fixed(m_anchor.y + dy)};
    }
    width = AbsFixed(dx);
    height = AbsFixed(dy);
}

void CRectSketcher::Update(const LongPoint& point)
{
    Fixed width = 0;
    Fixed height = 0;
    TrackCorner(point, width, height);
    if (m_mode == kFromCentre) {
        // The anchor is the middle: the box is twice the drag.
        width = WrapShiftLeft(width, 1);
        height = WrapShiftLeft(height, 1);
    }
    m_pView->SetSizeField(0, kWidthLabel, width);
    m_pView->SetSizeField(1, kHeightLabel, height);
}

void CRectSketcher::GetBoxCorners(LongPoint& first, LongPoint& second) const
{
    second = m_current;
    // With the anchor at 10 and the pointer at 14, the mirrored corner is 6 and the width 8, twice
    // the drag, as Update reports.
    first = m_mode == kFromCentre ? m_anchor + m_anchor - m_current : m_anchor;
}

void CRectSketcher::GetPixelCorners(POINT& first, POINT& second) const
{
    LongPoint a;
    LongPoint b;
    GetBoxCorners(a, b);
    const CMapper& mapper = m_pView->GetMapper();
    mapper.LPtoDPPoint(first, a);
    mapper.LPtoDPPoint(second, b);
}

void CRectSketcher::Draw(CDC* dc)
{
    POINT a;
    POINT b;
    GetPixelCorners(a, b);
    // The pointer's corner reaches one pixel further, and the rectangle
    // takes in its right and bottom pixels.
    ++b.x;
    ++b.y;
    // Corners at 10 and 20 give the edges 10 and 21, and the later increment makes the right bound
    // 22 because that bound is exclusive.
    RECT r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    ++r.right;
    ++r.bottom;
    dc->Rectangle(r);
}

bool CRectSketcher::CreateBoxShape(CVQRectangle* (*make)(const CRectSketcher&))
{
    // Tested before the undo step and the allocation, so a refused box leaves nothing to clean up.
    // A box flat in one direction only still passes.
    if (m_anchor == m_current)
        return false;
    PushCreationUndo();
    CVQRectangle* shape = make(*this);
    LongPoint a;
    LongPoint b;
    GetBoxCorners(a, b);
    LongRect box;
    box.SetFromPoints(a, b);
    box.Normalize();
    for (int i = 0; i < 4; ++i)
        shape->SetShapePoint(i, box.GetCorner(i));
    AddCreatedShape(shape);
    return true;
}

bool CRectSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    // The lambda captures nothing, as the plain function pointer requires; it reads the mode from
    // its argument.
    return CreateBoxShape([](const CRectSketcher& s) {
        return new CVQRectangle(s.m_mode == kCornerToCorner ? CVQRectangle::kCornerDrawn : CVQRectangle::kCentreDrawn);
    });
}
