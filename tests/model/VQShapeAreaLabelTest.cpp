// Show Area and Hide Area: the area label's text, place, attributes, and its
// life in the document and the selection.

#include "kernel/KernelPrinters.h"
#include "model/TestShapes.h"
#include "model/VQArea.h"
#include "platform/KeyState.h"
#include "platform/ScriptedTrackSource.h"
#include "support/ScriptedShapeView.h"

#include <gtest/gtest.h>

namespace {

// A 72 x 36 rectangle about (100, 100): half a square inch.
TestPolyShape Rectangle()
{
    return TestPolyShape({P(64, 82), P(136, 82), P(136, 118), P(64, 118)}, true);
}

TEST(VQShapeAreaLabel, ShowingMakesASelectedLabelWithTheAreaAtTheCentre)
{
    ScriptedShapeView view;
    TestPolyShape shape = Rectangle();
    shape.m_pen.m_widthCode = 3;
    view.SelectShape(&shape, false, true);
    shape.ShowAreaLabel(true, view);

    auto* label = dynamic_cast<CVQArea*>(shape.GetAttachedLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(view.m_added, (std::vector<CVQShape*>{label}));
    EXPECT_TRUE(view.IsSelected(label));
    EXPECT_TRUE(view.IsSelected(&shape));   // the selection was extended
    EXPECT_EQ(label->m_pOwner, &shape);
    EXPECT_EQ(shape.GetShownAreaLabel(), label);
    EXPECT_EQ(label->m_value, "0.50 in\xB2");
    EXPECT_TRUE(label->m_tolerance1.empty());
    EXPECT_TRUE(label->m_tolerance2.empty());
    EXPECT_EQ(label->GetShapePoint(0), P(100, 100));
    EXPECT_EQ(label->m_datumCode, CVQShape::kDatumCenter);
    EXPECT_EQ(label->GetDatum(), P(100, 100));
    EXPECT_EQ(label->m_pen.m_widthCode, 3);
    EXPECT_GT(label->m_size.x, 0);
    EXPECT_GT(label->m_size.y, 0);
    EXPECT_EQ(label->GetExtents(), label->CalcExtents());
    EXPECT_TRUE(label->CalcExtents().Contains(P(100, 100)));

    // A second Show adds nothing.
    shape.ShowAreaLabel(true, view);
    EXPECT_EQ(view.m_added.size(), 1u);
    EXPECT_EQ(shape.GetAttachedLabel(), label);
}

TEST(VQShapeAreaLabel, TheScaleOfTheActiveLayerApplies)
{
    ScriptedShapeView view;
    view.m_scale = {1, 10};
    TestPolyShape shape = Rectangle();
    shape.ShowAreaLabel(true, view);
    ASSERT_NE(shape.GetAttachedLabel(), nullptr);
    EXPECT_EQ(shape.GetAttachedLabel()->m_value, "50.00 in\xB2");
}

TEST(VQShapeAreaLabel, HidingTakesTheLabelOutOfSelectionAndDocument)
{
    ScriptedShapeView view;
    TestPolyShape shape = Rectangle();
    shape.ShowAreaLabel(true, view);
    CVQShape* label = shape.GetAttachedLabel();
    shape.ShowAreaLabel(false, view);
    EXPECT_EQ(shape.GetAttachedLabel(), nullptr);
    EXPECT_FALSE(view.IsSelected(label));
    EXPECT_TRUE(view.m_added.empty());
    EXPECT_EQ(view.m_deleted, (std::vector<const CVQShape*>{label}));
    shape.ShowAreaLabel(false, view);   // nothing left to hide
    EXPECT_EQ(view.m_deleted.size(), 1u);
}

TEST(VQShapeAreaLabel, TheTextFollowsTheAreaAndTheLabelStays)
{
    ScriptedShapeView view;
    TestPolyShape shape = Rectangle();
    shape.ShowAreaLabel(true, view);
    CVQDimStr* label = shape.GetAttachedLabel();
    const LongPoint anchor = label->GetShapePoint(0);
    const LongPoint size = label->m_size;
    shape.Scale({2, 1}, 0.0);
    view.m_invalidated.clear();
    shape.UpdateMeasureText(view);
    EXPECT_EQ(label->m_value, "2.00 in\xB2");
    EXPECT_EQ(label->GetShapePoint(0), anchor);
    EXPECT_EQ(label->m_size.y, size.y);
    EXPECT_EQ(view.InvalidationsOf(label), 2);

    // An open shape, or one without a label, has nothing to update.
    TestPolyShape open({P(0, 0), P(1, 1)});
    open.UpdateMeasureText(view);
    EXPECT_EQ(view.m_invalidated.size(), 2u);
    shape.ShowAreaLabel(false, view);
}

TEST(VQShapeAreaLabel, TheLabelFollowsAHandleDragAndALinkedVertex)
{
    // Vertex 2 of the 72 x 36 rectangle goes from (136, 118) to (208, 118),
    // once dragged by its handle and once following the vertex it is linked
    // to. The extents' centre moves from (100, 100) to (136, 100), and the
    // label, which the user had put beside the shape, moves by as much, not
    // onto the centre; it shows the new area, 0.75 square inches.
    KeyState().Reset();
    ManualTrackClock clock{5000};
    ScriptedTrackSource source{clock};
    ScriptedShapeView view;
    view.m_pSource = &source;
    TestPolyShape leader({P(208, 118)});
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "handle drag" : "linked vertex");
        TestPolyShape shape = Rectangle();
        shape.ShowAreaLabel(true, view);
        CVQDimStr* label = shape.GetAttachedLabel();
        ASSERT_NE(label, nullptr);
        label->MoveBy(P(30, -40));
        const LongPoint placed = label->GetShapePoint(0);
        if (way == 0) {
            source.Add(TrackEvent::Move(208, 118, MK_LBUTTON), 10).Add(TrackEvent::Release(MK_LBUTTON, 208, 118));
            EXPECT_TRUE(shape.TrackHandleDrag(2, {136, 118}, view));
        } else {
            shape.FollowLinkedVertex(&view, 2, &leader, 0);
        }
        EXPECT_EQ(shape.m_points[2], P(208, 118));
        EXPECT_EQ(label->GetShapePoint(0), placed + P(36, 0));
        EXPECT_EQ(label->m_value, "0.75 in\xB2");
        shape.ShowAreaLabel(false, view);
    }
}

} // namespace
