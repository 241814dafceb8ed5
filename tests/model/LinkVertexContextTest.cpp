// The moved-objects list of a link propagation answers membership as a
// search of the list would, through appends, truncations (to nothing too)
// and the switch from searching to the map as the list grows past a few
// dozen objects.

#include "model/LinkVertexContext.h"
#include "model/VQLineShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

TEST(LinkVertexContext, AnswersAsASearchOfTheList)
{
    // Objects to point at; the context never reads them.
    std::vector<std::unique_ptr<CVQLineShape>> pool;
    for (int i = 0; i < 120; ++i)
        pool.push_back(std::make_unique<CVQLineShape>(LongPoint{0, 0}, LongPoint{65536, 0}, 0));
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        CLinkVertexContext context;
        for (int step = 0; step < 600; ++step) {
            const unsigned op = random() % 10;
            if (op < 6) {
                // Repeats too: a group and its member may both be listed.
                context.m_shapes.push_back(pool[random() % pool.size()].get());
            } else if (op < 8 && !context.m_shapes.empty()) {
                context.TruncateTo(random() % (context.m_shapes.size() + 1));
            } else {
                const CVQShape* asked = pool[random() % pool.size()].get();
                const bool listed =
                    std::find(context.m_shapes.begin(), context.m_shapes.end(), asked) != context.m_shapes.end();
                ASSERT_EQ(context.ContainsShape(asked), listed) << "seed " << seed << " step " << step;
            }
            if (step % 97 == 0) {
                context.TruncateTo(0);
                EXPECT_FALSE(context.ContainsShape(pool[0].get()));
            }
        }
        for (const auto& shape : pool) {
            const bool listed =
                std::find(context.m_shapes.begin(), context.m_shapes.end(), shape.get()) != context.m_shapes.end();
            EXPECT_EQ(context.ContainsShape(shape.get()), listed);
        }
    }
}

} // namespace
