// Pens and fills of kind 2: positions in the document's item list naming a
// gradient or a pattern bitmap.

#include "Canvas.h"

#include "platform/Dib.h"
#include "render/GradientPack.h"
#include "render/PackedDIB.h"
#include "render/PackedItem.h"

#include <gtest/gtest.h>

namespace {

// Appends an item naming a table entry; returns its item-list position.
int addGradient(CSolvaneDoc& doc, bool radial, double angle, COLORREF first, COLORREF last)
{
    CGradientPack& g = doc.m_gradients[size_t(doc.m_gradientCount)];
    g.m_bRadial = radial;
    g.m_angle = angle;
    g.m_positions = {0.0, 1.0};
    g.m_colors = {first, last};
    CPackedItem item;
    item.SetKind(CPackedItem::kGradient);
    item.SetTableEntry(&doc, doc.m_gradientCount++);
    doc.m_packedItems.push_back(std::move(item));
    return int(doc.m_packedItems.size()) - 1;
}

int addPattern(CSolvaneDoc& doc, const Dib& dib)
{
    doc.m_patterns[size_t(doc.m_patternCount)].SetFromDib(dib);
    CPackedItem item;
    item.SetKind(CPackedItem::kPattern);
    item.SetTableEntry(&doc, doc.m_patternCount++);
    doc.m_packedItems.push_back(std::move(item));
    return int(doc.m_packedItems.size()) - 1;
}

FillModel itemFill(int position, int opacity = 255)
{
    FillModel fill;
    fill.m_kind = kPaintPattern;
    fill.m_value = position;
    fill.m_opacity = opacity;
    return fill;
}

struct RectRegion : CRgn {
    RectRegion(int l, int t, int r, int b) { CreateRectRgn(l, t, r, b); }
};

TEST(ItemPaint, LinearGradientFillRunsTopToBottomAtAngleZero)
{
    Canvas c;
    // A pattern first, so that the gradient's item position differs from
    // its table position.
    addPattern(c.doc, Dib::Create(8, 8, 24));
    const int item = addGradient(c.doc, false, 0, kRedColor, RGB(0, 0, 255));
    EXPECT_EQ(item, 1);
    c.ctx->SetFillModel(itemFill(item));
    EXPECT_EQ(c.ctx->GetFillGradient(), item);
    RectRegion region(20, 20, 180, 120);
    c.ctx->FillWithFillPaint(&region);
    SavePicture(c.image, "gradient-linear");
    const QRgb top = c.At(100, 20);
    const QRgb middle = c.At(100, 70);
    const QRgb bottom = c.At(100, 119);
    EXPECT_GT(qRed(top), 240);
    EXPECT_LT(qBlue(top), 15);
    EXPECT_GT(qBlue(bottom), 240);
    EXPECT_LT(qRed(bottom), 15);
    EXPECT_NEAR(qRed(middle), 128, 8);
    EXPECT_NEAR(qBlue(middle), 128, 8);
    // Constant across (within the rounding of the gradient's end points).
    EXPECT_NEAR(qRed(c.At(30, 70)), qRed(middle), 3);
    EXPECT_NEAR(qRed(c.At(170, 70)), qRed(middle), 3);
    // The region bounds the paint.
    EXPECT_EQ(c.At(100, 19), kWhitePixel);
    EXPECT_EQ(c.At(180, 70), kWhitePixel);
}

TEST(ItemPaint, RadialGradientCentresItsLastStop)
{
    Canvas c;
    const int item = addGradient(c.doc, true, 0, kRedColor, RGB(0, 0, 255));
    c.ctx->SetFillModel(itemFill(item));
    RectRegion region(20, 20, 180, 120);
    c.ctx->FillWithFillPaint(&region);
    SavePicture(c.image, "gradient-radial");
    // The last stop (blue) at the middle, toward the first (red) outward.
    const QRgb centre = c.At(100, 70);
    const QRgb corner = c.At(21, 21);
    EXPECT_GT(qBlue(centre), 240);
    EXPECT_LT(qRed(centre), 15);
    EXPECT_GT(qRed(corner), qRed(centre) + 150);
    // Symmetric about the centre.
    EXPECT_NEAR(qRed(c.At(40, 70)), qRed(c.At(160, 70)), 8);
    EXPECT_EQ(c.At(19, 19), kWhitePixel);
}

TEST(ItemPaint, GradientAtHalfOpacity)
{
    Canvas c;
    c.image.fill(kBlackPixel);
    const int item = addGradient(c.doc, false, 0, kRedColor, kRedColor);
    c.ctx->SetFillModel(itemFill(item, 128));
    RectRegion region(20, 20, 180, 120);
    c.ctx->FillWithFillPaint(&region);
    EXPECT_NEAR(qRed(c.At(100, 70)), 128, 2);
    EXPECT_EQ(qGreen(c.At(100, 70)), 0);
}

TEST(ItemPaint, GradientPenSpreadsOverTheFigure)
{
    Canvas c;
    const int item = addGradient(c.doc, false, 0, kRedColor, RGB(0, 0, 255));
    PenModel pen = ColorPen(0, 6, 0xD0);
    pen.m_kind = kPaintPattern;
    pen.m_value = item;
    c.ctx->SetPenModel(pen);
    EXPECT_TRUE(c.ctx->IsGradientPen());
    EXPECT_EQ(c.ctx->GetPenGradient(), item);
    EXPECT_FALSE(c.ctx->GetGdiPen()->HasHandle());
    EXPECT_FALSE(c.ctx->GetPenBrush()->HasHandle());
    c.ctx->DrawRect(Pt(30, 20), Pt(170, 130), 0);
    SavePicture(c.image, "gradient-pen");
    // Down the left side the colour runs from red to blue over the whole
    // rectangle, not over each side's band.
    EXPECT_GT(qRed(c.At(30, 25)), 200);
    EXPECT_GT(qBlue(c.At(30, 125)), 200);
    EXPECT_NEAR(qRed(c.At(30, 75)), 128, 20);
    // The top side is red all along.
    EXPECT_GT(qRed(c.At(100, 20)), 200);
}

TEST(ItemPaint, ItemPatternFillAndOutsideTheList)
{
    Canvas c;
    Dib dib = Dib::Create(4, 4, 24);
    dib.ScanLine(0)[2] = 255;   // pixel (0, 0) red, the rest black
    const int item = addPattern(c.doc, dib);
    c.ctx->SetFillModel(itemFill(item));
    EXPECT_EQ(c.ctx->GetFillGradient(), -1);
    RectRegion region(10, 10, 30, 30);
    c.ctx->FillWithFillPaint(&region);
    EXPECT_EQ(c.At(10, 10), kRedPixel);
    EXPECT_EQ(c.At(14, 14), kRedPixel);
    EXPECT_EQ(c.At(11, 10), kBlackPixel);
    EXPECT_EQ(c.At(30, 30), kWhitePixel);

    // A position outside the list paints nothing.
    Canvas d;
    d.ctx->SetFillModel(itemFill(5));
    d.ctx->FillWithFillPaint(&region);
    EXPECT_EQ(CountInk(d.image), 0);
}

TEST(ItemPaint, PrintedItemPatternUsesItsOwnBitmap)
{
    Canvas c;
    c.dc->m_bPrinting = true;
    Dib dib = Dib::Create(4, 4, 24);
    dib.ScanLine(0)[2] = 255;
    const int item = addPattern(c.doc, dib);
    c.ctx->SetFillModel(itemFill(item));
    RectRegion region(8, 8, 24, 24);
    c.ctx->FillWithFillPaint(&region);
    EXPECT_EQ(c.At(8, 8), kRedPixel);
    EXPECT_EQ(c.At(12, 12), kRedPixel);
    EXPECT_EQ(c.At(9, 8), kBlackPixel);
}

TEST(ItemPaint, PatternDocumentServesTheFill)
{
    // A context whose fills name the items of another document.
    Canvas c;
    CSolvaneDoc library;
    const int item = addGradient(library, false, 0, kRedColor, kRedColor);
    CDrawContext ctx(c.dc.get(), &c.mapper, &c.doc, &library);
    ctx.SetFillModel(itemFill(item));
    RectRegion region(10, 10, 30, 30);
    ctx.FillWithFillPaint(&region);
    EXPECT_EQ(c.At(20, 20), kRedPixel);
}

} // namespace
