// A drawing of lines, polygons and a curve on two layers, saved as
// stationery and opened through the application: the objects come back and
// the view paints them. The file stays in the build's test output for
// looking at the program with it.

#include "AppTestSupport.h"

#include "support/TestPaths.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "kernel/Paint.h"
#include "model/VQBezierShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "platform/File.h"
#include "platform/KeyState.h"
#include "view/SolvaneView.h"

#include <QDir>
#include <QFile>

namespace {

// Converts inches to the drawing's fixed-point units: 72 points to the inch, 65536 units to the
// point. In(1, 1) gives 72 * 65536 = 4718592 for both coordinates.
LongPoint In(double x, double y)
{
    return LongPoint{Fixed(x * 72 * 65536), Fixed(y * 72 * 65536)};
}

// Builds a closed shape from its corners in the order given. A negative fillIndex, as the walls
// use, leaves the fill as the constructor set it; any other value becomes a palette colour.
CVQPolygonShape* Polygon(std::initializer_list<LongPoint> points, int fillIndex, BYTE penWidth)
{
    auto* shape = new CVQPolygonShape(CVQPolygonShape::kPolygon, int(points.size()), true);
    int i = 0;
    for (const LongPoint& p : points)
        shape->SetShapePoint(i++, p);
    if (fillIndex >= 0) {
        shape->m_fill.m_kind = kPaintColor;
        shape->m_fill.m_value = std::int32_t(PaletteColor(fillIndex));
    }
    shape->m_pen.m_widthCode = penWidth;
    // Comes after the points and the pen width are set, so that the extents are worked out from
    // the finished shape.
    shape->UpdateExtents();
    return shape;
}

CVQLineShape* Line(LongPoint a, LongPoint b, BYTE penWidth)
{
    auto* shape = new CVQLineShape(a, b, 0);
    shape->m_pen.m_widthCode = penWidth;
    shape->UpdateExtents();
    return shape;
}

// A small plan in inches at 1:1: walls and a door swing on the first layer,
// furniture on the second.
void MakeSample(CSolvaneDoc& doc)
{
    // Puts the simulated Alt key up before anything is built, so that a state left from earlier
    // cannot influence the set-up.
    KeyState().SetDown(VK_MENU, false);
    doc.SetPageSizeFromPrinter(0);
    doc.OnNewDocument(nullptr);
    ScaleUnitsSettings settings;
    settings.unitCode = 0x4000;
    settings.lengthPrecision = 2;
    settings.anglePrecision = 1;
    settings.defaultScale = 4;
    doc.ApplyScaleAndUnits(settings);
    // At 72 points to the inch this is a page of 8.5 by 11 inches, which holds the whole plan: its
    // furthest corner is at (7, 6).
    doc.SetPageSize(612, 792);
    doc.GetLayer(0)->m_name = "Walls";
    doc.GetLayer(0)->m_scaleIndex = 4;
    doc.RefreshDimUnit();
    doc.AddShape(Polygon({In(1, 1), In(7, 1), In(7, 6), In(1, 6)}, -1, 3));
    // This wall and the next stand on x = 4 and leave y = 3.5 to 4.5 open: the one-inch doorway
    // that the curve swings from.
    doc.AddShape(Line(In(4, 1), In(4, 3.5), 2));
    doc.AddShape(Line(In(4, 4.5), In(4, 6), 2));
    auto* swing = new CVQBezierShape(4);
    // A quarter circle of radius 1 about (4, 4.5). The inner control points lie 0.55 along the
    // tangents, close to the usual 0.5523 for a circle: 4 + 0.55 = 4.55 and 4.5 - 0.55 = 3.95.
    const LongPoint arc[4] = {In(4, 3.5), In(4.55, 3.5), In(5, 3.95), In(5, 4.5)};
    for (int i = 0; i < 4; ++i)
        swing->SetShapePoint(i, arc[i]);
    swing->UpdateExtents();
    doc.AddShape(swing);
    // The new layer becomes the active one, so the four shapes added below land on it and not on
    // the walls' layer.
    doc.AddLayer("Furniture");
    doc.GetActiveLayer()->m_scaleIndex = 4;
    doc.AddShape(Polygon({In(1.5, 1.5), In(3.2, 1.5), In(3.2, 2.6), In(1.5, 2.6)}, 5, 1));
    doc.AddShape(Polygon({In(5, 1.6), In(6.5, 1.6), In(6.5, 3), In(5, 3)}, 12, 1));
    doc.AddShape(Polygon({In(5.2, 4.6), In(6.6, 4.6), In(6.6, 5.6), In(5.2, 5.6)}, 30, 1));
    doc.AddShape(Polygon({In(1.6, 4.2), In(2.4, 3.6), In(3.2, 4.2), In(2.9, 5.2), In(1.9, 5.2)}, 20, 1));
    doc.SetActiveLayer(0);
    doc.SetModifiedFlag(false);
}

TEST(SampleDrawing, StationeryOfRealObjectsOpensAndIsPainted)
{
    ScopedProfile profile;
    MessageRecorder messages;
    CSolvaneDoc sample;
    MakeSample(sample);
    ASSERT_TRUE(QDir().mkpath(OutputPath(QString())));
    const QString path = OutputPath("view-sample.sls");
    {
        // The block ends the file object's life, and so closes the file, before the application
        // opens the same path.
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
        sample.WriteArchiveFile(file);
    }

    auto app = StartApp();
    ASSERT_TRUE(app);
    auto* doc = static_cast<CSolvaneDoc*>(app->OpenDocumentFile(path));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetLayerCount(), 2);
    EXPECT_EQ(doc->GetLayer(0)->m_shapes.GetSize(), 4);
    EXPECT_EQ(doc->GetLayer(1)->m_shapes.GetSize(), 4);
    EXPECT_TRUE(messages.texts.empty());

    CSolvaneView* view = app->GetMainFrame()->MDIGetActive()->GetView();
    view->UpdateWindow();
    // Inside the first piece of furniture: its palette colour.
    POINT p;
    view->Services().GetMapper().LPtoDPPoint(p, In(2.3, 2.0));
    // The mapper's point is relative to the scrolled drawing; taking off the scroll origin gives
    // the pixel in the back buffer. (2.3, 2.0) lies within the rectangle from (1.5, 1.5) to (3.2,
    // 2.6), which was filled with palette entry 5.
    const POINT o = view->Services().GetScrollOrigin(true);
    PALETTEENTRY e{};
    doc->Tables().m_palette.GetPaletteEntries(5, 1, &e);
    EXPECT_EQ(view->BackBuffer().pixel(p.x - o.x, p.y - o.y) & 0xFFFFFF,
              (QRgb(e.peRed) << 16) | (QRgb(e.peGreen) << 8) | e.peBlue);
    app.reset();
}

}  // namespace
