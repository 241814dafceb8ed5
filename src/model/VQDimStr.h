#pragma once
// CVQDimStr: the text object that shows a measurement: a value text with up
// to two tolerance texts, laid out in a box that can be rotated, framed,
// filled and placed on any side of its anchor. Every associative dimension
// has one; area labels (CVQArea) are the same object showing an area.
//
// The pen gives the text colour, the fill the box's background. The anchor
// is the only shape point; the box corners follow from the anchor, the laid
// out size, the alignment and the rotation.

#include "model/VQFillShape.h"
#include "platform/Font.h"
#include "platform/Rgn.h"

#include <array>

class CVQDimStr : public CVQFillShape {
    DECLARE_SERIAL(CVQDimStr)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitDimStr(*this))
            CVQFillShape::Accept(visitor);
    }
    // Where the box lies relative to the anchor.
    enum Alignment : std::int32_t {
        kAlignCentred = 0,
        kAlignRight = 1,    // left edge at the anchor
        kAlignLeft = 2,     // right edge at the anchor
        kAlignBelow = 3,    // top edge at the anchor
        kAlignAbove = 4,    // bottom edge at the anchor
    };

    // What the archive builds before it reads the members: attached, no owner.
    CVQDimStr();
    // Empty texts, zero geometry, the dimension font ("MS PGothic" at 16
    // pixels in the Japanese character set).
    CVQDimStr(bool attached, CVQShape* owner);
    ~CVQDimStr() override = default;

    // The fill shape's part, the three texts, anchor, size, alignment
    // (int32), the four corners, the font's 60 bytes, the attached byte and
    // the owner as a reference.
    void Serialize(CArchive& ar) override;

    // Stores the texts, lays them out through the context and recomputes the
    // corners. A context that carries a dimension standard lays the
    // tolerances out by it.
    void SetTexts(CDrawContext& dc, const CString& value, const CString& tolerance1, const CString& tolerance2);
    void GetTexts(CString& value, CString& tolerance1, CString& tolerance2) const;
    // The size of the box for the texts in the label's font.
    void Layout(CDrawContext& dc);
    // The corners from anchor, size, alignment and rotation.
    void UpdateCorners();
    // The corners UpdateCorners would set; a label read from a file may hold
    // others, which a move by the anchor would not give back.
    std::array<LongPoint, 4> CornersFromAnchor() const;
    // The box as a region for the dimensions to keep their lines out of;
    // null when the label paints its own background (a fill of any kind).
    std::unique_ptr<CRgn> CreateTextRegion(CDrawContext& dc) const;

    // ---- the shape's operations
    // The bounding rectangle of the corners.
    LongRect CalcExtents() const override;
    // The font part only.
    bool HasTextParams(int mask) const override;
    // A shared record of default settings with the label's font; callers copy it.
    const TextParams& GetTextParams() const override;
    void ApplyTextParams(const TextParams& params, int mask, CDrawContext* dc) override;
    int GetNumShapePoints() const override;
    LongPoint GetShapePoint(int index) const override;
    // Any index moves the anchor.
    void SetShapePoint(int index, const LongPoint& point) override;
    // A label has no handles of its own.
    int GetNumHandles() const override;
    void Draw(CDrawContext& dc) const override;
    // A handle at each corner.
    void DrawHandles(CDrawContext& dc) const override;
    // The box, from corner 3 round.
    void DrawOutline(CDrawContext& dc) const override;
    void DrawPathForFill(CDrawContext& dc) const override;
    // The box's region, or within five pixels of a corner.
    bool HitTestFill(const POINT& point, const CMapper& mapper) const override;
    // Mirrors, then turns a label that would read upside down by half a turn.
    void MirrorAboutLine(const LongPoint& a, const LongPoint& b) override;
    // Only the whole label (handle -1) is tracked, as a moved copy of the
    // corners; none under a rotation (handle -2).
    std::unique_ptr<CTrackContext> CreateTrackContext(int handle, const TrackRotation* transform,
                                                      const CMapper& mapper) override;
    void TrackMove(Fixed x, Fixed y, CTrackContext& track) override;
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    // The moved corners become the corners; the anchor stays.
    void TrackComplete(CTrackContext& track) override;
    // The owner while attached: a label is selected with its shape.
    CVQShape* GetShownAreaLabel() const override;
    void CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                          const CMapper& mapper) override;

    CString m_value;
    CString m_tolerance1;
    CString m_tolerance2;
    std::int32_t m_alignment = kAlignCentred;
    LongPoint m_anchor;
    LongPoint m_size;                      // width and height in drawing units
    std::array<LongPoint, 4> m_corners{};  // LongRect::GetCorner order, rotated
    LOGFONTA m_font;
    BOOL m_attached = 1;                   // belongs to an owner
    CVQShape* m_pOwner = nullptr;          // not owned

protected:
    // The box's outline from the corner `first` round to it again.
    void TraceBox(CDrawContext& dc, const std::array<LongPoint, 4>& corners, int first) const;
    // Text settings of the default record with the label's font.
    TextParams FontParams() const;
};
