// The line tangent to two circles: the tangents the two clicks choose, the
// circles that have none, and the tool through the view with its second
// pick, its wrong clicks and its messages.

#include "ToolTestSupport.h"

#include "ids/CommandIds.h"
#include "model/VQEllipse.h"
#include "platform/MessageBox.h"
#include "tools/TangentLineSketcher.h"
#include "undo/UndoHistory.h"

#include <cmath>

namespace {

// The centre is in the drawing's fixed-point units (1/65536 of a point) but the radius is in plain
// points. So calls to TangentOfCircles wrap the radius in Pt, while Touches divides the
// coordinates by 65536 before it compares them with r.
struct Circle {
    LongPoint c;
    double r;
};

// Which side of the line from a to b the point lies on: +1, -1 or 0.
int SideOf(const LongPoint& a, const LongPoint& b, const LongPoint& p)
{
    // The factors become double before they are multiplied: a difference of 300 points is about
    // 19.7 million units, and the product of two such differences overflows 32 bits. As y grows
    // downwards, a point above a line running left to right gives -1: from (100, 300) to (400,
    // 300), the point (100, 250) gives 300 * -50 - 0, which is negative.
    const double cross = (double(b.x) - a.x) * (double(p.y) - a.y) - (double(b.y) - a.y) * (double(p.x) - a.x);
    return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

// The segment t1-t2 touches both circles at its ends, t1 on the first.
::testing::AssertionResult Touches(const Circle& a, const Circle& b, const LongPoint& t1, const LongPoint& t2)
{
    // From here on the lengths are in points, so the 0.01 tolerances below are hundredths of a
    // point.
    const double lx = (double(t2.x) - t1.x) / 65536.0;
    const double ly = (double(t2.y) - t1.y) / 65536.0;
    const double length = std::hypot(lx, ly);
    auto check = [&](const Circle& c, const LongPoint& t) {
        const double rx = (double(t.x) - c.c.x) / 65536.0;
        const double ry = (double(t.y) - c.c.y) / 65536.0;
        // The first condition puts the end on the circle. The second takes the radius's component
        // along the segment, which is 0 where they meet at a right angle; dividing by the length
        // keeps the tolerance the same for short and long segments.
        return std::abs(std::hypot(rx, ry) - c.r) < 0.01 && std::abs((rx * lx + ry * ly) / length) < 0.01;
    };
    // The length is tested first because check divides by it; a segment of no length counts as no
    // tangent.
    if (length > 0 && check(a, t1) && check(b, t2))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << t1.x / 65536.0 << ", " << t1.y / 65536.0 << ") - ("
                                         << t2.x / 65536.0 << ", " << t2.y / 65536.0 << ") is no tangent";
}

// Equal radii on a level line of centres make both outer tangents horizontal, at 300 - 50 and 300
// + 50, so the ends can be compared exactly. The clicks lie inside the circles, not on their
// outlines: (90, 260) is about 41 from its centre. Only their side of the centre line chooses the
// tangent.
TEST(TangentOfCircles, ClicksOnOneSideGiveTheOuterTangentOnThatSide)
{
    const Circle a{P(100, 300), 50};
    const Circle b{P(400, 300), 50};
    LongPoint t1;
    LongPoint t2;
    // Both above: the top tangent, exactly.
    ASSERT_TRUE(CTangentLineSketcher::TangentOfCircles(a.c, Pt(a.r), b.c, Pt(b.r), P(90, 260), P(420, 270), t1, t2));
    EXPECT_EQ(t1, P(100, 250));
    EXPECT_EQ(t2, P(400, 250));
    // Both below: the bottom one.
    ASSERT_TRUE(CTangentLineSketcher::TangentOfCircles(a.c, Pt(a.r), b.c, Pt(b.r), P(90, 330), P(420, 340), t1, t2));
    EXPECT_EQ(t1, P(100, 350));
    EXPECT_EQ(t2, P(400, 350));
}

TEST(TangentOfCircles, EveryCombinationOfSidesAndSizesTouchesBothCircles)
{
    struct Case {
        const char* name;
        Circle a;
        Circle b;
        LongPoint p1;
        LongPoint p2;
    };
    // Clicks on the same side ask for an outer tangent, clicks on opposite sides for a crossing
    // one. The overlapping pair has centres 80 apart, less than the radii's sum of 100 but more
    // than their difference of 20, so it has outer tangents only. The touching pair is exactly 50
    // + 50 apart, the limit at which a crossing tangent still exists.
    const Case cases[] = {
        {"larger first, outer, above", {P(100, 300), 80}, {P(400, 300), 30}, P(100, 230), P(400, 280)},
        {"larger first, outer, below", {P(100, 300), 80}, {P(400, 300), 30}, P(100, 370), P(400, 320)},
        {"smaller first, outer, above", {P(100, 300), 30}, {P(400, 300), 80}, P(100, 280), P(400, 230)},
        {"larger first, crossing, above then below", {P(100, 300), 80}, {P(400, 300), 30}, P(100, 230),
         P(400, 320)},
        {"larger first, crossing, below then above", {P(100, 300), 80}, {P(400, 300), 30}, P(100, 370),
         P(400, 280)},
        {"smaller first, crossing, above then below", {P(100, 300), 30}, {P(400, 300), 80}, P(100, 280),
         P(400, 370)},
        {"smaller first, crossing, below then above", {P(100, 300), 30}, {P(400, 300), 80}, P(100, 320),
         P(400, 230)},
        {"slanted centres", {P(100, 100), 40}, {P(300, 250), 60}, P(80, 140), P(290, 320)},
        {"overlapping circles, outer", {P(100, 300), 60}, {P(180, 300), 40}, P(100, 240), P(180, 260)},
        {"touching circles, crossing", {P(100, 300), 50}, {P(200, 300), 50}, P(100, 250), P(200, 350)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LongPoint t1;
        LongPoint t2;
        ASSERT_TRUE(CTangentLineSketcher::TangentOfCircles(c.a.c, Pt(c.a.r), c.b.c, Pt(c.b.r), c.p1, c.p2, t1, t2));
        // The case is recognised by the word in its name, so a renamed case would fall through to
        // the checks below. Those cannot hold for it: the contact point lies on the line between
        // the centres, on neither click's side.
        if (std::string(c.name).find("touching") != std::string::npos) {
            // The crossing tangent of touching circles shrinks to their
            // contact point, which makes no line.
            EXPECT_NEAR(Distance(t1, P(150, 300)), 0.0, 0.01);
            EXPECT_NEAR(Distance(t2, P(150, 300)), 0.0, 0.01);
            continue;
        }
        EXPECT_TRUE(Touches(c.a, c.b, t1, t2));
        // Each end on its click's side of the line between the centres.
        EXPECT_EQ(SideOf(c.a.c, c.b.c, t1), SideOf(c.a.c, c.b.c, c.p1));
        EXPECT_EQ(SideOf(c.a.c, c.b.c, t2), SideOf(c.a.c, c.b.c, c.p2));
    }
}

// An outer tangent needs centres at least the difference of the radii apart, a crossing one at
// least their sum. Here 20 is less than 100 - 20, and 100 is less than 60 + 60. Coincident circles
// have to be refused whichever sides the clicks are on.
TEST(TangentOfCircles, CirclesWithoutTheTangentAskedFor)
{
    struct Case {
        const char* name;
        Circle a;
        Circle b;
        LongPoint p1;
        LongPoint p2;
    };
    const Case cases[] = {
        {"one inside the other", {P(300, 300), 100}, {P(320, 300), 20}, P(300, 200), P(320, 280)},
        {"concentric, different radii", {P(300, 300), 100}, {P(300, 300), 40}, P(300, 200), P(300, 260)},
        // Two distinct circles on top of each other: no line between the
        // centres to take the sides from.
        {"coincident", {P(300, 300), 50}, {P(300, 300), 50}, P(300, 250), P(300, 250)},
        {"coincident, clicks on opposite sides", {P(300, 300), 50}, {P(300, 300), 50}, P(300, 250), P(300, 350)},
        {"overlapping, crossing asked", {P(100, 300), 60}, {P(200, 300), 60}, P(100, 240), P(200, 360)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LongPoint t1{1, 2};
        LongPoint t2{3, 4};
        EXPECT_FALSE(CTangentLineSketcher::TangentOfCircles(c.a.c, Pt(c.a.r), c.b.c, Pt(c.b.r), c.p1, c.p2, t1, t2));
    }
}

// The mouse is scripted: a test queues its events first and then calls RunFrom, which plays them
// to the tool. The press on the first circle is an argument of RunFrom, so each script starts with
// that press's release.
class TangentLineTool : public ToolFixture {
protected:
    void SetUp() override
    {
        ToolFixture::SetUp();
        // Message boxes are recorded and answered with OK at once. The handler captures this
        // fixture, so TearDown has to put the previous one back before the fixture goes away.
        m_previousHandler = SetMessageBoxHandler([this](const QString& text, UINT) {
            m_messages.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(m_previousHandler);
        ToolFixture::TearDown();
    }
    // The tool from a press on the first circle at the drawing point, as
    // the view runs it: without snapping or scrolling.
    bool RunFrom(CVQShape* first, double x, double y)
    {
        ToolTarget target{first, nullptr, P(x, y)};
        // The recorder belongs to the fixture, so its counts can still be read after the local
        // target is gone.
        target.mistakes = &m_mistakes;
        return Run(kToolTangentOfCircles, x, y, target, TrackFlags::NoAutoScroll | TrackFlags::NoSnap);
    }
    void ClickAt(double x, double y)
    {
        MoveTo(x, y);
        PressAt(x, y);
        ReleaseAt(x, y);
    }

    RecordedMistakes m_mistakes;
    std::vector<QString> m_messages;
    MessageBoxHandler m_previousHandler;
};

// Compared with the whole recorded list, so the text must match exactly and appear once.
const QString kNoTangent = QStringLiteral("A tangent does not exist as requested.");

TEST_F(TangentLineTool, TheSecondCircleEndsTheToolWithTheTangent)
{
    CVQCircle* a = NewCircle(100, 300, 50);
    CVQCircle* b = NewCircle(400, 300, 50);
    m_doc.AddShape(a);
    m_doc.AddShape(b);
    UINT hint = 0;
    // Overwritten at each wait, so it ends as the last hint shown while the tool was still
    // tracking.
    m_view->m_onWait = [&] { hint = m_view->GetCursorReadout().hintId; };
    ReleaseAt(100, 250);
    ClickAt(400, 250);
    EXPECT_TRUE(RunFrom(a, 100, 250));
    ASSERT_EQ(Layer().m_shapes.GetSize(), 3);
    // A new object goes to the front of the layer, which is index 0.
    auto* line = dynamic_cast<CVQLineShape*>(Layer().m_shapes[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_ends[0], P(100, 250));
    EXPECT_EQ(line->m_ends[1], P(400, 250));
    EXPECT_EQ(line->GetPenModel(), m_doc.DefaultPen());
    ASSERT_EQ(m_view->GetSelection().size(), 1u);
    EXPECT_EQ(m_view->GetSelection()[0], line);
    EXPECT_EQ(hint, 698u);
    EXPECT_EQ(m_view->GetCursorReadout().hintId, 698u);
    // A circle as the second pick resets the mistake count once.
    EXPECT_EQ(m_mistakes.resets, 1);
    EXPECT_TRUE(m_mistakes.counted.empty());
    ASSERT_EQ(m_view->UndoHistory().GetUndoCount(), 1);
    EXPECT_EQ(m_view->UndoHistory().GetUndoItem(0).m_actionStringId, 505);
    EXPECT_TRUE(m_messages.empty());
    ExpectAidsBalanced();
}

TEST_F(TangentLineTool, ClicksOnOppositeSidesGiveTheCrossingTangent)
{
    CVQCircle* a = NewCircle(100, 300, 50);
    CVQCircle* b = NewCircle(400, 300, 50);
    m_doc.AddShape(a);
    m_doc.AddShape(b);
    ReleaseAt(100, 250);
    ClickAt(400, 350);
    EXPECT_TRUE(RunFrom(a, 100, 250));
    auto* line = dynamic_cast<CVQLineShape*>(Layer().m_shapes[0]);
    ASSERT_NE(line, nullptr);
    // The centres are 300 apart and the radii add up to 100, so each radius to a touching point
    // makes an angle with cosine 1/3 to the centre line. The ends are near (116.7, 252.9) and
    // (383.3, 347.1).
    EXPECT_TRUE(Touches({P(100, 300), 50}, {P(400, 300), 50}, line->m_ends[0], line->m_ends[1]));
    EXPECT_LT(line->m_ends[0].y, P(0, 300).y);
    EXPECT_GT(line->m_ends[1].y, P(0, 300).y);
}

TEST_F(TangentLineTool, WrongClicksAreCountedAndTheToolWaits)
{
    CVQCircle* a = NewCircle(100, 300, 50);
    m_doc.AddShape(a);
    m_doc.AddShape(NewLine(200, 500, 400, 500));
    auto* ellipse = new CVQEllipse(CVQRectangle::kCornerDrawn);
    ellipse->SetShapePoint(0, P(500, 100));
    ellipse->SetShapePoint(1, P(700, 100));
    ellipse->SetShapePoint(2, P(700, 200));
    ellipse->SetShapePoint(3, P(500, 200));
    ellipse->UpdateExtents();
    m_doc.AddShape(ellipse);
    // The ellipse is radial like a circle, but its radii are 100 and 50. These two checks make
    // sure that the third click is refused for the unequal radii and not for the kind of object.
    ASSERT_TRUE(ellipse->IsRadial());
    ASSERT_NE(ellipse->GetRadii().x, ellipse->GetRadii().y);
    ReleaseAt(100, 250);
    ClickAt(300, 100);   // nothing
    ClickAt(300, 500);   // a line
    ClickAt(700, 150);   // an ellipse's outline
    // Wrong clicks leave the tool waiting, so the script needs Esc to end it.
    Key(VK_ESCAPE, true);
    EXPECT_FALSE(RunFrom(a, 100, 250));
    EXPECT_EQ(m_mistakes.counted, (std::vector<UINT>{6104, 6104, 6104}));
    EXPECT_EQ(m_mistakes.resets, 0);
    EXPECT_EQ(Layer().m_shapes.GetSize(), 3);
    // Cancelled: the hint asks for the first circle again.
    EXPECT_EQ(m_view->GetCursorReadout().hintId, 697u);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(TangentLineTool, TheFirstCircleAgainHasNoTangentAndCancels)
{
    CVQCircle* a = NewCircle(100, 300, 50);
    m_doc.AddShape(a);
    // Adding the circle is part of the setup; with the flag cleared, IsModified below tells only
    // what the tool did.
    m_doc.SetModifiedFlag(false);
    ReleaseAt(100, 250);
    ClickAt(100, 350);
    EXPECT_FALSE(RunFrom(a, 100, 250));
    EXPECT_EQ(m_messages, std::vector<QString>{kNoTangent});
    // The click did hit a circle, so it resets the count even though no tangent comes of it.
    EXPECT_EQ(m_mistakes.resets, 1);
    EXPECT_EQ(Layer().m_shapes.GetSize(), 1);
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(m_view->GetCursorReadout().hintId, 697u);
}

TEST_F(TangentLineTool, CirclesWithoutTheTangentReportItAndCreateNothing)
{
    struct Case {
        const char* name;
        Circle a;
        Circle b;
        double x1, y1;   // the click on the first
        double x2, y2;   // the click on the second
    };
    // The clicks lie on the outlines, since here the view has to find the second circle under the
    // pointer: (340, 300) is the inner circle's rightmost point, 320 + 20, well inside the outer
    // one.
    const Case cases[] = {
        {"overlapping, crossing asked", {P(200, 300), 60}, {P(300, 300), 60}, 200, 240, 300, 360},
        // Coincident circles: the second lies in front of the first.
        {"coincident", {P(300, 300), 50}, {P(300, 300), 50}, 300, 250, 300, 250},
        {"one inside the other", {P(300, 300), 100}, {P(320, 300), 20}, 300, 200, 340, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one document, so the last case's circles and message must go before the
        // counts below can hold.
        RemoveAll();
        m_messages.clear();
        CVQCircle* a = NewCircle(c.a.c.x / 65536.0, c.a.c.y / 65536.0, c.a.r);
        CVQCircle* b = NewCircle(c.b.c.x / 65536.0, c.b.c.y / 65536.0, c.b.r);
        m_doc.AddShape(a);
        m_doc.AddShape(b);
        m_doc.SetModifiedFlag(false);
        ReleaseAt(c.x1, c.y1);
        ClickAt(c.x2, c.y2);
        EXPECT_FALSE(RunFrom(a, c.x1, c.y1));
        EXPECT_EQ(m_messages, std::vector<QString>{kNoTangent});
        EXPECT_EQ(Layer().m_shapes.GetSize(), 2);
        EXPECT_FALSE(m_doc.IsModified());
        EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
    }
}

}  // namespace
