#include "app/DrawingPictures.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "exchange/BitmapFileCheck.h"
#include "formats/FileFormats.h"
#include "platform/AtomicSave.h"
#include "platform/DC.h"
#include "platform/DibSection.h"
#include "platform/File.h"
#include "render/DocMapper.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>

namespace {

// The margin round the drawing: 3 points.
constexpr std::int64_t kMargin = 0x30000;

Fixed Grown(Fixed value, std::int64_t by)
{
    return Fixed(std::clamp<std::int64_t>(std::int64_t(value) + by, INT_MIN, INT_MAX));
}

// The drawing's extents with their margin; false for a drawing without
// objects.
bool PictureArea(const CSolvaneDoc& document, LongRect& area, FileProblem& problem)
{
    document.GetExtents(area, false);
    if (area.left > area.right || area.top > area.bottom) {
        problem = FileProblem(FileProblem::Cause::NothingToShow);
        return false;
    }
    area = LongRect{Grown(area.left, -kMargin), Grown(area.top, -kMargin), Grown(area.right, kMargin),
                    Grown(area.bottom, kMargin)};
    return true;
}

// The pixels of the area on white, every layer drawn as the active one.
bool RenderPicture(CSolvaneDoc& document, CMapper& mapper, const RECT& pixels, QImage::Format format,
                   QImage& out, FileProblem& problem)
{
    const std::int64_t width = std::int64_t(pixels.right) - pixels.left;
    const std::int64_t height = std::int64_t(pixels.bottom) - pixels.top;
    // As large as a bitmap object may be, and no larger.
    if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide || width * height > kMaxDibPixels) {
        problem = FileProblem(FileProblem::Cause::ContentNotWritable);
        problem.m_kind = "a picture this large (at most 32767 pixels a side and 67108864 in all)";
        return false;
    }
    out = QImage(int(width), int(height), format);
    if (out.isNull()) {
        problem = FileProblem(FileProblem::Cause::ContentNotWritable);
        problem.m_kind = "a picture this large";
        return false;
    }
    out.fill(Qt::white);
    CDC dc(out);
    dc.SetViewportOrg(-pixels.left, -pixels.top);
    dc.IntersectClipRect(pixels);
    CDrawContext context(&dc, &mapper, &document.Tables());
    for (int i = 0; i < document.GetLayerCount(); ++i) {
        if (const CLayer* layer = document.GetLayer(i))
            layer->Draw(&context, true, document.HideText() != 0, nullptr);
    }
    return true;
}

void PutLE16(QByteArray& b, std::uint16_t v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}

void PutLE32(QByteArray& b, std::uint32_t v)
{
    PutLE16(b, std::uint16_t(v & 0xFFFF));
    PutLE16(b, std::uint16_t(v >> 16));
}

// A bottom-up 24-bit Windows bitmap of the picture, rows padded to four
// bytes.
QByteArray BitmapFileBytes(const QImage& picture)
{
    const int width = picture.width();
    const int height = picture.height();
    const std::uint32_t stride = (std::uint32_t(width) * 3 + 3) & ~3u;
    const std::uint32_t imageSize = stride * std::uint32_t(height);
    constexpr std::uint32_t kFileHeader = 14, kInfoHeader = 40;
    QByteArray b;
    b.reserve(qsizetype(kFileHeader + kInfoHeader + imageSize));
    b.append("BM", 2);
    PutLE32(b, kFileHeader + kInfoHeader + imageSize);
    PutLE32(b, 0);
    PutLE32(b, kFileHeader + kInfoHeader);
    PutLE32(b, kInfoHeader);
    PutLE32(b, std::uint32_t(width));
    PutLE32(b, std::uint32_t(height));
    PutLE16(b, 1);
    PutLE16(b, 24);
    PutLE32(b, 0);   // no compression
    PutLE32(b, imageSize);
    PutLE32(b, 0);
    PutLE32(b, 0);
    PutLE32(b, 0);
    PutLE32(b, 0);
    QByteArray row(qsizetype(stride), '\0');
    for (int y = height - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            row[3 * x] = char(qBlue(line[x]));
            row[3 * x + 1] = char(qGreen(line[x]));
            row[3 * x + 2] = char(qRed(line[x]));
        }
        b.append(row);
    }
    return b;
}

// A check of a picture file just written: the picture reader of its kind
// reads it whole, at the size it was drawn (a bitmap's headers promise
// no more rows than it holds).
WrittenFileCheck PictureReadsBack(const char* kind, QSize size)
{
    return [kind, size](std::span<const unsigned char> written, FileProblem& problem) {
        if (std::string_view(kind) == "bmp" && !BitmapFileWhole(written, written.size(), problem))
            return false;
        QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(written.data()),
                                                   qsizetype(written.size()));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, kind);
        QImage image;
        if (reader.read(&image) && image.size() == size)
            return true;
        problem = FileProblem(FileProblem::Cause::NotAPicture);
        return false;
    };
}

bool WriteBytes(const QString& path, const QByteArray& bytes, const WrittenFileCheck& readBack, FileProblem& problem)
{
    return SaveFileAtomically(
        path, problem, [&](CFile& file) { file.Write(bytes.constData(), UINT(bytes.size())); }, readBack);
}

} // namespace

bool SaveDrawingAsBitmap(CSolvaneDoc& document, const QString& path, FileProblem& problem)
{
    LongRect area;
    if (!PictureArea(document, area, problem))
        return false;
    // At the drawing's zoom, one pixel more to the right and below.
    RECT pixels;
    document.DocToDeviceRect(pixels, area);
    pixels.right = LONG(std::min<std::int64_t>(std::int64_t(pixels.right) + 1, INT_MAX));
    pixels.bottom = LONG(std::min<std::int64_t>(std::int64_t(pixels.bottom) + 1, INT_MAX));
    CDocMapper mapper(&document);
    QImage picture;
    if (!RenderPicture(document, mapper, pixels, QImage::Format_RGB32, picture, problem))
        return false;
    return WriteBytes(path, BitmapFileBytes(picture), PictureReadsBack("bmp", picture.size()), problem);
}

bool ExportDrawingPicture(CSolvaneDoc& document, const QString& path, FileProblem& problem)
{
    // The kind the name says, without regard to case: "PLAN.PNG" is as much
    // a PNG file as "plan.png".
    const FileKind named = FileKindOfName(path);
    if (!named.Serves(kExportedAsPicture)) {
        problem = FileProblem(FileProblem::Cause::TypeNotSupported);
        return false;
    }
    LongRect area;
    if (!PictureArea(document, area, problem))
        return false;
    // One pixel per point, the last row and column included.
    CMapper plain;
    RECT pixels;
    plain.LPtoDPRect(pixels, area);
    pixels.right = LONG(std::min<std::int64_t>(std::int64_t(pixels.right) + 1, INT_MAX));
    pixels.bottom = LONG(std::min<std::int64_t>(std::int64_t(pixels.bottom) + 1, INT_MAX));
    QImage picture;
    if (!RenderPicture(document, plain, pixels, QImage::Format_ARGB32, picture, problem))
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The file says the resolution it was drawn at: 72 pixels to the inch.
    constexpr int kDotsPerMetre = 2835;   // 72 / 0.0254
    picture.setDotsPerMeterX(kDotsPerMetre);
    picture.setDotsPerMeterY(kDotsPerMetre);
    const bool jpeg = named.Format() == FileFormat::JPEG;
    QImageWriter writer(&buffer, jpeg ? "jpeg" : "png");
    if (jpeg) {
        writer.setQuality(100);
        // JPEG has no transparency: the white ground stays white.
        picture = picture.convertToFormat(QImage::Format_RGB32);
    }
    if (!writer.write(picture)) {
        problem = FileProblem(FileProblem::Cause::Unknown);
        return false;
    }
    return WriteBytes(path, bytes, PictureReadsBack(jpeg ? "jpeg" : "png", picture.size()), problem);
}
