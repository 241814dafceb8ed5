#pragma once
// The GDI+ services the drawing code uses beside GDI: painting on a device
// context with colours that carry alpha, antialiased shapes, gradient
// brushes, regions made from fractional polygons, and images drawn stretched
// at an opacity. A Graphics is made on a CDC for one operation and works in
// the DC's logical coordinates within its clip, as GDI+ does on an HDC; its
// own clip and settings end with it.

#include "platform/Gdi.h"

#include <memory>
#include <vector>

class CDC;
class CRgn;
class QImage;
class QPainter;

namespace Gdiplus {

enum class SmoothingMode { None, HighQuality };
enum class InterpolationMode { Default, HighQualityBicubic };
enum class CompositingMode { SourceOver, SourceCopy };
enum class WrapMode { Tile, Clamp };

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

// Interpolation colours: colours at positions from 0 to 1 along a gradient.
struct InterpolationColors {
    std::vector<ARGB> colors;
    std::vector<float> positions;
};

// Colours between two points, constant across the line between them; beyond
// the points the gradient repeats (Tile) or keeps its end colours (Clamp).
class LinearGradientBrush : public Brush {
public:
    LinearGradientBrush(POINT from, POINT to, ARGB fromColor, ARGB toColor);
    void SetWrapMode(WrapMode mode) { m_wrap = mode; }
    // Replaces the two colours; false unless the arrays hold at least two
    // entries starting at 0 and ending at 1.
    bool SetInterpolationColors(const ARGB* colors, const float* positions, int count);

    POINT m_from;
    POINT m_to;
    WrapMode m_wrap = WrapMode::Tile;
    InterpolationColors m_colors;
};

// The gradient of an ellipse's inside: the surround colour on its outline,
// the centre colour at the centre point; with interpolation colours,
// position 0 lies on the outline and 1 at the centre. Nothing is painted
// outside the ellipse.
class PathGradientBrush : public Brush {
public:
    // The ellipse in the rectangle x, y, width, height.
    PathGradientBrush(int x, int y, int width, int height);
    void SetCenterPoint(POINT centre) { m_centre = centre; }
    void SetCenterColor(ARGB color) { m_centreColor = color; }
    void SetSurroundColor(ARGB color) { m_surroundColor = color; }
    bool SetInterpolationColors(const ARGB* colors, const float* positions, int count);

    RECT m_ellipse;
    POINT m_centre;
    ARGB m_centreColor = 0xFFFFFFFFu;
    ARGB m_surroundColor = 0xFFFFFFFFu;
    InterpolationColors m_colors;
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
    // The smallest whole-pixel rectangle that holds it (x, y, width, height
    // as RECT left, top, right, bottom).
    RECT GetBounds() const;
    bool IsEmpty() const;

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

    CDC* m_dc;
    QPainter* m_painter;
};

} // namespace Gdiplus
