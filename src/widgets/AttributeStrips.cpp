/*
 * Draws two strip images with the program's own line drawing and hands them out as bitmaps. A
 * strip is painted in 32-bit colour through a draw context, cut down to one bit a pixel and kept
 * in a static image, so the drawing is done once, on the first request for its id. LoadStripBitmap
 * picks the strip by id, and LineWeightCodes gives the widths in the order of the bands.
 */
#include "widgets/AttributeStrips.h"

#include "kernel/PenModel.h"
#include "platform/Bitmap.h"
#include "platform/CString.h"
#include "platform/DC.h"
#include "platform/Font.h"
#include "platform/Rgn.h"
#include "render/DrawContext.h"
#include "render/FactorMapper.h"
#include "render/GDI.h"
#include "render/Mapper.h"

#include <QImage>

namespace {

// The line of every end-mark band: this many pixels below the band's top,
// from x = kLineStart to x = kLineEnd, its marks those of a one-point pen at
// one pixel a point. Room is left at the ends for the largest dots.
constexpr int kLineRow = 5;
constexpr int kLineStart = 5;
constexpr int kLineEnd = 48;
constexpr double kMarkScale = 1.0;

// Black on white, made monochrome: a pixel lighter than mid-grey is set.
QImage ToMonochrome(const QImage& image)
{
    QImage mono(image.size(), QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Pixels start as index 1, white, so the loop writes just the dark ones: grey 127 becomes 0,
    // grey 128 stays 1. The QRgb cast below needs a 32-bit source, which the RGB32 images of both
    // callers are.
    mono.fill(1);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(row[x]) < 128)
                mono.setPixel(x, y, 0);
        }
    }
    return mono;
}

PenModel BlackPen(BYTE widthCode)
{
    PenModel pen;
    pen.m_value = std::int32_t(RGB(0, 0, 0));
    pen.m_widthCode = widthCode;
    return pen;
}

QImage DrawLineWeights()
{
    QImage image(70, kLineWeightBands * kLineWeightBandHeight, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    CDC dc(image);
    CMapper mapper;
    CDrawContext ctx(&dc, &mapper, nullptr);
    CGDIStockObject font(&dc, DEFAULT_GUI_FONT);
    const auto& codes = LineWeightCodes();
    // Paired with LineWeightCodes by index, so the two lists must change together: position 4
    // holds the label "2" and the width code 2.
    static const char* const kLabels[kLineWeightBands] = {"H", "0.5", "0.75", "1", "2", "3", "5", "7", "9", "11", "13"};
    for (int i = 0; i < kLineWeightBands; ++i) {
        const int top = i * kLineWeightBandHeight;
        dc.SetTextColor(RGB(0, 0, 0));
        dc.SetBkMode(TRANSPARENT);
        CString label(kLabels[i]);
        dc.TextOut(2, top + 1, label.c_str(), label.GetLength());
        ctx.SetPenModel(BlackPen(codes[size_t(i)]));
        // The line runs through the middle of its band and starts at x = 24 to leave room for the
        // label. Band 3 begins at row 48, so its line is at row 56.
        const Fixed y = IntToFixed(top + kLineWeightBandHeight / 2);
        ctx.DrawLine(LongPoint{IntToFixed(24), y}, LongPoint{IntToFixed(66), y});
    }
    return ToMonochrome(image);
}

QImage DrawEndmarks()
{
    QImage image(3 * kEndmarkCellWidth, kEndmarkStyles * kEndmarkBandHeight, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    CDC dc(image);
    CFactorMapper mapper(kMarkScale, LongPoint{0, 0});
    CDrawContext ctx(&dc, &mapper, nullptr);
    ctx.SetPenModel(BlackPen(1));
    for (int style = 0; style < kEndmarkStyles; ++style) {
        // Style 2 gives (2 * 13 + 5) / 1 = 31, which the factor 65536 turns into the fixed-point
        // value 2031616.
        const double y = (style * kEndmarkBandHeight + kLineRow) / kMarkScale;
        const LongPoint from{Fixed(kLineStart / kMarkScale * 65536.0), Fixed(y * 65536.0)};
        const LongPoint to{Fixed(kLineEnd / kMarkScale * 65536.0), Fixed(y * 65536.0)};
        // Each band keeps to its own rows.
        CRgn band;
        band.CreateRectRgn(0, style * kEndmarkBandHeight, image.width(), (style + 1) * kEndmarkBandHeight);
        dc.SelectClipRgn(&band);
        ctx.DrawLine(from, to, std::int16_t(style), std::int16_t(style));
    }
    dc.SelectClipRgn(nullptr);
    return ToMonochrome(image);
}

}  // namespace

const std::array<BYTE, kLineWeightBands>& LineWeightCodes()
{
    static const std::array<BYTE, kLineWeightBands> codes = {PenModel::kWidthQuarter, PenModel::kWidthHairline,
                                                             PenModel::kWidthThreeQuarter, 1, 2, 3, 5, 7, 9, 11, 13};
    return codes;
}

bool LoadStripBitmap(UINT id, CBitmap& out)
{
    // The old bitmap goes first, so that a failed load does not leave an earlier strip in out.
    out.DeleteObject();
    if (id == kLineWeightStrip) {
        static const QImage strip = DrawLineWeights();
        return out.CreateFromImage(strip);
    }
    if (id == kEndmarkStrip) {
        static const QImage strip = DrawEndmarks();
        return out.CreateFromImage(strip);
    }
    return out.LoadBitmap(id);
}
