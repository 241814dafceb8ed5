#pragma once
// CVQParallelPolygon: a polyline or polygon drawn as a band, two side lines
// parallel to the path through its vertices (side A and side B, as a
// parallel line's lines A and B lie on each segment), meeting in mitred
// corners; optionally a line across every corner (line joints) and, when
// open, caps across its ends. The band takes the band fill; the area inside
// the vertex path keeps the polygon's own fill. Everything the polygon does
// with its vertices (handles at the vertices and the edge middles, dragging
// and inserting them, the Resize palette, links, area and length) stays the
// polygon's. Left with two vertices it turns back into a parallel line.
//
// Its class record names CVQFillShape as its base, as archives have always
// had it: asking an object whether it is a CVQPolygonShape by its class
// record says no for a parallel polygon.
//
// The corner walk: side A and side B are walked together. An open band
// starts and ends square to its first and last segments; each inner corner
// is where the side line coming from the previous corner meets the next
// segment's side line (the end of the incoming side line where they are
// parallel). A closed band starts at the crossing of the last and the first
// segments' side lines and walks round to corner 0 again; that second value
// of corner 0 is the one kept. The band's pieces are the quadrilaterals
// along the segments between consecutive corners, the first piece of a
// closed band starting at the first value of corner 0.

#include "kernel/ParallelAttr.h"
#include "model/VQPolygonShape.h"

#include <span>
#include <vector>

class CVQParallelPolygon : public CVQPolygonShape {
    DECLARE_SERIAL(CVQParallelPolygon)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitParallelPolygon(*this))
            CVQPolygonShape::Accept(visitor);
    }
    // Kind 6, no points; centred, both ends capped, 9 points wide, a colour
    // band fill.
    CVQParallelPolygon() : CVQPolygonShape(kParallel, 0, false) {}
    // count points at (0, 0) until set; the attributes copied, an own bitmap
    // of the band fill duplicated.
    CVQParallelPolygon(int count, bool closed, const ParallelAttr& attr);
    ~CVQParallelPolygon() override = default;

    // The polygon's form, then the attributes. The class makes the kind: a
    // stored kind other than 6 (only a damaged file holds one) reads as 6.
    void Serialize(CArchive& ar) override;

    // The box of every corner of both sides.
    LongRect CalcExtents() const override;
    bool IsParallel() const override;
    const ParallelAttr& GetParallelAttr() const override;
    // The extents are the caller's to update.
    void SetParallelAttr(const ParallelAttr& attr) override;
    // None: the sides are reached through FindEdgeAt and FindMatchingEdge.
    int GetNumEdges() const override;
    // The side line of a piece under the device point, side A before side B.
    std::unique_ptr<CEdge> FindEdgeAt(const POINT& point, const CMapper& mapper) const override;
    // The own fill inside the vertex path, the band (its pieces united) with
    // the band fill, then the sides, joints and caps with the pen.
    void Draw(CDrawContext& dc) const override;
    // Caps, joints and the two sides; the pen's end marks are not drawn.
    void DrawOutline(CDrawContext& dc) const override;
    // The vertex path, so that the own fill is bounded by it.
    void DrawPathForFill(CDrawContext& dc) const override;
    // The whole band along each segment at its width at the mapper's zoom.
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    // The width takes the factor, then the ratio; the vertices as any shape's.
    void Scale(const ScalePair& scale, double factor) override;
    void ResolvePaletteColors(const DrawingTables& doc, bool convertPatterns) override;
    bool CanDecompose() const override;
    // The start cap, the joints in walk order, the end cap (lines without
    // end marks), then the side polygon of the smaller area with the own
    // fill and the other with the band fill.
    void Decompose(std::vector<CVQShape*>& out) const override;
    // The polygon's deletion; left with two vertices, a parallel line of the
    // same attributes and pen stands in its place.
    void DeleteVertex(int index, CVQShape*& replacement) override;
    // The sides, joints and caps of the dragged copy of the vertices.
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    // The pen's and the own fill's pattern references, then the band fill's.
    void MarkUsedPatterns(const DrawingTables& doc, std::span<int> used) const override;
    void RemapPatterns(DrawingTables& target, std::span<const int> map) override;
    void DetachPatterns(const std::vector<CPackedItem>& items, std::span<const int> map) override;
    void AttachPatterns(std::vector<CPackedItem>& target, const DrawingTables& source, std::span<int> map) override;
    void CopyPatternsTo(DrawingTables& target, const DrawingTables& source) override;
    // This polygon when the edge is a piece's side line exactly, in its
    // direction; the indices are then the ends of the piece's segment.
    CVQShape* FindMatchingEdge(const CEdge& edge, int& startIndex, int& endIndex) override;

    // The corners of side A and side B, one per vertex, by the corner walk.
    // Below two vertices there is no band: the corners are the vertices.
    void ComputeSides(std::vector<LongPoint>& sideA, std::vector<LongPoint>& sideB) const;

    // One piece of the band: the quadrilateral along a segment from its
    // start corners to its end corners.
    struct Piece {
        int segment;
        LongPoint startA, startB;
        LongPoint endA, endB;
    };
    // What the corner walk finds: the corners of both sides, the pieces in
    // the order it completes them and the corners in the order it finds them.
    struct Walk {
        std::vector<LongPoint> a, b;
        std::vector<Piece> pieces;
        std::vector<int> corners;
    };
    static Walk WalkOf(std::span<const LongPoint> points, bool closed, const ParallelAttr& attr);

    ParallelAttr m_parallel{kPaintColor};

private:
    // Caps, joints and the two sides of a walk, with the current pen.
    void DrawSides(CDrawContext& dc, const Walk& walk) const;
};
