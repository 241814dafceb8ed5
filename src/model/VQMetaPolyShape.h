#pragma once
// CVQMetaPolyShape: the compound outline, a filled shape whose outline is a
// chain of outline edges (straight, arc and Bézier in any mix) that it owns.
// The outline operations make it when the edges they end with are not all
// straight; the file readers build it from its stored component shapes. It
// has no shape points of its own: it draws, measures, moves and resizes
// itself through its edges, its handles are the four corners of its
// extents, and it breaks down into one plain shape per edge.
//
// Consecutive edges meet; the outline is closed exactly when it has at
// least two edges and the last one ends where the first starts (one edge
// alone, even a whole circle, is open).

#include "model/Edge.h"
#include "model/VQFillShape.h"

#include <functional>
#include <vector>

// The tracking record of a compound outline: the rectangle its extents are
// dragged to.
class CMetaTrackContext : public CTrackContext {
public:
    CMetaTrackContext(int handle, const TrackRotation* transform, const LongRect& rect)
        : CTrackContext(handle, transform), m_rect(rect) {}

    LongRect m_rect;
};

class CVQMetaPolyShape : public CVQFillShape {
    DECLARE_SERIAL(CVQMetaPolyShape)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitMetaPoly(*this))
            CVQFillShape::Accept(visitor);
    }
    // No edges.
    CVQMetaPolyShape() = default;
    // Takes the edges over in their order; the list is left empty.
    explicit CVQMetaPolyShape(CEdgeList&& edges);
    ~CVQMetaPolyShape() override = default;

    // The fill shape's form, then the edge count and each edge as an object
    // (its class named on first use). A null or shared edge is refused.
    void Serialize(CArchive& ar) override;

    bool IsClosed() const override;
    // A custom datum at the first edge's start.
    int GetDefaultDatumCode() const override;
    LongPoint GetDefaultDatumPoint() const override;
    // The centre of the cached extents.
    LongPoint GetCenterPoint() const override;
    // The union of the edges' bounds.
    LongRect CalcExtents() const override;
    // The first edge's start and the last edge's end; (0, 0) without edges.
    LongPoint GetFirstShapePoint() const override;
    LongPoint GetLastShapePoint() const override;
    // The corners of the cached extents: left-top, right-top, right-bottom,
    // left-bottom.
    int GetNumHandles() const override;
    LongPoint GetHandle(int index) const override;
    int GetNumEdges() const override;
    // A copy of edge i; another index raises CInvalidArgException.
    std::unique_ptr<CEdge> CreateEdge(int index) const override;
    void Draw(CDrawContext& dc) const override;
    // The edges as one figure.
    void DrawOutline(CDrawContext& dc) const override;
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    void MoveBy(const LongPoint& offset) override;
    void Scale(const ScalePair& scale, double factor) override;
    void MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement) override;
    void Rotate(Fixed angle, std::int16_t pivotKind, const LongPoint& pivot) override;
    // The edges are reflected and the path reversed, so that the outline
    // keeps running in the same sense on the screen.
    void MirrorAboutLine(const LongPoint& a, const LongPoint& b) override;
    void Flip(bool vertical, const LongPoint* doubledCentre) override;
    // Asked by snapping (searchComposites set): the first edge end (or arc
    // centre) in the rectangle, with 0; never for the datum, which has no
    // shape point to name here.
    int FindShapePointInRect(LongPoint& out, const LongRect& rect, std::int16_t searchComposites) const override;
    bool CanDecompose() const override;
    // One plain shape per edge, with the pen.
    void Decompose(std::vector<CVQShape*>& out) const override;
    std::unique_ptr<CTrackContext> CreateTrackContext(int handle, const TrackRotation* transform,
                                                      const CMapper& mapper) override;
    // Handle -1 moves the rectangle by (x, y); a corner is dragged keeping
    // the extents' proportions about the opposite corner.
    void TrackMove(Fixed x, Fixed y, CTrackContext& track) override;
    // The rectangle's width and height.
    void TrackShowSize(CTrackContext& track) override;
    // The turned edges under a rotation, else the rectangle.
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    // A corner drag maps the outline from its extents onto the rectangle.
    void TrackComplete(CTrackContext& track) override;
    bool HasArea() const override;
    // The sum of the edges' area terms, as a positive number.
    long double GetArea(const ScalePair& scale) const override;
    const SizeFieldsDescriptor* GetSizeFieldsDescriptor() const override;
    // Slot 0 the percentage (100), slots 1 and 2 the width and height.
    void GetResizeInfo(ResizeInfo& info, int& handle) const override;
    // A percentage other than 100 scales the extents, else the width and
    // height are taken; the corner opposite the handle stays.
    void ApplyResizeInfo(const ResizeInfo& info, int handle) override;
    // Its handles take no vertex links.
    void CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                          const CMapper& mapper) override;

    // Appends copies of the shape's edges where they continue the path: at
    // its end, reversed at its end, reversed at its head or at its head. An
    // empty path takes them as they are. False, the path unchanged, when the
    // shape touches neither end or gives no edge.
    bool AddEdgesOf(const CVQShape& shape);
    // The edges in the opposite order, each reversed.
    void ReversePath();
    // Joins the parts that continue the path, in passes over them in their
    // order until a pass joins none (a part may continue only a path that
    // a later part has grown). The parts joined leave the list, each handed
    // to `joined`; a part that never continues the path stays. The first
    // edge of the first part joined to an empty path is returned (null when
    // none was): RunFrom's `lead`.
    const CEdge* JoinParts(std::vector<CVQShape*>& parts, const std::function<void(CVQShape*)>& joined);
    // Parts join as their records come, each turned to continue the path,
    // so a path can come out running from its far end (a part can be
    // written from its other end, as an arc whose end lay off its circle
    // is). A file that names where the path starts has it run from there
    // again: an open path that ends at `start` and does not begin there is
    // reversed. A closed path runs from `start` along its first part's
    // edge `lead`, as it was written: reversed where that edge came in
    // running to `start`, and begun at that edge. A closed path whose lead
    // edge touches `start` at neither end stays as it joined.
    void RunFrom(const LongPoint& start, const CEdge* lead = nullptr);

    const CEdgeList& Edges() const { return m_edges; }

private:
    CEdgeList m_edges;
};
