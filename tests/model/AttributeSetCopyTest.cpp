// Copy Attributes: what an attribute set takes from a shape.

#include "model/AttributeSet.h"
#include "model/TestShapes.h"
#include "model/VQFillShape.h"

#include <gtest/gtest.h>

namespace {

// Each test fills a shape, calls CopyFromShape on a new AttributeSet and compares the two. Fill,
// pen and information come from the shape, the parallel fill only from a parallel shape, and an
// own bitmap arrives as a second table entry.
TEST(AttributeSetCopy, TakesFillPenAndInformationAndBringsChoicesBack)
{
    CVQFillShape shape;
    shape.m_pen.m_widthCode = 7;
    shape.m_fill.m_kind = kPaintColor;
    shape.m_fill.m_value = 0x00AA00;
    shape.SetInfo("Door", "2", "", "", "five");

    AttributeSet set;
    // The two negative codes hold a parked choice, and copying brings it back as code + 2: -1
    // becomes 1 and -2 becomes 0. The parallel choice, already 1, stays as it is.
    set.m_applyFill = -1;   // was 1 before a group was copied
    set.m_applyPen = -2;    // was 0
    set.m_applyParallelFill = 1;
    set.m_parallelFill.m_kind = kPaintColor;
    set.CopyFromShape(shape);
    EXPECT_EQ(set.m_applyFill, 1);
    EXPECT_EQ(set.m_applyPen, 0);
    EXPECT_EQ(set.m_applyParallelFill, 1);
    EXPECT_EQ(set.m_fill, shape.m_fill);
    EXPECT_EQ(set.m_pen, shape.m_pen);
    EXPECT_EQ(set.m_info, shape.GetInfoArray());
    EXPECT_EQ(set.m_parallelFill.m_kind, kPaintColor);   // not a parallel shape: kept
    EXPECT_EQ(set.m_applyInfo, 0);
}

TEST(AttributeSetCopy, AParallelShapeGivesItsBandFill)
{
    TestPolyShape shape({P(0, 0), P(1, 0)});
    shape.m_parallel = true;
    shape.m_parallelAttr.m_fill.m_value = 0x123456;
    AttributeSet set;
    set.CopyFromShape(shape);
    EXPECT_EQ(set.m_parallelFill, shape.m_parallelAttr.m_fill);
    EXPECT_EQ(set.m_fill.m_kind, kPaintNone);   // the base's fill: none
}

TEST(AttributeSetCopy, AnOwnPatternIsDuplicated)
{
    CVQFillShape shape;
    shape.m_fill.SetOwnBitmap(BitmapTable::Add(Dib::Create(8, 8, 1)));
    AttributeSet set;
    set.CopyFromShape(shape);
    EXPECT_EQ(set.m_fill.m_kind, kPaintBitmap);
    // Only the handles are compared: a shared one would tie both fills to a single table entry.
    EXPECT_NE(set.m_fill.OwnBitmap(), shape.m_fill.OwnBitmap());
}

} // namespace
