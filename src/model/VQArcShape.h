#pragma once
// CVQArcShape: an open piece of a circle or of an ellipse, with a direction.
// Like the circle it keeps the points the user gave and derives centre,
// radii and the ends from them. Its fill is the pie slice it spans; as a
// radial shape it takes no end marks.
//
//   kind 0 (radial arc): point 0 the centre, point 1 the start (its
//     distance is the radius), point 2 the end (only its direction counts);
//   kind 1 (elliptic arc): point 0 the centre, points 1 and 2 the ends on
//     the ellipse, point 3 a corner whose offset from the centre, turned
//     back by the rotation, gives the radii;
//   kind 2 (three points): the start, a point on the arc, the end.
// Kinds 0 and 2 are circular and ignore the rotation; kind 1 is turned by it.

#include "model/VQFillShape.h"

#include <array>
#include <cstdint>

// The tracking record of an arc: copies of its points and direction, the
// last pointer position of an end drag and the rotation the copy is drawn at.
class CArcTrackContext : public CTrackContext {
public:
    CArcTrackContext(int handle, const TrackRotation* transform) : CTrackContext(handle, transform) {}

    std::array<LongPoint, 4> m_points{};
    std::int32_t m_direction = 0;
    LongPoint m_lastPointer;
    Fixed m_rotation = 0;
};

// The point of the axis-aligned ellipse about centre on the ray from the
// centre through point (the products truncated).
LongPoint EllipsePointToward(const LongPoint& centre, Fixed rx, Fixed ry, const LongPoint& point);

class CVQArcShape : public CVQFillShape {
    DECLARE_SERIAL(CVQArcShape)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitArc(*this))
            CVQFillShape::Accept(visitor);
    }
    enum Kind : std::int32_t {
        kRadial = 0,
        kElliptic = 1,
        kThreePoint = 2,
    };
    // Directions, as the arc runs from its start to its end on the screen.
    static constexpr std::int32_t kCounterClockwise = 1;
    static constexpr std::int32_t kClockwise = 2;

    // Kind 0, every point (0, 0), no direction.
    CVQArcShape() = default;
    // The direction is the creator's to set.
    explicit CVQArcShape(std::int32_t kind) : m_kind(kind) {}
    ~CVQArcShape() override = default;

    // The fill shape's form, then kind (int32), points 0 to 3 whatever the
    // kind, direction (int32).
    void Serialize(CArchive& ar) override;

    LongPoint GetCenterPoint() const override;
    // The arc's bounds, always including the centre.
    LongRect CalcExtents() const override;
    bool IsRadial() const override;
    LongPoint GetRadialCenter() const override;
    LongPoint GetRadii() const override;
    int GetNumShapePoints() const override;
    // Points 0 to 3; another index raises CInvalidArgException.
    LongPoint GetShapePoint(int index) const override;
    void SetShapePoint(int index, const LongPoint& point) override;
    LongPoint GetFirstShapePoint() const override;
    LongPoint GetLastShapePoint() const override;
    // The points, then (kinds 0 and 1) the middle of the arc.
    int GetNumHandles() const override;
    LongPoint GetHandle(int index) const override;
    int GetNumEdges() const override;
    std::unique_ptr<CEdge> CreateEdge(int index) const override;
    void Draw(CDrawContext& dc) const override;
    void DrawOutline(CDrawContext& dc) const override;
    // The arc, then back to the centre and out to the start: the pie slice.
    void DrawPathForFill(CDrawContext& dc) const override;
    // The stroke within the sweep; a filled arc also counts its whole disc,
    // and the fill test then narrows it to the slice.
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    // The first handle whose box holds the point.
    int FindHandleAt(const POINT& point, const CMapper& mapper) const override;
    // An uneven stretch turns a circular arc into an elliptic one; the arc
    // is changed in place, never replaced.
    void MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement) override;
    // Both switch the direction, so the same part of the curve is spanned.
    void MirrorAboutLine(const LongPoint& a, const LongPoint& b) override;
    void Flip(bool vertical, const LongPoint* doubledCentre) override;
    std::unique_ptr<CTrackContext> CreateTrackContext(int handle, const TrackRotation* transform,
                                                      const CMapper& mapper) override;
    void TrackMove(Fixed x, Fixed y, CTrackContext& track) override;
    void TrackShowSize(CTrackContext& track) override;
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    void TrackComplete(CTrackContext& track) override;
    bool HasArea() const override;
    // The pie slice: the sweep's share of the whole ellipse.
    long double GetArea(const ScalePair& scale) const override;
    const SizeFieldsDescriptor* GetSizeFieldsDescriptor() const override;
    void GetResizeInfo(ResizeInfo& info, int& handle) const override;
    void ApplyResizeInfo(const ResizeInfo& info, int handle) override;
    // Only the centre of a radial or elliptic arc takes vertex links.
    void CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                          const CMapper& mapper) override;

    // The derived geometry; false for a kind that has none (its centre and
    // radii then read (0, 0)).
    struct Geometry {
        LongPoint centre;
        LongPoint radii;
        LongPoint start;
        LongPoint end;
    };
    bool GetGeometry(Geometry& g) const;
    // The direction three points give: clockwise when the middle point lies
    // on the clockwise side of the chord from start to end.
    static std::int32_t ThreePointDirection(const LongPoint& start, const LongPoint& middle, const LongPoint& end);

    std::int32_t m_kind = kRadial;
    std::int32_t m_direction = 0;
    std::array<LongPoint, 4> m_points{};
    // The last position of the middle handle of an elliptic arc, which its
    // drag measures from.
    mutable LongPoint m_middleHandle;

private:
    // The radii of a centre and corner point at a rotation.
    static LongPoint RadiiOf(const LongPoint& centre, const LongPoint& corner, Fixed rotation);
    // A point put on the ellipse (turned by rotation) in its own direction.
    static LongPoint OntoEllipse(const LongPoint& centre, const LongPoint& radii, Fixed rotation,
                                 const LongPoint& point);
};
