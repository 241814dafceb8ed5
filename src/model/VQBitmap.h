#pragma once
// CVQBitmap: a placed raster image. A device-independent bitmap of the
// bitmap table is shown stretched over the destination rectangle of the
// drawing; the source rectangle says which of its pixels are shown. The fill
// paints the rectangle behind the image.
//
// A bitmap is never drawn turned: it has no shape points, so a rotation
// turns only its rotation value and datum, and mirroring moves it without
// mirroring it; a flip mirrors the pixels themselves. Handle drags resize it
// (in proportion with Shift) and, with Shift and Alt, crop it: the dragged
// side cannot pass the edge of the whole image as it is shown, and the
// source rectangle follows so that the pixels keep their place and scale.

#include "model/VQFillShape.h"
#include "platform/BitmapTable.h"

class Dib;

// The tracking record of a bitmap: a copy of the destination rectangle and
// whether the drag crops.
class CBitmapTrackContext : public CTrackContext {
public:
    CBitmapTrackContext(int handle, const TrackRotation* transform, const LongRect& rect, const CMapper* mapper)
        : CTrackContext(handle, transform), m_rect(rect), m_pMapper(mapper) {}

    BYTE m_crop = 0;
    LongRect m_rect;
    // The mapper the record was made with, for cropping when no view is set.
    const CMapper* m_pMapper;
};

class CVQBitmap : public CVQFillShape {
    DECLARE_SERIAL(CVQBitmap)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitBitmap(*this))
            CVQFillShape::Accept(visitor);
    }
    // No image and a zero source rectangle, until an archive fills them.
    CVQBitmap() = default;
    // Takes the image; the fill becomes palette colour 0 behind it.
    CVQBitmap(const RECT& source, const LongRect& destination, DibHandle image);
    // Frees the image.
    ~CVQBitmap() override;

    // The fill shape's form, then the source rectangle (four int32), the
    // destination rectangle (four int32) and the image's bitmap block.
    void Serialize(CArchive& ar) override;

    // The middle of the destination rectangle.
    LongPoint GetCenterPoint() const override;
    // The destination rectangle.
    LongRect CalcExtents() const override;
    // Always: the whole rectangle hits, with a fill or without.
    bool IsFilled() const override;
    // The left-top corner of the destination rectangle, whatever the index;
    // the bitmap has no shape points of its own.
    LongPoint GetShapePoint(int index) const override;
    // The corners, then the middles of the top, right, bottom and left sides.
    int GetNumHandles() const override;
    LongPoint GetHandle(int index) const override;
    // The fill behind the image, then the image; no outline.
    void Draw(CDrawContext& dc) const override;
    void DrawOutline(CDrawContext& dc) const override;
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    void MoveBy(const LongPoint& offset) override;
    // The rectangle by the ratio, then by the factor.
    void Scale(const ScalePair& scale, double factor) override;
    // The rectangle's corners are mapped and put in order again: a mirrored
    // target does not mirror the image.
    void MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement) override;
    // Moves the bitmap to the mirror place of its centre.
    void MirrorAboutLine(const LongPoint& a, const LongPoint& b) override;
    // Mirrors the pixels; with a centre the rectangle is mirrored about it
    // too, otherwise it stays where it is.
    void Flip(bool vertical, const LongPoint* doubledCentre) override;
    std::unique_ptr<CTrackContext> CreateTrackContext(int handle, const TrackRotation* transform,
                                                      const CMapper& mapper) override;
    void TrackMove(Fixed x, Fixed y, CTrackContext& track) override;
    void TrackShowSize(CTrackContext& track) override;
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    // Writes the rectangle back; a crop moves the source rectangle with it.
    void TrackComplete(CTrackContext& track) override;
    // The rectangle's sides: a bitmap never turns.
    long double GetWidthMeasure(const ScalePair& scale) const override;
    long double GetHeightMeasure(const ScalePair& scale) const override;
    // A bitmap's handles take no vertex links.
    void CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                          const CMapper& mapper) override;

    DibHandle GetImage() const { return m_image; }
    // The image's bitmap, or null when there is none.
    const Dib* GetDib() const;

    LongRect m_destination;
    RECT m_source{0, 0, 0, 0};

private:
    DibHandle m_image = kNoDib;   // owned
};
