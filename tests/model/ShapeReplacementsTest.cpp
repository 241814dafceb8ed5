// Links through real shapes (a ring moves each once, a locked shape stops
// the move) and the committing of shape replacements.

#include "kernel/KernelPrinters.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexContext.h"
#include "model/LinkVertexList.h"
#include "model/ShapeReplacements.h"
#include "model/TestShapes.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "platform/Exceptions.h"
#include "support/ScriptedShapeView.h"

#include <gtest/gtest.h>

namespace {

// Vertices 0 and 2 both lie on x = 100, where the tests can attach lines, and vertex 1 at (150,
// 50) stays free of links. The points are set one by one, so the extents are refreshed once at the
// end.
std::unique_ptr<CVQPolygonShape> Triangle()
{
    auto poly = std::make_unique<CVQPolygonShape>(CVQPolygonShape::kPolygon, 3, true);
    poly->SetShapePoint(0, P(100, 0));
    poly->SetShapePoint(1, P(150, 50));
    poly->SetShapePoint(2, P(100, 100));
    poly->UpdateExtents();
    return poly;
}

TEST(LinkedShapes, ARingOfLinesAndAPolygonMovesEachOnce)
{
    // a's end 1 is b's vertex 0, b's vertex 2 is c's start, c's end is a's start.
    CVQLineShape a(P(0, 0), P(100, 0), 0);
    auto b = Triangle();
    CVQLineShape c(P(100, 100), P(0, 0), 0);
    CLinkVertexList links;
    // Two entries with the same number make one link, naming a shape and a vertex on each side;
    // the three numbers close the ring from a through b and c back to a.
    links.AddTail(new CLinkVertex(1, &a, 1));
    links.AddTail(new CLinkVertex(1, b.get(), 0));
    links.AddTail(new CLinkVertex(2, b.get(), 2));
    links.AddTail(new CLinkVertex(2, &c, 0));
    links.AddTail(new CLinkVertex(3, &c, 1));
    links.AddTail(new CLinkVertex(3, &a, 0));

    // The move comes before the propagation, which carries a's end, now at (100, -10), to b's
    // vertex 0. Collecting a first marks it as already moved when the ring leads back to it.
    a.MoveBy(P(0, -10));
    ScriptedShapeView view;
    CLinkVertexContext context(&links, &view);
    a.CollectShapes(context.m_shapes);
    a.PropagateLinks(context);

    EXPECT_EQ(b->GetShapePoint(0), P(100, -10));
    EXPECT_EQ(b->GetShapePoint(2), P(100, 100));   // b's own other vertices stay
    // c starts at b's vertex 2, which did not move, so its start stays put although c is still
    // visited and collected.
    EXPECT_EQ(c.GetShapePoint(0), P(100, 100));
    // a moved first and is not moved back by c.
    EXPECT_EQ(a.GetShapePoint(0), P(0, -10));
    EXPECT_EQ(context.m_shapes, (std::vector<CVQShape*>{&a, b.get(), &c}));
}

TEST(LinkedShapes, ALockedLinkedShapeStopsTheMove)
{
    CVQLineShape a(P(0, 0), P(100, 0), 0);
    auto b = Triangle();
    b->m_locked = 1;
    CLinkVertexList links;
    links.AddTail(new CLinkVertex(1, &a, 1));
    links.AddTail(new CLinkVertex(1, b.get(), 0));
    a.MoveBy(P(0, -10));
    ScriptedShapeView view;
    CLinkVertexContext context(&links, &view);
    a.CollectShapes(context.m_shapes);
    // a has already moved when the exception comes; b's linked vertex must still be at (100, 0),
    // not (100, -10).
    EXPECT_THROW(a.PropagateLinks(context), CUserException);
    EXPECT_EQ(b->GetShapePoint(0), P(100, 0));
}

// Counts its destruction.
class Counted : public TestPolyShape {
public:
    // The counter is held by reference and must outlive the shape, as the destructor writes to it.
    explicit Counted(int& destroyed) : TestPolyShape({P(0, 0), P(1, 1)}), m_destroyed(destroyed) {}
    ~Counted() override { ++m_destroyed; }
    int& m_destroyed;
};

TEST(ShapeReplacements, CommitRenamesLinksAndFreesReplacedShapes)
{
    int destroyed = 0;
    TestPolyShape old({P(0, 0), P(10, 0)});
    TestPolyShape replacement({P(0, 0), P(10, 0)});
    TestPolyShape partner({P(10, 0)});
    // On the heap because the commit deletes it; the other shapes live on the stack and are only
    // renamed in links.
    auto* inGroup = new Counted(destroyed);
    CLinkVertexList links;
    links.AddTail(new CLinkVertex(1, &old, 1));
    links.AddTail(new CLinkVertex(1, &partner, 0));
    links.AddTail(new CLinkVertex(2, inGroup, 0));
    links.AddTail(new CLinkVertex(2, &partner, 0));

    RecordShapeReplacement(&old, &partner);   // replaced by the next record
    RecordShapeReplacement(&old, &replacement);
    // Recording the same shape twice keeps one entry, so the commit deletes it once.
    RecordReplacedShape(inGroup);
    RecordReplacedShape(inGroup);
    EXPECT_EQ(PendingShapeReplacements(), 1);
    EXPECT_EQ(PendingReplacedShapes(), 1);

    CommitShapeReplacements(links);
    EXPECT_EQ(PendingShapeReplacements(), 0);
    EXPECT_EQ(PendingReplacedShapes(), 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(links.FindLinkOf(&old, -1));
    CVQShape* found = nullptr;
    // Link 1 joined old's vertex 1 to partner; the replacement takes over the same vertex index
    // and the same partner.
    EXPECT_TRUE(links.FindLinkOf(&replacement, 1, &found));
    EXPECT_EQ(found, &partner);
    // inGroup has been deleted by now, so its pointer is only compared and never followed.
    for (const CLinkVertex* link : links)
        EXPECT_NE(link->Shape(), static_cast<CVQShape*>(inGroup));
}

} // namespace
