/*
 * Keeps, draws, measures and edits a rounded rectangle on top of the plain rectangle it derives
 * from. The radii are stored apart from the four corners, and RadiusRule fits them to the side
 * lengths. OutlinePoints turns corners, rotation and radii into twelve points, from which
 * CreateEdge builds lines and arcs for hit testing and Decompose; drawing hands corners and radii
 * to the drawing context instead. A drag works on a copy: CreateTrackContext fills the record,
 * TrackMove changes it, TrackDraw and TrackShowSize read it, and TrackComplete stores its radii in
 * the shape.
 */
#include "model/VQRndRectangle.h"

#include "model/ArcEdge.h"
#include "model/ShapeViewServices.h"
#include "model/VQEllipse.h"
#include "platform/Archive.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

IMPLEMENT_SERIAL(CVQRndRectangle, CVQRectangle, 1)

namespace {

// Size read-out labels.
constexpr int kLabelX = 1;
constexpr int kLabelY = 2;
constexpr int kLabelRadius = 4;
constexpr int kLabelXRadius = 5;
constexpr int kLabelYRadius = 6;

// Negating as unsigned avoids signed overflow for the lowest value; 30 degrees becomes -30 before
// it is normalized.
Fixed Unturn(Fixed angle)
{
    return NormalizeFixedAngle(Fixed(0u - std::uint32_t(angle)));
}

Fixed AbsFixed(Fixed v)
{
    // INT_MIN has no positive counterpart in 32 bits, so it gives INT_MAX.
    return v >= 0 ? v : v == INT_MIN ? INT_MAX : -v;
}

CRndRectTrackContext& RndTrack(CTrackContext& track)
{
    // The cast is unchecked: the record must be one that this class's CreateTrackContext made.
    return static_cast<CRndRectTrackContext&>(track);
}

bool IsCircularMode(std::int32_t mode)
{
    return mode == CVQRndRectangle::kCircular || mode == CVQRndRectangle::kFollowing;
}

} // namespace

void CVQRndRectangle::Serialize(CArchive& ar)
{
    // The rectangle's members come first in the archive, and both branches below must keep the
    // same order of fields.
    CVQRectangle::Serialize(ar);
    if (ar.IsStoring())
        ar << m_cornerMode << m_radii.x << m_radii.y;
    else
        ar >> m_cornerMode >> m_radii.x >> m_radii.y;
}

// With sides of 100 by 60 points, radii of 40 and 40 become 40 and 30, or 30 and 30 in a circular
// mode.
LongPoint CVQRndRectangle::RadiusRule(LongPoint radii, const LongPoint& sides, std::int32_t mode)
{
    auto rule = [](Fixed r, Fixed side) { return r <= 0 ? kFixedOne : std::min(r, Fixed(side >> 1)); };
    radii.x = rule(radii.x, sides.x);
    radii.y = rule(radii.y, sides.y);
    // Taking the smaller radius after the limits guarantees that it suits both sides.
    if (IsCircularMode(mode))
        radii.x = radii.y = std::min(radii.x, radii.y);
    return radii;
}

void CVQRndRectangle::ApplyRadiusRule()
{
    // The side lengths come from the current corners, so corners must be settled before this is
    // called.
    m_radii = RadiusRule(m_radii, SideLengths(m_corners, m_rotation), m_cornerMode);
}

std::array<LongPoint, 12> CVQRndRectangle::OutlinePoints() const
{
    // Turning the two diagonal corners back about the origin gives an upright rectangle, where the
    // insets are plain additions; the finished points are turned forward again at the end.
    const Fixed unturn = Unturn(m_rotation);
    const LongPoint c0 = RotateVector(m_corners[0], unturn);
    const LongPoint c2 = RotateVector(m_corners[2], unturn);
    LongRect r{c0.x, c0.y, c2.x, c2.y};
    r.Normalize();
    const Fixed a = AbsFixed(m_radii.x);
    const Fixed b = AbsFixed(m_radii.y);
    const Fixed leftIn = WrapAdd(r.left, a), rightIn = WrapSub(r.right, a);
    const Fixed topIn = WrapAdd(r.top, b), bottomIn = WrapSub(r.bottom, b);
    // Points come in threes: side start, side end, centre of the next corner. An upright rectangle
    // from (0, 0) to (100, 60) with radii 10 starts with (10, 0), (90, 0), (90, 10).
    std::array<LongPoint, 12> p = {LongPoint{leftIn, r.top},     {rightIn, r.top},      {rightIn, topIn},
                                   {r.right, topIn},             {r.right, bottomIn},   {rightIn, bottomIn},
                                   {rightIn, r.bottom},          {leftIn, r.bottom},    {leftIn, bottomIn},
                                   {r.left, bottomIn},           {r.left, topIn},       {leftIn, topIn}};
    if (m_rotation != 0)
        for (LongPoint& q : p)
            q = RotateVector(q, m_rotation);
    return p;
}

int CVQRndRectangle::GetNumHandles() const
{
    return 9;
}

LongPoint CVQRndRectangle::GetHandle(int index) const
{
    // The radii lie along the rectangle's own axes, so they are turned with it before being added
    // to corner 0. TrackMove does the reverse.
    if (index == kRadiusHandle)
        return m_corners[0] + RotateVector(m_radii, m_rotation);
    return CVQRectangle::GetHandle(index);
}

int CVQRndRectangle::GetNumEdges() const
{
    return 8;
}

std::unique_ptr<CEdge> CVQRndRectangle::CreateEdge(int index) const
{
    if (index < 0 || index > 7)
        return nullptr;
    const std::array<LongPoint, 12> p = OutlinePoints();
    const size_t k = size_t(index >> 1);
    if ((index & 1) == 0)
        return std::make_unique<CEdge>(p[3 * k], p[3 * k + 1]);
    // The arc runs from the end of side k round its centre to the start of the next side. For
    // index 7, k is 3 and e is 12, so the centre is point 11, the start point 10, and the end
    // wraps to point 0.
    const size_t e = 3 * k + 3;
    // Only an ellipse needs the rotation; a circle looks the same however it is turned.
    return std::make_unique<CArcEdge>(p[e - 1], m_radii, p[e - 2], p[e % 12], CArcEdge::kClockwise,
                                      m_cornerMode == kElliptical ? m_rotation : 0);
}

void CVQRndRectangle::Draw(CDrawContext& dc) const
{
    // The fill goes first so that the outline is painted over its edge.
    DrawFill(dc);
    dc.SetPenModel(m_pen);
    DrawOutline(dc);
}

void CVQRndRectangle::DrawOutline(CDrawContext& dc) const
{
    // The rule works on a copy here, so drawing leaves the stored radii as they are.
    const LongPoint radii = RadiusRule(m_radii, SideLengths(m_corners, m_rotation), m_cornerMode);
    dc.DrawRoundRect(m_corners[0], m_corners[2], radii, m_rotation);
}

bool CVQRndRectangle::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    for (int i = 0; i < GetNumEdges(); ++i)
        if (std::unique_ptr<CEdge> edge = CreateEdge(i); edge && edge->HitTest(point, mapper))
            return true;
    return false;
}

void CVQRndRectangle::Scale(const ScalePair& scale, double factor)
{
    // The radii take the same steps as the points, a factor of 0 meaning none: 10 points at 3/2
    // become 15.
    for (Fixed* r : {&m_radii.x, &m_radii.y}) {
        if (factor != 0.0)
            *r = RoundHalfAway(double(*r) * factor);
        *r = MulDiv(*r, scale.numerator, scale.denominator);
    }
    CVQRectangle::Scale(scale, factor);
}

void CVQRndRectangle::MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement)
{
    const LongRect target = IsQuarterTurned() ? destination : AspectTrueDestination(source, destination);
    // An inverted target gives negative sizes; AbsFixed below keeps the radii from turning
    // negative.
    const Fixed toWidth = WrapSub(target.right, target.left), toHeight = WrapSub(target.bottom, target.top);
    const Fixed fromWidth = WrapSub(source.right, source.left), fromHeight = WrapSub(source.bottom, source.top);
    for (Fixed* r : {&m_radii.x, &m_radii.y}) {
        // Scaled differently along the two axes, a corner keeps the mean.
        const Fixed a = AbsFixed(MulDiv(*r, toWidth, fromWidth));
        // A radius of 10 whose width scaling gives 20 and height scaling 80 becomes 40, the square
        // root of 1600.
        const Fixed b = AbsFixed(MulDiv(*r, toHeight, fromHeight));
        *r = a == b ? a : TruncateToInt(std::sqrt(double(a) * double(b)));
    }
    // This calls the common base directly, passing over CVQRectangle's own mapping.
    CVQShape::MapRect(source, target, replacement);
    // Corners are put in order first, because the rule measures the sides from them; the datum is
    // re-derived last.
    NormalizeCorners();
    ApplyRadiusRule();
    RefreshDatum();
}

void CVQRndRectangle::Decompose(std::vector<CVQShape*>& out) const
{
    for (int i = 0; i < GetNumEdges(); ++i) {
        std::unique_ptr<CEdge> edge = CreateEdge(i);
        CVQShape* piece = edge->CreateShape();
        piece->SetPenModel(m_pen);
        piece->UpdateExtents();
        piece->SetDatumCode(kDatumDefault);
        out.push_back(piece);
    }
}

bool CVQRndRectangle::PrepareVertexEdit(CVQShape*&)
{
    return false;
}

bool CVQRndRectangle::CanDeleteVertex() const
{
    return false;
}

void CVQRndRectangle::DeleteVertex(int, CVQShape*&) {}

// ---------------------------------------------------------------------------
// Tracking

std::unique_ptr<CTrackContext> CVQRndRectangle::CreateTrackContext(int handle, const TrackRotation* transform,
                                                                   const CMapper&)
{
    if (handle < CTrackContext::kRotatedShape || handle > kRadiusHandle)
        return nullptr;
    std::array<LongPoint, 4> corners = m_corners;
    Fixed rotation = m_rotation;
    // Turning the whole shape is done once, here. The radii need no change, being measured along
    // axes that turn with the corners.
    if (handle == CTrackContext::kRotatedShape && transform) {
        const LongPoint pivot = GetTrackRotationPivot(*transform);
        for (LongPoint& p : corners)
            p = RotatePointAbout(p, transform->angle, pivot);
        rotation = NormalizeFixedAngle(WrapAdd(rotation, transform->angle));
    }
    return std::make_unique<CRndRectTrackContext>(handle, transform, corners, m_radii, rotation);
}

void CVQRndRectangle::TrackMove(Fixed x, Fixed y, CTrackContext& track)
{
    CRndRectTrackContext& t = RndTrack(track);
    if (track.m_handle == kRadiusHandle) {
        // The pull from corner 0, turned back into the rectangle's axes, is the new pair of radii.
        // A pull beyond the corner gives a negative value, which the rule makes 1 point.
        const LongPoint pulled = RotateVector(LongPoint{x, y} - t.m_corners[0], Unturn(t.m_rotation));
        t.m_radii = RadiusRule(pulled, SideLengths(t.m_corners, t.m_rotation), m_cornerMode);
        return;
    }
    // This must be measured before the base moves the tracked corners.
    const LongPoint before = SideLengths(t.m_corners, t.m_rotation);
    CVQRectangle::TrackMove(x, y, track);
    const LongPoint after = SideLengths(t.m_corners, t.m_rotation);
    if (m_cornerMode == kFollowing) {
        // The radius follows a quarter of the change of the shorter side.
        const Fixed shrink = WrapSub(std::min(before.x, before.y), std::min(after.x, after.y)) >> 2;
        // If the shorter side goes from 60 to 40, a radius of 20 becomes 15; a growing side makes
        // shrink negative. Each move builds on the radius of the one before.
        const Fixed r = WrapSub(t.m_radii.x, shrink);
        t.m_radii = {r, r};
    } else {
        // Starting again from the stored radii lets a radius that was cut down on a small
        // rectangle recover when the sides grow within the same drag.
        t.m_radii = m_radii;
    }
    t.m_radii = RadiusRule(t.m_radii, after, m_cornerMode);
}

void CVQRndRectangle::TrackShowSize(CTrackContext& track)
{
    IShapeViewServices* view = track.m_pView;
    if (!view)
        return;
    const CRndRectTrackContext& t = RndTrack(track);
    const auto& c = t.m_corners;
    view->SetSizeField(0, kLabelX, FixedVectorLength(c[1] - c[0]));
    view->SetSizeField(2, kLabelY, FixedVectorLength(c[2] - c[1]));
    // Circular corners have one radius to show, so field 3 is left unset.
    if (m_cornerMode == kElliptical) {
        view->SetSizeField(1, kLabelXRadius, t.m_radii.x);
        view->SetSizeField(3, kLabelYRadius, t.m_radii.y);
    } else {
        view->SetSizeField(1, kLabelRadius, t.m_radii.x);
    }
}

void CVQRndRectangle::TrackDraw(CDrawContext& dc, const CTrackContext& track) const
{
    const auto& t = static_cast<const CRndRectTrackContext&>(track);
    dc.DrawRoundRect(t.m_corners[0], t.m_corners[2], t.m_radii, t.m_rotation);
}

void CVQRndRectangle::TrackComplete(CTrackContext& track)
{
    m_radii = RndTrack(track).m_radii;
    CVQRectangle::TrackComplete(track);
}

// ---------------------------------------------------------------------------
// Measurements and the Resize palette

long double CVQRndRectangle::GetArea(const ScalePair& scale) const
{
    const long double rx = FixedToUnits(scale, m_radii.x);
    const long double ry = FixedToUnits(scale, m_radii.y);
    // The base's area loses the box around the four corners and gains their ellipse. For 100 by 60
    // with radii 10 that is 6000 - 400 + 314.16, or 5914.16.
    return CVQRectangle::GetArea(scale) + (2 * rx) * (2 * ry) * (std::numbers::pi_v<long double> / 4 - 1);
}

long double CVQRndRectangle::GetLengthMeasure(const ScalePair& scale) const
{
    // Each side loses a radius at both ends: 100 by 60 with radii 10 leaves 80 and 40, so the
    // straight parts add up to 240.
    const Fixed top = WrapSub(FixedVectorLength(m_corners[0] - m_corners[1]), WrapAdd(m_radii.x, m_radii.x));
    const Fixed side = WrapSub(FixedVectorLength(m_corners[1] - m_corners[2]), WrapAdd(m_radii.y, m_radii.y));
    return 2 * ((long double)FixedToUnits(scale, top) + FixedToUnits(scale, side)) +
           FixedToUnits(scale, EllipseCircumference(m_radii.x, m_radii.y));
}

const SizeFieldsDescriptor* CVQRndRectangle::GetSizeFieldsDescriptor() const
{
    return m_cornerMode == kElliptical ? kEllipticalRectSizeFields : kRoundRectSizeFields;
}

void CVQRndRectangle::GetResizeInfo(ResizeInfo& info, int& handle) const
{
    CVQRectangle::GetResizeInfo(info, handle);
    // The palette keeps the radii in slots 2 and 3, whereas TrackShowSize uses fields 1 and 3.
    info.m_slots[2].length = m_radii.x;
    info.m_slots[3].length = m_radii.y;
}

void CVQRndRectangle::ApplyResizeInfo(const ResizeInfo& info, int handle)
{
    m_radii.x = info.m_slots[2].length;
    // Circular modes take both radii from slot 2 and ignore slot 3.
    m_radii.y = m_cornerMode == kElliptical ? info.m_slots[3].length : info.m_slots[2].length;
    CVQRectangle::ApplyResizeInfo(info, handle);
    // The rule follows the base call so that it sees the sides the palette has set.
    ApplyRadiusRule();
    UpdateExtents();
}
