// Pens and fills of kind 2: positions in the document's item list naming a
// gradient or a pattern bitmap.

#include "Canvas.h"

#include "kernel/GradientPack.h"
#include "kernel/PackedDIB.h"
#include "kernel/PackedItem.h"
#include "platform/Dib.h"

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Appends an item naming a table entry; returns its item-list position.
int addGradient(CSolvaneDoc& doc, bool radial, double angle, COLORREF first, COLORREF last)
{
    CGradientPack& g = doc.Tables().m_gradients[size_t(doc.Tables().m_gradientCount)];
    g.m_bRadial = radial;
    g.m_angle = angle;
    g.m_positions = {0.0, 1.0};
    g.m_colors = {first, last};
    CPackedItem item;
    item.SetKind(CPackedItem::kGradient);
    item.SetTableEntry(&doc.Tables(), doc.Tables().m_gradientCount++);
    doc.Tables().m_packedItems.push_back(std::move(item));
    return int(doc.Tables().m_packedItems.size()) - 1;
}

int addPattern(CSolvaneDoc& doc, const Dib& dib)
{
    doc.Tables().m_patterns[size_t(doc.Tables().m_patternCount)].SetFromDib(dib);
    CPackedItem item;
    item.SetKind(CPackedItem::kPattern);
    item.SetTableEntry(&doc.Tables(), doc.Tables().m_patternCount++);
    doc.Tables().m_packedItems.push_back(std::move(item));
    return int(doc.Tables().m_packedItems.size()) - 1;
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
    CDrawContext ctx(c.dc.get(), &c.mapper, &c.doc.Tables(), &library.Tables());
    ctx.SetFillModel(itemFill(item));
    RectRegion region(10, 10, 30, 30);
    ctx.FillWithFillPaint(&region);
    EXPECT_EQ(c.At(20, 20), kRedPixel);
}

// Where a pixel lies against a convex outline given by its device corners:
// the largest signed distance of its centre beyond any side (negative
// inside).
double distanceOutside(const std::vector<QPointF>& corners, double x, double y)
{
    double area = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const QPointF& a = corners[i];
        const QPointF& b = corners[(i + 1) % corners.size()];
        area += a.x() * b.y() - b.x() * a.y();
    }
    const double orientation = area > 0 ? 1 : -1;
    double worst = -1e9;
    for (size_t i = 0; i < corners.size(); ++i) {
        const QPointF& a = corners[i];
        const QPointF& b = corners[(i + 1) % corners.size()];
        const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
        const double cross = (b.x() - a.x()) * (y - a.y()) - (b.y() - a.y()) * (x - a.x());
        worst = std::max(worst, -orientation * cross / len);
    }
    return worst;
}

TEST(ItemPaint, FillsOfRoundAndTurnedShapesStayInsideThemOnAnUnclippedTarget)
{
    // Shapes filled one after another on a device context that has no clip
    // of its own: each fill narrows the context's clip to its region for the
    // while and gives it back, and the next fill must again be held to its
    // own region, not to its bounding box.
    enum class Paint { LinearGradient, RadialGradient, Pattern };
    const Paint paints[] = {Paint::LinearGradient, Paint::RadialGradient, Paint::Pattern};
    for (Paint paint : paints) {
        Canvas c(240, 160);
        int item = 0;
        if (paint == Paint::Pattern) {
            Dib dib = Dib::Create(4, 4, 24);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    dib.ScanLine(y)[3 * x + 2] = 255;   // all red
            item = addPattern(c.doc, dib);
        } else {
            item = addGradient(c.doc, paint == Paint::RadialGradient, 30, kRedColor, RGB(0, 0, 255));
        }
        struct Shape {
            bool ellipse;
            LongPoint a;   // the centre, or the pivot corner
            LongPoint b;   // the radii, or the opposite corner
            Fixed rotation;
        };
        // A rectangle is given by its pivot and its opposite corner before
        // the turn, which the context expects turned.
        auto turned = [](LongPoint pivot, LongPoint opposite, Fixed rotation) {
            return Shape{false, pivot, RotatePointAbout(opposite, rotation, pivot), rotation};
        };
        const Shape shapes[] = {
            {true, Pt(40, 45), Pt(30, 20), 0},
            turned(Pt(120, 15), Pt(170, 55), Units(-30)),
            {true, Pt(190, 110), Pt(35, 25), 0},
            turned(Pt(40, 100), Pt(100, 130), Units(-20)),
        };
        for (const Shape& shape : shapes) {
            c.ctx->SetFillModel(itemFill(item));
            ASSERT_TRUE(c.ctx->BeginPath());
            c.ctx->UseDefaultPen(true);
            if (shape.ellipse)
                c.ctx->DrawEllipse(shape.a, shape.b, 0);
            else
                c.ctx->DrawRect(shape.a, shape.b, shape.rotation);
            CRgn region;
            ASSERT_TRUE(c.ctx->EndPath(&region));
            c.ctx->SetFillModel(itemFill(item));
            c.ctx->FillWithFillPaint(&region);
        }
        SavePicture(c.image, QString("unclipped-fills-%1").arg(int(paint)));
        for (const Shape& shape : shapes) {
            std::vector<QPointF> corners;
            double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
            if (shape.ellipse) {
                const double cx = shape.a.x / 65536.0, cy = shape.a.y / 65536.0;
                const double rx = shape.b.x / 65536.0, ry = shape.b.y / 65536.0;
                for (int k = 0; k < 72; ++k)
                    corners.emplace_back(cx + rx * std::cos(k * M_PI / 36), cy + ry * std::sin(k * M_PI / 36));
            } else {
                const LongPoint opposite = RotatePointAbout(shape.b, Fixed(0u - std::uint32_t(shape.rotation)), shape.a);
                const LongPoint unturned[4] = {shape.a, LongPoint{opposite.x, shape.a.y}, opposite,
                                               LongPoint{shape.a.x, opposite.y}};
                for (const LongPoint& p : unturned) {
                    const LongPoint q = RotatePointAbout(p, shape.rotation, shape.a);
                    corners.emplace_back(q.x / 65536.0, q.y / 65536.0);
                }
            }
            for (const QPointF& q : corners) {
                left = std::min(left, q.x());
                right = std::max(right, q.x());
                top = std::min(top, q.y());
                bottom = std::max(bottom, q.y());
            }
            int outsidePainted = 0, insidePainted = 0, inside = 0;
            for (int y = int(top); y <= int(bottom); ++y)
                for (int x = int(left); x <= int(right); ++x) {
                    const double d = distanceOutside(corners, x + 0.5, y + 0.5);
                    const bool painted = c.At(x, y) != kWhitePixel;
                    if (d > 2)
                        outsidePainted += painted;
                    else if (d < -2) {
                        ++inside;
                        insidePainted += painted;
                    }
                }
            EXPECT_EQ(outsidePainted, 0) << int(paint) << " shape at " << shape.a.x / 65536.0;
            EXPECT_GT(inside, 300) << int(paint) << " shape at " << shape.a.x / 65536.0;
            EXPECT_EQ(insidePainted, inside) << int(paint) << " shape at " << shape.a.x / 65536.0;
        }
    }
}

} // namespace
