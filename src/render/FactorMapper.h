#pragma once
// A mapper with a free magnification and a drawing origin that maps to pixel
// (0, 0): printing and the slide show. Pen widths always scale with the
// factor, whatever the ZoomLineWeights preference.

#include "render/Mapper.h"

class CFactorMapper : public CMapper {
public:
    CFactorMapper(double factor, const LongPoint& origin) : m_factor(factor), m_origin(origin) {}

    void ScaleFixed(Fixed& out, Fixed length) const override;
    int ScaleInt(int amount) const override;
    void LPtoDPRect(RECT& out, const LongRect& r) const override;
    void LPtoDPPoint(POINT& out, const LongPoint& p) const override;
    int LPtoDPLength(Fixed length) const override;
    void DPtoLPRect(LongRect& out, const RECT& r) const override;
    void DPtoLPPoint(LongPoint& out, const POINT& p) const override;
    void DPtoLPLength(Fixed& out, int pixels) const override;
    double ScaleToPixels(Fixed length) const override;

private:
    double m_factor;
    LongPoint m_origin;
};
