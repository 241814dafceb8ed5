#pragma once
// What the drawing view tests share: a rectangle object that paints itself
// solid, drawings in known states, and a view over a drawing shown on the
// offscreen screen, its back buffer read pixel by pixel.

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQShape.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "platform/Language.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"
#include "view/SolvaneView.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

constexpr Fixed Pt(double points)
{
    return Fixed(points * 65536.0);
}

// The unfilled four-sided polygon over a box, or the line across it, with
// its extents made: the objects of the random drawings.
inline CVQShape* MakeBoxPolygonOrLine(bool polygon, double x, double y, double w, double h)
{
    CVQShape* shape;
    if (polygon) {
        auto* p = new CVQPolygonShape(CVQPolygonShape::kPolygon, 4, true);
        p->SetShapePoint(0, LongPoint{Pt(x), Pt(y)});
        p->SetShapePoint(1, LongPoint{Pt(x + w), Pt(y)});
        p->SetShapePoint(2, LongPoint{Pt(x + w), Pt(y + h)});
        p->SetShapePoint(3, LongPoint{Pt(x), Pt(y + h)});
        p->m_fill.m_kind = kPaintNone;
        shape = p;
    } else {
        shape = new CVQLineShape(LongPoint{Pt(x), Pt(y)}, LongPoint{Pt(x + w), Pt(y + h)}, 0);
    }
    shape->UpdateExtents();
    return shape;
}

// A rectangle from its first point to its second, painted solid in its
// colour; its handles are the two corners. Its pen adds nothing to its
// painted area.
class SolidRect : public CVQShape {
public:
    SolidRect(double left, double top, double right, double bottom, COLORREF color) : m_color(color)
    {
        m_points[0] = LongPoint{Pt(left), Pt(top)};
        m_points[1] = LongPoint{Pt(right), Pt(bottom)};
        m_pen.m_widthCode = PenModel::kWidthQuarter;
        UpdateExtents();
    }
    int GetNumShapePoints() const override { return 2; }
    LongPoint GetShapePoint(int index) const override { return m_points[index == 1 ? 1 : 0]; }
    void SetShapePoint(int index, const LongPoint& p) override { m_points[index == 1 ? 1 : 0] = p; }
    void Draw(CDrawContext& dc) const override
    {
        RECT r;
        dc.GetMapper()->LPtoDPRect(r, LongRect{m_points[0].x, m_points[0].y, m_points[1].x, m_points[1].y});
        dc.GetDC()->FillSolidRect(r, m_color);
    }

    LongPoint m_points[2];
    COLORREF m_color;
};

// The colour of a back-buffer pixel as RGB.
inline COLORREF PixelAt(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// The margin round the drawing and its shadow rings.
constexpr COLORREF kMarginColor = RGB(227, 227, 227);

// A new drawing as the factory makes it (metric, centimetres, 1:100, rulers
// shown), on one page of 612 x 792 points.
inline void MakeMetricDrawing(CSolvaneDoc& doc, int pagesAcross = 1, int pagesDown = 1)
{
    KeyState().SetDown(VK_MENU, false);
    doc.SetPageSizeFromPrinter(0);
    doc.OnNewDocument(nullptr);
    doc.SetPageSize(612, 792);
    doc.SetPageGrid(pagesAcross, pagesDown);
    doc.LimitZoomToDrawingSize();
    doc.SetModifiedFlag(false);
}

// The same in decimal inches at 1:1.
inline void MakeInchDrawing(CSolvaneDoc& doc, int pagesAcross = 1, int pagesDown = 1)
{
    MakeMetricDrawing(doc, pagesAcross, pagesDown);
    ScaleUnitsSettings settings;
    settings.unitCode = 0x4000;
    settings.lengthPrecision = 2;
    settings.anglePrecision = 1;
    settings.defaultScale = 4;
    doc.ApplyScaleAndUnits(settings);
    doc.GetActiveLayer()->m_scaleIndex = 4;
    doc.RefreshDimUnit();
    doc.SetModifiedFlag(false);
}

// A view of the drawing shown at a size, its initial update done and its
// picture rendered.
class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override { SetInterfaceLanguage(UiLanguage::English); }

    void Show(int width = 800, int height = 600, bool initialUpdate = true)
    {
        m_view = std::make_unique<CSolvaneView>(&m_doc);
        m_view->resize(width, height);
        m_view->show();
        if (initialUpdate)
            m_view->OnInitialUpdate();
        m_view->UpdateWindow();
    }
    const QImage& Picture()
    {
        m_view->UpdateWindow();
        return m_view->BackBuffer();
    }
    // The client pixel of a drawing point.
    POINT ClientOf(double x, double y) const
    {
        POINT p;
        m_view->Services().GetMapper().LPtoDPPoint(p, LongPoint{Pt(x), Pt(y)});
        const POINT o = m_view->Services().GetScrollOrigin(true);
        return POINT{p.x - o.x, p.y - o.y};
    }
    COLORREF At(int x, int y) { return PixelAt(Picture(), x, y); }
    COLORREF AtDrawing(double x, double y)
    {
        const POINT p = ClientOf(x, y);
        return At(p.x, p.y);
    }

    CSolvaneDoc m_doc;
    std::unique_ptr<CSolvaneView> m_view;
};
