#pragma once
// The GDI+ services the drawing code uses beside GDI: painting on a device
// context with colours that carry alpha, antialiased shapes, regions made
// from fractional polygons, and images drawn stretched at an opacity. (The
// gradient brushes are the device context's own gradient fills.) A Graphics is made on a CDC for one operation and works in
// the DC's logical coordinates within its clip, as GDI+ does on an HDC; its
// own clip and settings end with it.

#include "platform/Gdi.h"

#include <memory>
#include <vector>

class CDC;
class CRgn;
class QImage;
class QPainter;
class QRect;

namespace Gdiplus {

enum class SmoothingMode { None, HighQuality };
enum class InterpolationMode { Default, HighQualityBicubic };
enum class CompositingMode { SourceOver, SourceCopy };

// A pen of a colour with alpha and a width in pixels.
struct Pen {
    ARGB color = 0xFF000000u;
    float width = 1.0f;
};

class Brush {
public:
    virtual ~Brush() = default;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(ARGB color) : m_color(color) {}
    ARGB GetColor() const { return m_color; }

private:
    ARGB m_color;
};

// An area: a GDI region's pixels, or a polygon with fractional corners
// under the alternate rule.
class Region {
public:
    Region();
    ~Region();
    Region(const Region&);
    Region& operator=(const Region&);
    // The region's area as it is now (GDI+'s region from an HRGN); an empty
    // region for a CRgn without a handle.
    static Region FromRgn(const CRgn* region);
    static Region FromPolygon(const POINTF* points, int count);
    // The polygons (count corners each) as one area under the alternate
    // rule: for polygons that do not overlap, the pixels of filling each.
    static Region FromPolygons(const POINTF* points, int polygons, int count);
    // The smallest whole-pixel rectangle that holds it (x, y, width, height
    // as RECT left, top, right, bottom).
    RECT GetBounds() const;
    bool IsEmpty() const;
    // The area as a GDI region (logical coordinates).
    bool ToRgn(CRgn& out) const;

    struct Data;
    std::shared_ptr<Data> m_data;
};

class Graphics {
public:
    explicit Graphics(CDC* dc);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    bool IsValid() const { return m_painter != nullptr; }

    void SetSmoothingMode(SmoothingMode mode);
    void SetInterpolationMode(InterpolationMode mode);
    void SetCompositingMode(CompositingMode mode);

    // The clip becomes its intersection with the area.
    void IntersectClip(const Region& region);
    void IntersectClip(const RECT& rect);

    void FillRegion(const Brush& brush, const Region& region);
    void FillRectangle(const Brush& brush, int x, int y, int width, int height);
    void FillEllipse(const Brush& brush, int x, int y, int width, int height);
    // Alternate rule.
    void FillPolygon(const Brush& brush, const POINT* points, int count);
    void DrawPolygon(const Pen& pen, const POINT* points, int count);
    void DrawLine(const Pen& pen, POINT from, POINT to);
    void DrawLines(const Pen& pen, const POINT* points, int count);
    void DrawEllipse(const Pen& pen, int x, int y, int width, int height);
    // The source part of the image stretched onto the destination, at an
    // opacity from 0 to 255 (the alpha factor of a colour matrix).
    void DrawImage(const QImage& image, const RECT& destination, const RECT& source, int opacity = 255);

private:
    void applyBrush(const Brush& brush);
    // The part of the logical plane that can be painted (the DC's clip box).
    QRect visibleBox() const;

    CDC* m_dc;
    QPainter* m_painter;
};

} // namespace Gdiplus
