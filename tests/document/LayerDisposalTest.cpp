// Layers let go of by a document, freed where handed over when they hold few
// objects and on another thread when they hold many: every object goes either
// way, an index built on them included, and the index built next on this
// thread answers as the walk does.

#include "document/Layer.h"
#include "document/LayerDisposal.h"
#include "model/LinkVertex.h"
#include "model/ShapeIndex.h"
#include "model/VQShapeArray.h"

#include "model/VQLineShape.h"

#include "DocTestShape.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// A line that counts its ends (on whichever thread).
struct CountedLine : CVQLineShape {
    CountedLine(double x, double y) : CVQLineShape(P(x, y), P(x + 2, y + 1), 0) { UpdateExtents(); }
    ~CountedLine() override { ++s_destroyed; }
    static std::atomic<int> s_destroyed;
};
std::atomic<int> CountedLine::s_destroyed{0};

// A layer of count objects in rows, with two links, and its spatial index
// built when asked.
CLayer* MakeLayer(int count, bool indexed)
{
    auto* layer = new CLayer;
    for (int i = 0; i < count; ++i) {
        layer->m_shapes.Add(new CountedLine(i % 400, i / 400));
    }
    if (count >= 2) {
        layer->m_links.AddTail(new CLinkVertex(1, layer->m_shapes[0], 0));
        layer->m_links.AddTail(new CLinkVertex(1, layer->m_shapes[1], 1));
    }
    if (indexed) {
        std::vector<CVQShape*> found;
        EXPECT_TRUE(layer->m_shapes.QueryRect(LongRect{F(0), F(0), F(5), F(5)}, found));
    }
    return layer;
}

TEST(LayerDisposal, FreesEveryObjectAtOnceOrAside)
{
    constexpr int kMinimum = int(LayerDisposal::kAsideMinimum);
    struct Case {
        const char* name;
        std::vector<int> counts;
        bool indexed;
        bool atOnce;
    };
    const Case cases[] = {
        {"none", {}, false, true},
        {"one small layer", {10}, false, true},
        {"just short, over two layers", {kMinimum / 2, kMinimum / 2 - 1}, true, true},
        {"just enough, over two layers", {kMinimum / 2, kMinimum - kMinimum / 2}, false, false},
        {"one large indexed layer", {kMinimum + 5000}, true, false},
        {"a large and an empty layer", {0, kMinimum}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CLayer*> layers;
        int objects = 0;
        for (int count : c.counts) {
            layers.push_back(MakeLayer(count, c.indexed && count >= CVQShapeArray::s_indexMinimum));
            objects += count;
        }
        const int before = CountedLine::s_destroyed;
        LayerDisposal::Free(std::move(layers));
        if (c.atOnce) {
            EXPECT_EQ(CountedLine::s_destroyed - before, objects);
        }
        LayerDisposal::Wait();
        EXPECT_EQ(CountedLine::s_destroyed - before, objects);
    }
}

TEST(LayerDisposal, LayersHandedOverInARowAreAllFreed)
{
    const int count = int(LayerDisposal::kAsideMinimum) + 1;
    const int before = CountedLine::s_destroyed;
    for (int i = 0; i < 3; ++i)
        LayerDisposal::Free({MakeLayer(count, i != 1)});
    LayerDisposal::Wait();
    EXPECT_EQ(CountedLine::s_destroyed - before, 3 * count);
}

// Large layers handed over while a deferral lives wait for its end (the
// last one's, when they nest); small ones go at once all the same.
TEST(LayerDisposal, ADeferralHoldsLargeLayersUntilItEnds)
{
    const int large = int(LayerDisposal::kAsideMinimum);
    const int before = CountedLine::s_destroyed;
    {
        const LayerDisposal::Deferral outer;
        {
            const LayerDisposal::Deferral inner;
            LayerDisposal::Free({MakeLayer(large, true)});
            LayerDisposal::Free({MakeLayer(7, false)});
            EXPECT_EQ(CountedLine::s_destroyed - before, 7);
        }
        LayerDisposal::Free({MakeLayer(large + 1, false)});
        LayerDisposal::Wait();
        EXPECT_EQ(CountedLine::s_destroyed - before, 7);
    }
    LayerDisposal::Wait();
    EXPECT_EQ(CountedLine::s_destroyed - before, 7 + large + large + 1);
}

// The tables of the index freed aside serve the next index built here: it
// must answer every query as a walk of its own array does, while the old
// layer's objects are freed meanwhile.
TEST(LayerDisposal, TheNextIndexAnswersAsTheWalk)
{
    const int count = int(LayerDisposal::kAsideMinimum) + 300;
    LayerDisposal::Free({MakeLayer(count, true)});
    CLayer* next = MakeLayer(count - 1000, false);
    for (const LongRect& rect : {LongRect{F(0), F(0), F(3), F(3)}, LongRect{F(100), F(50), F(130), F(60)},
                                 LongRect{F(398), F(160), F(420), F(170)}}) {
        std::vector<CVQShape*> found;
        ASSERT_TRUE(next->m_shapes.QueryRect(rect, found));
        // Front first, as the index answers.
        std::vector<CVQShape*> walked;
        for (int i = 0; i < next->m_shapes.GetSize(); ++i) {
            CVQShape* shape = next->m_shapes[i];
            LongRect reach;
            if (!CShapeIndex::ReachOf(*shape, reach)
                || (reach.left <= rect.right && rect.left <= reach.right && reach.top <= rect.bottom
                    && rect.top <= reach.bottom))
                walked.push_back(shape);
        }
        EXPECT_EQ(found, walked);
        EXPECT_FALSE(walked.empty());
    }
    LayerDisposal::Wait();
    delete next;
}

}  // namespace
