/*
 * Fills, copies and combines rectangles of pixels. The third byte of a raster operation code is a
 * truth table that shows which operands count, and it decides the route: results that do not
 * depend on the destination go through the painter and so reach any target, the others work on the
 * pixels of a 32-bit image. The painter is given logical coordinates, while direct access first
 * adds the viewport origin and then cuts the area to the visible rectangles. ReadPixels saves a
 * box that SamePixelsShown and WritePixelsShown later compare or put back, and they must be given
 * that same box.
 */
#include "platform/DCPrivate.h"

#include <array>
#include <cstring>
#include <vector>

using namespace DCPrivate;

// --- blits ---------------------------------------------------------------------------------

namespace {

// The table is indexed by three bits: pattern 4, source 2, destination 1. Its high half holds the
// results with the pattern bit set, the low half those with it clear, so equal halves mean the
// pattern is irrelevant. PATCOPY, 0xF0, compares F with 0 and needs it; DSTINVERT, 0x55, compares
// 5 with 5 and does not.
bool ropUsesPattern(BYTE table)
{
    return ((table >> 4) & 0x0F) != (table & 0x0F);
}

// The mask 0x33 picks the entries whose source bit is clear, and the shift by 2 brings their
// partners with the bit set to the same places. SRCCOPY, 0xCC, gives 0x33 against 0 and needs a
// source; PATINVERT, 0x5A, gives 0x12 both times and does not.
bool ropUsesSource(BYTE table)
{
    return ((table >> 2) & 0x33) != (table & 0x33);
}

} // namespace

void CDC::FillRect(const RECT& rect, CBrush* brush)
{
    if (!brush || !brush->HasHandle() || IsRectEmpty(rect))
        return;
    // fillPainter works from the selected brush, so the given one is swapped in for the call and
    // the former one is put back whether or not a painter was available.
    HGDIOBJ previous = std::exchange(d->brush, brush->GetSafeHandle());
    if (QPainter* pt = d->fillPainter(false))
        pt->drawRect(toQRect(rect));
    d->brush = std::move(previous);
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color)
{
    // As the framework's FillSolidRect, the background colour is left set to it.
    d->bkColor = color;
    CBrush brush(color);
    FillRect(rect, &brush);
}

void CDC::InvertRect(const RECT& rect)
{
    // DSTINVERT does not involve the pattern, so this works with a null brush selected. PatBlt
    // also turns a rectangle with swapped edges the right way round.
    PatBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, DSTINVERT);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    // A negative extent reaches back from the start: x 10 with width -4 becomes x 6 with width 4,
    // covering columns 6 to 9.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    if (width == 0 || height == 0)
        return true;
    const BYTE table = BYTE(rop >> 16);
    const QRect logical(x, y, width, height);
    BrushData* bd = d->brushData();
    // A null brush paints nothing and still counts as success. This test also ensures that bd is
    // set where the PATCOPY branch dereferences it.
    if (ropUsesPattern(table) && (!bd || bd->style == BS_NULL))
        return true;
    // Pattern, black and white ignore what is already there, so the painter can draw them on a
    // printer or SVG target as well.
    if (table == 0xF0 || table == 0x00 || table == 0xFF) {
        if (QPainter* pt = d->p()) {
            d->setMode(pt, QPainter::CompositionMode_SourceOver);
            if (table == 0xF0) {
                pt->fillRect(logical, d->qbrushOf(*bd));
            } else {
                pt->fillRect(logical, table == 0 ? QColor(0, 0, 0) : QColor(255, 255, 255));
            }
        }
        return true;
    }
    if (!d->direct32())
        return true;
    Impl::PatternSampler sampler;
    const bool usesPattern = ropUsesPattern(table) && d->samplerFor(bd, sampler);
    // rop3Rect takes device coordinates. The constant source has no effect on a table that ignores
    // the source, which is the kind BitBlt passes on to PatBlt.
    d->rop3Rect(logical.translated(d->vporg.x, d->vporg.y), table, usesPattern ? &sampler : nullptr,
                [](int, int) { return QRgb(0); });
    return true;
}

// First lays out the pattern's colours by mask column, then walks the mask a word at a time and
// inverts up to four pixels per step. The caller must supply height times words values in rows,
// with enough words to cover width bits.
void CDC::PatInvertMask(int x, int y, int width, int height, const std::uint64_t* rows, int words)
{
    if (width <= 0 || height <= 0 || words <= 0 || !rows || !d->direct32())
        return;
    BrushData* bd = d->brushData();
    if (!bd || bd->style == BS_NULL)
        return;
    Impl::PatternSampler sampler;
    if (!d->samplerFor(bd, sampler))
        return;
    // The pattern's tile read straight from its rows (the sampler asks the
    // image for its sizes and rows at every pixel).
    const QImage& tile = sampler.tile;
    // A null tile stands for a solid brush, which is treated as a single pattern row filled with
    // one colour.
    const int tileWidth = tile.isNull() ? 1 : tile.width(), tileHeight = tile.isNull() ? 1 : tile.height();
    const uchar* tileBits = tile.isNull() ? nullptr : tile.constBits();
    const qsizetype tileStride = tile.isNull() ? 0 : tile.bytesPerLine();
    const auto wrap = [](int v, int n) {
        // The remainder takes the sign of v in C++, so -3 % 8 is -3 and has to become 5. Without
        // this, positions left of or above the device origin would index outside the tile.
        const int m = v % n;
        return m < 0 ? m + n : m;
    };
    const QRect deviceArea = QRect(x, y, width, height).translated(d->vporg.x, d->vporg.y);
    // The pattern is looked up by device position, not by distance from the rectangle's corner, so
    // neighbouring calls continue the same pattern.
    const int left = deviceArea.left(), top = deviceArea.top();
    // The pattern under each of the mask's columns, one row of it for each
    // row of the tile, found once: the rows below are then plain reads.
    const int patternRows = tileBits ? tileHeight : 1;
    std::vector<QRgb> patterns(std::size_t(width) * std::size_t(patternRows));
    for (int ty = 0; ty < patternRows; ++ty) {
        QRgb* out = patterns.data() + std::size_t(ty) * std::size_t(width);
        if (!tileBits) {
            std::fill(out, out + width, sampler.solid);
            continue;
        }
        const QRgb* tileRow = reinterpret_cast<const QRgb*>(tileBits + tileStride * ty);
        for (int c = 0; c < width; ++c)
            out[c] = tileRow[wrap(left + c, tileWidth)];
    }
    // Four pixels at once, each kept or inverted by the pattern as its bit
    // of the mask says: a window full of handles inverts over a million
    // pixels, most of its words of the mask far from empty.
    using Lanes = QRgb __attribute__((vector_size(16)));
    // Entry n has all bits set in the lanes whose bit is set in n: entry 5, binary 0101, selects
    // lanes 0 and 2.
    static const auto laneMasks = [] {
        std::array<Lanes, 16> masks{};
        for (unsigned n = 0; n < 16; ++n)
            for (unsigned lane = 0; lane < 4; ++lane)
                masks[n][lane] = (n >> lane) & 1u ? 0xFFFFFFFFu : 0u;
        return masks;
    }();
    // Only the three colour bytes are combined and the alpha is set to opaque. A pixel of 0x102030
    // under a white pattern becomes 0xEFDFCF, and a second pass brings 0x102030 back.
    const auto invert = [](QRgb dst, QRgb pattern) { return DCPrivate::kOpaque | ((dst ^ pattern) & 0xFFFFFFu); };
    // The non-const bits() detaches an image that shares its data, so the pointer is fetched once,
    // before the loops write through it.
    uchar* bits = d->image->bits();
    const qsizetype stride = d->image->bytesPerLine();
    for (const QRect& c : d->visibleRects()) {
        const QRect r = c.intersected(deviceArea);
        if (r.isEmpty())
            continue;
        // The mask's columns of the part, and its words that hold them.
        const int from = r.left() - left, to = r.right() - left;
        for (int yy = r.top(); yy <= r.bottom(); ++yy) {
            const std::uint64_t* row = rows + std::size_t(yy - top) * std::size_t(words);
            // Shifting the row by left lets one column number index the mask, the pattern row and
            // the pixels alike. Only columns from to to belong to the visible part.
            QRgb* drow = reinterpret_cast<QRgb*>(bits + stride * yy) + left;
            const QRgb* prow = patterns.data() + std::size_t(tileBits ? wrap(yy, tileHeight) : 0) * std::size_t(width);
            // Columns 70 to 130 lie in words 1 and 2. In word 1, whose base is 64, the first mask
            // below shifts by 6 and drops the columns 64 to 69.
            for (int k = from >> 6; k <= to >> 6; ++k) {
                std::uint64_t w = row[k];
                const int base = k * 64;
                // Only the columns of the part.
                if (base < from)
                    w &= ~std::uint64_t(0) << (from - base);
                // Starting from 2 instead of 1 keeps the last column itself: with base 128 and to
                // 130 the mask is (2 << 2) - 1 = 7, columns 128 to 130. A word that lies wholly
                // before the end needs no cut.
                if (to - base < 63)
                    w &= (std::uint64_t(2) << (to - base)) - 1;
                // Ends as soon as no set bits remain, so an empty word costs a single test.
                for (int j = 0; w != 0; j += 4, w >>= 4) {
                    const unsigned nibble = unsigned(w & 0xF);
                    if (nibble == 0)
                        continue;
                    const int column = base + j;
                    // A group that crosses the edge of the part goes pixel by pixel. The vector
                    // path loads and stores all four pixels, which here would touch some outside
                    // the visible rectangle or past the end of the row.
                    if (column < from || column + 3 > to) {
                        for (int lane = 0; lane < 4; ++lane)
                            if ((nibble >> lane) & 1u)
                                drow[column + lane] = invert(drow[column + lane], prow[column + lane]);
                        continue;
                    }
                    Lanes dst, pattern;
                    // Copied with memcpy because the column need not fall on a 16-byte boundary.
                    std::memcpy(&dst, drow + column, sizeof dst);
                    std::memcpy(&pattern, prow + column, sizeof pattern);
                    const Lanes inverted = DCPrivate::kOpaque | ((dst ^ pattern) & 0xFFFFFFu);
                    const Lanes mask = laneMasks[nibble];
                    // Lanes whose mask bit is clear get their old value back, alpha included.
                    const Lanes out = (dst & ~mask) | (inverted & mask);
                    std::memcpy(drow + column, &out, sizeof out);
                }
            }
        }
    }
}

namespace {

// A RECT leaves out its right and bottom edges, while QRect's right() is the last column inside,
// so the extents are passed instead of the edges. Left 2 and right 5 with origin 10 give left 12,
// width 3 and right() 14.
QRect DeviceRect(const RECT& rect, POINT origin)
{
    return QRect(rect.left + origin.x, rect.top + origin.y, rect.right - rect.left, rect.bottom - rect.top);
}

} // namespace

// Ignores the clip: pixels hidden by it are read as well. The rows are packed without padding, the
// layout the next two methods rely on, and out is left untouched when the answer is false.
bool CDC::ReadPixels(const RECT& rect, std::vector<std::uint32_t>& out) const
{
    if (!d->direct32())
        return false;
    const QRect device = DeviceRect(rect, d->vporg);
    const QImage& image = *d->image;
    if (device.isEmpty() || !image.rect().contains(device))
        return false;
    out.resize(std::size_t(device.width()) * std::size_t(device.height()));
    for (int y = 0; y < device.height(); ++y)
        std::memcpy(out.data() + std::size_t(y) * std::size_t(device.width()),
                    reinterpret_cast<const QRgb*>(image.constScanLine(device.top() + y)) + device.left(),
                    std::size_t(device.width()) * sizeof(QRgb));
    return true;
}

bool CDC::SamePixelsShown(const RECT& rect, const RECT& box, const std::vector<std::uint32_t>& pixels)
{
    const QRect kept = DeviceRect(box, d->vporg);
    // The count of values must match the box, 40 for one of 10 x 4. Clamping at 0 keeps a negative
    // extent from turning into a huge unsigned number.
    if (!d->direct32() || pixels.size() != std::size_t(std::max(kept.width(), 0)) * std::size_t(std::max(kept.height(), 0)))
        return false;
    const QRect area = DeviceRect(rect, d->vporg);
    if (!kept.contains(area))
        return false;
    const QImage& image = *d->image;
    for (const QRect& c : d->visibleRects()) {
        const QRect r = c.intersected(area);
        for (int y = r.top(); y <= r.bottom() && !r.isEmpty(); ++y) {
            const std::uint32_t* from = pixels.data() + std::size_t(y - kept.top()) * std::size_t(kept.width()) +
                                        std::size_t(r.left() - kept.left());
            // Compares whole 32-bit values, so a difference in alpha alone counts as a change.
            if (std::memcmp(reinterpret_cast<const QRgb*>(image.constScanLine(y)) + r.left(), from,
                            std::size_t(r.width()) * sizeof(QRgb)) != 0)
                return false;
        }
    }
    // Also reached when no part of the area is visible, since there was then nothing to differ.
    return true;
}

void CDC::WritePixelsShown(const RECT& rect, const RECT& box, const std::vector<std::uint32_t>& pixels)
{
    const QRect kept = DeviceRect(box, d->vporg);
    if (!d->direct32() || pixels.size() != std::size_t(std::max(kept.width(), 0)) * std::size_t(std::max(kept.height(), 0)))
        return;
    // The area is cut to the box, whereas SamePixelsShown refuses one that reaches beyond it.
    const QRect area = DeviceRect(rect, d->vporg).intersected(kept);
    uchar* bits = d->image->bits();
    const qsizetype stride = d->image->bytesPerLine();
    for (const QRect& c : d->visibleRects()) {
        const QRect r = c.intersected(area);
        for (int y = r.top(); y <= r.bottom() && !r.isEmpty(); ++y)
            std::memcpy(reinterpret_cast<QRgb*>(bits + stride * y) + r.left(),
                        pixels.data() + std::size_t(y - kept.top()) * std::size_t(kept.width()) +
                            std::size_t(r.left() - kept.left()),
                        std::size_t(r.width()) * sizeof(QRgb));
    }
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop)
{
    const BYTE table = BYTE(rop >> 16);
    // Decided before the source is checked, so operations such as PATCOPY accept a null source,
    // and negative extents as well. Below this point an extent of 0 or less fails.
    if (!ropUsesSource(table))
        return PatBlt(x, y, width, height, rop);
    if (!source || width <= 0 || height <= 0)
        return false;
    const QImage* src = source->d->image;
    if (!src || src->isNull())
        return false;
    const bool mono = src->format() == QImage::Format_Mono;

    // The part of the source that exists, as an offset into the destination.
    const QRect srcArea = QRect(xSource + source->d->vporg.x, ySource + source->d->vporg.y, width, height)
                              .intersected(src->rect());
    // A source area wholly outside its bitmap succeeds and draws nothing.
    if (srcArea.isEmpty())
        return true;
    // Moves the destination by as much as was cut off the source: with xSource -3, x 10 and a
    // source origin of 0, the copy starts at bitmap column 0 and destination column 13.
    const int dx0 = x + (srcArea.left() - (xSource + source->d->vporg.x));
    const int dy0 = y + (srcArea.top() - (ySource + source->d->vporg.y));
    const QRect logical(dx0, dy0, srcArea.width(), srcArea.height());
    BrushData* bd = d->brushData();

    // The stamp: the brush where the monochrome source is set.
    if (rop == DSPDxax && mono) {
        if (!bd || bd->style == BS_NULL)
            return true;
        if (d->direct32()) {
            Impl::PatternSampler sampler;
            if (!d->samplerFor(bd, sampler))
                return true;
            uchar* bits = d->image->bits();
            const qsizetype stride = d->image->bytesPerLine();
            const QRect deviceArea = logical.translated(d->vporg.x, d->vporg.y);
            // The distance from source to device coordinates, subtracted below to find the source
            // bit for each visible pixel.
            const int ox = deviceArea.left() - srcArea.left();
            const int oy = deviceArea.top() - srcArea.top();
            for (const QRect& c : d->visibleRects()) {
                const QRect r = c.intersected(deviceArea);
                if (r.isEmpty())
                    continue;
                for (int yy = r.top(); yy <= r.bottom(); ++yy) {
                    const uchar* srow = src->constScanLine(yy - oy);
                    auto* drow = reinterpret_cast<QRgb*>(bits + stride * yy);
                    for (int xx = r.left(); xx <= r.right(); ++xx) {
                        // A monochrome row stores its leftmost pixel in the highest bit: column 10
                        // is in byte 1 under the mask 0x20.
                        const int sx = xx - ox;
                        if (srow[sx >> 3] & (0x80 >> (sx & 7)))
                            drow[xx] = sampler.at(xx, yy);
                    }
                }
            }
            return true;
        }
        // Without direct access each horizontal run of set bits is painted as a rectangle one
        // pixel high, which keeps the number of painter calls down.
        QPainter* pt = d->p();
        if (!pt)
            return true;
        d->setMode(pt, QPainter::CompositionMode_SourceOver);
        const QBrush paint = d->qbrushOf(*bd);
        for (int yy = 0; yy < srcArea.height(); ++yy) {
            const uchar* srow = src->constScanLine(srcArea.top() + yy);
            int run = -1;
            // Goes one step past the width, where set is false without reading the row, to close a
            // run that touches the right edge. With bits 011 the run starts at 1 and is painted at
            // step 3 with width 2.
            for (int xx = 0; xx <= srcArea.width(); ++xx) {
                const int sx = srcArea.left() + xx;
                const bool set = xx < srcArea.width() && (srow[sx >> 3] & (0x80 >> (sx & 7)));
                if (set && run < 0)
                    run = xx;
                if (!set && run >= 0) {
                    pt->fillRect(QRect(logical.left() + run, logical.top() + yy, xx - run, 1), paint);
                    run = -1;
                }
            }
        }
        return true;
    }

    // Monochrome sources take the text colour for clear bits and the
    // background colour for set bits of this (the destination) DC.
    QImage colour;
    if (mono) {
        QImage m = src->copy(srcArea);
        // Set on the copy, so the source bitmap keeps its own colour table. Entry 0 is for clear
        // bits, entry 1 for set ones.
        m.setColorTable({d->resolve(d->textColor), d->resolve(d->bkColor)});
        colour = m.convertToFormat(QImage::Format_RGB32);
    } else {
        // Taking a copy first means that source and destination may overlap, even within one
        // image. Its top-left pixel is that of srcArea.
        colour = src->copy(srcArea).convertToFormat(QImage::Format_RGB32);
    }

    if (table == 0xCC) {
        if (QPainter* pt = d->p()) {
            d->setMode(pt, QPainter::CompositionMode_SourceOver);
            pt->drawImage(logical.topLeft(), colour);
        }
        return true;
    }
    if (!d->direct32())
        return true;
    Impl::PatternSampler sampler;
    const bool usesPattern = ropUsesPattern(table) && d->samplerFor(bd, sampler);
    // Without a sampler a pattern operation has no brush colours to combine, so nothing is drawn.
    if (ropUsesPattern(table) && !usesPattern)
        return true;
    const QRect deviceArea = logical.translated(d->vporg.x, d->vporg.y);
    // The callback gets device positions, while the copied picture starts at 0, 0, hence the
    // subtraction of the area's corner.
    d->rop3Rect(deviceArea, table, usesPattern ? &sampler : nullptr, [&](int xx, int yy) {
        return reinterpret_cast<const QRgb*>(colour.constScanLine(yy - deviceArea.top()))[xx - deviceArea.left()];
    });
    return true;
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource,
                     int widthSource, int heightSource, DWORD rop)
{
    if (rop != SRCCOPY || !source || !source->d->image || width == 0 || height == 0 || widthSource == 0 ||
        heightSource == 0)
        return false;
    const QImage* src = source->d->image;
    // Opposite signs of a destination and a source extent mirror the picture.
    const bool mirrorX = (width < 0) != (widthSource < 0);
    // Two negative extents cancel out: height -20 with heightSource 10 mirrors, -20 with -10 does
    // not.
    const bool mirrorY = (height < 0) != (heightSource < 0);
    // Both rectangles as edges in 64 bits, left-top first.
    auto span = [](qint64 start, qint64 extent, qint64& low, qint64& high) {
        // Start 10 with extent -4 gives the edges 6 and 10. The sum of two 32-bit values cannot
        // overflow in 64 bits.
        low = std::min(start, start + extent);
        high = std::max(start, start + extent);
    };
    qint64 fromLeft, fromRight, fromTop, fromBottom, toLeft, toRight, toTop, toBottom;
    span(qint64(xSource) + source->d->vporg.x, widthSource, fromLeft, fromRight);
    span(qint64(ySource) + source->d->vporg.y, heightSource, fromTop, fromBottom);
    span(x, width, toLeft, toRight);
    span(y, height, toTop, toBottom);
    // Only the part of the source that exists is copied, onto its share of
    // the destination, so that a far-reaching source costs no more than the
    // bitmap.
    const qint64 partLeft = std::max<qint64>(fromLeft, 0);
    const qint64 partRight = std::min<qint64>(fromRight, src->width());
    const qint64 partTop = std::max<qint64>(fromTop, 0);
    const qint64 partBottom = std::min<qint64>(fromBottom, src->height());
    if (partLeft >= partRight || partTop >= partBottom)
        return true;
    // Maps the existing part of the source to its fraction of the destination. Source edges -5 and
    // 15 with the part 0 to 15 give the fractions 0.25 and 1, so a destination of 0 to 40 receives
    // 10 to 40. Mirrored, the fractions become 0 and 0.75, and it receives 0 to 30. The division
    // is sound because zero extents were refused at the start.
    auto share = [](qint64 low, qint64 high, qint64 partLow, qint64 partHigh, bool mirror, qint64 toLow,
                    qint64 toHigh, double& outLow, double& outHigh) {
        double f0 = double(partLow - low) / double(high - low);
        double f1 = double(partHigh - low) / double(high - low);
        if (mirror) {
            const double low0 = f0;
            f0 = 1.0 - f1;
            f1 = 1.0 - low0;
        }
        outLow = double(toLow) + f0 * double(toHigh - toLow);
        outHigh = double(toLow) + f1 * double(toHigh - toLow);
    };
    double left, right, top, bottom;
    share(fromLeft, fromRight, partLeft, partRight, mirrorX, toLeft, toRight, left, right);
    share(fromTop, fromBottom, partTop, partBottom, mirrorY, toTop, toBottom, top, bottom);
    // The casts cannot lose anything, since the part has been cut to the bitmap's own size.
    QImage picture =
        src->copy(QRect(int(partLeft), int(partTop), int(partRight - partLeft), int(partBottom - partTop)));
    if (picture.format() == QImage::Format_Mono) {
        picture.setColorTable({d->resolve(d->textColor), d->resolve(d->bkColor)});
        picture = picture.convertToFormat(QImage::Format_RGB32);
    }
    // The picture itself is flipped, because span has already put the destination edges in
    // ascending order.
    if (mirrorX || mirrorY)
        picture = picture.mirrored(mirrorX, mirrorY);
    if (QPainter* pt = d->p()) {
        d->setMode(pt, QPainter::CompositionMode_SourceOver);
        // The target has fractional edges, so a cut source keeps its exact scale instead of being
        // rounded to whole pixels.
        pt->drawImage(QRectF(QPointF(left, top), QPointF(right, bottom)), picture);
    }
    return true;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    const int dx = x + d->vporg.x;
    const int dy = y + d->vporg.y;
    // Reads regardless of the clip and from an image of any depth. Outside the image, or without
    // one, the answer is the invalid colour 0xFFFFFFFF.
    if (!d->image || !d->image->rect().contains(dx, dy))
        return 0xFFFFFFFFu;
    return fromQRgb(d->image->pixel(dx, dy));
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    const int dx = x + d->vporg.x;
    const int dy = y + d->vporg.y;
    // Unlike GetPixel this respects the clip and needs a 32-bit image. The check comes before the
    // row is accessed, so a position that is not visible is not written.
    if (!d->direct32() || !d->pixelVisible(dx, dy))
        return 0xFFFFFFFFu;
    const QRgb c = d->resolve(color);
    reinterpret_cast<QRgb*>(d->image->scanLine(dy))[dx] = c;
    // Returns the colour as stored, which for a palette-index colour is the resolved RGB value and
    // not the argument.
    return fromQRgb(c);
}
