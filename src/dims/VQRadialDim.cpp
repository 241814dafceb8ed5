/*
 * Turns a centre C, a radius and a text location T into the lines and label of a radius or
 * diameter dimension. CalcRadialDimPoints derives the other points from those three, and drawing,
 * hit testing and decomposition read its results. A drag works on a copy of the geometry in a
 * track record: CreateTrackContext makes it, TrackMove changes and recomputes it, and
 * TrackComplete copies it back. Following a linked object runs through the same record as a drag
 * of the text. The geometry also points at the dimension's own standard and format, so those
 * pointers are set again wherever a geometry is built, read or taken over.
 */
#include "dims/VQRadialDim.h"

#include "dims/DimArithmetic.h"
#include "dims/VQDimLine.h"
#include "dims/VQLineDim.h"
#include "ids/StringIds.h"
#include "model/LinkVertexList.h"
#include "model/ShapeViewServices.h"
#include "model/VQLineShape.h"
#include "platform/Archive.h"
#include "platform/Resources.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

IMPLEMENT_SERIAL(CVQRadialDim, CVQAssocDim, 1)

namespace {

// Stands in when a geometry carries no format pointer. The single static instance keeps the
// returned reference valid after the call.
const DimFormat& DefaultFormat()
{
    static const DimFormat format;
    return format;
}

// The cast is unchecked, so the record must be one that CreateTrackContext of this class made.
CRadialDimTrackContext& RadialTrack(CTrackContext& track)
{
    return static_cast<CRadialDimTrackContext&>(track);
}

} // namespace

// T is read first for the direction and may be overwritten later, so the order of steps matters.
// The text then takes one of three ways: along the line, horizontal on the line, or horizontal
// outside it with an optional leader.
void CalcRadialDimPoints(int kind, RadialDimGeometry& g, const CMapper& mapper)
{
    const LongPoint& c = g.m_p0;
    const Fixed direction = VectorToFixedAngle(g.m_location - c);
    g.m_dimStart = c;
    // With C at (0,0), radius 100 and T at (300,0), D2 is (100,0). D1 stays at C for a radius and
    // becomes (-100,0) for a diameter.
    g.m_dimEnd = dimmath::PointAt(c, g.m_radius, direction);
    if (kind == CVQRadialDim::kDiameter)
        g.m_dimStart = RotatePointAbout(LongPoint{WrapSub(c.x, g.m_radius), c.y}, direction, c);
    // The line is extended to T when T lies beyond the outline; otherwise L falls on D2 and the
    // extension has no length. Text along the line relies on this value, while the horizontal
    // cases below set L again.
    g.m_extensionEnd = g.m_radius < FixedVectorLength(g.m_location - c) ? g.m_location : g.m_dimEnd;

    const DimFormat& format = g.m_pFormat ? *g.m_pFormat : DefaultFormat();
    // Centred text replaces the location the user placed with the middle of the dimension line,
    // and no extension is needed to reach it.
    if (format.m_textCentered) {
        g.m_location = dimmath::Midpoint(g.m_dimStart, g.m_dimEnd);
        g.m_extensionEnd = g.m_dimEnd;
    }
    g.m_textAnchor = g.m_location;
    if (format.m_textDisplay != DimFormat::kHorizontal) {
        PlaceTextAlongLine(g, format.m_textDisplay);
        return;
    }

    g.m_textAngle = 0;
    // The test uses the box around D1-D2, widened by one unit on each side, because a horizontal
    // or vertical line has a box without height or width. For a line from (0,0) to (100,0), T at
    // (50,1) counts as on the line and (50,2) as outside. The 64-bit sums keep the widening from
    // overflowing at the ends of the coordinate range.
    LongRect span = MakeLongRect(g.m_dimStart, g.m_dimEnd);
    span.Normalize();
    const std::int64_t x = g.m_location.x;
    const std::int64_t y = g.m_location.y;
    if (x >= std::int64_t(span.left) - 1 && x <= std::int64_t(span.right) + 1 && y >= std::int64_t(span.top) - 1
        && y <= std::int64_t(span.bottom) + 1) {
        // Text on the line needs neither extension nor leader, so L and E both collapse onto D2
        // and the text stays centred on T.
        g.m_leaderEnd = g.m_dimEnd;
        g.m_extensionEnd = g.m_dimEnd;
        g.m_textAlign = CVQDimStr::kAlignCentred;
        return;
    }

    g.m_extensionEnd = g.m_location;
    g.m_leaderEnd = g.m_location;
    if (format.m_leader == DimFormat::kLeaderLeft || format.m_leader == DimFormat::kLeaderRight) {
        // Without a standard the length stays 0 and the leader ends at T. With T.x 500 and a
        // length of 100, kLeaderRight puts E.x at 400 and kLeaderLeft at 600; the text is then
        // anchored at E.
        Fixed length = 0;
        if (g.m_pStandard)
            mapper.ValueToFixed(length, g.m_pStandard->m_leaderLength);
        if (format.m_leader == DimFormat::kLeaderRight) {
            g.m_textAlign = CVQDimStr::kAlignLeft;
            g.m_leaderEnd.x = WrapSub(g.m_leaderEnd.x, length);
        } else {
            g.m_textAlign = CVQDimStr::kAlignRight;
            g.m_leaderEnd.x = WrapAdd(g.m_leaderEnd.x, length);
        }
    } else {
        // From the outline back toward the far end: text outside on the
        // right ends at T.
        const Fixed back = VectorToFixedAngle(g.m_dimStart - g.m_dimEnd);
        // For T straight to the right of C, D1 - D2 points left at 180 degrees, which gives
        // kAlignLeft. The range is open at 90 and closed at 270, so exactly 90 gives kAlignRight.
        g.m_textAlign = back > kAngle90 && back <= kAngle270 ? CVQDimStr::kAlignLeft : CVQDimStr::kAlignRight;
    }
    g.m_textAnchor = g.m_leaderEnd;
}

// ---- construction and archive form ----------------------------------------------------------

CVQRadialDim::CVQRadialDim()
{
    // The geometry reads the standard and format through these pointers, so a change to either
    // member is seen by the next calculation.
    m_geometry.m_pStandard = &m_standard;
    m_geometry.m_pFormat = &m_format;
}

// A kind other than kDiameter is taken as a radius. The derived points are not computed here,
// since that needs a mapper; CalcPoints must run before they are used.
CVQRadialDim::CVQRadialDim(const DimStandard& standard, const DimFormat& format, BYTE startMark, BYTE endMark,
                           BYTE kind, const LongPoint& centre, Fixed radius, const LongPoint& location)
    : CVQAssocDim(standard, format, startMark, endMark), m_kind(kind == kDiameter ? kDiameter : kRadius)
{
    m_geometry.m_pStandard = &m_standard;
    m_geometry.m_pFormat = &m_format;
    m_geometry.m_p0 = centre;
    m_geometry.m_radius = radius;
    m_geometry.m_location = location;
}

void CVQRadialDim::Serialize(CArchive& ar)
{
    CVQAssocDim::Serialize(ar);
    RadialDimGeometry& g = m_geometry;
    // The order of this array is the archive order for both storing and loading, so changing it
    // would misread existing files.
    LongPoint* points[] = {&g.m_p0,     &g.m_location,     &g.m_dimStart,  &g.m_dimEnd,
                           &g.m_extensionEnd, &g.m_leaderEnd, &g.m_textAnchor};
    if (ar.IsStoring()) {
        for (const LongPoint* p : points)
            ar << p->x << p->y;
        ar << g.m_textAlign << g.m_textAngle << g.m_radius << BYTE(m_kind == kDiameter ? 1 : 0);
        return;
    }
    for (LongPoint* p : points)
        ar >> p->x >> p->y;
    BYTE kind = 0;
    ar >> g.m_textAlign >> g.m_textAngle >> g.m_radius >> kind;
    // Any byte other than 1 loads as a radius, which keeps m_kind to its two values.
    m_kind = kind == 1 ? kDiameter : kRadius;
    g.m_pStandard = &m_standard;
    g.m_pFormat = &m_format;
    DropDanglingDatumCode();
}

void CVQRadialDim::CalcPoints(const CMapper& mapper)
{
    CalcRadialDimPoints(m_kind, m_geometry, mapper);
}

void CVQRadialDim::RadiusFromShape(RadialDimGeometry& g, const CVQShape& shape)
{
    const LongPoint radii = shape.GetRadii();
    // Equal radii mean a circle, whose radius is the same in every direction, so the rotation and
    // the text direction don't matter.
    if (radii.x == radii.y) {
        g.m_radius = radii.x;
        return;
    }
    // The point of the ellipse in the direction of the text, found through
    // the circle the ellipse is a squeezed copy of.
    const Fixed rotation = shape.m_rotation;
    // Subtracting the shape's rotation brings the text direction into the ellipse's own axes,
    // where its radii apply. With radii 200 and 100 and no rotation, text along x gives a radius
    // of 200 and text along y gives 100.
    const Fixed direction = WrapSub(VectorToFixedAngle(g.m_location - g.m_p0), rotation);
    // The length of 256 carries no meaning; it gives the whole-number vector enough size to hold
    // the direction.
    const LongPoint v = RotateVector(LongPoint{256, 0}, direction);
    const Fixed t = EllipseVectorAngle(v, radii.x, radii.y);
    LongPoint p{RoundHalfAway(radii.x * FixedCos(t)), RoundHalfAway(radii.y * FixedSin(t))};
    p = RotateVector(p, rotation);
    g.m_radius = FixedVectorLength(p);
}

const DimGeometry* CVQRadialDim::GetDimGeometry() const
{
    return &m_geometry;
}

// ---- points and handles -----------------------------------------------------------------------

int CVQRadialDim::GetDefaultDatumCode() const
{
    return kDatumCenter;
}

LongPoint CVQRadialDim::GetCenterPoint() const
{
    return m_geometry.m_p0;
}

// The label may reach beyond the shape's own extents, so its box is joined to them.
LongRect CVQRadialDim::CalcExtents() const
{
    LongRect r = CVQShape::CalcExtents();
    if (m_pDimStr)
        r.UnionRect(m_pDimStr->CalcExtents());
    return r;
}

int CVQRadialDim::GetNumShapePoints() const
{
    return kNumPoints;
}

LongPoint CVQRadialDim::GetShapePoint(int index) const
{
    // Point 1 reads as the location and cannot be set.
    if (index == 1)
        return m_geometry.m_location;
    const LongPoint* point = SharedDimPoint(m_geometry, index);
    return point ? *point : kZeroLongPoint;
}

// Writes the slot alone: neither the derived points nor the label follow until they are
// recomputed.
void CVQRadialDim::SetShapePoint(int index, const LongPoint& point)
{
    LongPoint* slot = SharedDimPoint(m_geometry, index);
    if (slot)
        *slot = point;
}

int CVQRadialDim::GetNumHandles() const
{
    return 2;
}

// Handles 0 and 1 are worked out from C, T and the radius rather than read from D1 and D2. Any
// other index falls through to the shape points, so index 2, the text, gives T.
LongPoint CVQRadialDim::GetHandle(int index) const
{
    const LongPoint& c = m_geometry.m_p0;
    const LongPoint& t = m_geometry.m_location;
    switch (index) {
    case 0:
        if (m_kind != kDiameter)
            return c;
        return dimmath::PointAt(c, m_geometry.m_radius, VectorToFixedAngle(c - t));
    case 1:
        return dimmath::PointAt(c, m_geometry.m_radius, VectorToFixedAngle(t - c));
    default:
        return GetShapePoint(index);
    }
}

// ---- drawing and hits -------------------------------------------------------------------------

void CVQRadialDim::Draw(CDrawContext& dc) const
{
    std::unique_ptr<CRgn> text = m_pDimStr ? m_pDimStr->CreateTextRegion(dc) : nullptr;
    dc.SetPenModel(m_pen);
    // The centre of a radius takes no mark.
    dc.DrawRadialDim(&m_geometry, m_kind == kDiameter ? m_startMark : 0, m_endMark, text.get());
    DrawLabel(dc);
}

void CVQRadialDim::DrawOutline(CDrawContext& dc) const
{
    dc.DrawRadialDim(&m_geometry, m_kind == kDiameter ? m_startMark : 0, m_endMark, nullptr);
}

bool CVQRadialDim::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    // The test runs in device pixels, with the pen width converted the same way. An extension or
    // leader without length shrinks to a point and needs no case of its own.
    const auto width = std::int16_t(mapper.PenWidthPixels(m_pen.m_widthCode));
    const std::int16_t position = m_pen.Position();
    auto hit = [&](const LongPoint& a, const LongPoint& b) {
        const POINT p = mapper.ToDevice(a);
        const POINT q = mapper.ToDevice(b);
        return HitTestSegment(point, p.x, p.y, q.x, q.y, width, position);
    };
    const RadialDimGeometry& g = m_geometry;
    return hit(g.m_dimStart, g.m_dimEnd) || hit(g.m_dimEnd, g.m_extensionEnd) || hit(g.m_extensionEnd, g.m_leaderEnd);
}

// ---- transforms -------------------------------------------------------------------------------

void CVQRadialDim::Scale(const ScalePair& scale, double factor)
{
    // The radius is a length and not a point, so it is scaled here apart from the base's work. The
    // ratio comes first and then the factor, where 0 means no factor: 300 at 1/2 gives 150, and a
    // factor of 2.0 brings it back to 300.
    m_geometry.m_radius = MulDiv(m_geometry.m_radius, scale.numerator, scale.denominator);
    if (factor != 0.0)
        m_geometry.m_radius = RoundHalfAway(m_geometry.m_radius * factor);
    CVQAssocDim::Scale(scale, factor);
}

void CVQRadialDim::MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement)
{
    const Fixed W = WrapSub(destination.right, destination.left);
    const Fixed H = WrapSub(destination.bottom, destination.top);
    const Fixed w = WrapSub(source.right, source.left);
    const Fixed h = WrapSub(source.bottom, source.top);
    // The radius is stretched as a vector toward the text, taken before the base's MapRect runs.
    // If the width doubles and the height stays, a radius of 100 becomes 200 with the text at the
    // side and stays 100 with the text straight above.
    LongPoint v = RotateVector(LongPoint{m_geometry.m_radius, 0}, VectorToFixedAngle(m_geometry.m_location - m_geometry.m_p0));
    v.x = MulDiv(v.x, W, w);
    v.y = MulDiv(v.y, H, h);
    m_geometry.m_radius = FixedVectorLength(v);
    CVQAssocDim::MapRect(source, destination, replacement);
}

void CVQRadialDim::Rotate(Fixed angle, std::int16_t pivotKind, const LongPoint& pivot)
{
    angle = NormalizeFixedAngle(angle);
    // A copy is needed, because under kPivotCenter C is assigned before T turns about it. Only C
    // and T turn here; without a mapper the derived points can't be recomputed, which is left to
    // CalcPoints or ApplyDimFormat.
    LongPoint centre = pivot;
    if (pivotKind == kPivotCenter)
        centre = m_geometry.m_p0;
    else if (pivotKind == kPivotDatum)
        centre = m_datum;
    m_geometry.m_p0 = RotatePointAbout(m_geometry.m_p0, angle, centre);
    m_geometry.m_location = RotatePointAbout(m_geometry.m_location, angle, centre);
    // The datum is its own pivot under kPivotDatum and would not move.
    if (pivotKind != kPivotDatum)
        m_datum = RotatePointAbout(m_datum, angle, centre);
    UpdateExtents();
}

// ---- text and format --------------------------------------------------------------------------

CVQAssocDim::DimTexts CVQRadialDim::RadialTexts(IShapeViewServices& view, Fixed radius) const
{
    const Fixed measured = m_kind == kDiameter ? WrapAdd(radius, radius) : radius;
    DimTexts texts = LengthTexts(view, measured);
    // The symbol is left off when the format shows a label, when the tolerance is given as limits,
    // and when there is no value to attach it to.
    if (m_format.m_showLabel || m_format.m_toleranceKind == DimFormat::kToleranceLimits || texts.value.empty())
        return texts;
    if (m_format.m_radiusSymbol == DimFormat::kSymbolLeading)
        texts.value = LoadString(m_kind == kDiameter ? kDiameterLeading : kRadiusLeading) + texts.value;
    else if (m_format.m_radiusSymbol == DimFormat::kSymbolTrailing)
        texts.value += LoadString(m_kind == kDiameter ? kDiameterTrailing : kRadiusTrailing);
    return texts;
}

void CVQRadialDim::UpdateMeasureText(IShapeViewServices& view)
{
    CVQAssocDim::UpdateMeasureText(view);
    if (!m_pDimStr)
        return;
    // Replaces the texts the base call has just set, so it must come after it. The label is placed
    // last, once its texts are final.
    SetLabelTexts(view, *m_pDimStr, RadialTexts(view, m_geometry.m_radius));
    PlaceLabel(*m_pDimStr, m_geometry);
    CVQShape::UpdateExtents();
}

void CVQRadialDim::ApplyDimFormat(const CMapper& mapper)
{
    // The points come first because PlaceLabel reads the geometry they are stored in.
    CalcRadialDimPoints(m_kind, m_geometry, mapper);
    if (m_pDimStr)
        PlaceLabel(*m_pDimStr, m_geometry);
    UpdateExtents();
}

void CVQRadialDim::Decompose(std::vector<CVQShape*>& out) const
{
    const RadialDimGeometry& g = m_geometry;
    // Text below the line breaks apart as text above it.
    const std::int16_t style =
        m_format.m_textDisplay >= DimFormat::kBelow ? std::int16_t(CVQDimLine::kAbove) : m_format.m_textDisplay;
    // The line and its label refer to each other, so both are created before either is finished.
    // The new shapes are handed over through the list as plain pointers, and the receiver must
    // take care of them.
    auto* line = new CVQDimLine(g.m_dimStart, g.m_dimEnd, style);
    auto* label = new CVQDimStr(true, line);
    line->SetAttachedLabel(label);
    label->SetShapePoint(0, dimmath::Midpoint(g.m_dimStart, g.m_dimEnd));
    label->SetDatumCode(kDatumDefault);
    label->UpdateExtents();
    out.push_back(label);
    PenModel pen = m_pen;
    // The start mark sits in the low four bits and the end mark in the high four: marks 2 and 3
    // give 0x32 for a diameter and 0x30 for a radius, whose centre has no mark.
    pen.m_endMarks = BYTE((m_kind == kDiameter ? (m_startMark & 0x0F) : 0) | (m_endMark << 4));
    line->SetPenModel(pen);
    if (m_pDimStr)
        line->SetFillModel(m_pDimStr->GetFillModel());
    line->UpdateExtents();
    line->SetDatumCode(kDatumDefault);
    out.push_back(line);

    auto plainLine = [&](const LongPoint& a, const LongPoint& b) {
        auto* piece = new CVQLineShape(a, b, 0);
        out.push_back(piece);
        piece->SetPenModel(m_pen);
        piece->UpdateExtents();
        piece->SetDatumCode(kDatumDefault);
    };
    // The leader test can sit inside the extension test, because whenever L falls on D2, E does
    // too.
    if (!(g.m_extensionEnd == g.m_dimEnd)) {
        plainLine(g.m_dimEnd, g.m_extensionEnd);
        if (!(g.m_leaderEnd == g.m_extensionEnd))
            plainLine(g.m_extensionEnd, g.m_leaderEnd);
    }
}

// ---- tracking ----------------------------------------------------------------------------------

CVQShape* CVQRadialDim::LinkedShape(IShapeViewServices* view) const
{
    // Gives null without a view, without an active link list, without a whole-object link, or when
    // the link leads back to this dimension. Callers then treat the radius as free.
    CLinkVertexList* links = view ? view->GetActiveLinkList() : nullptr;
    CVQShape* partner = nullptr;
    if (!links || !links->FindLinkOf(this, kWholeObjectVertex, &partner) || partner == this)
        return nullptr;
    return partner;
}

void CVQRadialDim::PlaceTrackLabel(CRadialDimTrackContext& track) const
{
    if (!track.m_pLabel)
        return;
    // The value can be formatted only through a view. Without one the label keeps its texts and
    // just moves to its new place.
    if (track.m_pView)
        SetLabelTexts(*track.m_pView, *track.m_pLabel, RadialTexts(*track.m_pView, track.m_geometry.m_radius));
    PlaceLabel(*track.m_pLabel, track.m_geometry);
}

std::unique_ptr<CTrackContext> CVQRadialDim::CreateTrackContext(int handle, const TrackRotation* transform,
                                                                const CMapper& mapper)
{
    auto track = std::make_unique<CRadialDimTrackContext>(handle, transform);
    track->m_geometry = m_geometry;
    track->m_geometry.m_pStandard = &m_standard;
    track->m_geometry.m_pFormat = &m_format;
    track->m_pLabel = CopyLabel();
    // The record keeps the mapper's address, so the mapper must outlive it if moves are made
    // without a view.
    track->m_pMapper = &mapper;
    RadialDimGeometry& g = track->m_geometry;
    // The pivot is chosen as in Rotate, but only the copies turn; the dimension itself stays as it
    // is until TrackComplete.
    if (handle == CTrackContext::kRotatedShape && transform) {
        LongPoint pivot = transform->pivot;
        if (transform->pivotKind == kPivotCenter)
            pivot = m_geometry.m_p0;
        else if (transform->pivotKind == kPivotDatum)
            pivot = m_datum;
        g.m_p0 = RotatePointAbout(g.m_p0, transform->angle, pivot);
        g.m_location = RotatePointAbout(g.m_location, transform->angle, pivot);
        if (track->m_pLabel)
            track->m_pLabel->SetShapePoint(0, RotatePointAbout(track->m_pLabel->GetShapePoint(0), transform->angle, pivot));
    }
    CalcRadialDimPoints(m_kind, g, mapper);
    return track;
}

void CVQRadialDim::TrackMove(Fixed x, Fixed y, CTrackContext& base)
{
    CRadialDimTrackContext& track = RadialTrack(base);
    RadialDimGeometry& g = track.m_geometry;
    const LongPoint p{x, y};
    const CMapper& mapper = track.m_pView ? track.m_pView->GetMapper() : *track.m_pMapper;
    // For the whole shape x and y are an offset; for the handles below they are a position. The
    // radius is unchanged by such a move, so the label is shifted and its texts are not rebuilt.
    if (track.m_handle == CTrackContext::kWholeShape) {
        g.m_p0 += p;
        g.m_location += p;
        CalcRadialDimPoints(m_kind, g, mapper);
        if (track.m_pLabel)
            track.m_pLabel->MoveBy(p);
        return;
    }
    const Fixed direction = VectorToFixedAngle(p - m_geometry.m_p0);
    CVQShape* linked = LinkedShape(track.m_pView);
    switch (track.m_handle) {
    // Moving the text changes the direction, and on a linked ellipse the radius with it. An
    // unlinked dimension keeps its radius.
    case 2:
        g.m_location = p;
        if (linked)
            RadiusFromShape(g, *linked);
        break;
    case 0:
    case 1: {
        // The centre handle of a radius dimension does not drag, and the record is left untouched.
        if (track.m_handle == 0 && m_kind != kDiameter)
            return;
        // T keeps its distance from C and only turns: toward the pointer for handle 1, to the
        // opposite side for handle 0.
        const Fixed distance = FixedVectorLength(g.m_location - g.m_p0);
        if (track.m_handle == 1)
            g.m_location = dimmath::PointAt(g.m_p0, distance, direction);
        else
            g.m_location = RotatePointAbout(LongPoint{WrapSub(g.m_p0.x, distance), g.m_p0.y}, direction, g.m_p0);
        // A linked object dictates the radius, so the drag can turn the dimension but not resize
        // it.
        if (linked) {
            RadiusFromShape(g, *linked);
        } else if (m_kind == kDiameter) {
            // The end opposite the drag stays; the centre moves half way.
            const LongPoint fixedEnd =
                RotatePointAbout(LongPoint{WrapSub(g.m_p0.x, g.m_radius), g.m_p0.y}, direction, g.m_p0);
            // With C at (0,0) and radius 100, dragging handle 1 to (300,0) keeps the end at
            // (-100,0), moves C to (100,0) and makes the radius 200.
            g.m_p0 = dimmath::Midpoint(fixedEnd, p);
            g.m_radius = FixedVectorLength(p - g.m_p0);
        } else {
            g.m_radius = FixedVectorLength(p - g.m_p0);
        }
        break;
    }
    default:
        return;
    }
    CalcRadialDimPoints(m_kind, g, mapper);
    PlaceTrackLabel(track);
}

void CVQRadialDim::TrackDraw(CDrawContext& dc, const CTrackContext& base) const
{
    const auto& track = static_cast<const CRadialDimTrackContext&>(base);
    // The moving outline is drawn without end marks and without a text region.
    dc.DrawRadialDim(&track.m_geometry, 0, 0, nullptr);
    if (track.m_pLabel)
        track.m_pLabel->DrawOutline(dc);
}

void CVQRadialDim::TrackComplete(CTrackContext& base)
{
    CRadialDimTrackContext& track = RadialTrack(base);
    m_geometry = track.m_geometry;
    m_geometry.m_pStandard = &m_standard;
    m_geometry.m_pFormat = &m_format;
    // The label copy passes from the record to the dimension; the extents are updated afterwards
    // so that they include it.
    TakeLabel(track.m_pLabel);
    UpdateExtents();
}

// ---- the Resize palette and links -------------------------------------------------------------

const SizeFieldsDescriptor* CVQRadialDim::GetSizeFieldsDescriptor() const
{
    return kDimensionSizeFields;
}

void CVQRadialDim::GetResizeInfo(ResizeInfo& info, int& handle) const
{
    CVQAssocDim::GetResizeInfo(info, handle);
    // The palette shows the measured value, so a diameter appears as twice the stored radius.
    // ApplyResizeInfo halves it again.
    info.m_slots[0].length = m_kind == kDiameter ? WrapAdd(m_geometry.m_radius, m_geometry.m_radius) : m_geometry.m_radius;
}

void CVQRadialDim::ApplyResizeInfo(const ResizeInfo& info, int handle)
{
    const Fixed length = info.m_slots[0].length;
    // The shift drops an odd unit: a diameter of 501 is stored as radius 250 and reads back as
    // 500.
    m_geometry.m_radius = m_kind == kDiameter ? length >> 1 : length;
    CVQAssocDim::ApplyResizeInfo(info, handle);
}

void CVQRadialDim::FollowLinkedVertex(IShapeViewServices* view, int vertex, CVQShape* other, int otherVertex)
{
    if (other == this)
        return;
    if (vertex != kWholeObjectVertex) {
        CVQAssocDim::FollowLinkedVertex(view, vertex, other, otherVertex);
        return;
    }
    if (!view || !other)
        return;
    // Replays a drag of the text to the place it already has, around the object's new centre, so
    // that TrackMove reads the radius again and rebuilds points and label.
    std::unique_ptr<CTrackContext> base = CreateTrackContext(2, nullptr, view->GetMapper());
    CRadialDimTrackContext& track = RadialTrack(*base);
    // Must be set before TrackMove, which finds the linked object through the view; without it the
    // old radius would stay.
    track.m_pView = view;
    track.m_geometry.m_p0 = other->GetRadialCenter();
    // A copy of T as the record holds it, so the text keeps its place while the centre follows the
    // object.
    const LongPoint t = track.m_geometry.m_location;
    TrackMove(t.x, t.y, track);
    TrackComplete(track);
    RefreshDatum();
    view->InvalidateShape(this, false);
}

void CVQRadialDim::CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                                    const CMapper& mapper)
{
    // Only the centre of a radius dimension can be offered; the ends of a diameter are refused.
    // The two lists are filled in step, so a handle and its shape share an index.
    if (m_kind == kDiameter || FindHandleAt(point, mapper) != 0)
        return;
    handles.push_back(0);
    shapes.push_back(this);
}
