#pragma once
// CVQCircle: the circle, kept as the points the user gave:
//   kind 0: the two ends of a diameter;
//   kind 1: the centre (point 0) and a point on the circle;
//   kind 2: three points on the circle.
// Centre and radius are derived from them whenever they are asked for. A
// circle never turns with its rotation; stretched unevenly it gives way to
// an ellipse.

#include "model/VQFillShape.h"

#include <array>
#include <cstdint>

// The tracking record of a circle: a copy of its three points.
class CCircleTrackContext : public CTrackContext {
public:
    CCircleTrackContext(int handle, const TrackRotation* transform, const std::array<LongPoint, 3>& points)
        : CTrackContext(handle, transform), m_points(points) {}

    std::array<LongPoint, 3> m_points;
};

class CVQCircle : public CVQFillShape {
    DECLARE_SERIAL(CVQCircle)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitCircle(*this))
            CVQFillShape::Accept(visitor);
    }
    enum Kind : std::int32_t {
        kDiameter = 0,
        kCentreRadius = 1,
        kThreePoint = 2,
    };

    // Kind 1, every point (0, 0).
    CVQCircle() = default;
    explicit CVQCircle(std::int32_t kind) : m_kind(kind) {}
    ~CVQCircle() override = default;

    // The fill shape's form, then kind (int32), points 0 and 1, and point 2
    // only for kind 2.
    void Serialize(CArchive& ar) override;

    bool IsClosed() const override;
    LongPoint GetCenterPoint() const override;
    LongRect CalcExtents() const override;
    bool IsRadial() const override;
    LongPoint GetRadialCenter() const override;
    LongPoint GetRadii() const override;
    int GetNumShapePoints() const override;
    // Points 0 to 2; another index raises CInvalidArgException.
    LongPoint GetShapePoint(int index) const override;
    void SetShapePoint(int index, const LongPoint& point) override;
    int GetNumEdges() const override;
    // One closed edge starting and ending at the circle's rightmost point,
    // clockwise.
    std::unique_ptr<CEdge> CreateEdge(int index) const override;
    void Draw(CDrawContext& dc) const override;
    void DrawOutline(CDrawContext& dc) const override;
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    // The first handle whose box holds the point.
    int FindHandleAt(const POINT& point, const CMapper& mapper) const override;
    // An uneven stretch hands back an ellipse of the stretched square; the
    // circle, which the caller discards, is mapped as well.
    void MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement) override;
    std::unique_ptr<CTrackContext> CreateTrackContext(int handle, const TrackRotation* transform,
                                                      const CMapper& mapper) override;
    void TrackMove(Fixed x, Fixed y, CTrackContext& track) override;
    void TrackShowSize(CTrackContext& track) override;
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    // Points that make no circle drop the drag.
    void TrackComplete(CTrackContext& track) override;
    bool HasArea() const override;
    long double GetArea(const ScalePair& scale) const override;
    // The circumference.
    long double GetLengthMeasure(const ScalePair& scale) const override;
    const SizeFieldsDescriptor* GetSizeFieldsDescriptor() const override;
    void GetResizeInfo(ResizeInfo& info, int& handle) const override;
    // Kinds 0 and 1: the dragged point moves along the line of the two so
    // that their distance is the field; kind 2: three new points, refused
    // with a beep when they make no circle.
    void ApplyResizeInfo(const ResizeInfo& info, int handle) override;
    // Only the centre of a centre-and-radius circle takes vertex links.
    void CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                          const CMapper& mapper) override;

    // The centre and radius the points of a kind give; points that make no
    // circle give radius 0 (and the origin, unless only the radius was too
    // large).
    static void CentreAndRadius(std::int32_t kind, const std::array<LongPoint, 3>& points, LongPoint& centre,
                                Fixed& radius);
    Fixed GetRadius() const;

    std::int32_t m_kind = kCentreRadius;
    std::array<LongPoint, 3> m_points{};
};
