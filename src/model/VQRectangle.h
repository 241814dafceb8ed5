#pragma once
// CVQRectangle: a rectangle that may be rotated. It keeps its four corners
// already rotated, so drawing and hit testing use them as they are, while
// resizing works in the rectangle's own unrotated frame, reached by turning
// the corners back by the rotation. In that frame corner 0 is left-top,
// 1 right-top, 2 right-bottom and 3 left-bottom, and every operation that
// could disturb the order restores it.
//
// Kind 0 is drawn from the centre: resizing is symmetric about it and it is
// the default datum. Kind 1 is drawn corner to corner: the side opposite a
// dragged handle stays, and corner 0 is the default datum. The ellipse and
// the rounded rectangle derive from it.

#include "model/VQFillShape.h"

#include <array>
#include <cstdint>

// The tracking record of the rectangle family: a copy of the four corners.
class CRectTrackContext : public CTrackContext {
public:
    CRectTrackContext(int handle, const TrackRotation* transform, const std::array<LongPoint, 4>& corners)
        : CTrackContext(handle, transform), m_corners(corners) {}

    std::array<LongPoint, 4> m_corners;
};

class CVQRectangle : public CVQFillShape {
    DECLARE_SERIAL(CVQRectangle)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitRectangle(*this))
            CVQFillShape::Accept(visitor);
    }
    enum Kind : std::int32_t {
        kCentreDrawn = 0,
        kCornerDrawn = 1,
    };

    // Kind 1, every corner (0, 0).
    CVQRectangle() = default;
    explicit CVQRectangle(std::int32_t kind) : m_kind(kind) {}
    ~CVQRectangle() override = default;

    // The fill shape's form, then kind (int32) and corners 0 to 3.
    void Serialize(CArchive& ar) override;

    bool IsClosed() const override;
    int GetDefaultDatumCode() const override;
    int GetNumShapePoints() const override;
    // Corners 0 to 3; another index raises CInvalidArgException.
    LongPoint GetShapePoint(int index) const override;
    void SetShapePoint(int index, const LongPoint& point) override;
    // The corners, then the middles of the top, right, bottom and left sides.
    int GetNumHandles() const override;
    LongPoint GetHandle(int index) const override;
    int GetNumEdges() const override;
    std::unique_ptr<CEdge> CreateEdge(int index) const override;
    void Draw(CDrawContext& dc) const override;
    void DrawOutline(CDrawContext& dc) const override;
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    // An uneven stretch of a rotated rectangle cannot keep its kind: it hands
    // back a polygon of the mapped corners. Unrotated or quarter-turned it
    // takes the stretch; the kinds that take no vertices stay true to their
    // aspect when rotated.
    void MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement) override;
    // The rotation ends in 0 .. 180 degrees; the corners are put in order.
    void MirrorAboutLine(const LongPoint& a, const LongPoint& b) override;
    void Flip(bool vertical, const LongPoint* doubledCentre) override;
    bool CanDecompose() const override;
    // Four lines, the sides from corner 0 round.
    void Decompose(std::vector<CVQShape*>& out) const override;
    // A closed four-point polygon to stand in the rectangle's place.
    bool PrepareVertexEdit(CVQShape*& replacement) override;
    bool CanDeleteVertex() const override;
    // The triangle of the other three corners.
    void DeleteVertex(int index, CVQShape*& replacement) override;
    std::unique_ptr<CTrackContext> CreateTrackContext(int handle, const TrackRotation* transform,
                                                      const CMapper& mapper) override;
    // A corner or side handle moves its sides of the unrotated rectangle
    // (and, for kind 0, the opposite ones the other way); Shift on a corner
    // keeps the proportions.
    void TrackMove(Fixed x, Fixed y, CTrackContext& track) override;
    void TrackShowSize(CTrackContext& track) override;
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    // Writes the corners back in order; a rectangle dragged through itself
    // exchanges its corners' vertex links with them.
    void TrackComplete(CTrackContext& track) override;
    bool HasArea() const override;
    long double GetArea(const ScalePair& scale) const override;
    // The side lengths, whatever the rotation.
    long double GetWidthMeasure(const ScalePair& scale) const override;
    long double GetHeightMeasure(const ScalePair& scale) const override;
    long double GetMaxSizeMeasure(const ScalePair& scale) const override;
    // The perimeter.
    long double GetLengthMeasure(const ScalePair& scale) const override;
    const SizeFieldsDescriptor* GetSizeFieldsDescriptor() const override;
    // Width and height.
    void GetResizeInfo(ResizeInfo& info, int& handle) const override;
    // The new width and height about the corner opposite the handle (kind
    // 1) or about the centre (kind 0).
    void ApplyResizeInfo(const ResizeInfo& info, int handle) override;
    // A text's corner takes the rectangle's corner along with the text's
    // turn; only the linked corner moves, whatever the kind.
    void FollowLinkedVertex(IShapeViewServices* view, int vertex, CVQShape* other, int otherVertex) override;
    // Only corner handles take vertex links.
    void CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                          const CMapper& mapper) override;

    // Puts the corners back in order after a reflection or a mapping.
    void NormalizeCorners();
    // The destination made true to the source's aspect: the side that
    // changed relatively more drives the other (the height on a tie).
    static LongRect AspectTrueDestination(const LongRect& source, const LongRect& destination);
    // Whether the rotation is a whole number of quarter turns.
    bool IsQuarterTurned() const;
    // The side lengths of a set of corners in their frame unturned by the
    // rotation.
    static LongPoint SideLengths(const std::array<LongPoint, 4>& corners, Fixed rotation);

    std::int32_t m_kind = kCornerDrawn;
    std::array<LongPoint, 4> m_corners{};
};
