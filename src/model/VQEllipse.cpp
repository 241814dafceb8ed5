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

} // namespace

Fixed EllipseCircumference(Fixed rx, Fixed ry)
{
    const double a = rx / 65536.0;
    const double b = ry / 65536.0;
    return TruncateToInt(std::sqrt(2.0 * (a * a + b * b)) * std::numbers::pi * 65536.0 + 0.5);
}

LongPoint CVQEllipse::CentreOf(const std::array<LongPoint, 4>& c)
{
    std::uint32_t x = 0, y = 0;
    for (const LongPoint& p : c) {
        x += std::uint32_t(p.x);
        y += std::uint32_t(p.y);
    }
    return {Fixed(x) >> 2, Fixed(y) >> 2};
}

LongPoint CVQEllipse::RadiiOf(const std::array<LongPoint, 4>& c)
{
    return {FixedVectorLength(c[1] - c[0]) >> 1, FixedVectorLength(c[2] - c[1]) >> 1};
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
