// The extrude tools through the tracking loop of a real view: a band pulled
// off a straight edge of a polygon, closed or left open at its far end, on
// closed and open objects, along one segment or a clicked path; the first
// segment kept off the edge's direction; the vertex links following the
// old vertices; the presses that cannot start a band; undo.

#include "ToolTestSupport.h"

#include "ids/CommandIds.h"
#include "model/Edge.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexList.h"
#include "model/VQPolygonShape.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "tools/ExtrudeSketcher.h"
#include "undo/UndoHistory.h"
#include "view/SelectionOperations.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Drives the extrude tools with scripted mouse events and compares the resulting outlines, links,
// undo steps and document bytes with worked-out values. The fixture gives the document a default
// band width of 20 points, builds polygons and turns one of their edges into a press target. Move
// and release events must be in the script before Run starts, because the tool reads them while it
// tracks. Two tests go below the gesture, one calling the sketcher and the other the outline
// builder directly.
class ExtrudeTool : public ToolFixture {
public:
    void SetUp() override
    {
        ToolFixture::SetUp();
        ParallelAttr parallel = m_doc.DefaultParallel();
        // Centred on a path at x = 200, this width puts the sides of the band at 190 and 210, the
        // values the expected points use.
        parallel.m_width = Pt(20);
        parallel.m_alignment = 1;   // centred on the path
        parallel.m_endCaps = 3;
        m_doc.SetDefaultParallel(parallel);
    }
    CVQPolygonShape* AddPolygon(bool closed, std::initializer_list<LongPoint> points)
    {
        auto* p = new CVQPolygonShape(CVQPolygonShape::kPolygon, int(points.size()), closed);
        int i = 0;
        for (const LongPoint& q : points)
            p->SetShapePoint(i++, q);
        p->UpdateExtents();
        p->SetDatumCode(CVQShape::kDatumDefault);
        m_doc.AddShape(p);
        return p;
    }
    // The box from (100, 100) to (300, 200); edge 2 is its bottom, from
    // (300, 200) to (100, 200).
    CVQPolygonShape* AddBox() { return AddPolygon(true, {P(100, 100), P(300, 100), P(300, 200), P(100, 200)}); }
    // The target of a press on edge i of the object.
    ToolTarget TargetOn(CVQShape* shape, int edge)
    {
        // The fixture owns the edge because the target holds only a raw pointer to it. Another
        // call destroys the previous edge, so an earlier target must not be used after that.
        m_edge = shape->CreateEdge(edge);
        ToolTarget target;
        target.shape = shape;
        target.edge = m_edge.get();
        target.point = m_edge->m_start;
        target.parallelAttr = &m_doc.DefaultParallel();
        return target;
    }
    bool Drag(UINT tool, CVQShape* shape, int edge, double x0, double y0, double x1, double y1)
    {
        MoveTo(x1, y1);
        ReleaseAt(x1, y1);
        return Run(tool, x0, y0, TargetOn(shape, edge));
    }
    QByteArray DocBytes()
    {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        m_doc.Serialize(ar);
        // Closing flushes what the archive still buffers, so it has to come before the bytes are
        // detached from the file.
        ar.Close();
        return file.Detach();
    }
    static std::vector<LongPoint> Points(const CVQShape& s)
    {
        std::vector<LongPoint> v;
        for (int i = 0; i < s.GetNumShapePoints(); ++i)
            v.push_back(s.GetShapePoint(i));
        return v;
    }
    static std::vector<LongPoint> Sorted(std::vector<LongPoint> v)
    {
        std::sort(v.begin(), v.end(), [](const LongPoint& a, const LongPoint& b) {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        });
        return v;
    }

    std::unique_ptr<CEdge> m_edge;
};

}  // namespace

TEST_F(ExtrudeTool, PullsATabOffTheEdgeOfClosedAndOpenObjects)
{
    struct Row {
        const char* name;
        bool closedObject;
        int caps;
        std::vector<std::vector<LongPoint>> results;   // each result's points in order
        std::vector<bool> closed;
    };
    // With caps 3 or 2 the far end is joined, with 1 or 0 it stays open. An open band cuts the
    // outline at its foot: the closed box becomes one polyline of eight points, the polyline falls
    // into two of four points each. The path runs from y = 200 to 260 at x = 200.
    const Row rows[] = {
        {"closed box, band closed at its far end", true, 3,
         {{P(100, 100), P(300, 100), P(300, 200), P(210, 200), P(210, 260), P(190, 260), P(190, 200), P(100, 200)}},
         {true}},
        {"closed box, band left open", true, 1,
         {{P(190, 260), P(190, 200), P(100, 200), P(100, 100), P(300, 100), P(300, 200), P(210, 200), P(210, 260)}},
         {false}},
        {"polyline, band left open", false, 0,
         {{P(100, 100), P(100, 200), P(190, 200), P(190, 260)}, {P(210, 260), P(210, 200), P(300, 200), P(300, 100)}},
         {false, false}},
        {"polyline, band closed", false, 2,
         {{P(100, 100), P(100, 200), P(190, 200), P(190, 260), P(210, 260), P(210, 200), P(300, 200), P(300, 100)}},
         {false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemoveAll();
        ParallelAttr parallel = m_doc.DefaultParallel();
        parallel.m_endCaps = std::int16_t(row.caps);
        m_doc.SetDefaultParallel(parallel);
        CVQShape* shape;
        int edge;
        if (row.closedObject) {
            shape = AddBox();
            edge = 2;
        } else {
            // Its middle edge runs from (100, 200) to (300, 200).
            shape = AddPolygon(false, {P(100, 100), P(100, 200), P(300, 200), P(300, 100)});
            edge = 1;
        }
        // A width code set on the object lets the loop below see that each result inherits the
        // pen; it is set before the snapshot so that undo must bring it back too.
        shape->m_pen.m_widthCode = 6;
        const QByteArray before = DocBytes();
        ASSERT_TRUE(Drag(kToolExtrude, shape, edge, 200, 200, 200, 260));
        ASSERT_EQ(size_t(Layer().m_shapes.GetSize()), row.results.size());
        // The results take the old object's place, first one frontmost, and
        // are selected.
        std::vector<CVQShape*> made(Layer().m_shapes.begin(), Layer().m_shapes.end());
        // Sorting by the first point puts two pieces in the table's order, 100 before 210,
        // whatever their order in the layer.
        std::sort(made.begin(), made.end(), [](CVQShape* a, CVQShape* b) { return a->GetShapePoint(0).x < b->GetShapePoint(0).x; });
        for (size_t i = 0; i < made.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(dynamic_cast<CVQPolygonShape*>(made[i]));
            EXPECT_EQ(Points(*made[i]), row.results[i]);
            EXPECT_EQ(made[i]->IsClosed(), row.closed[i]);
            EXPECT_EQ(made[i]->GetPenModel().m_widthCode, 6);
            EXPECT_TRUE(m_view->Selecting().IsShapeSelected(made[i], false));
        }
        // The undo position lies just past the newest step, so the step made by the drag is one
        // below it; this has to be read before undoing.
        EXPECT_EQ(m_view->UndoHistory().GetUndoItem(m_view->UndoHistory().GetUndoPosition() - 1).m_actionStringId, kUndoExtrude);
        m_view->UndoHistory().UndoAction();
        EXPECT_EQ(DocBytes(), before);
    }
}

TEST_F(ExtrudeTool, VertexLinksStayOnTheirVertices)
{
    // Each vertex of the box is linked to the start of a small line; after
    // the extrusion every link must name the vertex at the same place.
    for (int caps : {3, 1}) {
        SCOPED_TRACE(caps);
        RemoveAll();
        ParallelAttr parallel = m_doc.DefaultParallel();
        parallel.m_endCaps = std::int16_t(caps);
        m_doc.SetDefaultParallel(parallel);
        CVQPolygonShape* box = AddBox();
        std::vector<LongPoint> corners = Points(*box);
        for (int v = 0; v < 4; ++v) {
            CVQLineShape* partner = NewLine(0, 0, 10, 10);
            partner->SetShapePoint(0, corners[size_t(v)]);
            partner->UpdateExtents();
            m_doc.AddShape(partner);
            // Both ends of a link share a key, here vertex plus one, so the loop below gets the
            // original corner back as key minus one. The index does move: with caps 1 the corner
            // (100, 100) goes from vertex 0 to vertex 3, with caps 3 (100, 200) goes from 3 to 7.
            Layer().m_links.AddTail(new CLinkVertex(v + 1, box, v));
            Layer().m_links.AddTail(new CLinkVertex(v + 1, partner, 0));
        }
        ASSERT_TRUE(Drag(kToolExtrude, box, 2, 200, 200, 200, 260));
        int checked = 0;
        for (const CLinkVertex* link : Layer().m_links) {
            CVQShape* s = link->Shape();
            ASSERT_TRUE(s);
            if (dynamic_cast<CVQLineShape*>(s))
                continue;
            ASSERT_LT(link->m_vertex, s->GetNumShapePoints());
            EXPECT_EQ(s->GetShapePoint(link->m_vertex), corners[size_t(link->m_key - 1)]) << "vertex " << link->m_key - 1;
            ++checked;
        }
        // Without the count, links that were dropped would let the loop pass unnoticed.
        EXPECT_EQ(checked, 4);
    }
}

TEST_F(ExtrudeTool, SeveralSegmentsFollowTheClickedPathWithMitredCorners)
{
    CVQPolygonShape* box = AddBox();
    // The events after the press at (200, 200): the release at (200, 260) ends the first segment,
    // the click at (260, 260) the second, and the double click finishes the path.
    MoveTo(200, 260);
    ReleaseAt(200, 260);
    MoveTo(260, 260);
    PressAt(260, 260);
    ReleaseAt(260, 260);
    const POINT c = ClientOf(260, 260);
    m_script.Add(TrackEvent::DoubleClicked(MK_LBUTTON, c.x, c.y), 10);
    ASSERT_TRUE(Run(kToolClosedExtrude, 200, 200, TargetOn(box, 2)));
    ASSERT_EQ(Layer().m_shapes.GetSize(), 1);
    const CVQShape& result = *Layer().m_shapes[0];
    EXPECT_TRUE(result.IsClosed());
    // With 10 points to each side, the corner at (200, 260) is mitred to (210, 250) inside and
    // (190, 270) outside.
    const std::vector<LongPoint> expected = {P(100, 100), P(300, 100), P(300, 200), P(210, 200), P(210, 250),
                                             P(260, 250), P(260, 270), P(190, 270), P(190, 200), P(100, 200)};
    EXPECT_EQ(Sorted(Points(result)), Sorted(expected));
    // The box has 20000, the upright arm 20 by 70 and the sideways arm beyond it 50 by 20. The
    // area also catches a wrong vertex order, which the sorted comparison cannot see.
    EXPECT_NEAR(double(result.GetArea(ScalePair{1, 1})), 20000 + 1400 + 1000, 1);
}

TEST_F(ExtrudeTool, TheFirstSegmentKeepsOffTheEdgesDirection)
{
    CVQPolygonShape* box = AddBox();
    std::unique_ptr<CEdge> edge = box->CreateEdge(2);
    struct Row {
        const char* name;
        bool alt;
        LongPoint pointer;
        double angle;   // expected degrees between the segment and the edge's line
    };
    // The press is 100 points from either end of the edge and the band is 10 wide on each side. At
    // an angle with sine 10/100, about 5.74 degrees, a side of the band meets the edge's line
    // exactly at its end. The pointer at (290, 205) makes only about 3.2 degrees and is pushed up
    // to that.
    const double limit = std::asin(10.0 / 100.0) * 180.0 / 3.14159265358979;
    const Row rows[] = {
        {"almost along the edge: pushed to the limit", false, P(290, 205), limit},
        {"almost along the edge the other way", false, P(110, 195), limit},
        {"steep enough: kept", false, P(230, 260), std::atan2(60.0, 30.0) * 180.0 / 3.14159265358979},
        {"with Alt: perpendicular", true, P(290, 205), 90},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CExtrudeSketcher tool(m_doc.DefaultParallel(), false, edge->m_start, edge->m_end, box);
        tool.m_pView = m_view.get();
        std::unique_ptr<CDC> dc = m_view->Services().GetFeedbackDC();
        tool.Begin(dc.get(), P(200, 200));
        EXPECT_NEAR(tool.m_tiltLimit / 65536.0, limit, 1e-4);
        KeyState().SetDown(VK_MENU, row.alt);
        tool.Update(row.pointer);
        KeyState().SetDown(VK_MENU, false);
        const LongPoint v = tool.m_points[1] - tool.m_points[0];
        const double angle = std::atan2(std::abs(double(v.y)), std::abs(double(v.x))) * 180.0 / 3.14159265358979;
        EXPECT_NEAR(angle, row.angle, 0.01);
        EXPECT_EQ(tool.m_points[0], P(200, 200));
        tool.Cancel(dc.get(), row.pointer);
    }
}

TEST_F(ExtrudeTool, ABandThatCannotStartChangesNothing)
{
    // No width, a press at an end of the edge, a drag too short: the tool
    // ends without a change and without an undo step.
    struct Row {
        const char* name;
        Fixed width;
        double x0, y0, x1, y1;
    };
    // The press at (300, 200) is the start of edge 2, where a centred band would reach 10 points
    // past the edge.
    const Row rows[] = {
        {"no width", 0, 200, 200, 200, 260},
        {"the foot at the edge's end", Pt(20), 300, 200, 300, 260},
        {"a drag shorter than the minimum", Pt(20), 200, 200, 200, 201},
        {"no drag at all", Pt(20), 200, 200, 200, 200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemoveAll();
        ParallelAttr parallel = m_doc.DefaultParallel();
        parallel.m_width = row.width;
        m_doc.SetDefaultParallel(parallel);
        CVQPolygonShape* box = AddBox();
        const QByteArray before = DocBytes();
        const int undo = m_view->UndoHistory().GetUndoPosition();
        // A script of its own: a refused band ends at its first event and
        // leaves the rest of the gesture unread.
        ScriptedTrackSource script{m_clock};
        m_view->m_pScript = &script;
        const POINT to = ClientOf(row.x1, row.y1);
        script.Add(TrackEvent::Move(to.x, to.y, MK_LBUTTON), 10);
        script.Add(TrackEvent::Release(MK_LBUTTON, to.x, to.y), 10);
        EXPECT_FALSE(Run(kToolExtrude, row.x0, row.y0, TargetOn(box, 2)));
        // The view must stop pointing at the local script before it goes out of scope.
        m_view->m_pScript = &m_script;
        EXPECT_EQ(DocBytes(), before);
        EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), undo);
    }
}

TEST_F(ExtrudeTool, NoEdgeStartingAtTheGivenPointBuildsNothing)
{
    CVQPolygonShape* box = AddBox();
    std::vector<std::unique_ptr<CVQShape>> results;
    int e = 0;
    const std::vector<LongPoint> path = {P(200, 200), P(200, 260)};
    // (250, 200) lies on edge 2 but no edge starts there, so the search fails and the index, 0
    // before the call, comes back as -1.
    EXPECT_FALSE(BuildExtrudedOutline(*box, P(250, 200), P(100, 200), m_doc.DefaultParallel(), path, results, e));
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(e, -1);
    EXPECT_TRUE(BuildExtrudedOutline(*box, P(300, 200), P(100, 200), m_doc.DefaultParallel(), path, results, e));
    EXPECT_EQ(e, 2);
}
