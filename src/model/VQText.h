#pragma once
// CVQText: the text object, a body of styled text laid out inside a frame of
// four corners that may be turned. The corners are kept already rotated
// about corner 0 (left-top, right-top, right-bottom, left-bottom of the
// unrotated frame), so edge 0-1 gives the baseline direction and the width,
// edge 1-2 the height.
//
// Two modes, fixed at creation. An auto-resizing text (a click of the text
// tool) has a frame that always fits its lines, which break only at line
// breaks; dragging a corner scales the text. A fixed frame (a drag of the
// text tool, or text typed into a rectangle) keeps the size given to it,
// wraps its lines at word boundaries to its width and can align the text
// to its top, middle or bottom; dragging a handle changes only the frame.
//
// The frame holds a margin of 3 points on every side of the text.

#include "kernel/StyledText.h"
#include "model/VQFillShape.h"

#include <array>
#include <cstdint>

// The tracking record of a text: a copy of the four corners.
class CTextTrackContext : public CTrackContext {
public:
    CTextTrackContext(int handle, const TrackRotation* transform, const std::array<LongPoint, 4>& corners)
        : CTrackContext(handle, transform), m_corners(corners) {}

    std::array<LongPoint, 4> m_corners;
};

class CVQText : public CVQFillShape {
    DECLARE_SERIAL(CVQText)
public:
    enum Mode : std::int32_t {
        kAutoResize = 0,
        kFixedFrame = 1,
    };

    // The margin between the frame and the text, on every side.
    static constexpr Fixed kMargin = 0x30000;

    // The default text settings, four zero corners and an empty body.
    CVQText() = default;
    explicit CVQText(std::int32_t mode) : m_mode(mode) {}
    ~CVQText() override = default;

    // The fill shape's form, mode (int32), the four corners, the text
    // settings and the body.
    void Serialize(CArchive& ar) override;

    bool IsClosed() const override;
    // Never changes the pen's width; a colour pen recolours every character.
    bool SetPenModelMasked(const PenModel& pen, int mask) override;
    bool HasTextParams(int mask) const override;
    const TextParams& GetTextParams() const override;
    void SetTextParams(const TextParams& params) override;
    // Mask bit 1 gives every character the font (keeping its colour), 0x10
    // changes the body's case; the masked settings are kept; given a
    // context, an auto-resizing frame is fitted to the text again.
    void ApplyTextParams(const TextParams& params, int mask, CDrawContext* dc) override;
    int GetNumShapePoints() const override;
    // Corners 0 to 3; another index raises CInvalidArgException.
    LongPoint GetShapePoint(int index) const override;
    void SetShapePoint(int index, const LongPoint& point) override;
    // The corners, and for a fixed frame also the middles of its sides.
    int GetNumHandles() const override;
    LongPoint GetHandle(int index) const override;
    void Draw(CDrawContext& dc) const override;
    // A fixed frame also shows its frame dotted.
    void DrawHandles(CDrawContext& dc) const override;
    void DrawOutline(CDrawContext& dc) const override;
    // Anywhere inside the frame.
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    // The ratio scales the corners and every font height; a ratio of 1
    // changes nothing.
    void Scale(const ScalePair& scale, double factor) override;
    // An auto-resizing text mapped evenly scales with its fonts; everything
    // else only moves (and flips when the target is upside down).
    void MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement) override;
    // Text is never mirrored: it moves so that its centre is mirrored.
    void MirrorAboutLine(const LongPoint& a, const LongPoint& b) override;
    void Flip(bool vertical, const LongPoint* doubledCentre) override;
    void ResolvePaletteColors(const DrawingTables& doc, bool convertPatterns) override;
    std::unique_ptr<CTrackContext> CreateTrackContext(int handle, const TrackRotation* transform,
                                                      const CMapper& mapper) override;
    void TrackMove(Fixed x, Fixed y, CTrackContext& track) override;
    void TrackShowSize(CTrackContext& track) override;
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    void TrackComplete(CTrackContext& track) override;
    // Texts add nothing to the report totals of sizes.
    long double GetWidthMeasure(const ScalePair& scale) const override;
    long double GetHeightMeasure(const ScalePair& scale) const override;
    long double GetMaxSizeMeasure(const ScalePair& scale) const override;
    long double GetLengthMeasure(const ScalePair& scale) const override;
    long double GetExtentWidth(const ScalePair& scale) const override;
    long double GetExtentHeight(const ScalePair& scale) const override;
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitText(*this))
            CVQFillShape::Accept(visitor);
    }
    // Following a rectangle's corner, the text takes the rectangle's turn.
    void FollowLinkedVertex(IShapeViewServices* view, int vertex, CVQShape* other, int otherVertex) override;
    // An auto-resizing text takes no vertex links.
    void CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                          const CMapper& mapper) override;

    // Fits an auto-resizing frame to the text measured in the context's
    // pixels: corner 0 stays, the others follow the measured size plus the
    // margins, turned about corner 0.
    void FitFrame(CDrawContext& dc);
    // Fits the frame measuring at actual size on the view's window.
    void FitFrameAtActualSize(IShapeViewServices& view);

    std::int32_t GetMode() const { return m_mode; }
    bool IsAutoResizing() const { return m_mode != kFixedFrame; }
    CStyledText& GetBody() { return m_body; }
    const CStyledText& GetBody() const { return m_body; }

    TextParams m_textParams;
    std::array<LongPoint, 4> m_corners{};

private:
    std::int32_t m_mode = kAutoResize;
    CStyledText m_body;
};
