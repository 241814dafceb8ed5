#pragma once
// A white image with a device context, a document (its palette: 0 white,
// 1 black, 2 red, and entry 300 a green that only a 16-bit index reaches)
// and a drawing context over it, for the drawing tests; helpers that find
// painted pixels.

#include "document/SolvaneDoc.h"
#include "platform/DC.h"
#include "render/DocMapper.h"
#include "render/DrawContext.h"
#include "render/RenderPrinters.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

constexpr QRgb kWhitePixel = 0xFFFFFFFFu;
constexpr QRgb kBlackPixel = 0xFF000000u;
constexpr COLORREF kRedColor = RGB(255, 0, 0);
constexpr QRgb kRedPixel = 0xFFFF0000u;
constexpr COLORREF kPaletteGreenIndex = 0x01000000u | 300;
constexpr QRgb kPaletteGreenPixel = 0xFF00A000u;

// Drawing units (points) as 16.16. A value outside the 16.16 range is a
// fault of the test: it fails, and the nearest end of the range is taken.
inline Fixed Units(double v)
{
    const double scaled = v * 65536.0;
    if (!(scaled >= double(INT32_MIN) && scaled <= double(INT32_MAX))) {
        ADD_FAILURE() << v << " is outside the drawing units' range";
        return scaled < 0 ? INT32_MIN : INT32_MAX;
    }
    return Fixed(scaled);
}

inline LongPoint Pt(double x, double y)
{
    return LongPoint{Units(x), Units(y)};
}

inline PenModel ColorPen(COLORREF color, int widthCode = 1, BYTE flags = 0x10)
{
    PenModel pen;
    pen.m_value = std::int32_t(color);
    pen.m_widthCode = BYTE(widthCode);
    pen.m_flags = flags;
    return pen;
}

inline FillModel ColorFill(COLORREF color, int opacity = 255)
{
    FillModel fill;
    fill.m_kind = kPaintColor;
    fill.m_value = std::int32_t(color);
    fill.m_opacity = opacity;
    return fill;
}

// The bounds of the pixels that differ from a colour (inclusive), or an
// empty rectangle.
struct PixelBox {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

inline PixelBox InkBox(const QImage& image, QRgb background = kWhitePixel)
{
    PixelBox box;
    bool any = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                if (!any) {
                    box = {x, y, x, y};
                    any = true;
                }
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

inline int CountPixels(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

inline int CountInk(const QImage& image, QRgb background = kWhitePixel)
{
    return image.width() * image.height() - CountPixels(image, background);
}

// The pixels in which two pictures of one size differ.
inline int CountDifferingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

inline void SavePicture(const QImage& image, const QString& name)
{
    QDir().mkpath(OutputPath(""));
    image.save(OutputPath(name + ".png"));
}

class Canvas {
public:
    explicit Canvas(int width = 200, int height = 150, QImage::Format format = QImage::Format_RGB32)
        : image(width, height, format)
    {
        image.fill(kWhitePixel);
        std::vector<PALETTEENTRY> entries(301, PALETTEENTRY{128, 128, 128, 0});
        entries[0] = PALETTEENTRY{255, 255, 255, 0};
        entries[1] = PALETTEENTRY{0, 0, 0, 0};
        entries[2] = PALETTEENTRY{255, 0, 0, 0};
        entries[300] = PALETTEENTRY{0, 160, 0, 0};
        doc.Tables().m_palette.CreatePalette(entries.data(), int(entries.size()));
        mapper.SetScaleSource(&doc);
        dc = std::make_unique<CDC>(image);
        dc->SelectPalette(&doc.Tables().m_palette, false);
        ctx = std::make_unique<CDrawContext>(dc.get(), &mapper, &doc.Tables());
    }

    QRgb At(int x, int y) const { return image.pixel(x, y); }

    QImage image;
    CSolvaneDoc doc;
    CDocMapper mapper;
    std::unique_ptr<CDC> dc;
    std::unique_ptr<CDrawContext> ctx;
};
