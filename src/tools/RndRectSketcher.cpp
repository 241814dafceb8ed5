/*
 * Adds corner radii to the rectangle's box tracking. Update recomputes them from the tracked size,
 * Draw previews them, and Complete copies the last values into the new object.
 */
#include "tools/RndRectSketcher.h"

#include "model/VQRndRectangle.h"
#include "platform/DC.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"

#include <algorithm>

namespace {

// Size read-out label kinds.
constexpr int kWidthLabel = 1;         // "X = "
constexpr int kHeightLabel = 2;        // "Y = "
constexpr int kRadiusLabel = 4;        // "R = "
constexpr int kRadiusXLabel = 5;       // "XA = "
constexpr int kRadiusYLabel = 6;       // "XB = "

}  // namespace

void CRndRectSketcher::Update(const LongPoint& point)
{
    Fixed width = 0;
    Fixed height = 0;
    // This must come first: it applies Shift, and the radii are taken from the resulting sides.
    TrackCorner(point, width, height);
    m_pView->SetSizeField(0, kWidthLabel, width);
    m_pView->SetSizeField(2, kHeightLabel, height);
    m_radiusX = width >> 2;
    m_radiusY = height >> 2;
    if (m_cornerMode != CVQRndRectangle::kElliptical) {
        // A box of 80 by 40 has quarters of 20 and 10, so circular corners take 10 for both.
        m_radiusX = m_radiusY = std::min(m_radiusX, m_radiusY);
        m_pView->SetSizeField(1, kRadiusLabel, m_radiusX);
    } else {
        m_pView->SetSizeField(1, kRadiusXLabel, m_radiusX);
        m_pView->SetSizeField(3, kRadiusYLabel, m_radiusY);
    }
}

void CRndRectSketcher::Draw(CDC* dc)
{
    POINT a;
    POINT b;
    GetPixelCorners(a, b);
    const RECT r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
    const CMapper& mapper = m_pView->GetMapper();
    // RoundRect expects the full width and height of the corner ellipse, hence the doubled radii.
    dc->RoundRect(r, mapper.LPtoDPLength(WrapShiftLeft(m_radiusX, 1)),
                  mapper.LPtoDPLength(WrapShiftLeft(m_radiusY, 1)));
}

bool CRndRectSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    return CreateBoxShape([](const CRectSketcher& s) -> CVQRectangle* {
        // The cast holds because CreateBoxShape passes its own object, here a CRndRectSketcher.
        const auto& self = static_cast<const CRndRectSketcher&>(s);
        auto* shape = new CVQRndRectangle(self.m_cornerMode);
        shape->m_radii = LongPoint{self.m_radiusX, self.m_radiusY};
        return shape;
    });
}
