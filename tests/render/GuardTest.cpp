/*
 * Checks that scoped guards over a device context put back what they changed when their block
 * ends: selected pens and brushes, a stock object, drawing modes, and the bitmap of a memory
 * context. The tests share a fixture whose context draws on a 20 by 20 image; guards are opened in
 * an inner block, and the state is compared inside it and after it. Handles are reference counted,
 * so use counts show whether the context or a guard still holds an object.
 */
#include "platform/Bitmap.h"
#include "platform/Brush.h"
#include "platform/Pen.h"
#include "render/GDI.h"
#include "render/GDIBitmapDC.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

class Guards : public ::testing::Test {
protected:
    Guards() : image(20, 20, QImage::Format_RGB32), dc(image) { image.fill(Qt::white); }
    // Declared before dc because members are built in declaration order and dc is constructed from
    // the image; it also outlives dc on destruction.
    QImage image;
    CDC dc;
};

TEST_F(Guards, PenWithoutHandleLeavesTheSelectionAlone)
{
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    dc.SelectObject(&red);
    {
        CPen empty;
        CGDIObject<CPen> none(&dc, nullptr);
        // A null pointer and a pen without a handle both have to be ignored twice: when the guard
        // is built and again when it is destroyed, hence the second check after the block.
        CGDIObject<CPen> unmade(&dc, &empty);
        EXPECT_EQ(dc.GetCurrentPen(), red.GetSafeHandle());
    }
    EXPECT_EQ(dc.GetCurrentPen(), red.GetSafeHandle());
}

TEST_F(Guards, NestedBrushGuardsRestoreInStackOrder)
{
    const HGDIOBJ original = dc.GetCurrentBrush();
    CBrush a(RGB(1, 2, 3));
    CBrush b(RGB(4, 5, 6));
    {
        CGDIObject<CBrush> outer(&dc, &a);
        {
            CGDIObject<CBrush> inner(&dc, &b);
            // Guards end in reverse order, so the selection goes from b back to a and then to the
            // original brush.
            EXPECT_EQ(dc.GetCurrentBrush(), b.GetSafeHandle());
        }
        EXPECT_EQ(dc.GetCurrentBrush(), a.GetSafeHandle());
    }
    EXPECT_EQ(dc.GetCurrentBrush(), original);
}

TEST_F(Guards, GuardOfTheSelectedObjectLeavesItAsARestoreWould)
{
    const HGDIOBJ original = dc.GetCurrentPen();
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    const long redUses = red.GetSafeHandle().use_count();
    {
        CGDIObject<CPen> outer(&dc, &red);
        {
            // Already selected: the inner guard holds no reference of its own.
            CGDIObject<CPen> again(&dc, &red);
            // The one extra use comes from the selection that outer made; selecting the same pen
            // again must not add to it.
            EXPECT_EQ(red.GetSafeHandle().use_count(), redUses + 1);
            // Something selected inside the block and left there is undone.
            dc.SelectObject(&blue);
        }
        EXPECT_EQ(dc.GetCurrentPen(), red.GetSafeHandle());
        {
            CGDIObject<CPen> again(&dc, &red);
            CGDIObject<CPen> other(&dc, &blue);
            // At the end of this block, other goes first and puts red back, so again finds its own
            // pen selected.
            EXPECT_EQ(dc.GetCurrentPen(), blue.GetSafeHandle());
        }
        EXPECT_EQ(dc.GetCurrentPen(), red.GetSafeHandle());
    }
    EXPECT_EQ(dc.GetCurrentPen(), original);
    // No reference to either pen is left behind in the DC or a guard.
    EXPECT_EQ(red.GetSafeHandle().use_count(), redUses);
    EXPECT_EQ(blue.GetSafeHandle().use_count(), 1);
}

TEST_F(Guards, SelectingByMovingGivesTheSameStateAsByCopying)
{
    CBrush a(RGB(1, 2, 3));
    CBrush b(RGB(4, 5, 6));
    dc.SelectObject(&a);
    // A copy of the handle, so that moving it into the context leaves b with its own reference.
    HGDIOBJ moved = b.GetSafeHandle();
    const HGDIOBJ previous = dc.SelectGdiObject(std::move(moved));
    EXPECT_EQ(previous, a.GetSafeHandle());
    EXPECT_EQ(dc.GetCurrentBrush(), b.GetSafeHandle());
    EXPECT_FALSE(moved);
    // The two holders are b and the context; a third would mean that the move had left a copy
    // behind.
    EXPECT_EQ(b.GetSafeHandle().use_count(), 2);
    // An empty handle changes nothing and answers nothing.
    EXPECT_FALSE(dc.SelectGdiObject(HGDIOBJ()));
    EXPECT_EQ(dc.GetCurrentBrush(), b.GetSafeHandle());
}

TEST_F(Guards, StockObjectAndModesComeBack)
{
    CBrush a(RGB(1, 2, 3));
    dc.SelectObject(&a);
    // The brush and this colour differ from a new context's, so a guard that restored defaults
    // instead of the previous values would fail.
    dc.SetBkColor(RGB(9, 9, 9));
    {
        CGDIStockObject hollow(&dc, NULL_BRUSH);
        CGDIROP rop(&dc, R2_NOT);
        CGDIArcDirection dir(&dc, AD_CLOCKWISE);
        CGDIBackColor back(&dc, RGB(255, 255, 255));
        CGDITextColor text(&dc, RGB(1, 1, 1));
        CGDIBackMode mode(&dc, TRANSPARENT);
        CGDITextAlign align(&dc, TA_BASELINE | TA_UPDATECP);
        EXPECT_EQ(dc.GetCurrentBrush(), CGdiObject::GetStockObject(NULL_BRUSH));
        EXPECT_EQ(dc.GetROP2(), R2_NOT);
        EXPECT_EQ(dc.GetArcDirection(), AD_CLOCKWISE);
        EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    }
    EXPECT_EQ(dc.GetCurrentBrush(), a.GetSafeHandle());
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(dc.GetArcDirection(), AD_COUNTERCLOCKWISE);
    EXPECT_EQ(dc.GetBkColor(), RGB(9, 9, 9));
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(dc.GetTextAlign(), TA_LEFT | TA_TOP);
}

TEST_F(Guards, RestoredWhenAnExceptionUnwinds)
{
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    const HGDIOBJ original = dc.GetCurrentPen();
    try {
        CGDIObject<CPen> pen(&dc, &red);
        CGDIROP rop(&dc, R2_XORPEN);
        // Unwinding destroys rop and then pen before the handler is entered, so the checks below
        // see the restored state.
        throw std::runtime_error("abandoned");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(dc.GetCurrentPen(), original);
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
}

TEST_F(Guards, BitmapContextDrawsIntoItsBitmapAndGivesItBack)
{
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 6, 4));
    {
        CGDIBitmapDC memory(&dc, &bitmap);
        EXPECT_EQ(memory.GetCurrentBitmap(), bitmap.GetSafeHandle());
        memory.FillSolidRect(RECT{0, 0, 6, 4}, RGB(0, 128, 0));
        dc.BitBlt(2, 2, 6, 4, &memory, 0, 0, SRCCOPY);
    }
    // The 6 by 4 block lands at (2, 2), so this pixel is the bitmap's (2, 1); green 128 is 0x80.
    EXPECT_EQ(image.pixel(4, 3), 0xFF008000u);
    EXPECT_EQ(bitmap.ToImage().pixel(5, 3), 0xFF008000u);
    // Without a bitmap the context still works on its own one-pixel bitmap.
    CGDIBitmapDC empty(&dc, nullptr);
    EXPECT_TRUE(empty.GetCurrentBitmap());
    EXPECT_EQ(empty.GetCurrentBitmap().use_count(), 1);
}

} // namespace
