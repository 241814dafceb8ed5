// A thread's own copies of the stock pens and brushes: the same pen or
// brush as the stock one, kept like a stock object, one object for each
// thread and the same one on every call of a thread.

#include "platform/Brush.h"
#include "platform/DCThreadStock.h"
#include "platform/GdiObject.h"
#include "platform/Pen.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ThreadStock, PensAndBrushesAreThisThreadsCopiesOfTheStockOnes)
{
    for (const int id : {BLACK_PEN, WHITE_PEN, NULL_PEN}) {
        SCOPED_TRACE(id);
        CPen stock, copy;
        stock.Attach(CGdiObject::GetStockObject(id));
        copy.Attach(ThreadStockObject(id));
        LOGPEN a{}, b{};
        ASSERT_TRUE(stock.GetLogPen(a));
        ASSERT_TRUE(copy.GetLogPen(b));
        EXPECT_EQ(a.lopnStyle, b.lopnStyle);
        EXPECT_EQ(a.lopnWidth.x, b.lopnWidth.x);
        EXPECT_EQ(a.lopnColor, b.lopnColor);
        EXPECT_NE(copy.GetSafeHandle(), stock.GetSafeHandle());
        EXPECT_EQ(copy.GetSafeHandle(), ThreadStockObject(id));
        // Kept like a stock object: deleting it leaves it.
        EXPECT_FALSE(copy.DeleteObject());
        EXPECT_TRUE(copy.HasHandle());
    }
    for (const int id : {WHITE_BRUSH, BLACK_BRUSH, GRAY_BRUSH, NULL_BRUSH}) {
        SCOPED_TRACE(id);
        CBrush stock, copy;
        stock.Attach(CGdiObject::GetStockObject(id));
        copy.Attach(ThreadStockObject(id));
        LOGBRUSH a{}, b{};
        ASSERT_TRUE(stock.GetLogBrush(a));
        ASSERT_TRUE(copy.GetLogBrush(b));
        EXPECT_EQ(a.lbStyle, b.lbStyle);
        EXPECT_EQ(a.lbColor, b.lbColor);
        EXPECT_NE(copy.GetSafeHandle(), stock.GetSafeHandle());
        EXPECT_FALSE(copy.DeleteObject());
        EXPECT_TRUE(copy.HasHandle());
    }
    // Another thread has copies of its own.
    HGDIOBJ there;
    std::thread other([&] { there = ThreadStockObject(BLACK_PEN); });
    other.join();
    ASSERT_TRUE(there);
    EXPECT_NE(there, ThreadStockObject(BLACK_PEN));
    // What is not a pen or a brush is the stock object itself.
    EXPECT_EQ(ThreadStockObject(DEFAULT_PALETTE), CGdiObject::GetStockObject(DEFAULT_PALETTE));
}

} // namespace
