// The layers' spatial index against the plain walk of a layer: on random
// drawings of every outline kind (groups and kinds the index keeps on its
// always-searched list among them), a click picks the same object, the
// click-again cycle runs through the same objects, snapping finds the same
// point and painting gives the same pixels, at several zooms; and still
// after objects are moved, turned, reshaped, added, removed and restacked,
// and after undo and redo put back earlier states.

#include "ViewTestSupport.h"

#include "model/PointSnap.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQCircle.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQParallelLine.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "model/VQShapeArray.h"
#include "ids/CommandIds.h"
#include "model/ShapeIndex.h"
#include "support/ScopedValue.h"
#include "undo/UndoHistory.h"
#include "view/SelectionOperations.h"

#include <climits>
#include <random>
#include <vector>

namespace {

constexpr int kMove = 517;

// Every array indexed, or none: the same calls answered by the index or by
// the walk of the array.
class IndexUse {
public:
    explicit IndexUse(bool on) : m_saved(CVQShapeArray::s_indexMinimum)
    {
        CVQShapeArray::s_indexMinimum = on ? 0 : INT_MAX;
    }
    ~IndexUse() { CVQShapeArray::s_indexMinimum = m_saved; }

private:
    int m_saved;
};

class SpatialIndex : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        MakeMetricDrawing(m_doc);
        Show(640, 480);
    }

    CLayer& Layer() { return *m_doc.GetActiveLayer(); }
    double Coord(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_random); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }
    // Near a point on the plane's edge, wrapped to the far side as the
    // model's arithmetic wraps.
    LongPoint Near(const LongPoint& at, double reach)
    {
        const auto wrapped = [](double fixed) { return Fixed(std::uint32_t(std::int64_t(fixed))); };
        const double x = at.x + Coord(-reach, reach) * 65536;
        return LongPoint{wrapped(x), wrapped(at.y + Coord(-reach, reach) * 65536)};
    }

    // An object of a random kind about the point, its pen, marks and fill
    // random too.
    CVQShape* MakeShape(const LongPoint& at, int depth = 0)
    {
        const double size = Coord(2, 50);
        auto corner = [&](double dx, double dy) {
            return LongPoint{Fixed(at.x + dx * size * 65536), Fixed(at.y + dy * size * 65536)};
        };
        CVQShape* shape = nullptr;
        switch (Int(0, depth < 2 ? 11 : 10)) {
        case 0:
        case 1:
            shape = new CVQLineShape(at, Near(at, size), 0);
            break;
        case 2: {
            static const std::int32_t kinds[] = {CVQPolygonShape::kPolygon, CVQPolygonShape::kFreehand,
                                                 CVQPolygonShape::kPolySpline, CVQPolygonShape::kFreeSpline};
            const int n = Int(3, 7);
            auto* polygon = new CVQPolygonShape(kinds[Int(0, 3)], n, Int(0, 1) == 1);
            for (int k = 0; k < n; ++k)
                polygon->SetShapePoint(k, Near(at, size));
            shape = polygon;
            break;
        }
        case 3: {
            auto* bezier = new CVQBezierShape(7);
            for (int k = 0; k < 7; ++k)
                bezier->SetShapePoint(k, Near(at, size));
            shape = bezier;
            break;
        }
        case 4:
        case 5: {
            auto* rect = Int(0, 2) == 0 ? new CVQEllipse(CVQRectangle::kCornerDrawn)
                         : Int(0, 1) ? new CVQRectangle(CVQRectangle::kCornerDrawn)
                                     : new CVQRndRectangle(1);
            const double w = Coord(0.2, 1.5), h = Coord(0.2, 1.5);
            rect->SetShapePoint(0, corner(0, 0));
            rect->SetShapePoint(1, corner(w, 0));
            rect->SetShapePoint(2, corner(w, h));
            rect->SetShapePoint(3, corner(0, h));
            if (auto* rounded = dynamic_cast<CVQRndRectangle*>(rect))
                rounded->m_radii = LongPoint{Fixed(size * 8000), Fixed(size * 6000)};
            shape = rect;
            break;
        }
        case 6: {
            auto* circle = new CVQCircle(CVQCircle::kCentreRadius);
            circle->SetShapePoint(0, at);
            circle->SetShapePoint(1, corner(Coord(0.1, 1), 0));
            shape = circle;
            break;
        }
        case 7: {
            auto* arc = new CVQArcShape(CVQArcShape::kRadial);
            arc->SetShapePoint(0, at);
            arc->SetShapePoint(1, corner(1, 0));
            arc->SetShapePoint(2, corner(Coord(-1, 1), Coord(-1, 1)));
            arc->m_direction = Int(0, 1) ? CVQArcShape::kClockwise : CVQArcShape::kCounterClockwise;
            shape = arc;
            break;
        }
        case 8: {
            auto* arc = new CVQArcShape(CVQArcShape::kThreePoint);
            const LongPoint a = at, b = corner(0.5, Coord(0.2, 0.6)), c = corner(1, 0);
            arc->SetShapePoint(0, a);
            arc->SetShapePoint(1, b);
            arc->SetShapePoint(2, c);
            arc->m_direction = CVQArcShape::ThreePointDirection(a, b, c);
            shape = arc;
            break;
        }
        case 9:
        case 10: {
            // A kind whose reach the index does not take from its points.
            ParallelAttr attr(kPaintColor);
            attr.m_alignment = std::int16_t(Int(0, 2));
            attr.m_width = Fixed(Coord(1, 12) * 65536);
            shape = new CVQParallelLine(at, Near(at, size), attr);
            break;
        }
        default: {
            std::vector<CVQShape*> members;
            for (int k = Int(2, 3); k > 0; --k)
                members.push_back(MakeShape(Near(at, size), depth + 1));
            auto* group = new CVQGroupShape(members);
            group->UpdateExtents();
            return group;
        }
        }
        PenModel pen = shape->GetPenModel();
        pen.m_kind = kPaintColor;
        pen.m_value = std::int32_t(RGB(Int(0, 255), Int(0, 255), Int(0, 255)));
        static const BYTE widths[] = {0, 1, 2, 3, 4, 6, 8, 12, 24, PenModel::kWidthHairline};
        pen.m_widthCode = widths[Int(0, 9)];
        if (Int(0, 3) == 0)
            pen.m_endMarks = BYTE(Int(1, 4) | (Int(0, 4) << 4));
        shape->CopyPenModelFrom(pen);
        if (shape->IsKindOf(RUNTIME_CLASS(CVQFillShape)) && Int(0, 2) == 0) {
            FillModel fill;
            fill.m_kind = kPaintColor;
            fill.m_value = std::int32_t(RGB(Int(0, 255), Int(0, 255), Int(0, 255)));
            shape->SetFillModel(fill);
        }
        shape->UpdateExtents();
        return shape;
    }

    LongPoint Anywhere() { return LongPoint{Fixed(Coord(-20, 640) * 65536), Fixed(Coord(-20, 810) * 65536)}; }

    void Fill(int count)
    {
        for (int i = 0; i < count; ++i)
            Layer().m_shapes.Add(MakeShape(Anywhere()));
    }

    // Device points to click: on or near objects' points, and anywhere.
    std::vector<POINT> ClickPoints(int count)
    {
        std::vector<POINT> points;
        const CVQShapeArray& shapes = Layer().m_shapes;
        for (int i = 0; i < count; ++i) {
            LongPoint at = Anywhere();
            if (i % 3 != 0 && !shapes.IsEmpty()) {
                const CVQShape* shape = shapes[Int(0, shapes.GetSize() - 1)];
                if (shape->GetNumShapePoints() > 0)
                    at = Near(shape->GetShapePoint(Int(0, shape->GetNumShapePoints() - 1)), 3);
            }
            POINT p;
            m_view->Services().GetMapper().LPtoDPPoint(p, at);
            points.push_back(p);
        }
        return points;
    }

    // What the clicks find: for each point the object picked, then the
    // click-again cycle behind it, plain and into groups.
    std::vector<const CVQShape*> Clicks(const std::vector<POINT>& points)
    {
        std::vector<const CVQShape*> found;
        const CMapper& mapper = m_view->Services().GetMapper();
        for (const POINT& p : points) {
            for (bool intoGroups : {false, true}) {
                CVQShape* shape = Layer().FindShapeAt(p, mapper, false, intoGroups, nullptr);
                found.push_back(shape);
                for (int k = 0; shape && !intoGroups && k < 3; ++k) {
                    shape = Layer().FindShapeAt(p, mapper, false, false, shape);
                    found.push_back(shape);
                }
            }
        }
        return found;
    }

    // Where snapping takes drawing points: to object points, then with each
    // snap key.
    std::vector<LongPoint> Snaps(const std::vector<POINT>& points)
    {
        std::vector<LongPoint> snapped;
        for (const POINT& d : points) {
            LongPoint p;
            m_view->Services().GetMapper().DPtoLPPoint(p, d);
            LongPoint q = p;
            snapped.push_back(m_view->SnapToObjectPoint(q) ? q : LongPoint{-1, -1});
            for (SnapKey key : {SnapKey::Centre, SnapKey::End, SnapKey::Middle}) {
                q = p;
                snapped.push_back(m_view->SnapToObjectFeature(q, int(key)) ? q : LongPoint{-1, -1});
            }
        }
        return snapped;
    }

    QImage Paint()
    {
        m_view->Invalidate();
        return Picture().copy();
    }

    void SetZoom(int level, int scrollX, int scrollY)
    {
        m_doc.SetZoomFactor(0.0);
        m_doc.SetZoomLevel(level);
        m_doc.UpdateAllViews(nullptr, kHintZoom);
        m_view->ScrollTo(scrollX, scrollY);
    }

    // The index answers as the walk does at three zooms.
    void ExpectSameAsWalk(const char* when)
    {
        SCOPED_TRACE(when);
        const struct {
            int level;
            int x, y;
        } zooms[] = {{0, 0, 0}, {2, 700, 1100}, {-1, 0, 0}};
        for (const auto& z : zooms) {
            SCOPED_TRACE(z.level);
            SetZoom(z.level, z.x, z.y);
            const std::vector<POINT> points = ClickPoints(150);
            std::vector<const CVQShape*> walked;
            std::vector<LongPoint> walkedSnaps;
            QImage walkedPicture;
            {
                IndexUse use(false);
                walked = Clicks(points);
                walkedSnaps = Snaps(points);
                walkedPicture = Paint();
            }
            IndexUse use(true);
            const std::vector<const CVQShape*> indexed = Clicks(points);
            ASSERT_EQ(indexed.size(), walked.size());
            int hits = 0;
            for (std::size_t i = 0; i < walked.size(); ++i) {
                EXPECT_EQ(indexed[i], walked[i]) << "click " << i;
                hits += walked[i] != nullptr;
            }
            // The clicks found objects, so the comparison means something.
            EXPECT_GT(hits, int(points.size()) / 4);
            const std::vector<LongPoint> indexedSnaps = Snaps(points);
            ASSERT_EQ(indexedSnaps.size(), walkedSnaps.size());
            int snaps = 0;
            for (std::size_t i = 0; i < walkedSnaps.size(); ++i) {
                EXPECT_EQ(indexedSnaps[i], walkedSnaps[i]) << "snap " << i;
                snaps += walkedSnaps[i].x != -1;
            }
            EXPECT_GT(snaps, int(points.size()) / 4);
            EXPECT_TRUE(Paint() == walkedPicture);
        }
    }

    // Edits of every kind that change where objects are, with the index in
    // use throughout so that it has to follow them.
    void Edit()
    {
        IndexUse use(true);
        // A query first: the index exists while the edits are made.
        Clicks(ClickPoints(5));
        CVQShapeArray& shapes = Layer().m_shapes;
        for (int i = 0; i < 60; ++i) {
            CVQShape* shape = shapes[Int(0, shapes.GetSize() - 1)];
            switch (Int(0, 6)) {
            case 0:   // a long way
                shape->MoveBy(LongPoint{Fixed(Coord(-300, 300) * 65536), Fixed(Coord(-300, 300) * 65536)});
                break;
            case 1:
                shape->MoveBy(LongPoint{Fixed(Coord(-5, 5) * 65536), Fixed(Coord(-5, 5) * 65536)});
                break;
            case 2:
                shape->Rotate(Fixed(Int(1, 359) * 65536), CVQShape::kPivotPoint, Anywhere());
                break;
            case 3:
                shape->Flip(Int(0, 1) == 1, nullptr);
                break;
            case 4:
                shape->Scale(ScalePair{Int(1, 3), Int(1, 3)}, 0.0);
                break;
            case 5:
                if (!IsGroupShape(*shape) && shape->GetNumShapePoints() > 0) {
                    shape->SetShapePoint(0, Anywhere());
                    shape->UpdateExtents();
                }
                break;
            default: {   // to the front
                const int at = shapes.Find(shape);
                shapes.RemoveAt(at);
                shapes.InsertAt(0, shape);
                break;
            }
            }
        }
        for (int i = 0; i < 30; ++i) {
            const int at = Int(0, shapes.GetSize() - 1);
            CVQShape* shape = shapes[at];
            shapes.RemoveAt(at);
            delete shape;
        }
        for (int i = 0; i < 40; ++i)
            shapes.InsertAt(Int(0, shapes.GetSize()), MakeShape(Anywhere()));
        for (int i = 0; i < 10; ++i)
            shapes.InsertAt(0, MakeShape(Anywhere()));
    }

    std::mt19937 m_random{20261214};
};

TEST_F(SpatialIndex, AnswersAsTheWalkOnRandomDrawings)
{
    Fill(700);
    ExpectSameAsWalk("as made");
    Edit();
    ExpectSameAsWalk("after edits");
}

TEST_F(SpatialIndex, FollowsUndoAndRedo)
{
    Fill(500);
    ExpectSameAsWalk("as made");
    m_view->UndoHistory().PushUndo(kMove);
    {
        IndexUse use(true);
        Clicks(ClickPoints(5));
        m_doc.OffsetAllShapes(LongPoint{Pt(37), Pt(-23)});
    }
    ExpectSameAsWalk("all moved");
    Edit();
    ExpectSameAsWalk("edited");
    m_view->UndoHistory().UndoAction();
    ExpectSameAsWalk("undone");
    m_view->UndoHistory().RedoAction();
    ExpectSameAsWalk("redone");
}

// A whole layer moved: nudges of everything, their undo and redo, and a move
// far enough that part of the drawing wraps past the plane's edge, then back.
// The index shifts its grid with the objects instead of filing each again,
// and clicks, snaps and painting answer as the walk, then after edits too.
TEST_F(SpatialIndex, FollowsALayerMovedWhole)
{
    const ScopedValue<std::size_t> shiftAlways(CShapeIndex::s_shiftMinimum, 1);
    // Pages reaching past the objects, so that the nudges right and down
    // keep the drawing inside them.
    m_doc.SetPageGrid(2, 2);
    Fill(700);
    const auto withIndex = [this](auto&& step) {
        IndexUse use(true);
        Clicks(ClickPoints(5));
        step();
    };
    withIndex([this] {
        m_view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        m_view->OnKeyDown(VK_RIGHT, false);
        m_view->OnKeyDown(VK_DOWN, false);
        m_view->OnKeyDown(VK_RIGHT, false);
    });
    ASSERT_EQ(m_view->UndoHistory().GetUndoPosition(), 3);
    ExpectSameAsWalk("nudged");
    withIndex([this] {
        m_view->UndoHistory().UndoAction();
        m_view->UndoHistory().UndoAction();
    });
    withIndex([this] { m_view->UndoHistory().RedoAction(); });
    ExpectSameAsWalk("undone and redone");
    const LongPoint far{Pt(31990.37), Pt(-5.11)};
    withIndex([&] { m_doc.OffsetAllShapes(far); });
    ExpectSameAsWalk("past the edge");
    withIndex([&] { m_doc.OffsetAllShapes(-far); });
    // The edits delete objects behind the selection's back.
    m_view->Selecting().ClearSelectionList();
    Edit();
    ExpectSameAsWalk("edited");
}

// Deleting many objects at once (one walk of the layer) leaves the index
// answering as the walk does.
TEST_F(SpatialIndex, FollowsADeletionOfMany)
{
    Fill(700);
    ExpectSameAsWalk("as made");
    std::vector<CVQShape*> doomed;
    for (int i = 0; i < Layer().m_shapes.GetSize(); i += 3)
        doomed.push_back(Layer().m_shapes[i]);
    m_doc.DeleteShapes(doomed);
    ExpectSameAsWalk("a third deleted");
}

// An object the index filed stays findable through moves between queries,
// and a destroyed one is never answered.
TEST_F(SpatialIndex, FollowsAnObjectBetweenQueries)
{
    IndexUse use(true);
    Fill(200);
    auto* line = new CVQLineShape(LongPoint{Pt(300), Pt(300)}, LongPoint{Pt(340), Pt(300)}, 0);
    line->UpdateExtents();
    Layer().m_shapes.InsertAt(0, line);
    const CMapper& mapper = m_view->Services().GetMapper();
    auto click = [&](double x, double y) {
        POINT p;
        mapper.LPtoDPPoint(p, LongPoint{Pt(x), Pt(y)});
        return Layer().FindShapeAt(p, mapper, false, false, nullptr);
    };
    ASSERT_EQ(click(320, 300), line);
    line->MoveBy(LongPoint{Pt(-250), Pt(400)});
    line->MoveBy(LongPoint{Pt(1), Pt(1)});
    EXPECT_EQ(click(71, 701), line);
    EXPECT_NE(click(320, 300), line);
    line->SetShapePoint(1, LongPoint{Pt(600), Pt(20)});
    line->UpdateExtents();
    EXPECT_EQ(click(600, 20), line);
    // Gone from the layer, it is no longer found; what is found is what the
    // walk finds.
    Layer().m_shapes.RemoveAt(Layer().m_shapes.Find(line));
    const CVQShape* indexed = click(600, 20);
    EXPECT_NE(indexed, line);
    delete line;
    IndexUse walk(false);
    EXPECT_EQ(click(600, 20), indexed);
}

} // namespace
