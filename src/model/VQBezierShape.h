#pragma once
// CVQBezierShape: a chain of cubic Bézier segments that share their end
// anchors, a polygon of kind 4 whose points come in groups of three: for m
// segments 3m + 1 points, index 3j the anchors, 3j + 1 the outgoing control
// of anchor j and 3j + 2 the incoming control of anchor j + 1. The closed
// flag adds no segment; it only suppresses the end marks and the closing
// chord of the area.

#include "model/VQPolygonShape.h"

class CVQBezierShape : public CVQPolygonShape {
    DECLARE_SERIAL(CVQBezierShape)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitBezier(*this))
            CVQPolygonShape::Accept(visitor);
    }
    // Kind 4, open, no points; an archive gives them.
    CVQBezierShape() : CVQPolygonShape(kBezier, 0, false) {}
    // Kind 4, open, count points at (0, 0).
    explicit CVQBezierShape(int count) : CVQPolygonShape(kBezier, count, false) {}
    ~CVQBezierShape() override = default;

    // The polygon's form; a point count that is not 3m + 1 is refused.
    void Serialize(CArchive& ar) override;

    int GetNumEdges() const override;
    std::unique_ptr<CEdge> CreateEdge(int index) const override;
    void Draw(CDrawContext& dc) const override;
    // The handle bars and one handle per distinct point.
    void DrawHandles(CDrawContext& dc) const override;
    // The path form for the fill, without marks.
    void DrawOutline(CDrawContext& dc) const override;
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    // Controls before anchors, so that a control on its anchor can be picked.
    int FindHandleAt(const POINT& point, const CMapper& mapper) const override;
    bool CanDecompose() const override;
    void Decompose(std::vector<CVQShape*>& out) const override;
    bool PrepareVertexEdit(CVQShape*& replacement) override;
    // A new anchor on the segment under the point: at the click with smooth
    // controls, or with Shift held at the segment's middle without changing
    // the curve. The new anchor's index, or -1.
    int FindVertexInsertion(const POINT& point, const CMapper& mapper) override;
    bool CanDeleteVertex() const override;
    // Removes an anchor with its two controls; a curve left with one segment
    // becomes open and unfilled.
    void DeleteVertex(int index, CVQShape*& replacement) override;
    // An anchor carries its controls; a control with Shift mirrors the
    // opposite control through the anchor.
    void TrackMove(Fixed x, Fixed y, CTrackContext& track) override;
    void TrackShowSize(CTrackContext& track) override;
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    bool HasArea() const override;
    long double GetArea(const ScalePair& scale) const override;

    // The number of segments.
    int GetNumSegments() const { return GetNumPoints() >= 4 ? (GetNumPoints() - 1) / 3 : 0; }
};
