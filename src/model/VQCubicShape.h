#pragma once
// CVQCubicShape: the cubic spline, a smooth curve through every one of its
// points. It is a polygon of kind 5: the points lie on the curve and the
// curve between two neighbours is one cubic Bézier segment whose controls
// are derived from the points every time they are needed. A point with two
// neighbours gets its controls on the tangent perpendicular to the bisector
// of the directions to them, each 0.39 of the distance to the neighbour on
// its side; the ends of an open curve have none. Two points make a straight
// segment.
//
// Handles (one per point), vertex deletion, the tracking record, the handle
// drag and the Resize palette's coordinates are the polygon's.

#include "model/VQPolygonShape.h"

class CVQCubicShape : public CVQPolygonShape {
    DECLARE_SERIAL(CVQCubicShape)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitCubic(*this))
            CVQPolygonShape::Accept(visitor);
    }
    // Kind 5, open, no points; an archive gives them.
    CVQCubicShape() : CVQPolygonShape(kCubic, 0, false) {}
    CVQCubicShape(int count, bool closed) : CVQPolygonShape(kCubic, count, closed) {}
    ~CVQCubicShape() override = default;

    // The polygon's form. The class makes the kind: a stored kind other than
    // 5 (only a damaged file holds one) reads as 5.
    void Serialize(CArchive& ar) override;

    // The box of the points and of every control of the curve.
    LongRect CalcExtents() const override;
    // n - 1 open, n closed; none below two points.
    int GetNumEdges() const override;
    // The segment from point i to point i + 1 (wrapping when closed) as a
    // Bézier edge; null for an index without a segment.
    std::unique_ptr<CEdge> CreateEdge(int index) const override;
    void Draw(CDrawContext& dc) const override;
    // Each segment, the pen's marks on the ends of an open curve; two points
    // a line without marks.
    void DrawOutline(CDrawContext& dc) const override;
    // The segments at the pen's pixel width.
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    bool CanDecompose() const override;
    // One four-point Bézier curve per segment, with the pen.
    void Decompose(std::vector<CVQShape*>& out) const override;
    bool PrepareVertexEdit(CVQShape*& replacement) override;
    // A new point where the click lies on the curve, between the ends of the
    // segment hit (in front of point 0 on the closing segment); on a
    // two-point segment at its middle with Shift held. The new index, or -1.
    int FindVertexInsertion(const POINT& point, const CMapper& mapper) override;
    void TrackShowSize(CTrackContext& track) override;
    // The curve through the dragged copy of the points.
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    bool HasArea() const override;
    // Each segment's chord and the area between curve and chord, and for an
    // open curve the chord from its last point back to its first.
    long double GetArea(const ScalePair& scale) const override;

    // The segments of the curve through the points, in the order they are
    // drawn: a closed curve from P(1) to P(2) round to P(0) to P(1), an open
    // one from P(0) on. Two points give the straight segment, fewer none.
    static void Segments(std::span<const LongPoint> points, bool closed, std::vector<BezierSegment>& out);
};
