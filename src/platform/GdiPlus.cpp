/*
 * Paints GDI+ style shapes, images and text through a QPainter that a Graphics borrows from a CDC
 * in its constructor and gives back in its destructor. Without a painter the drawing calls do
 * nothing. Paths and polygon regions are stored with the half-pixel shift already added, so
 * drawing hands them on as they are, while shapes given in whole numbers are shifted, or not, at
 * the call. A region holds either an outline or pixels, and the code that reads one asks for the
 * outline first. Pen, brush and hints stay set on the shared painter between calls, so each
 * drawing method sets what it needs.
 */
#include "platform/GdiPlus.h"
#include "platform/FontQt.h"

#include "platform/DC.h"
#include "platform/Font.h"
#include "platform/GdiData.h"
#include "platform/ResourcePicture.h"
#include "platform/Rgn.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Gdiplus {

namespace {

QColor colorOf(ARGB c)
{
    // The alpha byte counts: 0x80FF0000 is red at about half opacity. Building a QColor straight
    // from the QRgb would make it opaque.
    return QColor::fromRgba(QRgb(c));
}

QPolygon polygonOf(const POINT* points, int count)
{
    // The points stay whole, without kCentre; this serves the stroked polygons and polylines,
    // while filled polygons add the shift themselves.
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i)
        polygon.setPoint(i, points[i].x, points[i].y);
    return polygon;
}

// GDI+ places a pixel's centre on its whole coordinates; the painter on its
// corner.
constexpr double kCentre = 0.5;

Qt::PenCapStyle capOf(LineCap cap)
{
    switch (cap) {
    case LineCap::Square: return Qt::SquareCap;
    case LineCap::Round: return Qt::RoundCap;
    default: return Qt::FlatCap;
    }
}

Qt::PenJoinStyle joinOf(LineJoin join)
{
    switch (join) {
    case LineJoin::Bevel: return Qt::BevelJoin;
    case LineJoin::Round: return Qt::RoundJoin;
    default: return Qt::MiterJoin;
    }
}

QPen qpenOf(const Pen& pen)
{
    QPen q(colorOf(pen.color), std::max(pen.width, 1.0f), Qt::SolidLine, capOf(pen.lineCap), joinOf(pen.lineJoin));
    // Up to one pixel the pen becomes cosmetic, one device pixel wide under any scale, and its own
    // lineCap is ignored. The square cap makes the last pixel of a line get painted, which a flat
    // cap leaves out. A width of 1.5 keeps its size and its cap.
    if (pen.width <= 1.0f) {
        q.setWidth(0);
        q.setCosmetic(true);
        q.setCapStyle(Qt::SquareCap);
    }
    return q;
}

} // namespace

// --- GraphicsPath ----------------------------------------------------------------------------

struct GraphicsPath::Data {
    QPainterPath path;   // painter coordinates (logical + the half pixel)
    // True while the next line, arc or curve should join on. The path's current position cannot
    // tell this, since it has one after a closed figure too.
    bool figureOpen = false;
};

namespace {

QPointF painterPoint(POINTF p)
{
    return QPointF(p.x + kCentre, p.y + kCentre);
}

QRectF painterRect(const RectF& r)
{
    // Only the corner moves; width and height keep their size.
    return QRectF(r.X + kCentre, r.Y + kCentre, r.Width, r.Height);
}

} // namespace

GraphicsPath::GraphicsPath() : m_data(std::make_unique<Data>()) {}
GraphicsPath::~GraphicsPath() = default;
// A copied path gets its own Data, so adding to one leaves the other alone. Copies of a Region
// share theirs.
GraphicsPath::GraphicsPath(const GraphicsPath& other) : m_data(std::make_unique<Data>(*other.m_data)) {}

GraphicsPath& GraphicsPath::operator=(const GraphicsPath& other)
{
    if (this != &other)
        *m_data = *other.m_data;
    return *this;
}

void GraphicsPath::CloseFigure()
{
    // A second call, or one straight after an ellipse or rectangle, finds no open figure and adds
    // nothing.
    if (m_data->figureOpen)
        m_data->path.closeSubpath();
    m_data->figureOpen = false;
}

// Joins the open figure to a point with a line, or begins a figure there.
static void continueFigure(GraphicsPath::Data& d, QPointF p)
{
    // After a line from (0,0) to (10,0), a figure going on at (10,0) adds no joint, while one
    // going on at (12,0) first gets a line from 10 to 12. Skipping the joint avoids a segment
    // without length.
    if (!d.figureOpen)
        d.path.moveTo(p);
    else if (d.path.currentPosition() != p)
        d.path.lineTo(p);
    d.figureOpen = true;
}

void GraphicsPath::AddLine(POINTF from, POINTF to)
{
    continueFigure(*m_data, painterPoint(from));
    m_data->path.lineTo(painterPoint(to));
}

void GraphicsPath::AddBezier(POINTF start, POINTF control1, POINTF control2, POINTF end)
{
    // cubicTo starts from the current position, so the start point has to be reached first.
    continueFigure(*m_data, painterPoint(start));
    m_data->path.cubicTo(painterPoint(control1), painterPoint(control2), painterPoint(end));
}

void GraphicsPath::AddArc(const RectF& rect, float startAngle, float sweepAngle)
{
    // The painter's angles run counterclockwise on the screen.
    const QRectF r = painterRect(rect);
    // The scratch path only works out where the arc begins, so that continueFigure can join or
    // start there. In a 10 by 10 rectangle at (0,0), a start angle of 90 is the bottom point,
    // (5.5, 10.5) in painter coordinates, and a sweep of 90 goes on to the left side.
    QPainterPath arc;
    arc.arcMoveTo(r, -startAngle);
    continueFigure(*m_data, arc.currentPosition());
    m_data->path.arcTo(r, -startAngle, -sweepAngle);
}

void GraphicsPath::AddEllipse(const RectF& rect)
{
    m_data->path.addEllipse(painterRect(rect));
    // A line added next begins a new figure instead of being joined to the ellipse. A figure that
    // was open before stays unclosed.
    m_data->figureOpen = false;
}

void GraphicsPath::AddRectangle(const RectF& rect)
{
    m_data->path.addRect(painterRect(rect));
    m_data->figureOpen = false;
}

bool GraphicsPath::IsEmpty() const
{
    return m_data->path.isEmpty();
}

// --- Region --------------------------------------------------------------------------------

struct Region::Data {
    RegionShape shape;   // logical
};

// Copies share this Data, so a change to the shape through one would show in all. The factories
// below fill it before the region is handed out.
Region::Region() : m_data(std::make_shared<Data>()) {}
Region::~Region() = default;
Region::Region(const Region&) = default;
Region& Region::operator=(const Region&) = default;

Region Region::FromRgn(const CRgn* region)
{
    Region out;
    // A null pointer, an empty handle and a handle of another kind all leave the result empty.
    auto* rd = region ? DataOf<RegionData>(region->GetSafeHandle(), GdiObjectData::Kind::Region) : nullptr;
    if (rd)
        out.m_data->shape = rd->shape;
    return out;
}

Region Region::FromPolygon(const POINTF* points, int count)
{
    Region out;
    // Fewer than three corners enclose no area.
    if (!points || count < 3)
        return out;
    QPolygonF polygon(count);
    for (int i = 0; i < count; ++i)
        polygon[i] = QPointF(points[i].x + kCentre, points[i].y + kCentre);
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    // Where the polygon overlaps itself an even number of times, the area is outside: the middle
    // of a five-pointed star drawn in one stroke is a hole.
    path.setFillRule(Qt::OddEvenFill);
    out.m_data->shape = RegionShape::FromOutline(path);
    return out;
}

Region Region::FromPolygons(const POINTF* points, int polygons, int count)
{
    Region out;
    if (!points || polygons < 1 || count < 3)
        return out;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    QPolygonF polygon(count);
    for (int k = 0; k < polygons; ++k) {
        for (int i = 0; i < count; ++i) {
            // The corners lie one polygon after another: with four corners each, corner 1 of
            // polygon 2 is at 2 * 4 + 1 = 9. The product is taken in size_t so that it does not
            // overflow int.
            const POINTF& p = points[std::size_t(k) * std::size_t(count) + std::size_t(i)];
            polygon[i] = QPointF(p.x + kCentre, p.y + kCentre);
        }
        path.addPolygon(polygon);
        // Each polygon is closed before the next begins, but all stay in one path, so an area
        // covered by two of them is left out.
        path.closeSubpath();
    }
    out.m_data->shape = RegionShape::FromOutline(path);
    return out;
}

RECT Region::GetBounds() const
{
    // The outline includes the half pixel, and rounding goes outwards: corners from (0,0) to
    // (10,10) span 0.5 to 10.5 and give 0, 0, 11, 11. An outline without width or height gives a
    // zero rectangle.
    if (const QPainterPath* path = m_data->shape.Outline()) {
        const QRectF b = path->boundingRect();
        if (b.isEmpty())
            return RECT{};
        return RECT{LONG(std::floor(b.left())), LONG(std::floor(b.top())), LONG(std::ceil(b.right())),
                    LONG(std::ceil(b.bottom()))};
    }
    const RegionShape::Box b = m_data->shape.OuterBounds();
    if (b.IsEmpty())
        return RECT{};
    // An edge beyond the int range is held at its end instead of wrapping round: 3000000000
    // becomes 2147483647.
    auto clamp = [](std::int64_t v) { return LONG(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); };
    return RECT{clamp(b.left), clamp(b.top), clamp(b.right), clamp(b.bottom)};
}

bool Region::ToRgn(CRgn& out) const
{
    out.DeleteObject();
    // Attach refuses only an empty handle, which make_shared does not give, so an empty region
    // also yields a valid handle and true.
    return out.Attach(std::make_shared<RegionData>(m_data->shape));
}

bool Region::IsEmpty() const
{
    // This asks whether the outline has any segments, not whether it encloses an area, so it can
    // be false where GetBounds gives a zero rectangle.
    if (const QPainterPath* path = m_data->shape.Outline())
        return path->isEmpty();
    return m_data->shape.Complexity() == NULLREGION;
}

// --- Graphics ------------------------------------------------------------------------------

Graphics::Graphics(CDC* dc) : m_dc(dc), m_painter(dc ? dc->BeginGraphics() : nullptr)
{
    // The painter comes from the DC, so the hints and the opacity are put to known values before
    // the first drawing.
    if (m_painter) {
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        m_painter->setOpacity(1.0);
    }
}

Graphics::~Graphics()
{
    // EndGraphics answers only a BeginGraphics that gave a painter. A painter also implies a DC,
    // which must outlive this object.
    if (m_painter)
        m_dc->EndGraphics();
}

void Graphics::SetSmoothingMode(SmoothingMode mode)
{
    if (m_painter)
        m_painter->setRenderHint(QPainter::Antialiasing, mode == SmoothingMode::HighQuality);
}

void Graphics::SetInterpolationMode(InterpolationMode mode)
{
    if (m_painter)
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, mode == InterpolationMode::HighQualityBicubic);
}

void Graphics::SetCompositingMode(CompositingMode mode)
{
    // SourceCopy overwrites the target pixels, alpha included; SourceOver blends by the source's
    // alpha.
    if (m_painter)
        m_painter->setCompositionMode(mode == CompositingMode::SourceCopy ? QPainter::CompositionMode_Source
                                                                          : QPainter::CompositionMode_SourceOver);
}

void Graphics::IntersectClip(const Region& region)
{
    if (!m_painter)
        return;
    // With a clip active, even one the painter came with, the new area can only narrow it. Without
    // one, the area itself becomes the clip.
    const Qt::ClipOperation operation = m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip;
    // A region in pixel form is first cut to the visible box, since pixels outside it could not be
    // painted anyway.
    if (const QPainterPath* path = region.m_data->shape.Outline())
        m_painter->setClipPath(*path, operation);
    else
        m_painter->setClipRegion(region.m_data->shape.PixelsIn(visibleBox()), operation);
}

void Graphics::IntersectClip(const RECT& rect)
{
    if (!m_painter)
        return;
    // A RECT leaves out its right and bottom edges, while this QRect constructor includes its
    // second corner: left 10 and right 20 become columns 10 to 19.
    const QRect r(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
    m_painter->setClipRect(r, m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

QRect Graphics::visibleBox() const
{
    RECT box{};
    // Callers check m_painter first, which ensures that m_dc is not null here.
    m_dc->GetClipBox(&box);
    return QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1));
}

void Graphics::applyBrush(const Brush& brush)
{
    // Without a pen, fills have no outline that would widen the shape. A brush that is not a
    // SolidBrush then paints nothing at all.
    m_painter->setPen(Qt::NoPen);
    if (auto* solid = dynamic_cast<const SolidBrush*>(&brush)) {
        m_painter->setBrush(colorOf(solid->GetColor()));
    } else {
        m_painter->setBrush(Qt::NoBrush);
    }
}

void Graphics::FillRegion(const Brush& brush, const Region& region)
{
    if (!m_painter || region.IsEmpty())
        return;
    applyBrush(brush);
    if (const QPainterPath* path = region.m_data->shape.Outline()) {
        m_painter->drawPath(*path);
        return;
    }
    // The rectangles of a QRegion do not overlap, so a translucent colour is blended only once on
    // each pixel.
    for (const QRect& r : region.m_data->shape.PixelsIn(visibleBox()))
        m_painter->drawRect(r);
}

void Graphics::FillRectangle(const Brush& brush, int x, int y, int width, int height)
{
    if (!m_painter || width <= 0 || height <= 0)
        return;
    applyBrush(brush);
    // Rectangles take no half-pixel shift: x = 2 with width 3 fills exactly columns 2, 3 and 4
    // when the painter is not scaled.
    m_painter->drawRect(QRect(x, y, width, height));
}

void Graphics::FillEllipse(const Brush& brush, int x, int y, int width, int height)
{
    if (!m_painter || width <= 0 || height <= 0)
        return;
    applyBrush(brush);
    // Unlike a rectangle, the ellipse is shifted: x = 0 with width 10 spans 0.5 to 10.5.
    m_painter->drawEllipse(QRectF(x + kCentre, y + kCentre, width, height));
}

void Graphics::FillPolygon(const Brush& brush, const POINT* points, int count)
{
    if (!m_painter || !points || count < 3)
        return;
    applyBrush(brush);
    QPolygonF polygon(count);
    for (int i = 0; i < count; ++i)
        polygon[i] = QPointF(points[i].x + kCentre, points[i].y + kCentre);
    m_painter->drawPolygon(polygon, Qt::OddEvenFill);
}

void Graphics::DrawPolygon(const Pen& pen, const POINT* points, int count)
{
    // Two points are enough for a stroke, where a fill needs three. drawPolygon adds the line back
    // to the first point; DrawLines leaves its figure open.
    if (!m_painter || !points || count < 2)
        return;
    m_painter->setPen(qpenOf(pen));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawPolygon(polygonOf(points, count));
}

void Graphics::DrawLine(const Pen& pen, POINT from, POINT to)
{
    if (!m_painter)
        return;
    // The brush is left as it is, because a single line has no inside to fill.
    m_painter->setPen(qpenOf(pen));
    m_painter->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
}

void Graphics::DrawLines(const Pen& pen, const POINT* points, int count)
{
    if (!m_painter || !points || count < 2)
        return;
    m_painter->setPen(qpenOf(pen));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawPolyline(polygonOf(points, count));
}

void Graphics::DrawEllipse(const Pen& pen, int x, int y, int width, int height)
{
    if (!m_painter)
        return;
    QPen q = qpenOf(pen);
    m_painter->setPen(q);
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawEllipse(QRectF(x + kCentre, y + kCentre, width, height));
}

void Graphics::DrawPath(const Pen& pen, const GraphicsPath& path)
{
    if (!m_painter || path.IsEmpty())
        return;
    m_painter->setPen(qpenOf(pen));
    // A brush left over from an earlier fill would otherwise colour the inside of the figure.
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawPath(path.m_data->path);
}

void Graphics::FillPath(const Brush& brush, const GraphicsPath& path)
{
    if (!m_painter || path.IsEmpty())
        return;
    applyBrush(brush);
    // Filling treats an open figure as if it were closed; the path itself is not changed. Its fill
    // rule is QPainterPath's default, odd-even.
    m_painter->drawPath(path.m_data->path);
}

void Graphics::DrawImage(const QImage& image, const RECT& destination, const RECT& source, int opacity)
{
    if (!m_painter || image.isNull() || opacity <= 0)
        return;
    const QRectF to(destination.left, destination.top, destination.right - destination.left,
                    destination.bottom - destination.top);
    const QRectF from(source.left, source.top, source.right - source.left, source.bottom - source.top);
    // Sizes are right minus left and bottom minus top, so a rectangle with swapped edges counts as
    // empty and draws nothing rather than a mirrored image.
    if (to.isEmpty() || from.isEmpty())
        return;
    // Values above 255 count as opaque; 51 gives 0.2.
    m_painter->setOpacity(std::min(opacity, 255) / 255.0);
    m_painter->drawImage(to, image, from);
    // The opacity would otherwise stay on the painter and fade whatever is drawn next.
    m_painter->setOpacity(1.0);
}

// --- Bitmap, Font and text ----------------------------------------------------------------

Bitmap::Bitmap(QImage image)
    : m_image(image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32_Premultiplied))
{
}

Bitmap::Bitmap(int width, int height)
{
    // A size outside 1 to 4096 leaves the image null, which IsOk reports. The limit keeps one
    // bitmap to 64 MiB, 4096 * 4096 * 4 bytes.
    if (width > 0 && height > 0 && width <= 4096 && height <= 4096) {
        m_image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels until it is filled.
        m_image.fill(Qt::transparent);
    }
}

Font::Font(const char* family, float emPixels, FontStyle style)
{
    LOGFONTA lf;
    // The negative sign marks an em height. An em of 12.5 rounds to -13, and the lower bound of 1
    // keeps the height from becoming 0, which would ask for a default size.
    lf.lfHeight = -LONG(std::lround(std::clamp(emPixels, 1.0f, 1000.0f)));
    lf.lfWeight = style == FontStyle::Bold ? FW_BOLD : FW_NORMAL;
    SetFaceName(lf, family);
    m_font = QFontForLogFont(lf);
}

namespace {

int alignmentFlags(const StringFormat* format)
{
    // Without a format the text sits at the top left and wraps.
    int flags = 0;
    const StringAlignment h = format ? format->alignment : StringAlignment::Near;
    const StringAlignment v = format ? format->lineAlignment : StringAlignment::Near;
    flags |= h == StringAlignment::Center ? Qt::AlignHCenter : h == StringAlignment::Far ? Qt::AlignRight : Qt::AlignLeft;
    flags |= v == StringAlignment::Center ? Qt::AlignVCenter : v == StringAlignment::Far ? Qt::AlignBottom : Qt::AlignTop;
    if (!format || !format->noWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

QRectF qrectOf(const RectF& r)
{
    // A negative size becomes 0, so the rectangle is empty instead of reaching backwards from its
    // corner.
    return QRectF(r.X, r.Y, std::max(r.Width, 0.0f), std::max(r.Height, 0.0f));
}

} // namespace

RectF MeasureString(const QString& text, const Font& font, const RectF& layout, const StringFormat* format)
{
    const QFontMetricsF metrics(font.GetFont());
    QRectF bounds;
    // Without a width there is nothing to align in or wrap at, so the format is not used and the
    // text grows right and down from the corner.
    if (layout.Width <= 0) {
        bounds = metrics.boundingRect(QRectF(layout.X, layout.Y, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    } else {
        // An unbounded height lays the text out in full.
        const float height = layout.Height > 0 ? layout.Height : 1e6f;
        bounds = metrics.boundingRect(QRectF(layout.X, layout.Y, layout.Width, height), alignmentFlags(format), text);
        // Lines that leave the rectangle are dropped, as word trimming does.
        if (layout.Height > 0 && bounds.height() > layout.Height) {
            // Only whole lines count: with a spacing of 15 and a height of 40, two lines fit and
            // the height becomes 30. At least one line is kept, so a height of 10 can still give
            // 15.
            const double line = metrics.lineSpacing();
            const int lines = std::max(1, int(layout.Height / line));
            bounds.setHeight(std::min(bounds.height(), lines * line));
        }
    }
    // An empty text covers no width, but the height stays as the metrics gave it.
    if (text.isEmpty())
        bounds.setWidth(0);
    return RectF{float(bounds.x()), float(bounds.y()), float(bounds.width()), float(bounds.height())};
}

std::unique_ptr<Bitmap> LoadBitmapFromResource(UINT id, const char* type)
{
    // Each resource type is a folder of the built-in resources.
    if (!type || std::strcmp(type, "IMAGE") != 0)
        return nullptr;
    // The id is the file name: 120 opens :/images/120.png.
    QFile file(QStringLiteral(":/images/%1.png").arg(id));
    // Interface pictures are small; anything larger is not one of them.
    constexpr qint64 kMaxBytes = 4 << 20;
    // The size is checked before readAll, so a file of more than 4194304 bytes is never read into
    // memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0 || file.size() > kMaxBytes)
        return nullptr;
    QImage image = ReadPngBytes(file.readAll());
    if (image.isNull())
        return nullptr;
    auto bitmap = std::make_unique<Bitmap>(std::move(image));
    // Bitmap converts the picture to another pixel format, and a failed conversion leaves it null.
    if (!bitmap->IsOk())
        return nullptr;
    return bitmap;
}

void Graphics::DrawImage(const Bitmap& bitmap, const RECT& destination, const ColorMatrix* matrix)
{
    if (!m_painter || !bitmap.IsOk())
        return;
    const QImage& source = bitmap.Image();
    const RECT whole{0, 0, source.width(), source.height()};
    if (!matrix) {
        DrawImage(source, destination, whole);
        return;
    }
    // The matrix is meant for plain colours, and a Bitmap is made with colours premultiplied by
    // alpha, hence the conversion. It also yields a separate image, so the caller's bitmap keeps
    // its pixels.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The constant fifth input makes the matrix's last row an offset: 0.2 in m[4][0] adds
            // 51 to red.
            const float in[5] = {qRed(line[x]) / 255.0f, qGreen(line[x]) / 255.0f, qBlue(line[x]) / 255.0f,
                                 qAlpha(line[x]) / 255.0f, 1.0f};
            int out[4];
            // The four results are collected first, because each of them needs the old values of
            // the pixel. The fifth column is not used.
            for (int j = 0; j < 4; ++j) {
                float v = 0;
                for (int i = 0; i < 5; ++i)
                    v += in[i] * matrix->m[i][j];
                // Clamping comes before scaling, so a sum of 1.4 gives 255 instead of spilling
                // into the next channel. An alpha of 255 halved by m[3][3] = 0.5 rounds from 127.5
                // to 128.
                out[j] = int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            }
            line[x] = qRgba(out[0], out[1], out[2], out[3]);
        }
    }
    DrawImage(image, destination, whole);
}

void Graphics::DrawString(const QString& text, const Font& font, const RectF& layout, const StringFormat* format,
                          ARGB color)
{
    if (!m_painter || text.isEmpty())
        return;
    // Font, pen, hint and clip set below last only until the restore, so they do not reach later
    // drawing.
    m_painter->save();
    m_painter->setFont(font.GetFont());
    m_painter->setPen(colorOf(color));
    m_painter->setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF rect = qrectOf(layout);
    // Intersecting keeps a clip set earlier through IntersectClip in force.
    if (!rect.isEmpty())
        m_painter->setClipRect(rect, Qt::IntersectClip);
    // Text that does not fit the width ends in an ellipsis.
    const bool ellipsis = format && format->trimming == StringTrimming::EllipsisCharacter && rect.width() > 0;
    // The flags are those MeasureString uses, so measured and drawn text follow the same layout.
    // With an ellipsis the text is shortened to a single width beforehand, so a long text is cut
    // there instead of wrapping; a width of 99.7 counts as 99.
    m_painter->drawText(rect, alignmentFlags(format),
                        ellipsis ? QFontMetrics(font.GetFont()).elidedText(text, Qt::ElideRight, int(rect.width()))
                                 : text);
    m_painter->restore();
}

} // namespace Gdiplus
