// A paint passes over the question whether an object shows when its painted
// extents lie well inside a clip of one rectangle: the same pixels as asking
// for every object, for whole repaints at the zoom that fits the drawing
// and at 4x scrolled into it (objects across the view's edges), and for
// repaints of one rectangle and of two (a clip of several rectangles, where
// every object is asked).

#include "ViewTestSupport.h"

#include "document/LayerDrawOptions.h"
#include "model/VQCircle.h"
#include "model/VQRectangle.h"

#include <random>
#include <string>

namespace {

class LayerVisibleObjects : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        MakeMetricDrawing(m_doc, 2, 2);
        std::mt19937 random(77);
        auto between = [&](double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); };
        for (int i = 0; i < 1500; ++i) {
            const double x = between(0, 1150), y = between(0, 1600);
            const double w = random() % 8 == 0 ? between(50, 400) : between(1, 30), h = between(1, 30);
            CVQShape* shape = nullptr;
            switch (random() % 3) {
            case 0:
                shape = new CVQLineShape(LongPoint{Pt(x), Pt(y)}, LongPoint{Pt(x + w), Pt(y + h)}, 0);
                break;
            case 1: {
                auto* rect = new CVQRectangle(CVQRectangle::kCornerDrawn);
                const LongPoint corners[4] = {{Pt(x), Pt(y)}, {Pt(x + w), Pt(y)}, {Pt(x + w), Pt(y + h)}, {Pt(x), Pt(y + h)}};
                for (int k = 0; k < 4; ++k)
                    rect->SetShapePoint(k, corners[k]);
                shape = rect;
                break;
            }
            default: {
                auto* circle = new CVQCircle(CVQCircle::kCentreRadius);
                circle->SetShapePoint(0, LongPoint{Pt(x), Pt(y)});
                circle->SetShapePoint(1, LongPoint{Pt(x + w / 2), Pt(y)});
                shape = circle;
                break;
            }
            }
            shape->m_pen.m_widthCode = std::int16_t(random() % 3 == 0 ? 1 + random() % 12 : 1);
            shape->m_pen.m_flags = BYTE((random() % 3) << 4);
            if (random() % 5 == 0)
                shape->m_pen.m_endMarks = BYTE(1 + random() % 5);
            shape->UpdateExtents();
            m_doc.AddShape(shape);
        }
        Show(640, 480);
    }

    void SetZoom(int level, int scrollX, int scrollY)
    {
        m_doc.SetZoomFactor(0.0);
        m_doc.SetZoomLevel(level);
        m_doc.UpdateAllViews(nullptr, kHintZoom);
        m_view->ScrollTo(scrollX, scrollY);
    }

    // The view repainted where the rectangles say (all of it for none),
    // from a picture painted with every object asked.
    QImage Repaint(const std::vector<RECT>& parts, bool skipping)
    {
        LayerDrawOptions::skipVisibilityInsideClip = false;
        m_view->Invalidate();
        m_view->UpdateWindow();
        LayerDrawOptions::skipVisibilityInsideClip = skipping;
        if (parts.empty())
            m_view->Invalidate();
        for (const RECT& r : parts)
            m_view->InvalidateRect(&r);
        const QImage picture = Picture().copy();
        LayerDrawOptions::skipVisibilityInsideClip = true;
        return picture;
    }
};

TEST_F(LayerVisibleObjects, PaintsTheSamePixelsAsAskingEveryObject)
{
    const struct {
        int level, x, y;
    } zooms[] = {{-2, 0, 0}, {-1, 0, 0}, {2, 900, 1300}};
    const std::vector<std::vector<RECT>> repaints = {
        {},
        {RECT{40, 30, 420, 300}},
        {RECT{10, 10, 200, 150}, RECT{300, 200, 600, 460}},
    };
    for (const auto& z : zooms) {
        SetZoom(z.level, z.x, z.y);
        for (std::size_t k = 0; k < repaints.size(); ++k) {
            const std::string name = "zoom level " + std::to_string(z.level) + ", repaint " + std::to_string(k);
            const QImage skipping = Repaint(repaints[k], true);
            const QImage asking = Repaint(repaints[k], false);
            ASSERT_EQ(skipping.size(), asking.size()) << name;
            int differing = 0, ink = 0;
            for (int y = 0; y < asking.height(); ++y)
                for (int x = 0; x < asking.width(); ++x) {
                    differing += skipping.pixel(x, y) != asking.pixel(x, y);
                    ink += asking.pixel(x, y) != 0xFFFFFFFFu;
                }
            EXPECT_EQ(differing, 0) << name;
            EXPECT_GT(ink, asking.width() * asking.height() / 50) << name;
        }
    }
}

} // namespace
