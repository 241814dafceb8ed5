// The attribute sample windows: what each keeps from the updates it is
// given, when it repaints, and a few telling pixels of what it shows.

#include "widgets/AttribSettingsWnd.h"
#include "widgets/EndmarksWnd.h"
#include "widgets/FillWnd.h"
#include "widgets/LineStyleWnd.h"
#include "widgets/LineWidthWnd.h"
#include "app/ShowBmpWnd.h"
#include "document/SolvaneDoc.h"
#include "platform/Bitmap.h"
#include "platform/Language.h"
#include "platform/SystemMetrics.h"
#include "render/DrawingPreferences.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// QRgb holds red in the high colour byte and COLORREF in the low one, so the channels are
// repacked. The result compares directly with RGB() and GetSysColor() values.
COLORREF PixelOf(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// All three channels must be below 100, so the pure red of the test bitmaps does not count as
// dark, while black and the darker edge pixels of text do.
bool IsDark(COLORREF c)
{
    return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
}

// A bitmap of one colour, handed to a window as the sample.
HGDIOBJ SolidBitmap(int width, int height, COLORREF color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(GetRValue(color), GetGValue(color), GetBValue(color)));
    CBitmap bitmap;
    bitmap.CreateFromImage(image);
    // Detach lets the handle outlive the local CBitmap, whose destructor would otherwise delete
    // the bitmap before the window gets it.
    return bitmap.Detach();
}

// Each window in a shown owner, its picture rendered on demand.
class SampleWindowTest : public ::testing::Test {
protected:
    // The owner has to be shown, since a child widget becomes visible only when its parent is. The
    // language is fixed so that the pictures do not depend on an earlier choice.
    void SetUp() override
    {
        SetInterfaceLanguage(UiLanguage::English);
        m_owner.resize(300, 200);
        m_owner.show();
    }
    // Paints what is pending and returns the window's own buffer by reference, not a copy. A test
    // that compares pictures from before and after a change must copy the first one.
    template <class W>
    const QImage& Render(W& window)
    {
        window.UpdateWindow();
        return window.BackBuffer();
    }
    // Parent of the sample windows. They are locals of the test bodies, so they are destroyed, and
    // leave their parent, before the fixture destroys it.
    QWidget m_owner;
};

// ---- the attribute swatches and percentages ----------------------------------------

TEST_F(SampleWindowTest, OpacityBecomesAPercentageText)
{
    CAttribSettingsWnd percent(5103, 5103, 5102, 5102, 0xFAFAFA, true, &m_owner);
    const struct {
        // The percentage is opacity * 100 / 255 rounded to nearest: 127 gives 49.8 and so 50, 3
        // gives 1.18 and so 1, 1 gives 0.39 and so 0. The value -1 gives an empty text.
        int opacity;
        const char* text;
    } cases[] = {{255, "100"}, {128, "50"}, {127, "50"}, {1, "0"}, {3, "1"}, {0, "0"}, {254, "100"}, {-1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        // Each opacity differs from the one before, so each call reports a change, even from 128
        // to 127, where the text stays "50".
        EXPECT_TRUE(percent.SetOpacity(c.opacity));
        EXPECT_EQ(percent.GetPercentText().toStdString(), c.text);
    }
    // An image swatch keeps no percentage.
    CAttribSettingsWnd swatch(5100, 5100, 5101, 5101, 0xFAFAFA, false, &m_owner);
    // The constructor's bool decides what a window accepts: with false it refuses an opacity, and
    // with true, as for percent below, it refuses a sample bitmap.
    EXPECT_FALSE(swatch.SetOpacity(128));
    EXPECT_TRUE(swatch.GetPercentText().isEmpty());
    EXPECT_FALSE(percent.SetSample(1, SolidBitmap(4, 4, RGB(255, 0, 0))));
    EXPECT_FALSE(percent.HasSample());
}

// The percentage is shown in the box, left of the picture's own "%" mark,
// and follows each new opacity.
TEST_F(SampleWindowTest, ThePercentageShowsInItsBox)
{
    CAttribSettingsWnd percent(5103, 5103, 5102, 5102, 0xFAFAFA, true, &m_owner);
    percent.show();
    // Dark pixels of the box left of the mark, and their left-most column.
    auto digits = [&](int& leftmost) {
        const QImage& image = Render(percent);
        EXPECT_GE(image.width(), 52);
        EXPECT_GE(image.height(), 22);
        int count = 0;
        // Starts at the image width, so a box without dark pixels leaves a column to the right of
        // every digit.
        leftmost = image.width();
        for (int y = 5; y < 18; ++y)
            for (int x = 6; x < 35; ++x)
                if (IsDark(PixelOf(image, x, y))) {
                    ++count;
                    leftmost = std::min(leftmost, x);
                }
        return count;
    };
    int leftmost = 0;
    // Before the first opacity the box is empty; this also shows that the picture itself puts no
    // dark pixels in the counted area.
    EXPECT_EQ(digits(leftmost), 0);
    ASSERT_TRUE(percent.SetOpacity(255));
    int hundred = 0;
    EXPECT_GT(digits(hundred), 10);
    ASSERT_TRUE(percent.SetOpacity(3));
    int one = 0;
    EXPECT_GT(digits(one), 3);
    // Right-aligned: one digit starts further right than three.
    EXPECT_GT(one, hundred);
    // The value -1 must also wipe the digits already painted, not just empty the text.
    ASSERT_TRUE(percent.SetOpacity(-1));
    EXPECT_EQ(digits(leftmost), 0);
}

TEST_F(SampleWindowTest, ThePercentageWaitsWhileItsCompanionHasTheFocus)
{
    CAttribSettingsWnd percent(5103, 5103, 5102, 5102, 0xFAFAFA, true, &m_owner);
    auto* companion = new QLineEdit(&m_owner);
    auto* elsewhere = new QLineEdit(&m_owner);
    companion->show();
    elsewhere->show();
    // A widget reports focus only while its window is the active one, so without this the setFocus
    // calls below would not show in hasFocus().
    QApplication::setActiveWindow(&m_owner);
    ASSERT_TRUE(percent.SetOpacity(255));
    percent.SetCompanion(companion);
    companion->setFocus();
    ASSERT_TRUE(companion->hasFocus());
    // While the companion has the focus the new value is refused and the old text stays. The test
    // hands in 0 again once the focus has moved.
    EXPECT_FALSE(percent.SetOpacity(0));
    EXPECT_EQ(percent.GetPercentText(), "100");
    elsewhere->setFocus();
    EXPECT_TRUE(percent.SetOpacity(0));
    EXPECT_EQ(percent.GetPercentText(), "0");
    // Without a companion the percentage follows whatever has the focus.
    percent.SetCompanion(nullptr);
    EXPECT_TRUE(percent.SetOpacity(128));
    EXPECT_EQ(percent.GetPercentText(), "50");
}

TEST_F(SampleWindowTest, TheSampleRectangleIsSetOnce)
{
    CAttribSettingsWnd swatch(5100, 5100, 5101, 5101, 0xFAFAFA, false, &m_owner);
    EXPECT_EQ(swatch.width(), 52);
    EXPECT_EQ(swatch.height(), 22);
    EXPECT_FALSE(swatch.HasSampleRect());
    // Until a rectangle is set, the getter answers with the whole window.
    EXPECT_EQ(swatch.GetSampleRect(), (RECT{0, 0, 52, 22}));
    swatch.TakeClientRectAsSample();
    EXPECT_TRUE(swatch.HasSampleRect());
    swatch.resize(60, 30);
    // The second take is ignored: the rectangle stays 52 by 22 although the window is now 60 by
    // 30. Only an explicit SetSampleRect replaces it.
    swatch.TakeClientRectAsSample();
    EXPECT_EQ(swatch.GetSampleRect(), (RECT{0, 0, 52, 22}));
    swatch.SetSampleRect(RECT{5, 5, 27, 17});
    EXPECT_EQ(swatch.GetSampleRect(), (RECT{5, 5, 27, 17}));
}

TEST_F(SampleWindowTest, SwatchesComposeFrameSampleAndBackground)
{
    const COLORREF background = 0xFAFAFA;
    const COLORREF red = RGB(255, 0, 0);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    // The properties window's fill swatch: direct mode into (5, 5)-(27, 17).
    CAttribSettingsWnd direct(5100, 5100, 5101, 5101, background, false, &m_owner);
    direct.SetDirectMode(true);
    direct.SetSampleRect(RECT{5, 5, 27, 17});
    direct.show();
    // With no sample held yet, the inside of the frame is white.
    EXPECT_EQ(PixelOf(Render(direct), 10, 10), RGB(255, 255, 255));
    EXPECT_EQ(PixelOf(Render(direct), 1, 1), background);
    // The bitmap is larger than the 22 by 12 rectangle, so the checks below also prove the
    // clipping. Right and bottom are exclusive: (26, 16) is the last red pixel and column 27
    // belongs to the frame.
    ASSERT_TRUE(direct.SetSample(1, SolidBitmap(40, 40, red)));
    const QImage& d = Render(direct);
    EXPECT_EQ(PixelOf(d, 5, 5), red);
    EXPECT_EQ(PixelOf(d, 26, 16), red);
    EXPECT_EQ(PixelOf(d, 27, 16), RGB(255, 255, 255));   // the frame's light edge
    EXPECT_EQ(PixelOf(d, 4, 4), shadow);                 // the frame's dark edge
    EXPECT_EQ(PixelOf(d, 1, 1), background);
    EXPECT_EQ(PixelOf(d, 39, 10), RGB(0, 0, 0));         // the drop-down arrow

    // The same pictures composed through the mask.
    CAttribSettingsWnd masked(5100, 5100, 5101, 5101, background, false, &m_owner);
    masked.show();
    // No direct mode and no sample rectangle here: the bitmap has the window's full size, and the
    // mask decides where it shows. The frame and the background must come through unchanged.
    ASSERT_TRUE(masked.SetSample(1, SolidBitmap(52, 22, red)));
    const QImage& m = Render(masked);
    EXPECT_EQ(PixelOf(m, 10, 10), red);
    EXPECT_EQ(PixelOf(m, 4, 4), shadow);
    EXPECT_EQ(PixelOf(m, 1, 1), background);
    // Mode 0 shows the plain image whatever sample is held.
    ASSERT_TRUE(masked.SetSample(0, SolidBitmap(52, 22, red)));
    EXPECT_EQ(PixelOf(Render(masked), 10, 10), RGB(255, 255, 255));
    // No sample: the plain image too.
    ASSERT_TRUE(masked.SetSample(1, nullptr));
    EXPECT_EQ(PixelOf(Render(masked), 10, 10), RGB(255, 255, 255));
}

TEST_F(SampleWindowTest, ThePenRowIconTakesEitherMask)
{
    const COLORREF red = RGB(255, 0, 0);
    CAttribSettingsWnd icon(247, 247, 5097, 5098, 0xFAFAFA, false, &m_owner);
    icon.show();
    // A pixel that only the second, wider mask lets the sample through.
    const int x = 3 + 8 / 2 - 1;
    const int y = 19 - 8;
    // The first argument picks the mask: the same red bitmap is held back at this pixel in mode 1
    // and shows in mode 2.
    ASSERT_TRUE(icon.SetSample(1, SolidBitmap(16, 22, red)));
    EXPECT_NE(PixelOf(Render(icon), x, y), red);
    ASSERT_TRUE(icon.SetSample(2, SolidBitmap(16, 22, red)));
    EXPECT_EQ(PixelOf(Render(icon), x, y), red);
}

// ---- end marks -----------------------------------------------------------------------

// Dark pixels of the preview's framed area in a column range.
int InkIn(const QImage& image, int fromX, int toX)
{
    // Rows 2 to 10 only, which keeps the frame out of the count; toX itself is not counted.
    int ink = 0;
    for (int y = 2; y < 11; ++y)
        for (int x = fromX; x < toX; ++x)
            ink += IsDark(PixelOf(image, x, y)) ? 1 : 0;
    return ink;
}

TEST_F(SampleWindowTest, TheEndMarkPreviewShowsTheStartAndEndStyles)
{
    CEndmarksWnd preview(&m_owner);
    preview.show();
    EXPECT_EQ(preview.width(), 53);
    EXPECT_EQ(preview.height(), 14);
    // The low word is the start style and the high word the end style, so this value means start
    // 2, end 3.
    preview.SetCaps(0x00030002);
    EXPECT_EQ(preview.GetStartStyle(), 2);
    EXPECT_EQ(preview.GetEndStyle(), 3);

    preview.SetCaps(0);
    // Copied because the next Render paints into the same buffer, and this picture is the
    // reference for both arrows.
    const QImage plain = Render(preview).copy();
    // A plain line across the middle, nothing above or below it.
    EXPECT_GT(InkIn(plain, 20, 30), 0);
    preview.SetCaps(0x00000002);
    const QImage startArrow = Render(preview).copy();
    preview.SetCaps(0x00020000);
    const QImage endArrow = Render(preview).copy();
    // Each mark may add ink at its own end only; the columns at the other end must match the plain
    // line exactly.
    EXPECT_GT(InkIn(startArrow, 2, 12), InkIn(plain, 2, 12));
    EXPECT_EQ(InkIn(startArrow, 40, 50), InkIn(plain, 40, 50));
    EXPECT_GT(InkIn(endArrow, 40, 50), InkIn(plain, 40, 50));
    EXPECT_EQ(InkIn(endArrow, 2, 12), InkIn(plain, 2, 12));
    // The frame, its shadow and the white inside.
    EXPECT_EQ(PixelOf(plain, 0, 5), GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(PixelOf(plain, 52, 5), RGB(192, 192, 192));
    EXPECT_EQ(PixelOf(plain, 1, 1), RGB(255, 255, 255));
}

TEST_F(SampleWindowTest, AStylePastTheStripLeavesItsHalfWhite)
{
    CEndmarksWnd preview(&m_owner);
    preview.show();
    // Style 255 at both ends. No dark pixel is left from column 2 to 49, so even the plain line is
    // missing.
    preview.SetCaps(0x00FF00FF);
    EXPECT_EQ(preview.GetStartStyle(), 255);
    EXPECT_EQ(InkIn(Render(preview), 2, 50), 0);
}

TEST_F(SampleWindowTest, DisabledSamplesShowThePlainFace)
{
    CEndmarksWnd endmarks(&m_owner);
    CLineStyleWnd lineStyle(&m_owner);
    CFillWnd fill(&m_owner);
    CSolvaneDoc doc;
    doc.SetFactoryTables();
    // Both windows get a document because without one they show the button face anyway; this way
    // the face can only come from being disabled.
    lineStyle.SetDocument(&doc);
    fill.SetDocument(&doc);
    for (CBackBufferWnd* w : std::initializer_list<CBackBufferWnd*>{&endmarks, &lineStyle, &fill}) {
        w->resize(50, 16);
        w->show();
        w->setEnabled(false);
        w->UpdateWindow();
        EXPECT_EQ(PixelOf(w->BackBuffer(), 25, 8), GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(PixelOf(w->BackBuffer(), 10, 3), GetSysColor(COLOR_BTNFACE));
    }
}

// ---- line width ------------------------------------------------------------------------

TEST(LineWidthLabels, CodesGiveTheirLabelAndThickness)
{
    // A whole-number code is its own thickness, while 129, 161 and 193 have labels of their own
    // and a thickness of 1. The none flag puts an "N" before the label and leaves the thickness as
    // it is.
    const struct {
        int code;
        bool none;
        const char* label;
        int thickness;
    } cases[] = {{129, false, "H", 1}, {161, false, "0.5", 1}, {193, false, "0.75", 1},
                 {1, false, "1", 1},   {5, false, "5", 5},     {13, true, "N13", 13}};
    for (const auto& c : cases) {
        QString label;
        int thickness = 0;
        CLineWidthWnd::WidthLabel(c.code, c.none, label, thickness);
        EXPECT_EQ(label.toStdString(), c.label) << c.code;
        EXPECT_EQ(thickness, c.thickness) << c.code;
    }
}

TEST_F(SampleWindowTest, TheLineWidthBarIsAsThickAsThePen)
{
    CLineWidthWnd sample(&m_owner);
    sample.resize(60, 20);
    sample.show();
    sample.UpdateLineWidth(false, 5);
    // Framed area (2, 2)-(57, 17): 15 rows, the bar from row 2 + 5.
    const QImage& image = Render(sample);
    // Comparing the two conditions checks both directions: rows 7 to 11 must be black and the
    // other rows must not be. The bar is centred, as (15 - 5) / 2 = 5 rows stay free above it.
    for (int y = 2; y < 17; ++y)
        EXPECT_EQ(PixelOf(image, 4, y) == RGB(0, 0, 0), y >= 7 && y < 12) << y;
    // Disabled, the bar and frame turn grey.
    sample.setEnabled(false);
    EXPECT_EQ(PixelOf(Render(sample), 4, 8), GetSysColor(COLOR_BTNSHADOW));
}

TEST_F(SampleWindowTest, TheSameLineWidthDoesNotRepaint)
{
    CLineWidthWnd sample(&m_owner);
    sample.resize(60, 20);
    sample.show();
    sample.UpdateLineWidth(true, 3);
    // Painting clears the invalid area, so that what HasInvalidArea reports next comes from the
    // following update alone.
    sample.UpdateWindow();
    EXPECT_FALSE(sample.HasInvalidArea());
    sample.UpdateLineWidth(true, 3);
    EXPECT_FALSE(sample.HasInvalidArea());
    // Only the none flag changes here, and only the code in the later update to 4: either one is
    // enough to repaint.
    sample.UpdateLineWidth(false, 3);
    EXPECT_TRUE(sample.HasInvalidArea());
    sample.UpdateWindow();
    sample.UpdateLineWidth(false, 4);
    EXPECT_TRUE(sample.HasInvalidArea());
    EXPECT_FALSE(sample.IsNone());
    EXPECT_EQ(sample.GetWidthCode(), 4);
}

// ---- a handed-in bitmap ----------------------------------------------------------------

TEST_F(SampleWindowTest, TheBitmapStandsWhereItsPlacementSays)
{
    // The centred position follows from the framed area of 55 by 15 that starts at (2, 2): 2 + (55
    // - 10) / 2 = 24 and 2 + (15 - 4) / 2 = 7, both in integer division. Placement 5 puts the
    // bitmap at the window's corner.
    const struct {
        int placement;
        POINT at;
    } cases[] = {{CShowBmpWnd::kTopLeft, {2, 2}}, {CShowBmpWnd::kCentred, {24, 7}}, {5, {0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placement);
        CShowBmpWnd sample(-1, &m_owner);
        EXPECT_EQ(sample.GetPlacement(), 0);
        sample.resize(60, 20);
        sample.show();
        sample.UpdateBitmap(c.placement, SolidBitmap(10, 4, RGB(255, 0, 0)));
        const QImage& image = Render(sample);
        // The first and last pixels of the 10 by 4 bitmap are red and those just past it are not,
        // so it is drawn at its own size, unscaled.
        EXPECT_EQ(PixelOf(image, c.at.x, c.at.y), RGB(255, 0, 0));
        EXPECT_EQ(PixelOf(image, c.at.x + 9, c.at.y + 3), RGB(255, 0, 0));
        EXPECT_NE(PixelOf(image, c.at.x + 10, c.at.y), RGB(255, 0, 0));
        EXPECT_NE(PixelOf(image, c.at.x, c.at.y + 4), RGB(255, 0, 0));
    }
    // A bitmap larger than the framed area is cut at its size.
    CShowBmpWnd big(0, &m_owner);
    EXPECT_EQ(big.GetPlacement(), CShowBmpWnd::kCentred);
    big.resize(60, 20);
    big.show();
    big.UpdateBitmap(CShowBmpWnd::kTopLeft, SolidBitmap(100, 100, RGB(255, 0, 0)));
    const QImage& image = Render(big);
    EXPECT_EQ(PixelOf(image, 56, 16), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(image, 57, 17), RGB(255, 255, 255));
    EXPECT_EQ(PixelOf(image, 58, 10), GetSysColor(COLOR_BTNTEXT));
    // A null handle is allowed and leaves the window without a bitmap.
    big.UpdateBitmap(CShowBmpWnd::kTopLeft, nullptr);
    EXPECT_FALSE(big.HasBitmap());
}

// ---- the dash and fill samples ---------------------------------------------------------

class DocumentSampleTest : public SampleWindowTest {
protected:
    // The factory tables supply the palette entries and the pattern list that the tests below
    // refer to by index.
    void SetUp() override
    {
        SampleWindowTest::SetUp();
        m_doc.SetFactoryTables();
    }
    // Belongs to the fixture so that it outlives the sample windows, which are given its address
    // and are locals of the tests.
    CSolvaneDoc m_doc;
};

TEST(LineStyleLabels, PensGiveTheirLabels)
{
    // An "N" marks a pen that draws nothing: kind none, or a value of -1 for a colour or a
    // pattern. Pattern 0 is a real one and gets no "N". Code 225 has no label of its own and
    // appears as the number.
    const struct {
        BYTE kind;
        std::int32_t value;
        BYTE width;
        const char* label;
    } cases[] = {{kPaintColor, 5, 1, " 1 "},   {kPaintColor, 5, 129, " H "},   {kPaintColor, 5, 161, " .5 "},
                 {kPaintColor, 5, 193, " .75 "}, {kPaintColor, 5, 225, " 225 "}, {kPaintNone, 5, 3, " N3 "},
                 {kPaintColor, -1, 2, " N2 "},  {kPaintPattern, -1, 1, " N1 "}, {kPaintPattern, 0, 7, " 7 "}};
    for (const auto& c : cases) {
        PenModel pen;
        pen.m_kind = c.kind;
        pen.m_value = c.value;
        pen.m_widthCode = c.width;
        EXPECT_EQ(CLineStyleWnd::PenLabel(pen).toStdString(), c.label);
    }
}

TEST_F(DocumentSampleTest, TheDashSampleTakesOnlyPensThatLookDifferent)
{
    CLineStyleWnd sample(&m_owner);
    sample.resize(60, 19);
    sample.show();
    sample.SetDocument(&m_doc);
    const PenModel base = m_doc.DefaultPen();
    struct Case {
        const char* change;
        std::function<void(PenModel&)> apply;
        // The one expectation for three things: what SetPenModel returns, whether the window needs
        // painting, and whether it now holds the new pen.
        bool taken;
    };
    // The sample draws in black, so a changed colour makes no visible difference, but a value of
    // -1 does, as it means no colour. The dash style is the low four bits of m_flags; the upper
    // four are kept.
    const Case cases[] = {
        {"colour", [](PenModel& p) { p.m_value = std::int32_t(PaletteColor(7)); }, false},
        {"end marks", [](PenModel& p) { p.m_endMarks = 0x21; }, false},
        {"opacity of a colour pen", [](PenModel& p) { p.m_opacity = 10; }, false},
        {"width", [](PenModel& p) { p.m_widthCode = 4; }, true},
        {"kind", [](PenModel& p) { p.m_kind = kPaintNone; }, true},
        {"dash style", [](PenModel& p) { p.m_flags = BYTE((p.m_flags & 0xF0) | 3); }, true},
        {"no colour", [](PenModel& p) { p.m_value = -1; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        sample.SetPenModel(base);
        PenModel pen = base;
        c.apply(pen);
        // Clears the invalid area left by going back to the base pen, which would otherwise hide
        // whether the case itself asked for a repaint.
        sample.UpdateWindow();
        EXPECT_EQ(sample.SetPenModel(pen), c.taken);
        EXPECT_EQ(sample.HasInvalidArea(), c.taken);
        EXPECT_EQ(sample.GetPenModel() == pen, c.taken);
    }
}

TEST_F(DocumentSampleTest, TheDashSampleDrawsThePenAcrossTheMiddle)
{
    CLineStyleWnd sample(&m_owner);
    sample.resize(80, 19);
    sample.show();
    sample.SetDocument(&m_doc);
    // One border row, then half of the 17 inner rows: 1 + 8 = row 9 of 19.
    const int middle = 1 + 17 / 2;
    // A one-point red pen is drawn black across the middle, under its label.
    PenModel pen = m_doc.DefaultPen();
    pen.m_value = std::int32_t(PaletteColor(4));
    pen.m_widthCode = 1;
    // Clears the dash style in the low four bits, which gives a solid line.
    pen.m_flags &= 0xF0;
    sample.SetPenModel(pen);
    // An equal pen handed in again must not disturb the picture that is checked next.
    sample.SetPenModel(PenModel(pen));
    {
        const QImage& image = Render(sample);
        for (int x = 2; x < 20; ++x)
            EXPECT_EQ(PixelOf(image, x, middle), RGB(0, 0, 0)) << x;
        EXPECT_EQ(PixelOf(image, 5, middle - 2), RGB(255, 255, 255));
        EXPECT_EQ(PixelOf(image, 0, 0), RGB(0, 0, 0));   // the border
        // The label's white box in the middle.
        int boxed = 0;
        // The line is black along its whole length, so white pixels in its own row can only come
        // from the label's box.
        for (int x = 30; x < 50; ++x)
            boxed += PixelOf(image, x, middle) == RGB(255, 255, 255) ? 1 : 0;
        EXPECT_GT(boxed, 2);
    }
    // Five points wide: five rows.
    pen.m_widthCode = 5;
    sample.SetPenModel(pen);
    {
        const QImage& image = Render(sample);
        int rows = 0;
        // Column 6 lies left of the label, so the black pixels counted between the borders are the
        // line's thickness.
        for (int y = 1; y < 18; ++y)
            rows += PixelOf(image, 6, y) == RGB(0, 0, 0) ? 1 : 0;
        EXPECT_EQ(rows, 5);
    }
    // Dashed, even while line styles are hidden: gaps along the line.
    SetHideLineStyles(true);
    pen.m_widthCode = 1;
    pen.m_flags = BYTE((pen.m_flags & 0xF0) | 2);
    sample.SetPenModel(pen);
    {
        const QImage& image = Render(sample);
        int ink = 0, gaps = 0;
        // Both counters must rise: ink alone would be a solid line, gaps alone no line at all.
        for (int x = 2; x < 25; ++x)
            (PixelOf(image, x, middle) == RGB(0, 0, 0) ? ink : gaps) += 1;
        EXPECT_GT(ink, 0);
        EXPECT_GT(gaps, 0);
    }
    // The preference belongs to the program, not to this window, so it is switched off again for
    // the tests that follow.
    SetHideLineStyles(false);
}

TEST_F(DocumentSampleTest, TheDashSampleShowsNominalWidthsAtAnyZoomAndRestoresThePreference)
{
    CLineStyleWnd sample(&m_owner);
    sample.resize(80, 19);
    sample.show();
    sample.SetDocument(&m_doc);
    m_doc.SetZoomLevel(2);
    PenModel pen = m_doc.DefaultPen();
    pen.m_widthCode = 3;
    pen.m_flags &= 0xF0;
    sample.SetPenModel(pen);
    SetZoomLineWeights(true);
    const QImage& image = Render(sample);
    // Painting must leave the preference as it found it, although the rows counted below show that
    // the sample ignores it: a width of 3 gives 3 rows at zoom level 2.
    EXPECT_TRUE(GetZoomLineWeights());
    SetZoomLineWeights(false);
    int rows = 0;
    for (int y = 1; y < 18; ++y)
        rows += PixelOf(image, 6, y) == RGB(0, 0, 0) ? 1 : 0;
    EXPECT_EQ(rows, 3);
}

TEST_F(DocumentSampleTest, TheFillSampleShowsTheFill)
{
    CFillWnd sample(&m_owner);
    sample.resize(19, 19);
    sample.show();
    sample.SetDocument(&m_doc);
    FillModel fill;
    // A palette entry.
    fill.m_kind = kPaintColor;
    fill.m_value = std::int32_t(PaletteColor(9));
    sample.SetFillModel(fill);
    // (9, 9) is the centre of the 19 by 19 window. The expected colour goes through the document's
    // palette, because the fill holds a reference to an entry and not the colour itself.
    EXPECT_EQ(PixelOf(Render(sample), 9, 9), m_doc.Tables().m_palette.ResolveColor(PaletteColor(9)));
    EXPECT_EQ(PixelOf(Render(sample), 0, 9), RGB(0, 0, 0));   // the border
    // A plain colour, as files may hold one.
    fill.m_value = std::int32_t(RGB(10, 200, 30));
    sample.SetFillModel(fill);
    EXPECT_EQ(PixelOf(Render(sample), 9, 9), RGB(10, 200, 30));
    // No fill: white with a dark "N".
    fill.m_kind = kPaintNone;
    sample.SetFillModel(fill);
    {
        const QImage& image = Render(sample);
        int dark = 0;
        // Covers the 17 by 17 inside without the black border, so the dark pixels found are those
        // of the letter.
        for (int y = 1; y < 18; ++y)
            for (int x = 1; x < 18; ++x)
                dark += IsDark(PixelOf(image, x, y)) ? 1 : 0;
        EXPECT_GT(dark, 5);
        EXPECT_EQ(PixelOf(image, 2, 2), RGB(255, 255, 255));
    }
    // A pattern of the item list: item 24 of the factory list is the
    // checkerboard, alternate pixels black and white.
    fill.m_kind = kPaintPattern;
    fill.m_value = 24;
    fill.m_opacity = 255;
    sample.SetFillModel(fill);
    {
        const QImage& image = Render(sample);
        // Each pixel must differ from its right and its lower neighbour, which a stretched or
        // smoothed pattern would fail.
        for (int x = 2; x < 16; ++x) {
            EXPECT_NE(PixelOf(image, x, 5), PixelOf(image, x + 1, 5)) << x;
            EXPECT_NE(PixelOf(image, x, 5), PixelOf(image, x, 6)) << x;
            EXPECT_TRUE(PixelOf(image, x, 5) == RGB(0, 0, 0) || PixelOf(image, x, 5) == RGB(255, 255, 255));
        }
    }
    // A gradient of the list is neither white nor one colour.
    fill.m_value = 78;
    sample.SetFillModel(fill);
    {
        const QImage& image = Render(sample);
        EXPECT_NE(PixelOf(image, 9, 2), RGB(255, 255, 255));
        // Compares a row near the top with one near the bottom, where the gradient must have
        // changed.
        EXPECT_NE(PixelOf(image, 9, 2), PixelOf(image, 9, 16));
    }
    // A position past the list and an own bitmap show white.
    fill.m_value = 100000;
    // The kind is still a pattern, so the index past the end of the list is really looked up and
    // must be handled.
    sample.SetFillModel(fill);
    EXPECT_EQ(PixelOf(Render(sample), 9, 9), RGB(255, 255, 255));
}

TEST_F(SampleWindowTest, WithoutADocumentTheSamplesShowTheFace)
{
    CFillWnd fill(&m_owner);
    CLineStyleWnd lineStyle(&m_owner);
    for (CBackBufferWnd* w : std::initializer_list<CBackBufferWnd*>{&fill, &lineStyle}) {
        w->resize(30, 17);
        w->show();
        w->UpdateWindow();
        EXPECT_EQ(PixelOf(w->BackBuffer(), 15, 8), GetSysColor(COLOR_BTNFACE));
    }
}

}  // namespace

// The idle updates hand a swatch the same sample over and over: only a
// changed picture or mode repaints it, or the repaint would wake the idle
// updates again without end.
TEST(AttribSettingsSample, OnlyAChangedSampleRepaints)
{
    // Makes a new bitmap on each call, so the handles differ even for the same colour. The swatch
    // therefore has to compare the pictures, not the handles.
    auto sampleOf = [](QRgb colour) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        CBitmap bitmap;
        EXPECT_TRUE(bitmap.CreateFromImage(image));
        return bitmap.Detach();
    };
    CAttribSettingsWnd swatch;
    swatch.resize(30, 20);
    swatch.show();
    ASSERT_TRUE(swatch.SetSample(1, sampleOf(qRgb(255, 0, 0))));
    swatch.UpdateWindow();
    // The starting point: everything is painted, so an invalid spot seen later comes from the
    // SetSample before it.
    ASSERT_FALSE(swatch.IsInvalid(5, 5));
    swatch.SetSample(1, sampleOf(qRgb(255, 0, 0)));
    EXPECT_FALSE(swatch.IsInvalid(5, 5));
    // Same picture, other mode; the next call keeps the mode and changes the picture, and the last
    // one takes the sample away. Each must repaint.
    swatch.SetSample(2, sampleOf(qRgb(255, 0, 0)));
    EXPECT_TRUE(swatch.IsInvalid(5, 5));
    swatch.UpdateWindow();
    swatch.SetSample(2, sampleOf(qRgb(0, 0, 255)));
    EXPECT_TRUE(swatch.IsInvalid(5, 5));
    swatch.UpdateWindow();
    swatch.SetSample(2, nullptr);
    EXPECT_TRUE(swatch.IsInvalid(5, 5));
    EXPECT_FALSE(swatch.HasSample());
}
