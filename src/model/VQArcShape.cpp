/*
 * Implements an arc whose stored points mean different things by m_kind: the radial and elliptic
 * kinds keep centre, start and end in points 0 to 2, the elliptic one a corner for its radii in
 * point 3, and the three-point kind start, a point passed and end. GetGeometry reduces all of them
 * to one centre, radii, start and end, on which the edge, the outline, hit tests and the area are
 * built. A drag runs from CreateTrackContext through TrackMove, with TrackDraw and TrackShowSize
 * for feedback, to TrackComplete; until then only the copy in the context changes. The Resize
 * palette's values are read and applied per kind through numbered slots.
 */
#include "model/VQArcShape.h"

#include "model/ArcEdge.h"
#include "model/ShapeViewServices.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include <algorithm>
#include <climits>
#include <numbers>

IMPLEMENT_SERIAL(CVQArcShape, CVQFillShape, 1)

namespace {

// Size read-out labels.
constexpr int kLabelSweep = -3;
constexpr int kLabelAngle = -1;
constexpr int kLabelX = 1;
constexpr int kLabelY = 2;
constexpr int kLabelRadius = 4;

// The smallest radius the Resize palette takes: one point.
constexpr Fixed kMinRadius = kFixedOne;

// Minus an angle, brought into 0 .. 360 so that quarter turns stay exact.
Fixed Unturn(Fixed angle)
{
    // Negating as unsigned lets the lowest value wrap instead of overflowing. 90 degrees becomes
    // -90 and comes out as 270.
    return NormalizeFixedAngle(Fixed(0u - std::uint32_t(angle)));
}

Fixed AbsFixed(Fixed v)
{
    // INT_MIN has no positive counterpart, so it becomes INT_MAX.
    return v >= 0 ? v : v == INT_MIN ? INT_MAX : -v;
}

std::int16_t ClampToInt16(int v)
{
    // A plain cast would wrap: 40000 would turn into -25536, while here it stops at 32767.
    return std::int16_t(std::clamp(v, -32768, 32767));
}

// Whether angle a lies within the sweep from f to t (anticlockwise).
bool WithinSweep(Fixed a, Fixed f, Fixed t)
{
    // Both angles are measured from f, so a sweep across 0 needs no special case: from 350 to 20
    // the sweep is 30, so 10 (20 from f) is inside and 340 (350 from f) is not.
    return NormalizeFixedAngle(WrapSub(a, f)) <= NormalizeFixedAngle(WrapSub(t, f));
}

CArcTrackContext& ArcTrack(CTrackContext& track)
{
    // The cast is unchecked: it holds only for a context that this class's CreateTrackContext
    // made.
    return static_cast<CArcTrackContext&>(track);
}

bool IsEnd(int handle)
{
    // True of the radial and elliptic kinds only; in a three-point arc handle 1 is the point
    // passed, so callers rule that kind out first.
    return handle == 1 || handle == 2;
}

} // namespace

LongPoint EllipsePointToward(const LongPoint& centre, Fixed rx, Fixed ry, const LongPoint& point)
{
    // The angle serves as the ellipse's parameter, which puts the result on the curve: with radii
    // 2 and 1, t = 90 gives (0, 1) from the centre. The axes are taken as level and upright, so a
    // turned ellipse must be turned back first, as OntoEllipse does.
    const Fixed t = EllipseVectorAngle(point - centre, rx, ry);
    return {WrapAdd(centre.x, TruncateToInt(rx * FixedCos(t))), WrapAdd(centre.y, TruncateToInt(ry * FixedSin(t)))};
}

void CVQArcShape::Serialize(CArchive& ar)
{
    CVQFillShape::Serialize(ar);
    if (ar.IsStoring()) {
        // All four points are written whatever the kind, so the record has one layout and the
        // loading half below must read in exactly this order.
        ar << m_kind;
        for (const LongPoint& p : m_points)
            ar << p.x << p.y;
        ar << m_direction;
        return;
    }
    ar >> m_kind;
    for (LongPoint& p : m_points)
        ar >> p.x >> p.y;
    ar >> m_direction;
    DropDanglingDatumCode();
}

// ---------------------------------------------------------------------------
// Geometry

LongPoint CVQArcShape::RadiiOf(const LongPoint& centre, const LongPoint& corner, Fixed rotation)
{
    // The corner is that of the box round the ellipse in its own frame. Turned back, its offset
    // gives the radii directly, whichever quadrant it lies in: (-3, 2) means radii 3 and 2.
    const LongPoint v = RotateVector(corner - centre, Unturn(rotation));
    return {AbsFixed(v.x), AbsFixed(v.y)};
}

LongPoint CVQArcShape::OntoEllipse(const LongPoint& centre, const LongPoint& radii, Fixed rotation,
                                   const LongPoint& point)
{
    // EllipsePointToward knows no rotation, so the point is turned back about the centre, placed
    // on the curve and turned forward again.
    const LongPoint unturned = RotatePointAbout(point, Unturn(rotation), centre);
    return RotatePointAbout(EllipsePointToward(centre, radii.x, radii.y, unturned), rotation, centre);
}

bool CVQArcShape::GetGeometry(Geometry& g) const
{
    // Cleared first because GetCenterPoint and GetRadii ignore the result: for an unknown kind
    // they answer from this blank record.
    g = Geometry{};
    switch (m_kind) {
    case kRadial: {
        // The start alone sets the radius; the end's own distance from the centre is not looked at
        // here.
        const Fixed r = FixedVectorLength(m_points[1] - m_points[0]);
        g = {m_points[0], {r, r}, m_points[1], m_points[2]};
        return true;
    }
    case kElliptic:
        g = {m_points[0], RadiiOf(m_points[0], m_points[3], m_rotation), m_points[1], m_points[2]};
        return true;
    case kThreePoint: {
        LongPoint centre;
        Fixed r = 0;
        g.start = m_points[0];
        g.end = m_points[2];
        // Points that make no circle leave an arc of radius 0 at the origin.
        if (CircleThrough3Points(centre, r, m_points[0], m_points[1], m_points[2])) {
            g.centre = centre;
            g.radii = {r, r};
        }
        return true;
    }
    default:
        return false;
    }
}

std::int32_t CVQArcShape::ThreePointDirection(const LongPoint& start, const LongPoint& middle, const LongPoint& end)
{
    // Seen from the start, a middle point less than 180 degrees anticlockwise of the end means the
    // arc runs clockwise. With start (0, 0), middle (1, 1) and end (2, 0) the angles are 45 and 0,
    // so the answer is clockwise.
    const Fixed toEnd = VectorToFixedAngle(end - start);
    const Fixed toMiddle = VectorToFixedAngle(middle - start);
    return NormalizeFixedAngle(WrapSub(toMiddle, toEnd)) < kAngle180 ? kClockwise : kCounterClockwise;
}

LongPoint CVQArcShape::GetCenterPoint() const
{
    Geometry g;
    GetGeometry(g);
    return g.centre;
}

LongRect CVQArcShape::CalcExtents() const
{
    LongRect r = kEmptyStartLongRect;
    if (std::unique_ptr<CEdge> edge = CreateEdge(0))
        edge->GetBounds(r);
    // The fill is a sector that reaches the centre, so the centre belongs to the extents even when
    // the curve stays far from it.
    r.UnionPoint(GetCenterPoint());
    return r;
}

bool CVQArcShape::IsRadial() const
{
    // An elliptic arc answers yes too, so a caller must not take equal radii for granted.
    return true;
}

LongPoint CVQArcShape::GetRadialCenter() const
{
    return GetCenterPoint();
}

LongPoint CVQArcShape::GetRadii() const
{
    Geometry g;
    GetGeometry(g);
    // For an elliptic arc these are measured along its own axes, before m_rotation.
    return g.radii;
}

int CVQArcShape::GetNumShapePoints() const
{
    // Shape points are not handles: a radial arc has three points but four handles, and an
    // elliptic arc's point 3 is its corner while its handle 3 lies on the curve.
    return m_kind == kElliptic ? 4 : 3;
}

LongPoint CVQArcShape::GetShapePoint(int index) const
{
    // Index 3 is accepted for every kind, although only the elliptic one gives that point a
    // meaning.
    if (index < 0 || index > 3)
        throw CInvalidArgException();
    return m_points[size_t(index)];
}

void CVQArcShape::SetShapePoint(int index, const LongPoint& point)
{
    if (index < 0 || index > 3)
        throw CInvalidArgException();
    m_points[size_t(index)] = point;
}

LongPoint CVQArcShape::GetFirstShapePoint() const
{
    // In the centre-based kinds point 0 is the centre, so the curve starts at point 1.
    return m_kind == kThreePoint ? m_points[0] : m_points[1];
}

LongPoint CVQArcShape::GetLastShapePoint() const
{
    return m_points[2];
}

int CVQArcShape::GetNumHandles() const
{
    return m_kind == kThreePoint ? 3 : 4;
}

LongPoint CVQArcShape::GetHandle(int index) const
{
    // Handles 0 to 2 are the stored points; handle 3 is computed as the middle of the arc.
    if (index != 3)
        return GetShapePoint(index);
    if (m_kind == kRadial) {
        const Fixed l = VectorToFixedAngle(m_points[1] - m_points[0]);
        Fixed o = VectorToFixedAngle(m_points[2] - m_points[0]);
        // One angle is shifted by a full turn so that o - l becomes the signed sweep in the arc's
        // direction. Anticlockwise from 90 to 0, o becomes 360, the sweep is 270 and the handle
        // sits 135 past the start, at 225; without the shift it would land on the opposite side.
        if (m_direction == kCounterClockwise && o < l)
            o += kAngle360;
        else if (m_direction == kClockwise && o > l)
            o -= kAngle360;
        return RotatePointAbout(m_points[1], (o - l) >> 1, m_points[0]);
    }
    // The result is also kept in m_middleHandle, which TrackMove reads as the place where a drag
    // of this handle began.
    if (std::unique_ptr<CEdge> edge = CreateEdge(0))
        edge->GetMidPoint(m_middleHandle);
    return m_middleHandle;
}

int CVQArcShape::GetNumEdges() const
{
    return 1;
}

std::unique_ptr<CEdge> CVQArcShape::CreateEdge(int index) const
{
    Geometry g;
    if (index != 0 || !GetGeometry(g))
        return nullptr;
    // Only the elliptic kind passes its rotation on: a circular arc's points already stand where
    // they belong, and m_rotation does not turn them.
    return std::make_unique<CArcEdge>(g.centre, g.radii, g.start, g.end, m_direction,
                                      m_kind == kElliptic ? m_rotation : 0);
}

// ---------------------------------------------------------------------------
// Drawing and hit tests

void CVQArcShape::Draw(CDrawContext& dc) const
{
    // The fill goes first, so that the outline is painted over its border.
    DrawFill(dc);
    dc.SetPenModel(m_pen);
    DrawOutline(dc);
}

void CVQArcShape::DrawOutline(CDrawContext& dc) const
{
    Geometry g;
    if (!GetGeometry(g))
        return;
    // Point 2 is the end in every kind, the same point as g.end.
    dc.DrawArc(g.centre, g.radii, g.start, m_points[2], m_direction, m_kind == kElliptic ? m_rotation : 0, 0, 0, 1);
}

void CVQArcShape::DrawPathForFill(CDrawContext& dc) const
{
    Geometry g;
    if (!GetGeometry(g))
        return;
    DrawOutline(dc);
    // Two radii close the curve into a sector, the figure that GetArea measures.
    dc.LineTo(g.centre);
    dc.LineTo(g.start);
}

bool CVQArcShape::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    Geometry g;
    if (!GetGeometry(g))
        return false;
    const POINT centre = mapper.ToDevice(g.centre);
    const std::int16_t rx = ClampToInt16(mapper.LPtoDPLength(g.radii.x));
    const std::int16_t ry = ClampToInt16(mapper.LPtoDPLength(g.radii.y));
    const auto width = std::int16_t(mapper.PenWidthPixels(m_pen.m_widthCode));
    // The whole ellipse is tested first, its inside counting only when the shape is filled; the
    // part of it the arc covers is checked afterwards by angle.
    if (!HitTestEllipse(point, centre, rx, ry, m_rotation, width, m_pen.Position(), m_fill.m_kind != kPaintNone))
        return false;
    // Coinciding ends stand for the full ellipse. WithinSweep would see a sweep of 0 and accept a
    // single direction only.
    if (g.start == g.end)
        return true;
    const LongPoint p = mapper.ToDrawing(point);
    const Fixed a = VectorToFixedAngle(p - g.centre);
    const Fixed s = VectorToFixedAngle(g.start - g.centre);
    const Fixed e = VectorToFixedAngle(g.end - g.centre);
    // WithinSweep runs anticlockwise, so a clockwise arc is asked about from its end back to its
    // start.
    return m_direction == kClockwise ? WithinSweep(a, e, s) : WithinSweep(a, s, e);
}

int CVQArcShape::FindHandleAt(const POINT& point, const CMapper& mapper) const
{
    const int n = GetNumHandles();
    // The lowest index wins where handle boxes overlap, so in the centre-based kinds the centre is
    // found before the ends.
    for (int i = 0; i < n; ++i)
        if (IsPointInHandleBox(mapper.ToDevice(GetHandle(i)), point))
            return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Transforms

void CVQArcShape::MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement)
{
    const Fixed width = WrapSub(destination.right, destination.left);
    const Fixed height = WrapSub(destination.bottom, destination.top);
    // The scales are fixed-point: a width going from 100 to 200 gives 2.0. They keep their sign,
    // so a mirror on one axis, -1 against 1, also counts as unequal below and turns a circular arc
    // into an elliptic one.
    const Fixed sx = MulDiv(width, kFixedOne, WrapSub(source.right, source.left));
    const Fixed sy = MulDiv(height, kFixedOne, WrapSub(source.bottom, source.top));
    if ((m_kind == kRadial || m_kind == kThreePoint) && sx != sy) {
        // The geometry is taken while the points still have their old meaning. A three-point arc
        // then moves its start to point 1 before the centre overwrites point 0; its middle point
        // is given up, and point 2 is the end already.
        Geometry g;
        GetGeometry(g);
        if (m_kind == kThreePoint) {
            m_points[1] = m_points[0];
            m_points[0] = g.centre;
        }
        m_kind = kElliptic;
        // A circular arc never turned with its rotation; as an ellipse it
        // would, so the stretched circle starts unturned.
        m_rotation = 0;
        // From here GetNumShapePoints answers 4, so the corner counts as a shape point in the base
        // call that follows.
        m_points[3] = m_points[0] + g.radii;
    }
    CVQShape::MapRect(source, destination, replacement);
    // Mirrored on one axis the arc runs round its centre the other way.
    if ((width < 0) != (height < 0))
        m_direction = m_direction == kClockwise ? kCounterClockwise : kClockwise;
    if (m_kind == kElliptic) {
        // Unequal scaling of a turned ellipse does not give one with the same rotation, and
        // rounding shifts points as well, so both ends are put back on the curve that the corner
        // now defines. The points change again after the base call, hence the second update of
        // extents and datum.
        const LongPoint radii = RadiiOf(m_points[0], m_points[3], m_rotation);
        m_points[1] = OntoEllipse(m_points[0], radii, m_rotation, m_points[1]);
        m_points[2] = OntoEllipse(m_points[0], radii, m_rotation, m_points[2]);
        UpdateExtents();
        RefreshDatum();
    }
}

void CVQArcShape::MirrorAboutLine(const LongPoint& a, const LongPoint& b)
{
    // A mirror image runs the other way round. For a three-point arc this agrees with what
    // ThreePointDirection would find from the mirrored points.
    m_direction = m_direction == kClockwise ? kCounterClockwise : kClockwise;
    CVQShape::MirrorAboutLine(a, b);
}

void CVQArcShape::Flip(bool vertical, const LongPoint* doubledCentre)
{
    // A flip is a reflection too, horizontal or vertical, so flipping twice on one axis restores
    // the direction.
    m_direction = m_direction == kClockwise ? kCounterClockwise : kClockwise;
    CVQShape::Flip(vertical, doubledCentre);
}

// ---------------------------------------------------------------------------
// Tracking

std::unique_ptr<CTrackContext> CVQArcShape::CreateTrackContext(int handle, const TrackRotation* transform,
                                                               const CMapper&)
{
    if (m_kind < kRadial || m_kind > kThreePoint)
        return nullptr;
    // Accepted are the two negative pseudo-handles, -2 and -1, and the real handles of this kind;
    // a three-point arc thus refuses handle 3.
    if (handle < CTrackContext::kRotatedShape || handle >= GetNumHandles())
        return nullptr;
    auto track = std::make_unique<CArcTrackContext>(handle, transform);
    const int n = GetNumShapePoints();
    for (int i = 0; i < n; ++i)
        track->m_points[size_t(i)] = m_points[size_t(i)];
    track->m_direction = m_direction;
    track->m_rotation = m_rotation;
    // Gives TrackDraw's line from the centre a far end before the first move has set one.
    if (m_kind != kThreePoint && IsEnd(handle))
        track->m_lastPointer = m_points[size_t(handle)];
    // The middle-handle drag measures from where the handle is now.
    if (m_kind == kElliptic && handle == 3)
        GetHandle(3);
    // A rotation is complete in the record at once; TrackMove does nothing for this handle.
    if (handle == CTrackContext::kRotatedShape && transform) {
        // With kPivotCenter the arc turns about the centre of its circle or ellipse, which need
        // not be the middle of its extents.
        const LongPoint pivot =
            transform->pivotKind == kPivotCenter ? GetCenterPoint() : GetTrackRotationPivot(*transform);
        for (int i = 0; i < n; ++i)
            track->m_points[size_t(i)] = RotatePointAbout(track->m_points[size_t(i)], transform->angle, pivot);
        track->m_rotation = NormalizeFixedAngle(WrapAdd(m_rotation, transform->angle));
    }
    return track;
}

void CVQArcShape::TrackMove(Fixed x, Fixed y, CTrackContext& track)
{
    CArcTrackContext& t = ArcTrack(track);
    const LongPoint pointer{x, y};
    const int h = track.m_handle;
    // Here x and y are an offset, not a position, and it is added to the copy on every call, so
    // the caller passes steps rather than the total distance.
    if (h == CTrackContext::kWholeShape) {
        for (LongPoint& p : t.m_points)
            p += pointer;
        return;
    }
    if (h < 0 || h >= GetNumHandles())
        return;
    auto& points = t.m_points;
    // Taken by value, because moving handle 0 changes points[0] while the old centre is still
    // needed. In a three-point arc it is merely the start.
    const LongPoint centre = points[0];

    if (m_kind == kThreePoint) {
        points[size_t(h)] = pointer;
        // Moving one of the three points can put the middle on the other side of the chord, so the
        // direction is worked out anew each time.
        t.m_direction = ThreePointDirection(points[0], points[1], points[2]);
        return;
    }

    // Dragging an end across the other one keeps the arc on the side the
    // pointer went to: the direction turns round.
    const LongPoint radii = m_kind == kElliptic ? RadiiOf(centre, points[3], t.m_rotation) : LongPoint{};
    // For an ellipse the angles are taken in its own frame and with its radii, so that both ends
    // and the pointer are compared on one scale; on a circle the plain angle will do.
    auto angleOf = [&](const LongPoint& p) {
        if (m_kind == kElliptic)
            return EllipseVectorAngle(RotateVector(p - centre, Unturn(t.m_rotation)), radii.x, radii.y);
        return FixedAngleBetweenPoints(centre, p);
    };
    auto followCrossing = [&](const LongPoint& oldEnd) {
        // Angles are measured anticlockwise from the end that stays put. A step from 350 to 10 has
        // passed over it anticlockwise, one from 10 to 350 clockwise. A step across the far side,
        // such as 200 to 160, meets neither test and leaves the direction alone.
        const Fixed other = angleOf(points[h == 1 ? 2 : 1]);
        const Fixed before = NormalizeFixedAngle(WrapSub(angleOf(oldEnd), other));
        const Fixed after = NormalizeFixedAngle(WrapSub(angleOf(pointer), other));
        if (before > kAngle270 && after < kAngle90)
            t.m_direction = h == 1 ? kClockwise : kCounterClockwise;
        else if (before < kAngle90 && after > kAngle270)
            t.m_direction = h == 1 ? kCounterClockwise : kClockwise;
    };

    // Dragging the centre carries all shape points along, so size and sweep stay as they are.
    if (h == 0) {
        const LongPoint offset = pointer - centre;
        for (int i = 0; i < GetNumShapePoints(); ++i)
            points[size_t(i)] += offset;
        return;
    }
    if (IsEnd(h)) {
        LongPoint& end = points[size_t(h)];
        const LongPoint oldEnd = end;
        LongPoint moved;
        if (m_kind == kRadial) {
            // The end turns about the centre at its own distance.
            const double d = FixedVectorLength(end - centre) / 65536.0;
            const Fixed a = FixedAngleBetweenPoints(centre, pointer);
            moved = {DoubleToFixed(centre.x / 65536.0 + d * FixedCos(a)),
                     DoubleToFixed(centre.y / 65536.0 + d * FixedSin(a))};
        } else {
            moved = OntoEllipse(centre, radii, t.m_rotation, pointer);
        }
        // The crossing is judged from the old end and the raw pointer, not from the point placed
        // on the curve.
        followCrossing(oldEnd);
        end = moved;
        t.m_lastPointer = pointer;
        return;
    }
    // The middle handle: the size of the circle or ellipse.
    if (m_kind == kRadial) {
        // The pointer's distance from the centre is the new radius, rounded to the grid when a
        // view is attached.
        Fixed r = FixedVectorLength(pointer - centre);
        if (track.m_pView)
            track.m_pView->SnapValueToGrid(r);
        // Grid rounding can bring a small radius to 0, which would put both ends on the centre;
        // the copy then keeps its last size.
        if (r <= 0)
            return;
        // The directions come from the untouched m_points rather than the copy, so rounding does
        // not build up over many moves.
        for (size_t i : {size_t(1), size_t(2)})
            points[i] = centre + RotateVector({r, 0}, VectorToFixedAngle(m_points[i] - m_points[0]));
        return;
    }
    // Start and pointer are turned back into the ellipse's frame, where x and y of the pull change
    // one radius each. With the handle 10 left of the centre and the pointer at 13 left, the pull
    // of -3 is reversed below and widens the ellipse by 3.
    const LongPoint middle = RotatePointAbout(m_middleHandle, Unturn(t.m_rotation), centre);
    const LongPoint to = RotatePointAbout(pointer, Unturn(t.m_rotation), centre);
    LongPoint pull = to - middle;
    // Pulling away from the centre grows the ellipse on either side.
    if (middle.x < centre.x)
        pull.x = Fixed(0u - std::uint32_t(pull.x));
    if (middle.y < centre.y)
        pull.y = Fixed(0u - std::uint32_t(pull.y));
    // Each move starts from the stored corner, not from the last one tracked, since the pull is
    // the whole distance from the handle's first place. The sum grows the radii when that corner
    // lies in the positive quadrant, as TrackComplete leaves it.
    points[3] = m_points[3] + RotateVector(pull, t.m_rotation);
    const LongPoint grown = RadiiOf(centre, points[3], t.m_rotation);
    points[1] = OntoEllipse(centre, grown, t.m_rotation, points[1]);
    points[2] = OntoEllipse(centre, grown, t.m_rotation, points[2]);
}

void CVQArcShape::TrackShowSize(CTrackContext& track)
{
    IShapeViewServices* view = track.m_pView;
    const CArcTrackContext& t = ArcTrack(track);
    const int h = track.m_handle;
    if (!view || h < 0)
        return;
    const auto& points = t.m_points;
    if (m_kind == kThreePoint) {
        // The angle at the start between the middle point and the end: 45 for (0, 0), (1, 1) and
        // (2, 0).
        view->SetSizeField(0, kLabelAngle,
                           NormalizeFixedAngle(WrapSub(VectorToFixedAngle(points[1] - points[0]),
                                                       VectorToFixedAngle(points[2] - points[0]))));
        return;
    }
    if (IsEnd(h)) {
        const Fixed a = FixedAngleBetweenPoints(points[0], points[size_t(h)]);
        // The other end does not move in this drag, so its stored place can be used.
        const Fixed b = FixedAngleBetweenPoints(m_points[0], m_points[h == 1 ? 2 : 1]);
        Fixed sweep = NormalizeFixedAngle(WrapSub(a, b));
        // The difference is the anticlockwise turn from the fixed end to the dragged one. Where
        // the arc runs the other way the rest of the circle is meant: with the start at 0 and the
        // end dragged to 90, a clockwise arc shows 270.
        if ((t.m_direction == kClockwise && h == 2) || (t.m_direction == kCounterClockwise && h == 1))
            sweep = kAngle360 - sweep;
        view->SetSizeField(0, kLabelAngle, a);
        view->SetSizeField(1, kLabelSweep, sweep);
        return;
    }
    if (h != 3)
        return;
    if (m_kind == kRadial) {
        view->SetSizeField(0, kLabelRadius, FixedVectorLength(points[1] - points[0]));
    } else {
        const LongPoint radii = RadiiOf(points[0], points[3], t.m_rotation);
        view->SetSizeField(0, kLabelX, radii.x);
        view->SetSizeField(1, kLabelY, radii.y);
    }
}

void CVQArcShape::TrackDraw(CDrawContext& dc, const CTrackContext& track) const
{
    const auto& t = static_cast<const CArcTrackContext&>(track);
    const auto& points = t.m_points;
    if (m_kind == kThreePoint) {
        LongPoint centre;
        Fixed r = 0;
        // While the three points make no circle, nothing is drawn for this position.
        if (!CircleThrough3Points(centre, r, points[0], points[1], points[2]))
            return;
        dc.DrawArc(centre, {r, r}, points[0], points[2], t.m_direction, 0, 0, 0, 1);
        // A dragged handle also shows the lines through the middle point back to the start; moving
        // or turning the whole shape shows the curve alone.
        if (track.m_handle >= 0) {
            dc.LineTo(points[1]);
            dc.LineTo(points[0]);
        }
        return;
    }
    if (m_kind != kRadial && m_kind != kElliptic)
        return;
    const LongPoint& centre = points[0];
    // The line goes to the pointer itself, which may lie off the curve, so the user sees the
    // direction being set.
    if (IsEnd(track.m_handle))
        dc.DrawLine(centre, t.m_lastPointer);
    if (m_kind == kRadial) {
        const Fixed r = FixedVectorLength(points[1] - centre);
        dc.DrawArc(centre, {r, r}, points[1], points[2], t.m_direction, 0, 0, 0, 1);
    } else {
        dc.DrawArc(centre, RadiiOf(centre, points[3], t.m_rotation), points[1], points[2], t.m_direction,
                   t.m_rotation, 0, 0, 1);
    }
}

void CVQArcShape::TrackComplete(CTrackContext& track)
{
    const CArcTrackContext& t = ArcTrack(track);
    const auto& points = t.m_points;
    if (m_kind < kRadial || m_kind > kThreePoint)
        return;
    if (m_kind == kThreePoint) {
        LongPoint centre;
        Fixed r = 0;
        // Points that make no circle are refused, and the shape keeps its old ones.
        if (!CircleThrough3Points(centre, r, points[0], points[1], points[2]))
            return;
    }
    // Three points are common to all kinds; the fourth is written separately and for the elliptic
    // kind only.
    for (int i = 0; i < 3; ++i)
        SetShapePoint(i, points[size_t(i)]);
    // The corner stays in the positive quadrant of the ellipse's own frame.
    if (m_kind == kElliptic)
        m_points[3] = points[0] + RotateVector(RadiiOf(points[0], points[3], t.m_rotation), t.m_rotation);
    m_direction = t.m_direction;
    // The extents depend on points and direction, so they are worked out after both are written.
    UpdateExtents();
    if (track.m_pView)
        track.m_pView->ClearSizeFields();
}

// ---------------------------------------------------------------------------
// Measurements and the Resize palette

bool CVQArcShape::HasArea() const
{
    return true;
}

long double CVQArcShape::GetArea(const ScalePair& scale) const
{
    Geometry g;
    if (!GetGeometry(g))
        return 0.0L;
    Fixed s, e;
    if (m_kind == kElliptic) {
        // A sector of an ellipse covers rx ry / 2 per radian of the
        // ellipse's own parametric angle, not of the angle seen from the
        // centre (the two agree only on a circle and at the axes).
        const Fixed unturn = Fixed(0u - std::uint32_t(m_rotation));
        s = EllipsePointAngle(g.radii.x, g.radii.y, RotatePointAbout(g.start, unturn, g.centre), g.centre);
        e = EllipsePointAngle(g.radii.x, g.radii.y, RotatePointAbout(g.end, unturn, g.centre), g.centre);
    } else {
        // On a circle the angle seen from the centre is the parametric one, so no conversion is
        // needed.
        s = VectorToFixedAngle(g.start - g.centre);
        e = VectorToFixedAngle(g.end - g.centre);
    }
    // The sweep below is taken anticlockwise from s to e, so a clockwise arc trades its ends.
    if (m_direction == kClockwise)
        std::swap(s, e);
    const long double sweep = NormalizeFixedAngle(WrapSub(e, s)) / 65536.0L;
    // The sector's share of the full ellipse, pi times both radii: a quarter circle of radius 2
    // gives 90 / 360 * pi * 4, which is pi.
    return sweep / 360.0L * std::numbers::pi_v<long double> * FixedToUnits(scale, g.radii.x) *
           FixedToUnits(scale, g.radii.y);
}

const SizeFieldsDescriptor* CVQArcShape::GetSizeFieldsDescriptor() const
{
    // The meaning of the slots differs by kind, so this choice must stay in step with
    // GetResizeInfo and ApplyResizeInfo.
    switch (m_kind) {
    case kRadial: return kRadialArcSizeFields;
    case kElliptic: return kEllipticalArcSizeFields;
    case kThreePoint: return kArcThreePointSizeFields;
    default: return nullptr;
    }
}

void CVQArcShape::GetResizeInfo(ResizeInfo& info, int& handle) const
{
    CVQShape::GetResizeInfo(info, handle);
    auto& fields = info.m_slots;
    switch (m_kind) {
    case kRadial:
    case kElliptic: {
        // Slots 0 and 1 hold the ends' directions as seen in the drawing, rotation included; the
        // lengths from slot 2 on are radii.
        fields[0].angle = VectorToFixedAngle(m_points[1] - m_points[0]);
        fields[1].angle = VectorToFixedAngle(m_points[2] - m_points[0]);
        if (m_kind == kRadial) {
            fields[2].length = FixedVectorLength(m_points[1] - m_points[0]);
        } else {
            const LongPoint radii = RadiiOf(m_points[0], m_points[3], m_rotation);
            fields[2].length = radii.x;
            fields[3].length = radii.y;
        }
        break;
    }
    case kThreePoint:
        for (size_t i = 0; i < 3; ++i) {
            // Each point takes two neighbouring slots, x before y, so point 2 is in slots 4 and 5.
            fields[2 * i].length = m_points[i].x;
            fields[2 * i + 1].length = m_points[i].y;
        }
        break;
    default:
        break;
    }
}

void CVQArcShape::ApplyResizeInfo(const ResizeInfo& info, int handle)
{
    const auto& fields = info.m_slots;
    const LongPoint centre = m_points[0];
    switch (m_kind) {
    case kRadial: {
        const Fixed r = std::max(fields[2].length, kMinRadius);
        // A point straight to the right of the centre is turned by each angle: with centre (10,
        // 10), radius 5 and 90 degrees, (15, 10) becomes (10, 15).
        const LongPoint onRadius{WrapAdd(centre.x, r), centre.y};
        m_points[1] = RotatePointAbout(onRadius, fields[0].angle, centre);
        m_points[2] = RotatePointAbout(onRadius, fields[1].angle, centre);
        break;
    }
    case kElliptic: {
        // The values are those read from the turned ellipse (the radii in
        // its own frame, the ends' directions on the screen), so they are
        // applied in that frame: applying what was read changes nothing.
        const LongPoint radii{std::max(fields[2].length, kMinRadius), std::max(fields[3].length, kMinRadius)};
        m_points[3] = centre + RotateVector(radii, m_rotation);
        // The rotation is taken off the requested direction, the point is found on the unturned
        // ellipse and the whole is turned forward again. At rotation 30, a request for 90 looks
        // along 60 in the ellipse's frame and ends up at 90 in the drawing.
        auto endAt = [&](Fixed angle) {
            const LongPoint onAxis{WrapAdd(centre.x, radii.x), centre.y};
            const LongPoint toward = RotatePointAbout(onAxis, NormalizeFixedAngle(WrapSub(angle, m_rotation)), centre);
            return RotatePointAbout(EllipsePointToward(centre, radii.x, radii.y, toward), m_rotation, centre);
        };
        m_points[1] = endAt(fields[0].angle);
        m_points[2] = endAt(fields[1].angle);
        break;
    }
    case kThreePoint: {
        // The entries are collected in locals, so that a set making no circle can be refused with
        // the arc unchanged.
        const LongPoint p0{fields[0].length, fields[1].length};
        const LongPoint p1{fields[2].length, fields[3].length};
        const LongPoint p2{fields[4].length, fields[5].length};
        LongPoint c;
        Fixed r = 0;
        if (!CircleThrough3Points(c, r, p0, p1, p2)) {
            MessageBeep(MB_ICONWARNING);
            return;
        }
        m_points[0] = p0;
        m_points[1] = p1;
        m_points[2] = p2;
        m_direction = ThreePointDirection(p0, p1, p2);
        break;
    }
    default:
        break;
    }
    // The base receives handle 0 whatever the caller passed. A refused three-point entry has
    // returned before this.
    CVQShape::ApplyResizeInfo(info, 0);
}

void CVQArcShape::CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                                   const CMapper& mapper)
{
    // Handle 0 is the centre in these two kinds only; in a three-point arc it is the start, which
    // is not collected.
    if (m_kind != kRadial && m_kind != kElliptic)
        return;
    if (FindHandleAt(point, mapper) != 0)
        return;
    // The two lists run in parallel: a handle and its shape share one index, so both must grow
    // together.
    handles.push_back(0);
    shapes.push_back(this);
}
