/*
 * Computes, draws, stores and edits the centre mark from a handful of fields: a centre, two radii,
 * three lengths and a rotation. Segments() turns them into line pieces, which drawing and
 * decomposing share, while the extents, the handles and the hit test each do their own arithmetic
 * and must be kept in step with it. The lengths come from ApplyDimFormat or from the archive. A
 * drag works on a tracking record, from CreateTrackContext through TrackMove and TrackDraw, and
 * reaches the mark only in TrackComplete. A link to a radial object bypasses that record and
 * writes the fields directly.
 */
#include "dims/VQCenterDim.h"

#include <utility>
#include <vector>

#include "dims/DimArithmetic.h"
#include "model/LinkVertexList.h"
#include "model/ShapeKinds.h"
#include "model/ShapeViewServices.h"
#include "model/VQCircle.h"
#include "model/VQLineShape.h"
#include "platform/Archive.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

IMPLEMENT_SERIAL(CVQCenterDim, CVQAssocDim, VERSIONABLE_SCHEMA | 2)

namespace {


// The schema that added the three lengths.
constexpr UINT kSchemaWithLengths = 2;

// The cast is unchecked, so the record must be one that this class's CreateTrackContext made.
CCenterDimTrackContext& CenterTrack(CTrackContext& track)
{
    return static_cast<CCenterDimTrackContext&>(track);
}

} // namespace

CVQCenterDim::CVQCenterDim() = default;

CVQCenterDim::CVQCenterDim(const DimStandard& standard, const DimFormat& format, const LongPoint& centre, Fixed rx,
                           Fixed ry)
    : CVQAssocDim(standard, format, kDefaultMark, kDefaultMark), m_centre(centre), m_rx(rx), m_ry(ry)
{
}

// Storing and loading must keep the same field order. A further field belongs at the end, behind a
// higher schema number, or older marks would be read out of step.
void CVQCenterDim::Serialize(CArchive& ar)
{
    // Asked before anything nested is read.
    const UINT schema = ar.IsLoading() ? ar.GetObjectSchema() : 0;
    CVQAssocDim::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_centre.x << m_centre.y << m_rx << m_ry << m_crossLength << m_gap << m_extension;
        return;
    }
    ar >> m_centre.x >> m_centre.y >> m_rx >> m_ry;
    // Zeroed first because a schema 1 record skips the read below and would otherwise leave the
    // previous values in place.
    m_crossLength = m_gap = m_extension = 0;
    // Read outside an object record, the current form.
    if (schema >= kSchemaWithLengths || schema == CArchive::kNoSchema)
        ar >> m_crossLength >> m_gap >> m_extension;
    DropDanglingDatumCode();
}

std::vector<std::pair<LongPoint, LongPoint>> CVQCenterDim::Segments() const
{
    const LongPoint& c = m_centre;
    // The shift drops an odd unit: a cross length of 11 gives h = 5 and bars 10 long.
    const Fixed h = m_crossLength >> 1;
    // The arms start beyond the half bar plus the gap. With a cross length of 10, a gap of 3, a
    // radius of 50 and an extension of 5, the right arm runs from c.x + 8 to c.x + 55. With all
    // three lengths 0, the arms start at the centre and end on the outline.
    const Fixed inner = WrapAdd(h, m_gap);
    std::vector<std::pair<LongPoint, LongPoint>> segments;
    if (m_crossLength > 0) {
        segments.push_back({{WrapSub(c.x, h), c.y}, {WrapAdd(c.x, h), c.y}});
        segments.push_back({{c.x, WrapSub(c.y, h)}, {c.x, WrapAdd(c.y, h)}});
    }
    segments.push_back({{WrapAdd(c.x, inner), c.y}, {WrapAdd(WrapAdd(c.x, m_rx), m_extension), c.y}});
    segments.push_back({{WrapSub(c.x, inner), c.y}, {WrapSub(WrapSub(c.x, m_rx), m_extension), c.y}});
    segments.push_back({{c.x, WrapSub(c.y, inner)}, {c.x, WrapSub(WrapSub(c.y, m_ry), m_extension)}});
    segments.push_back({{c.x, WrapAdd(c.y, inner)}, {c.x, WrapAdd(WrapAdd(c.y, m_ry), m_extension)}});
    // The pieces are built along the axes and turned last, so callers get final coordinates and
    // must not rotate them again.
    if (m_rotation != 0) {
        for (auto& [a, b] : segments) {
            a = RotatePointAbout(a, m_rotation, c);
            b = RotatePointAbout(b, m_rotation, c);
        }
    }
    return segments;
}

// ---- points and handles -----------------------------------------------------------------------

LongPoint CVQCenterDim::GetCenterPoint() const
{
    return m_centre;
}

LongRect CVQCenterDim::CalcExtents() const
{
    const LongPoint& c = m_centre;
    return {WrapSub(WrapSub(c.x, m_extension), m_rx), WrapSub(WrapSub(c.y, m_extension), m_ry), WrapAdd(WrapAdd(c.x, m_extension), m_rx),
            WrapAdd(WrapAdd(c.y, m_extension), m_ry)};
}

int CVQCenterDim::GetNumShapePoints() const
{
    return 1;
}

LongPoint CVQCenterDim::GetShapePoint(int) const
{
    return m_centre;
}

void CVQCenterDim::SetShapePoint(int, const LongPoint& point)
{
    m_centre = point;
}

int CVQCenterDim::GetNumHandles() const
{
    return 5;
}

// Y grows downwards, so the top handle subtracts m_ry. Index 0 and any index outside 1 to 4 give
// the centre, which needs no turning.
LongPoint CVQCenterDim::GetHandle(int index) const
{
    const LongPoint& c = m_centre;
    LongPoint p = c;
    switch (index) {
    case 1: p = {c.x, WrapSub(c.y, m_ry)}; break;
    case 2: p = {WrapAdd(c.x, m_rx), c.y}; break;
    case 3: p = {c.x, WrapAdd(c.y, m_ry)}; break;
    case 4: p = {WrapSub(c.x, m_rx), c.y}; break;
    default: return c;
    }
    return m_rotation != 0 ? RotatePointAbout(p, m_rotation, c) : p;
}

// ---- drawing and hits -------------------------------------------------------------------------

void CVQCenterDim::Draw(CDrawContext& dc) const
{
    dc.SetPenModel(m_pen);
    DrawOutline(dc);
}

void CVQCenterDim::DrawOutline(CDrawContext& dc) const
{
    for (const auto& [a, b] : Segments()) {
        dc.MoveTo(a);
        dc.LineToCentred(b);
        dc.ClearSegmentJoin();
    }
}

// Tests two full lines, each joining the ends of opposite arms, so a click in the gap around the
// cross also hits. The extension is converted afresh from the standard instead of being taken from
// m_extension.
bool CVQCenterDim::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    Fixed extension = 0;
    mapper.ValueToFixed(extension, m_standard.m_circleCenterExtension);
    const LongPoint& c = m_centre;
    LongPoint ends[4] = {{WrapSub(WrapSub(c.x, m_rx), extension), c.y},
                         {WrapAdd(WrapAdd(c.x, m_rx), extension), c.y},
                         {c.x, WrapSub(WrapSub(c.y, m_ry), extension)},
                         {c.x, WrapAdd(WrapAdd(c.y, m_ry), extension)}};
    if (m_rotation != 0)
        for (LongPoint& p : ends)
            p = RotatePointAbout(p, m_rotation, c);
    const auto width = std::int16_t(mapper.PenWidthPixels(m_pen.m_widthCode));
    const std::int16_t position = m_pen.Position();
    // The ends are stored in opposite pairs, 0 with 1 and 2 with 3, hence the step of 2.
    for (int i = 0; i < 4; i += 2) {
        const POINT a = mapper.ToDevice(ends[i]);
        const POINT b = mapper.ToDevice(ends[i + 1]);
        if (HitTestSegment(point, a.x, a.y, b.x, b.y, width, position))
            return true;
    }
    return false;
}

// ---- transforms and format --------------------------------------------------------------------

void CVQCenterDim::Scale(const ScalePair& scale, double factor)
{
    // A factor of 0 means that only the ratio applies. Otherwise both do, in turn: a radius of 100
    // with factor 1.5 and ratio 2/1 becomes 150, then 300. The three mark lengths are not scaled
    // here.
    if (factor != 0.0) {
        m_rx = RoundHalfAway(m_rx * factor);
        m_ry = RoundHalfAway(m_ry * factor);
    }
    m_rx = MulDiv(m_rx, scale.numerator, scale.denominator);
    m_ry = MulDiv(m_ry, scale.numerator, scale.denominator);
    CVQAssocDim::Scale(scale, factor);
}

// Changing m_extension also changes what CalcExtents returns, but the stored extents are not
// refreshed here.
void CVQCenterDim::ApplyDimFormat(const CMapper& mapper)
{
    mapper.ValueToFixed(m_crossLength, m_standard.m_circleCenterLength);
    mapper.ValueToFixed(m_gap, m_standard.m_circleCenterGap);
    mapper.ValueToFixed(m_extension, m_standard.m_circleCenterExtension);
}

// The new lines are handed over as raw pointers in out; the mark keeps no reference to them.
void CVQCenterDim::Decompose(std::vector<CVQShape*>& out) const
{
    for (const auto& [a, b] : Segments()) {
        auto* line = new CVQLineShape(a, b, 0);
        out.push_back(line);
        line->SetPenModel(m_pen);
        line->UpdateExtents();
        line->SetDatumCode(kDatumDefault);
    }
}

// ---- tracking and links ----------------------------------------------------------------------

std::unique_ptr<CTrackContext> CVQCenterDim::CreateTrackContext(int handle, const TrackRotation* transform,
                                                                const CMapper&)
{
    auto track = std::make_unique<CCenterDimTrackContext>(handle, transform);
    track->m_centre = m_centre;
    track->m_rx = m_rx;
    track->m_ry = m_ry;
    return track;
}

// For the whole shape, x and y are an offset added to the record's centre, so successive calls
// accumulate. For handles 1 to 4 they are a position, and only the radius along that handle's axis
// changes.
void CVQCenterDim::TrackMove(Fixed x, Fixed y, CTrackContext& base)
{
    CCenterDimTrackContext& track = CenterTrack(base);
    if (track.m_handle == 0)
        return;
    // A linked mark follows its object and nothing else.
    if (track.m_pView)
        if (CLinkVertexList* links = track.m_pView->GetActiveLinkList(); links && links->FindLinkOf(this, kWholeObjectVertex))
            return;
    switch (track.m_handle) {
    case CTrackContext::kWholeShape:
        track.m_centre += LongPoint{x, y};
        break;
    case 2:
    case 4:
        track.m_rx = dimmath::Distance(track.m_centre.x, x);
        break;
    case 1:
    case 3:
        track.m_ry = dimmath::Distance(track.m_centre.y, y);
        break;
    default:
        break;
    }
}

void CVQCenterDim::TrackDraw(CDrawContext& dc, const CTrackContext& base) const
{
    const auto& track = static_cast<const CCenterDimTrackContext&>(base);
    if (track.m_handle == CTrackContext::kRotatedShape || track.m_handle == 0)
        return;
    // The feedback is the measured outline, not the cross and arms.
    dc.DrawEllipse(track.m_centre, LongPoint{track.m_rx, track.m_ry}, m_rotation);
}

// When TrackMove refused the drag, the record still holds its starting values, so writing them
// back changes nothing in the drag.
void CVQCenterDim::TrackComplete(CTrackContext& base)
{
    const CCenterDimTrackContext& track = CenterTrack(base);
    m_centre = track.m_centre;
    m_rx = track.m_rx;
    m_ry = track.m_ry;
    UpdateExtents();
}

void CVQCenterDim::FollowLinkedVertex(IShapeViewServices* view, int vertex, CVQShape* other, int otherVertex)
{
    if (vertex != kWholeObjectVertex) {
        CVQAssocDim::FollowLinkedVertex(view, vertex, other, otherVertex);
        return;
    }
    // Only a radial object can supply a centre and radii; a missing object or a link to itself
    // leaves the mark untouched.
    if (!other || other == this || !other->IsRadial())
        return;
    // Invalidated before the fields change and again after the extents are updated, so that both
    // the old and the new place are repainted.
    if (view)
        view->InvalidateShape(this, false);
    m_centre = other->GetRadialCenter();
    const LongPoint radii = other->GetRadii();
    m_rx = radii.x;
    m_ry = radii.y;
    // A circle's rotation is not taken over, so the mark keeps the one it has.
    if (!IsShapeKind<CVQCircle>(*other))
        m_rotation = other->m_rotation;
    UpdateExtents();
    RefreshDatum();
    if (view)
        view->InvalidateShape(this, false);
}
