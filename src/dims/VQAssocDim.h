#pragma once
// CVQAssocDim: the common base of the associative dimensions (linear, radial
// and diameter, angular, centre marks). A dimension measures other objects,
// draws its own witness lines, dimension line, marks and value text, and
// follows the measured objects through the layer's links.
//
// Every dimension carries its own copy of the dimension standard, its
// format, the styles of its two end marks (never in its pen, whose end-mark
// byte stays 0) and the label that shows its value. The label is owned by
// the dimension, not by a layer: it is drawn, hit, moved and archived with
// it, and text and fill settings given to the dimension go to the label.
//
// The measuring kinds keep a derived geometry (DimGeometry) that their
// geometry routine recomputes from the defining points; the centre mark has
// none, and then every operation that concerns the value text leaves the
// label alone.

#include "kernel/DimFormat.h"
#include "kernel/DimGeometry.h"
#include "kernel/DimStandard.h"
#include "model/VQShape.h"

#include <memory>

class CVQDimStr;

class CVQAssocDim : public CVQShape {
    DECLARE_SERIAL(CVQAssocDim)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitAssocDim(*this))
            CVQShape::Accept(visitor);
    }
    // The default end mark of both ends.
    static constexpr BYTE kDefaultMark = 6;

    // What the archive builds before it reads the members: a default format,
    // both marks 6, no label.
    CVQAssocDim();
    // Copies of the standard and the format, the marks, and a fresh empty
    // label.
    CVQAssocDim(const DimStandard& standard, const DimFormat& format, BYTE startMark, BYTE endMark);
    // Deletes the label.
    ~CVQAssocDim() override;

    bool IsAssociativeDimension() const override { return true; }

    // The shape's part, the standard, the format, the two mark bytes, then
    // the label as an object (null allowed). A label read back must belong
    // to no other object.
    void Serialize(CArchive& ar) override;

    // Deletes the current label and takes the new one, which becomes the
    // dimension's (its owner is the dimension).
    void SetDimStr(CVQDimStr* label);
    CVQDimStr* GetDimStr() const { return m_pDimStr; }

    // The kind's derived geometry; null in the base and for the centre mark.
    virtual const DimGeometry* GetDimGeometry() const;

    // Draws the label, framed when the format asks for it, with the
    // context's dimension standard set to the dimension's for the call.
    void DrawLabel(CDrawContext& dc) const;

    // ---- the shape's operations
    // The pen as the base grows it, then the squares the marks take at the
    // dimension line's ends, then (arrows outside) the outside lines.
    void InflateForPen(LongRect& rect) const override;
    // The label's extents first.
    void UpdateExtents() override;
    void SetPenModel(const PenModel& pen) override;
    // The label takes the parts too; the dimension never takes end marks.
    bool SetPenModelMasked(const PenModel& pen, int mask) override;
    // The pen's end marks go to the two mark bytes; the pen keeps none.
    void CopyPenModelFrom(const PenModel& pen) override;
    // The label's background; the dimension has no fill of its own.
    void SetFillModel(const FillModel& fill) override;
    bool HasTextParams(int mask) const override;
    const TextParams& GetTextParams() const override;
    void ApplyTextParams(const TextParams& params, int mask, CDrawContext* dc) override;
    void DrawHandles(CDrawContext& dc) const override;
    // The label's box.
    bool HitTestFill(const POINT& point, const CMapper& mapper) const override;
    // 2 over the label (the text is dragged as handle 2), else the handles.
    int FindHandleAt(const POINT& point, const CMapper& mapper) const override;
    void MoveBy(const LongPoint& offset) override;
    void Scale(const ScalePair& scale, double factor) override;
    void MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement) override;
    void MirrorAboutLine(const LongPoint& a, const LongPoint& b) override;
    // Brings the standard into the document's unit system; the measuring
    // kinds then rebuild their value text.
    void UpdateMeasureText(IShapeViewServices& view) override;
    void ResolvePaletteColors(const DrawingTables& doc, bool convertPatterns) override;
    bool CanDecompose() const override;
    // A dimension has none of these measures.
    long double GetWidthMeasure(const ScalePair& scale) const override;
    long double GetHeightMeasure(const ScalePair& scale) const override;
    long double GetMaxSizeMeasure(const ScalePair& scale) const override;
    long double GetLengthMeasure(const ScalePair& scale) const override;
    long double GetExtentWidth(const ScalePair& scale) const override;
    long double GetExtentHeight(const ScalePair& scale) const override;
    void MarkUsedPatterns(const DrawingTables& doc, std::span<int> used) const override;
    void RemapPatterns(DrawingTables& target, std::span<const int> map) override;
    void DetachPatterns(const std::vector<CPackedItem>& items, std::span<const int> map) override;

    DimStandard m_standard;
    DimFormat m_format;
    BYTE m_startMark = kDefaultMark;
    BYTE m_endMark = kDefaultMark;

    // The three texts of a label.
    struct DimTexts {
        CString value;
        CString tolerance1;
        CString tolerance2;
    };

protected:
    // The label of the measuring kinds, or null: the centre mark's empty
    // label takes no part in hits and handles.
    CVQDimStr* MeasuringLabel() const;

    // The texts of a measured length in drawing units: the format's label
    // string, or the value rounded by the round-off choice and written in
    // the document's units at the active layer's scale, with the tolerances
    // of the format's tolerance kind.
    DimTexts LengthTexts(IShapeViewServices& view, Fixed measured) const;
    // The same for an angle: no rounding, tolerances in degrees.
    DimTexts AngleTexts(IShapeViewServices& view, Fixed angle) const;
    // Lays the texts out in the label on a context of the view's window
    // whose dimension standard is the dimension's.
    void SetLabelTexts(IShapeViewServices& view, CVQDimStr& label, const DimTexts& texts) const;
    // The label takes the geometry's text angle, alignment and anchor.
    static void PlaceLabel(CVQDimStr& label, const DimGeometry& geometry);
    // A copy of the label for a tracking record, pointing back at this
    // dimension; null without a label.
    std::unique_ptr<CVQDimStr> CopyLabel() const;
    // The label of a tracking record becomes the dimension's.
    void TakeLabel(std::unique_ptr<CVQDimStr>& label);

    CVQDimStr* m_pDimStr = nullptr;   // owned
};

// The whole-object vertex of the links that tie radial dimensions and centre
// marks to the circle, arc or ellipse they measure.
constexpr int kWholeObjectVertex = -3;
