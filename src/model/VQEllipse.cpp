#include "model/VQEllipse.h"

#include "model/ArcEdge.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include <algorithm>
#include <cmath>
#include <numbers>

IMPLEMENT_SERIAL(CVQEllipse, CVQRectangle, 1)

namespace {

std::int16_t ClampToInt16(int v)
{
    return std::int16_t(std::clamp(v, -32768, 32767));
}

// The half axis of a radius turned from the unit vector (x, y) on the grid:
// of the grid points next to the exact one, the nearest whose doubled
// length, rounded and halved as RadiiOf takes it, is the radius. The
// truncated turn alone may fall short of it by a unit, which each save and
// read of the ellipse would lose again.
LongPoint HalfAxis(Fixed radius, double x, double y, const LongPoint& turned)
{
    const double exactX = radius * x;
    const double exactY = radius * y;
    const auto gives = [&](const LongPoint& q) {
        const std::int64_t dx = 2 * std::int64_t(q.x);
        const std::int64_t dy = 2 * std::int64_t(q.y);
        if (dx != Fixed(dx) || dy != Fixed(dy))
            return false;
        return (FixedVectorLength(LongPoint{Fixed(dx), Fixed(dy)}) >> 1) == radius;
    };
    if (gives(turned))
        return turned;
    LongPoint best = turned;
    double bestDistance = -1;
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            const std::int64_t qx = std::int64_t(turned.x) + i;
            const std::int64_t qy = std::int64_t(turned.y) + j;
            if (qx != Fixed(qx) || qy != Fixed(qy))
                continue;
            const LongPoint q{Fixed(qx), Fixed(qy)};
            if (!gives(q))
                continue;
            const double distance = (qx - exactX) * (qx - exactX) + (qy - exactY) * (qy - exactY);
            if (bestDistance < 0 || distance < bestDistance) {
                best = q;
                bestDistance = distance;
            }
        }
    }
    return best;
}

} // namespace

Fixed EllipseCircumference(Fixed rx, Fixed ry)
{
    const double a = rx / 65536.0;
    const double b = ry / 65536.0;
    return TruncateToInt(std::sqrt(2.0 * (a * a + b * b)) * std::numbers::pi * 65536.0 + 0.5);
}

LongPoint CVQEllipse::CentreOf(const std::array<LongPoint, 4>& c)
{
    // The sum wraps at 32 bits, as the corners' own arithmetic does, and so
    // gives the mean's low 30 bits alone; of the four values with those bits,
    // the mean is the one nearest the middle of the diagonal from the first
    // corner to the third. Within the grid's range that is the plain mean,
    // rounded down; near its ends, where four coordinates add up past it, it
    // still is.
    const auto mean = [](Fixed a, Fixed b, Fixed d, Fixed e) {
        const std::uint32_t sum = std::uint32_t(a) + std::uint32_t(b) + std::uint32_t(d) + std::uint32_t(e);
        const std::uint32_t middle = std::uint32_t(a) + std::uint32_t(WrapSub(d, a) >> 1);
        std::uint32_t best = sum >> 2;
        std::uint32_t nearest = 0xFFFFFFFFu;
        for (std::uint32_t k = 0; k < 4; ++k) {
            const std::uint32_t candidate = (sum >> 2) + (k << 30);
            const std::uint32_t distance = std::min(candidate - middle, middle - candidate);
            if (distance < nearest) {
                nearest = distance;
                best = candidate;
            }
        }
        return Fixed(best);
    };
    return {mean(c[0].x, c[1].x, c[2].x, c[3].x), mean(c[0].y, c[1].y, c[2].y, c[3].y)};
}

LongPoint CVQEllipse::RadiiOf(const std::array<LongPoint, 4>& c)
{
    return {FixedVectorLength(c[1] - c[0]) >> 1, FixedVectorLength(c[2] - c[1]) >> 1};
}

std::array<LongPoint, 4> CVQEllipse::CornersFor(const LongPoint& centre, const LongPoint& radii, Fixed rotation)
{
    // The two half axes, each the turn of its radius; the corners are the
    // centre plus and minus both, so their mean is the centre itself.
    const SinCosTerms t(rotation);
    const LongPoint u = HalfAxis(radii.x, t.y, t.x, RotateVector(LongPoint{radii.x, 0}, rotation));
    const LongPoint v = HalfAxis(radii.y, -t.x, t.y, RotateVector(LongPoint{0, radii.y}, rotation));
    return {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
}

int CVQEllipse::GetDefaultDatumCode() const
{
    return kDatumCenter;
}

bool CVQEllipse::IsRadial() const
{
    return true;
}

LongPoint CVQEllipse::GetRadialCenter() const
{
    return CentreOf(m_corners);
}

LongPoint CVQEllipse::GetRadii() const
{
    return RadiiOf(m_corners);
}

int CVQEllipse::GetNumEdges() const
{
    return 1;
}

std::unique_ptr<CEdge> CVQEllipse::CreateEdge(int index) const
{
    if (index != 0)
        return nullptr;
    const LongPoint c = CentreOf(m_corners);
    const LongPoint r = RadiiOf(m_corners);
    const LongPoint start{WrapAdd(c.x, r.x), c.y};
    return std::make_unique<CArcEdge>(c, r, start, start, CArcEdge::kClockwise, m_rotation);
}

void CVQEllipse::Draw(CDrawContext& dc) const
{
    DrawFill(dc);
    dc.SetPenModel(m_pen);
    DrawOutline(dc);
}

void CVQEllipse::DrawOutline(CDrawContext& dc) const
{
    dc.DrawEllipse(CentreOf(m_corners), RadiiOf(m_corners), m_rotation);
}

bool CVQEllipse::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    const LongPoint r = RadiiOf(m_corners);
    const auto width = std::int16_t(mapper.PenWidthPixels(m_pen.m_widthCode));
    return HitTestEllipse(point, mapper.ToDevice(CentreOf(m_corners)), ClampToInt16(mapper.LPtoDPLength(r.x)),
                          ClampToInt16(mapper.LPtoDPLength(r.y)), m_rotation, width, m_pen.Position(), false);
}

bool CVQEllipse::CanDecompose() const
{
    return false;
}

void CVQEllipse::Decompose(std::vector<CVQShape*>&) const {}

bool CVQEllipse::PrepareVertexEdit(CVQShape*&)
{
    return false;
}

bool CVQEllipse::CanDeleteVertex() const
{
    return false;
}

void CVQEllipse::DeleteVertex(int, CVQShape*&) {}

std::unique_ptr<CTrackContext> CVQEllipse::CreateTrackContext(int handle, const TrackRotation* transform,
                                                              const CMapper& mapper)
{
    std::unique_ptr<CTrackContext> base = CVQRectangle::CreateTrackContext(handle, transform, mapper);
    if (!base)
        return nullptr;
    Fixed rotation = m_rotation;
    if (handle == CTrackContext::kRotatedShape && transform)
        rotation = NormalizeFixedAngle(WrapAdd(rotation, transform->angle));
    return std::make_unique<CEllipseTrackContext>(handle, transform,
                                                  static_cast<CRectTrackContext&>(*base).m_corners, rotation);
}

void CVQEllipse::TrackDraw(CDrawContext& dc, const CTrackContext& track) const
{
    const auto& t = static_cast<const CEllipseTrackContext&>(track);
    dc.DrawEllipse(CentreOf(t.m_corners), RadiiOf(t.m_corners), t.m_rotation);
}

long double CVQEllipse::GetArea(const ScalePair& scale) const
{
    const LongPoint r = RadiiOf(m_corners);
    return std::numbers::pi_v<long double> * FixedToUnits(scale, r.x) * FixedToUnits(scale, r.y);
}

long double CVQEllipse::GetLengthMeasure(const ScalePair& scale) const
{
    const LongPoint r = RadiiOf(m_corners);
    return FixedToUnits(scale, EllipseCircumference(r.x, r.y));
}

const SizeFieldsDescriptor* CVQEllipse::GetSizeFieldsDescriptor() const
{
    return kEllipseSizeFields;
}

void CVQEllipse::CollectHandleHit(std::vector<UINT>&, std::vector<CVQShape*>&, const POINT&, const CMapper&) {}
