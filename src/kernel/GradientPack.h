#pragma once
// A gradient fill: linear or radial, a list of colour stops, an angle for
// linear gradients and a centre for radial ones. The document keeps a table
// of them; pens and fills name one through the document's item list, and the
// drawing context fills shapes with it at the pen's or fill's opacity.

#include "platform/Gdi.h"
#include "platform/Win32.h"

#include <bit>
#include <cstdint>
#include <vector>

class CArchive;
class CDC;
class CFile;

class CGradientPack {
public:
    // Linear, without stops, angle 0, centre (0, 0). (Made and gone inline:
    // the document holds thousands of these.)
    CGradientPack() : m_bRadial(false), m_angle(0.0), m_centerX(0.0), m_centerY(0.0) {}
    CGradientPack(const CGradientPack& other);
    CGradientPack& operator=(const CGradientPack& other);
    virtual ~CGradientPack() = default;

    // The same kind, angles within half a degree, centres within 0.001,
    // the same number of positions and of colours, positions within 0.001
    // and identical colours.
    bool IsEqual(const CGradientPack& other) const;
    // Back to the new gradient: no stops, linear, angle 0, centre (0, 0).
    void Empty();
    // Whether it is the new gradient, with no storage kept for stops.
    bool IsEmpty() const
    {
        return !m_bRadial && m_positions.capacity() == 0 && m_colors.capacity() == 0 &&
               std::bit_cast<std::uint64_t>(m_angle) == 0 && std::bit_cast<std::uint64_t>(m_centerX) == 0 &&
               std::bit_cast<std::uint64_t>(m_centerY) == 0;
    }

    // The stops that can be used: the smaller of the two arrays.
    int StopCount() const;

    // The form inside the program's own .s55 drawings: as the archive form
    // but with the radial flag in one byte. ReadFrom answers false, and
    // leaves the gradient as it was, when the data stops short or holds a
    // negative stop count.
    void WriteTo(CFile& stream) const;
    bool ReadFrom(CFile& stream);

    // The interpolation colours both fills hand to their brushes: from
    // position 0 in the first stop's colour to position 1 in the last one's,
    // with the stops in between; a stop exactly at 0 first or exactly at 1
    // last is not repeated. Empty without stops.
    std::vector<GradientStop> InterpolationStops(int opacity) const;
    // The same as separate arrays, colours as COLORREF.
    void InterpolationArrays(std::vector<float>& positions, std::vector<COLORREF>& colors) const;

    // Fills the pixel rectangle at opacity 0-255 by the gradient's kind: a
    // radial fill, or a linear one at the stored angle. The device context's
    // clip limits the paint to the shape. A gradient without stops paints
    // nothing.
    void FillRect(CDC& dc, const RECT& rect, int opacity) const;
    void FillRectOnDC(CDC* dc, const RECT& rect, int opacity) const;
    // A linear fill at the given angle, whatever the gradient's own kind and
    // angle. Only the low 8 bits of the opacity count.
    void FillLinear(CDC& dc, const RECT& rect, double angle, int opacity) const;
    void FillLinearOnDC(CDC* dc, const RECT& rect, double angle, int opacity) const;
    // A radial fill around the stored centre; the opacity is clamped to 0-255.
    void FillRadial(CDC& dc, const RECT& rect, int opacity) const;

    // A 32 x 32 colour bitmap, white, then filled with the gradient: the
    // swatch of the fill and pen menus. The caller owns it.
    HGDIOBJ CreateBitmap(int opacity) const;

    // Where a linear fill of the rectangle at that angle puts its brush: the
    // start (stop 0) and end (stop 1) points on the edges of the rectangle
    // grown by a pixel, the colour constant across the line between them,
    // and the rectangle painted (the given one extended to hold both points).
    // The stored angle 0 runs from top to bottom, 90 from right to left, 180
    // from bottom to top, 270 from left to right.
    struct LinearGeometry {
        POINT start;
        POINT end;
        RECT painted;
    };
    static LinearGeometry LinearFillGeometry(const RECT& rect, double angle);

    // Where a radial fill of the rectangle puts its circle: around the
    // centre point, out to the rectangle's farthest corner and 5 % beyond.
    // The last stop lies at the circle's centre, stop 0 on the circle.
    struct RadialGeometry {
        RECT circle;     // the circle's bounding square
        POINT centre;
    };
    RadialGeometry RadialFillGeometry(const RECT& rect) const;

    bool m_bRadial;
    std::vector<double> m_positions;   // 0 to 1, ascending
    std::vector<COLORREF> m_colors;    // 0x00BBGGRR, one per position
    double m_angle;                    // linear: the direction in degrees
    double m_centerX;                  // radial: offset from the middle, in widths
    double m_centerY;                  // radial: offset from the middle, in heights
};

// Radial (int32, 0 or 1; any other non-zero value reads as radial), the stop
// count (int32), per stop its position (double) and colour (int32), then the
// angle and the centre's x and y (doubles). Reading refuses a negative stop
// count and one that the remaining bytes cannot hold (genericException and
// endOfFile); the gradient changes only on success.
CArchive& operator<<(CArchive& ar, const CGradientPack& gradient);
CArchive& operator>>(CArchive& ar, CGradientPack& gradient);
