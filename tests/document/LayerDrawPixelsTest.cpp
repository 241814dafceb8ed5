// A layer drawn whole keeps its pen selected from one object to the next;
// what it paints must be what its objects paint each drawn alone, and the
// device context must come out with the pen and brush it went in with.

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/VQCircle.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/Pen.h"
#include "render/DrawContext.h"
#include "render/FactorMapper.h"

#include "support/EveryKindDrawing.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using classicdrawing::P;

// Room for all of FillPenRuns at the largest factor, 4: its shapes reach x = 75, and (75 + 4) * 4
// = 316 with the mapper's shift of 4 points.
constexpr int kSize = 320;

// Lines, polygons, rectangles and circles in runs that share a pen, then
// change its width, colour, dash, position or paint, some filled.
void FillPenRuns(CSolvaneDoc& doc)
{
    classicdrawing::NewDrawing(doc);
    CLayer* layer = doc.GetLayer(0);
    struct PenOf {
        BYTE width;
        COLORREF colour;
        BYTE flags;
        std::int32_t kind;
    };
    // Equal neighbours form the runs in which a kept pen can serve again. The last two entries
    // equal the first three, so a run of five spans the end of one row and the start of the next.
    const PenOf pens[] = {
        {1, RGB(0, 0, 0), 0x10, kPaintColor},    {1, RGB(0, 0, 0), 0x10, kPaintColor},
        {1, RGB(0, 0, 0), 0x10, kPaintColor},    {3, RGB(200, 0, 0), 0x10, kPaintColor},
        {3, RGB(200, 0, 0), 0x10, kPaintColor},  {3, RGB(200, 0, 0), 0x12, kPaintColor},
        {2, RGB(0, 90, 200), 0x00, kPaintColor}, {2, RGB(0, 90, 200), 0x20, kPaintColor},
        {1, RGB(0, 0, 0), 0x10, kPaintNone},     {4, RGB(0, 120, 0), 0x11, kPaintColor},
        {1, RGB(0, 0, 0), 0x10, kPaintColor},    {1, RGB(0, 0, 0), 0x10, kPaintColor},
    };
    int i = 0;
    for (int row = 0; row < 4; ++row) {
        for (const PenOf& pen : pens) {
            const int x = 4 + (i % 12) * 6;
            const int y = 4 + (i / 12) * 18 + (i % 3);
            CVQShape* shape = nullptr;
            // With 12 pens and 4 kinds, i alone would give a column the same kind in each row.
            // Adding row shifts it: column 0 holds a line in row 0 and a polygon in row 1, where
            // (12 + 1) % 4 is 1.
            switch ((i + row) % 4) {
            case 0: shape = new CVQLineShape(P(x, y), P(x + 5, y + 9), 0); break;
            case 1:
                shape = classicdrawing::Polygon(CVQPolygonShape::kPolygon, row % 2 == 0,
                                                {P(x, y), P(x + 5, y + 2), P(x + 3, y + 10), P(x, y + 6)});
                break;
            case 2:
                shape = WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn),
                                                   {P(x, y), P(x + 4, y), P(x + 4, y + 8), P(x, y + 8)});
                break;
            default:
                shape = WithPoints(new CVQCircle(CVQCircle::kCentreRadius),
                                                   {P(x + 2, y + 4), P(x + 5, y + 4)});
                break;
            }
            // Starts from the shape's own model, so whatever the table doesn't name keeps the
            // value the shape was made with.
            PenModel model = shape->GetPenModel();
            model.m_kind = pen.kind;
            model.m_value = std::int32_t(pen.colour);
            model.m_widthCode = pen.width;
            model.m_flags = pen.flags;
            shape->CopyPenModelFrom(model);
            if (i % 5 == 2 && shape->IsKindOf(RUNTIME_CLASS(CVQFillShape))) {
                FillModel fill;
                fill.m_kind = kPaintColor;
                fill.m_value = std::int32_t(RGB(250, 220, 40 * row));
                shape->SetFillModel(fill);
            }
            // Done last, since pens and some of the points were set after construction; the layer
            // gets the shape with its extents up to date.
            shape->UpdateExtents();
            layer->m_shapes.Add(shape);
            ++i;
        }
    }
}

struct Picture {
    QImage image{kSize, kSize, QImage::Format_RGB32};
    // The DC paints into the image, so image has to be declared before it: members are built in
    // order of declaration.
    CDC dc{image};
    CPen pen{PS_SOLID, 5, RGB(255, 0, 255)};
    CBrush brush{RGB(0, 255, 255)};
    // A pen and brush of the caller's own selected first: nothing of the
    // layer's drawing may leak them in, nor leave others behind.
    Picture()
    {
        // A new QImage has undefined contents; without a common white ground two pictures could
        // differ where nothing was drawn.
        image.fill(Qt::white);
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
    }
};

TEST(LayerDrawPixels, TheLayerPaintsWhatItsObjectsPaintEachAlone)
{
    const struct {
        const char* name;
        std::function<void(CSolvaneDoc&)> fill;
        double factor;
        bool greyed;
    } cases[] = {
        {"pen runs", FillPenRuns, 4.0, false},
        {"pen runs, zoomed out", FillPenRuns, 1.5, false},
        {"pen runs, greyed", FillPenRuns, 4.0, true},
        {"every kind", classicdrawing::FillEveryKind, 4.0, false},
        {"every kind, zoomed out", classicdrawing::FillEveryKind, 1.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSolvaneDoc doc;
        c.fill(doc);
        CLayer* layer = doc.GetLayer(0);
        layer->m_grayed = c.greyed;
        ASSERT_GT(layer->m_shapes.GetSize(), 10);
        CFactorMapper mapper(c.factor, P(-4, -4));

        Picture whole;
        {
            CDrawContext context(&whole.dc, &mapper, &doc.Tables());
            // Draw returns true when the paint is broken off, so false says it ran to the end. An
            // active layer isn't greyed even with m_grayed set, hence the greyed case passes false
            // for active.
            EXPECT_FALSE(layer->Draw(&context, !c.greyed, false, nullptr));
        }
        EXPECT_EQ(whole.dc.GetCurrentPen(), whole.pen.GetSafeHandle());
        EXPECT_EQ(whole.dc.GetCurrentBrush(), whole.brush.GetSafeHandle());

        Picture alone;
        const auto& shapes = layer->m_shapes.Objects();
        // The array runs from front to back and the layer paints from the back, so the objects are
        // walked in reverse; otherwise overlaps could come out differently.
        for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
            // A new context for each object means no pen is carried over, which makes this the
            // reference picture. Greying is set by hand, as the layer isn't there to do it.
            CDrawContext context(&alone.dc, &mapper, &doc.Tables());
            context.m_bGreyed = c.greyed;
            (*it)->Draw(context);
        }
        // Two blank pictures would also agree, so the result is first held against an untouched
        // one.
        ASSERT_NE(whole.image, Picture().image) << "nothing drawn";
        int differing = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                differing += whole.image.pixel(x, y) != alone.image.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

TEST(LayerDrawPixels, NestedScopesKeepTheOuterOnesSelection)
{
    Picture picture;
    CMapper mapper;
    CDrawContext context(&picture.dc, &mapper, nullptr);
    PenModel red;
    red.m_kind = kPaintColor;
    red.m_value = std::int32_t(RGB(255, 0, 0));
    {
        CDrawContext::KeptPenSelection outer(context);
        context.SetPenModel(red);
        // Within the scope the pen is in the DC as soon as SetPenModel returns, before anything is
        // drawn.
        const HGDIOBJ kept = picture.dc.GetCurrentPen();
        EXPECT_EQ(kept, context.GetGdiPen()->GetSafeHandle());
        {
            CDrawContext::KeptPenSelection inner(context);
            context.DrawLine(P(1, 1), P(20, 1));
        }
        // The inner scope's end gives nothing back: the outer one still holds.
        EXPECT_EQ(picture.dc.GetCurrentPen(), kept);
        // A pen without a handle of its own (no paint) leaves the DC's.
        PenModel none = red;
        none.m_kind = kPaintNone;
        context.SetPenModel(none);
        context.DrawLine(P(1, 5), P(20, 5));
    }
    EXPECT_EQ(picture.dc.GetCurrentPen(), picture.pen.GetSafeHandle());
    EXPECT_EQ(picture.dc.GetCurrentBrush(), picture.brush.GetSafeHandle());
    // Both lines run from x = 1 to 20, so x = 10 is well inside them: the first was painted red,
    // the second, with no paint, left the ground white.
    EXPECT_EQ(QColor(picture.image.pixel(10, 1)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(picture.image.pixel(10, 5)), QColor(Qt::white));
}

} // namespace
