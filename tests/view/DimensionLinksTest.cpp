// Dimensions in a drawing: the links the view makes to what they measure,
// dimensions following their objects when those move, stretch, turn or go,
// undo and redo of all that, and dimensions through the clipboard and the
// drawing's archive.

#include "ViewTestSupport.h"

#include "dims/VQAngularDim.h"
#include "dims/VQCenterDim.h"
#include "dims/VQDimLine.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "model/Edge.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexList.h"
#include "model/VQCircle.h"
#include "model/VQDimStr.h"
#include "model/VQEllipse.h"
#include "model/VQLineShape.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "undo/UndoHistory.h"
#include "view/ClipboardOperations.h"
#include "view/SelectionOperations.h"

#include <cmath>
#include <functional>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMove = 517;

LongPoint Pos(double x, double y)
{
    return LongPoint{Pt(x), Pt(y)};
}

// The archived bytes stand for the drawing's whole state, so two equal results mean an Undo, a
// Redo or a reload brought everything stored back. The archive is closed before the bytes are
// taken, because a CArchive may still hold buffered output until then.
QByteArray Saved(CSolvaneDoc& doc)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    doc.Serialize(ar);
    ar.Close();
    return file.Detach();
}

// Goes through the active layer in list order and returns the first object that casts to T, so an
// object of a class derived from T matches too; null if there is none. Tests use it after Undo, a
// load or a paste, when they need the object now in the drawing rather than a pointer they took
// earlier.
template <class T>
T* FindFirst(CSolvaneDoc& doc)
{
    for (CVQShape* shape : doc.GetActiveLayer()->m_shapes)
        if (auto* found = dynamic_cast<T*>(shape))
            return found;
    return nullptr;
}

// The links of the layer as (key, object, vertex).
struct LinkRecord {
    // Links that belong together share one key. Ties by vertex or to a whole object have a
    // positive key, ties to an edge a negative one.
    std::int32_t key;
    const CVQShape* shape;
    // The index of the tied point, or -3 when the link is to the object as a whole.
    std::int32_t vertex;
    // Lets EXPECT_EQ compare whole lists of records. Shapes are compared by address, so an equal
    // copy of an object does not match.
    friend bool operator==(const LinkRecord&, const LinkRecord&) = default;
};

// Keeps the order of the layer's list, since the tests also check which link of a group comes
// first.
std::vector<LinkRecord> Links(CSolvaneDoc& doc)
{
    std::vector<LinkRecord> out;
    for (const CLinkVertex* link : doc.GetActiveLayer()->m_links)
        out.push_back({link->m_key, link->Shape(), link->m_vertex});
    return out;
}

// Builds measured objects and dimensions straight into the active layer, with no tool or mouse
// involved. The drawing takes each shape added, so the returned pointers are borrowed and must not
// be deleted by a test.
class DimensionLinks : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        MakeInchDrawing(m_doc, 2, 2);
        Show(600, 400);
    }
    CLayer* Layer() { return m_doc.GetActiveLayer(); }

    CVQLineShape* AddLine(const LongPoint& a, const LongPoint& b)
    {
        auto* line = new CVQLineShape(a, b, 0);
        line->UpdateExtents();
        line->SetDatumCode(CVQShape::kDatumDefault);
        m_doc.AddShape(line);
        return line;
    }
    // As the tools finish a dimension: its geometry and text, its datum, and
    // the drawing takes it.
    template <class T>
    T* AddDimension(T* dim)
    {
        // The caller must have set the dimension's geometry by now, because the text is measured
        // from it.
        dim->ApplyDimFormat(m_view->Services().GetMapper());
        dim->UpdateMeasureText(*m_view);
        dim->SetDatumCode(CVQShape::kDatumDefault);
        m_doc.AddShape(dim);
        return dim;
    }
    // A horizontal dimension over the line's two ends, tied to them by vertex links.
    CVQLineDim* AddLineDimension(CVQLineShape* line, double textY)
    {
        auto* dim = new CVQLineDim(m_doc.DefaultDimStandard(), m_doc.DefaultDimFormats()[0], 6, 6, CVQLineDim::kHorizontal, 0);
        dim->m_geometry.m_p0 = line->m_ends[0];
        dim->m_geometry.m_anchor2 = line->m_ends[1];
        // One point is 65536 units, so dividing the sum of the two x values by 131072 both halves
        // it and turns it back into points: ends at 100 and 300 put the text at 200.
        dim->m_geometry.m_location = Pos((line->m_ends[0].x + line->m_ends[1].x) / 131072.0, textY);
        AddDimension(dim);
        // Each end gets a key of its own, shared by one link for the dimension and one for the
        // line. A dimension made here therefore adds four links to the layer.
        for (int end = 0; end < 2; ++end) {
            const std::int32_t key = ++Layer()->m_lastLinkKey;
            Layer()->m_links.AddTail(new CLinkVertex(key, dim, end));
            Layer()->m_links.AddTail(new CLinkVertex(key, line, end));
        }
        return dim;
    }
    CVQCircle* AddCircle(const LongPoint& centre, double radius)
    {
        // Point 0 is the centre and point 1 lies on the rim, straight to the right of the centre;
        // the distance between them is the radius.
        auto* circle = new CVQCircle(CVQCircle::kCentreRadius);
        circle->SetShapePoint(0, centre);
        circle->SetShapePoint(1, centre + Pos(radius, 0));
        circle->UpdateExtents();
        circle->SetDatumCode(CVQShape::kDatumDefault);
        m_doc.AddShape(circle);
        return circle;
    }
    CVQRadialDim* AddDiameter(CVQShape* measured, const LongPoint& text)
    {
        const LongPoint radii = measured->GetRadii();
        auto* dim = new CVQRadialDim(m_doc.DefaultDimStandard(), m_doc.DefaultDimFormats()[1], 6, 6, CVQRadialDim::kDiameter,
                                     measured->GetRadialCenter(), radii.x, text);
        AddDimension(dim);
        // Ties the dimension to the object as a whole, which adds two links under one key, both
        // with vertex -3.
        m_view->Services().LinkDimensionToShape(measured, dim);
        return dim;
    }
    CVQEllipse* AddEllipse(const LongRect& box)
    {
        auto* ellipse = new CVQEllipse(CVQRectangle::kCornerDrawn);
        for (int i = 0; i < 4; ++i)
            ellipse->SetShapePoint(i, box.GetCorner(i));
        ellipse->UpdateExtents();
        ellipse->SetDatumCode(CVQShape::kDatumDefault);
        m_doc.AddShape(ellipse);
        return ellipse;
    }
    CVQCenterDim* AddCentreMark(CVQShape* measured)
    {
        // A centre mark shows no measured text, so this does not go through AddDimension: the
        // extents are updated where the others update their text.
        const LongPoint radii = measured->GetRadii();
        auto* mark = new CVQCenterDim(m_doc.DefaultDimStandard(), m_doc.DefaultDimFormats()[0], measured->GetRadialCenter(),
                                      radii.x, radii.y);
        mark->ApplyDimFormat(m_view->Services().GetMapper());
        mark->UpdateExtents();
        mark->SetDatumCode(CVQShape::kDatumDefault);
        m_doc.AddShape(mark);
        m_view->Services().LinkDimensionToShape(measured, mark);
        return mark;
    }
    // A perpendicular dimension from the edge's first end to a point, tied
    // to the edge.
    CVQLineDim* AddPerpendicular(CVQLineShape* reference, const LongPoint& other, const LongPoint& text)
    {
        // The measuring direction is the edge's own direction plus a quarter turn, brought back
        // into the normal range of angles. An edge running from (100, 100) to (300, 100) has
        // direction 0 and gives kAngle90.
        const Fixed angle =
            NormalizeFixedAngle(VectorToFixedAngle(reference->m_ends[1] - reference->m_ends[0]) + kAngle90);
        auto* dim = new CVQLineDim(m_doc.DefaultDimStandard(), m_doc.DefaultDimFormats()[0], 6, 6, CVQLineDim::kPerpendicular,
                                   angle);
        dim->m_geometry.m_p0 = reference->m_ends[0];
        dim->m_geometry.m_anchor2 = other;
        dim->m_geometry.m_location = text;
        AddDimension(dim);
        // The edge belongs to this function and is gone when it returns; the link call just
        // borrows it. Point 0 of the dimension, set above to the edge's first end, is the one
        // being tied.
        std::unique_ptr<CEdge> edge = reference->CreateEdge(0);
        m_view->Services().LinkDimensionToEdge(dim, 0, edge.get(), false);
        return dim;
    }
    // An angular dimension between two lines from a common end, each of
    // its points tied to the line it lies on.
    CVQAngularDim* AddAngular(CVQLineShape* first, CVQLineShape* second, const LongPoint& text)
    {
        // Both lines must start at the same point, because the vertex is taken from the first line
        // alone and their far ends become the two measured points.
        auto* dim = new CVQAngularDim(m_doc.DefaultDimStandard(), m_doc.DefaultDimFormats()[2], 6, 6, true);
        dim->m_geometry.m_vertex = first->m_ends[0];
        dim->m_geometry.m_p0 = first->m_ends[1];
        dim->m_geometry.m_point2 = second->m_ends[1];
        dim->m_geometry.m_location = text;
        AddDimension(dim);
        std::unique_ptr<CEdge> edge = first->CreateEdge(0);
        // Point 0 is tied to the first line and point 1 to the second. The vertex gets no link of
        // its own; it has to be found again from where the two lines meet.
        m_view->Services().LinkDimensionToEdge(dim, 0, edge.get(), false);
        edge = second->CreateEdge(0);
        m_view->Services().LinkDimensionToEdge(dim, 1, edge.get(), false);
        return dim;
    }
    // Moves the selection as a drag does, its links following.
    void MoveSelected(const LongPoint& offset)
    {
        // Moving the selection and letting the links follow are two separate steps, and without
        // the second the tied dimensions would stay behind. A failed ASSERT here leaves just this
        // helper, so the calling test goes on.
        m_view->Selecting().MoveSelectionBy(offset, false);
        ASSERT_TRUE(m_view->Selecting().PropagateSelectionLinks(true));
    }
    void Select(std::initializer_list<CVQShape*> shapes)
    {
        m_view->Selecting().ClearSelectionList();
        for (CVQShape* shape : shapes)
            m_view->Services().SelectShape(shape, true, true);
    }
};

// Checks the exact records that linking writes: their keys, their order and the vertex each one
// names. The key counter is read before the first link, so every expected key is given relative to
// it.
TEST_F(DimensionLinks, EdgeLinksNameTheEndThePointFollowsFirst)
{
    CVQLineShape* edgeLine = AddLine(Pos(100, 100), Pos(300, 100));
    auto* dim = new CVQLineDim(m_doc.DefaultDimStandard(), m_doc.DefaultDimFormats()[0], 6, 6, CVQLineDim::kPerpendicular, kAngle90);
    dim->m_geometry.m_p0 = Pos(300, 100);
    dim->m_geometry.m_anchor2 = Pos(200, 200);
    dim->m_geometry.m_location = Pos(350, 150);
    AddDimension(dim);
    const std::int32_t before = Layer()->m_lastLinkKey;
    std::unique_ptr<CEdge> edge = edgeLine->CreateEdge(0);

    // The dimension's point lies on the edge's second end: that end first.
    m_view->Services().LinkDimensionToEdge(dim, 0, edge.get(), false);
    // The counter goes up by one as for any tie, but an edge group stores the number negated: with
    // a counter of 0 before, the key is -1.
    const std::int32_t key = -(before + 1);
    EXPECT_EQ(Layer()->m_lastLinkKey, before + 1);
    // The dimension's link leads, then the end its point lies on, which is end 1 at (300, 100),
    // then the other end.
    EXPECT_EQ(Links(m_doc), (std::vector<LinkRecord>{{key, dim, 0}, {key, edgeLine, 1}, {key, edgeLine, 0}}));
    // Naming the other end, with the point on it, gives the same group.
    Layer()->m_links.DeleteAll();
    m_view->Services().LinkDimensionToEdge(dim, 0, edge.get(), true);
    // Deleting the links does not turn the counter back, so the second group gets the next number,
    // one further below zero.
    EXPECT_EQ(Links(m_doc), (std::vector<LinkRecord>{{key - 1, dim, 0}, {key - 1, edgeLine, 1}, {key - 1, edgeLine, 0}}));

    // An edge that no object of the layer has links nothing.
    Layer()->m_links.DeleteAll();
    const CEdge stray(Pos(0, 0), Pos(5, 5), CEdge::kStraight);
    m_view->Services().LinkDimensionToEdge(dim, 0, &stray, false);
    EXPECT_TRUE(Links(m_doc).empty());
    // The refused link used up no key either.
    EXPECT_EQ(Layer()->m_lastLinkKey, before + 2);

    // A whole object: a positive key, the object first.
    CVQCircle* circle = AddCircle(Pos(400, 400), 30);
    CVQRadialDim* diameter = AddDiameter(circle, Pos(500, 400));
    // Unlike an edge group, this one starts with the measured object and the dimension follows.
    EXPECT_EQ(Links(m_doc), (std::vector<LinkRecord>{{before + 3, circle, -3}, {before + 3, diameter, -3}}));
}

// ---- following ----------------------------------------------------------------------------

struct Measured {
    // Borrowed pointers to the objects the drawing holds, without their dimensions, so a change
    // can reach the dimensions just through the links.
    CVQLineShape* line;
    CVQCircle* circle;
    CVQEllipse* ellipse;
    CVQLineShape* reference;
    // The two legs of the angle, which start at a common point.
    CVQLineShape* sides[2];
};

struct FollowCase {
    // Becomes the last part of the test's name, so it must be unique and made of characters
    // GoogleTest accepts there.
    const char* name;
    // Changes the measured objects.
    std::function<void(CSolvaneView&, const Measured&)> change;
};

class DimensionsFollow : public DimensionLinks, public ::testing::WithParamInterface<FollowCase> {};

// Every kind of dimension on its object; the objects change, the dimensions
// are checked against them, then Undo and Redo.
TEST_P(DimensionsFollow, TheirObjectsAndUndoRestoresThem)
{
    CVQLineShape* line = AddLine(Pos(100, 100), Pos(300, 100));
    CVQLineDim* linear = AddLineDimension(line, 60);
    CVQCircle* circle = AddCircle(Pos(200, 300), 50);
    CVQRadialDim* diameter = AddDiameter(circle, Pos(300, 300));
    CVQEllipse* ellipse = AddEllipse({Pt(400), Pt(100), Pt(500), Pt(160)});
    CVQCenterDim* mark = AddCentreMark(ellipse);
    CVQLineShape* reference = AddLine(Pos(400, 300), Pos(400, 400));
    CVQLineDim* perpendicular = AddPerpendicular(reference, Pos(500, 350), Pos(450, 250));
    CVQLineShape* first = AddLine(Pos(100, 500), Pos(200, 500));
    CVQLineShape* second = AddLine(Pos(100, 500), Pos(100, 400));
    CVQAngularDim* angular = AddAngular(first, second, Pos(150, 450));
    const QByteArray before = Saved(m_doc);

    // The undo step is opened before the change, so that it holds the state whose bytes were just
    // saved.
    m_view->UndoHistory().PushUndo(kMove);
    GetParam().change(*m_view, Measured{line, circle, ellipse, reference, {first, second}});
    // The linear dimension's anchors sit on the line's ends.
    EXPECT_EQ(linear->m_geometry.m_p0, line->m_ends[0]);
    EXPECT_EQ(linear->m_geometry.m_anchor2, line->m_ends[1]);
    // The diameter has the circle's centre and radius.
    EXPECT_EQ(diameter->m_geometry.m_p0, circle->GetRadialCenter());
    EXPECT_EQ(diameter->m_geometry.m_radius, circle->GetRadii().x);
    // The centre mark takes the ellipse's centre, radii and rotation.
    EXPECT_EQ(mark->m_centre, ellipse->GetRadialCenter());
    EXPECT_EQ(mark->m_rx, ellipse->GetRadii().x);
    EXPECT_EQ(mark->m_ry, ellipse->GetRadii().y);
    EXPECT_EQ(mark->m_rotation, ellipse->m_rotation);
    // The perpendicular dimension stays square to its edge, anchored on it.
    EXPECT_EQ(perpendicular->m_angle,
              NormalizeFixedAngle(VectorToFixedAngle(reference->m_ends[1] - reference->m_ends[0]) + kAngle90));
    // The anchor was placed on the edge's first end when it was linked, so that is the end it must
    // still sit on.
    EXPECT_EQ(perpendicular->m_geometry.m_p0, reference->m_ends[0]);
    // The angular dimension's points on its lines, its vertex where they meet.
    EXPECT_EQ(angular->m_geometry.m_p0, first->m_ends[1]);
    EXPECT_EQ(angular->m_geometry.m_point2, second->m_ends[1]);
    LongPoint vertex;
    ASSERT_TRUE(IntersectLines(first->m_ends[0], first->m_ends[1], second->m_ends[0], second->m_ends[1], vertex));
    // The vertex is calculated as an intersection instead of being copied from an end, so rounding
    // is allowed for: 16 units are about 0.00024 of a point.
    EXPECT_NEAR(angular->m_geometry.m_vertex.x, vertex.x, 16);
    EXPECT_NEAR(angular->m_geometry.m_vertex.y, vertex.y, 16);
    // The legs start out at right angles, and none of the changes alters the angle between them:
    // Move and Turn treat both legs alike, and Stretch leaves them alone.
    EXPECT_NEAR(angular->GetMeasuredAngle(), kAngle90, 16);
    const QByteArray after = Saved(m_doc);
    // Shows that the change really altered the drawing; otherwise the Undo check below would pass
    // without proving anything.
    EXPECT_NE(after, before);

    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(Saved(m_doc), before);
    // The restored dimensions are whole objects with their labels.
    auto* restored = FindFirst<CVQLineDim>(m_doc);
    ASSERT_NE(restored, nullptr);
    ASSERT_NE(restored->GetDimStr(), nullptr);
    // The label's pointer back to its dimension must lead to the restored object. Comparing the
    // saved bytes would not show a wrong address.
    EXPECT_EQ(restored->GetDimStr()->m_pOwner, restored);
    m_view->UndoHistory().RedoAction();
    EXPECT_EQ(Saved(m_doc), after);
}

// Selects the measured objects but not their dimensions, moves them in one go and lets the links
// follow once for the whole selection.
void MoveAll(CSolvaneView& view, const Measured& m)
{
    view.Selecting().ClearSelectionList();
    for (CVQShape* shape : std::initializer_list<CVQShape*>{m.line, m.circle, m.ellipse, m.reference, m.sides[0],
                                                            m.sides[1]})
        view.Services().SelectShape(shape, true, true);
    view.Selecting().MoveSelectionBy(Pos(30, 20), false);
    ASSERT_TRUE(view.Selecting().PropagateSelectionLinks(true));
}

// The line's end and the circle's rim dragged as a handle drag writes them back.
void Stretch(CSolvaneView& view, const Measured& m)
{
    // The line's second end goes from (300, 100) to (340, 130). The circle's rim point goes from
    // (250, 300) to (270, 300), which makes the radius 70 instead of 50.
    const std::tuple<CVQShape*, int, LongPoint> drags[] = {{m.line, 1, Pos(340, 130)}, {m.circle, 1, Pos(270, 300)}};
    for (const auto& [shape, handle, to] : drags) {
        std::unique_ptr<CTrackContext> track = shape->CreateTrackContext(handle, nullptr, view.Services().GetMapper());
        ASSERT_TRUE(track);
        track->m_pView = &view;
        shape->TrackMove(to.x, to.y, *track);
        shape->TrackComplete(*track);
        // The links follow after TrackComplete, when the shape has its new points; before that the
        // dimension would be fitted to the old ones.
        ASSERT_TRUE(view.Selecting().PropagateShapeLinks(shape));
    }
}

void TurnAll(CSolvaneView& view, const Measured& m)
{
    for (CVQShape* shape : std::initializer_list<CVQShape*>{m.line, m.circle, m.ellipse, m.reference, m.sides[0],
                                                            m.sides[1]}) {
        // Pt(30) is an angle here, not a length. All objects turn about the same pivot, so they
        // keep their places relative to each other. The links follow after each object, so between
        // the two legs the angular dimension has one turned leg and one unturned; it is right
        // again once the second has turned.
        shape->Rotate(Pt(30), CVQShape::kPivotPoint, Pos(250, 250));
        ASSERT_TRUE(view.Selecting().PropagateShapeLinks(shape));
    }
}

const FollowCase kFollowCases[] = {
    {"Move", MoveAll},
    {"Stretch", Stretch},
    {"Turn", TurnAll},
};

INSTANTIATE_TEST_SUITE_P(Changes, DimensionsFollow, ::testing::ValuesIn(kFollowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DimensionLinks, DeletingTheObjectLeavesAFreeDimension)
{
    CVQLineShape* line = AddLine(Pos(100, 100), Pos(300, 100));
    CVQLineDim* linear = AddLineDimension(line, 60);
    CVQCircle* circle = AddCircle(Pos(200, 300), 50);
    CVQRadialDim* diameter = AddDiameter(circle, Pos(300, 300));
    // A copy of the geometry, to compare with after the measured line is gone.
    const LineDimGeometry kept = linear->m_geometry;
    const QByteArray before = Saved(m_doc);
    // Four links for the linear dimension, two at each end, and two for the diameter.
    ASSERT_EQ(Layer()->m_links.GetCount(), 6u);

    m_view->UndoHistory().PushUndo(506);
    Select({line, circle});
    m_view->Selecting().DeleteSelection();
    // The two dimensions are what is left. Their own links went together with those of the deleted
    // objects, so no link is left without its partner.
    EXPECT_EQ(Layer()->m_shapes.GetSize(), 2);
    EXPECT_TRUE(Layer()->m_links.IsEmpty());
    EXPECT_EQ(linear->m_geometry.m_p0, kept.m_p0);
    EXPECT_EQ(linear->m_geometry.m_dimEnd, kept.m_dimEnd);
    // Free now: it moves on its own.
    Select({linear, diameter});
    MoveSelected(Pos(10, 0));
    EXPECT_EQ(linear->m_geometry.m_p0, kept.m_p0 + Pos(10, 0));

    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(Saved(m_doc), before);
    EXPECT_EQ(Layer()->m_links.GetCount(), 6u);
}

// Selected alone, a tied dimension stays where it is, yet following the links still reports
// success. Selected with its line, it moves by the offset once: the anchor ends 50 points further
// on, not 100 from moving itself and then following the line.
TEST_F(DimensionLinks, ATiedDimensionMovesOnlyWithItsObject)
{
    CVQLineShape* line = AddLine(Pos(100, 100), Pos(300, 100));
    CVQLineDim* linear = AddLineDimension(line, 60);
    const LongPoint anchor = linear->m_geometry.m_p0;
    Select({linear});
    MoveSelected(Pos(50, 50));
    EXPECT_EQ(linear->m_geometry.m_p0, anchor);
    EXPECT_EQ(line->m_ends[0], anchor);
    Select({linear, line});
    MoveSelected(Pos(50, 50));
    EXPECT_EQ(linear->m_geometry.m_p0, anchor + Pos(50, 50));
    EXPECT_EQ(line->m_ends[0], anchor + Pos(50, 50));
}

TEST_F(DimensionLinks, ABrokenApartDimensionLineKeepsItsTextStyleThroughUndo)
{
    // The line runs from right to left, so the rotation of 0 checked below shows that the text is
    // not turned upside down with it.
    auto* line = new CVQDimLine(Pos(300, 100), Pos(100, 100), CVQDimLine::kAbove);
    auto* label = new CVQDimStr(true, line);
    // The tie between line and label goes both ways: the label was given the line when it was
    // made, and here the line is given the label. Both are then added to the drawing as objects of
    // their own.
    line->SetAttachedLabel(label);
    label->SetShapePoint(0, Pos(200, 100));
    line->UpdateMeasureText(*m_view);
    line->UpdateExtents();
    m_doc.AddShape(line);
    m_doc.AddShape(label);
    EXPECT_EQ(label->m_rotation, 0);
    EXPECT_EQ(label->m_alignment, CVQDimStr::kAlignAbove);

    m_view->UndoHistory().PushUndo(kMove);
    // Nothing was changed since the step was opened; the point is that the line now comes from
    // what Undo stored, so a text style left out of that would show up here.
    m_view->UndoHistory().UndoAction();
    auto* restored = FindFirst<CVQDimLine>(m_doc);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->m_textStyle, CVQDimLine::kAbove);
    ASSERT_NE(restored->GetAttachedLabel(), nullptr);
    // Lengthened, its text stays above the line.
    restored->m_ends[0] = Pos(400, 100);
    restored->UpdateMeasureText(*m_view);
    EXPECT_EQ(restored->GetAttachedLabel()->m_alignment, CVQDimStr::kAlignAbove);
    // From (400, 100) to (100, 100) is 300 points, and 300 / 72 = 4.1667 inches.
    EXPECT_EQ(restored->GetAttachedLabel()->m_value, "4.17\"");
}

TEST_F(DimensionLinks, CopiedWithTheirObjectsDimensionsStayTied)
{
    CVQCircle* circle = AddCircle(Pos(200, 300), 50);
    CVQRadialDim* diameter = AddDiameter(circle, Pos(300, 300));
    CVQEllipse* ellipse = AddEllipse({Pt(400), Pt(100), Pt(500), Pt(160)});
    CVQCenterDim* mark = AddCentreMark(ellipse);
    Select({circle, diameter, ellipse, mark});
    const QByteArray list = m_view->Clipboard().BuildShapeList(false);

    CSolvaneDoc target;
    MakeInchDrawing(target, 2, 2);
    // Declared after its drawing, so it is destroyed first and does not outlive the document it
    // points to.
    CSolvaneView view(&target);
    view.resize(600, 400);
    view.OnInitialUpdate();
    const POINT at{300, 300};
    ASSERT_TRUE(view.Clipboard().PasteShapes(list, false, &at, false));
    CLayer* layer = target.GetActiveLayer();
    ASSERT_EQ(layer->m_shapes.GetSize(), 4);
    auto* pastedCircle = FindFirst<CVQCircle>(target);
    auto* pastedDiameter = FindFirst<CVQRadialDim>(target);
    auto* pastedEllipse = FindFirst<CVQEllipse>(target);
    auto* pastedMark = FindFirst<CVQCenterDim>(target);
    ASSERT_TRUE(pastedCircle && pastedDiameter && pastedEllipse && pastedMark);
    // Two ties to whole objects with two links each; the pasted links must join the copies to each
    // other and not to the originals.
    ASSERT_EQ(layer->m_links.GetCount(), 4u);
    CVQShape* partner = nullptr;
    ASSERT_TRUE(layer->m_links.FindLinkOf(pastedDiameter, -3, &partner));
    EXPECT_EQ(partner, pastedCircle);
    ASSERT_TRUE(layer->m_links.FindLinkOf(pastedMark, -3, &partner));
    EXPECT_EQ(partner, pastedEllipse);
    // The copies kept their texts and shapes.
    CString value, t1, t2;
    pastedDiameter->GetDimStr()->GetTexts(value, t1, t2);
    CString original;
    diameter->GetDimStr()->GetTexts(original, t1, t2);
    EXPECT_EQ(value, original);
    EXPECT_EQ(pastedDiameter->m_geometry.m_radius, diameter->m_geometry.m_radius);
    EXPECT_EQ(pastedMark->m_crossLength, mark->m_crossLength);

    // And follow their objects in the new drawing.
    view.Selecting().ClearSelectionList();
    view.Services().SelectShape(pastedCircle, false, true);
    // The two dimensions are left out of the selection, so they can reach their new places just by
    // following the links.
    view.Services().SelectShape(pastedEllipse, true, true);
    view.Selecting().MoveSelectionBy(Pos(15, 25), false);
    ASSERT_TRUE(view.Selecting().PropagateSelectionLinks(true));
    EXPECT_EQ(pastedDiameter->m_geometry.m_p0, pastedCircle->GetRadialCenter());
    EXPECT_EQ(pastedMark->m_centre, pastedEllipse->GetRadialCenter());
}

TEST_F(DimensionLinks, TheDrawingsArchiveKeepsEveryDimensionByteForByte)
{
    CVQLineShape* line = AddLine(Pos(100, 100), Pos(300, 100));
    AddLineDimension(line, 60);
    CVQCircle* circle = AddCircle(Pos(200, 300), 50);
    AddDiameter(circle, Pos(300, 300));
    AddCentreMark(AddEllipse({Pt(400), Pt(100), Pt(500), Pt(160)}));
    // Built without links, unlike the angular dimensions of the test above, so it adds nothing to
    // the link count checked at the end.
    auto* angular = new CVQAngularDim(m_doc.DefaultDimStandard(), m_doc.DefaultDimFormats()[2], 6, 6, true);
    angular->m_geometry.m_vertex = Pos(100, 500);
    angular->m_geometry.m_p0 = Pos(200, 500);
    angular->m_geometry.m_point2 = Pos(100, 400);
    angular->m_geometry.m_location = Pos(150, 450);
    AddDimension(angular);
    const QByteArray bytes = Saved(m_doc);

    CSolvaneDoc loaded;
    {
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        loaded.Serialize(ar);
        ar.Close();
    }
    EXPECT_EQ(Saved(loaded), bytes);
    auto* readAngular = FindFirst<CVQAngularDim>(loaded);
    ASSERT_NE(readAngular, nullptr);
    EXPECT_EQ(readAngular->m_geometry.m_vertex, Pos(100, 500));
    // The geometry points to a standard held inside its own dimension. After loading, that must be
    // the new object's standard and not an address belonging to the one that was saved.
    EXPECT_EQ(readAngular->m_geometry.m_pStandard, &readAngular->m_standard);
    ASSERT_NE(readAngular->GetDimStr(), nullptr);
    EXPECT_EQ(readAngular->GetDimStr()->m_pOwner, readAngular);
    // Four links from the linear dimension, two from the diameter and two from the centre mark.
    EXPECT_EQ(loaded.GetActiveLayer()->m_links.GetCount(), 8u);
}

TEST_F(DimensionLinks, TheRoundOffChoiceRoundsToTheGridOfTheLayer)
{
    CVQLineShape* line = AddLine(Pos(100, 100), Pos(300.7, 100));
    CVQLineDim* dim = AddLineDimension(line, 60);
    CString value, t1, t2;
    dim->GetDimStr()->GetTexts(value, t1, t2);
    // The line is 200.7 points long, and 200.7 / 72 = 2.7875 inches.
    EXPECT_EQ(value, "2.79\"");
    // The coarsest grid of the layer rounds 200.7 points to its step.
    std::vector<CString> choices;
    ASSERT_TRUE(m_doc.GetGridChoices(choices));
    // Choices are numbered from 1, so the size of the list is the number of its last entry.
    const short coarsest = short(choices.size());
    ScalePair step;
    m_doc.GetGridSpacing(coarsest, step);
    const double stepPoints = double(step.numerator) / step.denominator;
    // The step must be coarse enough for rounding to show in two decimals. With 9 points, 200.7
    // becomes 22 steps or 198 points, which reads 2.75 instead of 2.79.
    ASSERT_GE(stepPoints, 9.0);
    dim->m_format.m_roundOff = coarsest;
    dim->UpdateMeasureText(*m_view);
    dim->GetDimStr()->GetTexts(value, t1, t2);
    CString expected;
    // The same rounding done by hand: to the nearest whole number of steps, back to points, then
    // to inches.
    expected.Format("%.2f\"", std::floor(200.7 / stepPoints + 0.5) * stepPoints / 72.0);
    EXPECT_EQ(value, expected);
    EXPECT_NE(value, "2.79\"");
    // Limits are never rounded.
    dim->m_format.m_toleranceKind = DimFormat::kToleranceLimits;
    // With both tolerances zero the limit equals the plain length, so 2.79 in the first tolerance
    // text shows that the round-off, still set in the format, was not applied.
    dim->m_format.m_tolerance1 = 0;
    dim->m_format.m_tolerance2 = 0;
    dim->UpdateMeasureText(*m_view);
    dim->GetDimStr()->GetTexts(value, t1, t2);
    EXPECT_EQ(t1, "2.79\"");
}

} // namespace
