/*
 * Lays out, draws, drags and breaks apart a dimension between two anchors. CalcLineDimPoints
 * derives the dimension line, witness lines, extension, leader and text anchor from three placed
 * points (m_p0, m_anchor2, m_location), the kind and the angle; drawing, hit tests, label
 * placement and Decompose read those derived points. The layout may exchange the two anchors and
 * then returns true. A drag runs through CreateTrackContext, TrackMove and TrackComplete on a copy
 * of the geometry, counts the exchanges as a parity flag and at the end corrects the links;
 * UpdateFromLinkedShape takes the same path.
 */
#include "dims/VQLineDim.h"

#include "dims/DimArithmetic.h"
#include "dims/VQDimLine.h"
#include "model/LinkVertexList.h"
#include "model/ShapeViewServices.h"
#include "model/VQLineShape.h"
#include "platform/Archive.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include <utility>

IMPLEMENT_SERIAL(CVQLineDim, CVQAssocDim, 1)

namespace {


// Cursors of the text drag with Shift held: the text slides along a
// horizontal or a vertical dimension line.
constexpr UINT kTrackingCursor = 176;
constexpr UINT kSlideHorizontalCursor = 191;
constexpr UINT kSlideVerticalCursor = 192;

// Size read-out labels.
constexpr int kLabelAngle = -1;
constexpr int kLabelX = 1;
constexpr int kLabelY = 2;
constexpr int kLabelAlong = 7;
constexpr int kLabelPerpendicular = 8;

// Text above or below the line stands this far from it.
constexpr Fixed kTextOffset = 4 * kFixedOne;

const DimFormat& DefaultFormat()
{
    // Stands in when a geometry carries no format. Being static, it is built once, on first use.
    static const DimFormat format;
    return format;
}

// The witness lines and the dimension line on one axis: along is the axis
// the dimension measures (x for a horizontal dimension), across the other.
bool Construct(LineDimGeometry& g, const CMapper& mapper, bool vertical)
{
    // Both helpers return references, so one body reads and writes either axis. For a vertical
    // dimension x and y change roles.
    auto along = [vertical](LongPoint& p) -> Fixed& { return vertical ? p.y : p.x; };
    auto across = [vertical](LongPoint& p) -> Fixed& { return vertical ? p.x : p.y; };
    // References into the geometry: exchanging a and b further down exchanges the stored anchors
    // themselves.
    LongPoint& a = g.m_p0;
    LongPoint& b = g.m_anchor2;
    LongPoint& t = g.m_location;

    along(g.m_witness1Start) = along(g.m_witness1End) = along(g.m_dimStart) = along(a);
    along(g.m_witness2Start) = along(g.m_witness2End) = along(g.m_dimEnd) = along(b);
    // The dimension line takes its cross position from the text location, so dragging the text
    // also moves the line nearer to or further from the anchors.
    across(g.m_witness1End) = across(g.m_witness2End) = across(g.m_dimStart) = across(g.m_dimEnd) = across(t);

    // Both stay 0 without a standard: the witness lines then start at the anchors and end on the
    // dimension line.
    Fixed gap = 0;
    Fixed extension = 0;
    if (g.m_pStandard) {
        mapper.ValueToFixed(gap, g.m_pStandard->m_witnessLineGap);
        mapper.ValueToFixed(extension, g.m_pStandard->m_witnessExtension);
    }
    // The witness line runs from the anchor's gap to beyond the dimension
    // line; none when the dimension line passes within the gap.
    auto witness = [&](LongPoint& anchor, LongPoint& start, LongPoint& end, LongPoint& dim) {
        // Held in 64 bits so that the comparisons with the gap cannot wrap near the ends of the
        // coordinate range. With the anchor at 100, a gap of 10, an extension of 5 and the text at
        // 200, the witness line runs from 110 to 205. With the text at 105 neither test holds, and
        // both ends fall on 105, a line of no length.
        const std::int64_t at = across(anchor);
        const std::int64_t to = across(t);
        if (to < at - gap) {
            across(start) = WrapSub(across(anchor), gap);
            across(end) = WrapSub(across(dim), extension);
        } else if (at + gap < to) {
            across(start) = WrapAdd(across(anchor), gap);
            across(end) = WrapAdd(across(dim), extension);
        } else {
            across(start) = across(end) = across(t);
        }
    };
    witness(a, g.m_witness1Start, g.m_witness1End, g.m_dimStart);
    witness(b, g.m_witness2Start, g.m_witness2End, g.m_dimEnd);

    g.m_extensionEnd = t;
    const Fixed d1 = along(g.m_dimStart);
    const Fixed d2 = along(g.m_dimEnd);
    const Fixed at = along(t);
    // With ends at 10 and 50 and the text at 0, the line afterwards runs from 50 to 10 and the
    // text lies past its second end. Laying out the result again exchanges nothing, since the text
    // is no longer beyond the first end.
    if ((d2 < d1 && d1 < at) || (at < d1 && d1 < d2)) {
        // Text beyond the first end: the ends exchange, so that it lies
        // beyond the second.
        std::swap(g.m_dimStart, g.m_dimEnd);
        std::swap(a, b);
        return true;
    }
    // Text between the ends, or exactly on one, needs no extension: with ends 10 and 50, text at
    // 30 puts the extension's end on m_dimEnd, while text at 70 leaves it at the text. When both
    // ends coincide, the extension still runs to the text.
    if (d1 != d2 && !(d1 < d2 && d2 < at) && !(at < d2 && d2 < d1))
        g.m_extensionEnd = g.m_dimEnd;
    return false;
}

CLineDimTrackContext& LineDimTrack(CTrackContext& track)
{
    // An unchecked cast: the context must be one made by this class's CreateTrackContext.
    return static_cast<CLineDimTrackContext&>(track);
}

} // namespace

void PlaceTextAlongLine(DimGeometry& g, short textDisplay)
{
    const LongPoint t = g.m_location;
    g.m_textAnchor = t;
    g.m_leaderEnd = g.m_extensionEnd;
    // Upright may turn the line's direction round so that the text is readable. The offset below
    // is therefore taken in the text's own frame, not in the direction from start to end.
    g.m_textAngle = dimmath::Upright(VectorToFixedAngle(g.m_dimEnd - g.m_dimStart));
    g.m_textAlign = CVQDimStr::kAlignCentred;
    if (textDisplay == DimFormat::kAbove) {
        g.m_textAlign = CVQDimStr::kAlignAbove;
        g.m_textAnchor.y = WrapSub(g.m_textAnchor.y, kTextOffset);
    } else if (textDisplay == DimFormat::kBelow) {
        g.m_textAlign = CVQDimStr::kAlignBelow;
        g.m_textAnchor.y = WrapAdd(g.m_textAnchor.y, kTextOffset);
    }
    // The offset was applied in y, as for level text. Turning the anchor about the text location
    // by the text angle makes it perpendicular to the line. For text above at (100, 200) and angle
    // 0, the anchor is x 100 and y 200 less kTextOffset; at a quarter turn the same offset lies
    // along x.
    g.m_textAnchor = RotatePointAbout(g.m_textAnchor, g.m_textAngle, t);
}

// Returns true when the anchors were exchanged. Callers that remember an anchor by number, as a
// drag or a link does, must then renumber it. The construction comes first because centring and
// text placement both read the finished dimension line. A kind other than the four skips the
// construction and keeps the previous line.
bool CalcLineDimPoints(int kind, Fixed angle, LineDimGeometry& g, const CMapper& mapper)
{
    bool swapped = false;
    if (kind == CVQLineDim::kHorizontal || kind == CVQLineDim::kVertical) {
        swapped = Construct(g, mapper, kind == CVQLineDim::kVertical);
    } else if (kind == CVQLineDim::kParallel || kind == CVQLineDim::kPerpendicular) {
        // Built horizontally in a frame turned back about A by the angle.
        // Angles normalised, so that quarter turns and 0 stay exact.
        // The placed points B and T are not turned back into the drawing:
        // a turn there and back can miss by a unit, and the dimension would
        // creep each time it is laid out again. They keep their own values
        // (A and B exchanged when the construction swapped them).
        const LongPoint pivot = g.m_p0;
        const LongPoint placedB = g.m_anchor2;
        const LongPoint placedT = g.m_location;
        const Fixed back = NormalizeFixedAngle(WrapSub(0, angle));
        const Fixed forth = NormalizeFixedAngle(angle);
        g.m_anchor2 = RotatePointAbout(g.m_anchor2, back, pivot);
        g.m_location = RotatePointAbout(g.m_location, back, pivot);
        swapped = Construct(g, mapper, false);
        if (swapped) {
            g.m_p0 = placedB;
            g.m_anchor2 = pivot;
        } else {
            g.m_anchor2 = placedB;
        }
        g.m_location = placedT;
        // The pivot is a copy taken before the construction, so the turn stays about the original
        // A even when m_p0 now holds B.
        for (LongPoint* p : {&g.m_dimStart, &g.m_dimEnd, &g.m_extensionEnd, &g.m_witness1Start, &g.m_witness1End,
                             &g.m_witness2Start, &g.m_witness2End})
            *p = RotatePointAbout(*p, forth, pivot);
    }

    const DimFormat& format = g.m_pFormat ? *g.m_pFormat : DefaultFormat();
    // Centring overwrites the placed text location. The midpoint lies on the dimension line, so
    // the next layout finds the same cross position: a line from (0, 50) to (100, 50) gives (50,
    // 50), which again puts the line at y 50.
    if (format.m_textCentered) {
        g.m_location = dimmath::Midpoint(g.m_dimStart, g.m_dimEnd);
        g.m_extensionEnd = g.m_dimEnd;
    }
    const LongPoint& t = g.m_location;
    g.m_textAnchor = t;

    if (format.m_textDisplay != DimFormat::kHorizontal) {
        PlaceTextAlongLine(g, format.m_textDisplay);
        return swapped;
    }

    g.m_textAngle = 0;
    LongRect span = MakeLongRect(g.m_dimStart, g.m_dimEnd);
    span.Normalize();
    const std::int64_t x = t.x;
    const std::int64_t y = t.y;
    // Tests the box around the dimension line, with one unit of tolerance for rounding, not the
    // line itself; for a slanted line, text anywhere in that box counts as inside. The 64-bit
    // arithmetic keeps the added unit from wrapping at the limits.
    if (x >= std::int64_t(span.left) - 1 && x <= std::int64_t(span.right) + 1 && y >= std::int64_t(span.top) - 1
        && y <= std::int64_t(span.bottom) + 1) {
        // Extension and leader both shrink to the line's end, so nothing is drawn beyond it.
        g.m_leaderEnd = g.m_dimEnd;
        g.m_extensionEnd = g.m_dimEnd;
        g.m_textAlign = CVQDimStr::kAlignCentred;
        return swapped;
    }

    // Text outside: beside the extension, or at the end of a leader.
    g.m_leaderEnd = g.m_extensionEnd;
    const bool leader = format.m_leader == DimFormat::kLeaderLeft || format.m_leader == DimFormat::kLeaderRight;
    // Horizontal dimensions never get the extra leader, since their extension already runs level
    // towards the text.
    if (kind != CVQLineDim::kHorizontal && leader) {
        Fixed length = 0;
        if (g.m_pStandard)
            mapper.ValueToFixed(length, g.m_pStandard->m_leaderLength);
        // The leader runs level from the extension's end, towards smaller x for kLeaderRight and
        // towards larger x otherwise. The text is anchored at its far end instead of at the placed
        // location. Without a standard the length is 0.
        if (format.m_leader == DimFormat::kLeaderRight) {
            g.m_textAlign = CVQDimStr::kAlignLeft;
            g.m_leaderEnd.x = WrapSub(g.m_leaderEnd.x, length);
        } else {
            g.m_textAlign = CVQDimStr::kAlignRight;
            g.m_leaderEnd.x = WrapAdd(g.m_leaderEnd.x, length);
        }
        g.m_textAnchor = g.m_leaderEnd;
        return swapped;
    }
    if (kind == CVQLineDim::kVertical) {
        // The text lies beyond m_dimEnd, so the line's own direction tells the side. With y
        // growing downwards, a line from y 300 to y 100 has its text above.
        g.m_textAlign = g.m_dimEnd.y <= g.m_dimStart.y ? CVQDimStr::kAlignAbove : CVQDimStr::kAlignBelow;
    } else {
        const Fixed direction = VectorToFixedAngle(g.m_dimEnd - g.m_dimStart);
        // A line from x 100 to x 0 points at 180 degrees, inside the half that gives kAlignLeft;
        // one at exactly 90 degrees gives kAlignRight.
        g.m_textAlign =
            direction > kAngle90 && direction <= kAngle270 ? CVQDimStr::kAlignLeft : CVQDimStr::kAlignRight;
    }
    return swapped;
}

// ---- construction and archive form ----------------------------------------------------------

CVQLineDim::CVQLineDim()
{
    // The geometry refers to the standard and format by pointer, and these must be the object's
    // own members. Wherever the geometry is copied or read, the two pointers are set again.
    m_geometry.m_pStandard = &m_standard;
    m_geometry.m_pFormat = &m_format;
}

CVQLineDim::CVQLineDim(const DimStandard& standard, const DimFormat& format, BYTE startMark, BYTE endMark,
                       std::int32_t kind, Fixed angle)
    : CVQAssocDim(standard, format, startMark, endMark), m_kind(kind), m_angle(angle)
{
    m_geometry.m_pStandard = &m_standard;
    m_geometry.m_pFormat = &m_format;
}

void CVQLineDim::Serialize(CArchive& ar)
{
    CVQAssocDim::Serialize(ar);
    LineDimGeometry& g = m_geometry;
    // This table fixes the order of the points in the archive for both writing and reading. Moving
    // an entry would make existing files load with their points mixed up.
    LongPoint* points[] = {&g.m_p0,           &g.m_anchor2,     &g.m_location,      &g.m_dimStart,
                           &g.m_dimEnd,       &g.m_extensionEnd, &g.m_leaderEnd,    &g.m_witness1Start,
                           &g.m_witness1End,  &g.m_witness2Start, &g.m_witness2End, &g.m_textAnchor};
    if (ar.IsStoring()) {
        ar << m_kind << m_angle;
        for (const LongPoint* p : points)
            ar << p->x << p->y;
        ar << g.m_textAlign << g.m_textAngle;
        return;
    }
    ar >> m_kind >> m_angle;
    for (LongPoint* p : points)
        ar >> p->x >> p->y;
    ar >> g.m_textAlign >> g.m_textAngle;
    // The pointers are not part of the archive, so they are set after the points have been read.
    g.m_pStandard = &m_standard;
    g.m_pFormat = &m_format;
    DropDanglingDatumCode();
}

void CVQLineDim::CalcPoints(const CMapper& mapper)
{
    CalcLineDimPoints(m_kind, m_angle, m_geometry, mapper);
}

Fixed CVQLineDim::GetMeasuredLength() const
{
    // Measured between the anchors, not along the dimension line. For A (0, 0) and B (300, 400) a
    // horizontal dimension gives 300, a vertical one 400 and a parallel one 500. The remaining
    // kinds give 0.
    const LongPoint& a = m_geometry.m_p0;
    const LongPoint& b = m_geometry.m_anchor2;
    switch (m_kind) {
    case kHorizontal:
        return dimmath::Distance(b.x, a.x);
    case kVertical:
        return dimmath::Distance(b.y, a.y);
    case kParallel:
        return FixedVectorLength(b - a);
    default:
        return 0;
    }
}

const DimGeometry* CVQLineDim::GetDimGeometry() const
{
    return &m_geometry;
}

// ---- points -----------------------------------------------------------------------------------

LongRect CVQLineDim::CalcExtents() const
{
    LongRect r = CVQShape::CalcExtents();
    if (m_pDimStr)
        r.UnionRect(m_pDimStr->CalcExtents());
    return r;
}

int CVQLineDim::GetNumShapePoints() const
{
    return kNumPoints;
}

LongPoint CVQLineDim::GetShapePoint(int index) const
{
    // Index 1 is the second anchor, which SharedDimPoint is not asked for. An index that has no
    // point reads as the zero point here and is ignored by SetShapePoint.
    if (index == 1)
        return m_geometry.m_anchor2;
    const LongPoint* point = SharedDimPoint(m_geometry, index);
    return point ? *point : kZeroLongPoint;
}

void CVQLineDim::SetShapePoint(int index, const LongPoint& point)
{
    LongPoint* slot = index == 1 ? &m_geometry.m_anchor2 : SharedDimPoint(m_geometry, index);
    // Writes the one point and nothing else: the derived points keep their old values until the
    // next layout.
    if (slot)
        *slot = point;
}

int CVQLineDim::GetNumHandles() const
{
    // Counts the two anchors. Dragging the text uses handle 2 in TrackMove, although it is not
    // counted here.
    return 2;
}

// ---- drawing and hits -------------------------------------------------------------------------

void CVQLineDim::Draw(CDrawContext& dc) const
{
    // The region first: making it traces with a plain pen.
    std::unique_ptr<CRgn> text = m_pDimStr ? m_pDimStr->CreateTextRegion(dc) : nullptr;
    dc.SetPenModel(m_pen);
    dc.DrawLineDim(&m_geometry, m_startMark, m_endMark, text.get());
    DrawLabel(dc);
}

void CVQLineDim::DrawOutline(CDrawContext& dc) const
{
    dc.DrawLineDim(&m_geometry, m_startMark, m_endMark, nullptr);
}

bool CVQLineDim::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    // The test runs in device pixels with the pen's width and position, so that it follows the
    // stroke as it appears at the current zoom. The label and the end marks take no part in it.
    const auto width = std::int16_t(mapper.PenWidthPixels(m_pen.m_widthCode));
    const std::int16_t position = m_pen.Position();
    auto hit = [&](const LongPoint& a, const LongPoint& b) {
        const POINT p = mapper.ToDevice(a);
        const POINT q = mapper.ToDevice(b);
        return HitTestSegment(point, p.x, p.y, q.x, q.y, width, position);
    };
    const LineDimGeometry& g = m_geometry;
    return hit(g.m_dimStart, g.m_dimEnd) || hit(g.m_dimEnd, g.m_extensionEnd) || hit(g.m_extensionEnd, g.m_leaderEnd)
           || hit(g.m_witness1Start, g.m_witness1End) || hit(g.m_witness2Start, g.m_witness2End);
}

// ---- transforms -------------------------------------------------------------------------------

void CVQLineDim::MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement)
{
    CVQAssocDim::MapRect(source, destination, replacement);
    // Read after the base has mapped the anchors, since unequal scales change a direction: a
    // parallel dimension from (0, 0) to (100, 100), stretched to twice its width, drops from 45 to
    // about 27 degrees.
    if (m_kind == kParallel || m_kind == kPerpendicular)
        m_angle = VectorToFixedAngle(m_geometry.m_anchor2 - m_geometry.m_p0);
}

void CVQLineDim::Rotate(Fixed angle, std::int16_t pivotKind, const LongPoint& pivot)
{
    CVQAssocDim::Rotate(angle, pivotKind, pivot);
    // Normalised again after the sum, so that 350 and 20 degrees make 10. Horizontal and vertical
    // dimensions keep measuring along their axis however the anchors turn, hence the rotation of 0
    // in the other branch.
    if (m_kind == kParallel || m_kind == kPerpendicular)
        m_angle = NormalizeFixedAngle(WrapAdd(m_angle, NormalizeFixedAngle(angle)));
    else
        m_rotation = 0;
}

void CVQLineDim::MirrorAboutLine(const LongPoint& a, const LongPoint& b)
{
    if (m_kind == kParallel || m_kind == kPerpendicular) {
        // Mirroring takes a direction to twice the axis angle less itself: with the axis at 45
        // degrees, 0 becomes 90.
        const Fixed axis = VectorToFixedAngle(b - a);
        m_angle = NormalizeFixedAngle(WrapSub(WrapAdd(axis, axis), m_angle));
    }
    CVQAssocDim::MirrorAboutLine(a, b);
}

void CVQLineDim::Flip(bool vertical, const LongPoint* doubledCentre)
{
    CVQAssocDim::Flip(vertical, doubledCentre);
    // A direction of 30 degrees becomes 150 when vertical is set, otherwise -30, that is 330.
    // Horizontal and vertical dimensions get a new angle too, but their layout does not read it.
    m_angle = NormalizeFixedAngle(WrapSub(vertical ? kAngle180 : 0, m_angle));
}

// ---- text and format ------------------------------------------------------------------------------

void CVQLineDim::UpdateMeasureText(IShapeViewServices& view)
{
    CVQAssocDim::UpdateMeasureText(view);
    if (!m_pDimStr)
        return;
    // The text shows the length of the dimension line whatever the kind. It is set before the
    // label is placed, and the extents come last because they take in the label.
    SetLabelTexts(view, *m_pDimStr, LengthTexts(view, FixedVectorLength(m_geometry.m_dimEnd - m_geometry.m_dimStart)));
    PlaceLabel(*m_pDimStr, m_geometry);
    CVQShape::UpdateExtents();
}

void CVQLineDim::ApplyDimFormat(const CMapper& mapper)
{
    // The label takes its anchor, angle and alignment from the geometry, so the layout must run
    // before PlaceLabel, and the extents after both.
    CalcLineDimPoints(m_kind, m_angle, m_geometry, mapper);
    if (m_pDimStr)
        PlaceLabel(*m_pDimStr, m_geometry);
    UpdateExtents();
}

// ---- decomposition ------------------------------------------------------------------------------

void CVQLineDim::Decompose(std::vector<CVQShape*>& out) const
{
    const LineDimGeometry& g = m_geometry;
    auto plainLine = [&](const LongPoint& a, const LongPoint& b) {
        // The new shapes go out as raw pointers and are not kept or deleted here, so they are the
        // caller's to own.
        auto* line = new CVQLineShape(a, b, 0);
        out.push_back(line);
        line->SetPenModel(m_pen);
        line->UpdateExtents();
        line->SetDatumCode(kDatumDefault);
    };
    if (m_format.m_witnessLines) {
        // A witness line has no length when the dimension line passes within the gap; it would
        // leave an invisible shape in the drawing.
        if (!(g.m_witness1Start == g.m_witness1End))
            plainLine(g.m_witness1Start, g.m_witness1End);
        if (!(g.m_witness2Start == g.m_witness2End))
            plainLine(g.m_witness2Start, g.m_witness2End);
    }

    // Text below the line breaks apart as text above it.
    const std::int16_t style =
        m_format.m_textDisplay >= DimFormat::kBelow ? std::int16_t(CVQDimLine::kAbove) : m_format.m_textDisplay;
    auto* line = new CVQDimLine(g.m_dimStart, g.m_dimEnd, style);
    auto* label = new CVQDimStr(true, line);
    // Attached before the pen, fill and extents are set, because CVQDimLine passes those calls on
    // to its label. Attached later, the label would miss them.
    line->SetAttachedLabel(label);
    // The label is put at the middle of the line, wherever the dimension's text stood.
    // CVQDimLine::UpdateMeasureText later changes its text and alignment but not this point.
    label->SetShapePoint(0, dimmath::Midpoint(g.m_dimStart, g.m_dimEnd));
    label->SetDatumCode(kDatumDefault);
    label->UpdateExtents();
    out.push_back(label);
    PenModel pen = m_pen;
    // Both marks share one byte, the start mark in the low four bits and the end mark in the high
    // four: start 2 and end 3 give 0x32.
    pen.m_endMarks = BYTE((m_startMark & 0x0F) | (m_endMark << 4));
    line->SetPenModel(pen);
    if (m_pDimStr)
        line->SetFillModel(m_pDimStr->GetFillModel());
    line->UpdateExtents();
    line->SetDatumCode(kDatumDefault);
    out.push_back(line);

    if (!(g.m_extensionEnd == g.m_dimEnd)) {
        plainLine(g.m_dimEnd, g.m_extensionEnd);
        if (!(g.m_leaderEnd == g.m_extensionEnd))
            plainLine(g.m_extensionEnd, g.m_leaderEnd);
    }
}

// ---- tracking ----------------------------------------------------------------------------------

void CVQLineDim::PlaceTrackLabel(CLineDimTrackContext& track) const
{
    if (!track.m_pLabel)
        return;
    const LineDimGeometry& g = track.m_geometry;
    // Without a view there are no units to format with, so the label keeps its text and is just
    // moved.
    if (track.m_pView)
        SetLabelTexts(*track.m_pView, *track.m_pLabel, LengthTexts(*track.m_pView, FixedVectorLength(g.m_dimEnd - g.m_dimStart)));
    PlaceLabel(*track.m_pLabel, g);
}

std::unique_ptr<CTrackContext> CVQLineDim::CreateTrackContext(int handle, const TrackRotation* transform,
                                                              const CMapper& mapper)
{
    auto track = std::make_unique<CLineDimTrackContext>(handle, transform);
    // The drag works on a copy of the geometry and of the label, so this shape stays unchanged
    // until TrackComplete. The copy points at this shape's standard and format, and the mapper is
    // held by pointer too, so all of them must outlive the context.
    track->m_geometry = m_geometry;
    track->m_geometry.m_pStandard = &m_standard;
    track->m_geometry.m_pFormat = &m_format;
    track->m_angle = m_angle;
    track->m_pLabel = CopyLabel();
    track->m_pMapper = &mapper;
    LineDimGeometry& g = track->m_geometry;
    if (handle == CTrackContext::kRotatedShape && transform) {
        const LongPoint pivot = GetTrackRotationPivot(*transform);
        // Turning the three placed points is enough, as the layout below derives the others.
        // Horizontal and vertical dimensions keep their axis.
        for (LongPoint* p : {&g.m_p0, &g.m_anchor2, &g.m_location})
            *p = RotatePointAbout(*p, transform->angle, pivot);
        if (m_kind == kParallel || m_kind == kPerpendicular)
            track->m_angle = NormalizeFixedAngle(WrapAdd(track->m_angle, transform->angle));
    }
    // After an exchange the dragged anchor sits in the other slot, so handle 0 becomes 1 and the
    // reverse; otherwise the next move would pull the wrong end. The flag holds the parity, so two
    // exchanges cancel out.
    if (CalcLineDimPoints(m_kind, track->m_angle, g, mapper)) {
        track->m_ownFlag ^= 1;
        if (track->m_handle == 0 || track->m_handle == 1)
            track->m_handle = 1 - track->m_handle;
    }
    if (track->m_pLabel)
        PlaceLabel(*track->m_pLabel, g);
    return track;
}

void CVQLineDim::TrackMove(Fixed x, Fixed y, CTrackContext& base)
{
    CLineDimTrackContext& track = LineDimTrack(base);
    LineDimGeometry& g = track.m_geometry;
    const LongPoint p{x, y};
    switch (track.m_handle) {
    case 0:
        g.m_p0 = p;
        break;
    case 1:
        g.m_anchor2 = p;
        break;
    case 2:
        g.m_location = p;
        if (track.m_shift) {
            // Along the dimension's own line, not the copy's.
            LongPoint foot = p;
            // With Shift the text slides along the line as it was before the drag. If no foot can
            // be found, the text stays at the free point.
            if (PerpendicularFoot(p, m_geometry.m_dimStart, m_geometry.m_dimEnd, foot))
                g.m_location = foot;
        }
        if (track.m_pView && (m_kind == kHorizontal || m_kind == kVertical)) {
            const UINT slide = m_kind == kHorizontal ? kSlideHorizontalCursor : kSlideVerticalCursor;
            track.m_pView->SetTrackingCursor(track.m_shift ? slide : kTrackingCursor);
        }
        break;
    // Here the coordinates are an offset, added to what earlier moves left in the copy, so each
    // call must pass the step since the last one and not the total.
    case CTrackContext::kWholeShape:
        g.m_p0 += p;
        g.m_anchor2 += p;
        g.m_location += p;
        break;
    default:
        return;
    }
    // A parallel dimension follows its anchors, so its angle is taken afresh before the layout
    // uses it. Moving the text cannot change it.
    if (m_kind == kParallel && track.m_handle != 2)
        track.m_angle = VectorToFixedAngle(g.m_anchor2 - g.m_p0);
    const CMapper& mapper = track.m_pView ? track.m_pView->GetMapper() : *track.m_pMapper;
    // The drag may cross the first end several times. Each exchange is followed at once, so that
    // the next move again changes the anchor under the cursor.
    if (CalcLineDimPoints(m_kind, track.m_angle, g, mapper)) {
        track.m_ownFlag ^= 1;
        if (track.m_handle == 0 || track.m_handle == 1)
            track.m_handle = 1 - track.m_handle;
    }
    PlaceTrackLabel(track);
}

void CVQLineDim::TrackShowSize(CTrackContext& base)
{
    CLineDimTrackContext& track = LineDimTrack(base);
    IShapeViewServices* view = track.m_pView;
    if (!view)
        return;
    const LineDimGeometry& g = track.m_geometry;
    switch (m_kind) {
    case kHorizontal:
        view->SetSizeField(0, kLabelX, dimmath::Distance(g.m_dimEnd.x, g.m_dimStart.x));
        break;
    case kVertical:
        view->SetSizeField(0, kLabelY, dimmath::Distance(g.m_dimEnd.y, g.m_dimStart.y));
        break;
    case kParallel:
        view->SetSizeField(0, kLabelAlong, FixedVectorLength(g.m_dimStart - g.m_dimEnd));
        view->SetSizeField(1, kLabelAngle, track.m_angle);
        break;
    case kPerpendicular: {
        const LongPoint turned = RotatePointAbout(g.m_anchor2, m_angle, g.m_p0);
        view->SetSizeField(0, kLabelPerpendicular, dimmath::Distance(turned.x, g.m_p0.x));
        view->SetSizeField(1, kLabelAngle, m_angle);
        break;
    }
    default:
        break;
    }
}

void CVQLineDim::TrackDraw(CDrawContext& dc, const CTrackContext& base) const
{
    const auto& track = static_cast<const CLineDimTrackContext&>(base);
    dc.DrawLineDim(&track.m_geometry, 0, 0, nullptr);
    if (track.m_pLabel)
        track.m_pLabel->DrawOutline(dc);
}

void CVQLineDim::TrackComplete(CTrackContext& base)
{
    CLineDimTrackContext& track = LineDimTrack(base);
    m_geometry = track.m_geometry;
    // The copied geometry brings the context's pointers along; they are set back to this object's
    // own members.
    m_geometry.m_pStandard = &m_standard;
    m_geometry.m_pFormat = &m_format;
    if (m_kind == kParallel)
        m_angle = track.m_angle;
    TakeLabel(track.m_pLabel);
    UpdateExtents();
    // An odd number of exchanges leaves the anchors in each other's slots. Links refer to them by
    // index, so 0 and 1 are swapped there too; otherwise a shape linked to one end would from now
    // on pull the other.
    if (track.m_ownFlag && track.m_pView)
        if (CLinkVertexList* links = track.m_pView->GetActiveLinkList())
            links->SwapVertexIndices(this, 0, 1);
}

// ---- measures and the Resize palette ------------------------------------------------------------

long double CVQLineDim::GetMaxSizeMeasure(const ScalePair& scale) const
{
    return FixedToUnits(scale, FixedVectorLength(m_geometry.m_dimEnd - m_geometry.m_dimStart));
}

const SizeFieldsDescriptor* CVQLineDim::GetSizeFieldsDescriptor() const
{
    return kDimensionSizeFields;
}

void CVQLineDim::GetResizeInfo(ResizeInfo& info, int& handle) const
{
    CVQAssocDim::GetResizeInfo(info, handle);
    // Replaces the base's entry in slot 0 with the length of the dimension line, the same measure
    // ApplyResizeInfo reads back from that slot.
    info.m_slots[0].length = FixedVectorLength(m_geometry.m_dimEnd - m_geometry.m_dimStart);
}

void CVQLineDim::ApplyResizeInfo(const ResizeInfo& info, int handle)
{
    CVQAssocDim::ApplyResizeInfo(info, handle);
    LineDimGeometry& g = m_geometry;
    const Fixed length = info.m_slots[0].length;
    const Fixed direction = VectorToFixedAngle(g.m_dimEnd - g.m_dimStart);
    if (handle == 0) {
        // The new start is laid out level, length to the left of the fixed end, then turned to the
        // line's direction. The anchor moves by the difference and is not set to that point, so it
        // keeps its distance from the line: from (0, 50) to (100, 50) with length 80, the start
        // becomes (20, 50) and m_p0 shifts by 20 in x.
        const LongPoint d1 = RotatePointAbout(LongPoint{WrapSub(g.m_dimEnd.x, length), g.m_dimEnd.y}, direction, g.m_dimEnd);
        g.m_p0 += d1 - g.m_dimStart;
    } else {
        // The same for the other end: the start stays, and the second anchor shifts as far as the
        // line's end does.
        const LongPoint d2 = dimmath::PointAt(g.m_dimStart, length, direction);
        g.m_anchor2 += d2 - g.m_dimEnd;
    }
    RefreshDatum();
}

// ---- links --------------------------------------------------------------------------------------

void CVQLineDim::UpdateFromLinkedShape(IShapeViewServices* view, int vertex, CVQShape* moved, int vertexA,
                                       int vertexB)
{
    // The direction of a linked edge matters to a perpendicular dimension alone; other kinds are
    // left untouched here.
    if (m_kind != kPerpendicular || !view || !moved)
        return;
    const int n = moved->GetNumShapePoints();
    if (vertexA < 0 || vertexB < 0 || vertexA >= n || vertexB >= n)
        return;
    const LongPoint a = moved->GetShapePoint(vertexA);
    const LongPoint b = moved->GetShapePoint(vertexB);
    // Perpendicular to the edge: an edge at 30 degrees gives 120. It must be set before the
    // context is made, since that copies the angle and lays out with it.
    m_angle = NormalizeFixedAngle(WrapAdd(VectorToFixedAngle(b - a), kAngle90));
    std::unique_ptr<CTrackContext> track = CreateTrackContext(vertex, nullptr, view->GetMapper());
    // The view gives TrackMove its mapper and label units, and lets TrackComplete reach the links.
    // Running a whole drag in code means an exchange of the anchors is handled just as in a drag
    // by hand.
    track->m_pView = view;
    TrackMove(a.x, a.y, *track);
    TrackComplete(*track);
    RefreshDatum();
}

void CVQLineDim::CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                                  const CMapper& mapper)
{
    const int handle = FindHandleAt(point, mapper);
    // Leaves out the case of no handle as well as any other number. Both lists grow together, so
    // an entry in one matches the entry at the same place in the other.
    if (handle != 0 && handle != 1)
        return;
    handles.push_back(UINT(handle));
    shapes.push_back(this);
}
