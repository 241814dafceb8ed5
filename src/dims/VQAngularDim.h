#pragma once
// CVQAngularDim: the angle between two lines that meet at a vertex C, given
// by a point on each line (P1, P2): an arc about C through the location T,
// witness lines along the lines up to the arc, end marks at the arc's ends
// and the angle as text. It measures the angle below 180 degrees or, with
// the small-angle byte clear, the reflex angle. Tied to the edges it was
// taken from, it re-derives its vertex when they move.
//
// Shape points: 0 P1, 1 P2, 2 T, 3 D1, 4 D2, 5 L, 6 E, 7 the text anchor,
// 8 W1a, 9 W1b, 10 W2a, 11 W2b, 12 C. Handles: 0 P1, 1 P2; hitting the label
// is handle 2, the text.

#include "dims/VQAssocDim.h"
#include "model/VQDimStr.h"

#include <memory>

class CMapper;

// The tracking record of an angular dimension: copies of the geometry, the
// small-angle byte and the label.
class CAngDimTrackContext : public CTrackContext {
public:
    CAngDimTrackContext(int handle, const TrackRotation* transform) : CTrackContext(handle, transform) {}

    AngularDimGeometry m_geometry;
    BYTE m_smallAngle = 0;
    std::unique_ptr<CVQDimStr> m_pLabel;
    const CMapper* m_pMapper = nullptr;
};

// Computes the sweep, the arc's ends, the witness lines and the extension
// toward text placed outside the angle from P1, P2, C and T.
void CalcAngularDimPoints(bool smallAngle, AngularDimGeometry& geometry, const CMapper& mapper);

class CVQAngularDim : public CVQAssocDim {
    DECLARE_SERIAL(CVQAngularDim)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitAngularDim(*this))
            CVQAssocDim::Accept(visitor);
    }
    static constexpr int kNumPoints = 13;

    // Everything 0.
    CVQAngularDim();
    CVQAngularDim(const DimStandard& standard, const DimFormat& format, BYTE startMark, BYTE endMark,
                  bool smallAngle);
    ~CVQAngularDim() override = default;

    // The base's part, the small-angle byte, P1, P2, T, C, D1, D2, L, E,
    // W1a, W1b, W2a, W2b, the text anchor, the alignment (int16), the text
    // angle and the direction (int32).
    void Serialize(CArchive& ar) override;

    void CalcPoints(const CMapper& mapper);
    // The measured angle: between the directions of P1 and P2 from C, the
    // small or the reflex one as the byte says.
    Fixed GetMeasuredAngle() const;
    const DimGeometry* GetDimGeometry() const override;

    // The arc from D1 to L, the points but C, and the label.
    LongRect CalcExtents() const override;
    int GetNumShapePoints() const override;
    LongPoint GetShapePoint(int index) const override;
    void SetShapePoint(int index, const LongPoint& point) override;
    int GetNumHandles() const override;
    void Draw(CDrawContext& dc) const override;
    void DrawOutline(CDrawContext& dc) const override;
    // The witness lines, or the arc's circle within the sweep from D1 to L.
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    void UpdateMeasureText(IShapeViewServices& view) override;
    void ApplyDimFormat(const CMapper& mapper) override;
    // Witness lines and the arcs; the text is not part of it.
    void Decompose(std::vector<CVQShape*>& out) const override;
    std::unique_ptr<CTrackContext> CreateTrackContext(int handle, const TrackRotation* transform,
                                                      const CMapper& mapper) override;
    void TrackMove(Fixed x, Fixed y, CTrackContext& track) override;
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    void TrackComplete(CTrackContext& track) override;
    const SizeFieldsDescriptor* GetSizeFieldsDescriptor() const override;
    void GetResizeInfo(ResizeInfo& info, int& handle) const override;
    void ApplyResizeInfo(const ResizeInfo& info, int handle) override;
    // The moved edge gives a new vertex, and the defining point follows its
    // vertex a.
    void UpdateFromLinkedShape(IShapeViewServices* view, int vertex, CVQShape* moved, int vertexA,
                               int vertexB) override;
    void CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                          const CMapper& mapper) override;

    BYTE m_smallAngle = 0;
    AngularDimGeometry m_geometry;

private:
    static Fixed MeasuredAngle(const AngularDimGeometry& geometry, bool smallAngle);
    void PlaceTrackLabel(CAngDimTrackContext& track) const;
};
