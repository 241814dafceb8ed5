#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/Edge.h"
#include "model/LinkVertex.h"
#include "model/VQDimStr.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQShapeArray.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include "DocTestShape.h"
#include "DocumentTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <memory>
#include <vector>

namespace {

class LayerTest : public ::testing::Test, protected EnglishInterface {
protected:
    // Shapes from the front: each a line from (x, y) to (x + 10, y + 10).
    DocTestShape* Add(double x, double y)
    {
        auto* shape = new DocTestShape({P(x, y), P(x + 10, y + 10)});
        layer.m_shapes.Add(shape);
        return shape;
    }
    CLayer layer;
};

TEST_F(LayerTest, DrawsFromTheBackWithItsState)
{
    DocTestShape* front = Add(0, 0);
    DocTestShape* middle = Add(5, 5);
    DocTestShape* back = Add(8, 8);
    Add(500, 500);   // outside the picture
    QImage image(64, 64, QImage::Format_RGB32);
    CDC dc(image);
    CMapper mapper;
    CDrawContext context(&dc, &mapper, nullptr);

    const struct {
        bool grayed;
        bool hidden;
        bool active;
        const CVQShape* skip;
        std::vector<const DocTestShape*> drawn;
        bool greyed;
    } cases[] = {
        {false, false, false, nullptr, {back, middle, front}, false},
        {true, false, false, nullptr, {back, middle, front}, true},
        {true, false, true, nullptr, {back, middle, front}, false},
        {false, false, true, middle, {back, front}, false},
        {false, true, true, nullptr, {}, false},
    };
    for (const auto& c : cases) {
        layer.m_grayed = c.grayed;
        layer.m_hidden = c.hidden;
        DocTestShape::s_drawn.clear();
        EXPECT_FALSE(layer.Draw(&context, c.active, false, c.skip));
        std::vector<const DocTestShape*> drawn;
        for (const auto& d : DocTestShape::s_drawn) {
            drawn.push_back(d.shape);
            EXPECT_EQ(d.greyed, c.greyed);
        }
        EXPECT_EQ(drawn, c.drawn);
    }

    // Ctrl+Break stops the paint.
    layer.m_hidden = 0;
    KeyState().SetDown(VK_CONTROL, true);
    KeyState().SetDown(VK_PAUSE, true);
    DocTestShape::s_drawn.clear();
    EXPECT_TRUE(layer.Draw(&context, true, false, nullptr));
    EXPECT_TRUE(DocTestShape::s_drawn.empty());
    KeyState().Reset();
}

TEST_F(LayerTest, Extents)
{
    LongRect r;
    layer.GetExtents(r, true);
    EXPECT_EQ(r, (LongRect{0, 0, F(-1), F(-1)}));
    Add(10, 20);
    Add(-5, 40);
    layer.GetExtents(r, true);
    EXPECT_EQ(r, (LongRect{F(-5), F(20), F(20), F(50)}));
    // The default pen is a point wide and centred.
    layer.GetExtents(r, false);
    EXPECT_EQ(r, (LongRect{F(-5.5), F(19.5), F(20.5), F(50.5)}));

    // The document unites its layers and ignores empty ones.
    CSolvaneDoc doc;
    doc.GetExtents(r, true);
    EXPECT_EQ(r, kEmptyStartLongRect);
    doc.AppendLayer(new CLayer);
    auto* full = new CLayer;
    full->m_shapes.Add(new DocTestShape({P(100, 100), P(110, 120)}));
    doc.AppendLayer(full);
    doc.GetExtents(r, true);
    EXPECT_EQ(r, (LongRect{F(100), F(100), F(110), F(120)}));
}

TEST_F(LayerTest, CountsAndMembership)
{
    DocTestShape* a = Add(0, 0);
    Add(0, 0)->m_count = 4;
    EXPECT_EQ(layer.CountShapes(false), 2);
    EXPECT_EQ(layer.CountShapes(true), 5);
    EXPECT_TRUE(layer.ContainsShape(a));
    DocTestShape elsewhere({P(0, 0)});
    EXPECT_FALSE(layer.ContainsShape(&elsewhere));
}

TEST_F(LayerTest, RepeatedHitsCycleThroughTheObjectsUnderThePoint)
{
    DocTestShape* front = Add(0, 0);
    Add(50, 50);
    DocTestShape* middle = Add(2, 2);
    DocTestShape* back = Add(4, 4);
    CMapper mapper;
    const POINT at{6, 6};
    EXPECT_EQ(layer.FindShapeAt(at, mapper, false, false, nullptr), front);
    EXPECT_EQ(layer.FindShapeAt(at, mapper, false, false, front), middle);
    EXPECT_EQ(layer.FindShapeAt(at, mapper, false, false, middle), back);
    EXPECT_EQ(layer.FindShapeAt(at, mapper, false, false, back), front);
    EXPECT_EQ(layer.FindShapeAt(POINT{100, 100}, mapper, false, false, nullptr), nullptr);
    DocTestShape stranger({P(0, 0), P(10, 10)});
    EXPECT_EQ(layer.FindShapeAt(at, mapper, false, false, &stranger), nullptr);

    CLayer single;
    auto* only = new DocTestShape({P(0, 0), P(10, 10)});
    single.m_shapes.Add(only);
    EXPECT_EQ(single.FindShapeAt(at, mapper, false, false, only), only);
    EXPECT_EQ(single.FindShapeAt(at, mapper, false, false, &stranger), only);
}

TEST_F(LayerTest, StackingOrderOfAList)
{
    DocTestShape* a = Add(0, 0);
    DocTestShape* b = Add(0, 0);
    DocTestShape* c = Add(0, 0);
    DocTestShape stranger({P(0, 0)});
    b->m_locked = 1;
    std::vector<CVQShape*> list{c, &stranger, a, b};
    EXPECT_EQ(layer.FindFirstInList(list), 2);
    layer.SortByStackingOrder(list, false);
    EXPECT_EQ(list, (std::vector<CVQShape*>{a, b, c}));
    layer.SortByStackingOrder(list, true);
    EXPECT_EQ(list, (std::vector<CVQShape*>{a, c}));
    EXPECT_EQ(layer.FindFirstInList({&stranger}), -1);
}

TEST_F(LayerTest, EdgeOwners)
{
    Add(0, 0);
    DocTestShape* owner = Add(20, 0);
    int a = -1;
    int b = -1;
    EXPECT_EQ(layer.FindEdgeOwner(CEdge(P(20, 0), P(30, 10)), a, b), owner);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(layer.FindEdgeOwner(CEdge(P(1, 0), P(30, 10)), a, b), nullptr);
}

TEST_F(LayerTest, Replacing)
{
    DocTestShape* a = Add(0, 0);
    DocTestShape* old = Add(1, 1);
    DocTestShape* c = Add(2, 2);
    layer.m_links.AddTail(new CLinkVertex(1, old, 0));
    layer.m_links.AddTail(new CLinkVertex(1, c, 1));
    auto* replacement = new DocTestShape({P(5, 5)});
    const int destroyed = DocTestShape::s_destroyed;
    ASSERT_TRUE(layer.ReplaceShape(old, replacement));
    EXPECT_EQ(DocTestShape::s_destroyed, destroyed + 1);
    EXPECT_EQ(std::vector<CVQShape*>(layer.m_shapes.begin(), layer.m_shapes.end()),
              (std::vector<CVQShape*>{a, replacement, c}));
    // The group lost a link and became an orphan.
    EXPECT_TRUE(layer.m_links.IsEmpty());
    // A refused replacement stays the caller's.
    DocTestShape stranger({P(0, 0)});
    const auto refused = std::make_unique<DocTestShape>();
    EXPECT_FALSE(layer.ReplaceShape(&stranger, refused.get()));
    EXPECT_EQ(layer.m_shapes.GetSize(), 3);

    auto* x = new DocTestShape({P(7, 7)});
    auto* y = new DocTestShape({P(8, 8)});
    ASSERT_TRUE(layer.ReplaceShapeByList(replacement, {x, y}));
    EXPECT_EQ(std::vector<CVQShape*>(layer.m_shapes.begin(), layer.m_shapes.end()),
              (std::vector<CVQShape*>{a, y, x, c}));
}

TEST_F(LayerTest, ChangingTheScale)
{
    CSolvaneDoc doc;
    doc.SetPageSize(612, 792);
    layer.m_scaleIndex = 4;
    layer.m_gridIndex = 5;
    DocTestShape* shape = Add(400, 40);
    // 1:1 to 1:2 halves every point, asking nothing.
    ScriptedPrompts prompts;
    ASSERT_TRUE(layer.ChangeScale(5, doc));
    EXPECT_EQ(shape->m_points[0], P(200, 20));
    EXPECT_EQ(shape->m_points[1], P(205, 25));
    EXPECT_EQ(layer.m_scaleIndex, 5);
    EXPECT_EQ(layer.m_gridIndex, 5);
    EXPECT_TRUE(prompts.questions.empty());
    // 1:2 to 3:48 (1:16) is reduced to 1:8.
    ASSERT_TRUE(layer.ChangeScale(9, doc));
    EXPECT_EQ(shape->m_points[0], P(25, 2.5));
    // To 10:1: 160 times larger, 4100 points across, needs seven pages of
    // 612 points, past 4095; nothing changes.
    EXPECT_FALSE(layer.ChangeScale(1, doc));
    EXPECT_EQ(shape->m_points[0], P(25, 2.5));
    EXPECT_EQ(layer.m_scaleIndex, 9);
    // A resolution change scales by the factor too and resets the grid.
    ASSERT_TRUE(layer.RescaleShapes(9, doc, ScalePair{3, 48}, ScalePair{3, 48}, 2.0));
    EXPECT_EQ(shape->m_points[0], P(50, 5));
    EXPECT_EQ(layer.m_gridIndex, 3);
    // Ratios that scale by nothing are refused.
    EXPECT_FALSE(layer.RescaleShapes(9, doc, ScalePair{0, 1}, ScalePair{1, 1}, 0.0));
    EXPECT_FALSE(layer.RescaleShapes(9, doc, ScalePair{1, 1}, ScalePair{-1, 1}, 0.0));
    EXPECT_EQ(shape->m_points[0], P(50, 5));
}

// Deleting every object of a layer whose array keeps a spatial index: the
// links go first, then each object, front first, with the array already
// empty and the object no longer held by it. The layer then takes and finds
// new objects (a deleted object still filed in an index gone would be
// struck from it on the way: memory checks see that).
TEST_F(LayerTest, DeletingEveryObjectEmptiesTheArrayFirst)
{
    struct Seen {
        const CVQShape* shape;
        int arraySize;
        bool links;
        bool held;
    };
    static std::vector<Seen> seen;
    // Of the line's class as far as the index can tell: filed in its grid.
    struct Noting : CVQLineShape {
        Noting(const CLayer& layer, double x, double y) : CVQLineShape(P(x, y), P(x + 3, y + 2), 0), layer(layer)
        {
            UpdateExtents();
        }
        ~Noting() override { seen.push_back({this, layer.m_shapes.GetSize(), !layer.m_links.IsEmpty(), IsHeldByLayer()}); }
        const CLayer& layer;
    };
    const int savedMinimum = CVQShapeArray::s_indexMinimum;
    CVQShapeArray::s_indexMinimum = 0;
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed" : "walked");
        seen.clear();
        std::vector<const CVQShape*> order;
        for (int i = 0; i < 300; ++i) {
            // Some of the base's kind, which the index returns from every query.
            CVQShape* shape = i % 7 == 3 ? static_cast<CVQShape*>(new DocTestShape({P(i, 1), P(i + 1, 4)}))
                                         : new Noting(layer, i * 2.0, (i % 17) * 5.0);
            layer.m_shapes.Add(shape);
            if (i % 7 != 3)
                order.push_back(shape);
        }
        layer.m_links.AddTail(new CLinkVertex(1, const_cast<CVQShape*>(order[0]), 0));
        layer.m_links.AddTail(new CLinkVertex(1, const_cast<CVQShape*>(order[1]), 1));
        std::vector<CVQShape*> near;
        if (indexed) {
            ASSERT_NE(layer.ShapesNear(LongRect{P(0, 0).x, P(0, 0).y, P(20, 20).x, P(20, 20).y}, near), nullptr);
        }
        layer.DeleteAllShapes();
        EXPECT_TRUE(layer.m_shapes.IsEmpty());
        EXPECT_EQ(layer.m_shapes.GetTextCount(), 0);
        ASSERT_EQ(seen.size(), order.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].shape, order[i]) << i;
            EXPECT_EQ(seen[i].arraySize, 0) << i;
            EXPECT_FALSE(seen[i].links) << i;
            EXPECT_FALSE(seen[i].held) << i;
        }
        // The layer goes on: new objects filed and found, none of those gone.
        std::vector<CVQShape*> fresh;
        for (int i = 0; i < 40; ++i)
            layer.m_shapes.Add(fresh.emplace_back(new Noting(layer, i * 10.0, 0)));
        const LongRect rect{P(99, -1).x, P(99, -1).y, P(121, 5).x, P(121, 5).y};
        const std::vector<CVQShape*>* found = layer.ShapesNear(rect, near);
        ASSERT_NE(found, nullptr);
        for (CVQShape* shape : *found)
            EXPECT_NE(std::find(fresh.begin(), fresh.end(), shape), fresh.end());
        for (const int i : {10, 11, 12})
            EXPECT_NE(std::find(found->begin(), found->end(), fresh[std::size_t(i)]), found->end()) << i;
        seen.clear();
        layer.DeleteAllShapes();
        EXPECT_EQ(seen.size(), 40u);
    }
    CVQShapeArray::s_indexMinimum = savedMinimum;
}

// The pens the click tests give a thin line: a wide one, and a thinner one
// with end marks at both ends.
PenModel WidePen()
{
    PenModel pen;
    pen.m_widthCode = 24;
    return pen;
}

PenModel MarkedPen()
{
    PenModel pen;
    pen.m_widthCode = 12;
    pen.m_endMarks = 0x33;
    return pen;
}

// Clicks a point apart about a 10-point horizontal line starting at start,
// with each click's distance from that line in points; and what a layer's
// search finds at each, through its index or by the walk of every object.
struct ClicksAboutALine {
    explicit ClicksAboutALine(const LongPoint& start)
    {
        for (int dy = -28; dy <= 28; dy += 2) {
            for (int dx = -28; dx <= 38; dx += 2) {
                POINT p;
                mapper.LPtoDPPoint(p, LongPoint{Fixed(start.x + dx * 65536), Fixed(start.y + dy * 65536)});
                clicks.push_back(p);
                const double along = dx < 0 ? -dx : dx > 10 ? dx - 10 : 0;
                away.push_back(std::hypot(along, double(dy)));
            }
        }
    }
    std::vector<const CVQShape*> Found(const CLayer& layer, bool indexed) const
    {
        CVQShapeArray::s_indexMinimum = indexed ? 0 : INT_MAX;
        std::vector<const CVQShape*> found;
        for (const POINT& p : clicks)
            found.push_back(layer.FindShapeAt(p, mapper, false, false, nullptr));
        return found;
    }
    // The farthest click from the line that found shape now and nothing before.
    double FarthestNewHit(const std::vector<const CVQShape*>& now, const std::vector<const CVQShape*>& before,
                          const CVQShape* shape) const
    {
        double farthest = 0;
        for (std::size_t i = 0; i < clicks.size(); ++i)
            if (now[i] == shape && before[i] == nullptr)
                farthest = std::max(farthest, away[i]);
        return farthest;
    }
    CMapper mapper;
    std::vector<POINT> clicks;
    std::vector<double> away;
};

// Clicks about a thin line on an indexed layer, after its pen grew wide or
// took end marks (the layer had been searched with thin pens only): the
// index finds what the walk of every object finds, also where only the new
// pen reaches.
TEST_F(LayerTest, ClicksFollowPenChangesOnAnIndexedLayer)
{
    const int savedMinimum = CVQShapeArray::s_indexMinimum;
    const PenModel wide = WidePen();
    const PenModel marked = MarkedPen();
    constexpr int kMarks = PenModel::kMaskWidth | PenModel::kMaskStartMark | PenModel::kMaskEndMark;
    const struct {
        const char* name;
        void (*change)(CVQShape& line, CVQShape& top, const PenModel& wide, const PenModel& marked);
        bool grouped;
    } cases[] = {
        {"wide pen", [](CVQShape& line, CVQShape&, const PenModel& w, const PenModel&) { line.SetPenModel(w); }, false},
        {"wide through a mask",
         [](CVQShape& line, CVQShape&, const PenModel& w, const PenModel&) {
             line.SetPenModelMasked(w, PenModel::kMaskWidth);
         },
         false},
        {"wide as copied", [](CVQShape& line, CVQShape&, const PenModel& w, const PenModel&) { line.CopyPenModelFrom(w); },
         false},
        {"end marks",
         [](CVQShape& line, CVQShape&, const PenModel&, const PenModel& m) { line.SetPenModelMasked(m, kMarks); },
         false},
        {"wide group",
         [](CVQShape&, CVQShape& top, const PenModel& w, const PenModel&) { top.SetPenModelMasked(w, PenModel::kMaskWidth); },
         true},
        {"wide group member", [](CVQShape& line, CVQShape&, const PenModel& w, const PenModel&) { line.SetPenModel(w); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLayer drawn;
        // Short lines 60 points apart, thin, one of them maybe in a group.
        CVQShape* target = nullptr;
        CVQShape* top = nullptr;
        for (int i = 0; i < 300; ++i) {
            const double x = (i / 10) * 60.0, y = (i % 10) * 60.0;
            CVQShape* line = new CVQLineShape(P(x, y), P(x + 10, y), 0);
            line->UpdateExtents();
            CVQShape* placed = line;
            if (i == 157) {
                target = line;
                if (c.grouped) {
                    placed = new CVQGroupShape(line);
                    placed->UpdateExtents();
                }
                top = placed;
            }
            drawn.m_shapes.Add(placed);
        }
        // Clicks a point apart about the line, which runs from (x, y) to (x + 10, y).
        const ClicksAboutALine grid(target->GetShapePoint(0));
        // Searched with thin pens first, which the layer keeps in mind.
        const std::vector<const CVQShape*> before = grid.Found(drawn, true);
        c.change(*target, *top, wide, marked);
        // Through the index first, as it stands after the change.
        const std::vector<const CVQShape*> indexed = grid.Found(drawn, true);
        const std::vector<const CVQShape*> walked = grid.Found(drawn, false);
        EXPECT_EQ(indexed, walked);
        // The new pen reaches clicks well away from the line that missed it.
        EXPECT_GT(grid.FarthestNewHit(walked, before, top), 8.0);
    }
    CVQShapeArray::s_indexMinimum = savedMinimum;
}

// Objects put into a layer after a search with thin pens only: a wide line
// and a thin one with end marks, added at the end and put in below others,
// are found by clicks as far from them as their pens reach, as the walk
// finds them.
TEST_F(LayerTest, ClicksFindAWidePenPutInAfterASearch)
{
    const int savedMinimum = CVQShapeArray::s_indexMinimum;
    const PenModel wide = WidePen();
    const PenModel marked = MarkedPen();
    const struct {
        const char* name;
        const PenModel* pen;
        bool atTheBottom;
    } cases[] = {{"wide, on top", &wide, false}, {"wide, at the bottom", &wide, true},
                 {"end marks, on top", &marked, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLayer drawn;
        for (int i = 0; i < 300; ++i) {
            const double x = (i / 10) * 60.0, y = (i % 10) * 60.0;
            CVQShape* line = new CVQLineShape(P(x, y), P(x + 10, y), 0);
            line->UpdateExtents();
            drawn.m_shapes.Add(line);
        }
        // Halfway between two rows of the thin lines.
        const LongPoint start = P(630, 330);
        const ClicksAboutALine grid(start);
        // The object is made (its pen given) before the search, which then
        // keeps in mind how far the layer's thin pens reach.
        auto* added = new CVQLineShape(start, P(640, 330), 0);
        added->SetPenModel(*c.pen);
        added->UpdateExtents();
        const std::vector<const CVQShape*> before = grid.Found(drawn, true);
        if (c.atTheBottom)
            drawn.m_shapes.InsertAt(0, added);
        else
            drawn.m_shapes.Add(added);
        // Through the index first, as it stands after the change.
        const std::vector<const CVQShape*> indexed = grid.Found(drawn, true);
        const std::vector<const CVQShape*> walked = grid.Found(drawn, false);
        EXPECT_EQ(indexed, walked);
        // Its pen reaches clicks well away from it that found nothing before.
        EXPECT_GT(grid.FarthestNewHit(walked, before, added), 8.0);
    }
    CVQShapeArray::s_indexMinimum = savedMinimum;
}

TEST_F(LayerTest, CopiesKeepSettingsNotObjects)
{
    layer.m_name = "Walls";
    layer.m_scaleIndex = 12;
    layer.m_gridIndex = 2;
    layer.m_hidden = 1;
    layer.m_lastLinkKey = 7;
    DocTestShape* shape = Add(0, 0);
    layer.m_links.AddTail(new CLinkVertex(7, shape, 0));
    const CLayer copy(layer);
    EXPECT_EQ(copy.m_name, "Walls");
    EXPECT_EQ(copy.m_scaleIndex, 12);
    EXPECT_EQ(copy.m_gridIndex, 2);
    EXPECT_TRUE(copy.m_hidden);
    EXPECT_EQ(copy.m_lastLinkKey, 7);
    EXPECT_TRUE(copy.m_shapes.IsEmpty());
    EXPECT_TRUE(copy.m_links.IsEmpty());
}

} // namespace
