// The spatial index of a shape array on its own, against a plain walk of the
// array: random drawings of objects filed in the grid (lines, polygons,
// rectangles, circles and groups of them), objects wide enough for the wide
// list, kinds that every query returns (ellipses and the base's test shape),
// objects another index holds (borrowed), empty places and objects standing
// twice. Every query answers what the walk does, front first, as built and
// after insertions, removals and geometry changes, and the order keys follow
// the array. And the reach each kind is filed under.

#include "model/ShapeIndex.h"
#include "model/TestShapes.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQShapeArray.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

// The walk the index stands for: objects whose reach meets the rectangle
// (edges included, either orientation), with those it cannot measure and
// those filed by another index, in the array's order.
std::vector<CVQShape*> Walk(const std::vector<CVQShape*>& shapes, const std::set<const CVQShape*>& borrowed,
                            const LongRect& rect)
{
    const Fixed left = std::min(rect.left, rect.right), right = std::max(rect.left, rect.right);
    const Fixed top = std::min(rect.top, rect.bottom), bottom = std::max(rect.top, rect.bottom);
    std::vector<CVQShape*> found;
    for (CVQShape* shape : shapes) {
        LongRect reach;
        if (borrowed.count(shape) || !CShapeIndex::ReachOf(*shape, reach)
            || (reach.left <= right && left <= reach.right && reach.top <= bottom && top <= reach.bottom))
            found.push_back(shape);
    }
    return found;
}

// An index that lets go of its objects when it goes.
struct Held {
    std::unique_ptr<CShapeIndex> index;

    void Build(const std::vector<CVQShape*>& shapes)
    {
        Drop();
        index = std::make_unique<CShapeIndex>(shapes);
    }
    void Drop()
    {
        if (index)
            index->Detach();
        index.reset();
    }
    ~Held() { Drop(); }
};

class ShapeIndexRandom : public ::testing::Test {
protected:
    double Coord(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_random); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }
    // Beyond the plane's edge a coordinate wraps to the far side, as the
    // model's arithmetic does.
    static Fixed Wrapped(double fixed) { return Fixed(std::uint32_t(std::int64_t(fixed))); }
    LongPoint Near(const LongPoint& at, double reach)
    {
        const double x = at.x + Coord(-reach, reach) * 65536;
        return {Wrapped(x), Wrapped(at.y + Coord(-reach, reach) * 65536)};
    }
    LongPoint Anywhere()
    {
        const double x = (m_centreX + Coord(-kSpan, kSpan)) * 65536;
        return {Wrapped(x), Wrapped((m_centreY + Coord(-kSpan, kSpan)) * 65536)};
    }
    // A coordinate in whole units kept on the plane.
    static Fixed OnPlane(double units) { return F(std::clamp(units, -32767.0, 32767.0)); }

    // An object of a random kind about the point; the caller owns it.
    CVQShape* MakeShape(const LongPoint& at, int depth = 0)
    {
        const double size = Coord(0.5, 40);
        CVQShape* shape = nullptr;
        switch (Int(0, depth == 0 ? 11 : 8)) {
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
        case 3:
        case 4: {
            auto* rect = Int(0, 3) == 0 ? new CVQEllipse(CVQRectangle::kCornerDrawn)
                                        : new CVQRectangle(CVQRectangle::kCornerDrawn);
            const double w = Coord(0.5, size), h = Coord(0.5, size);
            rect->SetShapePoint(0, at);
            rect->SetShapePoint(1, {Wrapped(at.x + w * 65536), at.y});
            rect->SetShapePoint(2, {Wrapped(at.x + w * 65536), Wrapped(at.y + h * 65536)});
            rect->SetShapePoint(3, {at.x, Wrapped(at.y + h * 65536)});
            shape = rect;
            break;
        }
        case 5: {
            auto* circle = new CVQCircle(CVQCircle::kCentreRadius);
            circle->SetShapePoint(0, at);
            circle->SetShapePoint(1, {Wrapped(at.x + size * 65536), at.y});
            shape = circle;
            break;
        }
        case 6: {
            auto* curve = Int(0, 1) ? static_cast<CVQPolygonShape*>(new CVQBezierShape(4))
                                    : new CVQCubicShape(4, false);
            for (int k = 0; k < 4; ++k)
                curve->SetShapePoint(k, Near(at, size));
            shape = curve;
            break;
        }
        case 7: {
            // Circular arcs are filed, elliptic ones returned by every query.
            auto* arc = new CVQArcShape(Int(0, 2) ? CVQArcShape::kRadial : CVQArcShape::kElliptic);
            arc->SetShapePoint(0, at);
            arc->SetShapePoint(1, {Wrapped(at.x + size * 65536), at.y});
            arc->SetShapePoint(2, Near(at, size));
            if (arc->m_kind == CVQArcShape::kElliptic)
                arc->SetShapePoint(3, {Wrapped(at.x + size * 65536), Wrapped(at.y + size * 30000)});
            shape = arc;
            break;
        }
        case 8:
            // Every query returns it.
            shape = new TestPolyShape({at, Near(at, size)});
            break;
        case 9:
            // Across much of the drawing: more cells than an object is filed in.
            shape = new CVQLineShape(at, Near(at, kSpan), 0);
            break;
        default: {
            std::vector<CVQShape*> members;
            for (int k = Int(2, 3); k > 0; --k)
                members.push_back(MakeShape(Near(at, size), depth + 1));
            shape = new CVQGroupShape(members);
            break;
        }
        }
        shape->UpdateExtents();
        return shape;
    }

    CVQShape* Own(CVQShape* shape)
    {
        m_owned.emplace_back(shape);
        return shape;
    }

    // Rectangles from a point to a good part of the drawing, some inverted,
    // some past the drawing's edges.
    LongRect SomeRect()
    {
        const LongPoint a = Int(0, 3) == 0 ? LongPoint{OnPlane(m_centreX + Coord(-2 * kSpan, 2 * kSpan)),
                                                       OnPlane(m_centreY + Coord(-2 * kSpan, 2 * kSpan))}
                                           : Anywhere();
        const double w = Int(0, 4) == 0 ? 0 : Coord(0, Int(0, 5) == 0 ? kSpan / 2 : 60);
        const double h = Int(0, 4) == 0 ? 0 : Coord(0, Int(0, 5) == 0 ? kSpan / 2 : 60);
        const LongPoint b{OnPlane(a.x / 65536.0 + w), OnPlane(a.y / 65536.0 + h)};
        return Int(0, 5) == 0 ? LongRect{b.x, b.y, a.x, a.y} : LongRect{a.x, a.y, b.x, b.y};
    }

    // Every query the index answers against the walk, and the keys in the
    // array's order. Returns how many of the queries it answered.
    int Check(CShapeIndex& index, const std::vector<CVQShape*>& shapes, const std::set<const CVQShape*>& borrowed)
    {
        std::int64_t last = 0;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            std::int64_t key = 0;
            EXPECT_TRUE(index.KeyOf(shapes[i], key)) << "object " << i;
            if (i > 0) {
                EXPECT_LT(last, key) << "object " << i;
            }
            last = key;
        }
        int answered = 0;
        for (int q = 0; q < 80; ++q) {
            const LongRect rect = SomeRect();
            std::vector<CVQShape*> found{nullptr};   // answers are appended
            if (!index.Query(rect, found)) {
                EXPECT_EQ(found.size(), 1u);
                continue;
            }
            ++answered;
            found.erase(found.begin());
            EXPECT_EQ(found, Walk(shapes, borrowed, rect))
                << "rect " << rect.left << ' ' << rect.top << ' ' << rect.right << ' ' << rect.bottom;
        }
        // The middle of the grid, a window over much of the drawing: a
        // quarter, a tenth and a twenty-fifth of its cells.
        const std::vector<std::int64_t> t = index.Tables();
        const std::int64_t originX = t[0], originY = t[1], cell = t[2], columns = t[3], rows = t[4];
        for (const double part : {0.5, 0.32, 0.2}) {
            const auto at = [&](std::int64_t origin, std::int64_t cells, double from) {
                return Fixed(std::clamp<std::int64_t>(origin + std::int64_t(double(cells) * from) * cell, INT_MIN,
                                                      INT_MAX));
            };
            const LongRect rect{at(originX, columns, 0.5 - part / 2), at(originY, rows, 0.5 - part / 2),
                                at(originX, columns, 0.5 + part / 2), at(originY, rows, 0.5 + part / 2)};
            std::vector<CVQShape*> found;
            if (!index.Query(rect, found))
                continue;
            ++answered;
            EXPECT_EQ(found, Walk(shapes, borrowed, rect)) << "the middle " << part << " of the grid across";
        }
        return answered;
    }

    // Where the drawings are made and most queries asked, in whole units.
    double m_centreX = 0, m_centreY = 0;
    static constexpr double kSpan = 1500;
    std::mt19937 m_random;
    std::vector<std::unique_ptr<CVQShape>> m_owned;
};

// Objects put in, taken out and changed between queries, as an array and
// its objects tell the index; the index rebuilt when it says so, as the
// array does.
TEST_F(ShapeIndexRandom, AnswersAsTheWalkBuiltAndAfterEdits)
{
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        m_random.seed(seed);
        std::vector<CVQShape*> shapes;
        for (int i = Int(2000, 4000); i > 0; --i)
            shapes.push_back(Own(MakeShape(Anywhere())));
        // Some of them held by another index first: this one borrows them.
        std::vector<CVQShape*> lent;
        for (CVQShape* shape : shapes)
            if (Int(0, 40) == 0)
                lent.push_back(shape);
        std::vector<CVQShape*> spare;
        for (int i = 0; i < 40; ++i)
            lent.push_back(spare.emplace_back(Own(MakeShape(Anywhere()))));
        Held lender;
        lender.Build(lent);
        const std::set<const CVQShape*> borrowed(lent.begin(), lent.end());

        Held held;
        held.Build(shapes);
        int answered = Check(*held.index, shapes, borrowed);
        int asked = 80;
        int rebuilds = 0;
        for (int round = 0; round < 8; ++round) {
            // The last rounds take most of the objects out.
            const int removals = round >= 6 ? int(shapes.size()) * 2 / 3 : Int(0, 150);
            for (int k = 0; k < removals && !shapes.empty(); ++k) {
                const std::size_t at = std::size_t(Int(0, int(shapes.size()) - 1));
                CVQShape* shape = shapes[at];
                shapes.erase(shapes.begin() + std::ptrdiff_t(at));
                if (held.index)
                    held.index->Removed(shape);
                if (!borrowed.count(shape))
                    spare.push_back(shape);
            }
            for (int k = Int(0, 150); k > 0; --k) {
                CVQShape* shape = nullptr;
                if (!spare.empty() && Int(0, 3) == 0) {
                    const std::size_t from = std::size_t(Int(0, int(spare.size()) - 1));
                    shape = spare[from];
                    spare.erase(spare.begin() + std::ptrdiff_t(from));
                } else {
                    shape = Own(MakeShape(Anywhere()));
                }
                // At the front, at the back, or anywhere between.
                const int choice = Int(0, 3);
                const int at = choice == 0 ? 0 : choice == 1 ? int(shapes.size()) : Int(0, int(shapes.size()));
                shapes.insert(shapes.begin() + at, shape);
                if (held.index && !held.index->Inserted(shapes, at))
                    held.Drop();
            }
            for (int k = Int(0, 200); k > 0 && !shapes.empty(); --k) {
                CVQShape* shape = shapes[std::size_t(Int(0, int(shapes.size()) - 1))];
                if (Int(0, 2) == 0) {
                    const int n = shape->GetNumShapePoints();
                    if (n > 0 && !IsGroupShape(*shape)) {
                        shape->SetShapePoint(Int(0, n - 1), Near(shape->GetShapePoint(0), Int(0, 6) == 0 ? kSpan : 80));
                        shape->UpdateExtents();
                        continue;
                    }
                }
                // Some far beyond the grid the index was built with.
                const double reach = Int(0, 9) == 0 ? 3 * kSpan : 200;
                shape->MoveBy({Fixed(Coord(-reach, reach) * 65536), Fixed(Coord(-reach, reach) * 65536)});
            }
            if (!held.index || held.index->NeedsRebuild()) {
                held.Build(shapes);
                ++rebuilds;
            }
            answered += Check(*held.index, shapes, borrowed);
            asked += 80;
        }
        EXPECT_GT(rebuilds, 0);
        EXPECT_GT(answered, asked * 3 / 4);
    }
}

// A layer moved whole, by one offset after another (nudges, their undo and
// redo): the grid follows by its origin instead of filing every object
// again, and the index answers as the walk after each move and after edits
// that follow, whether or not the offset falls on a cell's edge. Near the
// plane's edge part of the drawing wraps to the far side: those objects are
// filed again where they landed.
TEST_F(ShapeIndexRandom, FollowsALayerMovedWhole)
{
    struct Case {
        const char* what;
        double centreX, centreY;
        std::vector<std::pair<double, double>> offsets;
        bool wraps;
    };
    const Case cases[] = {
        {"small steps", 0, 0, {{0.25, 0}, {0, -0.25}, {-0.25, 0.25}, {3.3, 7.1}, {-3.3, -7.1}}, false},
        {"far steps", 0, 0, {{2000.5, -1200.3}, {-4000.125, 2400.6}, {1999.625, -1200.3}}, false},
        {"near the plane's edge", 30000, -30000, {{2000, 0}, {0, -2000}, {-2000, 2000}, {1500.5, -1500.5}}, true},
    };
    // Rectangles over the whole plane and along its edges, where wrapped
    // objects land.
    const LongRect edges[] = {
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN, F(-30000), INT32_MAX},
        {F(30000), INT32_MIN, INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN, INT32_MAX, F(-30000)},
        {INT32_MIN, F(30000), INT32_MAX, INT32_MAX},
        {F(-32767), F(-32767), F(-32000), F(-32000)},
        {F(32000), F(32000), F(32767), F(32767)},
    };
    const std::size_t savedMinimum = CShapeIndex::s_shiftMinimum;
    CShapeIndex::s_shiftMinimum = 256;
    for (const Case& c : cases) {
        // Each object told of its move to a batch right after it (the index
        // follows at the batch's end), or not (at the next query).
        for (const bool told : {false, true})
        for (unsigned seed : {31u, 32u}) {
            SCOPED_TRACE(testing::Message() << c.what << ", seed " << seed << (told ? ", told" : ""));
            m_random.seed(seed);
            m_centreX = c.centreX;
            m_centreY = c.centreY;
            int shifts = 0;
            std::vector<CVQShape*> shapes;
            for (int i = Int(1500, 2000); i > 0; --i)
                shapes.push_back(Own(MakeShape(Anywhere())));
            std::vector<CVQShape*> lent;
            for (CVQShape* shape : shapes)
                if (Int(0, 50) == 0)
                    lent.push_back(shape);
            Held lender;
            lender.Build(lent);
            const std::set<const CVQShape*> borrowed(lent.begin(), lent.end());
            Held held;
            held.Build(shapes);
            const auto check = [&] {
                int answered = Check(*held.index, shapes, borrowed);
                for (const LongRect& rect : edges) {
                    std::vector<CVQShape*> found;
                    if (!held.index->Query(rect, found))
                        continue;
                    ++answered;
                    EXPECT_EQ(found, Walk(shapes, borrowed, rect))
                        << "rect " << rect.left << ' ' << rect.top << ' ' << rect.right << ' ' << rect.bottom;
                }
                return answered;
            };
            EXPECT_GT(check(), 40);
            for (const auto& [x, y] : c.offsets) {
                SCOPED_TRACE(testing::Message() << "moved by " << x << ", " << y);
                const LongPoint offset = P(x, y);
                const std::vector<std::int64_t> before = held.index->Tables();
                if (told) {
                    // The objects another index files are told of last: the
                    // batch follows the index of the first object told of.
                    std::vector<CVQShape*> order;
                    for (CVQShape* shape : shapes)
                        if (!borrowed.count(shape))
                            order.push_back(shape);
                    order.insert(order.end(), lent.begin(), lent.end());
                    {
                        CShapeMoveBatch batch(offset, order.size());
                        for (CVQShape* shape : order) {
                            shape->MoveBy(offset);
                            batch.Moved(*shape);
                        }
                    }
                    // Followed by the batch already, before any query.
                    const std::vector<std::int64_t> ended = held.index->Tables();
                    EXPECT_TRUE((ended[0] - before[0] == offset.x && ended[1] - before[1] == offset.y) || c.wraps);
                } else {
                    for (CVQShape* shape : shapes)
                        shape->MoveBy(offset);
                }
                m_centreX += x;
                m_centreY += y;
                EXPECT_GT(check(), 40);
                // The grid moved with the drawing, by the offset itself
                // (where some of it wrapped, when most of it did not).
                const std::vector<std::int64_t> after = held.index->Tables();
                const bool shifted = after[0] - before[0] == offset.x && after[1] - before[1] == offset.y;
                EXPECT_TRUE(shifted || c.wraps);
                shifts += shifted;
                // Then the edits that follow: objects put in and taken out,
                // a few moved on their own, one changed in shape.
                for (int k = 0; k < 30; ++k) {
                    const int at = Int(0, 2) == 0 ? 0 : Int(0, int(shapes.size()));
                    shapes.insert(shapes.begin() + at, Own(MakeShape(Anywhere())));
                    if (!held.index->Inserted(shapes, at))
                        held.Build(shapes);
                }
                for (int k = 0; k < 30; ++k) {
                    const std::size_t at = std::size_t(Int(0, int(shapes.size()) - 1));
                    if (borrowed.count(shapes[at]))
                        continue;
                    held.index->Removed(shapes[at]);
                    shapes.erase(shapes.begin() + std::ptrdiff_t(at));
                }
                for (int k = 0; k < 40; ++k)
                    shapes[std::size_t(Int(0, int(shapes.size()) - 1))]->MoveBy(P(Coord(-300, 300), Coord(-300, 300)));
                if (held.index->NeedsRebuild())
                    held.Build(shapes);
                EXPECT_GT(check(), 40);
            }
            EXPECT_GT(shifts, 0);
        }
    }
    m_centreX = m_centreY = 0;
    CShapeIndex::s_shiftMinimum = savedMinimum;
}

// A layer moved whole while some of its lines also changed in shape before
// the next query (an end dragged further right or down, or back to the
// left): the grid still follows most of them by its origin, and those whose
// reach did not move by the offset alone, on any side, are filed anew. The
// index answers as the walk.
TEST_F(ShapeIndexRandom, FollowsALayerMovedWholeWithSomeObjectsReshaped)
{
    struct Case {
        const char* what;
        double dx, dy;   // how the end moves besides the offset
    };
    const Case cases[] = {
        {"the right side further", 90, 0},
        {"the bottom further", 0, 70},
        {"the left side further", -90, 0},
        {"the top further", 0, -70},
        {"both sides a little", 0.5, 0.25},
    };
    const std::size_t savedMinimum = CShapeIndex::s_shiftMinimum;
    CShapeIndex::s_shiftMinimum = 256;
    const std::set<const CVQShape*> none;
    // Told of each move to a batch or not; with the batch, the reshaped
    // lines are told of before their reshaping (changed again after the
    // batch took their moved reach) or after it (their reach did not move
    // by the offset alone).
    // Or most of the lines reshaped before they are told of: too few moved
    // alike for the grid to follow, each is filed anew.
    enum class Told { kNot, kBeforeReshaping, kAfterReshaping, kMostReshaped };
    for (const Told told : {Told::kNot, Told::kBeforeReshaping, Told::kAfterReshaping, Told::kMostReshaped})
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ", told " << int(told));
        m_random.seed(41);
        std::vector<CVQShape*> shapes;
        std::vector<CVQLineShape*> lines;
        for (int i = 0; i < 1200; ++i) {
            // Lines going right and down from their first point.
            const LongPoint a = Anywhere();
            auto* line = new CVQLineShape(a, LongPoint{Fixed(a.x + F(Coord(1, 30))), Fixed(a.y + F(Coord(1, 30)))}, 0);
            line->UpdateExtents();
            shapes.push_back(Own(line));
            lines.push_back(line);
        }
        Held held;
        held.Build(shapes);
        EXPECT_GT(Check(*held.index, shapes, none), 40);
        const LongPoint offset = P(120.5, -60.25);
        const std::vector<std::int64_t> before = held.index->Tables();
        // One line in ten reshaped: its end moved (the first point stays).
        const auto reshape = [&](std::size_t i) {
            CVQLineShape& line = *lines[i];
            const LongPoint end = line.GetShapePoint(c.dx < 0 || c.dy < 0 ? 0 : 1);
            line.SetShapePoint(c.dx < 0 || c.dy < 0 ? 0 : 1,
                               LongPoint{Fixed(end.x + F(c.dx)), Fixed(end.y + F(c.dy))});
            line.UpdateExtents();
        };
        if (told == Told::kNot) {
            for (CVQShape* shape : shapes)
                shape->MoveBy(offset);
            for (std::size_t i = 0; i < lines.size(); i += 10)
                reshape(i);
        } else {
            {
                CShapeMoveBatch batch(offset, shapes.size());
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    lines[i]->MoveBy(offset);
                    if ((i % 10 == 0 && told == Told::kAfterReshaping) || (i % 10 < 6 && told == Told::kMostReshaped))
                        reshape(i);
                    batch.Moved(*lines[i]);
                }
            }
            if (told == Told::kBeforeReshaping)
                for (std::size_t i = 0; i < lines.size(); i += 10)
                    reshape(i);
        }
        m_centreX += 120.5;
        m_centreY -= 60.25;
        EXPECT_GT(Check(*held.index, shapes, none), 40);
        const std::vector<std::int64_t> after = held.index->Tables();
        const bool follows = told != Told::kMostReshaped;
        EXPECT_EQ(after[0] - before[0], follows ? offset.x : 0);
        EXPECT_EQ(after[1] - before[1], follows ? offset.y : 0);
        m_centreX = m_centreY = 0;
    }
    CShapeIndex::s_shiftMinimum = savedMinimum;
}

// Most of a layer moved (all its small objects) while a few long lines, each
// across more cells than an object is filed in, stay where they were: the
// grid follows the many by its origin, and the long lines left behind are
// found where they are, at their ends and along them, as the walk finds them.
TEST_F(ShapeIndexRandom, LongLinesLeftBehindWhenMostOfALayerMovesAreFoundWhereTheyAre)
{
    struct Case {
        const char* what;
        double dx, dy;
    };
    const Case cases[] = {
        {"right and down", 700.5, 450.25},
        {"left and up", -700.5, -450.25},
        {"along one axis", 0, 900},
        {"a fraction of a unit", 0.5, -0.25},
    };
    const std::size_t savedMinimum = CShapeIndex::s_shiftMinimum;
    CShapeIndex::s_shiftMinimum = 256;
    const std::set<const CVQShape*> none;
    // Told of each move to a batch or not; with the batch, the reshaped
    // lines are told of before their reshaping (changed again after the
    // batch took their moved reach) or after it (their reach did not move
    // by the offset alone).
    // Or most of the lines reshaped before they are told of: too few moved
    // alike for the grid to follow, each is filed anew.
    enum class Told { kNot, kBeforeReshaping, kAfterReshaping, kMostReshaped };
    for (const Told told : {Told::kNot, Told::kBeforeReshaping, Told::kAfterReshaping, Told::kMostReshaped})
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ", told " << int(told));
        m_random.seed(43);
        std::vector<CVQShape*> shapes;
        std::vector<CVQShape*> small;
        std::vector<std::pair<LongPoint, LongPoint>> long_;
        for (int i = 0; i < 1200; ++i) {
            const LongPoint a = Anywhere();
            auto* line = new CVQLineShape(a, LongPoint{Fixed(a.x + F(Coord(1, 30))), Fixed(a.y + F(Coord(1, 30)))}, 0);
            line->UpdateExtents();
            shapes.push_back(Own(line));
            small.push_back(line);
        }
        // Long lines going each way, a third to half the drawing across, in
        // among the others.
        for (int i = 0; i < 12; ++i) {
            const LongPoint a = P(Coord(-kSpan, kSpan / 3), Coord(-kSpan, kSpan / 3));
            const double w = Coord(kSpan * 2 / 3, kSpan), h = Coord(kSpan * 2 / 3, kSpan);
            const LongPoint b{Fixed(a.x + F(w)), Fixed(a.y + F(i % 2 ? -h / 2 : h))};
            auto* line = new CVQLineShape(i % 3 ? a : b, i % 3 ? b : a, 0);
            line->UpdateExtents();
            shapes.insert(shapes.begin() + Int(0, int(shapes.size())), Own(line));
            long_.emplace_back(a, b);
        }
        Held held;
        held.Build(shapes);
        EXPECT_GT(Check(*held.index, shapes, none), 40);
        const LongPoint offset = P(c.dx, c.dy);
        const std::vector<std::int64_t> before = held.index->Tables();
        for (CVQShape* shape : small)
            shape->MoveBy(offset);
        // Small boxes at the long lines' ends and at points along them.
        const auto around = [](const LongPoint& p) {
            return LongRect{Fixed(p.x - F(2)), Fixed(p.y - F(2)), Fixed(p.x + F(2)), Fixed(p.y + F(2))};
        };
        int asked = 0;
        for (const auto& [a, b] : long_) {
            for (const double t : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) {
                const LongPoint at{Fixed(a.x + std::int64_t((std::int64_t(b.x) - a.x) * t)),
                                   Fixed(a.y + std::int64_t((std::int64_t(b.y) - a.y) * t))};
                std::vector<CVQShape*> found;
                if (!held.index->Query(around(at), found))
                    continue;
                ++asked;
                EXPECT_EQ(found, Walk(shapes, none, around(at))) << "at " << at.x << ' ' << at.y;
            }
        }
        EXPECT_GT(asked, 40);
        EXPECT_GT(Check(*held.index, shapes, none), 40);
        // The grid did follow the small objects.
        const std::vector<std::int64_t> after = held.index->Tables();
        EXPECT_EQ(after[0] - before[0], offset.x);
        EXPECT_EQ(after[1] - before[1], offset.y);
    }
    CShapeIndex::s_shiftMinimum = savedMinimum;
}

// An index built right after a large one went takes over its tables: it
// answers as the walk all the same, as built and after edits, whether the
// tables it found were larger or smaller than it needs.
TEST_F(ShapeIndexRandom, AnIndexOnTheTablesOfOneGoneAnswersAsTheWalk)
{
    m_random.seed(11);
    const std::set<const CVQShape*> none;
    for (int count : {16000, 10000, 12000, 24000}) {
        SCOPED_TRACE(count);
        std::vector<CVQShape*> shapes;
        for (int i = 0; i < count; ++i)
            shapes.push_back(Own(MakeShape(Anywhere())));
        Held held;
        held.Build(shapes);
        EXPECT_GT(Check(*held.index, shapes, none), 40);
        // Objects put in at the front and moved: the index follows them.
        for (int k = 0; k < 300; ++k) {
            shapes.insert(shapes.begin(), Own(MakeShape(Anywhere())));
            if (!held.index->Inserted(shapes, 0))
                held.Build(shapes);
        }
        for (int k = 0; k < 300; ++k)
            shapes[std::size_t(Int(0, int(shapes.size()) - 1))]->MoveBy({Fixed(Coord(-50, 50) * 65536), 0});
        if (held.index->NeedsRebuild())
            held.Build(shapes);
        EXPECT_GT(Check(*held.index, shapes, none), 40);
        // The index goes before its objects: its tables serve the next.
        held.Drop();
        m_owned.clear();
    }
}

// An empty place or an object standing twice: the index answers no query
// (the array walks instead), and once it lets go, an index over the sound
// array files every object again.
TEST_F(ShapeIndexRandom, DamagedArrayIsLeftToTheWalk)
{
    struct Case {
        const char* what;
        bool twice;
    };
    for (const Case& c : {Case{"an empty place", false}, Case{"an object standing twice", true}}) {
        SCOPED_TRACE(c.what);
        m_random.seed(11);
        std::vector<CVQShape*> shapes;
        for (int i = 0; i < 1500; ++i)
            shapes.push_back(Own(MakeShape(Anywhere())));
        std::vector<CVQShape*> damaged = shapes;
        damaged.insert(damaged.begin() + 700, c.twice ? shapes[300] : nullptr);
        Held held;
        held.Build(damaged);
        EXPECT_FALSE(held.index->NeedsRebuild());
        for (int q = 0; q < 40; ++q) {
            std::vector<CVQShape*> found;
            EXPECT_FALSE(held.index->Query(SomeRect(), found));
            EXPECT_TRUE(found.empty());
        }
        held.Build(shapes);
        EXPECT_GT(Check(*held.index, shapes, {}), 40);
    }
}

// Many insertions and removals in one pass over an array, as an undo step
// makes them: the array holds what the same edits of a plain vector give,
// its index files each run of new objects between its neighbours (the keys
// follow the array, and queries answer as the walk), and places out of
// order are refused with the array left as it was.
TEST_F(ShapeIndexRandom, ASpliceKeepsTheArraysIndex)
{
    const int savedMinimum = CVQShapeArray::s_indexMinimum;
    CVQShapeArray::s_indexMinimum = 0;
    for (unsigned seed : {7u, 8u, 9u}) {
        SCOPED_TRACE(seed);
        m_random.seed(seed);
        CVQShapeArray array;
        std::vector<CVQShape*> plain;
        for (int i = 0; i < 1500; ++i)
            plain.push_back(Own(MakeShape(Anywhere())));
        for (CVQShape* shape : plain)
            array.Add(shape);
        std::vector<CVQShape*> found;
        array.QueryRect(SomeRect(), found);
        int indexedRounds = 0;
        for (int round = 0; round < 12; ++round) {
            // Runs at the front, at the back and between, some long; drops
            // alone and in runs.
            std::vector<std::pair<int, CVQShape*>> changes;
            std::vector<CVQShape*> expected;
            int place = 0;
            const int size = int(plain.size());
            while (place <= size) {
                const int step = Int(0, round % 3 == 0 ? 400 : 60);
                const int to = std::min(size, place + step);
                expected.insert(expected.end(), plain.begin() + place, plain.begin() + to);
                place = to;
                for (int k = Int(0, 2) == 0 ? Int(1, 40) : Int(0, 2); k > 0; --k) {
                    CVQShape* fresh = Own(MakeShape(Anywhere()));
                    changes.emplace_back(place, fresh);
                    expected.push_back(fresh);
                }
                if (place == size)
                    break;
                for (int k = Int(0, 3); k > 0 && place < size; --k)
                    changes.emplace_back(place++, nullptr);
            }
            array.Splice(changes);
            plain = expected;
            ASSERT_EQ(array.Objects(), plain);
            std::int64_t key = 0;
            if (array.GetOrderKey(plain.front(), key)) {
                ++indexedRounds;
                std::int64_t last = key;
                for (std::size_t i = 1; i < plain.size(); ++i) {
                    ASSERT_TRUE(array.GetOrderKey(plain[i], key)) << i;
                    ASSERT_LT(last, key) << i;
                    last = key;
                }
            }
            for (int q = 0; q < 40; ++q) {
                const LongRect rect = SomeRect();
                found.clear();
                if (array.QueryRect(rect, found)) {
                    EXPECT_EQ(found, Walk(plain, {}, rect));
                }
            }
        }
        EXPECT_GE(indexedRounds, 10);

        // Out of order, a drop past the end, a second drop of one place.
        const std::vector<std::vector<std::pair<int, CVQShape*>>> refused = {
            {{5, nullptr}, {3, nullptr}},
            {{int(plain.size()), nullptr}},
            {{4, nullptr}, {4, nullptr}},
            {{2, nullptr}, {2, plain[0]}},
            {{int(plain.size()) + 1, plain[0]}},
        };
        for (const auto& changes : refused) {
            EXPECT_THROW(array.Splice(changes), CInvalidArgException);
            EXPECT_EQ(array.Objects(), plain);
        }
        array.RemoveAll();
    }
    CVQShapeArray::s_indexMinimum = savedMinimum;
}

// The objects changed since the last mark, as an undo step reads them: each
// counted once however often it moves, before and after the queries that
// bring the grid up to date; none once marked; none while no index exists.
TEST_F(ShapeIndexRandom, CountsEachObjectChangedSinceTheMarkOnce)
{
    const int savedMinimum = CVQShapeArray::s_indexMinimum;
    CVQShapeArray::s_indexMinimum = 0;
    m_random.seed(11);
    CVQShapeArray array;
    for (int i = 0; i < 200; ++i)
        array.Add(Own(new CVQLineShape(Anywhere(), Anywhere(), 0)));
    const LongPoint step{65536, -65536};
    array[3]->MoveBy(step);
    EXPECT_EQ(array.GeometryChangedSinceMark(), 0u);   // no index yet
    std::vector<CVQShape*> found;
    array.QueryRect(SomeRect(), found);
    EXPECT_EQ(array.GeometryChangedSinceMark(), 0u);

    array[3]->MoveBy(step);
    array[3]->MoveBy(step);
    array.QueryRect(SomeRect(), found);
    array[3]->MoveBy(step);
    array[7]->SetShapePoint(0, Anywhere());
    array[7]->UpdateExtents();
    EXPECT_EQ(array.GeometryChangedSinceMark(), 2u);
    array.QueryRect(SomeRect(), found);
    EXPECT_EQ(array.GeometryChangedSinceMark(), 2u);

    array.MarkGeometryUnchanged();
    EXPECT_EQ(array.GeometryChangedSinceMark(), 0u);
    for (int i = 0; i < array.GetSize(); ++i)
        array[i]->MoveBy(step);
    EXPECT_EQ(array.GeometryChangedSinceMark(), 200u);
    array.MarkGeometryUnchanged();
    array[3]->MoveBy(step);
    EXPECT_EQ(array.GeometryChangedSinceMark(), 1u);
    array.RemoveAll();
    CVQShapeArray::s_indexMinimum = savedMinimum;
}

// A build in runs side by side makes the very tables a build in one part
// makes, whatever the count of parts: the same grid, cells holding the same
// slots in the same order, the same lists and the same back pointers, with
// borrowed objects, empty places and objects standing twice (in one run or
// in two; at the end of one run and the start of the next, where the later
// place is likely met first) among them.
TEST_F(ShapeIndexRandom, BuildInPartsMakesTheTablesOfOnePart)
{
    enum class Damage { kNone, kEmpty, kTwiceClose, kTwiceFar, kFrontAtBack, kTwiceAcrossRuns };
    struct Case {
        const char* what;
        Damage damage;
    };
    const Case cases[] = {
        {"a sound array", Damage::kNone},
        {"an empty place", Damage::kEmpty},
        {"an object standing twice close by", Damage::kTwiceClose},
        {"an object standing twice far apart", Damage::kTwiceFar},
        {"the front object standing again at the back", Damage::kFrontAtBack},
        {"an object ending one run standing again at the start of the next", Damage::kTwiceAcrossRuns},
    };
    // The index's tables, and each object's key as the index finds it.
    const auto filing = [](const CShapeIndex& index, const std::vector<CVQShape*>& shapes) {
        std::vector<std::int64_t> t = index.Tables();
        for (const CVQShape* shape : shapes) {
            std::int64_t key = -1;
            t.push_back(index.KeyOf(shape, key));
            t.push_back(key);
        }
        return t;
    };
    for (const Case& c : cases) {
        for (unsigned seed : {21u, 22u}) {
            SCOPED_TRACE(testing::Message() << c.what << ", seed " << seed);
            m_random.seed(seed);
            std::vector<CVQShape*> drawing;
            for (int i = Int(3000, 3500); i > 0; --i)
                drawing.push_back(Own(MakeShape(Anywhere())));
            std::vector<CVQShape*> lent;
            for (CVQShape* shape : drawing)
                if (Int(0, 30) == 0)
                    lent.push_back(shape);
            Held lender;
            lender.Build(lent);
            const std::set<const CVQShape*> borrowed(lent.begin(), lent.end());
            for (unsigned parts : {2u, 3u, 4u, 7u, 16u}) {
                SCOPED_TRACE(testing::Message() << parts << " parts");
                std::vector<CVQShape*> shapes = drawing;
                const auto again = [&shapes](std::size_t from, std::size_t at) {
                    CVQShape* shape = shapes[from];
                    shapes.insert(shapes.begin() + std::ptrdiff_t(at), shape);
                };
                // The second run starts where the array, one longer, is split.
                const std::size_t secondRun = (shapes.size() + 1) / parts;
                switch (c.damage) {
                case Damage::kNone:
                    break;
                case Damage::kEmpty:
                    shapes.insert(shapes.begin() + 1700, nullptr);
                    break;
                case Damage::kTwiceClose:
                    again(1200, 1203);
                    break;
                case Damage::kTwiceFar:
                    again(150, 2900);
                    break;
                case Damage::kFrontAtBack:
                    again(0, shapes.size());
                    break;
                case Damage::kTwiceAcrossRuns:
                    again(secondRun - 1, secondRun);
                    break;
                }
                const bool sound = c.damage == Damage::kNone;
                Held one;
                one.index = std::make_unique<CShapeIndex>(shapes, 1);
                const std::vector<std::int64_t> expected = filing(*one.index, shapes);
                one.Drop();
                Held held;
                held.index = std::make_unique<CShapeIndex>(shapes, parts);
                EXPECT_TRUE(filing(*held.index, shapes) == expected);
                if (sound) {
                    EXPECT_GT(Check(*held.index, shapes, borrowed), 40);
                } else {
                    std::vector<CVQShape*> found;
                    EXPECT_FALSE(held.index->Query(SomeRect(), found));
                }
            }
        }
    }
}

// The cell of a coordinate: the quotient by a multiplication is the one the
// division gives, at and around every multiple of the size and far out.
TEST(ShapeIndexQuotient, IsTheDivisionsQuotient)
{
    std::mt19937_64 random(5);
    const std::int64_t sizes[] = {1, 2, 3, 7, 10, 65536, 65537, 99991, 1000003, (std::int64_t(1) << 32) - 1,
                                  std::int64_t(1) << 33, 987654321987};
    for (const std::int64_t size : sizes) {
        SCOPED_TRACE(size);
        const double inverse = 1.0 / double(size);
        const auto check = [&](std::int64_t distance) {
            if (distance < 0 || distance >= (std::int64_t(1) << 40))
                return;
            ASSERT_EQ(CShapeIndex::Quotient(distance, size, inverse), distance / size) << distance;
        };
        for (std::int64_t k : {std::int64_t(0), std::int64_t(1), std::int64_t(2), std::int64_t(3), std::int64_t(1000),
                               std::int64_t(65535), std::int64_t(65536), std::int64_t(1) << 20})
            for (std::int64_t d = -2; d <= 2; ++d)
                check(k * size + d);
        for (int i = 0; i < 20000; ++i) {
            const std::int64_t distance = std::int64_t(random() >> (24 + random() % 40));
            check(distance);
            check(distance / size * size);
            check(distance / size * size - 1);
        }
    }
}

// The reach an object is filed under: the union of its cached extents (stale
// or not, either orientation), its computed extents and the box of its
// points, members' reach added for a group; no reach at all for kinds that
// measure themselves from more, or a group holding one.
TEST(ShapeIndexReach, IsTheUnionOfExtentsAndPoints)
{
    struct Box {
        std::int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
        void Add(std::int64_t x, std::int64_t y)
        {
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    };
    // What the reach must hold, from the object's own answers.
    std::function<void(const CVQShape&, Box&)> expect = [&](const CVQShape& shape, Box& box) {
        if (IsGroupShape(shape))
            for (const CVQShape* member : static_cast<const CVQGroupShape&>(shape).GetMembers())
                expect(*member, box);
        for (const LongRect& r : {shape.GetExtents(), shape.CalcExtents()}) {
            if (r.IsInverted())
                continue;
            box.Add(r.left, r.top);
            box.Add(r.right, r.bottom);
        }
        for (int i = 0; i < shape.GetNumShapePoints(); ++i)
            box.Add(shape.GetShapePoint(i).x, shape.GetShapePoint(i).y);
    };
    auto points = [](CVQShape* shape, std::initializer_list<LongPoint> list) {
        int i = 0;
        for (const LongPoint& p : list)
            shape->SetShapePoint(i++, p);
        shape->UpdateExtents();
        return shape;
    };
    auto polygon = [&](std::int32_t kind, bool closed) {
        return points(new CVQPolygonShape(kind, 5, closed), {P(0, 0), P(40, -30), P(90, 10), P(60, 70), P(10, 50)});
    };
    auto arc = [&](std::int32_t kind) {
        auto* shape = new CVQArcShape(kind);
        if (kind == CVQArcShape::kElliptic)
            return points(shape, {P(50, 50), P(80, 50), P(20, 50), P(80, 65)});
        return points(shape, {P(50, 50), P(80, 50), P(20, 90)});
    };
    auto rectangle = [&](CVQRectangle* shape) {
        return points(shape, {P(5, 5), P(45, 5), P(45, 25), P(5, 25)});
    };
    struct Case {
        const char* what;
        std::function<CVQShape*()> make;
        bool filed;
    };
    const Case cases[] = {
        {"line", [&] { return new CVQLineShape(P(3, 4), P(-20, 33), 0); }, true},
        {"open polygon", [&] { return polygon(CVQPolygonShape::kPolygon, false); }, true},
        {"closed smoothed polygon", [&] { return polygon(CVQPolygonShape::kPolySpline, true); }, true},
        {"freehand spline", [&] { return polygon(CVQPolygonShape::kFreeSpline, false); }, true},
        {"bezier", [&] { return points(new CVQBezierShape(4), {P(0, 0), P(30, 90), P(60, -90), P(90, 0)}); }, true},
        {"cubic", [&] { return points(new CVQCubicShape(4, false), {P(0, 0), P(30, 90), P(60, -90), P(90, 0)}); }, true},
        {"rectangle", [&] { return rectangle(new CVQRectangle(CVQRectangle::kCornerDrawn)); }, true},
        {"circle", [&] { return points(new CVQCircle(CVQCircle::kCentreRadius), {P(10, 10), P(35, 10)}); }, true},
        {"circular arc", [&] { return arc(CVQArcShape::kRadial); }, true},
        {"group of plain kinds",
         [&] { return new CVQGroupShape(std::vector<CVQShape*>{new CVQLineShape(P(0, 0), P(9, 9), 0),
                                                               polygon(CVQPolygonShape::kPolygon, true)}); },
         true},
        {"ellipse", [&] { return rectangle(new CVQEllipse(CVQRectangle::kCornerDrawn)); }, false},
        {"elliptic arc", [&] { return arc(CVQArcShape::kElliptic); }, false},
        {"test shape", [&] { return new TestPolyShape({P(0, 0), P(5, 5)}); }, false},
        {"group holding an ellipse",
         [&] { return new CVQGroupShape(std::vector<CVQShape*>{new CVQLineShape(P(0, 0), P(9, 9), 0),
                                                               rectangle(new CVQEllipse(CVQRectangle::kCornerDrawn))}); },
         false},
    };
    // The cached extents as they are, stale beyond the points, stale inside
    // them, kept inverted, inverted across only, and empty.
    const std::function<void(CVQShape&)> staleness[] = {
        [](CVQShape&) {},
        [](CVQShape& s) { s.SetExtents(LongRect{P(-500, -400).x, P(-500, -400).y, P(-450, -380).x, P(-450, -380).y}); },
        [](CVQShape& s) { s.SetExtents(LongRect{P(20, 20).x, P(20, 20).y, P(21, 21).x, P(21, 21).y}); },
        [](CVQShape& s) { s.SetExtents(LongRect{P(300, 300).x, P(300, 300).y, P(200, 250).x, P(200, 250).y}); },
        [](CVQShape& s) { s.SetExtents(LongRect{P(300, 200).x, P(300, 200).y, P(200, 250).x, P(200, 250).y}); },
        [](CVQShape& s) { s.SetExtents(kEmptyStartLongRect); },
    };
    for (const Case& c : cases) {
        for (std::size_t k = 0; k < std::size(staleness); ++k) {
            SCOPED_TRACE(testing::Message() << c.what << ", cached extents " << k);
            std::unique_ptr<CVQShape> shape(c.make());
            if (IsGroupShape(*shape))
                shape->UpdateExtents();
            staleness[k](*shape);
            LongRect reach;
            ASSERT_EQ(CShapeIndex::ReachOf(*shape, reach), c.filed);
            if (!c.filed)
                continue;
            Box box;
            expect(*shape, box);
            EXPECT_EQ(reach.left, box.left);
            EXPECT_EQ(reach.top, box.top);
            EXPECT_EQ(reach.right, box.right);
            EXPECT_EQ(reach.bottom, box.bottom);
        }
    }
}

}  // namespace
