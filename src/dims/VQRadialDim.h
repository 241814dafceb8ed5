#pragma once
// CVQRadialDim: the radius (kind 0) or diameter (kind 1) dimension of a
// circle, arc or ellipse. A radius dimension draws a line from the centre to
// the outline in the direction of its text, a diameter dimension the line
// across the whole circle; the value can carry the radius or diameter symbol.
// Tied to the measured object by a whole-object link, it follows the
// object's centre and re-reads its radius in the direction of the text.
//
// Shape points: 0 C, 1 and 2 T, 3 D1, 4 D2, 5 L, 6 E, 7 the text anchor.
// Handles: 0 the centre (radius) or the end opposite the text (diameter),
// 1 the end toward the text; hitting the label is handle 2, the text.

#include "dims/VQAssocDim.h"
#include "model/VQDimStr.h"

#include <memory>

class CMapper;

// The tracking record of a radial dimension: copies of the geometry (with
// the radius) and of the label, deleted with the record unless taken.
class CRadialDimTrackContext : public CTrackContext {
public:
    CRadialDimTrackContext(int handle, const TrackRotation* transform) : CTrackContext(handle, transform) {}

    RadialDimGeometry m_geometry;
    std::unique_ptr<CVQDimStr> m_pLabel;
    const CMapper* m_pMapper = nullptr;
};

// Computes the dimension line, the extension, the leader and the text place
// from C, the radius and T.
void CalcRadialDimPoints(int kind, RadialDimGeometry& geometry, const CMapper& mapper);

class CVQRadialDim : public CVQAssocDim {
    DECLARE_SERIAL(CVQRadialDim)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitRadialDim(*this))
            CVQAssocDim::Accept(visitor);
    }
    enum Kind : BYTE {
        kRadius = 0,
        kDiameter = 1,
    };
    static constexpr int kNumPoints = 8;

    // Everything 0.
    CVQRadialDim();
    CVQRadialDim(const DimStandard& standard, const DimFormat& format, BYTE startMark, BYTE endMark, BYTE kind,
                 const LongPoint& centre, Fixed radius, const LongPoint& location);
    ~CVQRadialDim() override = default;

    // The base's part, C, T, D1, D2, L, E, the text anchor, the alignment
    // (int16), text angle and radius (int32), the kind byte (1 diameter).
    void Serialize(CArchive& ar) override;

    void CalcPoints(const CMapper& mapper);
    // The radius of the measured object in the direction of T: the circle's
    // radius, or the distance from the centre to an ellipse.
    static void RadiusFromShape(RadialDimGeometry& geometry, const CVQShape& shape);
    const DimGeometry* GetDimGeometry() const override;
    bool IsDiameter() const { return m_kind == kDiameter; }

    int GetDefaultDatumCode() const override;
    LongPoint GetCenterPoint() const override;
    LongRect CalcExtents() const override;
    int GetNumShapePoints() const override;
    LongPoint GetShapePoint(int index) const override;
    // Point 1 (a second name of T) is not set.
    void SetShapePoint(int index, const LongPoint& point) override;
    int GetNumHandles() const override;
    LongPoint GetHandle(int index) const override;
    void Draw(CDrawContext& dc) const override;
    void DrawOutline(CDrawContext& dc) const override;
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    void Scale(const ScalePair& scale, double factor) override;
    void MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement) override;
    // C and T turn about the pivot; the dimension keeps no rotation.
    void Rotate(Fixed angle, std::int16_t pivotKind, const LongPoint& pivot) override;
    void UpdateMeasureText(IShapeViewServices& view) override;
    void ApplyDimFormat(const CMapper& mapper) override;
    void Decompose(std::vector<CVQShape*>& out) const override;
    std::unique_ptr<CTrackContext> CreateTrackContext(int handle, const TrackRotation* transform,
                                                      const CMapper& mapper) override;
    void TrackMove(Fixed x, Fixed y, CTrackContext& track) override;
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    void TrackComplete(CTrackContext& track) override;
    const SizeFieldsDescriptor* GetSizeFieldsDescriptor() const override;
    void GetResizeInfo(ResizeInfo& info, int& handle) const override;
    void ApplyResizeInfo(const ResizeInfo& info, int handle) override;
    // The whole-object vertex: the centre and radius of the measured object.
    void FollowLinkedVertex(IShapeViewServices* view, int vertex, CVQShape* other, int otherVertex) override;
    // The centre of a radius dimension, for the Link tool.
    void CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                          const CMapper& mapper) override;

    BYTE m_kind = kRadius;
    RadialDimGeometry m_geometry;

private:
    // The texts of the measured value with the radius or diameter symbol.
    DimTexts RadialTexts(IShapeViewServices& view, Fixed radius) const;
    void PlaceTrackLabel(CRadialDimTrackContext& track) const;
    // The object the dimension is linked to as a whole on the active layer.
    CVQShape* LinkedShape(IShapeViewServices* view) const;
};
