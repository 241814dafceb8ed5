#include "platform/DCPrivate.h"
#include "platform/RasterOptions.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

using namespace DCPrivate;

// --- regions and clipping ----------------------------------------------------------------

namespace {

int complexity(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The frame of FrameRgn within the window: the region less its inside
// eroded by width x height. around holds the region's pixels within the
// window widened by the width and the height, all that the window's pixels
// depend on.
QRegion frameWithin(const QRegion& around, const QRect& window, int width, int height)
{
    // Eroded across, each run of pixels loses the width at both ends; only
    // the window's columns are kept. The rectangles keep their bands.
    std::vector<QRect> rects;
    for (const QRect& r : around) {
        const int left = std::max(r.left() + width, window.left());
        const int right = std::min(r.right() - width, window.right());
        if (left <= right)
            rects.push_back(QRect(QPoint(left, r.top()), QPoint(right, r.bottom())));
    }
    QRegion inside;
    if (!rects.empty())
        inside.setRects(rects.data(), int(rects.size()));
    // Eroded down: the intersection of the copies moved by -height ..
    // height, from runs of 1, 2, 4, ... copies (run holds those moved by
    // 0 .. length - 1).
    const int count = 2 * height + 1;
    QRegion run = inside;
    QRegion down;
    bool started = false;
    int offset = 0;
    for (int length = 1;; length *= 2) {
        if (count & length) {
            const QRegion part = run.translated(0, offset);
            down = started ? down.intersected(part) : part;
            started = true;
            offset += length;
        }
        if (length > count / 2)
            break;
        run = run.intersected(run.translated(0, length));
    }
    return around.intersected(window).subtracted(down.translated(0, -height));
}

// The same frame made pixel by pixel: for a window as small as an end
// mark's the pixels cost less than the region operations. A pixel is in the
// frame when it is in the region and some pixel of the box of width x
// height around it is not.
// The rows of the frame go into rects. The working rows are kept between
// calls: end marks frame thousands of small regions a paint.
void frameRectsByPixels(const QRegion& around, const QRect& window, int width, int height, std::vector<QRect>& rects)
{
    struct Scratch {
        std::vector<unsigned char> in, across, frame;
        std::vector<int> prefix, column;
    };
    thread_local Scratch scratch;
    std::vector<unsigned char>& in = scratch.in;
    std::vector<unsigned char>& across = scratch.across;
    std::vector<unsigned char>& frame = scratch.frame;
    std::vector<int>& prefix = scratch.prefix;
    std::vector<int>& column = scratch.column;
    rects.clear();
    const QRect outer = window.adjusted(-width, -height, width, height);
    const int W = outer.width();
    const int H = outer.height();
    in.assign(std::size_t(W) * std::size_t(H), 0);
    for (const QRect& r : around) {
        const QRect c = r.intersected(outer);
        for (int y = c.top(); y <= c.bottom(); ++y)
            std::fill_n(&in[std::size_t(y - outer.top()) * std::size_t(W) + std::size_t(c.left() - outer.left())],
                        c.width(), 1);
    }
    // Whether the run across (2 width + 1 pixels) about each window column
    // is whole, row by row of the widened window.
    const int ww = window.width();
    const int wh = window.height();
    prefix.assign(std::size_t(W) + 1, 0);
    across.assign(std::size_t(ww) * std::size_t(H), 0);
    for (int y = 0; y < H; ++y) {
        const unsigned char* row = &in[std::size_t(y) * std::size_t(W)];
        for (int x = 0; x < W; ++x)
            prefix[std::size_t(x) + 1] = prefix[std::size_t(x)] + row[x];
        for (int x = 0; x < ww; ++x)
            across[std::size_t(y) * std::size_t(ww) + std::size_t(x)] =
                prefix[std::size_t(x + 2 * width + 1)] - prefix[std::size_t(x)] == 2 * width + 1;
    }
    column.assign(std::size_t(H) + 1, 0);
    frame.assign(std::size_t(ww) * std::size_t(wh), 0);
    for (int x = 0; x < ww; ++x) {
        for (int y = 0; y < H; ++y)
            column[std::size_t(y) + 1] = column[std::size_t(y)] + across[std::size_t(y) * std::size_t(ww) + std::size_t(x)];
        for (int y = 0; y < wh; ++y) {
            const bool inside = column[std::size_t(y + 2 * height + 1)] - column[std::size_t(y)] == 2 * height + 1;
            const bool here = in[std::size_t(y + height) * std::size_t(W) + std::size_t(x + width)] != 0;
            frame[std::size_t(y) * std::size_t(ww) + std::size_t(x)] = here && !inside;
        }
    }
    for (int y = 0; y < wh; ++y) {
        const unsigned char* row = &frame[std::size_t(y) * std::size_t(ww)];
        for (int x = 0; x < ww;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < ww && row[x])
                ++x;
            rects.push_back(QRect(window.left() + start, window.top() + y, x - start, 1));
        }
    }
}

QRegion frameByPixels(const QRegion& around, const QRect& window, int width, int height)
{
    std::vector<QRect> rects;
    frameRectsByPixels(around, window, width, height, rects);
    QRegion out;
    if (!rects.empty())
        out.setRects(rects.data(), int(rects.size()));
    return out;
}

// The same frame from an outline's runs of pixels (OutlineRowRuns over the
// window widened by width and height): a pixel of the window is in the frame
// when it is in a run of its row and not in the runs eroded by width across
// and by height up and down. Runs of a row are sorted and apart.
void frameRectsFromRuns(CDC::Impl::FrameScratch& s, const QRect& window, int width, int height)
{
    s.rects.clear();
    const std::vector<int>& runs = s.runs;
    const std::vector<int>& rowStarts = s.rowStarts;
    std::vector<int>& inside = s.inside;
    std::vector<int>& next = s.next;
    const int left = window.left();
    const int right = window.right() + 1;
    for (int j = 0; j < window.height(); ++j) {
        const int row = j + height;   // in the widened window
        // The eroded runs: the first row's runs narrowed, then those of
        // each further row narrowed and intersected.
        inside.clear();
        for (int k = rowStarts[size_t(row - height)]; k < rowStarts[size_t(row - height) + 1]; k += 2) {
            const int a = runs[size_t(k)] + width;
            const int b = runs[size_t(k) + 1] - width;
            if (a < b) {
                inside.push_back(a);
                inside.push_back(b);
            }
        }
        for (int r = row - height + 1; r <= row + height && !inside.empty(); ++r) {
            next.clear();
            size_t i = 0;
            int k = rowStarts[size_t(r)];
            const int end = rowStarts[size_t(r) + 1];
            while (i < inside.size() && k < end) {
                const int a = runs[size_t(k)] + width;
                const int b = runs[size_t(k) + 1] - width;
                const int lo = std::max(inside[i], a);
                const int hi = std::min(inside[i + 1], b);
                if (lo < hi) {
                    next.push_back(lo);
                    next.push_back(hi);
                }
                if (inside[i + 1] < b)
                    i += 2;
                else
                    k += 2;
            }
            inside.swap(next);
        }
        // The row's own runs within the window, less the eroded ones.
        const int y = window.top() + j;
        size_t i = 0;
        for (int k = rowStarts[size_t(row)]; k < rowStarts[size_t(row) + 1]; k += 2) {
            int a = std::max(runs[size_t(k)], left);
            const int b = std::min(runs[size_t(k) + 1], right);
            while (a < b) {
                while (i < inside.size() && inside[i + 1] <= a)
                    i += 2;
                if (i >= inside.size() || inside[i] >= b) {
                    s.rects.push_back(QRect(a, y, b - a, 1));
                    break;
                }
                if (inside[i] > a)
                    s.rects.push_back(QRect(a, y, inside[i] - a, 1));
                a = inside[i + 1];
            }
        }
    }
}

// The same frame for an outline whose frame reaches far beyond the window
// (an end mark's one-point frame at a high zoom is thousands of pixels
// wide): from the outline's runs row by row, as bits over the window's
// columns. Bit x of a row's mask is set when the run of 2 width + 1 pixels
// about column x lies in one run of the row; a window pixel is inside when
// its mask bit is set in each of the 2 height + 1 rows about it, and in the
// frame when it is in the region and not inside. A window shorter than the
// frame is tall shares the middle rows of every pixel's rows: those are
// taken first, from both ends, and once no bit is left nothing of the
// window is inside and no further row is made. False, with nothing made,
// for a region that is not an outline.
bool wideFrameRects(const RegionShape& shape, const QRect& window, int width, int height, std::vector<QRect>& rects)
{
    struct Scratch {
        std::vector<int> runs, rowStarts, hereRuns, hereStarts;
        std::vector<std::uint64_t> masks, core, top, bottom, inside, here;
    };
    thread_local Scratch s;
    rects.clear();
    if (!shape.OutlineRowRuns(window, s.hereRuns, s.hereStarts))
        return false;
    const int ww = window.width();
    const int wh = window.height();
    const size_t words = (size_t(ww) + 63) / 64;
    const std::int64_t left = window.left();
    const QRect across(window.left() - width, 0, ww + 2 * width, 1);
    // Sets the bits [a, b) of the window's columns.
    auto setBits = [&](std::uint64_t* mask, std::int64_t a, std::int64_t b) {
        a = std::max<std::int64_t>(a, left) - left;
        b = std::min<std::int64_t>(b, left + ww) - left;
        for (std::int64_t x = a; x < b;) {
            const std::int64_t bit = x & 63;
            const std::int64_t n = std::min<std::int64_t>(64 - bit, b - x);
            const std::uint64_t ones = n == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << n) - 1) << bit;
            mask[x >> 6] |= ones;
            x += n;
        }
    };
    auto rowMask = [&](int y, std::uint64_t* mask) {
        std::fill(mask, mask + words, 0);
        shape.OutlineRowRuns(across.translated(0, y), s.runs, s.rowStarts);
        for (int k = s.rowStarts[0]; k < s.rowStarts[1]; k += 2)
            setBits(mask, std::int64_t(s.runs[size_t(k)]) + width, std::int64_t(s.runs[size_t(k) + 1]) - width);
    };
    auto andInto = [&](std::uint64_t* into, const std::uint64_t* from) {
        for (size_t i = 0; i < words; ++i)
            into[i] &= from[i];
    };
    auto anySet = [&](const std::uint64_t* mask) {
        return std::any_of(mask, mask + words, [](std::uint64_t w) { return w != 0; });
    };
    const int wt = window.top();
    const int wb = window.bottom();
    s.inside.assign(words * size_t(wh), 0);
    if (wh <= 2 * height + 1) {
        // Rows wb - height .. wt + height are every window row's.
        s.core.assign(words, ~std::uint64_t(0));
        s.masks.resize(words);
        bool any = true;
        for (int lo = wb - height, hi = wt + height; lo <= hi && any; ++lo, --hi) {
            rowMask(lo, s.masks.data());
            andInto(s.core.data(), s.masks.data());
            if (hi != lo) {
                rowMask(hi, s.masks.data());
                andInto(s.core.data(), s.masks.data());
            }
            any = anySet(s.core.data());
        }
        if (any && wh > 1) {
            // Row y adds rows y - height .. wb - height - 1 above and
            // wt + height + 1 .. y + height below: their running ANDs.
            const size_t extra = size_t(wh) - 1;
            s.top.assign(words * extra, ~std::uint64_t(0));
            s.bottom.assign(words * extra, ~std::uint64_t(0));
            for (size_t i = extra; i-- > 0;) {
                std::uint64_t* t = &s.top[i * words];
                rowMask(wt - height + int(i), t);
                if (i + 1 < extra)
                    andInto(t, &s.top[(i + 1) * words]);
            }
            for (size_t i = 0; i < extra; ++i) {
                std::uint64_t* b = &s.bottom[i * words];
                rowMask(wt + height + 1 + int(i), b);
                if (i > 0)
                    andInto(b, &s.bottom[(i - 1) * words]);
            }
            for (int j = 0; j < wh; ++j) {
                std::uint64_t* in = &s.inside[size_t(j) * words];
                std::copy(s.core.begin(), s.core.end(), in);
                if (j < wh - 1)
                    andInto(in, &s.top[size_t(j) * words]);
                if (j > 0)
                    andInto(in, &s.bottom[size_t(j - 1) * words]);
            }
        } else if (any) {
            std::copy(s.core.begin(), s.core.end(), s.inside.begin());
        }
    } else {
        // Every row of the widened window once; the AND over each run of
        // k = 2 height + 1 rows from the ANDs within blocks of k rows, to
        // the block's end and from its start.
        const int k = 2 * height + 1;
        const size_t rows = size_t(wh) + 2 * size_t(height);
        s.masks.resize(words * rows);
        for (size_t r = 0; r < rows; ++r)
            rowMask(wt - height + int(r), &s.masks[r * words]);
        s.top.assign(s.masks.begin(), s.masks.end());      // to the block's end
        s.bottom.assign(s.masks.begin(), s.masks.end());   // from the block's start
        for (size_t r = 1; r < rows; ++r)
            if (r % size_t(k) != 0)
                andInto(&s.bottom[r * words], &s.bottom[(r - 1) * words]);
        for (size_t r = rows - 1; r-- > 0;)
            if ((r + 1) % size_t(k) != 0)
                andInto(&s.top[r * words], &s.top[(r + 1) * words]);
        for (int j = 0; j < wh; ++j) {
            std::uint64_t* in = &s.inside[size_t(j) * words];
            std::copy_n(&s.top[size_t(j) * words], words, in);
            andInto(in, &s.bottom[(size_t(j) + size_t(k) - 1) * words]);
        }
    }
    // The region's pixels of each window row less the inside ones.
    s.here.resize(words);
    for (int j = 0; j < wh; ++j) {
        std::fill(s.here.begin(), s.here.end(), 0);
        for (int k = s.hereStarts[size_t(j)]; k < s.hereStarts[size_t(j) + 1]; k += 2)
            setBits(s.here.data(), s.hereRuns[size_t(k)], s.hereRuns[size_t(k) + 1]);
        const std::uint64_t* in = &s.inside[size_t(j) * words];
        auto frameWord = [&](size_t i) { return s.here[i] & ~in[i]; };
        // Runs of set bits; none beyond the window's columns.
        for (int x = 0; x < ww;) {
            const std::uint64_t v = frameWord(size_t(x) >> 6) >> (x & 63);
            if (v == 0) {
                x = (x | 63) + 1;
                continue;
            }
            x += std::countr_zero(v);
            const int start = x;
            while (x < ww) {
                const std::uint64_t u = ~frameWord(size_t(x) >> 6) >> (x & 63);
                if (u == 0) {
                    x = (x | 63) + 1;
                    continue;
                }
                x += std::countr_zero(u);
                break;
            }
            x = std::min(x, ww);
            rects.push_back(QRect(int(left) + start, wt + j, x - start, 1));
        }
    }
    return true;
}

} // namespace

BOOL CDC::FillRgn(CRgn* region, CBrush* brush)
{
    RegionData* rd = regionOf(region);
    if (!rd || !brush || !brush->HasHandle())
        return false;
    HGDIOBJ previous = std::exchange(d->brush, brush->GetSafeHandle());
    d->paintRegion(*rd, d->visibleLogicalBox(), false);
    d->brush = std::move(previous);
    return true;
}

BOOL CDC::PaintRgn(CRgn* region)
{
    RegionData* rd = regionOf(region);
    if (!rd)
        return false;
    d->paintRegion(*rd, d->visibleLogicalBox(), true);
    return true;
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height)
{
    RegionData* rd = regionOf(region);
    if (!rd || !brush || !brush->HasHandle() || width < 1 || height < 1)
        return false;
    // Only the frame's visible part is made: the region's pixels around
    // where it can be seen, as far as the frame reaches.
    constexpr int kMaxReach = 1 << 16;
    width = std::min(width, kMaxReach);
    height = std::min(height, kMaxReach);
    const std::optional<QRect> bounds = RegionShape::RectOf(rd->shape.OuterBounds());
    const QRect window = bounds ? d->visibleLogicalBox().intersected(*bounds) : d->visibleLogicalBox();
    if (window.isEmpty())
        return true;
    const QRect outer = window.adjusted(-width, -height, width, height);
    constexpr std::int64_t kPixelFrameArea = 1 << 16;
    const bool small = std::int64_t(outer.width()) * outer.height() <= kPixelFrameArea;
    if (small && RasterOptions::directFrames) {
        // An end mark's outline: its frame made from the outline's runs
        // and written straight into the image, no region made.
        HGDIOBJ previous = std::exchange(d->brush, brush->GetSafeHandle());
        QRgb colour = 0;
        Impl::FrameScratch& scratch = d->frameScratch;
        const bool direct = d->directBrushColour(false, colour) &&
                            rd->shape.OutlineRowRuns(outer, scratch.runs, scratch.rowStarts);
        if (direct) {
            frameRectsFromRuns(scratch, window, width, height);
            d->fillRectsDirect(scratch.rects.data(), int(scratch.rects.size()), colour);
        }
        d->brush = std::move(previous);
        if (direct)
            return true;
    }
    if (!small && RasterOptions::wideFrames) {
        thread_local std::vector<QRect> rects;
        if (wideFrameRects(rd->shape, window, width, height, rects)) {
            HGDIOBJ previous = std::exchange(d->brush, brush->GetSafeHandle());
            QRgb colour = 0;
            if (d->directBrushColour(false, colour)) {
                d->fillRectsDirect(rects.data(), int(rects.size()), colour);
            } else {
                QRegion pixels;
                if (!rects.empty())
                    pixels.setRects(rects.data(), int(rects.size()));
                d->paintRegion(RegionData(RegionShape(pixels)), window, false);
            }
            d->brush = std::move(previous);
            return true;
        }
    }
    const QRegion around = rd->shape.PixelsIn(outer);
    if (small) {
        // An end mark's frame: its rows of pixels straight into the image.
        HGDIOBJ previous = std::exchange(d->brush, brush->GetSafeHandle());
        QRgb colour = 0;
        const bool direct = d->directBrushColour(false, colour);
        if (direct) {
            thread_local std::vector<QRect> rects;
            frameRectsByPixels(around, window, width, height, rects);
            d->fillRectsDirect(rects.data(), int(rects.size()), colour);
        }
        d->brush = std::move(previous);
        if (direct)
            return true;
    }
    const RegionData frame(RegionShape(small ? frameByPixels(around, window, width, height)
                                             : frameWithin(around, window, width, height)));
    HGDIOBJ previous = std::exchange(d->brush, brush->GetSafeHandle());
    d->paintRegion(frame, window, false);
    d->brush = std::move(previous);
    return true;
}

BOOL CDC::InvertRgn(CRgn* region)
{
    RegionData* rd = regionOf(region);
    if (!rd)
        return false;
    if (!d->direct32())
        return true;
    for (const QRect& r : rd->shape.PixelsIn(d->visibleLogicalBox()))
        d->rop3Rect(r.translated(d->vporg.x, d->vporg.y), 0x55, nullptr, [](int, int) { return QRgb(0); });
    return true;
}

int CDC::SelectClipRgn(CRgn* region)
{
    return ExtSelectClipRgn(region, RGN_COPY);
}

int CDC::ExtSelectClipRgn(CRgn* region, int mode)
{
    RegionData* rd = regionOf(region);
    if (!rd) {
        if (mode != RGN_COPY)
            return ERROR;
        d->hasClip = false;
        d->clip = RegionShape();
        d->clipChanged();
        return complexity(d->visibleDeviceRegion());
    }
    if (mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    // The clip keeps the region's own form; it is made into pixels within
    // the device only.
    if (mode == RGN_COPY) {
        d->clip = rd->shape;
    } else {
        const RegionShape base = d->hasClip ? d->clip : RegionShape(QRegion(d->deviceRect));
        d->clip = RegionShape::Combined(base, rd->shape, mode);
    }
    d->hasClip = true;
    d->clipChanged();
    return complexity(d->visibleDeviceRegion());
}

int CDC::IntersectClipRect(const RECT& rect)
{
    RECT r = rect;
    OffsetRect(r, d->vporg.x, d->vporg.y);
    CRgn region;
    region.CreateRectRgnIndirect(r);
    return ExtSelectClipRgn(&region, RGN_AND);
}

int CDC::GetClipBox(RECT* out) const
{
    if (!out)
        return ERROR;
    const QRegion v = d->visibleDeviceRegion();
    if (v.isEmpty()) {
        *out = {};
        return NULLREGION;
    }
    *out = toRECT(v.boundingRect().translated(-d->vporg.x, -d->vporg.y));
    return complexity(v);
}

int CDC::GetClipRgn(CRgn& out) const
{
    if (!d->hasClip)
        return 0;
    out.DeleteObject();
    out.Attach(std::make_shared<RegionData>(d->clip));
    return 1;
}

BOOL CDC::RectVisible(const RECT& rect) const
{
    RECT r = rect;
    NormalizeRect(r);
    if (IsRectEmpty(r))
        return false;
    return d->visibleDeviceRegion().intersects(toQRect(r).translated(d->vporg.x, d->vporg.y));
}
