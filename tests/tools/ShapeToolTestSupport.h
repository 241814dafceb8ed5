#pragma once
// What the tests of the box, circle and arc tools share: the tool fixture
// with a document pen and fill that stand out, the one object a tool made,
// and the comparison of points to a small tolerance.

#include "ToolTestSupport.h"

#include "kernel/FillModel.h"
#include "kernel/Paint.h"
#include "kernel/PenModel.h"
#include "undo/UndoHistory.h"

#include <cstdlib>

class ShapeToolFixture : public ToolFixture {
public:
    void SetUp() override
    {
        ToolFixture::SetUp();
        PenModel pen = m_doc.DefaultPen();
        pen.m_widthCode = 2;
        pen.m_value = RGB(200, 0, 0);
        m_doc.SetDefaultPen(pen);
        FillModel fill = m_doc.DefaultFill();
        fill.m_kind = kPaintColor;
        fill.m_value = RGB(0, 120, 0);
        m_doc.SetDefaultFill(fill);
    }

    // The only object on the active layer as a T, or null.
    template <class T>
    T* Only()
    {
        if (Layer().m_shapes.GetSize() != 1)
            return nullptr;
        return dynamic_cast<T*>(Layer().m_shapes[0]);
    }
    // The frontmost object as a T, or null.
    template <class T>
    T* Front()
    {
        if (Layer().m_shapes.GetSize() == 0)
            return nullptr;
        return dynamic_cast<T*>(Layer().m_shapes[0]);
    }
    // The new object is selected alone and was recorded as one undo step
    // "Creation".
    void ExpectCreated(CVQShape* shape)
    {
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(m_view->GetSelection().size(), 1u);
        EXPECT_EQ(m_view->GetSelection()[0], shape);
        ASSERT_EQ(m_view->UndoHistory().GetUndoCount(), 1);
        EXPECT_EQ(m_view->UndoHistory().GetUndoItem(0).m_actionStringId, 505);
        // The default datum.
        EXPECT_EQ(shape->m_datumCode, shape->GetDefaultDatumCode());
        EXPECT_TRUE(m_doc.IsModified());
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(m_view->GetSizeLine(i).isEmpty());
        EXPECT_FALSE(m_view->IsRenderingHeld());
    }
    // Nothing was made and nothing recorded.
    void ExpectNothingMade(int objectsBefore = 0)
    {
        EXPECT_EQ(Layer().m_shapes.GetSize(), objectsBefore);
        EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
        EXPECT_FALSE(m_view->IsRenderingHeld());
    }
    // Starts again with a new drawing and view.
    void Restart()
    {
        TearDown();
        m_view.reset();
        m_doc.DeleteAllLayers();
        SetUp();
    }
    void UseQuarterInchGrid()
    {
        m_doc.GetActiveLayer()->m_gridIndex = 5;   // 18 points
        m_view->SetGridForLayer(5);
    }
};

// Two points within a few units of 1/65536 of each other.
inline ::testing::AssertionResult Near(const LongPoint& a, const LongPoint& b, Fixed tolerance = 8)
{
    if (std::abs(std::int64_t(a.x) - b.x) <= tolerance && std::abs(std::int64_t(a.y) - b.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x / 65536.0 << ", " << a.y / 65536.0 << ") is not ("
                                         << b.x / 65536.0 << ", " << b.y / 65536.0 << ")";
}
