/*
 * Builds an area label and carries it through mirrors and flips with its text angle unchanged.
 */
#include "model/VQArea.h"

IMPLEMENT_SERIAL(CVQArea, CVQDimStr, 1)

CVQArea::CVQArea() : CVQArea(true, nullptr) {}

CVQArea::CVQArea(bool attached, CVQShape* owner) : CVQDimStr(attached, owner)
{
    m_font.lfCharSet = ANSI_CHARSET;
    SetFaceName(m_font, "");
}

void CVQArea::Rotate(Fixed, std::int16_t, const LongPoint&) {}

void CVQArea::MirrorAboutLine(const LongPoint& a, const LongPoint& b)
{
    // The base transform may alter m_rotation, so the angle is kept and put back before corners
    // and extents are updated from it.
    const Fixed rotation = m_rotation;
    CVQShape::MirrorAboutLine(a, b);
    m_rotation = rotation;
    UpdateCorners();
    UpdateExtents();
}

void CVQArea::Flip(bool vertical, const LongPoint* doubledCentre)
{
    const Fixed rotation = m_rotation;
    CVQShape::Flip(vertical, doubledCentre);
    m_rotation = rotation;
    UpdateCorners();
    UpdateExtents();
}
