// Fonts from logical fonts and text on the device context and through the
// drawing context. Glyph pixels differ between font versions, so these check
// measured geometry and the presence of ink.

#include "Canvas.h"

#include "kernel/DimStandard.h"
#include "platform/CString.h"
#include "platform/CodePage.h"
#include "platform/Font.h"
#include "platform/FontQt.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include <cstring>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

LOGFONTA fontOf(const char* face, LONG height, BYTE charset = ANSI_CHARSET)
{
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = charset;
    SetFaceName(lf, face);
    return lf;
}

TEST(Fonts, FaceTable)
{
    EXPECT_EQ(InstalledFaceFor(fontOf("Arial", -12)), "Liberation Sans");
    EXPECT_EQ(InstalledFaceFor(fontOf("Times New Roman", -12)), "Liberation Serif");
    EXPECT_EQ(InstalledFaceFor(fontOf("Courier New", -12)), "Liberation Mono");
    EXPECT_EQ(InstalledFaceFor(fontOf("MS PGothic", -12, SHIFTJIS_CHARSET)), "Noto Sans CJK JP");
    // The Japanese name of MS PGothic in code page 932.
    const std::string japanese = CodePage::FromQString(QString::fromUtf16(u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"),
                                                       CodePage::Japanese);
    EXPECT_EQ(InstalledFaceFor(fontOf(japanese.c_str(), -12, SHIFTJIS_CHARSET)), "Noto Sans CJK JP");
    // Unknown faces fall back by kind.
    LOGFONTA serif = fontOf("No Such Face", -12);
    serif.lfPitchAndFamily = FF_ROMAN;
    EXPECT_EQ(InstalledFaceFor(serif), "Liberation Serif");
    EXPECT_EQ(InstalledFaceFor(fontOf("No Such Face", -12, SHIFTJIS_CHARSET)), "Noto Sans CJK JP");
    EXPECT_EQ(InstalledFaceFor(fontOf("No Such Face", -12)), "Liberation Sans");
}

// The faces that stand for the desktop's interface font name a family that
// is installed, and their text is drawn in it: not in the Japanese face that
// follows it among the font's families (the desktop's font name may be an
// alias, such as "Sans Serif", that no family bears).
TEST(Fonts, InterfaceFacesAreDrawnInTheDesktopsFont)
{
    for (const char* face : {"MS Shell Dlg", "MS Shell Dlg 2", "Segoe UI", "MS Sans Serif", "System"}) {
        SCOPED_TRACE(face);
        const LOGFONTA lf = fontOf(face, -13);
        const QString family = InstalledFaceFor(lf);
        EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
        EXPECT_EQ(QFontInfo(QFontForLogFont(lf)).family().toStdString(), family.toStdString());
    }
    // The Japanese face is still there for the glyphs the interface face lacks.
    EXPECT_EQ(QFontForLogFont(fontOf("Segoe UI", -13)).families().value(1).toStdString(), "Noto Sans CJK JP");
}

// Fonts asked for again, in another order, among others that differ from
// them in one thing each, are the fonts asked for first, and each is what
// its logical font says: its face, weight, slant and lines, an em of a
// negative height, a cell of a positive one. The same face bytes read in
// another character set name another face.
TEST(Fonts, EveryLogicalFontGetsItsOwnFontAsOftenAsItIsAsked)
{
    const std::string gothic =
        CodePage::FromQString(QString::fromUtf16(u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"), CodePage::Japanese);
    std::vector<LOGFONTA> fonts;
    for (const LONG height : {-13L, 13L, -40L, 40L, 71L, 400L}) {
        for (const LONG weight : {400L, 700L}) {
            for (const BYTE italic : {0, 1}) {
                LOGFONTA lf = fontOf(italic ? "Times New Roman" : "Arial", height);
                lf.lfWeight = weight;
                lf.lfItalic = italic;
                lf.lfUnderline = height == 40;
                lf.lfStrikeOut = height == -40;
                fonts.push_back(lf);
            }
        }
        fonts.push_back(fontOf(gothic.c_str(), height, SHIFTJIS_CHARSET));
        fonts.push_back(fontOf(gothic.c_str(), height, ANSI_CHARSET));
    }
    std::vector<QFont> first;
    for (const LOGFONTA& lf : fonts)
        first.push_back(QFontForLogFont(lf));
    for (std::size_t k = fonts.size(); k-- > 0;) {
        const LOGFONTA& lf = fonts[k];
        SCOPED_TRACE(testing::Message() << lf.lfFaceName << " charset " << int(lf.lfCharSet) << " height "
                                        << lf.lfHeight << " weight " << lf.lfWeight << " italic " << int(lf.lfItalic));
        const QFont font = QFontForLogFont(lf);
        EXPECT_TRUE(font == first[k]);
        EXPECT_EQ(font.families().value(0).toStdString(), InstalledFaceFor(lf).toStdString());
        EXPECT_EQ(font.weight(), QFont::Weight(lf.lfWeight));
        EXPECT_EQ(font.italic(), lf.lfItalic != 0);
        EXPECT_EQ(font.underline(), lf.lfUnderline != 0);
        EXPECT_EQ(font.strikeOut(), lf.lfStrikeOut != 0);
        if (lf.lfHeight < 0) {
            EXPECT_EQ(font.pixelSize(), -lf.lfHeight);
        } else {
            const QFontMetricsF metrics(font);
            EXPECT_NEAR(metrics.ascent() + metrics.descent(), double(lf.lfHeight), 1.0);
        }
    }
    EXPECT_EQ(InstalledFaceFor(fontOf(gothic.c_str(), -13, SHIFTJIS_CHARSET)).toStdString(), "Noto Sans Mono CJK JP");
    EXPECT_NE(InstalledFaceFor(fontOf(gothic.c_str(), -13, ANSI_CHARSET)).toStdString(), "Noto Sans Mono CJK JP");
}

// A face name's bytes past its end say nothing: a font read from a file
// with leftovers there is the same font, and a font asked for after it
// with other fields gets its own.
TEST(Fonts, BytesPastTheFaceNamesEndDoNotMakeAnotherFont)
{
    LOGFONTA clean = fontOf("Arial", -21);
    LOGFONTA leftover = clean;
    std::memset(leftover.lfFaceName + 6, 'x', LF_FACESIZE - 7);
    const QFont first = QFontForLogFont(leftover);
    EXPECT_TRUE(QFontForLogFont(clean) == first);
    EXPECT_EQ(first.families().value(0).toStdString(), InstalledFaceFor(clean).toStdString());
    EXPECT_EQ(first.pixelSize(), 21);
    leftover.lfHeight = -22;
    EXPECT_EQ(QFontForLogFont(leftover).pixelSize(), 22);
    EXPECT_EQ(QFontForLogFont(clean).pixelSize(), 21);
}

TEST(Fonts, HeightsInPixels)
{
    QImage image(10, 10, QImage::Format_RGB32);
    CDC dc(image);
    CFont em;
    LOGFONTA lf = fontOf("Arial", -40);
    em.CreateFontIndirect(&lf);
    dc.SelectObject(&em);
    TEXTMETRIC tm;
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    // A negative height is the em: the cell is taller by the internal leading.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 40);
    EXPECT_GT(tm.tmInternalLeading, 0);

    CFont cell;
    lf.lfHeight = 40;
    cell.CreateFontIndirect(&lf);
    dc.SelectObject(&cell);
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_NEAR(tm.tmHeight, 40, 1);
    LOGFONTA back;
    ASSERT_TRUE(cell.GetLogFont(&back));
    EXPECT_EQ(back, lf);
}

TEST(Fonts, ExtentIsTheSumOfTheCharacters)
{
    QImage image(10, 10, QImage::Format_RGB32);
    CDC dc(image);
    CFont font;
    const LOGFONTA lf = fontOf("Arial", -20);
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    const SIZE whole = dc.GetTextExtent("WAVE text", 9);
    int sum = 0;
    for (const char* c = "WAVE text"; *c; ++c)
        sum += dc.GetTextExtent(c, 1).cx;
    EXPECT_EQ(whole.cx, sum);
    EXPECT_GT(whole.cx, 60);
    EXPECT_EQ(dc.GetTextExtent("", 0).cx, 0);
}

TEST(Fonts, TextOutPlacesByAlignmentAndUpdatesThePosition)
{
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(kWhitePixel);
    CDC dc(image);
    CFont font;
    const LOGFONTA lf = fontOf("Arial", -30);
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    const SIZE size = dc.GetTextExtent("HHH", 3);

    // Top-left alignment: the ink below and right of the point.
    dc.TextOut(20, 10, "HHH", 3);
    PixelBox ink = InkBox(image);
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.left, 24);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 10 + tm.tmAscent);
    EXPECT_GE(ink.bottom, 10 + tm.tmAscent - 2);   // H sits on the baseline

    // Right and bottom alignment: the ink ends at the point.
    image.fill(kWhitePixel);
    dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
    dc.TextOut(250, 90, "HHH", 3);
    ink = InkBox(image);
    EXPECT_LE(ink.right, 250);
    EXPECT_GE(ink.right, 250 - 5);
    EXPECT_LE(ink.bottom, 90 - tm.tmDescent);

    // The current position moves along the baseline by the advance.
    image.fill(kWhitePixel);
    dc.SetTextAlign(TA_LEFT | TA_BASELINE | TA_UPDATECP);
    dc.MoveTo(10, 60);
    dc.TextOut(0, 0, "HHH", 3);
    EXPECT_EQ(dc.GetCurrentPosition(), (POINT{10 + size.cx, 60}));
    dc.TextOut(0, 0, "HHH", 3);
    EXPECT_EQ(dc.GetCurrentPosition(), (POINT{10 + 2 * size.cx, 60}));
    ink = InkBox(image);
    EXPECT_LE(ink.bottom, 60);
    EXPECT_GE(ink.right, 10 + 2 * size.cx - 5);
}

TEST(Fonts, EscapementTurnsTheText)
{
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(kWhitePixel);
    CDC dc(image);
    CFont font;
    LOGFONTA lf = fontOf("Arial", -20);
    lf.lfEscapement = lf.lfOrientation = 900;   // upward
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_BASELINE);
    dc.TextOut(100, 180, "HHHHHH", 6);
    const PixelBox ink = InkBox(image);
    EXPECT_GT(ink.Height(), ink.Width() * 2);
    EXPECT_LE(ink.bottom, 180);
    EXPECT_LE(ink.right, 100);
}

TEST(Fonts, JapaneseTextHasInk)
{
    CodePage::SetSystem(CodePage::Japanese);
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(kWhitePixel);
    {
        CDC dc(image);
        CFont font;
        const LOGFONTA lf = fontOf("MS PGothic", -24, SHIFTJIS_CHARSET);
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        const std::string text = CodePage::FromQString(QString::fromUtf16(u"\u65E5\u672C\u8A9E"));
        ASSERT_EQ(text.size(), 6u);
        const SIZE size = dc.GetTextExtent(text.data(), int(text.size()));
        EXPECT_NEAR(size.cx, 72, 6);   // three full-width characters
        dc.TextOut(10, 10, text.data(), int(text.size()));
    }
    CodePage::SetSystem(CodePage::Western);
    EXPECT_GT(CountInk(image), 100);
}

TEST(DrawContextText, FontsFollowTheZoomAndThePoint)
{
    Canvas c;
    TextParams params;   // lfHeight -16: 12 points
    SetFaceName(params.m_font, "Arial");
    params.m_font.lfCharSet = ANSI_CHARSET;
    c.ctx->SelectFont(params, 0, false);
    TEXTMETRIC tm;
    c.ctx->GetTextMetrics(&tm);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);
    c.ctx->RestoreFont();

    c.doc.SetZoomLevel(1);
    c.ctx->SelectFont(params, 0, false);
    c.ctx->GetTextMetrics(&tm);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 24);
    c.ctx->RestoreFont();

    // The tolerance scale of the dimension standard.
    c.doc.SetZoomLevel(0);
    DimStandard standard;
    standard.m_toleranceTextScale = 50;
    c.ctx->m_pDimStandard = &standard;
    c.ctx->SelectFont(params, 0, true);
    c.ctx->GetTextMetrics(&tm);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 6);
    c.ctx->RestoreFont();
    // Back to the DC's own font.
    EXPECT_EQ(c.dc->GetCurrentFont(), CGdiObject::GetStockObject(SYSTEM_FONT));
}

TEST(DrawContextText, MeasureStringInDrawingUnits)
{
    Canvas c;
    TextParams params;
    SetFaceName(params.m_font, "Arial");
    c.doc.SetZoomLevel(1);
    const LongPoint size = c.ctx->MeasureString(CString("Wide"), &params, false);
    c.ctx->SelectFont(params, 0, false);
    const SIZE pixels = c.ctx->GetTextExtent("Wide", 4);
    c.ctx->RestoreFont();
    EXPECT_EQ(size.x, pixels.cx << 15);
    EXPECT_EQ(size.y, pixels.cy << 15);
}

TEST(DrawContextText, DimensionTextsAgainstTheFrame)
{
    // A frame 10..190 x 40..80; no dimension standard: a gap of 3 points.
    const LongPoint frame[4] = {Pt(10, 40), Pt(190, 40), Pt(190, 80), Pt(10, 80)};
    TextParams params;
    SetFaceName(params.m_font, "Arial");
    params.m_font.lfHeight = -32;   // 24 points

    Canvas value(200, 120);
    value.ctx->SetPenModel(ColorPen(kRedColor));
    value.ctx->DrawDimText(CString("888"), CString(), CString(), frame, params);
    PixelBox ink = InkBox(value.image);
    ASSERT_FALSE(ink.Empty());
    EXPECT_NEAR(ink.left, 13, 3);          // 3 after the left edge
    EXPECT_LT(ink.right, 100);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 60, 4);   // centred on the mid-line
    EXPECT_GT(CountPixels(value.image, kRedPixel), 20); // in the pen's colour

    Canvas tolerance(200, 120);
    tolerance.ctx->SetPenModel(ColorPen(kRedColor));
    tolerance.ctx->DrawDimText(CString(), CString("+0.5"), CString(), frame, params);
    ink = InkBox(tolerance.image);
    ASSERT_FALSE(ink.Empty());
    EXPECT_NEAR(ink.right, 187, 3);        // 3 before the right edge
    EXPECT_GT(ink.left, 100);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 60, 4);

    Canvas two(200, 120);
    two.ctx->SetPenModel(ColorPen(kRedColor));
    two.ctx->DrawDimText(CString("8"), CString("+1"), CString("-1"), frame, params);
    ink = InkBox(two.image);
    // Stacked above and below the mid-line at the right.
    int above = 0, below = 0;
    for (int x = 120; x < 200; ++x)
        for (int y = 0; y < 120; ++y)
            if (two.At(x, y) != kWhitePixel)
                (y < 60 ? above : below) += 1;
    EXPECT_GT(above, 10);
    EXPECT_GT(below, 10);

    Canvas greyed(200, 120);
    greyed.ctx->m_bGreyed = true;
    greyed.ctx->SetPenModel(ColorPen(kRedColor));
    greyed.ctx->DrawDimText(CString("888"), CString(), CString(), frame, params);
    EXPECT_EQ(greyed.At(100, 40), 0xFFD2D2D2u);
    EXPECT_EQ(greyed.At(50, 60), kWhitePixel);
}

TEST(DrawContextText, ToleranceSpacingAnywhereInTheIntegerRange)
{
    // A standard read from a damaged file may hold any spacing percentage.
    // The one that scales the tolerance height to the bottom of the 32-bit
    // range once overflowed halfway between the two heights; whatever the
    // percentage, the value keeps its place and the drawing completes.
    const LongPoint frame[4] = {Pt(10, 40), Pt(190, 40), Pt(190, 80), Pt(10, 80)};
    TextParams params;
    SetFaceName(params.m_font, "Arial");
    params.m_font.lfHeight = -32;

    Canvas probe(200, 120);
    DimStandard standard;
    probe.ctx->m_pDimStandard = &standard;
    probe.ctx->SelectFont(params, 0, true);
    const SIZE extent = probe.ctx->GetTextExtent("+1", 2);
    probe.ctx->RestoreFont();
    Fixed h = 0;
    probe.mapper.DPtoLPLength(h, extent.cy);
    ASSERT_GT(h, 0);
    // The least percentage whose scaled height stays at or above INT32_MIN.
    const std::int64_t bottom = -((std::int64_t(1) << 31) * 100 / h);
    for (const std::int64_t scale : {bottom, bottom + 1, std::int64_t(INT32_MIN), std::int64_t(INT32_MAX), std::int64_t(-100)}) {
        Canvas c(200, 120);
        standard.m_toleranceSpaceScale = int(scale);
        c.ctx->m_pDimStandard = &standard;
        c.ctx->SetPenModel(ColorPen(kRedColor));
        c.ctx->DrawDimText(CString("8"), CString("+1"), CString("-1"), frame, params);
        int left = 0;
        for (int x = 0; x < 60; ++x)
            for (int y = 0; y < 120; ++y)
                left += c.At(x, y) != kWhitePixel;
        EXPECT_GT(left, 10) << scale;
    }
}

} // namespace
