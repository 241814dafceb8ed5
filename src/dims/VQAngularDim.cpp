/*
 * Computes, draws, drags and stores an angle dimension. P1, P2, T, C and the small-angle byte are
 * the input; CalcAngularDimPoints derives the arc, the witness lines and the text anchor from them
 * and has to run again when the input, the format or the standard changes. A drag works on a copy:
 * CreateTrackContext makes it, TrackMove changes and recomputes it, TrackComplete takes it back,
 * and UpdateFromLinkedShape goes the same way. The geometry holds pointers to its owner's standard
 * and format, so code that copies a geometry has to set both again.
 */
#include "dims/VQAngularDim.h"

#include "dims/DimArithmetic.h"
#include "model/ArcEdge.h"
#include "model/ShapeViewServices.h"
#include "model/VQArcShape.h"
#include "model/VQLineShape.h"
#include "platform/Archive.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include <algorithm>
#include <cmath>
#include <utility>

IMPLEMENT_SERIAL(CVQAngularDim, CVQAssocDim, 1)

namespace {


// The two turning senses of the arc from D1 to D2.
constexpr std::int32_t kIncreasing = 1;   // toward larger angles, counterclockwise
constexpr std::int32_t kDecreasing = 2;

// Stands in for a geometry without a format pointer. It is built on first use and lives until the
// program ends, so the reference stays valid.
const DimFormat& DefaultFormat()
{
    static const DimFormat format;
    return format;
}

// The cast is unchecked: the context has to be one that CVQAngularDim::CreateTrackContext made.
CAngDimTrackContext& AngularTrack(CTrackContext& track)
{
    return static_cast<CAngDimTrackContext&>(track);
}

} // namespace

// Overwrites every derived point and the direction, and T as well when the text is centred. The
// input angles are read afresh, so an exchange of the ends made by an earlier call does not carry
// over.
void CalcAngularDimPoints(bool smallAngle, AngularDimGeometry& g, const CMapper& mapper)
{
    const LongPoint& c = g.m_vertex;
    const Fixed a1 = VectorToFixedAngle(g.m_p0 - c);
    const Fixed a2 = VectorToFixedAngle(g.m_point2 - c);
    const Fixed d = a2 - a1;   // both in 0 .. 360: no overflow
    const bool below180 = (d < 0 ? -d : d) < kAngle180;
    // The sweep runs straight from a1 to a2 when that way has the wanted size, else the other way
    // round. From 30 to 100 degrees the small angle increases through 70; the reflex one decreases
    // through 290. From 350 to 20 the difference is -330, so the small angle increases through 0.
    if (below180 == smallAngle)
        g.m_direction = d < 0 ? kDecreasing : kIncreasing;
    else
        g.m_direction = d >= 0 ? kDecreasing : kIncreasing;

    const Fixed r = FixedVectorLength(g.m_location - c);
    const DimFormat& format = g.m_pFormat ? *g.m_pFormat : DefaultFormat();
    Fixed ta = VectorToFixedAngle(g.m_location - c);
    if (format.m_textCentered) {
        std::int64_t sum = std::int64_t(a1) + a2;
        // An arc that passes through 0 degrees needs a full turn added before halving, or the text
        // would land on the opposite side. From 350 up to 20: (370 + 360) / 2 = 365, which
        // normalizes to 5.
        if ((g.m_direction == kDecreasing && a1 <= a2) || (g.m_direction == kIncreasing && a2 <= a1))
            sum += kAngle360;
        ta = NormalizeFixedAngle(Fixed(sum / 2));
        g.m_location = dimmath::PointAt(c, r, ta);
    }

    const Fixed r1 = FixedVectorLength(g.m_p0 - c);
    const Fixed r2 = FixedVectorLength(g.m_point2 - c);
    g.m_dimStart = dimmath::PointAt(c, r, a1);
    g.m_dimEnd = dimmath::PointAt(c, r, a2);

    // Without a standard both stay 0: the witness lines then start at the defining points and stop
    // at the arc.
    Fixed gap = 0;
    Fixed extension = 0;
    if (g.m_pStandard) {
        mapper.ValueToFixed(gap, g.m_pStandard->m_witnessLineGap);
        mapper.ValueToFixed(extension, g.m_pStandard->m_witnessExtension);
    }
    // From the gap at the defining point to beyond the arc; none when the
    // arc passes within the gap.
    auto witness = [&](Fixed rn, Fixed an, LongPoint& start, LongPoint& end) {
        // The line runs toward the arc from either side. With the point at 100, a gap of 2 and an
        // extension of 5, an arc at 150 gives 102 to 155 and an arc at 60 gives 98 to 55.
        const bool inside = r <= rn;
        start = dimmath::PointAt(c, inside ? WrapSub(rn, gap) : WrapAdd(rn, gap), an);
        if (dimmath::Distance(rn, r) <= gap)
            end = start;
        else
            end = dimmath::PointAt(c, inside ? WrapSub(r, extension) : WrapAdd(r, extension), an);
    };
    witness(r1, a1, g.m_witness1Start, g.m_witness1End);
    witness(r2, a2, g.m_witness2Start, g.m_witness2End);

    const Fixed ta1 = NormalizeFixedAngle(WrapSub(a1, ta));
    const Fixed ta2 = NormalizeFixedAngle(WrapSub(a2, ta));
    // Both ends are measured from the text's direction, which tells whether the sweep passes it.
    // Increasing from 30 to 100 with text at 60 gives 330 and 40: ta2 is smaller, so the text lies
    // within. Text at 200 gives 190 and 260, so it lies outside.
    if ((g.m_direction == kDecreasing) != (ta2 < ta1)) {
        g.m_extensionEnd = g.m_dimEnd;
    } else {
        // Text outside the angle: the arc goes on from its end nearer the
        // text to the text's direction.
        g.m_extensionEnd = dimmath::PointAt(c, r, ta);
        // Compares the way to the text from the two ends. Increasing from 30 to 100 with text at
        // 10, ta1 is 20 and the way on from 100 is 360 - 90 = 270, so the ends change places and
        // the sense becomes decreasing: 100 to 30, then on to 10. After that D1 lies on P2's line.
        const bool exchange = g.m_direction == kDecreasing ? ta2 > WrapSub(kAngle360, ta1) : WrapSub(kAngle360, ta2) > ta1;
        if (exchange) {
            std::swap(g.m_dimStart, g.m_dimEnd);
            g.m_direction = g.m_direction == kDecreasing ? kIncreasing : kDecreasing;
        }
    }
    g.m_leaderEnd = g.m_extensionEnd;
    g.m_textAnchor = g.m_location;
    // The text stays level and centred on T, whatever the direction of the arc.
    g.m_textAlign = CVQDimStr::kAlignCentred;
    g.m_textAngle = 0;
}

// ---- construction and archive form ----------------------------------------------------------

CVQAngularDim::CVQAngularDim()
{
    // The geometry reads the dimension's own members, so later changes to them reach the next
    // calculation. Direction 0 is neither sense; it holds until CalcAngularDimPoints has run.
    m_geometry.m_pStandard = &m_standard;
    m_geometry.m_pFormat = &m_format;
    m_geometry.m_direction = 0;
}

CVQAngularDim::CVQAngularDim(const DimStandard& standard, const DimFormat& format, BYTE startMark, BYTE endMark,
                             bool smallAngle)
    : CVQAssocDim(standard, format, startMark, endMark), m_smallAngle(smallAngle ? 1 : 0)
{
    m_geometry.m_pStandard = &m_standard;
    m_geometry.m_pFormat = &m_format;
    m_geometry.m_direction = 0;
}

void CVQAngularDim::Serialize(CArchive& ar)
{
    CVQAssocDim::Serialize(ar);
    AngularDimGeometry& g = m_geometry;
    // One table serves storing and loading, so the two cannot differ in order. The order is the
    // file format: moving an entry makes existing files read wrongly.
    LongPoint* points[] = {&g.m_p0,          &g.m_point2,        &g.m_location,      &g.m_vertex,
                           &g.m_dimStart,    &g.m_dimEnd,        &g.m_extensionEnd,  &g.m_leaderEnd,
                           &g.m_witness1Start, &g.m_witness1End, &g.m_witness2Start, &g.m_witness2End,
                           &g.m_textAnchor};
    if (ar.IsStoring()) {
        ar << BYTE(m_smallAngle == 1 ? 1 : 0);
        for (const LongPoint* p : points)
            ar << p->x << p->y;
        ar << g.m_textAlign << g.m_textAngle << g.m_direction;
        return;
    }
    BYTE small = 0;
    ar >> small;
    // A byte other than 1 reads as the reflex angle, so the member holds just 0 or 1.
    m_smallAngle = small == 1 ? 1 : 0;
    for (LongPoint* p : points)
        ar >> p->x >> p->y;
    ar >> g.m_textAlign >> g.m_textAngle >> g.m_direction;
    // Pointers are not archived; they are set to this object's members again.
    g.m_pStandard = &m_standard;
    g.m_pFormat = &m_format;
    DropDanglingDatumCode();
}

void CVQAngularDim::CalcPoints(const CMapper& mapper)
{
    CalcAngularDimPoints(m_smallAngle == 1, m_geometry, mapper);
}

Fixed CVQAngularDim::MeasuredAngle(const AngularDimGeometry& g, bool smallAngle)
{
    // Works from the defining points and not from D1, D2 and the direction, which may have been
    // exchanged for text outside the angle.
    const Fixed a1 = VectorToFixedAngle(g.m_p0 - g.m_vertex);
    const Fixed a2 = VectorToFixedAngle(g.m_point2 - g.m_vertex);
    Fixed angle = a2 - a1;
    if (angle < 0)
        angle = -angle;
    // Directions 30 and 100 differ by 70: the small angle is 70, the reflex one 290. A difference
    // of exactly 180 gives 180 either way.
    if ((angle < kAngle180) != smallAngle)
        angle = kAngle360 - angle;
    return angle;
}

Fixed CVQAngularDim::GetMeasuredAngle() const
{
    return MeasuredAngle(m_geometry, m_smallAngle == 1);
}

const DimGeometry* CVQAngularDim::GetDimGeometry() const
{
    return &m_geometry;
}

// ---- points -----------------------------------------------------------------------------------

LongRect CVQAngularDim::CalcExtents() const
{
    const AngularDimGeometry& g = m_geometry;
    LongRect r = kEmptyStartLongRect;
    const Fixed radius = FixedVectorLength(g.m_location - g.m_vertex);
    // One arc covers the sweep and its extension, since both run in the same sense; with the text
    // inside, L equals D2.
    const CArcEdge arc(g.m_vertex, LongPoint{radius, radius}, g.m_dimStart, g.m_extensionEnd, g.m_direction, 0);
    LongRect bounds;
    r.UnionRect(arc.GetBounds(bounds));
    // The last index is the vertex. Leaving it out keeps the extents from reaching back to a point
    // that may lie far from the arc.
    for (int i = 0; i < kNumPoints - 1; ++i)
        r.UnionPoint(GetShapePoint(i));
    if (m_pDimStr)
        r.UnionRect(m_pDimStr->CalcExtents());
    return r;
}

int CVQAngularDim::GetNumShapePoints() const
{
    return kNumPoints;
}

LongPoint CVQAngularDim::GetShapePoint(int index) const
{
    if (index == 1)
        return m_geometry.m_point2;
    if (index == 12)
        return m_geometry.m_vertex;
    // The other indices are common to the dimension kinds; one without a point reads as the zero
    // point.
    const LongPoint* point = SharedDimPoint(m_geometry, index);
    return point ? *point : kZeroLongPoint;
}

void CVQAngularDim::SetShapePoint(int index, const LongPoint& point)
{
    // Writes a single point and derives nothing from it; an index without a slot is ignored.
    LongPoint* slot = index == 1 ? &m_geometry.m_point2 : index == 12 ? &m_geometry.m_vertex : SharedDimPoint(m_geometry, index);
    if (slot)
        *slot = point;
}

int CVQAngularDim::GetNumHandles() const
{
    // The text's handle 2 is not counted here: it comes from a hit on the label in FindHandleAt.
    return 2;
}

// ---- drawing and hits -------------------------------------------------------------------------

void CVQAngularDim::Draw(CDrawContext& dc) const
{
    // The label's region goes along with the arc's drawing, null without a label; the label itself
    // is drawn afterwards.
    std::unique_ptr<CRgn> text = m_pDimStr ? m_pDimStr->CreateTextRegion(dc) : nullptr;
    dc.SetPenModel(m_pen);
    dc.DrawAngularDim(&m_geometry, m_startMark, m_endMark, text.get());
    DrawLabel(dc);
}

void CVQAngularDim::DrawOutline(CDrawContext& dc) const
{
    dc.DrawAngularDim(&m_geometry, m_startMark, m_endMark, nullptr);
}

bool CVQAngularDim::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    const AngularDimGeometry& g = m_geometry;
    const auto width = std::int16_t(mapper.PenWidthPixels(m_pen.m_widthCode));
    const std::int16_t position = m_pen.Position();
    auto hit = [&](const LongPoint& a, const LongPoint& b) {
        const POINT p = mapper.ToDevice(a);
        const POINT q = mapper.ToDevice(b);
        return HitTestSegment(point, p.x, p.y, q.x, q.y, width, position);
    };
    if (hit(g.m_witness1Start, g.m_witness1End) || hit(g.m_witness2Start, g.m_witness2End))
        return true;
    // On the arc's circle, as near as a segment counts as hit.
    const POINT c = mapper.ToDevice(g.m_vertex);
    // Everything from here is in device pixels, so the tolerance is the same at any zoom.
    const double radius = mapper.LPtoDPLength(FixedVectorLength(g.m_dimStart - g.m_vertex));
    const double dx = double(point.x) - c.x;
    const double dy = double(point.y) - c.y;
    // Half the pen width but at least 2, plus 1: a pen of 1 pixel allows 3, one of 10 allows 6.
    const double slack = std::max(width >> 1, 2) + 1;
    if (std::fabs(std::hypot(dx, dy) - radius) > slack)
        return false;
    // Within the sweep from D1 to L.
    const Fixed a = VectorToFixedAngle(LongPoint{Fixed(std::clamp(dx, -1.0e9, 1.0e9)), Fixed(std::clamp(dy, -1.0e9, 1.0e9))});
    const Fixed d1 = NormalizeFixedAngle(WrapSub(VectorToFixedAngle(g.m_dimStart - g.m_vertex), a));
    const Fixed dL = NormalizeFixedAngle(WrapSub(VectorToFixedAngle(g.m_extensionEnd - g.m_vertex), a));
    // The same test as for text inside the angle. Increasing from 30 to 100, a point at 60 gives
    // 330 and 40 and is hit; one at 200 gives 190 and 260 and is not.
    return g.m_direction == kDecreasing ? d1 < dL : d1 >= dL;
}

// ---- text and format --------------------------------------------------------------------------

void CVQAngularDim::UpdateMeasureText(IShapeViewServices& view)
{
    // The base first brings the standard to the drawing's units. The geometry is taken as it
    // stands, so it has to be computed before this.
    CVQAssocDim::UpdateMeasureText(view);
    if (!m_pDimStr)
        return;
    SetLabelTexts(view, *m_pDimStr, AngleTexts(view, GetMeasuredAngle()));
    PlaceLabel(*m_pDimStr, m_geometry);
    // PlaceLabel has updated the label's extents, so the plain shape's version is enough here.
    CVQShape::UpdateExtents();
}

void CVQAngularDim::ApplyDimFormat(const CMapper& mapper)
{
    // The text's wording is left alone; UpdateMeasureText renews it.
    CalcAngularDimPoints(m_smallAngle == 1, m_geometry, mapper);
    if (m_pDimStr)
        PlaceLabel(*m_pDimStr, m_geometry);
    UpdateExtents();
}

void CVQAngularDim::Decompose(std::vector<CVQShape*>& out) const
{
    const AngularDimGeometry& g = m_geometry;
    PenModel pen = m_pen;
    pen.m_endMarks = 0;
    auto finish = [&](CVQShape* shape) {
        // The new shapes pass to the caller; the dimension keeps no pointer to them.
        out.push_back(shape);
        shape->SetPenModel(pen);
        shape->UpdateExtents();
        shape->SetDatumCode(kDatumDefault);
    };
    if (m_format.m_witnessLines) {
        // The ends are equal when the arc passes within the gap; such a line would have no length.
        if (!(g.m_witness1Start == g.m_witness1End))
            finish(new CVQLineShape(g.m_witness1Start, g.m_witness1End, 0));
        if (!(g.m_witness2Start == g.m_witness2End))
            finish(new CVQLineShape(g.m_witness2Start, g.m_witness2End, 0));
    }
    auto arc = [&](const LongPoint& start, const LongPoint& end) {
        auto* shape = new CVQArcShape(CVQArcShape::kRadial);
        shape->SetShapePoint(0, g.m_vertex);
        shape->SetShapePoint(1, start);
        shape->SetShapePoint(2, end);
        shape->m_direction = g.m_direction;
        finish(shape);
    };
    arc(g.m_dimStart, g.m_dimEnd);
    // The extension becomes an arc of its own, made just when the text lies outside the angle.
    if (!(g.m_extensionEnd == g.m_dimEnd))
        arc(g.m_dimEnd, g.m_extensionEnd);
}

// ---- tracking ----------------------------------------------------------------------------------

void CVQAngularDim::PlaceTrackLabel(CAngDimTrackContext& track) const
{
    if (!track.m_pLabel)
        return;
    // With a view the text follows the angle being dragged; without one the label keeps its
    // wording and is merely placed.
    if (track.m_pView)
        SetLabelTexts(*track.m_pView, *track.m_pLabel,
                      AngleTexts(*track.m_pView, MeasuredAngle(track.m_geometry, track.m_smallAngle == 1)));
    PlaceLabel(*track.m_pLabel, track.m_geometry);
}

std::unique_ptr<CTrackContext> CVQAngularDim::CreateTrackContext(int handle, const TrackRotation* transform,
                                                                 const CMapper& mapper)
{
    auto track = std::make_unique<CAngDimTrackContext>(handle, transform);
    track->m_geometry = m_geometry;
    // The record borrows the standard, the format and the mapper, so it must not outlive them.
    track->m_geometry.m_pStandard = &m_standard;
    track->m_geometry.m_pFormat = &m_format;
    track->m_smallAngle = m_smallAngle;
    track->m_pLabel = CopyLabel();
    track->m_pMapper = &mapper;
    AngularDimGeometry& g = track->m_geometry;
    if (handle == CTrackContext::kRotatedShape && transform) {
        const LongPoint pivot = GetTrackRotationPivot(*transform);
        // Turning the four input points is enough: CalcAngularDimPoints below derives the others.
        for (LongPoint* p : {&g.m_p0, &g.m_point2, &g.m_location, &g.m_vertex})
            *p = RotatePointAbout(*p, transform->angle, pivot);
        if (track->m_pLabel)
            track->m_pLabel->SetShapePoint(0, RotatePointAbout(track->m_pLabel->GetShapePoint(0), transform->angle, pivot));
    }
    CalcAngularDimPoints(track->m_smallAngle == 1, g, mapper);
    return track;
}

void CVQAngularDim::TrackMove(Fixed x, Fixed y, CTrackContext& base)
{
    CAngDimTrackContext& track = AngularTrack(base);
    AngularDimGeometry& g = track.m_geometry;
    const LongPoint p{x, y};
    switch (track.m_handle) {
    case CTrackContext::kWholeShape:
        // For the whole shape x and y are an offset added to what earlier calls left; for a single
        // handle they are the new position.
        for (LongPoint* q : {&g.m_p0, &g.m_point2, &g.m_location, &g.m_vertex})
            *q += p;
        break;
    case 0:
        g.m_p0 = p;
        break;
    case 1:
        g.m_point2 = p;
        break;
    case 2:
        if (track.m_shift) {
            // The arc keeps its radius; the text only turns about the vertex.
            const Fixed radius = FixedVectorLength(m_geometry.m_location - m_geometry.m_vertex);
            g.m_location = dimmath::PointAt(g.m_vertex, radius, FixedAngleBetweenPoints(g.m_vertex, p));
        } else {
            g.m_location = p;
        }
        break;
    default:
        return;
    }
    const CMapper& mapper = track.m_pView ? track.m_pView->GetMapper() : *track.m_pMapper;
    CalcAngularDimPoints(track.m_smallAngle == 1, g, mapper);
    PlaceTrackLabel(track);
}

void CVQAngularDim::TrackDraw(CDrawContext& dc, const CTrackContext& base) const
{
    const auto& track = static_cast<const CAngDimTrackContext&>(base);
    dc.DrawAngularDim(&track.m_geometry, 0, 0, nullptr);
    if (track.m_pLabel)
        track.m_pLabel->DrawOutline(dc);
}

void CVQAngularDim::TrackComplete(CTrackContext& base)
{
    CAngDimTrackContext& track = AngularTrack(base);
    // The assignment brings the record's pointers along, so both are set to this object's members
    // again.
    m_geometry = track.m_geometry;
    m_geometry.m_pStandard = &m_standard;
    m_geometry.m_pFormat = &m_format;
    m_smallAngle = track.m_smallAngle;
    TakeLabel(track.m_pLabel);
    UpdateExtents();
}

// ---- the Resize palette and links -------------------------------------------------------------

const SizeFieldsDescriptor* CVQAngularDim::GetSizeFieldsDescriptor() const
{
    return kAngularDimensionSizeFields;
}

void CVQAngularDim::GetResizeInfo(ResizeInfo& info, int& handle) const
{
    CVQAssocDim::GetResizeInfo(info, handle);
    const AngularDimGeometry& g = m_geometry;
    info.m_slots[0].angle = VectorToFixedAngle(g.m_p0 - g.m_vertex);
    info.m_slots[1].angle = VectorToFixedAngle(g.m_point2 - g.m_vertex);
    info.m_slots[2].length = FixedVectorLength(g.m_location - g.m_vertex);
}

void CVQAngularDim::ApplyResizeInfo(const ResizeInfo& info, int handle)
{
    AngularDimGeometry& g = m_geometry;
    const LongPoint& c = g.m_vertex;
    // Each point takes one new polar coordinate and keeps the other: T keeps its direction, P1 and
    // P2 keep their distance from the vertex.
    g.m_location = dimmath::PointAt(c, info.m_slots[2].length, VectorToFixedAngle(g.m_location - c));
    g.m_p0 = dimmath::PointAt(c, FixedVectorLength(g.m_p0 - c), info.m_slots[0].angle);
    g.m_point2 = dimmath::PointAt(c, FixedVectorLength(g.m_point2 - c), info.m_slots[1].angle);
    CVQAssocDim::ApplyResizeInfo(info, handle);
}

void CVQAngularDim::UpdateFromLinkedShape(IShapeViewServices* view, int vertex, CVQShape* moved, int vertexA,
                                          int vertexB)
{
    if (!view || !moved || (vertex != 0 && vertex != 1))
        return;
    const int n = moved->GetNumShapePoints();
    // The first vertex is also used as a handle below, so it has to be within the handle count
    // too.
    if (vertexA < 0 || vertexB < 0 || vertexA >= n || vertexB >= n || vertexA >= moved->GetNumHandles())
        return;
    AngularDimGeometry& g = m_geometry;
    const LongPoint& other = vertex == 0 ? g.m_point2 : g.m_p0;
    LongPoint crossing;
    // The other line is taken through its defining point and the old vertex, so the vertex has to
    // be replaced after this. Where no crossing is found, the middle between P1 and P2 serves.
    if (IntersectLines(moved->GetShapePoint(vertexA), moved->GetShapePoint(vertexB), other, g.m_vertex, crossing))
        g.m_vertex = crossing;
    else
        g.m_vertex = dimmath::Midpoint(g.m_p0, g.m_point2);
    // Made after the vertex has changed, because the record copies the geometry. With the view
    // set, TrackMove also renews the text.
    std::unique_ptr<CTrackContext> track = CreateTrackContext(vertex, nullptr, view->GetMapper());
    track->m_pView = view;
    const LongPoint target = moved->GetHandle(vertexA);
    TrackMove(target.x, target.y, *track);
    TrackComplete(*track);
    RefreshDatum();
}

void CVQAngularDim::CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                                     const CMapper& mapper)
{
    const int handle = FindHandleAt(point, mapper);
    // Over the text FindHandleAt gives 2, so a defining point covered by the label is not
    // collected.
    if (handle != 0 && handle != 1)
        return;
    handles.push_back(UINT(handle));
    shapes.push_back(this);
}
