/*
 * Keeps an outline as an ordered chain of owned edges and answers drawing, hit tests, measurement
 * and transforms by passing them on to those edges. A path grows from other shapes through
 * JoinParts and AddEdgesOf, which copy edges and turn them so that neighbours meet; RunFrom then
 * settles its direction and first edge. Each transform works on the edges and also calls the base
 * class's version, so that the two stay in step. A drag alters only the rectangle in its
 * CMetaTrackContext until TrackComplete maps the edges from the extents onto it, and the Resize
 * palette ends in the same MapRect.
 */
#include "model/VQMetaPolyShape.h"

#include "model/ShapeViewServices.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

IMPLEMENT_SERIAL(CVQMetaPolyShape, CVQFillShape, 1)

namespace {

// Size read-out labels.
constexpr int kLabelX = 1;
constexpr int kLabelY = 2;

// The margin round the extents, in pixels, inside which a click is worth
// testing against the edges (which hit within a few pixels).
constexpr int kHitMargin = 8;

// Whether a rectangle can be mapped from: a width and a height that are not
// 0 (the mapping divides by both).
bool CanMapFrom(const LongRect& r)
{
    return r.right != r.left && r.bottom != r.top;
}

} // namespace

CVQMetaPolyShape::CVQMetaPolyShape(CEdgeList&& edges) : m_edges(std::move(edges))
{
    // Emptied outright, so that the caller's list holds nothing whatever the move left behind.
    edges.clear();
}

void CVQMetaPolyShape::Serialize(CArchive& ar)
{
    CVQFillShape::Serialize(ar);
    if (ar.IsStoring()) {
        if (m_edges.size() > 0xFFFFFFFE)
            throw CArchiveException(CArchiveException::genericException);
        ar.WriteCount(DWORD(m_edges.size()));
        for (const auto& edge : m_edges)
            ar.WriteObject(edge.get());
        return;
    }
    // Loading replaces whatever the outline held. If a later read throws, the edges read so far
    // stay owned by the list.
    m_edges.clear();
    const DWORD count = ar.ReadCount();
    // The count comes from the file, so it is checked before the loop reads objects by it.
    ar.CheckCount(count, 2);
    for (DWORD i = 0; i < count; ++i) {
        // Owned at once, so that a later failure frees it with the shape.
        std::unique_ptr<CEdge> edge(ar.ReadObject<CEdge>());
        if (!edge)
            throw CArchiveException(CArchiveException::badIndex);
        m_edges.push_back(std::move(edge));
    }
    // Reached only on loading, and after the edges are in place, because the default datum is the
    // first edge's start.
    DropDanglingDatumCode();
}

// ---------------------------------------------------------------------------
// The path

bool CVQMetaPolyShape::AddEdgesOf(const CVQShape& shape)
{
    const int n = shape.GetNumEdges();
    // Every copy is made before the path changes, so that a failure leaves
    // it as it was.
    auto copies = [&](bool backwards, bool reversed) {
        CEdgeList list;
        for (int k = 0; k < n; ++k) {
            std::unique_ptr<CEdge> e = shape.CreateEdge(backwards ? n - 1 - k : k);
            if (!e)
                continue;
            if (reversed)
                e->Reverse();
            list.push_back(std::move(e));
        }
        return list;
    };
    auto append = [&](CEdgeList list) {
        for (auto& e : list)
            m_edges.push_back(std::move(e));
    };
    // Each copy put at the head in turn, the last put standing first.
    auto prepend = [&](CEdgeList list) {
        CEdgeList joined;
        joined.reserve(list.size() + m_edges.size());
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            joined.push_back(std::move(*it));
        // The old edges are moved, not cloned, so a pointer to one of them, such as the lead edge
        // JoinParts returns, still holds after a prepend.
        for (auto& e : m_edges)
            joined.push_back(std::move(e));
        m_edges = std::move(joined);
    };
    // A shape that gives no edge (an arc of no circle) continues nothing.
    const auto join = [&](bool atEnd, bool backwards, bool reversed) {
        CEdgeList list = copies(backwards, reversed);
        if (list.empty())
            return false;
        if (atEnd)
            append(std::move(list));
        else
            prepend(std::move(list));
        return true;
    };
    // An empty path has no end to match, so the first shape's own direction becomes the path's.
    if (m_edges.empty())
        return join(true, false, false);
    // Only the outer points of the shape and of the path are compared. The path's end is tried
    // before its start and the first match wins, so a shape that would fit at both ends is
    // appended.
    const LongPoint first = shape.GetFirstShapePoint();
    const LongPoint last = shape.GetLastShapePoint();
    const LongPoint pathEnd = m_edges.back()->m_end;
    const LongPoint pathStart = m_edges.front()->m_start;
    if (IsNearPoint(pathEnd, first))
        return join(true, false, false);
    // The shape runs towards the path's end, so it is walked from its far edge with each edge
    // turned. Edges A to B and B to C, with the path ending at C, are appended as C to B, B to A.
    if (IsNearPoint(pathEnd, last))
        return join(true, true, true);
    // Prepending turns the order of the list round, so the edges are copied forwards and only
    // reversed one by one. With A to B, B to C and a path starting at A, the copies B to A, C to B
    // end up as C to B, B to A, then the path.
    if (IsNearPoint(pathStart, first))
        return join(false, false, true);
    // The shape already runs into the path's start. Copying it backwards cancels the turn that
    // prepending makes, so its edges keep their own order and direction ahead of the path.
    if (IsNearPoint(pathStart, last))
        return join(false, true, false);
    return false;
}

// Both steps are needed. A to B, B to C becomes B to C, A to B after the first, and a connected
// path C to B, B to A only after the second.
void CVQMetaPolyShape::ReversePath()
{
    std::reverse(m_edges.begin(), m_edges.end());
    for (auto& edge : m_edges)
        edge->Reverse();
}

// With a path ending at B and the parts C to D, B to C in that order, the first pass joins only
// the second part and the next pass joins the other. The loop ends because a pass that joins
// nothing is the last, and any other shortens the list.
const CEdge* CVQMetaPolyShape::JoinParts(std::vector<CVQShape*>& parts, const std::function<void(CVQShape*)>& joined)
{
    const CEdge* lead = nullptr;
    bool any = true;
    while (any && !parts.empty()) {
        any = false;
        std::vector<CVQShape*> left;
        for (CVQShape* part : parts) {
            const bool first = m_edges.empty();
            if (AddEdgesOf(*part)) {
                // Noted before another part can be prepended and put a different edge in front. It
                // is set at most once, as the path is not empty afterwards.
                if (first)
                    lead = m_edges.front().get();
                joined(part);
                any = true;
            } else {
                left.push_back(part);
            }
        }
        parts = std::move(left);
    }
    return lead;
}

// Points are compared exactly here, while joining and IsClosed accept near ones. A start that is
// merely close to an end therefore changes nothing.
void CVQMetaPolyShape::RunFrom(const LongPoint& start, const CEdge* lead)
{
    if (m_edges.empty())
        return;
    if (!IsClosed()) {
        if (m_edges.front()->m_start != start && m_edges.back()->m_end == start)
            ReversePath();
        return;
    }
    const auto isLead = [lead](const std::unique_ptr<CEdge>& edge) { return edge.get() == lead; };
    // The lead is looked up by address before it is read, so an edge that is not in this path is
    // not dereferenced.
    if (!lead || std::none_of(m_edges.begin(), m_edges.end(), isLead))
        return;
    // Reversing turns each edge in place: the lead edge is the same one.
    if (lead->m_start != start && lead->m_end == start)
        ReversePath();
    // Rotation keeps the cyclic order, so neighbours still meet: edges 0, 1, 2 with lead 1 become
    // 1, 2, 0. This holds only for a closed path; an open one has returned above.
    if (lead->m_start == start)
        std::rotate(m_edges.begin(), std::find_if(m_edges.begin(), m_edges.end(), isLead), m_edges.end());
}

bool CVQMetaPolyShape::IsClosed() const
{
    return m_edges.size() >= 2 && IsNearPoint(m_edges.front()->m_start, m_edges.back()->m_end);
}

int CVQMetaPolyShape::GetDefaultDatumCode() const
{
    return kDatumCustom;
}

LongPoint CVQMetaPolyShape::GetDefaultDatumPoint() const
{
    return GetFirstShapePoint();
}

LongPoint CVQMetaPolyShape::GetCenterPoint() const
{
    return GetExtentsCenter();
}

LongRect CVQMetaPolyShape::CalcExtents() const
{
    // Without edges this starting value is returned as it is.
    LongRect r = kEmptyStartLongRect;
    LongRect bounds;
    for (const auto& edge : m_edges)
        r.UnionRect(edge->GetBounds(bounds));
    return r;
}

LongPoint CVQMetaPolyShape::GetFirstShapePoint() const
{
    return m_edges.empty() ? kZeroLongPoint : m_edges.front()->m_start;
}

LongPoint CVQMetaPolyShape::GetLastShapePoint() const
{
    return m_edges.empty() ? kZeroLongPoint : m_edges.back()->m_end;
}

int CVQMetaPolyShape::GetNumHandles() const
{
    return 4;
}

LongPoint CVQMetaPolyShape::GetHandle(int index) const
{
    // Opposite corners differ by 2 in their index (0 and 2, 1 and 3). TrackMove and
    // ApplyResizeInfo rely on this order when they use handle ^ 2.
    return m_extents.GetCorner(index);
}

int CVQMetaPolyShape::GetNumEdges() const
{
    return int(m_edges.size());
}

std::unique_ptr<CEdge> CVQMetaPolyShape::CreateEdge(int index) const
{
    if (index < 0 || index >= GetNumEdges())
        throw CInvalidArgException();
    // A clone, so that a caller can reverse it, as AddEdgesOf does, without disturbing this
    // outline.
    return m_edges[size_t(index)]->Clone();
}

// ---------------------------------------------------------------------------
// Drawing and hit tests

void CVQMetaPolyShape::Draw(CDrawContext& dc) const
{
    // The fill goes down first so that the pen's line lies on top of it.
    DrawFill(dc);
    dc.SetPenModel(m_pen);
    DrawOutline(dc);
}

void CVQMetaPolyShape::DrawOutline(CDrawContext& dc) const
{
    dc.DrawEdgeList(m_edges, IsClosed());
}

bool CVQMetaPolyShape::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    if (!IsNearExtents(point, mapper, kHitMargin))
        return false;
    for (const auto& edge : m_edges)
        if (edge->HitTest(point, mapper))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Transforms

void CVQMetaPolyShape::MoveBy(const LongPoint& offset)
{
    CVQFillShape::MoveBy(offset);
    for (auto& edge : m_edges)
        edge->Offset(offset);
}

void CVQMetaPolyShape::Scale(const ScalePair& scale, double factor)
{
    for (auto& edge : m_edges)
        edge->Scale(scale, factor);
    CVQFillShape::Scale(scale, factor);
}

void CVQMetaPolyShape::MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement)
{
    // TrackComplete passes m_extents itself as the source, by reference. The edges are mapped
    // first, while it still holds the old rectangle, before the base class can change it.
    for (auto& edge : m_edges)
        edge->MapRect(source, destination);
    CVQFillShape::MapRect(source, destination, replacement);
}

void CVQMetaPolyShape::Rotate(Fixed angle, std::int16_t pivotKind, const LongPoint& pivot)
{
    // The pivot is settled once, as a copy, before anything turns. The base class then gets that
    // point with kPivotPoint, so it cannot work out a different centre from edges that have
    // already moved.
    LongPoint centre = pivot;
    if (pivotKind == kPivotCenter)
        centre = GetExtentsCenter();
    else if (pivotKind == kPivotDatum)
        centre = m_datum;
    const Fixed turn = NormalizeFixedAngle(angle);
    for (auto& edge : m_edges)
        edge->Rotate(turn, centre);
    CVQFillShape::Rotate(angle, kPivotPoint, centre);
    RefreshDatum();
}

void CVQMetaPolyShape::MirrorAboutLine(const LongPoint& a, const LongPoint& b)
{
    for (auto& edge : m_edges)
        edge->MirrorAboutLine(a, b);
    ReversePath();
    CVQFillShape::MirrorAboutLine(a, b);
}

void CVQMetaPolyShape::Flip(bool vertical, const LongPoint* doubledCentre)
{
    // The sum of opposite sides is twice the centre and stays a whole number: sides at 3 and 8
    // give 11, where the centre itself would be 5.5.
    const LongPoint s = doubledCentre ? *doubledCentre
                                      : LongPoint{WrapAdd(m_extents.left, m_extents.right),
                                                  WrapAdd(m_extents.top, m_extents.bottom)};
    for (auto& edge : m_edges)
        edge->Flip(vertical, s);
    ReversePath();
    // The base class is handed the same doubled centre, so that it flips about the point the edges
    // used even when the caller gave none.
    CVQFillShape::Flip(vertical, &s);
}

int CVQMetaPolyShape::FindShapePointInRect(LongPoint& out, const LongRect& rect, std::int16_t searchComposites) const
{
    if (searchComposites == 0)
        return -1;
    // The first edge in path order with a point in the rectangle wins. The 0 returned says only
    // that something was found; the position comes back in out.
    for (const auto& edge : m_edges)
        if (edge->FindEndPointInRect(out, rect, searchComposites))
            return 0;
    return -1;
}

bool CVQMetaPolyShape::CanDecompose() const
{
    return true;
}

void CVQMetaPolyShape::Decompose(std::vector<CVQShape*>& out) const
{
    for (const auto& edge : m_edges) {
        CVQShape* piece = edge->CreateShape();
        // Listed before it is set up, so that a failure in the steps below leaves the piece within
        // the caller's reach. The extents are computed before the datum is chosen.
        out.push_back(piece);
        piece->SetPenModel(m_pen);
        piece->UpdateExtents();
        piece->SetDatumCode(kDatumDefault);
    }
}

// ---------------------------------------------------------------------------
// Tracking

std::unique_ptr<CTrackContext> CVQMetaPolyShape::CreateTrackContext(int handle, const TrackRotation* transform,
                                                                    const CMapper&)
{
    return std::make_unique<CMetaTrackContext>(handle, transform, m_extents);
}

void CVQMetaPolyShape::TrackMove(Fixed x, Fixed y, CTrackContext& track)
{
    LongRect& r = static_cast<CMetaTrackContext&>(track).m_rect;
    const int handle = track.m_handle;
    if (handle == CTrackContext::kWholeShape) {
        // For the whole shape x and y are an offset added to the rectangle; for a corner, below,
        // they are the position the corner is dragged to.
        r.left = WrapAdd(r.left, x);
        r.right = WrapAdd(r.right, x);
        r.top = WrapAdd(r.top, y);
        r.bottom = WrapAdd(r.bottom, y);
        return;
    }
    if (handle < 0 || handle > 3)
        return;
    const LongPoint opposite = m_extents.GetCorner(handle ^ 2);
    // Taken in double, so that the difference of two far apart coordinates cannot overflow.
    const double w = double(m_extents.right) - m_extents.left;
    const double h = double(m_extents.bottom) - m_extents.top;
    const double d = double(x) - opposite.x;
    const double e = double(y) - opposite.y;
    double width = std::abs(d);
    double height = std::abs(e);
    // The extents' proportions: the side that changed relatively more drives
    // the other.
    if (width / w > height / h)
        height = h * width / w;
    else
        width = w * height / h;
    // The quadrant of the drag about the opposite corner, unless it lies on
    // the diagonal through the handle's own.
    static constexpr int kQuadrant[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // Corners 0 and 2 lie on the diagonal where both offsets have the same sign, corners 1 and 3
    // on the other. Corner 2 dragged to (-300, -120) flips the rectangle through the anchor;
    // dragged to (300, -120) it keeps its own quadrant and lands at (300, 150).
    const bool sameSign = (d < 0) == (e < 0);
    const bool useDrag = (handle == 0 || handle == 2) ? sameSign : !sameSign;
    const int sx = useDrag ? (d < 0 ? -1 : 1) : kQuadrant[handle][0];
    const int sy = useDrag ? (e < 0 ? -1 : 1) : kQuadrant[handle][1];
    const Fixed cornerX = WrapAdd(opposite.x, RoundHalfAway(sx * width));
    const Fixed cornerY = WrapAdd(opposite.y, RoundHalfAway(sy * height));
    // Each move starts again from the untouched extents, so rounding does not build up over a
    // drag.
    r = m_extents;
    if (handle == 0 || handle == 3)
        r.left = cornerX;
    else
        r.right = cornerX;
    if (handle == 0 || handle == 1)
        r.top = cornerY;
    else
        r.bottom = cornerY;
}

void CVQMetaPolyShape::TrackShowSize(CTrackContext& track)
{
    if (!track.m_pView)
        return;
    const LongRect& r = static_cast<const CMetaTrackContext&>(track).m_rect;
    // Signed: the value turns negative once the corner has crossed the opposite one.
    track.m_pView->SetSizeField(0, kLabelX, WrapSub(r.right, r.left));
    track.m_pView->SetSizeField(1, kLabelY, WrapSub(r.bottom, r.top));
}

void CVQMetaPolyShape::TrackDraw(CDrawContext& dc, const CTrackContext& track) const
{
    if (track.m_handle == CTrackContext::kRotatedShape && track.m_pTransform) {
        const LongPoint pivot = GetTrackRotationPivot(*track.m_pTransform);
        for (const auto& edge : m_edges) {
            // Copies are turned, since the outline itself must not change while the drag is still
            // going on.
            std::unique_ptr<CEdge> turned = edge->Clone();
            turned->Rotate(track.m_pTransform->angle, pivot);
            turned->Draw(dc);
        }
        return;
    }
    const LongRect& r = static_cast<const CMetaTrackContext&>(track).m_rect;
    // Starting at the last corner lets four lines close the rectangle.
    dc.MoveTo(r.GetCorner(3));
    for (int corner : {0, 1, 2, 3})
        dc.LineTo(r.GetCorner(corner), 0, 0, 0);
}

void CVQMetaPolyShape::TrackComplete(CTrackContext& track)
{
    // An outline without width or height cannot be mapped from its extents.
    if (track.m_handle < 0 || !CanMapFrom(m_extents))
        return;
    CVQShape* replacement = nullptr;
    MapRect(m_extents, static_cast<const CMetaTrackContext&>(track).m_rect, replacement);
}

// ---------------------------------------------------------------------------
// Measurements and the Resize palette

bool CVQMetaPolyShape::HasArea() const
{
    return true;
}

long double CVQMetaPolyShape::GetArea(const ScalePair& scale) const
{
    long double sum = 0;
    for (const auto& edge : m_edges)
        sum += edge->GetAreaTerm(scale);
    // The sign is dropped only after summing, so that terms of opposite sign can offset one
    // another.
    return std::abs(sum);
}

const SizeFieldsDescriptor* CVQMetaPolyShape::GetSizeFieldsDescriptor() const
{
    return kMetaPolySizeFields;
}

void CVQMetaPolyShape::GetResizeInfo(ResizeInfo& info, int& handle) const
{
    CVQFillShape::GetResizeInfo(info, handle);
    // 100 stands for no scaling, which makes ApplyResizeInfo take the width and height slots
    // instead.
    info.m_slots[0].integer = 100;
    info.m_slots[1].length = WrapSub(m_extents.right, m_extents.left);
    info.m_slots[2].length = WrapSub(m_extents.bottom, m_extents.top);
}

void CVQMetaPolyShape::ApplyResizeInfo(const ResizeInfo& info, int handle)
{
    CVQFillShape::ApplyResizeInfo(info, 0);
    const LongRect e = m_extents;
    const int percent = info.m_slots[0].integer;
    Fixed width = info.m_slots[1].length;
    Fixed height = info.m_slots[2].length;
    if (percent != 100) {
        // Any other percentage overrides both length slots: 150 on extents of 200 by 100 gives 300
        // by 150.
        width = RoundHalfAway((double(e.right) - e.left) * percent / 100.0);
        height = RoundHalfAway((double(e.bottom) - e.top) * percent / 100.0);
    }
    // A handle outside 0 to 3 anchors the left-top corner. With extents (0, 0) to (200, 100) and a
    // new size of 300 by 150, handle 2 keeps (0, 0), while handle 0 keeps (200, 100) and puts the
    // left-top at (-100, -50).
    const int anchorCorner = handle >= 0 && handle <= 3 ? handle ^ 2 : 0;
    const LongPoint anchor = e.GetCorner(anchorCorner);
    // Away from the anchor: to the right from the left corners, down from
    // the top ones.
    const bool fromLeft = anchorCorner == 0 || anchorCorner == 3;
    const bool fromTop = anchorCorner == 0 || anchorCorner == 1;
    LongRect target;
    target.left = fromLeft ? anchor.x : WrapSub(anchor.x, width);
    target.right = fromLeft ? WrapAdd(anchor.x, width) : anchor.x;
    target.top = fromTop ? anchor.y : WrapSub(anchor.y, height);
    target.bottom = fromTop ? WrapAdd(anchor.y, height) : anchor.y;
    if (!CanMapFrom(e))
        return;
    CVQShape* replacement = nullptr;
    MapRect(e, target, replacement);
}

// Deliberately empty: both lists stay as the caller passed them.
void CVQMetaPolyShape::CollectHandleHit(std::vector<UINT>&, std::vector<CVQShape*>&, const POINT&, const CMapper&) {}
