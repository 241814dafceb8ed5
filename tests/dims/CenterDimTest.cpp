// Centre marks: the cross and the arms, turned with an ellipse; extents,
// handles, hits, drags that a link forbids, following the marked object,
// breaking apart.

#include "DimTestSupport.h"

#include "dims/VQCenterDim.h"
#include "model/LinkVertex.h"
#include "model/VQCircle.h"
#include "model/VQEllipse.h"
#include "model/VQLineShape.h"
#include "support/ScriptedShapeView.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using Segment = std::pair<LongPoint, LongPoint>;

// A mark on a 100 x 60 object about (100, 100): cross 6, gap 1, arms 2 out.
std::unique_ptr<CVQCenterDim> Mark(Fixed rotation = 0)
{
    // F(50) and F(30) are half the object's width and height, since the mark stores radii rather
    // than sizes.
    auto mark = std::make_unique<CVQCenterDim>(UnitStandard(), LinearFormat(), P(100, 100), F(50), F(30));
    mark->m_rotation = rotation;
    // The format comes before the extents, because it sets the cross, gap and extension lengths
    // and the extents reach past the outline by that extension.
    mark->ApplyDimFormat(CMapper());
    mark->UpdateExtents();
    return mark;
}

TEST(CenterDim, CrossAndArmsFromTheStandard)
{
    auto mark = Mark();
    EXPECT_EQ(mark->m_crossLength, F(6));
    EXPECT_EQ(mark->m_gap, F(1));
    EXPECT_EQ(mark->m_extension, F(2));
    // Half the cross length, 3, puts the cross at 97 to 103. An arm starts a gap of 1 beyond that,
    // at 104, and ends at 100 + 50 + 2 = 152; the upper one ends at 100 - 30 - 2 = 68.
    const std::vector<Segment> expected = {
        {P(97, 100), P(103, 100)}, {P(100, 97), P(100, 103)},    // the cross
        {P(104, 100), P(152, 100)}, {P(96, 100), P(48, 100)},    // right and left
        {P(100, 96), P(100, 68)}, {P(100, 104), P(100, 132)},    // up and down
    };
    EXPECT_EQ(mark->Segments(), expected);
    EXPECT_EQ(mark->GetExtents(), (LongRect{F(48), F(68), F(152), F(132)}));

    // A mark read without the lengths draws four arms from the centre.
    mark->m_crossLength = mark->m_gap = mark->m_extension = 0;
    // With zero lengths the two cross segments drop out, and each arm ends exactly on the outline:
    // 100 + 50 = 150, 100 - 30 = 70.
    const std::vector<Segment> arms = {
        {P(100, 100), P(150, 100)}, {P(100, 100), P(50, 100)},
        {P(100, 100), P(100, 70)}, {P(100, 100), P(100, 130)},
    };
    EXPECT_EQ(mark->Segments(), arms);
    std::vector<CVQShape*> parts;
    mark->Decompose(parts);
    // The count must stop the test here, as the loop indexes arms by the same i; the parts come in
    // the order of Segments().
    ASSERT_EQ(parts.size(), 4u);
    for (size_t i = 0; i < parts.size(); ++i) {
        auto* line = dynamic_cast<CVQLineShape*>(parts[i]);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->m_ends[0], arms[i].first);
        EXPECT_EQ(line->m_ends[1], arms[i].second);
        // Decompose hands its parts to the caller as plain pointers, so each is deleted here.
        delete line;
    }
}

TEST(CenterDim, TurnedWithAnEllipseButItsExtentsAreNot)
{
    auto mark = Mark(kAngle90);
    // Turned a quarter: the right arm points up, the top handle left.
    const std::vector<Segment> segments = mark->Segments();
    ASSERT_EQ(segments.size(), 6u);
    // Index 2 is the right arm, (104, 100) to (152, 100) before the turn. With y running down, a
    // quarter turn takes it to (100, 96) to (100, 48).
    EXPECT_EQ(segments[2], (Segment{P(100, 96), P(100, 48)}));
    EXPECT_EQ(mark->GetHandle(1), P(70, 100));
    EXPECT_EQ(mark->GetHandle(2), P(100, 50));
    EXPECT_EQ(mark->GetHandle(0), P(100, 100));
    // The same box as for the unturned mark, although the turned arm now reaches y 48, above the
    // box's top at 68.
    EXPECT_EQ(mark->GetExtents(), (LongRect{F(48), F(68), F(152), F(132)}));
    // The first point, (100, 50), lies outside the extents yet must hit, so a hit test may not
    // reject by them. The second lies inside them, but the turned short arms end at x 132.
    CMapper mapper;
    // The arms run along the turned axes.
    EXPECT_TRUE(mark->HitTest({100, 50}, mapper));
    EXPECT_FALSE(mark->HitTest({150, 100}, mapper));
    EXPECT_TRUE(mark->HitTest({70, 100}, mapper));
}

TEST(CenterDim, HandlesResizeOnlyWhileUnlinked)
{
    ScriptedShapeView view;
    auto mark = Mark();
    auto drag = [&](int handle, const LongPoint& to) {
        std::unique_ptr<CTrackContext> track = mark->CreateTrackContext(handle, nullptr, view.GetMapper());
        track->m_pView = &view;
        mark->TrackMove(to.x, to.y, *track);
        mark->TrackComplete(*track);
    };
    // A side handle takes only the distance along its own axis: 170 - 100 = 70, with the y of 120
    // ignored.
    drag(2, P(170, 120));
    EXPECT_EQ(mark->m_rx, F(70));
    drag(4, P(90, 0));
    EXPECT_EQ(mark->m_rx, F(10));
    drag(3, P(0, 125));
    EXPECT_EQ(mark->m_ry, F(25));
    // Handle 0 sits on the centre and drags nothing.
    drag(0, P(0, 0));
    EXPECT_EQ(mark->m_centre, P(100, 100));
    // With handle -1 the whole mark moves, and the point acts as an offset: (100 + 5, 100 + 6).
    drag(-1, P(5, 6));
    EXPECT_EQ(mark->m_centre, P(105, 106));

    CVQCircle circle(CVQCircle::kCentreRadius);
    view.m_links.AddTail(new CLinkVertex(1, &circle, kWholeObjectVertex));
    view.m_links.AddTail(new CLinkVertex(1, mark.get(), kWholeObjectVertex));
    // Unlinked, this would make the radius 300 - 105 = 195, and the next drag would move the
    // centre to (110, 112).
    drag(2, P(300, 106));
    drag(-1, P(5, 6));
    EXPECT_EQ(mark->m_rx, F(10));
    EXPECT_EQ(mark->m_centre, P(105, 106));
}

TEST(CenterDim, FollowsTheCentreRadiiAndRotationOfItsObject)
{
    ScriptedShapeView view;
    auto mark = Mark();
    CVQEllipse ellipse(CVQRectangle::kCentreDrawn);
    for (int i = 0; i < 4; ++i)
        ellipse.SetShapePoint(i, RotatePointAbout(LongRect{F(140), F(170), F(220), F(210)}.GetCorner(i),
                                                  Degrees(30), P(140, 170)));
    ellipse.m_rotation = Degrees(30);
    mark->FollowLinkedVertex(&view, kWholeObjectVertex, &ellipse, kWholeObjectVertex);
    EXPECT_EQ(mark->m_centre, ellipse.GetRadialCenter());
    EXPECT_EQ(mark->m_rx, ellipse.GetRadii().x);
    EXPECT_EQ(mark->m_ry, ellipse.GetRadii().y);
    EXPECT_EQ(mark->m_rotation, Degrees(30));
    // Following refreshes the extents by itself, and they use the unturned radius plus the
    // extension of 2.
    EXPECT_EQ(mark->GetExtents().left, mark->m_centre.x - mark->m_rx - F(2));

    // A circle gives its centre and radius but not its rotation.
    CVQCircle circle(CVQCircle::kCentreRadius);
    circle.SetShapePoint(0, P(10, 20));
    circle.SetShapePoint(1, P(10, 60));
    circle.m_rotation = Degrees(45);
    mark->FollowLinkedVertex(&view, kWholeObjectVertex, &circle, kWholeObjectVertex);
    EXPECT_EQ(mark->m_centre, P(10, 20));
    EXPECT_EQ(mark->m_rx, F(40));
    EXPECT_EQ(mark->m_ry, F(40));
    // The 30 degrees are left from the ellipse; the circle's own 45 are ignored.
    EXPECT_EQ(mark->m_rotation, Degrees(30));

    // Nothing from an object without a centre.
    CVQLineShape line(P(0, 0), P(500, 500), 0);
    mark->FollowLinkedVertex(&view, kWholeObjectVertex, &line, kWholeObjectVertex);
    EXPECT_EQ(mark->m_centre, P(10, 20));
}

TEST(CenterDim, ScalesItsRadiiWithItsCentre)
{
    auto mark = Mark();
    // The ratio 1/2 times 3.0 gives a factor of 1.5, applied to the centre and both radii.
    mark->Scale({1, 2}, 3.0);
    EXPECT_EQ(mark->m_centre, P(150, 150));
    EXPECT_EQ(mark->m_rx, F(75));
    EXPECT_EQ(mark->m_ry, F(45));
}

} // namespace
