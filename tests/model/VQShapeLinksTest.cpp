// Link propagation through the shape base: linked vertices follow a moved
// shape, each shape moves once, dimensions re-derive, a locked shape stops it.

#include "kernel/KernelPrinters.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexContext.h"
#include "model/LinkVertexList.h"
#include "model/TestShapes.h"
#include "platform/Exceptions.h"
#include "support/ScriptedShapeView.h"

#include <gtest/gtest.h>

namespace {

// A dimension stand-in: records what it was asked to re-derive from.
class RecordingDimension : public TestPolyShape {
public:
    RecordingDimension() : TestPolyShape({P(0, 0)}) {}
    // Stores the arguments and leaves the points alone, so a test sees how often and with which
    // vertices the propagation called.
    void UpdateFromLinkedShape(IShapeViewServices*, int vertex, CVQShape* moved, int a, int b) override
    {
        calls.push_back({vertex, moved, a, b});
    }
    struct Call {
        int vertex;
        CVQShape* moved;
        int a;
        int b;
    };
    // Grows over successive propagations, so a test that propagates twice has to clear it in
    // between.
    std::vector<Call> calls;
};

// The caller passes the context in so that it can read the shapes reached afterwards. The list and
// the view are stored by address and must outlive its use.
void Propagate(CVQShape& moved, CLinkVertexList& links, ScriptedShapeView& view, CLinkVertexContext& context)
{
    context.m_pLinks = &links;
    context.m_pView = &view;
    // The moved shape has to be in the list before propagation starts. That marks it as done, so a
    // ring leading back to it does not move it again.
    moved.CollectShapes(context.m_shapes);
    moved.PropagateLinks(context);
}

TEST(VQShapeLinks, ARingMovesEachShapeOnce)
{
    TestPolyShape a({P(0, 0), P(10, 0)});
    TestPolyShape b({P(0, 0), P(0, 10)});
    TestPolyShape c({P(0, 10), P(10, 0)});
    CLinkVertexList links;
    // Links with the same first number form one group; the last number is the vertex index in that
    // shape. Here the groups tie A0 to B0, B1 to C0 and C1 to A1.
    links.AddTail(new CLinkVertex(1, &a, 0));
    links.AddTail(new CLinkVertex(1, &b, 0));
    links.AddTail(new CLinkVertex(2, &b, 1));
    links.AddTail(new CLinkVertex(2, &c, 0));
    links.AddTail(new CLinkVertex(3, &c, 1));
    links.AddTail(new CLinkVertex(3, &a, 1));

    // The move comes before the propagation because linked vertices take over the place where A's
    // vertices are by then: (5, 5) and (15, 5).
    a.MoveBy(P(5, 5));
    ScriptedShapeView view;
    CLinkVertexContext context;
    Propagate(a, links, view, context);

    EXPECT_EQ(b.m_completedDrags, 1);
    EXPECT_EQ(c.m_completedDrags, 1);
    EXPECT_EQ(a.m_completedDrags, 0);
    EXPECT_EQ(b.m_points[0], P(5, 5));    // followed A's vertex 0
    EXPECT_EQ(c.m_points[1], P(15, 5));   // followed A's vertex 1
    EXPECT_EQ(b.m_points[1], P(0, 10));   // C had already moved: B's own vertex 1 stays
    // The order is that of reaching: the shape moved first, then B through group 1 and C through
    // group 3. No shape appears twice.
    EXPECT_EQ(context.m_shapes, (std::vector<CVQShape*>{&a, &b, &c}));
    // A lower bound, so further repaints of B do not fail the test.
    EXPECT_GE(view.InvalidationsOf(&b), 2);
    // The stored extents must match freshly computed ones, or later hit tests and repaints would
    // use the old box.
    EXPECT_EQ(b.GetExtents(), b.CalcExtents());
}

TEST(VQShapeLinks, AChainPropagatesThroughTheShapesReached)
{
    TestPolyShape a({P(0, 0)});
    TestPolyShape b({P(0, 0), P(20, 0)});
    TestPolyShape c({P(20, 0)});
    CLinkVertexList links;
    links.AddTail(new CLinkVertex(1, &a, 0));
    links.AddTail(new CLinkVertex(1, &b, 0));
    links.AddTail(new CLinkVertex(2, &b, 1));
    links.AddTail(new CLinkVertex(2, &c, 0));

    a.MoveBy(P(1, 1));
    ScriptedShapeView view;
    CLinkVertexContext context;
    Propagate(a, links, view, context);
    EXPECT_EQ(b.m_points[0], P(1, 1));
    // B's tracked vertex 0 moved; its vertex 1 did not, so C sees it unchanged.
    EXPECT_EQ(c.m_points[0], P(20, 0));
    // C has no link to A and is reached through B. It completes a drag although its point stays
    // where it was.
    EXPECT_EQ(c.m_completedDrags, 1);
}

TEST(VQShapeLinks, ALockedLinkedShapeStopsTheMove)
{
    TestPolyShape a({P(0, 0)});
    TestPolyShape b({P(0, 0)});
    // A is not even moved here: reaching a locked shape is enough to throw, whether or not its
    // vertex would change place.
    b.m_locked = 1;
    CLinkVertexList links;
    links.AddTail(new CLinkVertex(1, &a, 0));
    links.AddTail(new CLinkVertex(1, &b, 0));
    ScriptedShapeView view;
    CLinkVertexContext context;
    EXPECT_THROW(Propagate(a, links, view, context), CUserException);
    EXPECT_EQ(b.m_completedDrags, 0);
}

TEST(VQShapeLinks, ADimensionGroupReDerivesTheDimension)
{
    TestPolyShape edge({P(0, 0), P(10, 0), P(10, 10)});
    RecordingDimension dimension;
    CLinkVertexList links;
    // A negative group number marks a dimension's group. The order of the edge's two links
    // matters: vertex 2 is listed before vertex 1, and the calls report them as 2 and 1, not
    // sorted.
    links.AddTail(new CLinkVertex(-4, &dimension, 0));
    links.AddTail(new CLinkVertex(-4, &edge, 2));
    links.AddTail(new CLinkVertex(-4, &edge, 1));

    ScriptedShapeView view;
    CLinkVertexContext context;
    Propagate(edge, links, view, context);
    // Once for each of the edge's links in the group, from the same edge.
    ASSERT_EQ(dimension.calls.size(), 2u);
    for (const auto& call : dimension.calls) {
        EXPECT_EQ(call.vertex, 0);
        EXPECT_EQ(call.moved, &edge);
        EXPECT_EQ(call.a, 2);
        EXPECT_EQ(call.b, 1);
    }
    // The dimension is listed once although it was called twice.
    EXPECT_EQ(context.m_shapes, (std::vector<CVQShape*>{&edge, &dimension}));

    // Moving the dimension itself does not re-derive it.
    CLinkVertexContext again;
    dimension.calls.clear();
    // A fresh context is needed, as the first one already lists both shapes as reached.
    Propagate(dimension, links, view, again);
    EXPECT_TRUE(dimension.calls.empty());
}

TEST(VQShapeLinks, FollowingAVertexNeedsBothVerticesAndATrackableHandle)
{
    ScriptedShapeView view;
    TestPolyShape a({P(0, 0), P(5, 5)});
    TestPolyShape other({P(9, 9)});
    // A vertex of -1 on either side means there is nothing to follow, and the call returns without
    // a drag.
    a.FollowLinkedVertex(&view, -1, &other, 0);
    a.FollowLinkedVertex(&view, 0, &other, -1);
    a.FollowLinkedVertex(&view, 7, &other, 0);   // no record for that handle
    EXPECT_EQ(a.m_completedDrags, 0);
    // Code 0 ties the datum to vertex 0, so it has to move along when that vertex does.
    a.SetDatumCode(0);
    a.FollowLinkedVertex(&view, 0, &other, 0);
    EXPECT_EQ(a.m_points[0], P(9, 9));
    EXPECT_EQ(a.GetDatum(), P(9, 9));   // the datum follows its vertex
    // One repaint in total, so the three refused calls above asked for none.
    EXPECT_EQ(view.InvalidationsOf(&a), 1);

    CVQShape base;   // the base tracks nothing
    base.FollowLinkedVertex(&view, 0, &other, 0);
    EXPECT_EQ(view.InvalidationsOf(&base), 0);
}

TEST(VQShapeLinks, LinkHelpersWorkOnTheGivenList)
{
    TestPolyShape a({P(0, 0)});
    TestPolyShape b({P(0, 0)});
    TestPolyShape c({P(0, 0)});
    CLinkVertexList links;
    links.AddTail(new CLinkVertex(1, &a, 0));
    links.AddTail(new CLinkVertex(1, &b, 0));
    CVQShape* partner = nullptr;
    // The partner is the other shape in the group of the given vertex.
    EXPECT_TRUE(b.FindLink(links, 0, &partner));
    EXPECT_EQ(partner, &a);
    // The links that named b now name c, with group and vertex kept.
    c.ReplaceInLinks(links, &b);
    // Vertex -1 asks for a link at any vertex, and the partner may be null when it is not wanted.
    EXPECT_FALSE(b.FindLink(links, -1, nullptr));
    EXPECT_TRUE(c.FindLink(links, -1, nullptr));
    c.m_locked = 1;
    EXPECT_TRUE(a.RemoveLinks(links));
    // Removing a's link leaves c alone in the group, and a group of one links nothing, so c's link
    // goes too, even though c is locked.
    EXPECT_TRUE(links.IsEmpty());
}

} // namespace
