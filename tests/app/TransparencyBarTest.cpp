// The opacity popup: positions to opacities, and the undo steps its
// movements make between two losses of activation.

#include "view/TransparencyBar.h"
#include "view/ViewTestSupport.h"
#include "undo/UndoHistory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

// Checks how slider positions 0 to 100 become opacities 0 to 255, then moves the slider of a bar
// attached to a real view and reads that view's undo history. The tests choose a target first,
// since a movement applies to the current target. IsNewChange links the movements: it is true
// until one of them makes an undo step and true again once the bar loses activation, so the
// movements in between share a step.
TEST(TransparencyBar, PositionsBecomeOpacities)
{
    // The expected values are position * 255 / 100 rounded to nearest, halves upwards: 1 gives
    // 2.55 and so 3, 10 gives 25.5 and so 26, 99 gives 252.45 and so 252.
    const struct {
        int position;
        int opacity;
    } cases[] = {{0, 0}, {1, 3}, {2, 5}, {10, 26}, {50, 128}, {99, 252}, {100, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(CTransparencyBar::OpacityForPosition(c.position), c.opacity) << c.position;
}

class TransparencyBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetInterfaceLanguage(UiLanguage::English);
        MakeInchDrawing(m_doc);
        m_view = std::make_unique<CSolvaneView>(&m_doc);
        m_view->resize(400, 300);
        m_view->OnInitialUpdate();
        m_bar = new CTransparencyBar(m_view.get());
        m_bar->SetView(&m_view->Editor());
    }
    void Deactivate()
    {
        QEvent deactivate(QEvent::WindowDeactivate);
        // sendEvent delivers at once, so the bar has already reacted when this returns.
        QCoreApplication::sendEvent(m_bar, &deactivate);
    }

    // Declared before the view, which is given its address, so that it is destroyed after the
    // view.
    CSolvaneDoc m_doc;
    std::unique_ptr<CSolvaneView> m_view;
    CTransparencyBar* m_bar = nullptr;
};

TEST_F(TransparencyBarTest, OneDragOfThePenOpacityIsOneUndoStep)
{
    m_bar->SetTarget(CTransparencyBar::kPenOpacity);
    m_bar->SetPosition(100);
    m_bar->ShowAt(QPoint(40, 60));
    // The bar opens 18 pixels to the right of and below the given point: 40 + 18 and 60 + 18.
    EXPECT_EQ(m_bar->pos(), QPoint(58, 78));
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
    EXPECT_TRUE(m_bar->IsNewChange());
    // Each value differs from the one before, as QSlider reports only real changes. The first
    // movement makes the step and the other three join it.
    for (int p : {80, 50, 20, 0})
        m_bar->GetSlider()->setValue(p);
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 1);
    EXPECT_EQ(m_view->UndoHistory().GetUndoItem(0).m_actionStringId, 516);
    EXPECT_FALSE(m_bar->IsNewChange());

    // Clicking elsewhere hides the bar; the next movement is a new step.
    Deactivate();
    EXPECT_FALSE(m_bar->isVisible());
    EXPECT_TRUE(m_bar->IsNewChange());
    m_bar->ShowAt(QPoint(40, 60));
    m_bar->GetSlider()->setValue(30);
    m_bar->GetSlider()->setValue(40);
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 2);
}

TEST_F(TransparencyBarTest, PlacingTheSliderAppliesNothing)
{
    m_bar->SetTarget(CTransparencyBar::kPenOpacity);
    // SetPosition moves the handle without counting as a movement by the user, so the next real
    // one still opens a step.
    m_bar->SetPosition(37);
    EXPECT_EQ(m_bar->GetPosition(), 37);
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
    EXPECT_TRUE(m_bar->IsNewChange());
}

// With nothing selected the drawing's fill takes the opacity; one drag is
// one undo step of the fill's own name.
TEST_F(TransparencyBarTest, OneDragOfAFillOpacityIsOneStepOfItsFill)
{
    struct Case {
        int target;
        int undoName;
    } cases[] = {{CTransparencyBar::kFillOpacity, 515}, {CTransparencyBar::kParallelFillOpacity, 524}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        m_bar->SetTarget(c.target);
        // Both cases share one bar. Ending the previous run here makes the second target's drag
        // open its own step instead of continuing the first.
        Deactivate();
        const int steps = m_view->UndoHistory().GetUndoCount();
        for (int p : {80, 50, 20})
            m_bar->GetSlider()->setValue(p);
        EXPECT_FALSE(m_bar->IsNewChange());
        EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), steps + 1);
        // Steps are indexed from the oldest, so the count taken before the drag is the index of
        // the step it added.
        EXPECT_EQ(m_view->UndoHistory().GetUndoItem(steps).m_actionStringId, c.undoName);
        const int opacity = c.target == CTransparencyBar::kFillOpacity ? m_doc.DefaultFill().m_opacity
                                                                       : m_doc.DefaultParallel().m_fill.m_opacity;
        // The last movement decides the value: 20 * 255 / 100 = 51.
        EXPECT_EQ(opacity, CTransparencyBar::OpacityForPosition(20));
    }
}

TEST_F(TransparencyBarTest, TheBarIsTheOpacityPopup)
{
    EXPECT_EQ(m_bar->windowTitle(), "Opacity");
    EXPECT_EQ(m_bar->GetSlider()->minimum(), 0);
    EXPECT_EQ(m_bar->GetSlider()->maximum(), 100);
    EXPECT_EQ(m_bar->GetSlider()->tickInterval(), 10);
    EXPECT_TRUE(m_bar->windowFlags() & Qt::WindowStaysOnTopHint);
}

}  // namespace
