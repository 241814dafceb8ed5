/*
 * Draws the marks at the ends of lines (arrowheads, dots, ticks, crosses) and moves line ends to
 * suit the marks and the pen. A style and a pen width code pick one entry from a table built on
 * first use and read-only afterwards; its kind selects the drawer and its sizes, in points, are
 * turned into device pixels there. Drawing works on device points, while the functions that move
 * line ends stay in 16.16 model coordinates. Both take their sizes from the same entry, which is
 * what makes a shortened line meet its arrowhead. Ends with a style are handled by
 * PullBackForEndMarks, ends without one by AdjustLineEndsForPen.
 */
#include "render/EndMarks.h"

#include "kernel/PenModel.h"
#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/GdiPlus.h"
#include "platform/Pen.h"
#include "platform/Rgn.h"
#include "render/DrawContext.h"
#include "render/DrawPrim.h"
#include "render/GDI.h"
#include "render/Mapper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

// The sizes of one row of the table, in points.
struct RowSizes {
    // Compared with the low byte of a pen's width code; each key occurs once.
    std::int16_t key;
    std::int16_t shortLength, shortHalf;        // short arrowheads
    std::int16_t longLength, longHalf, notch;   // long arrowheads and line arrows
    std::int16_t smallDot, largeDot;            // dot radii
    std::int16_t shortStroke, longStroke;       // half strokes of ticks and crosses
};

// Keys 10, 14 and 15 have no row, and neither does anything above 16; FindEndmarkEntry sends those
// to the first row. The row count must agree with kEndMarkRows: with fewer rows the rest would be
// zero-filled and would match a width code of 0.
constexpr RowSizes kRows[kEndMarkRows] = {
    {1, 5, 3, 9, 3, 2, 2, 4, 3, 9},
    {2, 6, 4, 10, 3, 2, 2, 4, 3, 9},
    {3, 7, 4, 13, 4, 3, 2, 5, 3, 9},
    {4, 9, 6, 18, 5, 3, 3, 6, 3, 10},
    {5, 11, 7, 22, 6, 4, 4, 8, 4, 11},
    {6, 13, 8, 27, 7, 4, 4, 9, 4, 12},
    {7, 15, 10, 31, 8, 5, 5, 10, 7, 13},
    {8, 17, 11, 36, 9, 6, 5, 11, 5, 14},
    {9, 19, 12, 40, 11, 7, 6, 12, 9, 16},
    {11, 24, 15, 49, 13, 9, 7, 15, 11, 18},
    {12, 26, 17, 53, 14, 9, 8, 16, 6, 19},
    {13, 27, 18, 58, 15, 10, 8, 17, 13, 20},
    {16, 34, 23, 71, 18, 12, 10, 21, 8, 25},
};

EndMarkEntry entryOf(std::int16_t key, std::int16_t kind, std::int16_t flags, std::int16_t length,
                     std::int16_t halfWidth, std::int16_t notch)
{
    EndMarkEntry e;
    e.widthKey = key;
    e.kind = kind;
    e.flags = flags;
    e.length = length;
    e.halfWidth = halfWidth;
    e.notch = notch;
    return e;
}

// Expands each row of sizes into one entry per style, laid out row after row, so the index is
// style + kEndMarkStyles * row. FindEndmarkEntry relies on this layout. Style 0 is never assigned
// and keeps its initial value; it stands for an end without a mark.
EndMarkTable buildTable()
{
    EndMarkTable t{};
    for (int r = 0; r < kEndMarkRows; ++r) {
        const RowSizes& s = kRows[r];
        EndMarkEntry* row = &t[size_t(r * kEndMarkStyles)];
        const std::int16_t k = s.key;
        row[1] = entryOf(k, kMarkArrow, kMarkWhiteInside, s.shortLength, s.shortHalf, 0);
        row[2] = entryOf(k, kMarkArrow, kMarkFilled, s.shortLength, s.shortHalf, 0);
        // Styles 3 and 4 are the only arrowheads with a notch; 5 and 6 have the same length and
        // half width but a flat base.
        row[3] = entryOf(k, kMarkArrow, kMarkWhiteInside, s.longLength, s.longHalf, s.notch);
        row[4] = entryOf(k, kMarkArrow, kMarkFilled, s.longLength, s.longHalf, s.notch);
        row[5] = entryOf(k, kMarkArrow, kMarkWhiteInside, s.longLength, s.longHalf, 0);
        row[6] = entryOf(k, kMarkArrow, kMarkFilled, s.longLength, s.longHalf, 0);
        // Dots, ticks and crosses store the same size as length and notch, so the two cancel in
        // PullBackForEndMarks and the line runs on to the middle of the mark.
        row[7] = entryOf(k, kMarkDot, kMarkWhiteInside, s.smallDot, s.smallDot, s.smallDot);
        row[8] = entryOf(k, kMarkDot, kMarkFilled, s.smallDot, s.smallDot, s.smallDot);
        row[9] = entryOf(k, kMarkDot, kMarkWhiteInside, s.largeDot, s.largeDot, s.largeDot);
        row[10] = entryOf(k, kMarkDot, kMarkFilled, s.largeDot, s.largeDot, s.largeDot);
        row[11] = entryOf(k, kMarkTick, 0, s.shortStroke, s.shortStroke, s.shortStroke);
        row[12] = entryOf(k, kMarkTick, 0, s.longStroke, s.longStroke, s.longStroke);
        row[13] = entryOf(k, kMarkCross, 0, s.longStroke, s.longStroke, s.longStroke);
        row[14] = entryOf(k, kMarkLineArrow, kMarkClosedLines, s.longLength, s.longHalf, 0);
        row[15] = entryOf(k, kMarkLineArrow, kMarkOpenLines, s.longLength, s.longHalf, 0);
    }
    return t;
}

// The constants of the mark geometry as 16.16 radians.
constexpr Fixed kPi = 0x32440;
constexpr Fixed kHalfPi = 0x19220;
constexpr Fixed kQuarterPi = 0xC910;

// (a * b) / c in 64 bits, nearest with halves away from zero, brought into
// the int range: sizes at extreme zoom stay defined.
std::int32_t mulDiv64(std::int64_t a, std::int64_t b, std::int64_t c)
{
    // The product of two 64-bit values needs 128 bits. The rounding adds half of c with the sign
    // of the product, which requires c to be positive: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5
    // gives -3.
    const __int128 p = __int128(a) * b;
    const __int128 half = c / 2;
    __int128 q = p >= 0 ? (p + half) / c : (p - half) / c;
    // The lower limit is one above INT32_MIN, so a result can be negated without overflow.
    q = std::clamp<__int128>(q, INT32_MIN + 1, INT32_MAX);
    return std::int32_t(q);
}

// Whole units of a 16.16 product.
int unitsOf(std::int64_t value, Fixed term)
{
    // Both factors are 16.16, so one division by 0x10000 leaves a 16.16 result to be made whole.
    // Ten pixels at 45 degrees: 655360 * 46341 / 65536 = 463410, about 7.07, hence 7.
    return FixedToWholeUnits(mulDiv64(value, term, 0x10000));
}

COLORREF markColor(const CDrawContext& ctx, const PenModel& pen)
{
    // For any other kind of paint m_value is not read as a colour, and the mark is black.
    return pen.m_kind == kPaintColor ? ctx.ResolveColor(COLORREF(pen.m_value)) : RGB(0, 0, 0);
}

ARGB opaque(COLORREF c)
{
    return MakeARGB(255, c);
}

int pixelsOf(const CMapper& mapper, std::int16_t points)
{
    return mapper.LPtoDPLength(IntToFixed(points));
}

} // namespace

const EndMarkTable& EndMarkEntries()
{
    // A local static is built on the first call, once even if threads race for it, and the
    // reference stays valid from then on.
    static const EndMarkTable table = buildTable();
    return table;
}

// An upper allowance, in 16.16 points, from the longest mark plus fixed margins. The longest entry
// is the 71 of the last row, so the result is 31 + 71 + 2 = 104 points. It follows the table by
// itself when sizes change. Looking at length alone is enough because no half width in the table
// is greater than its length.
Fixed MaxPenReach()
{
    static const Fixed reach = [] {
        int longest = 0;
        for (const EndMarkEntry& entry : EndMarkEntries())
            longest = std::max(longest, int(entry.length));
        return IntToFixed(0x1F + longest + 2);
    }();
    return reach;
}

// Returns an index that is valid for EndMarkEntries whatever the input. A style out of range gives
// 0, the unmarked entry; a width without a row gives the style in the first row. Style 4 with key
// 4 gives 4 + 3 * kEndMarkStyles, while style 4 with key 10 gives plain 4.
int FindEndmarkEntry(std::int16_t style, int widthKey)
{
    if (style < 0 || style >= kEndMarkStyles)
        return 0;
    // Only the low byte takes part in the match, so higher bits of a width code do not affect the
    // choice of row.
    const int key = widthKey & 0xFF;
    for (int r = 0; r < kEndMarkRows; ++r)
        if (kRows[r].key == key)
            return style + kEndMarkStyles * r;
    return style;
}

// The direction of (x, y) in 16.16 radians, between -pi and pi. With y growing downwards, positive
// angles turn clockwise on screen. For (0, 0) atan2 gives 0, so a line of no length is treated as
// pointing right.
Fixed MarkAngle(double x, double y)
{
    return TruncateToInt(std::atan2(y, x) * 65536.0 + 0.5);
}

Fixed MarkCos(Fixed radians)
{
    return TruncateToInt(std::cos(radians / 65536.0) * 65536.0 + 0.5);
}

Fixed MarkSin(Fixed radians)
{
    return TruncateToInt(std::sin(radians / 65536.0) * 65536.0 + 0.5);
}

namespace {

// The cosine and sine terms of the direction of (x, y), as MarkAngle,
// MarkCos and MarkSin give them; the four axis directions, which every
// upright rectangle's sides take, are worked out once.
struct DirectionTerms {
    Fixed c, s;
};

DirectionTerms termsOf(double x, double y)
{
    auto exact = [](double ax, double ay) {
        const Fixed theta = MarkAngle(ax, ay);
        return DirectionTerms{MarkCos(theta), MarkSin(theta)};
    };
    if (y == 0 && x != 0) {
        static const DirectionTerms right = exact(1, 0), left = exact(-1, 0);
        return x > 0 ? right : left;
    }
    if (x == 0 && y != 0) {
        static const DirectionTerms down = exact(0, 1), up = exact(0, -1);
        return y > 0 ? down : up;
    }
    // Slanted directions are computed every time, and (0, 0) also ends up here and gives the terms
    // of angle 0.
    return exact(x, y);
}

} // namespace

// The direction runs from end to start, so subtracting it from the start and adding it to the end
// moves both ends inwards. A horizontal line from 0 to 100 with lengths 10 and 20 becomes about 10
// to 80. Results go through local copies, so newStart and newEnd may be the same objects as start
// and end.
void PullBackLineEnds(const LongPoint& start, const LongPoint& end, Fixed startLength, Fixed endLength,
                      LongPoint& newStart, LongPoint& newEnd)
{
    LongPoint a = start;
    LongPoint b = end;
    // Taken once, before either end moves, so both ends are shifted along the same line.
    const DirectionTerms terms = termsOf(double(a.x) - double(b.x), double(a.y) - double(b.y));
    const Fixed c = terms.c;
    const Fixed s = terms.s;
    Fixed dx = 0;
    Fixed dy = 0;
    if (startLength != 0) {
        // A coordinate that both ends share gets no step, which keeps horizontal and vertical
        // lines exactly straight whatever the rounding of the terms.
        dy = a.y == b.y ? 0 : MulDiv(startLength, s, 0x10000);
        dx = a.x == b.x ? 0 : MulDiv(startLength, c, 0x10000);
        a -= LongPoint{dx, dy};
    }
    if (endLength != 0) {
        const Fixed ey = a.y == b.y ? dy : MulDiv(endLength, s, 0x10000);
        const Fixed ex = a.x == b.x ? dx : MulDiv(endLength, c, 0x10000);
        b += LongPoint{ex, ey};
    }
    newStart = a;
    newEnd = b;
}

// --- the drawers --------------------------------------------------------------------------

void DrawArrowMark(CDrawContext& ctx, const LongPoint& start, const LongPoint& end, const EndMarkEntry& entry,
                   int endFlags, const PenModel& pen, int penPixels, int onePointPixels, bool outside)
{
    CDC* dc = ctx.GetDC();
    const CMapper& mapper = *ctx.GetMapper();
    const POINT p0 = mapper.ToDevice(start);
    const POINT p1 = mapper.ToDevice(end);
    // The difference is formed in double so that far-off device coordinates cannot overflow an
    // int.
    Fixed theta = MarkAngle(double(p0.x) - p1.x, double(p0.y) - p1.y);
    if (endFlags & kMarkReversed)
        theta += kPi;
    const Fixed c = MarkCos(theta);
    const Fixed s = MarkSin(theta);
    // Widened to 64 bits before the shift, since 32768 pixels or more would not fit a 32-bit 16.16
    // value.
    const std::int64_t L = std::int64_t(pixelsOf(mapper, entry.length)) << 16;
    const std::int64_t H = std::int64_t(pixelsOf(mapper, entry.halfWidth)) << 16;
    const std::int64_t N = std::int64_t(pixelsOf(mapper, entry.notch)) << 16;
    const std::int64_t F = std::int64_t(pixelsOf(mapper, entry.offset)) << 16;
    // Half the pen width, kept in 16.16 so an odd pixel count does not lose its half.
    const std::int64_t W = (std::int64_t(penPixels) << 16) >> 1;
    const int Lc = unitsOf(L, c), Ls = unitsOf(L, s);
    const int Hc = unitsOf(H, c), Hs = unitsOf(H, s);
    const int Nc = unitsOf(N, c), Ns = unitsOf(N, s);
    const int Fc = unitsOf(F, c), Fs = unitsOf(F, s);
    const int Wc = unitsOf(W, c), Ws = unitsOf(W, s);
    const COLORREF colour = markColor(ctx, pen);

    auto drawAt = [&](bool atStart) {
        POINT tip, base, notchPoint;
        if (atStart) {
            tip = POINT{p0.x - Fc, p0.y - Fs};
            // Moves the head outwards by its length less the notch, plus half the pen, so that the
            // notch, not the tip, lies just beyond the line's end.
            if (outside) {
                tip.x += Wc - Nc + Lc;
                tip.y += Ws - Ns + Ls;
            }
            base = POINT{tip.x - Lc, tip.y - Ls};
            // Going from the base towards the tip by the notch. With a notch of 0 this is the base
            // itself and the four-point polygon is a plain triangle. With one pixel per point,
            // style 3, key 1 and a start at (100, 0) right of its end, the tip is (100, 0), the
            // base (91, 0), the notch (93, 0) and the corners (91, -3) and (91, 3).
            notchPoint = POINT{base.x + Nc, base.y + Ns};
        } else {
            tip = POINT{p1.x + Fc, p1.y + Fs};
            if (outside) {
                tip.x += Nc - Wc - Lc;
                tip.y += Ns - Ws - Ls;
            }
            base = POINT{tip.x + Lc, tip.y + Ls};
            notchPoint = POINT{base.x - Nc, base.y - Ns};
        }
        // (s, -c) is at right angles to (c, s), so the corners lie either side of the base at the
        // half width.
        const POINT c1{base.x + Hs, base.y - Hc};
        const POINT c2{base.x - Hs, base.y + Hc};

        if (entry.kind == kMarkArrow) {
            if (!(entry.flags & (kMarkWhiteInside | kMarkFilled)))
                return;
            const POINT polygon[4] = {tip, c1, notchPoint, c2};
            // GDI calls do not maintain an alpha channel, so a target that has one is drawn
            // through GDI+ with fully opaque colours.
            if (ctx.m_bAlphaTarget) {
                Gdiplus::Graphics g(dc);
                g.FillPolygon(Gdiplus::SolidBrush(opaque((entry.flags & kMarkFilled) ? colour : RGB(255, 255, 255))),
                              polygon, 4);
                g.DrawPolygon(Gdiplus::Pen{opaque(colour), float(onePointPixels)}, polygon, 4);
                return;
            }
            CRgn region;
            region.CreatePolygonRgn(polygon, 4, ALTERNATE);
            CBrush colourBrush;
            if (pen.m_kind == kPaintColor)
                colourBrush.CreateSolidBrush(colour);
            else
                colourBrush.CreateStockObject(BLACK_BRUSH);
            if (entry.flags & kMarkFilled) {
                CGDIObject<CBrush> brush(dc, &colourBrush);
                dc->PaintRgn(&region);
            } else {
                CGDIStockObject brush(dc, WHITE_BRUSH);
                dc->PaintRgn(&region);
            }
            // The frame is in the pen's colour for both fills, which is what makes a white-inside
            // head visible.
            dc->FrameRgn(&region, &colourBrush, onePointPixels, onePointPixels);
            return;
        }

        // A line arrow: two lines from the base's corners to the tip, and
        // the base across when closed.
        const int width = std::max(1, (penPixels + 1) >> 1);
        if (ctx.m_bAlphaTarget) {
            Gdiplus::Graphics g(dc);
            const Gdiplus::Pen linePen{opaque(colour), float(width)};
            g.DrawLine(linePen, c1, tip);
            g.DrawLine(linePen, tip, c2);
            if (entry.flags & kMarkClosedLines)
                g.DrawLine(linePen, c2, c1);
            return;
        }
        CPen linePen(PS_SOLID, width, colour);
        // Declared after the pen, so it is destroyed first and the selection ends before the pen
        // is deleted.
        CGDIObject<CPen> selected(dc, &linePen);
        dc->MoveTo(c1);
        dc->LineTo(tip);
        dc->LineTo(c2);
        if (entry.flags & kMarkClosedLines)
            dc->LineTo(c1);
    };
    if (endFlags & kMarkAtStart)
        drawAt(true);
    if (endFlags & kMarkAtEnd)
        drawAt(false);
}

// Here the entry's length is the radius. The dot is centred on the line's end and needs no
// direction, so kMarkReversed has no effect.
void DrawDotMarks(CDrawContext& ctx, const LongPoint& start, const LongPoint& end, const EndMarkEntry& entry,
                  int endFlags, const PenModel& pen, int onePointPixels)
{
    CDC* dc = ctx.GetDC();
    const CMapper& mapper = *ctx.GetMapper();
    const int r = pixelsOf(mapper, entry.length);
    const COLORREF colour = markColor(ctx, pen);
    const bool filled = (entry.flags & kMarkFilled) != 0;
    auto drawAt = [&](POINT p) {
        // The right and bottom edges are exclusive in GDI; the extra one makes the box 2r + 1
        // pixels wide and centres it on the pixel, 9 pixels for a radius of 4.
        const RECT box{p.x - r, p.y - r, p.x + r + 1, p.y + r + 1};
        if (ctx.m_bAlphaTarget) {
            Gdiplus::Graphics g(dc);
            g.FillEllipse(Gdiplus::SolidBrush(opaque(filled ? colour : RGB(255, 255, 255))), box.left, box.top,
                          box.right - box.left, box.bottom - box.top);
            g.DrawEllipse(Gdiplus::Pen{opaque(colour), float(onePointPixels)}, box.left, box.top,
                          box.right - box.left, box.bottom - box.top);
            return;
        }
        CPen outline(PS_SOLID, onePointPixels, colour);
        CGDIObject<CPen> selected(dc, &outline);
        if (pen.m_kind == kPaintColor && filled) {
            // The pen's paint brush, which the drawing operation has selected.
            dc->Ellipse(box);
        } else {
            CGDIStockObject brush(dc, filled ? BLACK_BRUSH : WHITE_BRUSH);
            dc->Ellipse(box);
        }
    };
    if (endFlags & kMarkAtStart)
        drawAt(mapper.ToDevice(start));
    if (endFlags & kMarkAtEnd)
        drawAt(mapper.ToDevice(end));
}

namespace {

// One stroke of half length a through each asked end, at angle phi
// (16.16 radians) plus the line's own direction.
void drawStrokes(CDrawContext& ctx, const LongPoint& start, const LongPoint& end, const EndMarkEntry& entry,
                 int endFlags, const PenModel& pen, int penPixels, const Fixed* turns, int turnCount)
{
    CDC* dc = ctx.GetDC();
    const CMapper& mapper = *ctx.GetMapper();
    const POINT p0 = mapper.ToDevice(start);
    const POINT p1 = mapper.ToDevice(end);
    const std::int64_t a = std::int64_t(pixelsOf(mapper, entry.length)) << 16;
    const Fixed direction = MarkAngle(double(p1.x) - p0.x, double(p1.y) - p0.y);
    const COLORREF colour = markColor(ctx, pen);
    // Exactly one of the two routes is set up, once for all strokes; whether g holds a value later
    // decides how each stroke is drawn.
    std::optional<Gdiplus::Graphics> g;
    CPen strokePen;
    // Must stay below strokePen: locals are destroyed in reverse order, so the selection goes
    // before the pen it refers to.
    std::optional<CGDIObject<CPen>> selected;
    if (ctx.m_bAlphaTarget) {
        g.emplace(dc);
    } else {
        strokePen.CreatePen(PS_SOLID, penPixels, colour);
        selected.emplace(dc, &strokePen);
    }
    for (int t = 0; t < turnCount; ++t) {
        // Not reduced to one turn, as the cosine and sine repeat anyway.
        const Fixed phi = direction + turns[t];
        const int h = unitsOf(a, MarkCos(phi));
        const int m = unitsOf(a, MarkSin(phi));
        for (int which = 0; which < 2; ++which) {
            if (!(endFlags & (which == 0 ? kMarkAtStart : kMarkAtEnd)))
                continue;
            const POINT p = which == 0 ? p0 : p1;
            // The stroke runs along (sin phi, -cos phi), at right angles to phi. For a line going
            // right, phi of 45 degrees and a half length of 10 pixels, it goes from 7 left and 7
            // below the end to 7 right and 7 above. Both ends get parallel strokes because they
            // share phi.
            const POINT from{p.x - m, p.y + h};
            const POINT to{p.x + m, p.y - h};
            if (g) {
                g->DrawLine(Gdiplus::Pen{opaque(colour), float(penPixels)}, from, to);
            } else {
                dc->MoveTo(from);
                dc->LineTo(to);
            }
        }
    }
}

} // namespace

void DrawSlashMarks(CDrawContext& ctx, const LongPoint& start, const LongPoint& end, const EndMarkEntry& entry,
                    int endFlags, const PenModel& pen, int penPixels)
{
    const Fixed turns[1] = {kQuarterPi};
    drawStrokes(ctx, start, end, entry, endFlags, pen, penPixels, turns, 1);
}

void DrawCrossMarks(CDrawContext& ctx, const LongPoint& start, const LongPoint& end, const EndMarkEntry& entry,
                    int endFlags, const PenModel& pen, int penPixels)
{
    // The second stroke is a quarter turn from the first, which completes the cross.
    const Fixed turns[2] = {kQuarterPi, kQuarterPi + kHalfPi};
    drawStrokes(ctx, start, end, entry, endFlags, pen, penPixels, turns, 2);
}

// --- the primitive drawer's mark operations -------------------------------------------------

void CDrawPrim::DrawEndMark(CDrawContext& ctx, const LongPoint& start, const LongPoint& end, std::int16_t style,
                            int endFlags, const PenModel& pen, bool outside)
{
    if (pen.m_kind == kPaintNone)
        return;
    const EndMarkEntry& entry = EndMarkEntries()[size_t(FindEndmarkEntry(style, pen.m_widthCode))];
    const CMapper& mapper = *ctx.GetMapper();
    const int penPixels = mapper.PenWidthPixels(pen.m_widthCode);
    // Outlines of arrowheads and dots are one point wide whatever the pen, but never less than a
    // pixel, so they do not vanish when zoomed out.
    const int onePoint = std::max(1, mapper.PenWidthPixels(1));
    switch (entry.kind) {
    case kMarkArrow:
    case kMarkLineArrow:
        DrawArrowMark(ctx, start, end, entry, endFlags, pen, penPixels, onePoint, outside);
        break;
    case kMarkDot: DrawDotMarks(ctx, start, end, entry, endFlags, pen, onePoint); break;
    case kMarkTick: DrawSlashMarks(ctx, start, end, entry, endFlags, pen, penPixels); break;
    case kMarkCross: DrawCrossMarks(ctx, start, end, entry, endFlags, pen, penPixels); break;
    default: break;
    }
}

// Works out how far the line must stop short so that it does not show through its marks, then lets
// PullBackLineEnds move the ends. An end moves only if its flag is set and its style is not 0;
// otherwise its length stays 0.
void CDrawPrim::PullBackForEndMarks(const CMapper& mapper, const LongPoint& start, const LongPoint& end,
                                    std::int16_t startStyle, std::int16_t endStyle, int endFlags, int widthKey,
                                    LongPoint& newStart, LongPoint& newEnd) const
{
    auto lengthFor = [&](std::int16_t style) -> Fixed {
        const EndMarkEntry& entry = EndMarkEntries()[size_t(FindEndmarkEntry(style, widthKey))];
        if (entry.kind == kMarkLineArrow) {
            Fixed penWidth;
            mapper.DPtoLPLength(penWidth, mapper.PenWidthPixels(std::int16_t(widthKey)));
            // A line arrow has no filled body to hide the line, so the pull depends on the pen
            // alone: one and a half pen widths, with 3 * 0x10000 / 2 = 98304 being 1.5 in 16.16.
            // The width passes through pixels first, so it matches the pen as drawn.
            return mulDiv64(MulDiv(3, 0x10000, 2), penWidth, 0x10000);
        }
        // The distance from the line's end to the notch, where the line meets the head. Style 3 at
        // key 3 has length 13 and notch 4, so without an offset the line stops 9 points short.
        return IntToFixed(entry.length + entry.offset - entry.notch);
    };
    Fixed startLength = 0;
    Fixed endLength = 0;
    if ((endFlags & kMarkAtStart) && startStyle != 0)
        startLength = lengthFor(startStyle);
    if ((endFlags & kMarkAtEnd) && endStyle != 0)
        endLength = lengthFor(endStyle);
    PullBackLineEnds(start, end, startLength, endLength, newStart, newEnd);
}

LongPoint PenEndShift(Fixed e, double x, double y)
{
    const DirectionTerms terms = termsOf(x, y);
    // Clearing the lowest bit rounds down to an even term, so -65535 becomes -65536, a whole -1,
    // and 65536 is left as it is.
    const Fixed c = terms.c & ~1;
    const Fixed s = terms.s & ~1;
    return LongPoint{MulDiv(e, c, 0x10000), MulDiv(e, s, 0x10000)};
}

// Lengthens or shortens the unmarked ends according to where the pen lies relative to the line,
// held in bits 4 and 5 of m_flags. The outputs are set to the unmoved ends first, so every early
// return leaves them valid.
void CDrawPrim::AdjustLineEndsForPen(const CMapper& mapper, const PenModel& pen, std::int16_t startStyle,
                                     std::int16_t endStyle, int endFlags, const LongPoint& start,
                                     const LongPoint& end, LongPoint& newStart, LongPoint& newEnd) const
{
    newStart = start;
    newEnd = end;
    const int position = (pen.m_flags >> 4) & 0x03;
    if (position == kPenCentred || (startStyle != 0 && endStyle != 0))
        return;
    Fixed width;
    mapper.PenWidthFixed(width, pen.m_widthCode);
    // Just under half the pen: a width of 4 is 262144 in 16.16 and gives 131071. Positive values
    // lengthen the line, so kPenInside negates it, position 3 doubles it within the int range, and
    // the remaining position uses it as it is.
    Fixed e = (width - 1) >> 1;
    if (position == kPenInside)
        e = -e;
    else if (position == 3)
        e = Fixed(std::clamp<std::int64_t>(std::int64_t(e) * 2, INT32_MIN, INT32_MAX));
    // No shift (a pen of a pixel or less): the ends stay, without the
    // direction's trigonometry, which most lines of a drawing would pay.
    if (e == 0)
        return;
    // Points from end to start, hence added to the start and subtracted from the end to move both
    // outwards.
    const LongPoint move = PenEndShift(e, double(start.x) - double(end.x), double(start.y) - double(end.y));
    if (startStyle == 0 && (endFlags & kMarkAtStart))
        newStart = start + move;
    if (endStyle == 0 && (endFlags & kMarkAtEnd))
        newEnd = end - move;
}
