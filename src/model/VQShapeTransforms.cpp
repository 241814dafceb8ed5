// The shape base: hit tests against the outline, the handles and the edges,
// and the geometric transforms of any shape whose geometry is its list of
// shape points.

#include "model/VQShape.h"

#include "model/Edge.h"
#include "model/VQDimStr.h"
#include "render/Mapper.h"

#include <cstdint>

namespace {

// The reflection of a point in the line through a and b. A foot that falls
// outside the int range leaves the point where it is.
LongPoint ReflectAboutLine(const LongPoint& p, const LongPoint& a, const LongPoint& b)
{
    // Starting from p makes the answer p itself when no foot is stored: p + p - p.
    LongPoint foot = p;
    PerpendicularFoot(p, a, b, foot);
    // The foot lies halfway between the point and its image, so x 10 with a foot at 30 gives 50.
    return foot + foot - p;
}

// Applies the plain factor first, with rounding, and then the ratio; a factor of 0 means there is
// none. 100 with factor 1.5 and ratio 2/1 gives 150, then 300; with factor 0 it gives 200.
LongPoint ScalePoint(const LongPoint& p, const ScalePair& scale, double factor)
{
    Fixed x = p.x;
    Fixed y = p.y;
    if (factor != 0.0) {
        x = RoundHalfAway(x * factor);
        y = RoundHalfAway(y * factor);
    }
    return {MulDiv(x, scale.numerator, scale.denominator), MulDiv(y, scale.numerator, scale.denominator)};
}

} // namespace

// ---------------------------------------------------------------------------
// Drawing: the base draws nothing of its own; subclasses draw their fill,
// then their outline with their pen (see Draw's comment in the header).

void CVQShape::Draw(CDrawContext&) const {}

void CVQShape::DrawFill(CDrawContext&) const {}

void CVQShape::DrawOutline(CDrawContext&) const {}

void CVQShape::DrawPathForFill(CDrawContext&) const {}

// ---------------------------------------------------------------------------
// Hit tests

bool CVQShape::HitTest(const POINT& point, const CMapper& mapper) const
{
    return HitTestFill(point, mapper) || HitTestOutline(point, mapper);
}

bool CVQShape::HitTestOutline(const POINT&, const CMapper&) const
{
    return false;
}

bool CVQShape::HitTestFill(const POINT&, const CMapper&) const
{
    return false;
}

bool CVQShape::IsPointInHandleBox(const POINT& h, const POINT& q)
{
    // PtInRect leaves out the right and bottom edges, so the box is 2 * kHandleHalfSize pixels a
    // side.
    const RECT box{h.x - kHandleHalfSize, h.y - kHandleHalfSize, h.x + kHandleHalfSize, h.y + kHandleHalfSize};
    return PtInRect(box, q);
}

int CVQShape::FindHandleAt(const POINT& point, const CMapper& mapper) const
{
    // Counts down, so where handle boxes overlap the highest index wins.
    for (int n = GetNumHandles() - 1; n >= 0; --n)
        if (IsPointInHandleBox(mapper.ToDevice(GetHandle(n)), point))
            return n;
    return -1;
}

int CVQShape::FindHandleAtPoint(const POINT& point, const CMapper& mapper) const
{
    return FindHandleAt(point, mapper);
}

std::unique_ptr<CEdge> CVQShape::FindEdgeAt(const POINT& point, const CMapper& mapper) const
{
    const int n = GetNumEdges();
    for (int i = 0; i < n; ++i) {
        // Each edge is a temporary object: the first one hit passes to the caller, and a missed
        // one is destroyed at the end of its pass.
        std::unique_ptr<CEdge> edge = CreateEdge(i);
        if (edge && edge->HitTest(point, mapper))
            return edge;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Transforms

void CVQShape::NormalizeRotatedCorners(std::array<LongPoint, 4>& corners) const
{
    // A copy, because the loop below overwrites corners[0] first and the later turns still need
    // the old position. Only corners 0 and 2 are read; the other two are rebuilt from them.
    const LongPoint pivot = corners[0];
    // Minus the rotation as an angle of 0 .. 360, so that quarter turns stay exact.
    const LongPoint opposite =
        RotatePointAbout(corners[2], NormalizeFixedAngle(Fixed(0u - std::uint32_t(m_rotation))), pivot);
    // With the turn undone the sides can be sorted along x and y. If a flip left corner 0 at (10,
    // 0) and corner 2 at (0, 5), the sorted rectangle starts at (0, 0), which becomes the new
    // corner 0 once turned forward again.
    LongRect r;
    r.SetFromPoints(pivot, opposite);
    r.Normalize();
    for (int i = 0; i < 4; ++i)
        corners[size_t(i)] = RotatePointAbout(r.GetCorner(i), m_rotation, pivot);
}

void CVQShape::MoveBy(const LongPoint& offset)
{
    const int n = GetNumShapePoints();
    for (int i = 0; i < n; ++i)
        SetShapePoint(i, GetShapePoint(i) + offset);
    m_datum += offset;
    // The extents are shifted with the points, not recomputed, so they are only as current as they
    // were before the move.
    m_extents.left = WrapAdd(m_extents.left, offset.x);
    m_extents.top = WrapAdd(m_extents.top, offset.y);
    m_extents.right = WrapAdd(m_extents.right, offset.x);
    m_extents.bottom = WrapAdd(m_extents.bottom, offset.y);
    NoteGeometryChanged();
}

void CVQShape::MoveDatumTo(const LongPoint& target)
{
    // Taken before MoveBy changes m_datum, since the label needs the same offset afterwards.
    const LongPoint offset = target - m_datum;
    MoveBy(offset);
    if (CVQShape* label = GetShownAreaLabel())
        label->MoveBy(offset);
}

void CVQShape::Scale(const ScalePair& scale, double factor)
{
    const int n = GetNumShapePoints();
    for (int i = 0; i < n; ++i)
        SetShapePoint(i, ScalePoint(GetShapePoint(i), scale, factor));
    // Only a custom datum is scaled here; for the other codes it is left to RefreshDatum, which
    // runs once the points and extents are up to date.
    if (m_datumCode == kDatumCustom)
        SetDatumPoint(ScalePoint(m_datum, scale, factor));
    UpdateExtents();
    RefreshDatum();
}

void CVQShape::MapRect(const LongRect& source, const LongRect& destination, CVQShape*&)
{
    const Fixed W = WrapSub(destination.right, destination.left);
    const Fixed H = WrapSub(destination.bottom, destination.top);
    const Fixed w = WrapSub(source.right, source.left);
    const Fixed h = WrapSub(source.bottom, source.top);
    // A negative width or height means an inverted destination, which mirrors the rotation too. A
    // turn of 30 becomes 330 for the width, or 150 for the height; both together give 210, a half
    // turn on from 30.
    if (W < 0)
        m_rotation = NormalizeFixedAngle(Fixed(0u - std::uint32_t(m_rotation)));
    if (H < 0)
        m_rotation = NormalizeFixedAngle(WrapSub(kAngle180, m_rotation));
    // Scales the distance from the source's corner and adds it to the destination's: x 25 in 0 ..
    // 100 mapped onto 50 .. 250 gives 25 * 200 / 100 + 50 = 100.
    auto map = [&](const LongPoint& p) {
        return LongPoint{WrapAdd(MulDiv(WrapSub(p.x, source.left), W, w), destination.left),
                         WrapAdd(MulDiv(WrapSub(p.y, source.top), H, h), destination.top)};
    };
    const int n = GetNumShapePoints();
    for (int i = 0; i < n; ++i)
        SetShapePoint(i, map(GetShapePoint(i)));
    if (m_datumCode == kDatumCustom)
        SetDatumPoint(map(m_datum));
    UpdateExtents();
    RefreshDatum();
}

void CVQShape::Rotate(Fixed angle, std::int16_t pivotKind, const LongPoint& pivot)
{
    // The passed pivot holds unless the kind names the centre or the datum. It is settled before
    // the loop, because the shape's own centre would shift as its points are rewritten.
    LongPoint centre = pivot;
    if (pivotKind == kPivotCenter)
        centre = IsRadial() ? GetRadialCenter() : GetExtentsCenter();
    else if (pivotKind == kPivotDatum)
        centre = m_datum;
    angle = NormalizeFixedAngle(angle);
    m_rotation = NormalizeFixedAngle(WrapAdd(m_rotation, angle));
    const int n = GetNumShapePoints();
    for (int i = 0; i < n; ++i)
        SetShapePoint(i, RotatePointAbout(GetShapePoint(i), angle, centre));
    if (pivotKind != kPivotDatum)
        m_datum = RotatePointAbout(m_datum, angle, centre);
    UpdateExtents();
}

void CVQShape::MirrorAboutLine(const LongPoint& a, const LongPoint& b)
{
    // Mirroring takes a direction r to twice the axis minus r: with an axis at 45, a turn of 30
    // becomes 60.
    const Fixed axis = VectorToFixedAngle(b - a);
    m_rotation = NormalizeFixedAngle(WrapSub(WrapShiftLeft(axis, 1), m_rotation));
    const int n = GetNumShapePoints();
    for (int i = 0; i < n; ++i)
        SetShapePoint(i, ReflectAboutLine(GetShapePoint(i), a, b));
    // A negative code names no shape point, so the datum is mirrored itself. Otherwise it is read
    // back from its point, which the loop above has already mirrored.
    if (m_datumCode < 0)
        SetDatumPoint(ReflectAboutLine(m_datum, a, b));
    else
        SetDatumPoint(GetShapePoint(m_datumCode));
    UpdateExtents();
}

void CVQShape::Flip(bool vertical, const LongPoint* doubledCentre)
{
    m_rotation = NormalizeFixedAngle(WrapSub(vertical ? kAngle180 : 0, m_rotation));
    // The sum of two opposite sides is twice the centre, so the mirror image is the sum minus the
    // coordinate, with no halving to round: sides 10 and 25 give 35, and 10 goes to 25. Flip does
    // not call UpdateExtents itself; CVQText::MapRect does so after it.
    const LongPoint sum = doubledCentre ? *doubledCentre
                                        : LongPoint{WrapAdd(m_extents.left, m_extents.right),
                                                    WrapAdd(m_extents.top, m_extents.bottom)};
    auto flip = [&](const LongPoint& p) {
        return vertical ? LongPoint{p.x, WrapSub(sum.y, p.y)} : LongPoint{WrapSub(sum.x, p.x), p.y};
    };
    const int n = GetNumShapePoints();
    for (int i = 0; i < n; ++i)
        SetShapePoint(i, flip(GetShapePoint(i)));
    if (m_datumCode >= 0)
        SetDatumPoint(GetShapePoint(m_datumCode));
    else
        SetDatumPoint(flip(m_datum));
    NoteGeometryChanged();
}
