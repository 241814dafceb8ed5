// The box tools through the tracking loop of a real view: rectangles,
// rounded rectangles and ellipses, corner to corner and from the centre,
// with Shift, their read-out, their rubber bands under GDI's pixel rules,
// and the dotted rubber band.

#include "ShapeToolTestSupport.h"

#include "ids/CommandIds.h"
#include "model/VQEllipse.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "tools/RubberBandSketcher.h"
#include "undo/UndoHistory.h"

#include <QImage>

#include <array>
#include <functional>
#include <typeinfo>

namespace {

class BoxTool : public ShapeToolFixture {
public:
    // The drag every tool of the table makes: from (100, 100) to (200, 160).
    void Drag()
    {
        MoveTo(150, 130);
        MoveTo(200, 160);
        ReleaseAt(200, 160);
    }
    // The corners of the box (left, top) - (right, bottom) in order.
    static std::array<LongPoint, 4> Corners(double l, double t, double r, double b)
    {
        return {P(l, t), P(r, t), P(r, b), P(l, b)};
    }
    // Any of the pixels within one of the client point is black.
    static bool BlackNear(const QImage& image, POINT p)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (PixelAt(image, p.x + dx, p.y + dy) == kBlack)
                    return true;
        return false;
    }
};

TEST_F(BoxTool, EachToolMakesOneSelectedObjectOfItsKindAsOneUndoStep)
{
    struct Case {
        UINT tool;
        const std::type_info& type;
        std::int32_t kind;
        std::array<LongPoint, 4> corners;
        int cornerMode;    // rounded rectangles
        LongPoint radii;   // rounded rectangles
    };
    const std::array<LongPoint, 4> dragged = Corners(100, 100, 200, 160);
    // From the centre the box is the drag mirrored about the pressed point.
    const std::array<LongPoint, 4> mirrored = Corners(0, 40, 200, 160);
    const Case cases[] = {
        {kToolRectangle, typeid(CVQRectangle), 1, dragged, 0, {}},
        {kToolCentreRectangle, typeid(CVQRectangle), 0, mirrored, 0, {}},
        {kToolEllipse, typeid(CVQEllipse), 1, dragged, 0, {}},
        {kToolCentreEllipse, typeid(CVQEllipse), 0, mirrored, 0, {}},
        // A quarter of the smaller side for circular corners, of each side
        // for elliptical ones.
        {kToolFollowingRoundRect, typeid(CVQRndRectangle), 1, dragged, 2, P(15, 15)},
        {kToolCircularRoundRect, typeid(CVQRndRectangle), 1, dragged, 1, P(15, 15)},
        {kToolEllipticalRoundRect, typeid(CVQRndRectangle), 1, dragged, 0, P(25, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        Restart();
        EXPECT_TRUE(IsSketcherTool(c.tool));
        Drag();
        EXPECT_TRUE(Run(c.tool, 100, 100));
        CVQShape* shape = Only<CVQShape>();
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(typeid(*shape), c.type);
        auto* box = dynamic_cast<CVQRectangle*>(shape);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->m_kind, c.kind);
        EXPECT_EQ(box->m_corners, c.corners);
        EXPECT_EQ(box->m_rotation, 0);
        EXPECT_EQ(shape->GetPenModel(), m_doc.DefaultPen());
        EXPECT_EQ(shape->GetFillModel(), m_doc.DefaultFill());
        if (auto* round = dynamic_cast<CVQRndRectangle*>(shape)) {
            EXPECT_EQ(round->m_cornerMode, c.cornerMode);
            EXPECT_EQ(round->m_radii, c.radii);
        }
        ExpectCreated(shape);
        ExpectAidsBalanced();
        m_view->UndoHistory().UndoAction();
        EXPECT_EQ(Layer().m_shapes.GetSize(), 0);
    }
}

TEST_F(BoxTool, OnlyCoincidentCornersAreRefused)
{
    for (UINT tool : {41017u, 41018u, 41023u, 41029u, 41030u}) {
        SCOPED_TRACE(tool);
        // No width: still made.
        Restart();
        MoveTo(100, 200);
        ReleaseAt(100, 200);
        EXPECT_TRUE(Run(tool, 100, 100));
        auto* box = Only<CVQRectangle>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->m_corners[0].x, box->m_corners[1].x);
        EXPECT_NE(box->m_corners[0].y, box->m_corners[3].y);
        // Released where it was pressed, or dragged back there: nothing.
        Restart();
        ReleaseAt(100, 100);
        EXPECT_FALSE(Run(tool, 100, 100));
        ExpectNothingMade();
        MoveTo(180, 150);
        MoveTo(100, 100);
        ReleaseAt(100, 100);
        EXPECT_FALSE(Run(tool, 100, 100));
        ExpectNothingMade();
        ExpectAidsBalanced();
    }
}

TEST_F(BoxTool, ShiftCutsTheLongerSideToTheShorterKeepingItsDirection)
{
    struct Case {
        UINT tool;
        double x, y;                       // the pointer, pressed at (300, 300)
        std::array<LongPoint, 4> corners;  // what is made
    };
    const Case cases[] = {
        // Wide: the side is the drag's height.
        {kToolRectangle, 500, 350, Corners(300, 300, 350, 350)},
        {kToolRectangle, 100, 350, Corners(250, 300, 300, 350)},
        // Tall and upward: the side is the drag's width.
        {kToolRectangle, 340, 100, Corners(300, 260, 340, 300)},
        {kToolEllipse, 500, 250, Corners(300, 250, 350, 300)},
        // From the centre: twice the shorter side.
        {kToolCentreRectangle, 500, 350, Corners(250, 250, 350, 350)},
        {kToolEllipticalRoundRect, 500, 350, Corners(300, 300, 350, 350)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        Restart();
        MoveTo(c.x, c.y, MK_SHIFT);
        ReleaseAt(c.x, c.y);
        EXPECT_TRUE(Run(c.tool, 300, 300));
        auto* box = Only<CVQRectangle>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->m_corners, c.corners);
        if (auto* round = dynamic_cast<CVQRndRectangle*>(box)) {
            EXPECT_EQ(round->m_radii, P(12.5, 12.5));
        }
    }

    // Shift pressed with the mouse still squares at once; let go, the free
    // box comes back.
    Restart();
    MoveTo(500, 350);
    Key(VK_SHIFT, true);
    Key(VK_SHIFT, false);
    ReleaseAt(500, 350);
    EXPECT_TRUE(Run(kToolRectangle, 300, 300));
    ASSERT_NE(Only<CVQRectangle>(), nullptr);
    EXPECT_EQ(Only<CVQRectangle>()->m_corners, Corners(300, 300, 500, 350));
}

TEST_F(BoxTool, TheReadOutShowsTheBoxAndFromTheCentreItsFullSize)
{
    struct Case {
        UINT tool;
        std::array<const char*, 4> lines;
    };
    // A drag of 2 x 1 inch, left and down.
    const Case cases[] = {
        {kToolRectangle, {"X = 2.00", "Y = 1.00", "", ""}},
        {kToolCentreRectangle, {"X = 4.00", "Y = 2.00", "", ""}},
        {kToolEllipse, {"X = 2.00", "Y = 1.00", "", ""}},
        {kToolCentreEllipse, {"X = 4.00", "Y = 2.00", "", ""}},
        // Rounded: the sides, then the quarter radius or radii.
        {kToolFollowingRoundRect, {"X = 2.00", "R = 0.25", "Y = 1.00", ""}},
        {kToolCircularRoundRect, {"X = 2.00", "R = 0.25", "Y = 1.00", ""}},
        {kToolEllipticalRoundRect, {"X = 2.00", "XA = 0.50", "Y = 1.00", "XB = 0.25"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        Restart();
        std::array<QString, 4> shown;
        m_view->m_onWait = [&] {
            for (int i = 0; i < 4; ++i)
                shown[size_t(i)] = m_view->GetSizeLine(i);
        };
        MoveTo(200 - 144, 100 + 72);
        ReleaseAt(200 - 144, 100 + 72);
        EXPECT_TRUE(Run(c.tool, 200, 100));
        for (int i = 0; i < 4; ++i) {
            if (*c.lines[size_t(i)] == '\0')
                EXPECT_TRUE(shown[size_t(i)].isEmpty()) << i << ": " << shown[size_t(i)].toStdString();
            else
                EXPECT_TRUE(shown[size_t(i)].startsWith(QString::fromUtf8(c.lines[size_t(i)])))
                    << i << ": " << shown[size_t(i)].toStdString();
        }
    }
}

TEST_F(BoxTool, TheRectangleBandTakesInThePixelBeyondThePointersCorner)
{
    // Dragged down and right: from the pressed pixel to one beyond the
    // pointer's, both included.
    m_view->KeepPictures();
    const QImage painted = m_view->BackBuffer().copy();
    MoveTo(200, 160);
    Key(VK_ESCAPE, true);
    EXPECT_FALSE(Run(kToolRectangle, 100, 100));
    ASSERT_EQ(m_view->m_pictures.size(), 2u);
    const QImage& band = m_view->m_pictures[1];
    const POINT a = ClientOf(100, 100);
    const POINT b = ClientOf(200, 160);
    const int midX = (a.x + b.x) / 2;
    const int midY = (a.y + b.y) / 2;
    EXPECT_EQ(PixelAt(band, a.x, a.y), kBlack);
    EXPECT_EQ(PixelAt(band, a.x - 1, midY), kWhite);
    EXPECT_EQ(PixelAt(band, a.x, midY), kBlack);
    EXPECT_EQ(PixelAt(band, b.x, midY), kWhite);
    EXPECT_EQ(PixelAt(band, b.x + 1, midY), kBlack);
    EXPECT_EQ(PixelAt(band, b.x + 2, midY), kWhite);
    EXPECT_EQ(PixelAt(band, midX, b.y), kWhite);
    EXPECT_EQ(PixelAt(band, midX, b.y + 1), kBlack);
    EXPECT_EQ(PixelAt(band, b.x + 1, b.y + 1), kBlack);
    // Taken away exactly.
    EXPECT_EQ(DrawingPart(m_view->BackBuffer()), DrawingPart(painted));

    // Dragged up and left: the pointer's corner moves one pixel in, the
    // pressed pixel stays the far edge.
    m_view->m_pictures.clear();
    MoveTo(100, 100);
    Key(VK_ESCAPE, true);
    EXPECT_FALSE(Run(kToolRectangle, 200, 160));
    ASSERT_EQ(m_view->m_pictures.size(), 2u);
    const QImage& back = m_view->m_pictures[1];
    EXPECT_EQ(PixelAt(back, a.x, midY), kWhite);
    EXPECT_EQ(PixelAt(back, a.x + 1, midY), kBlack);
    EXPECT_EQ(PixelAt(back, b.x, midY), kBlack);
    EXPECT_EQ(PixelAt(back, b.x + 1, midY), kWhite);
    EXPECT_EQ(PixelAt(back, midX, a.y + 1), kBlack);
    EXPECT_EQ(PixelAt(back, midX, b.y), kBlack);
    EXPECT_EQ(PixelAt(back, midX, b.y + 1), kWhite);
    EXPECT_EQ(DrawingPart(m_view->BackBuffer()), DrawingPart(painted));
}

TEST_F(BoxTool, EllipseAndRoundedBandsLeaveTheCornersAndTouchTheSides)
{
    const POINT a = ClientOf(100, 100);
    const POINT b = ClientOf(300, 220);
    const POINT topMiddle{(a.x + b.x) / 2, a.y};
    const POINT leftMiddle{a.x, (a.y + b.y) / 2};
    for (UINT tool : {41029u, 41023u, 41025u}) {
        SCOPED_TRACE(tool);
        Restart();
        m_view->KeepPictures();
        const QImage painted = m_view->BackBuffer().copy();
        MoveTo(300, 220);
        Key(VK_ESCAPE, true);
        EXPECT_FALSE(Run(tool, 100, 100));
        ASSERT_EQ(m_view->m_pictures.size(), 2u);
        const QImage& band = m_view->m_pictures[1];
        EXPECT_TRUE(BlackNear(band, topMiddle));
        EXPECT_TRUE(BlackNear(band, leftMiddle));
        EXPECT_EQ(PixelAt(band, a.x, a.y), kWhite);
        EXPECT_EQ(PixelAt(band, a.x + 2, a.y + 2), kWhite);
        // Hollow.
        EXPECT_EQ(PixelAt(band, topMiddle.x, leftMiddle.y), kWhite);
        EXPECT_EQ(DrawingPart(m_view->BackBuffer()), DrawingPart(painted));
    }
}

TEST_F(BoxTool, AfterCompletionThePictureIsTheDrawingWithTheNewObject)
{
    for (UINT tool : {41017u, 41018u, 41023u, 41024u, 41025u, 41029u, 41030u}) {
        SCOPED_TRACE(tool);
        Restart();
        m_doc.SetDefaultFill(FillModel());
        m_view->KeepPictures();
        MoveTo(150, 120);
        MoveTo(250, 190);
        MoveTo(220, 170);
        ReleaseAt(220, 170);
        EXPECT_TRUE(Run(tool, 100, 100));
        // Every move drew a band.
        ASSERT_EQ(m_view->m_pictures.size(), 4u);
        EXPECT_NE(m_view->m_pictures[2], m_view->m_pictures[3]);
        m_view->UpdateWindow();
        const QImage shown = m_view->BackBuffer().copy();
        m_view->Invalidate();
        m_view->UpdateWindow();
        EXPECT_EQ(m_view->BackBuffer(), shown);
    }
}

TEST_F(BoxTool, TheRubberBandIsADottedFrameAndMakesNothing)
{
    m_view->KeepPictures();
    const QImage painted = m_view->BackBuffer().copy();
    MoveTo(200, 160);
    ReleaseAt(200, 160);
    const POINT c = ClientOf(100, 100);
    m_script.SetCursorPos(c);
    const POINT o = m_view->Services().GetScrollOrigin(true);
    const POINT pressed{c.x + o.x, c.y + o.y};
    const RECT clip = m_view->Services().GetDrawingAreaRect();
    CRubberBandSketcher band;
    EXPECT_TRUE(band.Track(m_view.get(), &pressed, &clip, 0));
    ExpectNothingMade();

    // Nothing while the box is empty; then a frame from the pressed pixel
    // to the pointer's, the right and bottom edges left out, every other
    // pixel inverted.
    ASSERT_EQ(m_view->m_pictures.size(), 2u);
    EXPECT_EQ(DrawingPart(m_view->m_pictures[0]), DrawingPart(painted));
    const QImage& frame = m_view->m_pictures[1];
    const POINT b = ClientOf(200, 160);
    int inverted = 0;
    for (int x = c.x; x < b.x; ++x)
        inverted += PixelAt(frame, x, c.y) == kBlack;
    EXPECT_NEAR(inverted, (b.x - c.x) / 2.0, 0.5);
    for (int x = c.x; x + 1 < b.x; ++x)
        EXPECT_NE(PixelAt(frame, x, c.y), PixelAt(frame, x + 1, c.y));
    for (int y = c.y; y <= b.y; ++y)
        EXPECT_EQ(PixelAt(frame, b.x, y), kWhite);
    EXPECT_EQ(PixelAt(frame, (c.x + b.x) / 2, (c.y + b.y) / 2), kWhite);
    EXPECT_EQ(band.m_lastRect.left, c.x + o.x);
    EXPECT_EQ(band.m_lastRect.bottom, b.y + o.y);
    EXPECT_EQ(DrawingPart(m_view->BackBuffer()), DrawingPart(painted));
}

}  // namespace

namespace {

TEST(ShapeToolTable, TheBoxCircleAndArcToolsHaveSketchers)
{
    for (UINT id : {41017u, 41018u, 41023u, 41024u, 41025u, 41026u, 41027u, 41028u, 41029u, 41030u, 41031u, 41032u,
                    41033u, 41034u, 41035u})
        EXPECT_TRUE(IsSketcherTool(id)) << id;
    // The view's own tools have none.
    for (UINT id : {41000u, 41002u, 41049u, 41101u, 41110u})
        EXPECT_FALSE(IsSketcherTool(id)) << id;
}

}  // namespace
