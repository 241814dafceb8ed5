/*
 * Keeps a circle as a kind and its defining points, and works out the centre and radius from them
 * whenever they are needed. CentreAndRadius is the common source for extents, edge, drawing, hit
 * tests and measurements, so changing a point changes them all and there is no stored radius to
 * keep in step. Drags work on a copy of the points that TrackComplete writes back, while the size
 * fields change the points directly. Both routes refuse three points that give no circle. An
 * uneven mapping cannot keep a circle and hands back an ellipse instead.
 */
#include "model/VQCircle.h"

#include "model/ArcEdge.h"
#include "model/ShapeViewServices.h"
#include "model/VQDimStr.h"
#include "model/VQEllipse.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include <algorithm>
#include <numbers>

IMPLEMENT_SERIAL(CVQCircle, CVQFillShape, 1)

namespace {

// Size read-out labels.
constexpr int kLabelDiameter = 3;
constexpr int kLabelRadius = 4;

std::int16_t ClampToInt16(int v)
{
    // A plain narrowing would wrap, turning 40000 into -25536; clamped, it stays a large positive
    // 32767.
    return std::int16_t(std::clamp(v, -32768, 32767));
}

CCircleTrackContext& CircleTrack(CTrackContext& track)
{
    // Unchecked, so the record must be one that CreateTrackContext of this class made.
    return static_cast<CCircleTrackContext&>(track);
}

} // namespace

void CVQCircle::CentreAndRadius(std::int32_t kind, const std::array<LongPoint, 3>& p, LongPoint& centre,
                                Fixed& radius)
{
    // Set first so that an unknown kind yields a circle of radius 0 at the origin instead of unset
    // values.
    centre = kZeroLongPoint;
    radius = 0;
    switch (kind) {
    case kDiameter:
        // The centre is the first end plus half the difference, which avoids overflowing a sum.
        // Example: ends at (0, 0) and (600, 800) give the centre (300, 400) and, from the length
        // 1000, the radius 500.
        centre = {WrapAdd(p[0].x, WrapSub(p[1].x, p[0].x) >> 1), WrapAdd(p[0].y, WrapSub(p[1].y, p[0].y) >> 1)};
        radius = FixedVectorLength(p[1] - p[0]) / 2;
        break;
    case kCentreRadius:
        centre = p[0];
        radius = FixedVectorLength(p[1] - p[0]);
        break;
    case kThreePoint:
        // Points on one line have no circle through them; the radius is then 0, which callers must
        // be ready for.
        if (!CircleThrough3Points(centre, radius, p[0], p[1], p[2]))
            radius = 0;
        break;
    default:
        break;
    }
}

Fixed CVQCircle::GetRadius() const
{
    LongPoint centre;
    Fixed r = 0;
    CentreAndRadius(m_kind, m_points, centre, r);
    return r;
}

void CVQCircle::Serialize(CArchive& ar)
{
    CVQFillShape::Serialize(ar);
    if (ar.IsStoring()) {
        // The kind goes first because it tells the reader whether a third point follows. The
        // layout must stay the same in both branches.
        ar << m_kind << m_points[0].x << m_points[0].y << m_points[1].x << m_points[1].y;
        if (m_kind == kThreePoint)
            ar << m_points[2].x << m_points[2].y;
        return;
    }
    ar >> m_kind >> m_points[0].x >> m_points[0].y >> m_points[1].x >> m_points[1].y;
    // For the other kinds the third point is cleared, so an object that is read into again keeps
    // no old value.
    if (m_kind == kThreePoint)
        ar >> m_points[2].x >> m_points[2].y;
    else
        m_points[2] = kZeroLongPoint;
    DropDanglingDatumCode();
}

bool CVQCircle::IsClosed() const
{
    return true;
}

LongPoint CVQCircle::GetCenterPoint() const
{
    LongPoint centre;
    Fixed r = 0;
    CentreAndRadius(m_kind, m_points, centre, r);
    return centre;
}

LongRect CVQCircle::CalcExtents() const
{
    LongPoint c;
    Fixed r = 0;
    CentreAndRadius(m_kind, m_points, c, r);
    // The square around the circle, rebuilt from the points; a changed point reaches the stored
    // extents only through UpdateExtents.
    return {WrapSub(c.x, r), WrapSub(c.y, r), WrapAdd(c.x, r), WrapAdd(c.y, r)};
}

bool CVQCircle::IsRadial() const
{
    return true;
}

LongPoint CVQCircle::GetRadialCenter() const
{
    return GetCenterPoint();
}

LongPoint CVQCircle::GetRadii() const
{
    const Fixed r = GetRadius();
    return {r, r};
}

int CVQCircle::GetNumShapePoints() const
{
    return m_kind == kThreePoint ? 3 : 2;
}

LongPoint CVQCircle::GetShapePoint(int index) const
{
    if (index < 0 || index > 2)
        throw CInvalidArgException();
    return m_points[size_t(index)];
}

void CVQCircle::SetShapePoint(int index, const LongPoint& point)
{
    // Index 2 is accepted for every kind, though two-point kinds report only two shape points:
    // TrackComplete writes back all three.
    if (index < 0 || index > 2)
        throw CInvalidArgException();
    m_points[size_t(index)] = point;
}

int CVQCircle::GetNumEdges() const
{
    return 1;
}

std::unique_ptr<CEdge> CVQCircle::CreateEdge(int index) const
{
    if (index != 0)
        return nullptr;
    LongPoint c;
    Fixed r = 0;
    CentreAndRadius(m_kind, m_points, c, r);
    // The arc starts and ends at the circle's rightmost point, so the single edge goes all the way
    // round.
    const LongPoint start{WrapAdd(c.x, r), c.y};
    return std::make_unique<CArcEdge>(c, LongPoint{r, r}, start, start, CArcEdge::kClockwise, 0);
}

void CVQCircle::Draw(CDrawContext& dc) const
{
    // The fill is painted first, so the outline drawn with the pen lies on top of it.
    DrawFill(dc);
    dc.SetPenModel(m_pen);
    DrawOutline(dc);
}

void CVQCircle::DrawOutline(CDrawContext& dc) const
{
    LongPoint c;
    Fixed r = 0;
    CentreAndRadius(m_kind, m_points, c, r);
    dc.DrawEllipse(c, {r, r}, 0);
}

bool CVQCircle::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    LongPoint c;
    Fixed r = 0;
    CentreAndRadius(m_kind, m_points, c, r);
    // The radius is converted to pixels and limited before the narrowing, since a strongly
    // enlarged circle can exceed 16 bits.
    const std::int16_t radius = ClampToInt16(mapper.LPtoDPLength(r));
    const auto width = std::int16_t(mapper.PenWidthPixels(m_pen.m_widthCode));
    return HitTestEllipse(point, mapper.ToDevice(c), radius, radius, 0, width, m_pen.Position(), false);
}

int CVQCircle::FindHandleAt(const POINT& point, const CMapper& mapper) const
{
    const int n = GetNumHandles();
    // The first match wins, so where handles overlap the lowest index is picked.
    for (int i = 0; i < n; ++i)
        if (IsPointInHandleBox(mapper.ToDevice(GetHandle(i)), point))
            return i;
    return -1;
}

void CVQCircle::MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement)
{
    // The two scales are compared as fixed-point ratios with their signs. Example: a 100 by 100
    // source mapped to 200 by 200 gives 2.0 twice and stays a circle; mapped to 200 by 150 it
    // gives 2.0 and 1.5 and becomes an ellipse.
    const Fixed sx = MulDiv(WrapSub(destination.right, destination.left), kFixedOne, WrapSub(source.right, source.left));
    const Fixed sy = MulDiv(WrapSub(destination.bottom, destination.top), kFixedOne, WrapSub(source.bottom, source.top));
    if (sx != sy) {
        LongPoint c;
        Fixed r = 0;
        CentreAndRadius(m_kind, m_points, c, r);
        // The ellipse starts as the circle itself, given by the corners of its surrounding square,
        // and is then mapped like any other shape. It is allocated here and handed to the caller
        // through replacement.
        const LongRect square{WrapSub(c.x, r), WrapSub(c.y, r), WrapAdd(c.x, r), WrapAdd(c.y, r)};
        auto* ellipse = new CVQEllipse(CVQRectangle::kCornerDrawn);
        for (int i = 0; i < 4; ++i)
            ellipse->SetShapePoint(i, square.GetCorner(i));
        ellipse->SetPenModel(m_pen);
        ellipse->SetFillModel(m_fill);
        ellipse->SetDatumPoint(GetDatum());
        ellipse->UpdateExtents();
        CVQShape* none = nullptr;
        ellipse->MapRect(source, destination, none);
        // An ellipse takes no vertex links: the circle's links are not
        // handed on, and no replacement is recorded for them.
        if (CVQDimStr* label = DetachLabel())
            ellipse->SetAttachedLabel(label);
        replacement = ellipse;
    }
    CVQShape::MapRect(source, destination, replacement);
}

// ---------------------------------------------------------------------------
// Tracking

std::unique_ptr<CTrackContext> CVQCircle::CreateTrackContext(int handle, const TrackRotation* transform,
                                                             const CMapper&)
{
    if (handle < CTrackContext::kRotatedShape || handle >= GetNumHandles())
        return nullptr;
    auto track = std::make_unique<CCircleTrackContext>(handle, transform, m_points);
    // A rotation preview turns the copied points once, here; the shape's own points are untouched.
    // Without a transform the copy stays unturned.
    if (handle == CTrackContext::kRotatedShape && transform) {
        const LongPoint pivot = GetTrackRotationPivot(*transform);
        for (LongPoint& p : track->m_points)
            p = RotatePointAbout(p, transform->angle, pivot);
    }
    return track;
}

void CVQCircle::TrackMove(Fixed x, Fixed y, CTrackContext& track)
{
    CCircleTrackContext& t = CircleTrack(track);
    const LongPoint pointer{x, y};
    // A whole-shape move adds an offset to all the points on every call, while a handle takes the
    // pointer's position. The other points stay put, so dragging the centre of a centre-radius
    // circle changes its radius: with the rim point at (100, 0), a centre moved from (0, 0) to
    // (40, 0) leaves a radius of 60.
    if (track.m_handle == CTrackContext::kWholeShape) {
        for (LongPoint& p : t.m_points)
            p += pointer;
    } else if (track.m_handle >= 0 && track.m_handle <= 2) {
        t.m_points[size_t(track.m_handle)] = pointer;
    }
}

void CVQCircle::TrackShowSize(CTrackContext& track)
{
    if (!track.m_pView || m_kind == kThreePoint)
        return;
    const CCircleTrackContext& t = CircleTrack(track);
    // The same distance between points 0 and 1 is the radius for one kind and the diameter for the
    // other, so only the label differs. Three points have no such single length and show nothing.
    track.m_pView->SetSizeField(0, m_kind == kCentreRadius ? kLabelRadius : kLabelDiameter,
                                FixedVectorLength(t.m_points[1] - t.m_points[0]));
}

void CVQCircle::TrackDraw(CDrawContext& dc, const CTrackContext& track) const
{
    const auto& t = static_cast<const CCircleTrackContext&>(track);
    const auto& p = t.m_points;
    const bool dragging = track.m_handle >= 0;
    LongPoint c;
    Fixed r = 0;
    if (m_kind == kThreePoint) {
        // While the three points lie on one line there is no circle to show, and nothing is drawn
        // for that position.
        if (!CircleThrough3Points(c, r, p[0], p[1], p[2]))
            return;
        if (dragging) {
            dc.MoveTo(p[0]);
            dc.LineTo(p[1]);
            dc.LineTo(p[2]);
        }
    } else {
        CentreAndRadius(m_kind, p, c, r);
        // The diameter or the radius being drawn.
        if (dragging && (m_kind == kDiameter || m_kind == kCentreRadius))
            dc.DrawLine(p[0], p[1]);
    }
    dc.DrawEllipse(c, {r, r}, 0);
}

void CVQCircle::TrackComplete(CTrackContext& track)
{
    const CCircleTrackContext& t = CircleTrack(track);
    // A drag that ends with the three points on one line is dropped: the shape keeps its old
    // points and extents.
    if (m_kind == kThreePoint) {
        LongPoint c;
        Fixed r = 0;
        if (!CircleThrough3Points(c, r, t.m_points[0], t.m_points[1], t.m_points[2]))
            return;
    }
    for (int i = 0; i < 3; ++i)
        SetShapePoint(i, t.m_points[size_t(i)]);
    UpdateExtents();
}

// ---------------------------------------------------------------------------
// Measurements and the Resize palette

bool CVQCircle::HasArea() const
{
    return true;
}

long double CVQCircle::GetArea(const ScalePair& scale) const
{
    // The radius is brought to scaled units before squaring, so the scale enters the area twice,
    // as it must.
    const long double r = FixedToUnits(scale, GetRadius());
    return std::numbers::pi_v<long double> * r * r;
}

long double CVQCircle::GetLengthMeasure(const ScalePair& scale) const
{
    const Fixed r = GetRadius();
    // The circumference is rounded to a fixed-point value before the scale is applied. Example: r
    // = 65536, which is 1.0, gives about 411774.8, and adding 0.5 before truncation makes it
    // 411775.
    return FixedToUnits(scale, TruncateToInt(r / 65536.0 * 2.0 * std::numbers::pi * 65536.0 + 0.5));
}

const SizeFieldsDescriptor* CVQCircle::GetSizeFieldsDescriptor() const
{
    switch (m_kind) {
    case kDiameter: return kCircleDiameterSizeFields;
    case kCentreRadius: return kCircleRadiusSizeFields;
    case kThreePoint: return kCircleThreePointSizeFields;
    default: return nullptr;
    }
}

void CVQCircle::GetResizeInfo(ResizeInfo& info, int& handle) const
{
    CVQShape::GetResizeInfo(info, handle);
    auto& fields = info.m_slots;
    if (m_kind == kDiameter || m_kind == kCentreRadius) {
        fields[0].length = FixedVectorLength(m_points[1] - m_points[0]);
    } else if (m_kind == kThreePoint) {
        // Point i uses slot 2i for x and 2i + 1 for y, so the second point sits in slots 2 and 3.
        // ApplyResizeInfo reads the same layout.
        for (size_t i = 0; i < 3; ++i) {
            fields[2 * i].length = m_points[i].x;
            fields[2 * i + 1].length = m_points[i].y;
        }
    }
}

void CVQCircle::ApplyResizeInfo(const ResizeInfo& info, int handle)
{
    const auto& fields = info.m_slots;
    if (m_kind == kDiameter || m_kind == kCentreRadius) {
        // Handle 0 moves point 0 and any other handle moves point 1; the other point is the fixed
        // one.
        const int moving = handle == 0 ? 0 : 1;
        const LongPoint fixed = m_points[size_t(1 - moving)];
        const Fixed a = VectorToFixedAngle(m_points[1] - m_points[0]);
        // The direction from point 0 to point 1 is kept, so a moving point 0 lies at the negated
        // length from the fixed point. Example: with (0, 0) and (100, 0) and a new length of 150,
        // handle 1 gives (150, 0) and handle 0 gives 100 - 150 = -50. Negating as unsigned avoids
        // overflow for the lowest value.
        const Fixed s = moving == 1 ? fields[0].length : Fixed(0u - std::uint32_t(fields[0].length));
        m_points[size_t(moving)] = RotatePointAbout({WrapAdd(fixed.x, s), fixed.y}, a, fixed);
    } else if (m_kind == kThreePoint) {
        const std::array<LongPoint, 3> p{LongPoint{fields[0].length, fields[1].length},
                                         LongPoint{fields[2].length, fields[3].length},
                                         LongPoint{fields[4].length, fields[5].length}};
        LongPoint c;
        Fixed r = 0;
        // The entered points are tested before they are stored, so a refused entry leaves the
        // circle as it was and skips the base step too.
        if (!CircleThrough3Points(c, r, p[0], p[1], p[2])) {
            MessageBeep(MB_ICONWARNING);
            return;
        }
        m_points = p;
    }
    CVQShape::ApplyResizeInfo(info, 0);
}

void CVQCircle::CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                                 const CMapper& mapper)
{
    // Only the centre of a centre-radius circle takes a link. Handle and shape are added together,
    // so the two lists stay parallel.
    if (m_kind != kCentreRadius || FindHandleAt(point, mapper) != 0)
        return;
    handles.push_back(0);
    shapes.push_back(this);
}
