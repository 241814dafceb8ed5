#pragma once
// CVQDimLine: the plain dimension line a dimension becomes when it is broken
// apart: a straight line whose attached label (an object of the layer, as an
// area label is) shows the line's own length. Text, fill and pen settings
// given to the line reach the label.
//
// The text style sets the label against the line: 0 unrotated, 1 along the
// line centred on its anchor, 2 along the line above the anchor, 3 below it.
// The archive form is the line's alone, so the style is not stored: a line
// read back takes it from its label, whose alignment and rotation the style
// set.

#include "model/VQLineShape.h"

class CVQDimLine : public CVQLineShape {
    DECLARE_SERIAL(CVQDimLine)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitDimLine(*this))
            CVQLineShape::Accept(visitor);
    }
    enum TextStyle : std::int16_t {
        kUnrotated = 0,
        kAlong = 1,
        kAbove = 2,
        kBelow = 3,
    };

    // Both ends (0, 0), no lock, text style 0.
    CVQDimLine() = default;
    // No lock, no label until one is attached.
    CVQDimLine(const LongPoint& start, const LongPoint& end, std::int16_t textStyle);
    ~CVQDimLine() override = default;

    // The line's form; on reading, the text style from the label.
    void Serialize(CArchive& ar) override;

    // The style a label shows: above or below the anchor (alignment 4 or 3),
    // along the line when it lies centred at the line's upright direction
    // (unless that is 0, where unrotated is the same), else unrotated.
    std::int16_t DeriveTextStyle() const;
    // The line's direction, turned so that text along it reads upright.
    Fixed UprightAngle() const;

    // ---- forwarded to the label
    // The label's extents first.
    void UpdateExtents() override;
    void SetPenModel(const PenModel& pen) override;
    bool SetPenModelMasked(const PenModel& pen, int mask) override;
    // The label's background; the line has no fill.
    void SetFillModel(const FillModel& fill) override;
    bool HasTextParams(int mask) const override;
    const TextParams& GetTextParams() const override;
    void ApplyTextParams(const TextParams& params, int mask, CDrawContext* dc) override;
    bool HitTestFill(const POINT& point, const CMapper& mapper) const override;
    void ResolvePaletteColors(const DrawingTables& doc, bool convertPatterns) override;
    void MarkUsedPatterns(const DrawingTables& doc, std::span<int> used) const override;
    void RemapPatterns(DrawingTables& target, std::span<const int> map) override;
    void DetachPatterns(const std::vector<CPackedItem>& items, std::span<const int> map) override;

    // The label shows the line's length and sits by the text style; it
    // keeps its own place.
    void UpdateMeasureText(IShapeViewServices& view) override;
    // No vertex editing.
    bool PrepareVertexEdit(CVQShape*& replacement) override;

    std::int16_t m_textStyle = kUnrotated;
};
