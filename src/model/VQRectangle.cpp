/*
 * Implements a rectangle whose stored corners and m_rotation must agree, since some methods read
 * only the corners and others turn them back by the angle first. A drag works on a copy:
 * CreateTrackContext takes the corners, TrackMove changes them, TrackDraw and TrackShowSize read
 * them, and TrackComplete sorts them and writes them back. Mapping, mirroring and flipping go
 * through the base class and then put the corner order right. Where the result can no longer be a
 * rectangle, a new polygon is handed back through a replacement pointer.
 */
#include "model/VQRectangle.h"

#include "model/Edge.h"
#include "model/LinkVertexList.h"
#include "model/ShapeKinds.h"
#include "model/ShapeReplacements.h"
#include "model/ShapeViewServices.h"
#include "model/VQDimStr.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include <cmath>

IMPLEMENT_SERIAL(CVQRectangle, CVQFillShape, 1)

namespace {

// Size read-out labels.
constexpr int kLabelX = 1;
constexpr int kLabelY = 2;

// Minus an angle, brought into 0 .. 360 so that quarter turns stay exact.
Fixed Unturn(Fixed angle)
{
    // Negating as unsigned keeps the most negative angle defined, where a signed minus would
    // overflow.
    return NormalizeFixedAngle(Fixed(0u - std::uint32_t(angle)));
}

LongPoint Midway(const LongPoint& a, const LongPoint& b)
{
    // Halving the difference avoids the overflow of a plain a + b. The shift rounds down, so 0 and
    // 3 give 1 in either order.
    return {WrapAdd(a.x, WrapSub(b.x, a.x) >> 1), WrapAdd(a.y, WrapSub(b.y, a.y) >> 1)};
}

CRectTrackContext& RectTrack(CTrackContext& track)
{
    // The cast is unchecked: the context must be one that CreateTrackContext made for this family
    // of shapes.
    return static_cast<CRectTrackContext&>(track);
}

} // namespace

void CVQRectangle::Serialize(CArchive& ar)
{
    CVQFillShape::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_kind;
        for (const LongPoint& p : m_corners)
            ar << p.x << p.y;
        return;
    }
    // Reads in the order the storing branch writes. The kind is not range-checked; any value but 0
    // behaves as corner-drawn here. The datum code is looked at last, once kind and corners are in
    // place.
    ar >> m_kind;
    for (LongPoint& p : m_corners)
        ar >> p.x >> p.y;
    DropDanglingDatumCode();
}

bool CVQRectangle::IsClosed() const
{
    return true;
}

int CVQRectangle::GetDefaultDatumCode() const
{
    return m_kind == kCentreDrawn ? kDatumCenter : 0;
}

int CVQRectangle::GetNumShapePoints() const
{
    return 4;
}

LongPoint CVQRectangle::GetShapePoint(int index) const
{
    if (index < 0 || index > 3)
        throw CInvalidArgException();
    return m_corners[size_t(index)];
}

void CVQRectangle::SetShapePoint(int index, const LongPoint& point)
{
    if (index < 0 || index > 3)
        throw CInvalidArgException();
    m_corners[size_t(index)] = point;
}

int CVQRectangle::GetNumHandles() const
{
    return 8;
}

LongPoint CVQRectangle::GetHandle(int index) const
{
    // Handle 7 lies between corners 3 and 0, hence the wrap with & 3. An index outside 0 to 7
    // falls through to GetShapePoint, which throws.
    if (index >= 4 && index <= 7)
        return Midway(m_corners[size_t(index & 3)], m_corners[size_t((index + 1) & 3)]);
    return GetShapePoint(index);
}

int CVQRectangle::GetNumEdges() const
{
    return 4;
}

std::unique_ptr<CEdge> CVQRectangle::CreateEdge(int index) const
{
    // Unlike GetShapePoint, a bad index gives null here rather than an exception.
    if (index < 0 || index > 3)
        return nullptr;
    return std::make_unique<CEdge>(m_corners[size_t(index)], m_corners[size_t((index + 1) & 3)]);
}

void CVQRectangle::Draw(CDrawContext& dc) const
{
    // The fill goes first so that the outline lies on top of it.
    DrawFill(dc);
    dc.SetPenModel(m_pen);
    DrawOutline(dc);
}

void CVQRectangle::DrawOutline(CDrawContext& dc) const
{
    // Only one diagonal and the angle are passed on, so corners 1 and 3 have no say in what is
    // drawn.
    dc.DrawRect(m_corners[0], m_corners[2], m_rotation);
}

bool CVQRectangle::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    // The pen width is in pixels, so the corners are taken to device coordinates before the
    // distance test.
    const auto width = std::int16_t(mapper.PenWidthPixels(m_pen.m_widthCode));
    POINT d[4];
    for (int i = 0; i < 4; ++i)
        d[i] = mapper.ToDevice(m_corners[size_t(i)]);
    for (int i = 0; i < 4; ++i) {
        const POINT& a = d[i];
        const POINT& b = d[(i + 1) & 3];
        if (HitTestSegment(point, a.x, a.y, b.x, b.y, width, m_pen.Position()))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Transforms

bool CVQRectangle::IsQuarterTurned() const
{
    // Zero counts as a quarter turn too, so an unrotated rectangle passes this test.
    return m_rotation % kAngle90 == 0;
}

void CVQRectangle::NormalizeCorners()
{
    NormalizeRotatedCorners(m_corners);
}

LongPoint CVQRectangle::SideLengths(const std::array<LongPoint, 4>& corners, Fixed rotation)
{
    // Turned back, the diagonal from corner 0 to corner 2 has the width as its x and the height as
    // its y, so the other corners are not needed.
    const LongPoint v = RotateVector(corners[2] - corners[0], Unturn(rotation));
    // The most negative value has no positive counterpart and is clamped to INT32_MAX.
    auto magnitude = [](Fixed f) { return f >= 0 ? f : f == INT32_MIN ? INT32_MAX : -f; };
    return {magnitude(v.x), magnitude(v.y)};
}

LongRect CVQRectangle::AspectTrueDestination(const LongRect& source, const LongRect& destination)
{
    // The source sides are divisors below, so they must be greater than zero. The destination may
    // be reversed: its signs are set aside here and put back at the end.
    const double W = WrapSub(source.right, source.left);
    const double H = WrapSub(source.bottom, source.top);
    double w = WrapSub(destination.right, destination.left);
    double h = WrapSub(destination.bottom, destination.top);
    const double signW = w < 0 ? -1.0 : 1.0;
    const double signH = h < 0 ? -1.0 : 1.0;
    w = std::fabs(w);
    h = std::fabs(h);
    const double rW = w / W - 1.0;
    const double rH = h / H - 1.0;
    Fixed newW = TruncateToInt(w);
    Fixed newH = TruncateToInt(h);
    // From 100 by 50 to 200 by 60 the width changes by 1.0 and the height by 0.2, so the width
    // leads and the height becomes 50 / 100 * 200 = 100.
    if (std::fabs(rW) > std::fabs(rH))
        newH = RoundHalfAway(H / W * w);
    else
        newW = RoundHalfAway(W / H * h);
    LongRect r = destination;
    // The left-top point of the destination stays put; only right and bottom give way to the
    // corrected size.
    r.right = WrapAdd(r.left, signW < 0 ? Fixed(0u - std::uint32_t(newW)) : newW);
    r.bottom = WrapAdd(r.top, signH < 0 ? Fixed(0u - std::uint32_t(newH)) : newH);
    return r;
}

void CVQRectangle::MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement)
{
    const Fixed sx = MulDiv(WrapSub(destination.right, destination.left), kFixedOne, WrapSub(source.right, source.left));
    const Fixed sy = MulDiv(WrapSub(destination.bottom, destination.top), kFixedOne, WrapSub(source.bottom, source.top));
    if (sx != sy && !IsQuarterTurned()) {
        CVQShape* polygon = nullptr;
        // The call is virtual, and a derived shape may decline or give no polygon. The code then
        // goes on to the aspect-true mapping below.
        if (PrepareVertexEdit(polygon) && polygon) {
            // A rotated rectangle stretched unevenly is no rectangle: a
            // polygon of its corners takes its place, its label and links.
            polygon->SetDatumPoint(GetDatum());
            // The polygon receives its datum before it is mapped, while both are still in source
            // coordinates. This rectangle's own corners stay unmapped, as the polygon in
            // replacement now stands for it.
            CVQShape* none = nullptr;
            polygon->MapRect(source, destination, none);
            if (CVQDimStr* label = DetachLabel())
                polygon->SetAttachedLabel(label);
            RecordShapeReplacement(this, polygon);
            replacement = polygon;
            return;
        }
        delete polygon;
    }
    // Scales that are equal in fixed point can still differ by a rounding error, so a rectangle at
    // an oblique angle gets an exactly proportional target even then.
    const LongRect target = IsQuarterTurned() ? destination : AspectTrueDestination(source, destination);
    CVQShape::MapRect(source, target, replacement);
    // A reversed destination mirrors the corners, which breaks their order.
    NormalizeCorners();
    // The corner a datum code names may have changed places.
    RefreshDatum();
}

void CVQRectangle::MirrorAboutLine(const LongPoint& a, const LongPoint& b)
{
    CVQShape::MirrorAboutLine(a, b);
    // A rectangle turned by 180 degrees covers the same area, so half turns can be dropped. This
    // changes which corner counts as corner 0, so the reordering has to come after it.
    while (m_rotation > 0xB3FFFF)
        m_rotation -= kAngle180;
    NormalizeCorners();
}

void CVQRectangle::Flip(bool vertical, const LongPoint* doubledCentre)
{
    CVQShape::Flip(vertical, doubledCentre);
    NormalizeCorners();
}

// ---------------------------------------------------------------------------
// Decomposition and vertex editing

bool CVQRectangle::CanDecompose() const
{
    return true;
}

void CVQRectangle::Decompose(std::vector<CVQShape*>& out) const
{
    for (int i = 1; i <= 4; ++i) {
        // On the last pass i & 3 is 0, which closes the outline from corner 3 to corner 0. The new
        // lines are handed over through out as raw pointers, for the caller to own.
        auto* line = new CVQLineShape(m_corners[size_t(i - 1)], m_corners[size_t(i & 3)], 0);
        line->SetPenModel(m_pen);
        line->UpdateExtents();
        line->SetDatumCode(kDatumDefault);
        out.push_back(line);
    }
}

bool CVQRectangle::PrepareVertexEdit(CVQShape*& replacement)
{
    // The rectangle itself is left unchanged. The caller gets a newly allocated polygon with the
    // same corners, pen and fill; MapRect relies on this as well.
    auto* polygon = new CVQPolygonShape(CVQPolygonShape::kPolygon, 4, true);
    for (int i = 0; i < 4; ++i)
        polygon->SetShapePoint(i, m_corners[size_t(i)]);
    polygon->SetPenModel(m_pen);
    polygon->SetFillModel(m_fill);
    polygon->UpdateExtents();
    polygon->SetDatumCode(kDatumDefault);
    replacement = polygon;
    return true;
}

bool CVQRectangle::CanDeleteVertex() const
{
    return true;
}

void CVQRectangle::DeleteVertex(int index, CVQShape*& replacement)
{
    // The unsigned cast catches negative indices too. In that case replacement is left as it was.
    if (unsigned(index) > 3)
        return;
    auto* triangle = new CVQPolygonShape(CVQPolygonShape::kPolygon, 3, true);
    // Starts at the corner after the deleted one and wraps: deleting corner 1 keeps 2, 3 and 0, in
    // the same direction round.
    for (int i = 0; i < 3; ++i)
        triangle->SetShapePoint(i, m_corners[size_t((index + 1 + i) & 3)]);
    triangle->SetPenModel(m_pen);
    triangle->SetFillModel(m_fill);
    triangle->UpdateExtents();
    triangle->SetDatumCode(kDatumDefault);
    replacement = triangle;
}

// ---------------------------------------------------------------------------
// Tracking

std::unique_ptr<CTrackContext> CVQRectangle::CreateTrackContext(int handle, const TrackRotation* transform,
                                                                const CMapper&)
{
    if (handle < CTrackContext::kRotatedShape || handle > 7)
        return nullptr;
    auto track = std::make_unique<CRectTrackContext>(handle, transform, m_corners);
    // Only the tracked copy is turned about the pivot; m_corners and m_rotation stay as they are
    // while the drag runs.
    if (handle == CTrackContext::kRotatedShape && transform) {
        const LongPoint pivot = GetTrackRotationPivot(*transform);
        for (LongPoint& p : track->m_corners)
            p = RotatePointAbout(p, transform->angle, pivot);
    }
    return track;
}

void CVQRectangle::TrackMove(Fixed x, Fixed y, CTrackContext& track)
{
    CRectTrackContext& t = RectTrack(track);
    const int h = track.m_handle;
    LongPoint pointer{x, y};
    // Here x and y are an offset, added to what earlier calls have already moved. For the handles
    // 0 to 7 they are the pointer's position.
    if (h == CTrackContext::kWholeShape) {
        for (LongPoint& p : t.m_corners)
            p += pointer;
        return;
    }
    if (h < 0 || h > 7)
        return;

    std::array<LongPoint, 4> c = t.m_corners;
    // For a side handle, h & 3 names a corner on that side: 4 takes corner 0 on the top, 5 takes
    // corner 1 on the right. Only the part of d across the side is used, so any point on it would
    // do.
    LongPoint d = pointer - c[size_t(h & 3)];
    const bool turned = m_rotation != 0;
    const Fixed unturn = Unturn(m_rotation);
    if (turned) {
        // Offset, corners and pointer are all turned back by the same angle, so that left, top,
        // right and bottom have a meaning. The turn at the end undoes it.
        d = RotateVector(d, unturn);
        for (LongPoint& p : c)
            p = RotateVector(p, unturn);
        pointer = RotateVector(pointer, unturn);
    }

    if (h < 4 && track.m_shift) {
        // The proportions the shape had before the drag, about the centre
        // (kind 0) or the corner opposite the handle.
        const LongPoint own0 = turned ? RotateVector(m_corners[0], unturn) : m_corners[0];
        const LongPoint own2 = turned ? RotateVector(m_corners[2], unturn) : m_corners[2];
        const Fixed W = WrapSub(own2.x, own0.x);
        const Fixed H = WrapSub(own2.y, own0.y);
        // h ^ 2 gives the opposite corner: 0 pairs with 2, and 1 with 3.
        const LongPoint anchor = m_kind == kCentreDrawn
                                     ? LongPoint{WrapAdd(own0.x, W >> 1), WrapAdd(own0.y, H >> 1)}
                                     : LongRect{own0.x, own0.y, own2.x, own2.y}.GetCorner(h ^ 2);
        const double dx = double(pointer.x) - anchor.x;
        const double dy = double(pointer.y) - anchor.y;
        double a = std::fabs(dx);
        double b = std::fabs(dy);
        // The side that is relatively longer is cut back. With W 200 and H 100, a pointer 150
        // across and 120 down gives 1.2 against 0.75, so the height becomes 150 * 100 / 200 = 75.
        if (b / H > a / W)
            b = RoundHalfAway(a * H / W);
        else
            a = RoundHalfAway(b * W / H);
        const LongPoint held{WrapAdd(anchor.x, RoundHalfAway(dx < 0 ? -a : a)),
                             WrapAdd(anchor.y, RoundHalfAway(dy < 0 ? -b : b))};
        // The offset is measured again from the tracked corner, so that this corner lands exactly
        // on the held point.
        d = held - c[size_t(h)];
    }

    Fixed left = c[0].x, top = c[0].y, right = c[2].x, bottom = c[2].y;
    const bool symmetric = m_kind == kCentreDrawn;
    auto move = [](Fixed& side, Fixed by) { side = WrapAdd(side, by); };
    auto back = [](Fixed& side, Fixed by) { side = WrapSub(side, by); };
    // In the centre-drawn kind the opposite side moves by the same amount the other way, so
    // dragging the right side by 10 widens the shape by 20. Sides may cross here; TrackComplete
    // sorts them out.
    switch (h) {
    case 0:
        move(left, d.x), move(top, d.y);
        if (symmetric)
            back(right, d.x), back(bottom, d.y);
        break;
    case 1:
        move(top, d.y), move(right, d.x);
        if (symmetric)
            back(left, d.x), back(bottom, d.y);
        break;
    case 2:
        move(right, d.x), move(bottom, d.y);
        if (symmetric)
            back(left, d.x), back(top, d.y);
        break;
    case 3:
        move(left, d.x), move(bottom, d.y);
        if (symmetric)
            back(right, d.x), back(top, d.y);
        break;
    case 4:
        move(top, d.y);
        if (symmetric)
            back(bottom, d.y);
        break;
    case 5:
        move(right, d.x);
        if (symmetric)
            back(left, d.x);
        break;
    case 6:
        move(bottom, d.y);
        if (symmetric)
            back(top, d.y);
        break;
    case 7:
        move(left, d.x);
        if (symmetric)
            back(right, d.x);
        break;
    }
    // All four corners are rebuilt from the four sides, so the shape is an exact rectangle before
    // it is turned again.
    c = {LongPoint{left, top}, LongPoint{right, top}, LongPoint{right, bottom}, LongPoint{left, bottom}};
    if (turned)
        for (LongPoint& p : c)
            p = RotateVector(p, m_rotation);
    t.m_corners = c;
}

void CVQRectangle::TrackShowSize(CTrackContext& track)
{
    if (!track.m_pView)
        return;
    const auto& c = RectTrack(track).m_corners;
    // Lengths do not change with rotation, so the tracked corners can be measured as they are.
    track.m_pView->SetSizeField(0, kLabelX, FixedVectorLength(c[1] - c[0]));
    track.m_pView->SetSizeField(1, kLabelY, FixedVectorLength(c[2] - c[1]));
}

void CVQRectangle::TrackDraw(CDrawContext& dc, const CTrackContext& track) const
{
    // Draws the tracked corners line by line rather than with DrawRect, because during a rotation
    // they are turned by an angle that m_rotation does not hold.
    const auto& c = static_cast<const CRectTrackContext&>(track).m_corners;
    dc.MoveTo(c[0]);
    dc.LineTo(c[1]);
    dc.LineTo(c[2]);
    dc.LineTo(c[3]);
    dc.LineTo(c[0]);
}

void CVQRectangle::TrackComplete(CTrackContext& track)
{
    std::array<LongPoint, 4> c = RectTrack(track).m_corners;
    const Fixed unturn = Unturn(m_rotation);
    // The corners are turned back by m_rotation, so they can be compared as left, right, top and
    // bottom.
    if (m_rotation != 0)
        for (LongPoint& p : c)
            p = RotateVector(p, unturn);
    LongRect r{c[0].x, c[0].y, c[2].x, c[2].y};
    CLinkVertexList* links = track.m_pView ? track.m_pView->GetActiveLinkList() : nullptr;
    // Dragged through itself: the corners trade places, and their links
    // follow the geometric corners.
    if (r.right < r.left) {
        // Each crossing swaps the pairs along its own direction. If both happen, the two swaps add
        // up: a link on corner 0 goes to 1 and then to 2, the opposite corner.
        std::swap(r.left, r.right);
        if (links) {
            links->SwapVertexIndices(this, 0, 1);
            links->SwapVertexIndices(this, 2, 3);
        }
    }
    if (r.bottom < r.top) {
        std::swap(r.top, r.bottom);
        if (links) {
            links->SwapVertexIndices(this, 0, 3);
            links->SwapVertexIndices(this, 1, 2);
        }
    }
    // The sorted sides give the corners in standard order, and they are turned forward again
    // before they are stored. The extents depend on them and come last.
    for (int i = 0; i < 4; ++i)
        SetShapePoint(i, RotateVector(r.GetCorner(i), m_rotation));
    UpdateExtents();
}

// ---------------------------------------------------------------------------
// Measurements and the Resize palette

bool CVQRectangle::HasArea() const
{
    return true;
}

long double CVQRectangle::GetArea(const ScalePair& scale) const
{
    // Each factor is already in scaled units, so the product is in square units.
    return GetHeightMeasure(scale) * GetWidthMeasure(scale);
}

long double CVQRectangle::GetWidthMeasure(const ScalePair& scale) const
{
    // Measured along the side from corner 0 to corner 1, so the rotation needs no undoing.
    return FixedToUnits(scale, FixedVectorLength(m_corners[0] - m_corners[1]));
}

long double CVQRectangle::GetHeightMeasure(const ScalePair& scale) const
{
    return FixedToUnits(scale, FixedVectorLength(m_corners[1] - m_corners[2]));
}

long double CVQRectangle::GetMaxSizeMeasure(const ScalePair& scale) const
{
    const long double width = GetWidthMeasure(scale);
    const long double height = GetHeightMeasure(scale);
    return width > height ? width : height;
}

long double CVQRectangle::GetLengthMeasure(const ScalePair& scale) const
{
    return 2 * GetWidthMeasure(scale) + 2 * GetHeightMeasure(scale);
}

const SizeFieldsDescriptor* CVQRectangle::GetSizeFieldsDescriptor() const
{
    return kRectangleSizeFields;
}

void CVQRectangle::GetResizeInfo(ResizeInfo& info, int& handle) const
{
    CVQShape::GetResizeInfo(info, handle);
    // Slot 0 is the width and slot 1 the height, the same places ApplyResizeInfo reads them from.
    info.m_slots[0].length = FixedVectorLength(m_corners[1] - m_corners[0]);
    info.m_slots[1].length = FixedVectorLength(m_corners[2] - m_corners[1]);
}

void CVQRectangle::ApplyResizeInfo(const ResizeInfo& given, int handle)
{
    ResizeInfo info = given;
    // A side handle keeps the size across its side.
    int fixed = 0;
    // For a corner, fixed is the opposite corner. For a side handle it is a corner on the opposite
    // side, and the length along the dragged side is put back to its present value, whatever was
    // given.
    switch (handle) {
    case 0: fixed = 2; break;
    case 1: fixed = 3; break;
    case 2: fixed = 0; break;
    case 3: fixed = 1; break;
    case 4:
        info.m_slots[0].length = FixedVectorLength(m_corners[0] - m_corners[1]);
        fixed = 2;
        break;
    case 6:
        info.m_slots[0].length = FixedVectorLength(m_corners[0] - m_corners[1]);
        fixed = 0;
        break;
    case 5:
        info.m_slots[1].length = FixedVectorLength(m_corners[1] - m_corners[2]);
        fixed = 0;
        break;
    case 7:
        info.m_slots[1].length = FixedVectorLength(m_corners[1] - m_corners[2]);
        fixed = 2;
        break;
    default: fixed = 0; break;
    }
    const Fixed W = info.m_slots[0].length;
    const Fixed H = info.m_slots[1].length;
    LongPoint P;
    LongRect r;
    if (m_kind == kCentreDrawn) {
        const LongPoint c = Midway(m_corners[0], m_corners[2]);
        // Finds where the new left-top corner lies once turned about the centre. With centre (100,
        // 100), size 40 by 20 and no rotation, P is (80, 90).
        P = RotatePointAbout({WrapSub(c.x, W >> 1), WrapSub(c.y, H >> 1)}, m_rotation, c);
        r = {P.x, P.y, WrapAdd(P.x, W), WrapAdd(P.y, H)};
    } else {
        P = m_corners[size_t(fixed)];
        // Lays out the unrotated rectangle so that P is the corner named by fixed. With P (100,
        // 100), size 40 by 20 and fixed 2, it runs from (60, 80) to (100, 100).
        switch (fixed) {
        case 0: r = {P.x, P.y, WrapAdd(P.x, W), WrapAdd(P.y, H)}; break;
        case 1: r = {WrapSub(P.x, W), P.y, P.x, WrapAdd(P.y, H)}; break;
        case 2: r = {WrapSub(P.x, W), WrapSub(P.y, H), P.x, P.y}; break;
        default: r = {P.x, WrapSub(P.y, H), WrapAdd(P.x, W), P.y}; break;
        }
    }
    // Turning about P leaves P itself in place, which is what holds the fixed corner still.
    for (int i = 0; i < 4; ++i)
        m_corners[size_t(i)] = RotatePointAbout(r.GetCorner(i), m_rotation, P);
    // The base class gets the adjusted copy, with any length a side handle has kept, not the
    // caller's values.
    CVQShape::ApplyResizeInfo(info, 0);
}

// ---------------------------------------------------------------------------
// Links

void CVQRectangle::FollowLinkedVertex(IShapeViewServices* view, int vertex, CVQShape* other, int otherVertex)
{
    if (other && IsShapeKind<CVQText>(*other))
        m_rotation = other->m_rotation;
    const std::int32_t kind = m_kind;
    // The kind is switched for the length of the call, because code that tests m_kind, such as
    // TrackMove, would also move the opposite corner of a centre-drawn shape. It is put back on
    // both ways out, so an exception cannot leave the shape changed to the other kind.
    if (m_kind == kCentreDrawn)
        m_kind = kCornerDrawn;
    try {
        CVQShape::FollowLinkedVertex(view, vertex, other, otherVertex);
    } catch (...) {
        m_kind = kind;
        throw;
    }
    m_kind = kind;
}

void CVQRectangle::CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                                    const CMapper& mapper)
{
    // Adds at most one entry per rectangle. Where corners overlap, the highest index wins, and the
    // two lists grow together so that their positions match.
    for (int n = 3; n >= 0; --n)
        if (IsPointInHandleBox(mapper.ToDevice(m_corners[size_t(n)]), point)) {
            handles.push_back(UINT(n));
            shapes.push_back(this);
            return;
        }
}
