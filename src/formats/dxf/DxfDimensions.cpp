// The DXF entities of dimensions and their labels: the dimension lines,
// witness lines, leaders and marks as LINE, ARC and mark entities, the
// label texts as TEXT entities and a framed label's box as lines.

#include "formats/dxf/DxfShapeWriter.h"

#include "kernel/DimFormat.h"
#include "kernel/DimStandard.h"
#include "dims/VQAngularDim.h"
#include "dims/VQAssocDim.h"
#include "model/VQDimStr.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "formats/dxf/DxfOutput.h"
#include "model/VQArcShape.h"
#include "model/VQLineShape.h"
#include "platform/CodePage.h"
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

// The sum is taken in 64 bits because two far-out coordinates can together exceed 32 bits. The
// halving truncates towards zero, so 3 and 4 give 3, and -3 and -4 give -3.
LongPoint Midpoint(const LongPoint& a, const LongPoint& b)
{
    return LongPoint{Fixed((std::int64_t(a.x) + b.x) / 2), Fixed((std::int64_t(a.y) + b.y) / 2)};
}

// Fixed carries 16 fraction bits here, so 32767 is the largest whole number that fits: 32767 *
// 65536 = 2147418112. One pixel more would overflow, hence the clamp before the conversion.
Fixed PixelsToFixed(LONG pixels)
{
    return IntToFixed(std::clamp<LONG>(pixels, -32767, 32767));
}

// The four sides of a label's box, with the label's pen.
void WriteDXFFrame(const DxfContext& c, const CVQDimStr& label)
{
    // The modulo closes the box: the last side runs from corner 3 back to corner 0.
    for (size_t i = 0; i < 4; ++i)
        WriteDXFLine(c, label.GetPenModel(), label.m_corners[i], label.m_corners[(i + 1) % 4]);
}

// The length of the lines that carry marks placed outside the dimension
// line, in drawing units: the standard's length at the document's resolution.
Fixed OutsideLength(const DimStandard& standard, int resolution)
{
    // The product stays a double until it has been clamped, since converting an out-of-range
    // double to an integer is undefined. A length of 0.25 at a resolution of 1000 gives 250.
    const double v = std::round(standard.m_outsideLineLength * double(resolution));
    return Fixed(std::clamp(v, -2147483647.0, 2147483647.0));
}

} // namespace

// ---- labels ------------------------------------------------------------------------------

void WriteDXFObject(const DxfContext& c, const CVQDimStr& label)
{
    // The copy is rescaled before the font is created, so the texts are measured at the same size
    // that is written as their height. A height of -16 pixels becomes -12 points; the sign is
    // dropped further down.
    LOGFONTA font = label.m_font;
    font.lfHeight = MulDiv(font.lfHeight, 72, kScreenPixelsPerInch);
    CFont textFont;
    textFont.CreateFontIndirect(&font);
    // Declared after textFont, so it is destroyed first and the font outlives the device context
    // it is selected into.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&textFont);

    // The corners go round the box: 0 to 1 is the top edge, 1 to 2 the right, 2 to 3 the bottom
    // and 3 to 0 the left. Edge 0 to 1 gives the label's direction, by which the offsets below are
    // turned.
    const Fixed direction = VectorToFixedAngle(label.m_corners[1] - label.m_corners[0]);
    const LongPoint left = Midpoint(label.m_corners[0], label.m_corners[3]);
    const LongPoint right = Midpoint(label.m_corners[1], label.m_corners[2]);
    const LongPoint top = Midpoint(label.m_corners[0], label.m_corners[1]);
    const LongPoint bottom = Midpoint(label.m_corners[2], label.m_corners[3]);
    const Fixed three = IntToFixed(3);
    const double height = std::abs(double(font.lfHeight)) / c.divisor;
    const int colour = GetDXFColorIndex(label.m_pen.m_kind, label.m_pen.m_value, c.palette);

    // The label's strings are made and drawn in the system code page.
    const int textCodePage = CodePage::System();
    enum Which { kValue, kTolerance1, kTolerance2 };
    // Writes one of the label's strings as a TEXT entity, and nothing for an empty string. The
    // place depends on which of the other strings are present: the value sits at the left edge,
    // tolerances at the right edge, or at the top and bottom edges when there is no value to stand
    // beside.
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
            // A lone tolerance is centred on the right edge's middle. With a second one, the two
            // share that middle, one on each side of it.
            if (label.m_tolerance2.empty()) {
                edge = right;
                offset = {-three, -h / 2};
            } else if (label.m_value.empty()) {
                edge = top;
                offset = {w / 2, three};
            } else {
                edge = right;
                offset = {-three, -h};
            }
            break;
        case kTolerance2:
            if (label.m_value.empty()) {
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
        // Tolerance offsets are measured to the text's far side, so its size comes off here. In an
        // unrotated label with the right edge's middle at (200, 50) and texts 40 by 12, both
        // tolerances start at x = 200 - 3 - 40 = 157, the first at y = 50 - 12 = 38, the second at
        // y = 50 + 12 - 12 = 50.
        if (which != kValue)
            x -= w;
        if (which == kTolerance2)
            y -= h;
        DxfString(c.out, 0, GetDxfName(616, 4));
        DxfString(c.out, 8, c.layer);
        DxfInt3(c.out, 62, colour);
        WriteDXFCoordinates(c, 10, DxfPoint(x, y));
        DxfReal(c.out, 40, height);
        DxfString(c.out, 1, DxfTextString(text, textCodePage, c.codePage));
        // The rotation is in degrees with 16 fraction bits: 0x2D0000 is written as 45. Zero is
        // DXF's default and is left out.
        if (label.m_rotation != 0)
            DxfReal(c.out, 50, label.m_rotation / 65536.0);
        // Value 5 fits the text between points 10 and 11, so it keeps the width measured here even
        // where the reading program substitutes another font.
        DxfInt3(c.out, 72, 5);
        WriteDXFCoordinates(c, 11, DxfPoint(x + w, y));
    };
    write(label.m_value, kValue);
    write(label.m_tolerance1, kTolerance1);
    write(label.m_tolerance2, kTolerance2);
}

// ---- dimensions --------------------------------------------------------------------------

void WriteDXFObject(const DxfContext& c, const CVQAssocDim& dim)
{
    // A dimension without a label writes nothing here; the overloads below have already written
    // its lines by then.
    if (!dim.GetDimStr())
        return;
    if (dim.m_format.m_textFramed)
        WriteDXFFrame(c, *dim.GetDimStr());
    WriteDXFShape(c, *dim.GetDimStr());
}

// With the arrows inside, one line joins the two ends. With them outside, that line is left out,
// and each mark is reversed and carries a line of the standard's length instead.
void WriteDXFObject(const DxfContext& c, const CVQLineDim& dim)
{
    const LineDimGeometry& g = dim.m_geometry;
    const PenModel pen = dim.m_pen;
    Fixed extension = 0;
    int outside = 0;
    if (!dim.m_format.m_arrowsInside) {
        extension = OutsideLength(dim.m_standard, c.resolution);
        outside = kMarkReversed;
    } else {
        WriteDXFTreatedLine(c, pen, g.m_dimStart, g.m_dimEnd, dim.m_startMark, dim.m_endMark);
    }
    // The witness lines go out whether or not they are shown.
    if (!(g.m_witness1Start == g.m_witness1End))
        WriteDXFLine(c, pen, g.m_witness1Start, g.m_witness1End);
    if (!(g.m_witness2Start == g.m_witness2End))
        WriteDXFLine(c, pen, g.m_witness2Start, g.m_witness2End);
    // The extension and the leader form a chain from the dimension line's end: m_dimEnd,
    // m_extensionEnd, m_leaderEnd. A link whose ends coincide is skipped, so no zero-length LINE
    // is written.
    if (!(g.m_dimEnd == g.m_extensionEnd))
        WriteDXFLine(c, pen, g.m_dimEnd, g.m_extensionEnd);
    if (!(g.m_extensionEnd == g.m_leaderEnd))
        WriteDXFLine(c, pen, g.m_extensionEnd, g.m_leaderEnd);
    if (dim.m_startMark)
        WriteDXFEndMarks(c, g.m_dimStart, g.m_dimEnd, dim.m_startMark, kMarkAtStart | outside, pen, extension);
    if (dim.m_endMark)
        WriteDXFEndMarks(c, g.m_dimStart, g.m_dimEnd, dim.m_endMark, kMarkAtEnd | outside, pen, extension);
    // The cast picks the overload for the base class, which writes the label. Without it this
    // function would call itself endlessly.
    WriteDXFObject(c, static_cast<const CVQAssocDim&>(dim));
}

// Works as for a linear dimension, but has no witness lines. The adjusted startMark must be used
// throughout, for the line as well as for the marks.
void WriteDXFObject(const DxfContext& c, const CVQRadialDim& dim)
{
    const RadialDimGeometry& g = dim.m_geometry;
    const PenModel pen = dim.m_pen;
    // A radius has its mark at the arc only.
    const int startMark = dim.IsDiameter() ? dim.m_startMark : 0;
    Fixed extension = 0;
    int outside = 0;
    if (!dim.m_format.m_arrowsInside) {
        extension = OutsideLength(dim.m_standard, c.resolution);
        outside = kMarkReversed;
    } else {
        WriteDXFTreatedLine(c, pen, g.m_dimStart, g.m_dimEnd, startMark, dim.m_endMark);
    }
    if (!(g.m_dimEnd == g.m_extensionEnd))
        WriteDXFLine(c, pen, g.m_dimEnd, g.m_extensionEnd);
    if (!(g.m_extensionEnd == g.m_leaderEnd))
        WriteDXFLine(c, pen, g.m_extensionEnd, g.m_leaderEnd);
    if (startMark)
        WriteDXFEndMarks(c, g.m_dimStart, g.m_dimEnd, startMark, kMarkAtStart | outside, pen, extension);
    if (dim.m_endMark)
        WriteDXFEndMarks(c, g.m_dimStart, g.m_dimEnd, dim.m_endMark, kMarkAtEnd | outside, pen, extension);
    WriteDXFObject(c, static_cast<const CVQAssocDim&>(dim));
}

void WriteDXFObject(const DxfContext& c, const CVQAngularDim& dim)
{
    const AngularDimGeometry& g = dim.m_geometry;
    // 90 degrees with 16 fraction bits (0x5A is 90).
    constexpr Fixed kQuarterTurn = 0x5A0000;
    // The marks point along the arc's tangents at its two ends.
    if (dim.m_startMark)
        WriteDXFEndMarks(c, g.m_dimStart, RotatePointAbout(g.m_vertex, kQuarterTurn, g.m_dimStart), dim.m_startMark,
                         kMarkAtStart, dim.m_pen, 0);
    // The turn has the opposite sign to the one at the start, so the two marks face opposite ways
    // along the arc. Each call passes its own end as the first point, which is why this one is
    // also kMarkAtStart.
    if (dim.m_endMark)
        WriteDXFEndMarks(c, g.m_dimEnd, RotatePointAbout(g.m_vertex, -kQuarterTurn, g.m_dimEnd), dim.m_endMark,
                         kMarkAtStart, dim.m_pen, 0);
    auto line = [&](const LongPoint& a, const LongPoint& b) {
        if (a == b)
            return;
        CVQLineShape piece(a, b, 0);
        piece.SetPenModel(dim.m_pen);
        WriteDXFShape(c, piece);
    };
    line(g.m_witness1Start, g.m_witness1End);
    line(g.m_witness2Start, g.m_witness2End);
    WriteDXFObject(c, static_cast<const CVQAssocDim&>(dim));
    // Draws an arc about the vertex: point 0 is the centre, 1 the start and 2 the end. Both arcs
    // below take the dimension's one direction, so the second carries on from m_dimEnd the way the
    // first was going.
    auto arc = [&](const LongPoint& start, const LongPoint& end) {
        CVQArcShape piece(CVQArcShape::kRadial);
        piece.SetShapePoint(0, g.m_vertex);
        piece.SetShapePoint(1, start);
        piece.SetShapePoint(2, end);
        piece.m_direction = g.m_direction;
        piece.SetPenModel(dim.m_pen);
        // The fill is set explicitly to kind 0, so that the piece does not depend on the fill a
        // new shape starts with.
        FillModel none;
        none.m_kind = 0;
        piece.SetFillModel(none);
        WriteDXFShape(c, piece);
    };
    arc(g.m_dimStart, g.m_dimEnd);
    // Skipped when there is no extension, because an arc with coinciding ends could be taken for a
    // full circle.
    if (!(g.m_extensionEnd == g.m_dimEnd))
        arc(g.m_dimEnd, g.m_extensionEnd);
}
