#include "platform/DCPrivate.h"
#include "platform/RasterOptions.h"

#include <algorithm>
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

BOOL CDC::PtVisible(int x, int y) const
{
    return d->visibleDeviceRegion().contains(QPoint(x + d->vporg.x, y + d->vporg.y));
}
