#pragma once
// CVQFillShape: the shape base of closed figures that can be filled
// (polygons and curves, rectangles, circles, ellipses and arcs, text,
// bitmaps, compound outlines, dimension texts and area labels). It adds the
// fill and implements the fill's operations once for all of them; it draws
// no outline of its own.

#include "model/VQShape.h"

class CVQFillShape : public CVQShape {
    DECLARE_SERIAL(CVQFillShape)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitFillShape(*this))
            CVQShape::Accept(visitor);
    }
    // No fill, opaque.
    CVQFillShape() = default;
    ~CVQFillShape() override = default;

    // The shape's common members, then the fill.
    void Serialize(CArchive& ar) override;

    bool IsFilled() const override;
    const FillModel& GetFillModel() const override;
    // An own bitmap of the old fill is freed, one of the new duplicated; the
    // extents stay.
    void SetFillModel(const FillModel& fill) override;
    // The outline traced into a path with a plain default pen, as a region.
    bool GetFillRegion(CRgn& region, CDrawContext& dc) const override;
    void SetFillOpacity(int opacity) override;
    bool GetFillOpacity(int& opacity) const override;
    // The fill region painted with the fill, when there is a fill.
    void DrawFill(CDrawContext& dc) const override;
    // The outline.
    void DrawPathForFill(CDrawContext& dc) const override;
    // Whether the device point lies in the fill region; a shape without a
    // fill is never hit there, whatever its opacity.
    bool HitTestFill(const POINT& point, const CMapper& mapper) const override;
    // The pen as the base resolves it, then a palette colour of the fill;
    // fill patterns stay item positions.
    void ResolvePaletteColors(const DrawingTables& doc, bool convertPatterns) override;
    // The pen's pattern references as the base handles them, then the fill's.
    void MarkUsedPatterns(const DrawingTables& doc, std::span<int> used) const override;
    void RemapPatterns(DrawingTables& target, std::span<const int> map) override;
    void DetachPatterns(const std::vector<CPackedItem>& items, std::span<const int> map) override;
    void AttachPatterns(std::vector<CPackedItem>& target, const DrawingTables& source, std::span<int> map) override;
    void CopyPatternsTo(DrawingTables& target, const DrawingTables& source) override;

    FillModel m_fill;
};
