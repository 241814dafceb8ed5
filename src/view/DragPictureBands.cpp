#include "view/DragPictureBands.h"

#include "document/SolvaneDoc.h"
#include "kernel/FixedMath.h"
#include "kernel/LongRect.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQEllipse.h"
#include "model/VQFillShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "model/ShapeKinds.h"
#include "model/VQShape.h"
#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/DCThreadStock.h"
#include "platform/LargeBlock.h"
#include "platform/Parallel.h"
#include "platform/Pen.h"
#include "render/DrawContext.h"
#include "render/EndMarks.h"
#include "render/GDI.h"
#include "render/Mapper.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>

namespace DragPictureBands {

int threads = 0;
int minimumObjects = 20000;

namespace {

constexpr unsigned kMostThreads = 4;
// Bands per thread: the bands are taken in turn, so that a thread whose
// bands hold costlier objects does not hold up the others.
constexpr unsigned kBandsPerThread = 2;
// The rows of the picture are counted in at most this many strips to
// share the objects out evenly.
constexpr int kMostStrips = 512;
// Rows of a band, at the least.
constexpr int kLeastBandRows = 16;
// Pixels an object may reach beyond its extents grown by its pen (the
// painted extents by which a paint passes over objects out of view), on
// top of its pen's width in pixels twice over (four times with end marks):
// rounding, and a margin.
constexpr int kSlackPixels = 8;
constexpr std::uint32_t kNowhere = 0xFFFFFFFFu;

bool plainPaint(std::int16_t kind)
{
    return kind == kPaintColor || kind == kPaintNone;
}

// The kinds that draw alone when their paint is plain: a line by its pen,
// the outlines below by their pen and fill (not the kinds derived from
// them, which draw more).
class DrawsAlone final : public shapekinds::KindWalk<DrawsAlone> {
public:
    enum { kNo, kOutline, kFilled } kind = kNo;

    template <class Visited>
    bool Take(const Visited&)
    {
        if constexpr (std::is_same_v<Visited, CVQLineShape>)
            kind = kOutline;
        else if constexpr (std::is_same_v<Visited, CVQPolygonShape> || std::is_same_v<Visited, CVQRectangle> ||
                           std::is_same_v<Visited, CVQRndRectangle> || std::is_same_v<Visited, CVQCircle> ||
                           std::is_same_v<Visited, CVQEllipse> || std::is_same_v<Visited, CVQArcShape> ||
                           std::is_same_v<Visited, CVQBezierShape> || std::is_same_v<Visited, CVQCubicShape>)
            kind = kFilled;
        return true;
    }
};

bool drawsAlone(const CVQShape& shape)
{
    if (!plainPaint(shape.m_pen.m_kind))
        return false;
    DrawsAlone walk;
    shape.Accept(walk);
    if (walk.kind == DrawsAlone::kOutline)
        return true;
    if (walk.kind != DrawsAlone::kFilled)
        return false;
    return plainPaint(static_cast<const CVQFillShape&>(shape).m_fill.m_kind);
}

// The threads' own pictures of the last drawing, kept for the next one:
// a drag draws its picture again and again at the same size, and fresh
// pictures of many megabytes cost a page fault for every page of them.
struct SparePictures {
    std::mutex lock;
    std::vector<std::unique_ptr<QImage>> pictures;
};

SparePictures& Spares()
{
    static SparePictures spares;
    return spares;
}

// As many pictures as wanted (some of them null, to be made), those kept
// taken when their size and form are the ones wanted.
std::vector<std::unique_ptr<QImage>> TakeSparePictures(int w, int h, QImage::Format format, qsizetype stride,
                                                       unsigned wanted)
{
    std::vector<std::unique_ptr<QImage>> taken(wanted);
    SparePictures& spares = Spares();
    const std::lock_guard<std::mutex> hold(spares.lock);
    std::size_t next = 0;
    for (std::unique_ptr<QImage>& picture : spares.pictures) {
        if (next < taken.size() && picture->width() == w && picture->height() == h && picture->format() == format &&
            picture->bytesPerLine() == stride)
            taken[next++] = std::move(picture);
    }
    spares.pictures.clear();
    return taken;
}

// Keeps the pictures made for the next drawing, in place of any kept, as
// long as they hold no more than this many bytes together: the pictures of
// a view on a large screen, not those of a drawing zoomed far in.
constexpr std::size_t kMostSpareBytes = std::size_t(80) << 20;

void KeepSparePictures(std::vector<std::unique_ptr<QImage>>& pictures)
{
    SparePictures& spares = Spares();
    const std::lock_guard<std::mutex> hold(spares.lock);
    spares.pictures.clear();
    std::size_t bytes = 0;
    for (std::unique_ptr<QImage>& picture : pictures) {
        if (!picture || picture->isNull())
            continue;
        bytes += std::size_t(picture->sizeInBytes());
        if (bytes > kMostSpareBytes)
            break;
        spares.pictures.push_back(std::move(picture));
    }
}

unsigned threadsWanted(std::size_t objects, int rows)
{
    return std::max(1u, std::min<unsigned>(ThreadsFor(objects), unsigned(rows / (kLeastBandRows * int(kBandsPerThread)))));
}

// Scales rows of the picture's bits by alpha / 255. The bits are taken
// once: reaching them through the picture from several threads would count
// detaches on all of them.
void scaleRows(uchar* bits, qsizetype stride, int width, int top, int bottom, int alpha)
{
    if (alpha >= 255)
        return;
    const int bytes = width * 4;
    for (int y = top; y < bottom; ++y) {
        std::uint8_t* line = bits + stride * y;
        for (int x = 0; x < bytes; ++x)
            line[x] = std::uint8_t(line[x] * alpha / 255);
    }
}

} // namespace

QImage LargePicture(int w, int h, QImage::Format format)
{
    constexpr std::size_t kLargePage = std::size_t(2) << 20;
    const qsizetype stride = qsizetype(w) * 4;
    const std::size_t bytes = std::size_t(stride) * std::size_t(h);
    if (w <= 0 || h <= 0 || bytes < kLargeBlockBytes)
        return QImage(w, h, format);
    const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* memory = std::aligned_alloc(kLargePage, rounded);
    if (!memory)
        return QImage(w, h, format);
    AdviseLargeBlock(memory, rounded);
    return QImage(static_cast<uchar*>(memory), w, h, stride, format, [](void* block) { std::free(block); }, memory);
}

namespace {

void drawAll(QImage& picture, POINT origin, CMapper& mapper, CSolvaneDoc* doc, const std::vector<CVQShape*>& shapes)
{
    CDC dc(picture);
    dc.SetViewportOrg(origin.x, origin.y);
    CDrawContext context(&dc, &mapper, TablesOf(doc));
    for (CVQShape* shape : shapes)
        shape->Draw(context);
}

} // namespace

unsigned ThreadsFor(std::size_t objects)
{
    if (threads == 1 || objects < std::size_t(std::max(minimumObjects, 1)))
        return 1;
    return threads > 0 ? unsigned(threads) : std::min(UsableCores(), kMostThreads);
}

bool CanDrawInBands(const std::vector<CVQShape*>& shapes)
{
    return std::all_of(shapes.begin(), shapes.end(), [](const CVQShape* shape) { return shape && drawsAlone(*shape); });
}

int DrawPicture(QImage& picture, POINT origin, CMapper& mapper, CSolvaneDoc* doc,
                 const std::vector<CVQShape*>& shapes, int alpha)
{
    const int w = picture.width(), h = picture.height();
    const std::size_t bytes = std::size_t(picture.bytesPerLine()) * std::size_t(h);
    uchar* const bits = picture.bits();
    AdviseLargeBlock(bits, bytes);
    const unsigned workers = threadsWanted(shapes.size(), h);
    auto drawAsOneBand = [&] {
        picture.fill(0);
        drawAll(picture, origin, mapper, doc, shapes);
        scaleRows(bits, picture.bytesPerLine(), w, 0, h, alpha);
        return 1;
    };
    if (workers < 2)
        return drawAsOneBand();

    // The strips of rows each object can reach, first and last (kNowhere
    // when none), and how many objects reach each strip.
    const int stripRows = (h + kMostStrips - 1) / kMostStrips;
    const int strips = (h + stripRows - 1) / stripRows;   // the last may be short
    const std::size_t n = shapes.size();
    // Left unset: each thread writes its own share, the first touch of
    // those pages on the thread that uses them.
    const std::unique_ptr<std::uint32_t[]> reach(new std::uint32_t[n]);
    const std::size_t chunk = (n + workers - 1) / workers;
    std::vector<std::vector<std::uint32_t>> counts(workers, std::vector<std::uint32_t>(std::size_t(strips) + 1, 0));
    std::atomic<bool> alone{true};
    const std::int64_t markReach = MaxPenReach();
    auto grownBy = [](Fixed v, std::int64_t d) {
        return Fixed(std::clamp<std::int64_t>(std::int64_t(v) + d, INT32_MIN, INT32_MAX));
    };
    RunInParts(workers, workers, [&](std::size_t part, unsigned) {
        std::vector<std::uint32_t>& count = counts[part];
        const std::size_t end = std::min(n, (part + 1) * chunk);
        for (std::size_t i = part * chunk; i < end; ++i) {
            if (!shapes[i] || !drawsAlone(*shapes[i])) {
                alone.store(false);
                return;
            }
            const CVQShape& shape = *shapes[i];
            LongRect e = shape.GetExtents();
            shape.InflateForPen(e);
            const std::int64_t marks = shape.m_pen.m_endMarks != 0 ? markReach : 0;
            const LongRect g{grownBy(std::min(e.left, e.right), -marks), grownBy(std::min(e.top, e.bottom), -marks),
                             grownBy(std::max(e.left, e.right), marks), grownBy(std::max(e.top, e.bottom), marks)};
            RECT r{};
            mapper.LPtoDPRect(r, g);
            // Pens keep their width in pixels at any zoom, unlike the extents.
            const std::int64_t slack =
                kSlackPixels + std::int64_t(marks != 0 ? 4 : 2) * std::max(1, mapper.PenWidthPixels(shape.m_pen.m_widthCode));
            const std::int64_t top = std::int64_t(std::min(r.top, r.bottom)) + origin.y - slack;
            const std::int64_t bottom = std::int64_t(std::max(r.top, r.bottom)) + origin.y + slack;
            if (bottom < 0 || top >= h) {
                reach[i] = kNowhere;
                continue;
            }
            const std::uint32_t first = std::uint32_t(std::max<std::int64_t>(top, 0) / stripRows);
            const std::uint32_t last = std::uint32_t(std::min<std::int64_t>(bottom, h - 1) / stripRows);
            reach[i] = first << 16 | last;
            ++count[first];
            --count[last + 1];   // wraps, and the sums below wrap back
        }
    });

    if (!alone.load())
        return drawAsOneBand();

    // Bands of about equal numbers of objects, each at least a few rows.
    std::vector<std::uint64_t> load(std::size_t(strips), 0);
    std::uint64_t total = 0;
    {
        std::uint32_t running = 0;
        for (int s = 0; s < strips; ++s) {
            for (const auto& count : counts)
                running += count[std::size_t(s)];
            total += running + 1;   // a row of its own costs too
            load[std::size_t(s)] = total;
        }
    }
    const unsigned bandsWanted = workers * kBandsPerThread;
    std::vector<int> firstStrip{0};
    const int leastStrips = std::max(1, kLeastBandRows / stripRows);
    for (int s = 0; s < strips; ++s) {
        const std::uint64_t share = total * std::uint64_t(firstStrip.size()) / bandsWanted;
        if (firstStrip.size() < bandsWanted && load[std::size_t(s)] >= share && s + 1 - firstStrip.back() >= leastStrips &&
            strips - (s + 1) >= leastStrips)
            firstStrip.push_back(s + 1);
    }
    firstStrip.push_back(strips);
    const std::size_t bands = firstStrip.size() - 1;
    const qsizetype stride = picture.bytesPerLine();
    const QImage::Format format = picture.format();

    // Each thread draws its bands on a picture of its own of the whole
    // size, and copies the band's rows from it: every object is clipped to
    // the same device as on one band, since the painter's clipping of a
    // thin stroke moves the pixels it keeps. Rows outside the band are
    // left as they come; the band's are cleared before it is drawn. The
    // pictures of the last drawing of the same size serve again.
    std::vector<std::unique_ptr<QImage>> own = TakeSparePictures(w, h, format, stride, workers);
    std::atomic<bool> unmade{false};
    RunInParts(workers, bands, [&](std::size_t band, unsigned worker) {
        if (unmade.load())
            return;
        std::unique_ptr<QImage>& mine = own[worker];
        if (!mine) {
            mine = std::make_unique<QImage>(LargePicture(w, h, format));
            if (mine->isNull() || mine->bytesPerLine() != stride) {
                unmade.store(true);
                return;
            }
        }
        uchar* const mineBits = mine->bits();
        const std::uint32_t s0 = std::uint32_t(firstStrip[band]), s1 = std::uint32_t(firstStrip[band + 1] - 1);
        const int top = int(s0) * stripRows;
        const int bottom = std::min(h, int(s1 + 1) * stripRows);
        const std::size_t rowsBytes = std::size_t(stride) * std::size_t(bottom - top);
        std::memset(mineBits + stride * top, 0, rowsBytes);
        {
            CDC dc(*mine);
            dc.SetViewportOrg(origin.x, origin.y);
            // This thread's own copies of the device context's first pen
            // and brush: every object selects its pen and brush and puts
            // back the ones it found, and putting back the shared stock
            // objects would count their use on all the threads at once,
            // each count taking the cache line from the others.
            CPen firstPen;
            CBrush firstBrush;
            firstPen.Attach(ThreadStockObject(BLACK_PEN));
            firstBrush.Attach(ThreadStockObject(WHITE_BRUSH));
            const CGDIObject<CPen> pen(&dc, &firstPen);
            const CGDIObject<CBrush> brush(&dc, &firstBrush);
            CDrawContext context(&dc, &mapper, TablesOf(doc));
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t r = reach[i];
                if (r == kNowhere || (r >> 16) > s1 || (r & 0xFFFF) < s0)
                    continue;
                shapes[i]->Draw(context);
            }
        }
        std::memcpy(bits + stride * top, mineBits + stride * top, rowsBytes);
        scaleRows(bits, stride, w, top, bottom, alpha);
    });
    KeepSparePictures(own);
    if (unmade.load())
        return drawAsOneBand();
    return int(bands);
}

} // namespace DragPictureBands
