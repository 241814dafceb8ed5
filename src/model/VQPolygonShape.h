#pragma once
// CVQPolygonShape: polylines and polygons, and the base of every object
// whose geometry is a plain list of points. One class serves seven kinds:
//   0 freehand polyline, 1 polygon or polyline (vertices joined by straight
//   lines), 2 free spline and 3 poly spline (smooth curves derived from the
//   vertices every time they are used), and the kinds of the subclasses:
//   4 Bézier curve, 5 cubic spline, 6 parallel polygon.
// Every kind can carry a fill. Handles: the vertices, then for kinds 1 and 6
// one handle at the middle of every edge (n + k for edge k, from vertex k to
// vertex k + 1), which drags the edge parallel to itself.

#include "model/VQFillShape.h"

#include <span>
#include <vector>

class CLinkVertexList;

// a + ((b - a) >> 1) per coordinate: the shift is arithmetic, so an odd
// negative difference goes toward minus infinity.
LongPoint MidPoint(const LongPoint& a, const LongPoint& b);
// 0.75 a + 0.25 b, each term through MulDiv with a 16.16 weight.
LongPoint BlendPoints2(const LongPoint& a, const LongPoint& b);
// 0.75 a + 0.125 b + 0.125 c, the same way.
LongPoint BlendPoints3(const LongPoint& a, const LongPoint& b, const LongPoint& c);

// One cubic segment: start, two controls, end.
using BezierSegment = std::array<LongPoint, 4>;

// The tracking record of the polygon family: a copy of all shape points.
class CPolyTrackContext : public CTrackContext {
public:
    CPolyTrackContext(int handle, const TrackRotation* transform, std::vector<LongPoint> points)
        : CTrackContext(handle, transform), m_points(std::move(points)) {}

    // Point i of the copy; another index raises CInvalidArgException.
    LongPoint& At(int i);

    std::vector<LongPoint> m_points;
};

class CVQPolygonShape : public CVQFillShape {
    DECLARE_SERIAL(CVQPolygonShape)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitPolygon(*this))
            CVQFillShape::Accept(visitor);
    }
    enum Kind : std::int32_t {
        kFreehand = 0,
        kPolygon = 1,
        kFreeSpline = 2,
        kPolySpline = 3,
        kBezier = 4,
        kCubic = 5,
        kParallel = 6,
    };

    // Kind 1, open, no points.
    CVQPolygonShape() = default;
    // count points at (0, 0) until set.
    CVQPolygonShape(std::int32_t kind, int count, bool closed);
    ~CVQPolygonShape() override = default;

    // The fill shape's form, then kind (int32), closed (byte), count (int32)
    // and the points; a count the archive cannot hold is refused.
    void Serialize(CArchive& ar) override;

    bool IsClosed() const override;
    // A polygon without points (only files make one) has no point to name:
    // its datum is its centre, the origin.
    void SetDatumCode(std::int16_t code) override;
    LongRect CalcExtents() const override;
    // As the base, with the pen taken as centred on the outline.
    void InflateForPen(LongRect& rect) const override;
    int GetNumShapePoints() const override;
    // Point i; another index raises CInvalidArgException.
    LongPoint GetShapePoint(int index) const override;
    void SetShapePoint(int index, const LongPoint& point) override;
    int GetNumHandles() const override;
    LongPoint GetHandle(int index) const override;
    int GetNumEdges() const override;
    std::unique_ptr<CEdge> CreateEdge(int index) const override;
    void Draw(CDrawContext& dc) const override;
    void DrawHandles(CDrawContext& dc) const override;
    void DrawOutline(CDrawContext& dc) const override;
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    bool CanSmooth() const override;
    void Smooth() override;
    bool IsSmoothed() const override;
    void Unsmooth() override;
    bool CanDecompose() const override;
    void Decompose(std::vector<CVQShape*>& out) const override;
    bool PrepareVertexEdit(CVQShape*& replacement) override;
    // Inserts a vertex on the edge of the vertex polygon under the device
    // point (at its middle with Shift held); the new index, or -1.
    int FindVertexInsertion(const POINT& point, const CMapper& mapper) override;
    bool CanDeleteVertex() const override;
    // A polygon left with two points becomes open and unfilled and hands
    // back a line to stand in its place.
    void DeleteVertex(int index, CVQShape*& replacement) override;
    std::unique_ptr<CTrackContext> CreateTrackContext(int handle, const TrackRotation* transform,
                                                      const CMapper& mapper) override;
    void TrackMove(Fixed x, Fixed y, CTrackContext& track) override;
    // The edges beside the dragged vertex or edge: lengths and directions.
    void TrackShowSize(CTrackContext& track) override;
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    void TrackComplete(CTrackContext& track) override;
    bool HasArea() const override;
    long double GetArea(const ScalePair& scale) const override;
    long double GetLengthMeasure(const ScalePair& scale) const override;
    const SizeFieldsDescriptor* GetSizeFieldsDescriptor() const override;
    void GetResizeInfo(ResizeInfo& info, int& handle) const override;
    void ApplyResizeInfo(const ResizeInfo& info, int handle) override;
    // Every vertex box under the device point, from the last vertex to the first.
    void CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                          const CMapper& mapper) override;

    // Puts the vertices of this object that share v's link key at v.
    void SyncLinkedVertices(const CLinkVertexList& links, int vertex);
    // The letters A and B on the edges whose sizes the read-out shows.
    void DrawTrackEdgeMarkers(CDrawContext& dc, const CPolyTrackContext& track) const;

    std::int32_t GetKind() const { return m_kind; }
    void SetKind(std::int32_t kind) { m_kind = kind; }
    void SetClosed(bool closed) { m_closed = closed ? 1 : 0; }
    int GetNumPoints() const { return int(m_points.size()); }
    const std::vector<LongPoint>& Points() const { return m_points; }

    // The Bézier segments of a spline kind (2 or 3) over the points, as it
    // is drawn, measured and hit. A free spline of fewer than three points
    // has no curve and gives none.
    static void SplineSegments(std::int32_t kind, std::span<const LongPoint> points, bool closed,
                               std::vector<BezierSegment>& out);
    // Whether the kind's outline is a smooth curve over these points (a
    // spline kind with enough points), rather than straight lines.
    static bool DrawsAsSpline(std::int32_t kind, int count);

protected:
    // Indices wrap round the point list.
    const LongPoint& Wrapped(int i) const;
    // The polyline or the spline of the points, the marks as the pen has
    // them on an open figure.
    void DrawPointsOutline(CDrawContext& dc, std::span<const LongPoint> points, bool withMarks) const;

    std::int32_t m_kind = kPolygon;
    BYTE m_closed = 0;
    std::vector<LongPoint> m_points;
};
