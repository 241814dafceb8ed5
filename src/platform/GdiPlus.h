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

#include <QFont>
#include <QImage>
#include <QString>

class CDC;
class CRgn;
class QPainter;
class QRect;

namespace Gdiplus {

enum class SmoothingMode { None, HighQuality };
enum class InterpolationMode { Default, HighQualityBicubic };
enum class CompositingMode { SourceOver, SourceCopy };

enum class LineCap { Flat, Square, Round };
enum class LineJoin { Miter, Bevel, Round };

// A pen of a colour with alpha and a width in pixels, with the shape of its
// line ends (both ends alike) and of its corners, for pens wider than a
// pixel.
struct Pen {
    ARGB color = 0xFF000000u;
    float width = 1.0f;
    LineCap lineCap = LineCap::Flat;
    LineJoin lineJoin = LineJoin::Miter;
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

// A rectangle with fractional corners: left, top, width, height.
struct RectF {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
};

// Figures of lines, arcs and Bézier curves with fractional coordinates,
// stroked or filled at once (a pixel's centre on whole coordinates).
// Lines, arcs and curves continue the open figure, joined to it by a line
// from its last point; an ellipse or a rectangle is a closed figure of its
// own.
class GraphicsPath {
public:
    GraphicsPath();
    ~GraphicsPath();
    GraphicsPath(const GraphicsPath&);
    GraphicsPath& operator=(const GraphicsPath&);

    // Closes the open figure with a line back to its start.
    void CloseFigure();
    void AddLine(POINTF from, POINTF to);
    // A cubic Bézier curve from start to end pulled by the two controls.
    void AddBezier(POINTF start, POINTF control1, POINTF control2, POINTF end);
    // Part of the ellipse in the rectangle, from startAngle through
    // sweepAngle degrees, clockwise on the screen from the positive x axis.
    void AddArc(const RectF& rect, float startAngle, float sweepAngle);
    void AddEllipse(const RectF& rect);
    void AddRectangle(const RectF& rect);
    bool IsEmpty() const;

    struct Data;
    std::unique_ptr<Data> m_data;
};

// A bitmap of 32-bit pixels with alpha.
class Bitmap {
public:
    Bitmap() = default;
    explicit Bitmap(QImage image);
    // A new bitmap of the size, transparent.
    Bitmap(int width, int height);
    int GetWidth() const { return m_image.width(); }
    int GetHeight() const { return m_image.height(); }
    // False for a bitmap that could not be made (GDI+'s status other than Ok).
    bool IsOk() const { return !m_image.isNull(); }
    const QImage& Image() const { return m_image; }
    QImage& Image() { return m_image; }

private:
    QImage m_image;
};

enum class FontStyle { Regular, Bold };

// A font by family name and em size in pixels; Windows faces are mapped to
// the installed ones as the GDI fonts are.
class Font {
public:
    Font(const char* family, float emPixels, FontStyle style = FontStyle::Regular);
    const QFont& GetFont() const { return m_font; }

private:
    QFont m_font;
};

enum class StringAlignment { Near, Center, Far };
enum class StringTrimming { None, Word, EllipsisCharacter };

struct StringFormat {
    StringAlignment alignment = StringAlignment::Near;
    StringAlignment lineAlignment = StringAlignment::Near;
    StringTrimming trimming = StringTrimming::None;
    // Lines are not broken at the layout rectangle's width.
    bool noWrap = false;
};

// A 5 x 5 matrix applied to (r, g, b, a, 1) row vectors, GDI+'s colour
// matrix: out[j] = sum over i of in[i] * m[i][j].
struct ColorMatrix {
    float m[5][5] = {};
};

// The bounds of the text laid out in the rectangle with the format: width
// and height are what it covers. A rectangle of width 0 does not wrap, one
// of height 0 has no bottom.
RectF MeasureString(const QString& text, const Font& font, const RectF& layout, const StringFormat* format);

// A picture of the program's resources as a new bitmap: the resource of
// the type ("IMAGE": the PNG pictures of the interface) and id. Null when
// there is no such resource or it does not decode.
std::unique_ptr<Bitmap> LoadBitmapFromResource(UINT id, const char* type);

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
    void DrawPath(const Pen& pen, const GraphicsPath& path);
    // Alternate rule.
    void FillPath(const Brush& brush, const GraphicsPath& path);
    // The source part of the image stretched onto the destination, at an
    // opacity from 0 to 255 (the alpha factor of a colour matrix).
    void DrawImage(const QImage& image, const RECT& destination, const RECT& source, int opacity = 255);
    // The whole bitmap stretched onto the destination, its colours through
    // the matrix when one is given.
    void DrawImage(const Bitmap& bitmap, const RECT& destination, const ColorMatrix* matrix = nullptr);
    // The text in the colour, laid out in the rectangle by the format and
    // clipped to it.
    void DrawString(const QString& text, const Font& font, const RectF& layout, const StringFormat* format,
                    ARGB color);

private:
    void applyBrush(const Brush& brush);
    // The part of the logical plane that can be painted (the DC's clip box).
    QRect visibleBox() const;

    CDC* m_dc;
    QPainter* m_painter;
};

} // namespace Gdiplus

// The loader serves the whole program.
using Gdiplus::LoadBitmapFromResource;
