#pragma once
// CVQEllipse: the ellipse inscribed in a rectangle that may be rotated. It
// keeps the rectangle's data (the kind and the four turned corners of its
// bounding rectangle), its handles, resizing, tracking, transforms and
// archive form; it draws, hits and measures the ellipse, and takes no
// vertex editing, decomposition or vertex links.

#include "model/VQRectangle.h"

// The ellipse's tracking record: the rectangle's, and the turn the tracked
// ellipse is drawn at.
class CEllipseTrackContext : public CRectTrackContext {
public:
    CEllipseTrackContext(int handle, const TrackRotation* transform, const std::array<LongPoint, 4>& corners,
                         Fixed rotation)
        : CRectTrackContext(handle, transform, corners), m_rotation(rotation) {}

    Fixed m_rotation;
};

class CVQEllipse : public CVQRectangle {
    DECLARE_SERIAL(CVQEllipse)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitEllipse(*this))
            CVQRectangle::Accept(visitor);
    }
    // Kind 1.
    CVQEllipse() = default;
    explicit CVQEllipse(std::int32_t kind) : CVQRectangle(kind) {}
    ~CVQEllipse() override = default;

    // The centre, whatever the kind.
    int GetDefaultDatumCode() const override;
    bool IsRadial() const override;
    LongPoint GetRadialCenter() const override;
    LongPoint GetRadii() const override;
    int GetNumEdges() const override;
    // One closed edge, clockwise, starting and ending at (centre.x + rx,
    // centre.y).
    std::unique_ptr<CEdge> CreateEdge(int index) const override;
    void Draw(CDrawContext& dc) const override;
    void DrawOutline(CDrawContext& dc) const override;
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    bool CanDecompose() const override;
    void Decompose(std::vector<CVQShape*>& out) const override;
    bool PrepareVertexEdit(CVQShape*& replacement) override;
    bool CanDeleteVertex() const override;
    void DeleteVertex(int index, CVQShape*& replacement) override;
    std::unique_ptr<CTrackContext> CreateTrackContext(int handle, const TrackRotation* transform,
                                                      const CMapper& mapper) override;
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    long double GetArea(const ScalePair& scale) const override;
    // The circumference, approximated as 2 pi sqrt((rx^2 + ry^2) / 2).
    long double GetLengthMeasure(const ScalePair& scale) const override;
    const SizeFieldsDescriptor* GetSizeFieldsDescriptor() const override;
    void CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                          const CMapper& mapper) override;

    // The mean of four corners, and half their side lengths.
    static LongPoint CentreOf(const std::array<LongPoint, 4>& corners);
    static LongPoint RadiiOf(const std::array<LongPoint, 4>& corners);
    // The corners of the ellipse of that centre and radii turned by
    // rotation (as Rotate turns), on the grid and made so that CentreOf and
    // RadiiOf give the centre and radii back exactly: a drawing that keeps
    // an ellipse as its centre, radii and turn reads it so, and writes the
    // same values again however often it is saved and read.
    static std::array<LongPoint, 4> CornersFor(const LongPoint& centre, const LongPoint& radii, Fixed rotation);
    // Radii past this (8,192 points, wider than the largest drawing) make
    // corners the grid cannot place about their centre; a file that holds
    // one is damaged.
    static constexpr Fixed kMostRadius = Fixed(1) << 29;
};

// The approximate circumference of an ellipse of radii a and b, as a 16.16
// length: sqrt(2 (a^2 + b^2)) pi.
Fixed EllipseCircumference(Fixed rx, Fixed ry);
