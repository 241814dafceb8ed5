// The slide show: its dialog's choices and checks, the slides a click, a key
// or the timer shows, the ways it ends, and the picture of a slide over its
// master.

#include "ViewTestSupport.h"

#include "document/Layer.h"
#include "ids/CommandIds.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "view/SlideShow.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Plays slide shows and their setup dialog against a small in-memory drawing and checks which
// slide is current, which pixels are painted and when the show is gone. Layers() builds the
// drawing, then Start() stores delay and master in it before opening a show on it, so the layers
// must exist first. Tests then drive the show with simulated clicks, keys or direct timer calls. A
// closed show is deleted through a posted event, so tests watch it with a QPointer and flush
// deferred deletes before expecting null.
class SlideShow : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetInterfaceLanguage(UiLanguage::English);
        MakeMetricDrawing(m_doc, 1, 1);
    }
    // Putting the runner back here rather than at the end of a test covers a test that a failed
    // ASSERT leaves early.
    ~SlideShow() override { SetModalDialogRunner(m_previous); }

    // Layers until there are n; layer i carries a black square 100 units
    // lower than layer i - 1's.
    void Layers(int n)
    {
        // The drawing already has layer 0, so only i > 0 adds one. The total is n only when
        // starting from a single layer: Layers(1) then Layers(2) gives two layers, with a second
        // square on layer 0 over the first.
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                m_doc.AddLayer();
            // AddShape is meant to put the square on layer i, so that layer has to be active
            // first.
            m_doc.SetActiveLayerIndex(i);
            m_doc.AddShape(new SolidRect(10, 10 + 100.0 * i, 60, 60 + 100.0 * i, kBlack));
        }
    }
    // The delay is in seconds, and 0 means clicks and arrows step the show. The 400 by 800 window
    // has room for three squares, the third reaching down to 260.
    CSlideShowView* Start(int delay, bool master)
    {
        m_doc.SetSlideShowDelay(delay);
        m_doc.SetSlideShowMasterLayer(master ? 1 : 0);
        auto* show = new CSlideShowView(m_doc, nullptr);
        show->resize(400, 800);
        show->OnInitialUpdate();
        show->show();
        return show;
    }

    CSolvaneDoc m_doc;
    ModalDialogRunner m_previous;
};

TEST_F(SlideShow, ManualClicksStepThroughTheLayersOverTheMasterAndTheLastCloses)
{
    Layers(3);
    QPointer<CSlideShowView> show = Start(0, true);
    EXPECT_FALSE(show->IsTimerRunning());
    // Layer 0 serves as the master, so the first slide is layer 1.
    EXPECT_EQ(show->GetCurrentSlide(), 1);
    // The master's square and the slide's own; not layer 3's.
    show->UpdateWindow();
    // Each sample is the middle of a square: layer i spans 10 + 100i to 60 + 100i, giving 35, 135
    // and 235.
    EXPECT_EQ(PixelAt(show->BackBuffer(), 35, 35), kBlack);
    EXPECT_EQ(PixelAt(show->BackBuffer(), 35, 135), kBlack);
    EXPECT_EQ(PixelAt(show->BackBuffer(), 35, 235), kWhite);
    QTest::mouseClick(show, Qt::LeftButton);
    EXPECT_EQ(show->GetCurrentSlide(), 2);
    show->UpdateWindow();
    EXPECT_EQ(PixelAt(show->BackBuffer(), 35, 135), kWhite);
    EXPECT_EQ(PixelAt(show->BackBuffer(), 35, 235), kBlack);
    QTest::mouseClick(show, Qt::LeftButton);
    // Deferred deletes wait for the event loop, which the test does not run; without this flush
    // the pointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(show.isNull());
}

TEST_F(SlideShow, ArrowsStepAndCloseAtEitherEnd)
{
    Layers(3);
    {
        QPointer<CSlideShowView> show = Start(0, false);
        EXPECT_EQ(show->GetCurrentSlide(), 0);
        QTest::keyClick(show, Qt::Key_Right);
        QTest::keyClick(show, Qt::Key_Right);
        EXPECT_EQ(show->GetCurrentSlide(), 2);
        QTest::keyClick(show, Qt::Key_Left);
        EXPECT_EQ(show->GetCurrentSlide(), 1);
        // Other keys are swallowed.
        QTest::keyClick(show, Qt::Key_A);
        QTest::keyClick(show, Qt::Key_Down);
        EXPECT_EQ(show->GetCurrentSlide(), 1);
        QTest::keyClick(show, Qt::Key_Left);
        ASSERT_FALSE(show.isNull());
        // The show is on slide 0 here, so one more step back closes it.
        QTest::keyClick(show, Qt::Key_Left);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(show.isNull());
    }
    // Escape, Ctrl+Pause and a right click close in either mode; a close
    // from the desktop does not.
    const std::function<void(CSlideShowView*)> enders[] = {
        [](CSlideShowView* s) { QTest::keyClick(s, Qt::Key_Escape); },
        [](CSlideShowView* s) { QTest::keyClick(s, Qt::Key_Pause, Qt::ControlModifier); },
        [](CSlideShowView* s) { QTest::mouseClick(s, Qt::RightButton); },
    };
    // Delay 0 is the manual mode and 5 the timed one; each way of ending is tried on a new show in
    // both.
    for (const int delay : {0, 5}) {
        for (const auto& end : enders) {
            QPointer<CSlideShowView> show = Start(delay, false);
            // The show refuses an ordinary close request, so close() returns false; Pause without
            // Ctrl must not end it either.
            EXPECT_FALSE(show->close());
            QTest::keyClick(show, Qt::Key_Pause);
            ASSERT_FALSE(show.isNull());
            end(show);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(show.isNull()) << delay;
        }
    }
}

TEST_F(SlideShow, TheTimerGoesRoundAndClicksAndArrowsWait)
{
    Layers(3);
    QPointer<CSlideShowView> show = Start(2, false);
    ASSERT_TRUE(show->IsTimerRunning());
    EXPECT_EQ(show->GetTimerInterval(), 2000);
    QTest::mouseClick(show, Qt::LeftButton);
    QTest::keyClick(show, Qt::Key_Right);
    EXPECT_EQ(show->GetCurrentSlide(), 0);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        // Calling the handler directly spares the two-second waits. From slide 0 of three, five
        // ticks give 1, 2, 0, 1, 2: the timer wraps where a manual step would close.
        show->OnTimer();
        seen.push_back(show->GetCurrentSlide());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1, 2}));
    QTest::keyClick(show, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(show.isNull());
}

TEST_F(SlideShow, ASmallDrawingIsNotEnlarged)
{
    Layers(1);
    QPointer<CSlideShowView> show = Start(0, true);
    // One layer: no master, one slide.
    EXPECT_EQ(show->GetCurrentSlide(), 0);
    show->UpdateWindow();
    // At factor 1 the square ends at pixel 60.
    EXPECT_EQ(PixelAt(show->BackBuffer(), 58, 58), kBlack);
    // Were the drawing enlarged twofold from the origin, the square would span 20 to 120 and this
    // pixel would be black.
    EXPECT_EQ(PixelAt(show->BackBuffer(), 63, 63), kWhite);
    QTest::mouseClick(show, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(show.isNull());
}

TEST_F(SlideShow, TheDialogChecksItsSecondsAndStoresTheChoices)
{
    Layers(1);
    {
        CSlideShowDlg dialog(m_doc);
        EXPECT_TRUE(dialog.m_pManual->isChecked());
        EXPECT_FALSE(dialog.m_pSeconds->isEnabled());
        EXPECT_EQ(dialog.m_pSeconds->text(), "2");
        EXPECT_FALSE(dialog.m_pMaster->isEnabled());
        dialog.m_pAutomatic->setChecked(true);
        EXPECT_TRUE(dialog.m_pSeconds->isEnabled());
    }
    // Adds just one layer, the second, so that there is a master to choose.
    Layers(2);
    const struct {
        const char* seconds;
        bool accepted;
        int delay;
    } cases[] = {{"0", false, 0}, {"1000", false, 0}, {"x", false, 0}, {"1", true, 1}, {"999", true, 999}};
    for (const auto& c : cases) {
        m_doc.SetSlideShowDelay(0);
        m_doc.SetModifiedFlag(false);
        CSlideShowDlg dialog(m_doc);
        dialog.m_pAutomatic->setChecked(true);
        dialog.m_pSeconds->setText(c.seconds);
        dialog.m_pMaster->setChecked(true);
        int messages = 0;
        // Counts the messages and answers them at once, so a refusal does not wait for a user.
        const MessageBoxHandler previous = SetMessageBoxHandler([&](const QString&, UINT) {
            ++messages;
            return IDOK;
        });
        dialog.accept();
        SetMessageBoxHandler(previous);
        // The dialog is never executed, so its result stays Rejected, the initial value, unless
        // accept() goes through.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.seconds;
        EXPECT_EQ(messages, c.accepted ? 0 : 1) << c.seconds;
        EXPECT_EQ(m_doc.SlideShowDelay(), c.delay) << c.seconds;
        EXPECT_EQ(m_doc.SlideShowMasterLayer() != 0, c.accepted) << c.seconds;
        // Storing the show's choices does not mark the drawing as changed.
        EXPECT_FALSE(m_doc.IsModified());
    }
    // Manual stores no delay, whatever the field says.
    m_doc.SetSlideShowDelay(7);
    CSlideShowDlg dialog(m_doc);
    EXPECT_TRUE(dialog.m_pAutomatic->isChecked());
    EXPECT_EQ(dialog.m_pSeconds->text(), "7");
    // Still set by the last accepted case above.
    EXPECT_TRUE(dialog.m_pMaster->isChecked());
    dialog.m_pManual->setChecked(true);
    dialog.m_pSeconds->setText("junk");
    dialog.accept();
    EXPECT_EQ(m_doc.SlideShowDelay(), 0);
}

TEST_F(SlideShow, TheViewsCommandPlaysTheShowFullScreen)
{
    Layers(2);
    CSolvaneView view(&m_doc);
    view.resize(300, 200);
    view.show();
    view.OnInitialUpdate();
    // Stands in for the user: ticks the master, accepts and returns the result. Any other dialog
    // is reported and rejected.
    m_previous = SetModalDialogRunner([](QDialog& dialog) {
        auto* setup = qobject_cast<CSlideShowDlg*>(&dialog);
        EXPECT_NE(setup, nullptr);
        if (!setup)
            return int(QDialog::Rejected);
        setup->m_pMaster->setChecked(true);
        setup->accept();
        return setup->result();
    });
    EXPECT_TRUE(view.OnCmdMsg(kCmdSlideShow, CCmdTarget::Code::Command, nullptr));
    CSlideShowView* show = nullptr;
    // The command does not hand back the show it opens, so it is looked up among the top-level
    // windows.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* s = qobject_cast<CSlideShowView*>(w))
            show = s;
    }
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(show->isFullScreen());
    EXPECT_EQ(show->GetCurrentSlide(), 1);
    QPointer<CSlideShowView> alive = show;
    QTest::keyClick(show, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

} // namespace
