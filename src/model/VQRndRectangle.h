#pragma once
// CVQRndRectangle: a rectangle, possibly rotated, with rounded corners. It
// is a corner-drawn rectangle with two corner radii (along its own x and y
// axes), a corner mode and a ninth handle, at the centre of the left-top
// corner's curve, that sets the radii. Its outline is four straight sides
// and four quarter ellipses.
//
// Corner modes: 0 elliptical corners (the radii independent), 1 circular
// corners of the smaller radius that resizing leaves alone, 2 circular
// corners that follow the resizing of the shorter side.
//
// The radius rule, applied after every resize and when drawing: a radius of
// 0 or less is 1 point, no radius exceeds half its side, and the circular
// modes take the smaller radius for both.

#include "model/VQRectangle.h"

// The rounded rectangle's tracking record: the rectangle's, the tracked
// radii and the turn the copy is drawn at.
class CRndRectTrackContext : public CRectTrackContext {
public:
    CRndRectTrackContext(int handle, const TrackRotation* transform, const std::array<LongPoint, 4>& corners,
                         const LongPoint& radii, Fixed rotation)
        : CRectTrackContext(handle, transform, corners), m_radii(radii), m_rotation(rotation) {}

    LongPoint m_radii;
    Fixed m_rotation;
};

class CVQRndRectangle : public CVQRectangle {
    DECLARE_SERIAL(CVQRndRectangle)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitRndRectangle(*this))
            CVQRectangle::Accept(visitor);
    }
    enum CornerMode : std::int32_t {
        kElliptical = 0,
        kCircular = 1,
        kFollowing = 2,
    };
    // The handle that sets the radii.
    static constexpr int kRadiusHandle = 8;

    // Kind 1, radii 0, elliptical corners until the archive says otherwise.
    CVQRndRectangle() = default;
    explicit CVQRndRectangle(std::int32_t cornerMode) : CVQRectangle(kCornerDrawn), m_cornerMode(cornerMode) {}
    ~CVQRndRectangle() override = default;

    // The rectangle's form, then the corner mode (int32) and the radii.
    void Serialize(CArchive& ar) override;

    int GetNumHandles() const override;
    LongPoint GetHandle(int index) const override;
    // The four sides (even edges) and the four corners (odd edges), clockwise
    // from the top side.
    int GetNumEdges() const override;
    std::unique_ptr<CEdge> CreateEdge(int index) const override;
    void Draw(CDrawContext& dc) const override;
    void DrawOutline(CDrawContext& dc) const override;
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    void Scale(const ScalePair& scale, double factor) override;
    // Never replaced: rotated it stays true to its aspect, and each radius
    // takes the geometric mean of its two scalings.
    void MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement) override;
    // The lines and arc shapes of the eight edges, with the pen.
    void Decompose(std::vector<CVQShape*>& out) const override;
    bool PrepareVertexEdit(CVQShape*& replacement) override;
    bool CanDeleteVertex() const override;
    void DeleteVertex(int index, CVQShape*& replacement) override;
    std::unique_ptr<CTrackContext> CreateTrackContext(int handle, const TrackRotation* transform,
                                                      const CMapper& mapper) override;
    void TrackMove(Fixed x, Fixed y, CTrackContext& track) override;
    void TrackShowSize(CTrackContext& track) override;
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    void TrackComplete(CTrackContext& track) override;
    long double GetArea(const ScalePair& scale) const override;
    // The straight parts of the sides and the corner ellipse's circumference.
    long double GetLengthMeasure(const ScalePair& scale) const override;
    const SizeFieldsDescriptor* GetSizeFieldsDescriptor() const override;
    // The rectangle's width and height, then the radii.
    void GetResizeInfo(ResizeInfo& info, int& handle) const override;
    void ApplyResizeInfo(const ResizeInfo& info, int handle) override;

    // The radii after the radius rule for sides of the given lengths.
    static LongPoint RadiusRule(LongPoint radii, const LongPoint& sides, std::int32_t mode);
    // The twelve outline points: the ends of each side followed by the centre
    // of the corner curve after it, clockwise from the top side's start.
    std::array<LongPoint, 12> OutlinePoints() const;

    std::int32_t m_cornerMode = kElliptical;
    LongPoint m_radii;   // x radius, y radius

private:
    void ApplyRadiusRule();
};
