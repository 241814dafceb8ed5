#pragma once
// CVQLineDim: the linear dimension. It measures the distance between two
// anchors, A and B, horizontally (kind 0), vertically (kind 1), along the
// line from A to B (kind 2, its angle following that line) or along a fixed
// direction perpendicular to a reference edge (kind 3, its angle set from
// the edge), and draws it with two witness lines, a dimension line with end
// marks, the value text on or beside the line and, for text placed outside,
// an optional horizontal leader.
//
// Everything drawn, hit, decomposed or tracked derives from three points
// the user places, A, B and the location T, through CalcLineDimPoints.
//
// Shape points: 0 A, 1 B, 2 T, 3 D1, 4 D2, 5 L, 6 E, 7 the text anchor,
// 8 W1a, 9 W1b, 10 W2a, 11 W2b. Handles: 0 A, 1 B; hitting the label is
// handle 2, the text.

#include "dims/VQAssocDim.h"
#include "model/VQDimStr.h"

#include <memory>

class CMapper;

// The tracking record of a linear dimension: copies of the geometry, the
// angle and the label. The label copy is deleted with the record unless the
// dimension took it. The flag byte tells that the anchors were swapped.
class CLineDimTrackContext : public CTrackContext {
public:
    CLineDimTrackContext(int handle, const TrackRotation* transform) : CTrackContext(handle, transform) {}

    LineDimGeometry m_geometry;
    Fixed m_angle = 0;
    std::unique_ptr<CVQDimStr> m_pLabel;
    // The mapper the record was made with, for moves without a view.
    const CMapper* m_pMapper = nullptr;
};

// Computes every derived point of the geometry from A, B and T for the kind
// and angle; true when A and B (with D1 and D2) were swapped so that text
// placed outside lies beyond D2. A kind outside 0 to 3 only places the text.
bool CalcLineDimPoints(int kind, Fixed angle, LineDimGeometry& geometry, const CMapper& mapper);

// The text along the dimension line D1-D2 (any text display but
// horizontal): E at L, the text turned upright along the line, centred on T
// or standing 4 points above or below it.
void PlaceTextAlongLine(DimGeometry& geometry, short textDisplay);

class CVQLineDim : public CVQAssocDim {
    DECLARE_SERIAL(CVQLineDim)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitLineDim(*this))
            CVQAssocDim::Accept(visitor);
    }
    enum Kind : std::int32_t {
        kHorizontal = 0,
        kVertical = 1,
        kParallel = 2,
        kPerpendicular = 3,
    };
    static constexpr int kNumPoints = 12;

    // Kind 0, every point 0.
    CVQLineDim();
    CVQLineDim(const DimStandard& standard, const DimFormat& format, BYTE startMark, BYTE endMark,
               std::int32_t kind, Fixed angle);
    ~CVQLineDim() override = default;

    // The base's part, kind, angle, A, B, T, D1, D2, L, E, W1a, W1b, W2a,
    // W2b, the text anchor, the text alignment (int16) and angle (int32).
    void Serialize(CArchive& ar) override;

    // CalcLineDimPoints on the dimension itself.
    void CalcPoints(const CMapper& mapper);
    // Kind 0 |B.x - A.x|, kind 1 |B.y - A.y|, kind 2 |B - A|; 0 for kind 3.
    virtual Fixed GetMeasuredLength() const;
    const DimGeometry* GetDimGeometry() const override;

    LongRect CalcExtents() const override;
    int GetNumShapePoints() const override;
    LongPoint GetShapePoint(int index) const override;
    void SetShapePoint(int index, const LongPoint& point) override;
    int GetNumHandles() const override;
    void Draw(CDrawContext& dc) const override;
    void DrawOutline(CDrawContext& dc) const override;
    // The dimension line, its extension and leader and both witness lines,
    // shown or not.
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    void MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement) override;
    void Rotate(Fixed angle, std::int16_t pivotKind, const LongPoint& pivot) override;
    void MirrorAboutLine(const LongPoint& a, const LongPoint& b) override;
    void Flip(bool vertical, const LongPoint* doubledCentre) override;
    // The length of D1-D2 as the value.
    void UpdateMeasureText(IShapeViewServices& view) override;
    void ApplyDimFormat(const CMapper& mapper) override;
    // Witness lines, a dimension line with a label of its own, extension and
    // leader.
    void Decompose(std::vector<CVQShape*>& out) const override;
    std::unique_ptr<CTrackContext> CreateTrackContext(int handle, const TrackRotation* transform,
                                                      const CMapper& mapper) override;
    void TrackMove(Fixed x, Fixed y, CTrackContext& track) override;
    void TrackShowSize(CTrackContext& track) override;
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    void TrackComplete(CTrackContext& track) override;
    // The length of D1-D2 in real units.
    long double GetMaxSizeMeasure(const ScalePair& scale) const override;
    const SizeFieldsDescriptor* GetSizeFieldsDescriptor() const override;
    void GetResizeInfo(ResizeInfo& info, int& handle) const override;
    void ApplyResizeInfo(const ResizeInfo& info, int handle) override;
    // Kind 3: the angle turns with the reference edge and the anchor follows
    // its vertex a.
    void UpdateFromLinkedShape(IShapeViewServices* view, int vertex, CVQShape* moved, int vertexA,
                               int vertexB) override;
    // The anchors, for the Link tool; not the text.
    void CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                          const CMapper& mapper) override;

    std::int32_t m_kind = kHorizontal;
    Fixed m_angle = 0;
    LineDimGeometry m_geometry;

private:
    // The label copy takes the record's geometry and, with a view, the
    // value it measures.
    void PlaceTrackLabel(CLineDimTrackContext& track) const;
};
