/*
 * Models a straight line as two stored end points with an optional lock on its angle. A drag works
 * on a copy of the ends held in the tracking record, and the shape itself changes only when
 * TrackComplete copies them back and refreshes the extents. Typed sizes take a shorter path:
 * GetResizeInfo reports length and angle, and ApplyResizeInfo places one end from them while the
 * other stays put.
 */
#include "model/VQLineShape.h"

#include "model/Edge.h"
#include "model/ShapeViewServices.h"
#include "model/VQPolygonShape.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/PackedFields.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

IMPLEMENT_SERIAL(CVQLineShape, CVQShape, 1)

namespace {

// Size read-out labels.
constexpr int kLabelAngleA = -1;
constexpr int kLabelX = 1;

// The cast is unchecked, so the record must be one that CreateTrackContext of this class made.
CLineTrackContext& LineTrack(CTrackContext& track)
{
    return static_cast<CLineTrackContext&>(track);
}

} // namespace

CVQLineShape::CVQLineShape(const LongPoint& start, const LongPoint& end, std::int32_t angleLock)
    : m_angleLock(angleLock), m_ends{start, end}
{
}

void CVQLineShape::Serialize(CArchive& ar)
{
    CVQShape::Serialize(ar);
    if (ar.IsStoring()) {
        // Five values of four bytes each fill the 20 bytes; the loading branch must read them in
        // this same order.
        PackedFields<20> fields;
        fields << m_ends[0].x << m_ends[0].y << m_ends[1].x << m_ends[1].y << m_angleLock;
        fields.WriteTo(ar);
    } else {
        ar >> m_ends[0].x >> m_ends[0].y >> m_ends[1].x >> m_ends[1].y >> m_angleLock;
        DropDanglingDatumCode();
    }
}

int CVQLineShape::GetNumShapePoints() const
{
    return 2;
}

LongPoint CVQLineShape::GetShapePoint(int index) const
{
    if (index < 0 || index > 1)
        throw CInvalidArgException();
    return m_ends[size_t(index)];
}

// Writes the end as given, without regard to the angle lock and without refreshing the extents;
// the caller does that once its points are set, as TrackComplete does.
void CVQLineShape::SetShapePoint(int index, const LongPoint& point)
{
    if (index < 0 || index > 1)
        throw CInvalidArgException();
    m_ends[size_t(index)] = point;
}

int CVQLineShape::GetNumEdges() const
{
    return 1;
}

std::unique_ptr<CEdge> CVQLineShape::CreateEdge(int) const
{
    return std::make_unique<CEdge>(m_ends[0], m_ends[1], CEdge::kStraight);
}

void CVQLineShape::Draw(CDrawContext& dc) const
{
    dc.SetPenModel(m_pen);
    DrawOutline(dc);
}

void CVQLineShape::DrawOutline(CDrawContext& dc) const
{
    dc.DrawLine(m_ends[0], m_ends[1], -1, -1, kExtendBoth);
}

bool CVQLineShape::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    // The test runs in device pixels, so both ends and the pen width are converted first.
    const POINT a = mapper.ToDevice(m_ends[0]);
    const POINT b = mapper.ToDevice(m_ends[1]);
    return HitTestSegment(point, a.x, a.y, b.x, b.y, std::int16_t(mapper.PenWidthPixels(m_pen.m_widthCode)),
                          kPenCentred);
}

// Hands out a new two-point polygon with the same ends and pen through replacement; this line
// stays unchanged.
bool CVQLineShape::PrepareVertexEdit(CVQShape*& replacement)
{
    auto* polygon = new CVQPolygonShape(CVQPolygonShape::kPolygon, 2, false);
    polygon->SetShapePoint(0, m_ends[0]);
    polygon->SetShapePoint(1, m_ends[1]);
    polygon->SetPenModel(m_pen);
    polygon->UpdateExtents();
    polygon->SetDatumCode(kDatumDefault);
    replacement = polygon;
    return true;
}

std::unique_ptr<CTrackContext> CVQLineShape::CreateTrackContext(int handle, const TrackRotation* transform,
                                                                const CMapper&)
{
    auto track = std::make_unique<CLineTrackContext>(handle, transform, m_ends);
    // For a rotation the copied ends are turned here, once, so the record already holds the final
    // position.
    if (handle == CTrackContext::kRotatedShape && transform) {
        const LongPoint pivot = GetTrackRotationPivot(*transform);
        for (LongPoint& p : track->m_ends)
            p = RotatePointAbout(p, transform->angle, pivot);
    }
    return track;
}

void CVQLineShape::TrackMove(Fixed x, Fixed y, CTrackContext& track)
{
    CLineTrackContext& line = LineTrack(track);
    const LongPoint to{x, y};
    // For the whole shape x and y are an offset added to both ends; for a single end they are the
    // position it is dragged to.
    if (track.m_handle == CTrackContext::kWholeShape) {
        for (LongPoint& p : line.m_ends)
            p += to;
        return;
    }
    if (track.m_handle != 0 && track.m_handle != 1)
        return;
    LongPoint& q = line.m_ends[size_t(track.m_handle)];
    const LongPoint& o = line.m_ends[size_t(1 - track.m_handle)];
    LongPoint delta = to - q;
    if (m_angleLock) {
        // Only the part of the move along the line remains.
        const Fixed a = VectorToFixedAngle(q - o);
        delta = RotateVector(delta, -a);
        delta.y = 0;
        delta = RotateVector(delta, a);
    }
    q += delta;
}

void CVQLineShape::TrackShowSize(CTrackContext& track)
{
    if (!track.m_pView)
        return;
    const CLineTrackContext& line = LineTrack(track);
    track.m_pView->SetSizeField(0, kLabelX, FixedVectorLength(line.m_ends[1] - line.m_ends[0]));
    // The angle is shown only while one end is dragged, and is measured from the resting end
    // towards the dragged one.
    if (track.m_handle == 0 || track.m_handle == 1) {
        const LongPoint& q = line.m_ends[size_t(track.m_handle)];
        const LongPoint& o = line.m_ends[size_t(1 - track.m_handle)];
        track.m_pView->SetSizeField(1, kLabelAngleA, VectorToFixedAngle(q - o));
    }
}

void CVQLineShape::TrackDraw(CDrawContext& dc, const CTrackContext& track) const
{
    const auto& line = static_cast<const CLineTrackContext&>(track);
    dc.MoveTo(line.m_ends[0]);
    dc.LineTo(line.m_ends[1], 0, 0, 0);
}

void CVQLineShape::TrackComplete(CTrackContext& track)
{
    const CLineTrackContext& line = LineTrack(track);
    SetShapePoint(0, line.m_ends[0]);
    SetShapePoint(1, line.m_ends[1]);
    UpdateExtents();
}

long double CVQLineShape::GetMaxSizeMeasure(const ScalePair& scale) const
{
    return FixedToUnits(scale, FixedVectorLength(m_ends[1] - m_ends[0]));
}

const SizeFieldsDescriptor* CVQLineShape::GetSizeFieldsDescriptor() const
{
    return kLineSizeFields;
}

void CVQLineShape::GetResizeInfo(ResizeInfo& info, int& handle) const
{
    CVQShape::GetResizeInfo(info, handle);
    info.m_slots[0].length = FixedVectorLength(m_ends[0] - m_ends[1]);
    // Measured from end 0 to end 1, the direction ApplyResizeInfo expects back.
    info.m_slots[1].angle = VectorToFixedAngle(m_ends[1] - m_ends[0]);
}

void CVQLineShape::ApplyResizeInfo(const ResizeInfo& info, int handle)
{
    // Any handle other than 0 moves end 1.
    const int moving = handle == 0 ? 0 : 1;
    const LongPoint fixed = m_ends[size_t(1 - moving)];
    const Fixed length = info.m_slots[0].length;
    const Fixed angle = info.m_slots[1].angle;
    // The sign keeps the angle running from end 0 to end 1. With ends (0,0) and (10,0), handle 0,
    // length 4 and angle 0, end 0 lands at (6,0).
    const LongPoint along = moving == 1 ? LongPoint{length, 0} : LongPoint{-length, 0};
    // A changed angle releases the lock; the comparison needs the old ends, so it comes before the
    // move.
    if (VectorToFixedAngle(m_ends[1] - m_ends[0]) != angle)
        m_angleLock = 0;
    m_ends[size_t(moving)] = RotatePointAbout(fixed + along, angle, fixed);
    CVQShape::ApplyResizeInfo(info, handle);
}

// Lifts the angle lock while the base class follows the link, then puts it back, also when an
// exception passes through.
void CVQLineShape::FollowLinkedVertex(IShapeViewServices* view, int vertex, CVQShape* other, int otherVertex)
{
    const std::int32_t lock = m_angleLock;
    m_angleLock = 0;
    try {
        CVQShape::FollowLinkedVertex(view, vertex, other, otherVertex);
    } catch (...) {
        m_angleLock = lock;
        throw;
    }
    m_angleLock = lock;
}
