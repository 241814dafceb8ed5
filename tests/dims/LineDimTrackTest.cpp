// Tracking the linear dimension's handles: the anchors, the text (sliding
// along the line with Shift), the whole dimension and the rotation preview;
// the size read-out; anchors that swap take their links along; the
// perpendicular dimension following its reference edge; the Resize palette.

#include "DimTestSupport.h"

#include "dims/VQLineDim.h"
#include "model/LinkVertex.h"
#include "model/VQLineShape.h"
#include "platform/Language.h"
#include "render/DrawContext.h"
#include "support/EnglishUnitSymbols.h"
#include "support/ScriptedShapeView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class LineDimTrack : public ::testing::Test {
protected:
    EnglishUnitSymbols m_units;
    // From A (10, 50) to B (110, 60), the line at y 20 (kinds 0 and 3), or
    // the same turned for the vertical kind.
    static std::unique_ptr<CVQLineDim> Make(std::int32_t kind, Fixed angle = 0)
    {
        auto dim = std::make_unique<CVQLineDim>(UnitStandard(), LinearFormat(), 6, 6, kind, angle);
        if (kind == CVQLineDim::kVertical) {
            dim->m_geometry.m_p0 = P(50, 10);
            dim->m_geometry.m_anchor2 = P(60, 110);
            dim->m_geometry.m_location = P(20, 60);
        } else {
            dim->m_geometry.m_p0 = P(10, 50);
            dim->m_geometry.m_anchor2 = P(110, 60);
            dim->m_geometry.m_location = P(60, 20);
        }
        dim->ApplyDimFormat(CMapper());
        return dim;
    }
    std::unique_ptr<CTrackContext> Track(CVQLineDim& dim, int handle, bool shift = false)
    {
        std::unique_ptr<CTrackContext> track = dim.CreateTrackContext(handle, nullptr, m_view.GetMapper());
        track->m_pView = &m_view;
        track->m_shift = shift ? 1 : 0;
        return track;
    }
    ScriptedShapeView m_view;
};

TEST_F(LineDimTrack, TextDraggedBeyondTheFirstAnchorSwapsTheAnchorsAndTheirLinks)
{
    auto dim = Make(CVQLineDim::kHorizontal);
    CVQLineShape left(P(0, 0), P(10, 50), 0);
    CVQLineShape right(P(110, 60), P(200, 0), 0);
    m_view.m_links.AddTail(new CLinkVertex(1, dim.get(), 0));
    m_view.m_links.AddTail(new CLinkVertex(1, &left, 1));
    m_view.m_links.AddTail(new CLinkVertex(2, dim.get(), 1));
    m_view.m_links.AddTail(new CLinkVertex(2, &right, 0));

    std::unique_ptr<CTrackContext> track = Track(*dim, 2);
    dim->TrackMove(F(-30), F(20), *track);
    // Nothing changes until the drag completes.
    EXPECT_EQ(dim->m_geometry.m_p0, P(10, 50));
    EXPECT_EQ(track->m_ownFlag, 1);
    dim->TrackComplete(*track);
    EXPECT_EQ(dim->m_geometry.m_p0, P(110, 60));
    EXPECT_EQ(dim->m_geometry.m_anchor2, P(10, 50));
    EXPECT_EQ(dim->m_geometry.m_dimEnd, P(10, 20));
    EXPECT_EQ(dim->m_geometry.m_extensionEnd, P(-30, 20));
    // Each link stays with its anchor.
    EXPECT_EQ(m_view.m_links.GetAt(0)->m_vertex, 1);
    EXPECT_EQ(m_view.m_links.GetAt(2)->m_vertex, 0);
    // The label took the new place and the value.
    CString value, t1, t2;
    dim->GetDimStr()->GetTexts(value, t1, t2);
    EXPECT_EQ(value, "1.39\"");   // 100 units at 72 to the inch
    EXPECT_EQ(dim->GetDimStr()->GetShapePoint(0), P(-30, 20));
    EXPECT_EQ(dim->GetDimStr()->m_alignment, CVQDimStr::kAlignLeft);
}

TEST_F(LineDimTrack, AnAnchorThatSwapsKeepsFollowingThePointer)
{
    auto dim = Make(CVQLineDim::kHorizontal);
    std::unique_ptr<CTrackContext> track = Track(*dim, 0);
    // A passes the text at x 60: the anchors exchange and the drag goes on
    // with the other handle, which is now the dragged anchor.
    dim->TrackMove(F(80), F(50), *track);
    EXPECT_EQ(track->m_ownFlag, 1);
    EXPECT_EQ(track->m_handle, 1);
    dim->TrackMove(F(85), F(50), *track);
    EXPECT_EQ(track->m_ownFlag, 1);
    dim->TrackComplete(*track);
    EXPECT_EQ(dim->m_geometry.m_p0, P(110, 60));
    EXPECT_EQ(dim->m_geometry.m_anchor2, P(85, 50));
    EXPECT_EQ(dim->m_geometry.m_extensionEnd, P(60, 20));
}

TEST_F(LineDimTrack, ShiftSlidesTheTextAlongTheLine)
{
    const struct {
        std::int32_t kind;
        LongPoint pointer;
        LongPoint location;
        UINT cursor;
    } cases[] = {
        {CVQLineDim::kHorizontal, P(40, 90), P(40, 20), 191},
        {CVQLineDim::kVertical, P(90, 40), P(20, 40), 192},
    };
    for (const auto& c : cases) {
        auto dim = Make(c.kind);
        m_view.m_cursors.clear();
        std::unique_ptr<CTrackContext> track = Track(*dim, 2, true);
        dim->TrackMove(c.pointer.x, c.pointer.y, *track);
        dim->TrackComplete(*track);
        EXPECT_EQ(dim->m_geometry.m_location, c.location) << c.kind;
        ASSERT_FALSE(m_view.m_cursors.empty());
        EXPECT_EQ(m_view.m_cursors.back(), c.cursor);

        std::unique_ptr<CTrackContext> free = Track(*dim, 2, false);
        dim->TrackMove(c.pointer.x, c.pointer.y, *free);
        EXPECT_EQ(m_view.m_cursors.back(), 176u);
    }
}

TEST_F(LineDimTrack, TheSizeReadOutByKind)
{
    using Field = ScriptedShapeView::SizeField;
    {
        auto dim = Make(CVQLineDim::kHorizontal);
        std::unique_ptr<CTrackContext> track = Track(*dim, 1);
        dim->TrackMove(F(130), F(60), *track);
        dim->TrackShowSize(*track);
        EXPECT_EQ(m_view.m_sizeFields, (std::vector<Field>{{0, 1, F(120)}}));
    }
    m_view.m_sizeFields.clear();
    {
        auto dim = Make(CVQLineDim::kVertical);
        std::unique_ptr<CTrackContext> track = Track(*dim, -1);
        dim->TrackMove(F(5), F(5), *track);
        dim->TrackShowSize(*track);
        EXPECT_EQ(m_view.m_sizeFields, (std::vector<Field>{{0, 2, F(100)}}));
    }
    m_view.m_sizeFields.clear();
    {
        // Parallel: the angle follows A to B.
        auto dim = Make(CVQLineDim::kParallel, 0);
        std::unique_ptr<CTrackContext> track = Track(*dim, 1);
        dim->TrackMove(F(10), F(-50), *track);
        dim->TrackShowSize(*track);
        ASSERT_EQ(m_view.m_sizeFields.size(), 2u);
        EXPECT_EQ(m_view.m_sizeFields[0].kind, 7);
        EXPECT_NEAR(m_view.m_sizeFields[0].value, F(100), 2);
        EXPECT_EQ(m_view.m_sizeFields[1], (Field{1, -1, kAngle90}));
        dim->TrackComplete(*track);
        EXPECT_EQ(dim->m_angle, kAngle90);
    }
    m_view.m_sizeFields.clear();
    {
        auto dim = Make(CVQLineDim::kPerpendicular, 0);
        std::unique_ptr<CTrackContext> track = Track(*dim, 1);
        dim->TrackMove(F(110), F(60), *track);
        dim->TrackShowSize(*track);
        EXPECT_EQ(m_view.m_sizeFields, (std::vector<Field>{{0, 8, F(100)}, {1, -1, 0}}));
    }
}

TEST_F(LineDimTrack, TheWholeDimensionAndItsRotationPreview)
{
    auto dim = Make(CVQLineDim::kHorizontal);
    std::unique_ptr<CTrackContext> track = Track(*dim, -1);
    dim->TrackMove(F(5), F(-5), *track);
    dim->TrackComplete(*track);
    EXPECT_EQ(dim->m_geometry.m_p0, P(15, 45));
    EXPECT_EQ(dim->m_geometry.m_anchor2, P(115, 55));
    EXPECT_EQ(dim->m_geometry.m_dimStart, P(15, 15));

    // A parallel dimension previewed a quarter turn about A: the copy turns,
    // the dimension does not.
    auto parallel = Make(CVQLineDim::kParallel, 0);
    const TrackRotation rotation{kAngle90, CVQShape::kPivotPoint, P(10, 50)};
    CMapper mapper;
    std::unique_ptr<CTrackContext> preview = parallel->CreateTrackContext(-2, &rotation, mapper);
    auto& copy = static_cast<CLineDimTrackContext&>(*preview);
    EXPECT_EQ(copy.m_angle, kAngle90);
    EXPECT_EQ(copy.m_geometry.m_anchor2, RotatePointAbout(P(110, 60), kAngle90, P(10, 50)));
    EXPECT_EQ(parallel->m_angle, 0);
    QImage image(64, 64, QImage::Format_RGB32);
    CDC dc(image);
    CDrawContext context(&dc, &mapper, nullptr);
    parallel->TrackDraw(context, *preview);
}

TEST_F(LineDimTrack, APerpendicularDimensionFollowsItsReferenceEdge)
{
    auto dim = Make(CVQLineDim::kPerpendicular, 0);
    // The edge turned to run up the screen from (10, 80): the dimension
    // line turns with it and anchor 1 goes to the edge's first vertex.
    CVQLineShape edge(P(10, 80), P(10, 0), 0);
    dim->UpdateFromLinkedShape(&m_view, 0, &edge, 0, 1);
    EXPECT_EQ(dim->m_angle, kAngle180);
    EXPECT_EQ(dim->m_geometry.m_p0, P(10, 80));
    // Other kinds ignore edges.
    auto horizontal = Make(CVQLineDim::kHorizontal);
    horizontal->UpdateFromLinkedShape(&m_view, 0, &edge, 0, 1);
    EXPECT_EQ(horizontal->m_geometry.m_p0, P(10, 50));
    EXPECT_EQ(horizontal->m_angle, 0);
}

TEST_F(LineDimTrack, TheResizePaletteMovesTheAnchorOfTheEndItNames)
{
    auto dim = Make(CVQLineDim::kHorizontal);
    ResizeInfo info;
    int handle = 1;
    dim->GetResizeInfo(info, handle);
    EXPECT_EQ(info.m_slots[0].length, F(100));
    EXPECT_EQ(dim->GetSizeFieldsDescriptor(), kDimensionSizeFields);
    info.m_slots[0].length = F(40);
    dim->ApplyResizeInfo(info, 1);
    EXPECT_EQ(dim->m_geometry.m_anchor2, P(50, 60));
    EXPECT_EQ(dim->m_geometry.m_p0, P(10, 50));
    dim->GetResizeInfo(info, handle);
    info.m_slots[0].length = F(20);
    dim->ApplyResizeInfo(info, 0);
    EXPECT_EQ(dim->m_geometry.m_p0, P(90, 50));
    EXPECT_NEAR(double(dim->GetMaxSizeMeasure({1, 1})), 100.0, 1e-9);
}

} // namespace
