#pragma once
// CVQLineShape: the straight line segment, with two shape points (the start
// and the end) and the angle lock: while it is set, dragging an end changes
// the line's length only, never its direction. The dimension line and the
// parallel line derive from it.

#include "model/VQShape.h"

#include <array>

// The tracking record of a line: a copy of both ends.
class CLineTrackContext : public CTrackContext {
public:
    CLineTrackContext(int handle, const TrackRotation* transform, const std::array<LongPoint, 2>& ends)
        : CTrackContext(handle, transform), m_ends(ends) {}

    std::array<LongPoint, 2> m_ends;
};

class CVQLineShape : public CVQShape {
    DECLARE_SERIAL(CVQLineShape)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitLine(*this))
            CVQShape::Accept(visitor);
    }
    // Both ends (0, 0), the lock clear.
    CVQLineShape() = default;
    // Neither the extents nor the datum are computed: callers follow with
    // UpdateExtents and SetDatumCode.
    CVQLineShape(const LongPoint& start, const LongPoint& end, std::int32_t angleLock);
    ~CVQLineShape() override = default;

    // The shape's common members, start x, y, end x, y, the angle lock.
    void Serialize(CArchive& ar) override;

    int GetNumShapePoints() const override;
    // Ends 0 and 1; another index raises CInvalidArgException.
    LongPoint GetShapePoint(int index) const override;
    void SetShapePoint(int index, const LongPoint& point) override;
    int GetNumEdges() const override;
    // A straight edge from end 0 to end 1.
    std::unique_ptr<CEdge> CreateEdge(int index) const override;
    void Draw(CDrawContext& dc) const override;
    // The segment with the pen's end marks, both ends following the pen
    // position.
    void DrawOutline(CDrawContext& dc) const override;
    // The segment at the pen's pixel width, as if the pen were centred.
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    // A line takes no vertices: it hands back an open two-point polygon of
    // the same ends and pen to stand in its place.
    bool PrepareVertexEdit(CVQShape*& replacement) override;
    std::unique_ptr<CTrackContext> CreateTrackContext(int handle, const TrackRotation* transform,
                                                      const CMapper& mapper) override;
    // Handle -1 moves both ends by (x, y); handle 0 or 1 puts that end at
    // (x, y), keeping only the part of the move along the line while the
    // angle lock is set.
    void TrackMove(Fixed x, Fixed y, CTrackContext& track) override;
    // Line 0: the length; line 1: the direction from the other end to the
    // dragged one.
    void TrackShowSize(CTrackContext& track) override;
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    void TrackComplete(CTrackContext& track) override;
    // The length in real units.
    long double GetMaxSizeMeasure(const ScalePair& scale) const override;
    const SizeFieldsDescriptor* GetSizeFieldsDescriptor() const override;
    // Slot 0 the length, slot 1 the direction.
    void GetResizeInfo(ResizeInfo& info, int& handle) const override;
    // End handle (0, else 1) moves so that the line has the length of slot 0
    // and the direction of slot 1; a new direction clears the angle lock.
    void ApplyResizeInfo(const ResizeInfo& info, int handle) override;
    // A linked end follows in any direction: the lock is lifted meanwhile.
    void FollowLinkedVertex(IShapeViewServices* view, int vertex, CVQShape* other, int otherVertex) override;

    std::int32_t m_angleLock = 0;
    std::array<LongPoint, 2> m_ends{};
};
