#pragma once
// The mapper of a drawing's views: the view scale (zoom, ruler offset and
// units) its source hands down, read at every call so that a zoom change
// applies to the next conversion. Pen widths follow the zoom only while the
// ZoomLineWeights preference is on; otherwise a pen keeps its nominal pixel
// width at every zoom.

#include "render/Mapper.h"

class ViewScaleSource;

class CDocMapper : public CMapper {
public:
    CDocMapper() = default;
    explicit CDocMapper(const ViewScaleSource* source) : m_pSource(source) {}

    void SetScaleSource(const ViewScaleSource* source) { m_pSource = source; }
    const ViewScaleSource* GetScaleSource() const { return m_pSource; }

    void ScaleFixed(Fixed& out, Fixed length) const override;
    int ScaleInt(int amount) const override;
    void LPtoDPRect(RECT& out, const LongRect& r) const override;
    void LPtoDPPoint(POINT& out, const LongPoint& p) const override;
    int LPtoDPLength(Fixed length) const override;
    void DPtoLPRect(LongRect& out, const RECT& r) const override;
    void DPtoLPPoint(LongPoint& out, const POINT& p) const override;
    void DPtoLPLength(Fixed& out, int pixels) const override;
    double ScaleToPixels(Fixed length) const override;
    void ValueToFixed(Fixed& out, double value) const override;
    int PenWidthPixels(std::int16_t widthCode) const override;
    void PenWidthFixed(Fixed& out, std::int16_t widthCode) const override;
    float ScaleFloat(float value) const override;

private:
    // Without a source (before the owner sets it) the conversions are those
    // of the base mapper.
    const ViewScaleSource* m_pSource = nullptr;
};
