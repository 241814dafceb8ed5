// The DXF entities of dimensions and their labels: the dimension lines,
// witness lines, leaders and marks as LINE, ARC and mark entities, the
// label texts as TEXT entities and a framed label's box as lines.

#include "formats/dxf/DxfOutput.h"

#include "kernel/DimFormat.h"
#include "kernel/DimStandard.h"
#include "dims/VQAngularDim.h"
#include "dims/VQAssocDim.h"
#include "model/VQDimStr.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "model/VQArcShape.h"
#include "model/VQLineShape.h"
#include "platform/DC.h"
#include "platform/File.h"
#include "platform/Font.h"
#include "render/EndMarks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Font heights are pixels of a 96-dpi screen; DXF text heights are points.
constexpr int kScreenPixelsPerInch = 96;

LongPoint Midpoint(const LongPoint& a, const LongPoint& b)
{
    return LongPoint{Fixed((std::int64_t(a.x) + b.x) / 2), Fixed((std::int64_t(a.y) + b.y) / 2)};
}

Fixed PixelsToFixed(LONG pixels)
{
    return IntToFixed(std::clamp<LONG>(pixels, -32767, 32767));
}

// The four sides of a label's box, with the label's pen.
void WriteDXFFrame(const DxfContext& c, const CVQDimStr& label)
{
    for (size_t i = 0; i < 4; ++i)
        WriteDXFLine(c, label.GetPenModel(), label.m_corners[i], label.m_corners[(i + 1) % 4]);
}

// The length of the lines that carry marks placed outside the dimension
// line, in drawing units: the standard's length at the document's resolution.
Fixed OutsideLength(const DimStandard& standard, int resolution)
{
    const double v = std::round(standard.m_outsideLineLength * double(resolution));
    return Fixed(std::clamp(v, -2147483647.0, 2147483647.0));
}

} // namespace

// ---- labels ------------------------------------------------------------------------------

void CVQDimStr::WriteDXF(CFile& out, const CString& layerName, const LongRect& page, double divisor,
                         int zoomShift, int resolution, const CPalette& palette) const
{
    const DxfContext c{out, layerName, page, divisor, zoomShift, resolution, palette};
    LOGFONTA font = m_font;
    font.lfHeight = MulDiv(font.lfHeight, 72, kScreenPixelsPerInch);
    CFont textFont;
    textFont.CreateFontIndirect(&font);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&textFont);

    const Fixed direction = VectorToFixedAngle(m_corners[1] - m_corners[0]);
    const LongPoint left = Midpoint(m_corners[0], m_corners[3]);
    const LongPoint right = Midpoint(m_corners[1], m_corners[2]);
    const LongPoint top = Midpoint(m_corners[0], m_corners[1]);
    const LongPoint bottom = Midpoint(m_corners[2], m_corners[3]);
    const Fixed three = IntToFixed(3);
    const double height = std::abs(double(font.lfHeight)) / divisor;
    const int colour = GetDXFColorIndex(m_pen.m_kind, m_pen.m_value, palette);

    enum Which { kValue, kTolerance1, kTolerance2 };
    auto write = [&](const CString& text, Which which) {
        if (text.empty())
            return;
        SIZE size{};
        dc.GetTextExtentPoint32(text.data(), int(text.size()), &size);
        const Fixed w = PixelsToFixed(size.cx);
        const Fixed h = PixelsToFixed(size.cy);
        LongPoint edge;
        LongPoint offset;
        switch (which) {
        case kValue:
            edge = left;
            offset = {three, -h / 2};
            break;
        case kTolerance1:
            if (m_tolerance2.empty()) {
                edge = right;
                offset = {-three, -h / 2};
            } else if (m_value.empty()) {
                edge = top;
                offset = {w / 2, three};
            } else {
                edge = right;
                offset = {-three, -h};
            }
            break;
        case kTolerance2:
            if (m_value.empty()) {
                edge = bottom;
                offset = {w / 2, -three};
            } else {
                edge = right;
                offset = {-three, h};
            }
            break;
        }
        const LongPoint p = edge + RotateVector(offset, direction);
        double x = p.x;
        double y = p.y;
        if (which != kValue)
            x -= w;
        if (which == kTolerance2)
            y -= h;
        DxfString(out, 0, GetDxfName(616, 4));
        DxfString(out, 8, layerName);
        DxfInt3(out, 62, colour);
        WriteDXFCoordinates(c, 10, DxfPoint(x, y));
        DxfReal(out, 40, height);
        DxfString(out, 1, text);
        if (m_rotation != 0)
            DxfReal(out, 50, m_rotation / 65536.0);
        DxfInt3(out, 72, 5);
        WriteDXFCoordinates(c, 11, DxfPoint(x + w, y));
    };
    write(m_value, kValue);
    write(m_tolerance1, kTolerance1);
    write(m_tolerance2, kTolerance2);
}

// ---- dimensions --------------------------------------------------------------------------

void CVQAssocDim::WriteDXF(CFile& out, const CString& layerName, const LongRect& page, double divisor,
                           int zoomShift, int resolution, const CPalette& palette) const
{
    if (!m_pDimStr)
        return;
    const DxfContext c{out, layerName, page, divisor, zoomShift, resolution, palette};
    if (m_format.m_textFramed)
        WriteDXFFrame(c, *m_pDimStr);
    m_pDimStr->WriteDXF(out, layerName, page, divisor, zoomShift, resolution, palette);
}

void CVQLineDim::WriteDXF(CFile& out, const CString& layerName, const LongRect& page, double divisor,
                          int zoomShift, int resolution, const CPalette& palette) const
{
    const DxfContext c{out, layerName, page, divisor, zoomShift, resolution, palette};
    const LineDimGeometry& g = m_geometry;
    const PenModel pen = m_pen;
    Fixed extension = 0;
    int outside = 0;
    if (!m_format.m_arrowsInside) {
        extension = OutsideLength(m_standard, resolution);
        outside = kMarkReversed;
    } else {
        WriteDXFTreatedLine(c, pen, g.m_dimStart, g.m_dimEnd, m_startMark, m_endMark);
    }
    // The witness lines go out whether or not they are shown.
    if (!(g.m_witness1Start == g.m_witness1End))
        WriteDXFLine(c, pen, g.m_witness1Start, g.m_witness1End);
    if (!(g.m_witness2Start == g.m_witness2End))
        WriteDXFLine(c, pen, g.m_witness2Start, g.m_witness2End);
    if (!(g.m_dimEnd == g.m_extensionEnd))
        WriteDXFLine(c, pen, g.m_dimEnd, g.m_extensionEnd);
    if (!(g.m_extensionEnd == g.m_leaderEnd))
        WriteDXFLine(c, pen, g.m_extensionEnd, g.m_leaderEnd);
    if (m_startMark)
        WriteDXFEndMarks(c, g.m_dimStart, g.m_dimEnd, m_startMark, kMarkAtStart | outside, pen, extension);
    if (m_endMark)
        WriteDXFEndMarks(c, g.m_dimStart, g.m_dimEnd, m_endMark, kMarkAtEnd | outside, pen, extension);
    CVQAssocDim::WriteDXF(out, layerName, page, divisor, zoomShift, resolution, palette);
}

void CVQRadialDim::WriteDXF(CFile& out, const CString& layerName, const LongRect& page, double divisor,
                            int zoomShift, int resolution, const CPalette& palette) const
{
    const DxfContext c{out, layerName, page, divisor, zoomShift, resolution, palette};
    const RadialDimGeometry& g = m_geometry;
    const PenModel pen = m_pen;
    // A radius has its mark at the arc only.
    const int startMark = IsDiameter() ? m_startMark : 0;
    Fixed extension = 0;
    int outside = 0;
    if (!m_format.m_arrowsInside) {
        extension = OutsideLength(m_standard, resolution);
        outside = kMarkReversed;
    } else {
        WriteDXFTreatedLine(c, pen, g.m_dimStart, g.m_dimEnd, startMark, m_endMark);
    }
    if (!(g.m_dimEnd == g.m_extensionEnd))
        WriteDXFLine(c, pen, g.m_dimEnd, g.m_extensionEnd);
    if (!(g.m_extensionEnd == g.m_leaderEnd))
        WriteDXFLine(c, pen, g.m_extensionEnd, g.m_leaderEnd);
    if (startMark)
        WriteDXFEndMarks(c, g.m_dimStart, g.m_dimEnd, startMark, kMarkAtStart | outside, pen, extension);
    if (m_endMark)
        WriteDXFEndMarks(c, g.m_dimStart, g.m_dimEnd, m_endMark, kMarkAtEnd | outside, pen, extension);
    CVQAssocDim::WriteDXF(out, layerName, page, divisor, zoomShift, resolution, palette);
}

void CVQAngularDim::WriteDXF(CFile& out, const CString& layerName, const LongRect& page, double divisor,
                             int zoomShift, int resolution, const CPalette& palette) const
{
    const DxfContext c{out, layerName, page, divisor, zoomShift, resolution, palette};
    const AngularDimGeometry& g = m_geometry;
    constexpr Fixed kQuarterTurn = 0x5A0000;
    // The marks point along the arc's tangents at its two ends.
    if (m_startMark)
        WriteDXFEndMarks(c, g.m_dimStart, RotatePointAbout(g.m_vertex, kQuarterTurn, g.m_dimStart), m_startMark,
                         kMarkAtStart, m_pen, 0);
    if (m_endMark)
        WriteDXFEndMarks(c, g.m_dimEnd, RotatePointAbout(g.m_vertex, -kQuarterTurn, g.m_dimEnd), m_endMark,
                         kMarkAtStart, m_pen, 0);
    auto line = [&](const LongPoint& a, const LongPoint& b) {
        if (a == b)
            return;
        CVQLineShape piece(a, b, 0);
        piece.SetPenModel(m_pen);
        piece.WriteDXF(out, layerName, page, divisor, zoomShift, resolution, palette);
    };
    line(g.m_witness1Start, g.m_witness1End);
    line(g.m_witness2Start, g.m_witness2End);
    CVQAssocDim::WriteDXF(out, layerName, page, divisor, zoomShift, resolution, palette);
    auto arc = [&](const LongPoint& start, const LongPoint& end) {
        CVQArcShape piece(CVQArcShape::kRadial);
        piece.SetShapePoint(0, g.m_vertex);
        piece.SetShapePoint(1, start);
        piece.SetShapePoint(2, end);
        piece.m_direction = g.m_direction;
        piece.SetPenModel(m_pen);
        FillModel none;
        none.m_kind = 0;
        piece.SetFillModel(none);
        piece.WriteDXF(out, layerName, page, divisor, zoomShift, resolution, palette);
    };
    arc(g.m_dimStart, g.m_dimEnd);
    if (!(g.m_extensionEnd == g.m_dimEnd))
        arc(g.m_dimEnd, g.m_extensionEnd);
}
