/*
 * Creates, changes and converts small square patterns that are either monochrome or colour. The
 * image format alone tells the two kinds apart, and most operations return a new image of the same
 * kind. Painting works in place: FloodFillPattern and StampPattern first call PromotePattern, so
 * that a colour a monochrome pattern cannot hold turns it into a colour one, and then write
 * through SetColour. The Dib functions carry both kinds to and from bitmaps.
 */
#include "app/PatternEdit.h"


#include <algorithm>
#include <vector>

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;

QImage Monochrome(int side)
{
    // Index 1 is white in the table set here, so fill(1) gives a white pattern. The other
    // functions rely on this order of the table.
    QImage image(side, side, QImage::Format_Mono);
    image.setColorTable({kBlack, kWhite});
    image.fill(1);
    return image;
}

bool IsSideTaken(int side)
{
    return side == 8 || side == 16 || side == 32;
}

}  // namespace

QImage MakePattern(int side, bool monochrome)
{
    if (monochrome)
        return Monochrome(side);
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

bool IsMonochromePattern(const QImage& pattern)
{
    return pattern.format() == QImage::Format_Mono;
}

QImage ResizePattern(const QImage& pattern, int side, bool scaled)
{
    if (scaled) {
        // Smoothing produces in-between shades, so even a monochrome pattern comes back in colour.
        // The last conversion settles the format whatever the scaling returned.
        return pattern.convertToFormat(QImage::Format_RGB32)
            .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    }
    // Unscaled, the source repeats from the top-left corner: 8 to 32 lays it 4 by 4 times, 32 to 8
    // keeps the top-left 8 by 8 pixels.
    QImage out = MakePattern(side, IsMonochromePattern(pattern));
    const int n = pattern.width();
    // setPixel takes a table index in a monochrome image but a colour in an RGB32 one, hence the
    // two ways of reading the source.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            out.setPixel(x, y, IsMonochromePattern(pattern) ? uint(pattern.pixelIndex(x % n, y % n))
                                                            : pattern.pixel(x % n, y % n));
    return out;
}

QImage InvertPattern(const QImage& pattern)
{
    QImage out = pattern.copy();
    if (IsMonochromePattern(out)) {
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                out.setPixel(x, y, uint(1 - out.pixelIndex(x, y)));
    } else {
        out.invertPixels();
    }
    return out;
}

QImage FlipPattern(const QImage& pattern, bool horizontally)
{
    // Exactly one axis is mirrored: left to right when horizontally is set, else top to bottom.
    return pattern.mirrored(horizontally, !horizontally);
}

QImage ClearPattern(const QImage& pattern)
{
    return MakePattern(pattern.width(), IsMonochromePattern(pattern));
}

QImage PatternToBlackAndWhite(const QImage& pattern)
{
    if (IsMonochromePattern(pattern))
        return pattern.copy();
    QImage out = Monochrome(pattern.width());
    // Brightness is split in the middle: grey 127 becomes black, 128 white.
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            out.setPixel(x, y, qGray(pattern.pixel(x, y)) >= 128 ? 1u : 0u);
    return out;
}

bool PromotePattern(QImage& pattern, QRgb colour)
{
    // Full alpha is forced on so that a colour given without it still compares equal to the
    // constants.
    colour |= kBlack;
    if (!IsMonochromePattern(pattern) || colour == kBlack || colour == kWhite)
        return false;
    pattern = pattern.convertToFormat(QImage::Format_RGB32);
    return true;
}

namespace {

void SetColour(QImage& pattern, int x, int y, QRgb colour)
{
    // Monochrome knows only white and not white: any other colour lands as black, so callers
    // promote the pattern first.
    if (IsMonochromePattern(pattern))
        pattern.setPixel(x, y, (colour | kBlack) == kWhite ? 1u : 0u);
    else
        pattern.setPixel(x, y, colour | kBlack);
}

}  // namespace

void FloodFillPattern(QImage& pattern, int x, int y, QRgb colour)
{
    if (x < 0 || y < 0 || x >= pattern.width() || y >= pattern.height())
        return;
    // Promotion must come before painting, or a red fill in a monochrome pattern would come out
    // black.
    PromotePattern(pattern, colour);
    const QRgb from = pattern.pixel(x, y);
    // Without this return, painted pixels would still match the old colour and the loop would
    // never end.
    if ((colour | kBlack) == from)
        return;
    // An explicit stack replaces recursion. Neighbours are pushed unchecked; the test after
    // popping drops those outside the pattern, of another colour or already painted.
    std::vector<QPoint> todo{QPoint(x, y)};
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        if (p.x() < 0 || p.y() < 0 || p.x() >= pattern.width() || p.y() >= pattern.height() ||
            pattern.pixel(p) != from)
            continue;
        SetColour(pattern, p.x(), p.y(), colour);
        todo.insert(todo.end(), {QPoint(p.x() + 1, p.y()), QPoint(p.x() - 1, p.y()), QPoint(p.x(), p.y() + 1),
                                 QPoint(p.x(), p.y() - 1)});
    }
}

QImage ShiftPattern(const QImage& pattern, int dx, int dy)
{
    QImage out = pattern.copy();
    const int n = pattern.width();
    if (n <= 0)
        return out;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The remainder of a negative number is negative in C++, so n is added and the
            // remainder taken again: n = 8, x = 1, dx = -3 gives -2, then 6.
            const int tx = ((x + dx) % n + n) % n;
            const int ty = ((y + dy) % n + n) % n;
            if (IsMonochromePattern(pattern))
                out.setPixel(tx, ty, uint(pattern.pixelIndex(x, y)));
            else
                out.setPixel(tx, ty, pattern.pixel(x, y));
        }
    return out;
}

void StampPattern(QImage& pattern, const QImage& stamp, QRgb colour)
{
    if (stamp.isNull() || stamp.width() <= 0 || stamp.height() <= 0)
        return;
    // A colour stamp passes mid-grey, which is neither black nor white, so a monochrome target is
    // promoted whatever colour was given. A monochrome stamp needs promotion only if the painting
    // colour does.
    PromotePattern(pattern, IsMonochromePattern(stamp) ? colour : qRgb(128, 128, 128));
    for (int j = 0; j < pattern.height(); ++j)
        for (int i = 0; i < pattern.width(); ++i) {
            const QRgb c = stamp.pixel(i % stamp.width(), j % stamp.height()) | kBlack;
            if (c == kWhite)
                continue;
            SetColour(pattern, i, j, c == kBlack ? colour : c);
        }
}

QRgb AverageColour(QRgb a, QRgb b)
{
    // Halves are dropped: 255 and 0 give 127. The result has full alpha.
    return qRgb((qRed(a) + qRed(b)) >> 1, (qGreen(a) + qGreen(b)) >> 1, (qBlue(a) + qBlue(b)) >> 1);
}

QImage PatternFromDib(const Dib& dib)
{
    if (dib.Width() != dib.Height() || !IsSideTaken(dib.Width()))
        return QImage();
    const QImage colour = dib.ToImage();
    if (colour.isNull())
        return QImage();
    if (dib.BitCount() != 1)
        return colour.convertToFormat(QImage::Format_RGB32);
    // Pixels are classed by brightness and not copied as bits, so a bitmap whose table runs white,
    // black still ends with index 1 as white.
    QImage mono = Monochrome(dib.Width());
    for (int y = 0; y < mono.height(); ++y)
        for (int x = 0; x < mono.width(); ++x)
            mono.setPixel(x, y, qGray(colour.pixel(x, y)) >= 128 ? 1u : 0u);
    return mono;
}

Dib PatternToDib(const QImage& pattern)
{
    if (!IsMonochromePattern(pattern))
        return Dib::FromImage(pattern.convertToFormat(QImage::Format_RGB32));
    Dib dib = Dib::Create(pattern.width(), pattern.height(), 1);
    dib.colors.resize(2);
    dib.colors[0] = RGBQUAD{0, 0, 0, 0};
    dib.colors[1] = RGBQUAD{255, 255, 255, 0};
    for (int y = 0; y < pattern.height(); ++y) {
        BYTE* row = dib.ScanLine(y);
        // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1. Only
        // white pixels are written, so the rows have to start out zero.
        for (int x = 0; x < pattern.width(); ++x)
            if (pattern.pixelIndex(x, y))
                row[x / 8] = BYTE(row[x / 8] | (0x80 >> (x % 8)));
    }
    return dib;
}
