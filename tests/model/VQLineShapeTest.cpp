// Lines: the Resize palette's length and angle, the angle lock under link
// propagation, the archive form, the outline hit and the read-out.

#include "kernel/KernelPrinters.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexContext.h"
#include "model/LinkVertexList.h"
#include "model/TestShapes.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "platform/Exceptions.h"
#include "support/ArchiveBytes.h"
#include "support/ScriptedShapeView.h"

#include <gtest/gtest.h>

namespace {

TEST(LineShape, ResizePaletteSetsLengthAndDirection)
{
    struct Case {
        const char* name;
        int handle;
        Fixed length, angle;
        LongPoint start, end;
        std::int32_t lockAfter;
    };
    const Case cases[] = {
        {"end 1 up", 1, F(100), kAngle90, P(10, 10), P(10, -90), 0},
        {"end 0 moves", 0, F(50), 0, P(-80, 10), P(-30, 10), 0},
        {"length only keeps the lock", 1, F(30), kAngle180, P(10, 10), P(-20, 10), 1},
        {"other handles move end 1", 7, F(20), kAngle270, P(10, 10), P(10, 30), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQLineShape line(P(10, 10), P(-30, 10), 1);   // pointing left: 180 degrees
        line.UpdateExtents();
        line.SetDatumCode(0);
        ResizeInfo info;
        // GetResizeInfo gets a local copy, so ApplyResizeInfo below is given the case's own number
        // whatever happens to the copy.
        int handle = c.handle;
        line.GetResizeInfo(info, handle);
        EXPECT_EQ(info.m_slots[0].length, F(40));
        EXPECT_EQ(info.m_slots[1].angle, kAngle180);
        info.m_slots[0].length = c.length;
        info.m_slots[1].angle = c.angle;
        line.ApplyResizeInfo(info, c.handle);
        EXPECT_EQ(line.GetShapePoint(0), c.start);
        EXPECT_EQ(line.GetShapePoint(1), c.end);
        EXPECT_EQ(line.m_angleLock, c.lockAfter);
        EXPECT_EQ(line.GetSizeFieldsDescriptor(), kLineSizeFields);
    }
}

// The start stays at (0, 0) while end 1 is carried from (100, 0) to the anchor's point 1, so the
// line leaves its horizontal direction although its lock is set.
TEST(LineShape, ALinkedEndFollowsInAnyDirectionAndTheLockStays)
{
    TestPolyShape anchor({P(0, 0), P(50, 80)});
    CVQLineShape line(P(0, 0), P(100, 0), 1);
    line.UpdateExtents();
    CLinkVertexList links;
    links.AddTail(new CLinkVertex(1, &anchor, 1));
    links.AddTail(new CLinkVertex(1, &line, 1));
    ScriptedShapeView view;
    CLinkVertexContext context(&links, &view);
    anchor.CollectShapes(context.m_shapes);
    anchor.PropagateLinks(context);
    EXPECT_EQ(line.GetShapePoint(1), P(50, 80));
    EXPECT_EQ(line.m_angleLock, 1);
    // No UpdateExtents call follows the propagation here, so the move itself has to renew the
    // extents.
    EXPECT_EQ(line.GetExtents(), (LongRect{0, 0, F(50), F(80)}));
}

TEST(LineShape, ArchiveForm)
{
    CVQLineShape line(P(1, 2), P(3, 4), 5);
    line.UpdateExtents();
    CVQLineShape base;   // the framework's construction: nothing locked
    EXPECT_EQ(base.m_angleLock, 0);
    const QByteArray bytes = Store([&](CArchive& ar) { line.Serialize(ar); });
    // The qualified call bypasses the virtual override and yields the base class's bytes alone.
    // The line must write these first, then its two points and last the lock.
    const QByteArray common = Store([&](CArchive& ar) { line.CVQShape::Serialize(ar); });
    EXPECT_EQ(bytes, common + QByteArray(Bytes().d(DWORD(F(1))).d(DWORD(F(2))).d(DWORD(F(3))).d(DWORD(F(4))).d(5)));
    Load(bytes, [&](CArchive& ar) { base.Serialize(ar); });
    EXPECT_EQ(base.GetShapePoint(0), P(1, 2));
    EXPECT_EQ(base.GetShapePoint(1), P(3, 4));
    EXPECT_EQ(base.m_angleLock, 5);
    EXPECT_EQ(base.GetExtents(), line.GetExtents());
    EXPECT_THROW(base.GetShapePoint(2), CInvalidArgException);
}

TEST(LineShape, HitsTheSegmentAtThePensWidthAndMeasuresItsLength)
{
    CVQLineShape line(P(10, 50), P(110, 50), 0);
    line.m_pen.m_widthCode = 9;
    line.m_pen.m_flags = 0x00;   // an inside pen is hit as if centred
    CMapper mapper;
    EXPECT_TRUE(line.HitTestOutline({60, 53}, mapper));
    EXPECT_TRUE(line.HitTestOutline({60, 47}, mapper));
    EXPECT_FALSE(line.HitTestOutline({60, 62}, mapper));
    // The ratio 1:2 doubles the drawn length of 100.
    EXPECT_NEAR(double(line.GetMaxSizeMeasure({1, 2})), 200.0, 1e-9);
    auto edge = line.CreateEdge(0);
    EXPECT_EQ(edge->m_start, P(10, 50));
    EXPECT_EQ(edge->m_end, P(110, 50));
    EXPECT_EQ(line.GetNumEdges(), 1);
}

TEST(LineShape, ReadOutOfADraggedStartGivesTheDirectionTowardIt)
{
    CVQLineShape line(P(0, 0), P(100, 0), 0);
    ScriptedShapeView view;
    CMapper mapper;
    auto track = line.CreateTrackContext(0, nullptr, mapper);
    track->m_pView = &view;
    // The start lies at the origin, so the dragged start lands on (100, 50), straight below end 1
    // at (100, 0). That gives length 50 and 270 degrees, since y grows downward.
    line.TrackMove(F(100), F(50), *track);
    line.TrackShowSize(*track);
    ASSERT_EQ(view.m_sizeFields.size(), 2u);
    EXPECT_EQ(view.m_sizeFields[0], (ScriptedShapeView::SizeField{0, 1, F(50)}));
    EXPECT_EQ(view.m_sizeFields[1], (ScriptedShapeView::SizeField{1, -1, kAngle270}));   // from end 1 down to end 0

    // The whole line under a rotation record turns about its centre at once.
    line.UpdateExtents();
    const TrackRotation quarter{kAngle90, CVQShape::kPivotCenter, {}};
    auto rotated = line.CreateTrackContext(CTrackContext::kRotatedShape, &quarter, mapper);
    const auto& ends = static_cast<CLineTrackContext&>(*rotated).m_ends;
    EXPECT_EQ(ends[0], P(50, 50));
    EXPECT_EQ(ends[1], P(50, -50));
    // Offsets move both ends.
    auto whole = line.CreateTrackContext(CTrackContext::kWholeShape, nullptr, mapper);
    // Neither the drag nor the rotation above was completed, so the line still runs from (0, 0) to
    // (100, 0). Only TrackComplete writes the shifted ends back.
    line.TrackMove(F(5), F(-5), *whole);
    line.TrackComplete(*whole);
    EXPECT_EQ(line.GetShapePoint(0), P(5, -5));
    EXPECT_EQ(line.GetShapePoint(1), P(105, -5));
}

} // namespace
