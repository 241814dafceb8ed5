/*
 * Draws the tracked box as an ellipse during the drag, then has CreateBoxShape build the object
 * through a factory that turns the tool's mode into corner-drawn (1) or centre-drawn (otherwise).
 */
#include "tools/EllipticSketcher.h"

#include "model/VQEllipse.h"
#include "platform/DC.h"

void CEllipticSketcher::Draw(CDC* dc)
{
    POINT a;
    POINT b;
    GetPixelCorners(a, b);
    dc->Ellipse(RECT{a.x, a.y, b.x, b.y});
}

bool CEllipticSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    return CreateBoxShape([](const CRectSketcher& s) -> CVQRectangle* {
        const auto& self = static_cast<const CEllipticSketcher&>(s);
        return new CVQEllipse(self.m_ellipseMode == 1 ? CVQRectangle::kCornerDrawn : CVQRectangle::kCentreDrawn);
    });
}
