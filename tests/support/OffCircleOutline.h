#pragma once
// An outline whose first edge is an arc with its far end off its circle, for
// the formats that store an outline as its parts. The arc's part is written
// from its end on the circle, so it reads back running the other way; the
// path must still run from the arc's far end after a read, and a closed one
// the same way round.

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "kernel/FixedMath.h"
#include "model/ArcEdge.h"
#include "model/Edge.h"
#include "model/VQMetaPolyShape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace OffCircleOutline {

inline LongPoint At(int x, int y)
{
    return LongPoint{x * 0x10000, y * 0x10000};   // whole units in 16.16
}

// Where the path starts: at no distance from the centre the radius gives.
inline LongPoint FarEnd()
{
    return At(2560, 10);
}

// The arc, then a line; closed, a second line back to the arc's far end.
inline CVQMetaPolyShape* Make(std::int32_t direction, bool closed = false)
{
    const LongPoint centre = At(10, 5);
    const Fixed radius = FixedVectorLength(At(0, 0) - centre);
    CEdgeList edges;
    edges.push_back(std::make_unique<CArcEdge>(centre, LongPoint{radius, radius}, FarEnd(), At(0, 0), direction, 0));
    edges.push_back(std::make_unique<CEdge>(At(0, 0), At(0, 10)));
    if (closed)
        edges.push_back(std::make_unique<CEdge>(At(0, 10), FarEnd()));
    auto* shape = new CVQMetaPolyShape(std::move(edges));
    shape->UpdateExtents();
    shape->SetDatumCode(CVQShape::kDatumCenter);
    return shape;
}

// The outline read back runs as it was made.
inline void ExpectAsMade(const CVQShape* shape, bool closed = false)
{
    const auto* outline = dynamic_cast<const CVQMetaPolyShape*>(shape);
    ASSERT_NE(outline, nullptr);
    const CEdgeList& edges = outline->Edges();
    ASSERT_EQ(edges.size(), closed ? 3u : 2u);
    EXPECT_EQ(edges[0]->m_start, FarEnd());
    EXPECT_EQ(edges[0]->m_end, At(0, 0));
    EXPECT_EQ(edges[1]->m_start, At(0, 0));
    EXPECT_EQ(edges[1]->m_end, At(0, 10));
    if (closed) {
        EXPECT_EQ(edges[2]->m_start, At(0, 10));
        EXPECT_EQ(edges[2]->m_end, FarEnd());
    }
}

// Saves a drawing of the outline (open and closed, the arc turning either
// way), opens the file in a new drawing and saves that, twice over: after
// each read the outline runs as made, and the save of what was read gives
// the bytes it was read from (`exact`), or, where the format rounds values
// on a first save, the second and third saves give the same bytes.
// `alsoSame` compares the drawing saved with the one first read.
template <class Bytes>
void ExpectKeptThroughSaves(const std::function<Bytes(CSolvaneDoc&)>& save,
                            const std::function<bool(CSolvaneDoc&, const Bytes&)>& open, bool exact,
                            const std::function<void(CSolvaneDoc&, CSolvaneDoc&)>& alsoSame = {})
{
    for (const bool closed : {false, true}) {
        for (const auto direction : {CArcEdge::kClockwise, CArcEdge::kAnticlockwise}) {
            SCOPED_TRACE(testing::Message() << "closed " << closed << " direction " << int(direction));
            CSolvaneDoc doc;
            ASSERT_TRUE(doc.OnNewDocument(nullptr));
            doc.GetLayer(0)->m_shapes.Add(Make(direction, closed));
            Bytes saved = save(doc);
            for (int round = 0; round < 2; ++round) {
                CSolvaneDoc read;
                ASSERT_TRUE(read.OnNewDocument(nullptr));
                ASSERT_TRUE(open(read, saved)) << "read " << round;
                ASSERT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 1);
                if (round == 0 && alsoSame)
                    alsoSame(doc, read);
                ExpectAsMade(read.GetLayer(0)->m_shapes[0], closed);
                const Bytes again = save(read);
                if (exact || round == 1) {
                    EXPECT_TRUE(again == saved) << "save " << round + 2;
                }
                saved = again;
            }
        }
    }
}

} // namespace OffCircleOutline
