#pragma once
// CVQCenterDim: the centre mark of a circle, arc or ellipse: a cross at the
// centre and four arms running out past the outline, sized by the centre
// mark lengths of its dimension standard and turned by its rotation (an
// ellipse's). It shows no value: its label stays empty and takes no part in
// drawing or hits. Linked to the object as a whole, it takes the object's
// centre, radii and rotation whenever the object changes, and then ignores
// handle drags.
//
// One shape point, C, answers every index. Handles: 0 C; 1 to 4 the top,
// right, bottom and left of the outline, turned about C.
//
// The class is versionable: marks stored under schema 1 lack the three
// lengths, which stay 0 until the format is applied again.

#include "dims/VQAssocDim.h"

#include <utility>
#include <vector>

// The tracking record of a centre mark: copies of the centre and the radii.
class CCenterDimTrackContext : public CTrackContext {
public:
    CCenterDimTrackContext(int handle, const TrackRotation* transform) : CTrackContext(handle, transform) {}

    LongPoint m_centre;
    Fixed m_rx = 0;
    Fixed m_ry = 0;
};

class CVQCenterDim : public CVQAssocDim {
    DECLARE_SERIAL(CVQCenterDim)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitCenterDim(*this))
            CVQAssocDim::Accept(visitor);
    }
    // Every member 0.
    CVQCenterDim();
    // Marks 6 and 6, the lengths 0 until ApplyDimFormat.
    CVQCenterDim(const DimStandard& standard, const DimFormat& format, const LongPoint& centre, Fixed rx, Fixed ry);
    ~CVQCenterDim() override = default;

    // The base's part, C, the radii as one point, then (schema 2) the cross
    // length, the gap and the extension (int32 each).
    void Serialize(CArchive& ar) override;

    // The segments of the mark in drawing order: the two bars of the cross
    // (with a cross length above 0), then the right, left, upper and lower
    // arms.
    std::vector<std::pair<LongPoint, LongPoint>> Segments() const;

    LongPoint GetCenterPoint() const override;
    // Not turned by the rotation.
    LongRect CalcExtents() const override;
    int GetNumShapePoints() const override;
    LongPoint GetShapePoint(int index) const override;
    void SetShapePoint(int index, const LongPoint& point) override;
    int GetNumHandles() const override;
    LongPoint GetHandle(int index) const override;
    void Draw(CDrawContext& dc) const override;
    void DrawOutline(CDrawContext& dc) const override;
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    void Scale(const ScalePair& scale, double factor) override;
    // The three lengths from the standard.
    void ApplyDimFormat(const CMapper& mapper) override;
    // One line per segment.
    void Decompose(std::vector<CVQShape*>& out) const override;
    std::unique_ptr<CTrackContext> CreateTrackContext(int handle, const TrackRotation* transform,
                                                      const CMapper& mapper) override;
    void TrackMove(Fixed x, Fixed y, CTrackContext& track) override;
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    void TrackComplete(CTrackContext& track) override;
    // The whole-object vertex: the centre, radii and (not for a circle)
    // rotation of a radial object.
    void FollowLinkedVertex(IShapeViewServices* view, int vertex, CVQShape* other, int otherVertex) override;

    LongPoint m_centre;
    Fixed m_rx = 0;
    Fixed m_ry = 0;
    Fixed m_crossLength = 0;
    Fixed m_gap = 0;
    Fixed m_extension = 0;
};
