#pragma once
// CVQParallelLine: a straight double line, two parallel lines a fixed width
// apart laid along the two ends of a line shape: line A from A0 to A1 and
// line B from B0 to B1 (see BandSidesOf). The band between them takes the
// band fill; end cap bit 0 closes it across its start (B0 to A0), bit 1
// across its end (A1 to B1). Everything the line does with its two points
// (handles, dragging, measures, links, the Resize palette) stays the line's.
// Adding a vertex turns it into a two-point parallel polygon.

#include "kernel/ParallelAttr.h"
#include "model/VQLineShape.h"

class CVQParallelLine : public CVQLineShape {
    DECLARE_SERIAL(CVQParallelLine)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitParallelLine(*this))
            CVQLineShape::Accept(visitor);
    }
    // Both ends (0, 0); centred, both ends capped, 9 points wide, a colour
    // band fill.
    CVQParallelLine() = default;
    // The angle lock clear; the attributes copied, an own bitmap of the
    // band fill duplicated.
    CVQParallelLine(const LongPoint& start, const LongPoint& end, const ParallelAttr& attr);
    ~CVQParallelLine() override = default;

    // The line's form, then the attributes.
    void Serialize(CArchive& ar) override;

    // The box of A0, A1, B0 and B1.
    LongRect CalcExtents() const override;
    bool IsParallel() const override;
    const ParallelAttr& GetParallelAttr() const override;
    // The extents are the caller's to update.
    void SetParallelAttr(const ParallelAttr& attr) override;
    // None: the two lines are reached through FindEdgeAt and
    // FindMatchingEdge only.
    int GetNumEdges() const override;
    // Line A, else line B, as a straight edge when the device point touches it.
    std::unique_ptr<CEdge> FindEdgeAt(const POINT& point, const CMapper& mapper) const override;
    // The band filled with the band fill, then the lines and caps over it.
    void Draw(CDrawContext& dc) const override;
    void DrawOutline(CDrawContext& dc) const override;
    // The whole band, caps or not, at its width at the mapper's zoom.
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    // The width takes the factor, then the ratio; the ends as any shape's.
    void Scale(const ScalePair& scale, double factor) override;
    void ResolvePaletteColors(const DrawingTables& doc, bool convertPatterns) override;
    bool CanDecompose() const override;
    // Line A (with the whole pen, marks included), the end cap, line B from
    // B1 to B0, the start cap; the pieces but line A without end marks.
    void Decompose(std::vector<CVQShape*>& out) const override;
    // A two-point parallel polygon of the same ends, pen and attributes.
    bool PrepareVertexEdit(CVQShape*& replacement) override;
    // The two lines and the caps of the dragged ends.
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    // The pen's pattern references, then the band fill's.
    void MarkUsedPatterns(const DrawingTables& doc, std::span<int> used) const override;
    void RemapPatterns(DrawingTables& target, std::span<const int> map) override;
    void DetachPatterns(const std::vector<CPackedItem>& items, std::span<const int> map) override;
    void AttachPatterns(std::vector<CPackedItem>& target, const DrawingTables& source, std::span<int> map) override;
    void CopyPatternsTo(DrawingTables& target, const DrawingTables& source) override;
    // This line when the edge is line A or line B exactly, in its direction;
    // the indices are then the two ends.
    CVQShape* FindMatchingEdge(const CEdge& edge, int& startIndex, int& endIndex) override;

    ParallelAttr m_parallel{kPaintColor};
};
