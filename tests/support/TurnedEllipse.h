#pragma once
// A turned ellipse, for the formats that store an ellipse as its centre,
// radii and turn: a read makes its corners from those, and a save takes them
// back from the corners. Neither may move or shrink the ellipse, nor turn
// its corners the other way.

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "kernel/FixedMath.h"
#include "model/VQEllipse.h"

#include <gtest/gtest.h>

#include <functional>

namespace TurnedEllipse {

inline LongPoint At(int x, int y)
{
    return LongPoint{x * 0x10000, y * 0x10000};   // whole units in 16.16
}

// An ellipse 80 by 40 about (50, 40), turned by that many degrees as the
// program turns an object.
inline CVQEllipse* Make(int degrees)
{
    const Fixed rotation = degrees * 0x10000;
    const LongPoint centre = At(50, 40);
    const LongPoint flat[4] = {At(10, 20), At(90, 20), At(90, 60), At(10, 60)};
    auto* ellipse = new CVQEllipse(CVQRectangle::kCentreDrawn);
    for (int i = 0; i < 4; ++i)
        ellipse->SetShapePoint(i, RotatePointAbout(flat[i], rotation, centre));
    ellipse->m_rotation = rotation;
    ellipse->UpdateExtents();
    return ellipse;
}

// Saves a drawing of the ellipse turned by each of several angles, opens
// the file in a new drawing and saves that, five times over: each ellipse
// read has the turn and, within a few units of the grid, the corners it
// was made with, and every save of what was read gives the same bytes.
template <class Bytes>
void ExpectKeptThroughSaves(const std::function<Bytes(CSolvaneDoc&)>& save,
                            const std::function<bool(CSolvaneDoc&, const Bytes&)>& open)
{
    for (const int degrees : {7, 30, 45, 100, 200, 333}) {
        SCOPED_TRACE(testing::Message() << "turned by " << degrees);
        CSolvaneDoc original;
        ASSERT_TRUE(original.OnNewDocument(nullptr));
        CVQEllipse* made = Make(degrees);
        original.GetLayer(0)->m_shapes.Add(made);
        Bytes bytes = save(original);
        Bytes first;
        for (int cycle = 1; cycle <= 5; ++cycle) {
            SCOPED_TRACE(testing::Message() << "read " << cycle);
            CSolvaneDoc read;
            ASSERT_TRUE(read.OnNewDocument(nullptr));
            ASSERT_TRUE(open(read, bytes));
            ASSERT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 1);
            const auto* ellipse = dynamic_cast<const CVQEllipse*>(read.GetLayer(0)->m_shapes[0]);
            ASSERT_NE(ellipse, nullptr);
            EXPECT_EQ(ellipse->m_rotation, made->m_rotation);
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(ellipse->GetShapePoint(i).x, made->GetShapePoint(i).x, 3) << "corner " << i;
                EXPECT_NEAR(ellipse->GetShapePoint(i).y, made->GetShapePoint(i).y, 3) << "corner " << i;
            }
            bytes = save(read);
            if (cycle == 1)
                first = bytes;
            EXPECT_TRUE(bytes == first);
        }
    }
}

} // namespace TurnedEllipse
