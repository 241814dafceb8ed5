#include "platform/IdleDriver.h"
#include "platform/KeyState.h"
#include "platform/TrackingLock.h"
#include "platform/WidgetTrackSource.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A window that counts the input that reaches it.
class Canvas : public QWidget {
public:
    Canvas() { setFocusPolicy(Qt::StrongFocus); }
    int m_mouse = 0;
    int m_keys = 0;
    int m_menus = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++m_mouse; }
    void mouseReleaseEvent(QMouseEvent*) override { ++m_mouse; }
    void mouseMoveEvent(QMouseEvent*) override { ++m_mouse; }
    void keyPressEvent(QKeyEvent*) override { ++m_keys; }
    void keyReleaseEvent(QKeyEvent*) override { ++m_keys; }
    void contextMenuEvent(QContextMenuEvent*) override { ++m_menus; }
};

// Runs the action from inside the event loop that Next is about to start,
// so that Next has to wait for what the action causes.
void Soon(std::function<void()> action)
{
    QTimer::singleShot(0, qApp, std::move(action));
}

// Makes the window active and focused on the offscreen platform.
void Activate(QWidget* w)
{
    w->activateWindow();
    QApplication::setActiveWindow(w);
    w->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
}

class WidgetSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeyState().Reset();
        m_canvas.setGeometry(100, 100, 200, 150);
        m_canvas.show();
        Activate(&m_canvas);
    }

    Canvas m_canvas;
    ManualTrackClock m_clock{500};
};

TEST_F(WidgetSource, PressMoveReleaseArriveThroughTheGrab)
{
    {
        WidgetTrackSource source(&m_canvas, m_clock);
        EXPECT_EQ(QWidget::mouseGrabber(), &m_canvas);

        Soon([this] { QTest::mousePress(&m_canvas, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20)); });
        TrackEvent e = source.Next();
        EXPECT_EQ(e.type, TrackEventType::MouseDown);
        EXPECT_EQ(e.button, MK_LBUTTON);
        EXPECT_EQ(e.point, (POINT{10, 20}));
        EXPECT_EQ(e.keyFlags, MK_LBUTTON);
        EXPECT_FALSE(e.overOtherWindow);
        EXPECT_EQ(e.time, 500u);

        m_clock.Advance(16);
        Soon([this] { QTest::mouseMove(&m_canvas, QPoint(30, 40)); });
        e = source.Next();
        EXPECT_EQ(e.type, TrackEventType::MouseMove);
        EXPECT_EQ(e.point, (POINT{30, 40}));
        EXPECT_EQ(e.keyFlags, MK_LBUTTON);
        EXPECT_EQ(e.time, 516u);
        EXPECT_EQ(source.CursorPos(), (POINT{30, 40}));

        // Beyond the window's edge the point goes on in client pixels.
        Soon([this] { QTest::mouseMove(&m_canvas, QPoint(260, -12)); });
        e = source.Next();
        EXPECT_EQ(e.point, (POINT{260, -12}));

        Soon([this] { QTest::mouseRelease(&m_canvas, Qt::LeftButton, Qt::ShiftModifier, QPoint(31, 41)); });
        e = source.Next();
        EXPECT_EQ(e.type, TrackEventType::MouseUp);
        EXPECT_EQ(e.button, MK_LBUTTON);
        EXPECT_EQ(e.keyFlags, MK_SHIFT);
        EXPECT_TRUE(KeyState().IsDown(VK_SHIFT));
        EXPECT_FALSE(KeyState().IsDown(VK_LBUTTON));
    }
    // The loop owned the input: the window saw none of it, and the grab ends
    // with the source.
    EXPECT_EQ(m_canvas.m_mouse, 0);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(WidgetSource, DoubleClickAndOtherButtons)
{
    WidgetTrackSource source(&m_canvas, m_clock);
    QTest::mouseDClick(&m_canvas, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    QTest::mouseRelease(&m_canvas, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    // Already taken: Next hands them out without waiting.
    TrackEvent e = source.Next();
    EXPECT_EQ(e.type, TrackEventType::DoubleClick);
    EXPECT_EQ(e.button, MK_LBUTTON);
    EXPECT_EQ(e.point, (POINT{5, 6}));
    EXPECT_EQ(source.Next().type, TrackEventType::MouseUp);

    QTest::mousePress(&m_canvas, Qt::RightButton, Qt::ControlModifier, QPoint(7, 8));
    e = source.Next();
    EXPECT_EQ(e.type, TrackEventType::MouseDown);
    EXPECT_EQ(e.button, MK_RBUTTON);
    EXPECT_EQ(e.keyFlags, UINT(MK_RBUTTON | MK_CONTROL));
    // The menu request the window system sends after a right press.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(7, 8), m_canvas.mapToGlobal(QPoint(7, 8)));
    QApplication::sendEvent(&m_canvas, &menu);
    EXPECT_EQ(m_canvas.m_menus, 0);
    QTest::mouseRelease(&m_canvas, Qt::RightButton, Qt::NoModifier, QPoint(7, 8));
    EXPECT_EQ(source.Next().type, TrackEventType::MouseUp);

    // A button the loops know nothing of is taken but not handed out.
    QTest::mousePress(&m_canvas, Qt::BackButton, Qt::NoModifier, QPoint(7, 8));
    QTest::mouseRelease(&m_canvas, Qt::BackButton, Qt::NoModifier, QPoint(7, 8));
    QTest::mouseClick(&m_canvas, Qt::MiddleButton, Qt::NoModifier, QPoint(9, 9));
    e = source.Next();
    EXPECT_EQ(e.type, TrackEventType::MouseDown);
    EXPECT_EQ(e.button, MK_MBUTTON);
}

TEST_F(WidgetSource, APressOverAnotherWindowSaysSo)
{
    QWidget other;
    other.setGeometry(600, 100, 100, 100);
    other.show();
    WidgetTrackSource source(&m_canvas, m_clock);
    QTest::mousePress(&other, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    const TrackEvent e = source.Next();
    EXPECT_EQ(e.type, TrackEventType::MouseDown);
    EXPECT_TRUE(e.overOtherWindow);
    EXPECT_EQ(e.point, (POINT{510, 10}));
}

TEST_F(WidgetSource, KeysComeToTheLoopWithTheirRepeatBitAndFireNoShortcut)
{
    int fired = 0;
    QAction undo(&m_canvas);
    undo.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undo.setShortcutContext(Qt::WindowShortcut);
    m_canvas.addAction(&undo);
    QObject::connect(&undo, &QAction::triggered, [&] { ++fired; });
    // Without a tracking loop the shortcut works.
    QTest::keyClick(&m_canvas, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(fired, 1);
    const int keysBefore = m_canvas.m_keys;

    WidgetTrackSource source(&m_canvas, m_clock);
    Soon([this] { QTest::keyClick(&m_canvas, Qt::Key_Escape); });
    TrackEvent e = source.Next();
    EXPECT_EQ(e.type, TrackEventType::KeyDown);
    EXPECT_EQ(e.key, VK_ESCAPE);
    EXPECT_FALSE(e.repeat);
    e = source.Next();
    EXPECT_EQ(e.type, TrackEventType::KeyUp);
    EXPECT_EQ(e.key, VK_ESCAPE);

    // Ctrl goes down and up around Z.
    QTest::keyClick(&m_canvas, Qt::Key_Z, Qt::ControlModifier);
    const std::pair<TrackEventType, UINT> sequence[] = {
        {TrackEventType::KeyDown, VK_CONTROL}, {TrackEventType::KeyDown, 'Z'},
        {TrackEventType::KeyUp, 'Z'}, {TrackEventType::KeyUp, VK_CONTROL}};
    for (auto [type, key] : sequence) {
        e = source.Next();
        EXPECT_EQ(e.type, type);
        EXPECT_EQ(e.key, key);
        if (key == 'Z') {
            EXPECT_EQ(e.keyFlags, UINT(MK_CONTROL));
        }
    }
    EXPECT_FALSE(KeyState().IsDown(VK_CONTROL));
    EXPECT_EQ(fired, 1);

    // Held C repeats: downs with the repeat bit, and the releases in between
    // that the window system adds are not handed out.
    QKeyEvent firstDown(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c", false);
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_C, Qt::NoModifier, "c", true);
    QKeyEvent repeatDown(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c", true);
    QKeyEvent lastUp(QEvent::KeyRelease, Qt::Key_C, Qt::NoModifier, "c", false);
    QApplication::sendEvent(&m_canvas, &firstDown);
    e = source.Next();
    EXPECT_EQ(e.key, UINT('C'));
    EXPECT_FALSE(e.repeat);
    EXPECT_TRUE(KeyState().IsDown('C'));
    QApplication::sendEvent(&m_canvas, &repeatUp);
    EXPECT_TRUE(KeyState().IsDown('C'));
    QApplication::sendEvent(&m_canvas, &repeatDown);
    e = source.Next();
    EXPECT_EQ(e.type, TrackEventType::KeyDown);
    EXPECT_TRUE(e.repeat);
    QApplication::sendEvent(&m_canvas, &lastUp);
    e = source.Next();
    EXPECT_EQ(e.type, TrackEventType::KeyUp);
    EXPECT_FALSE(KeyState().IsDown('C'));

    // Alt alone would be a system key.
    QTest::keyPress(&m_canvas, Qt::Key_Alt, Qt::AltModifier);
    e = source.Next();
    EXPECT_EQ(e.key, VK_MENU);
    EXPECT_TRUE(e.systemKey);
    EXPECT_TRUE(e.alt);
    QTest::keyRelease(&m_canvas, Qt::Key_Alt, Qt::NoModifier);
    source.Next();

    EXPECT_EQ(m_canvas.m_keys, keysBefore);
}

TEST_F(WidgetSource, FocusGoingElsewhereIsCaptureLost)
{
    QWidget other;
    other.setGeometry(600, 100, 100, 100);
    other.show();
    WidgetTrackSource source(&m_canvas, m_clock);
    Soon([&] { Activate(&other); });
    EXPECT_EQ(source.Next().type, TrackEventType::CaptureLost);
    EXPECT_TRUE(source.IsLost());
    EXPECT_NE(QWidget::mouseGrabber(), &m_canvas);
    // From then on at once, without waiting.
    EXPECT_EQ(source.Next().type, TrackEventType::CaptureLost);
    // Input no longer goes to the loop.
    QTest::mousePress(&m_canvas, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_EQ(m_canvas.m_mouse, 1);
    QTest::mouseRelease(&m_canvas, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
}

TEST_F(WidgetSource, APopupOpeningIsCaptureLost)
{
    QWidget popup(nullptr, Qt::Popup);
    popup.resize(50, 50);
    WidgetTrackSource source(&m_canvas, m_clock);
    Soon([&] { popup.show(); });
    EXPECT_EQ(source.Next().type, TrackEventType::CaptureLost);
    popup.hide();
}

TEST_F(WidgetSource, ClosingTheWindowIsCaptureLostAndDeletionWaits)
{
    auto* view = new Canvas;
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setGeometry(100, 300, 120, 80);
    view->show();
    QPointer<Canvas> alive(view);
    int document = 0;  // stands for the view's document
    bool documentDeleted = false;
    {
        WidgetTrackSource source(view, m_clock);
        source.Keep(&document);
        Soon([&] {
            view->close();  // asks for the deferred delete of the view
            DeleteWhenUnlocked(&document, [&] { documentDeleted = true; });
        });
        EXPECT_EQ(source.Next().type, TrackEventType::CaptureLost);
        // Let the loop run on as the tracking code would (painting, timers):
        // nothing is deleted under it.
        QEventLoop later;
        QTimer::singleShot(0, &later, &QEventLoop::quit);
        later.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive);
        EXPECT_FALSE(documentDeleted);
        EXPECT_TRUE(IsTrackingLocked(view));
        EXPECT_TRUE(IsTrackingLocked(&document));
    }
    // The loop has ended; the deletions run from the event loop.
    EXPECT_FALSE(IsTrackingLocked(&document));
    EXPECT_TRUE(alive);
    EXPECT_FALSE(documentDeleted);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(documentDeleted);
}

TEST_F(WidgetSource, DeleteLaterOfAParentWaitsToo)
{
    auto* frame = new QWidget;
    auto* view = new Canvas;
    view->setParent(frame);
    frame->setGeometry(100, 300, 120, 80);
    frame->show();
    QPointer<QWidget> alive(frame);
    QPointer<Canvas> viewAlive(view);
    {
        WidgetTrackSource source(view, m_clock);
        Soon([&] {
            frame->deleteLater();
            QTimer::singleShot(0, [&] {
                if (viewAlive)
                    QTest::mousePress(viewAlive, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
            });
        });
        EXPECT_EQ(source.Next().type, TrackEventType::MouseDown);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

TEST_F(WidgetSource, AHiddenWindowCannotBeTracked)
{
    Canvas hidden;
    WidgetTrackSource source(&hidden, m_clock);
    EXPECT_EQ(source.Next().type, TrackEventType::CaptureLost);
    EXPECT_NE(QWidget::mouseGrabber(), &hidden);
}

TEST_F(WidgetSource, TimerTicksWhileTheLoopWaitsWithoutSpinning)
{
    int idleRuns = 0;
    CIdleDriver idle([&](int) {
        ++idleRuns;
        return false;
    });
    int wakeUps = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &m_canvas,
                     [&] { ++wakeUps; });

    WidgetTrackSource source(&m_canvas, m_clock);
    m_clock.Set(7000);
    source.StartTimer(30);
    TrackEvent e = source.Next();
    EXPECT_EQ(e.type, TrackEventType::Timer);
    EXPECT_EQ(e.time, 7000u);
    EXPECT_EQ(e.point, source.CursorPos());
    // A spinning loop would wake thousands of times in 30 ms; a waiting one
    // a handful.
    EXPECT_LT(wakeUps, 50);
    // The application's idle processing ran inside the tracking loop.
    EXPECT_GT(idleRuns, 0);

    // Ticks do not pile up while the loop is not asking: after a pause of
    // several intervals the next tick is a fresh one.
    m_clock.Set(8000);
    QEventLoop pause;
    QTimer::singleShot(100, &pause, &QEventLoop::quit);
    pause.exec();
    m_clock.Set(9000);
    e = source.Next();
    EXPECT_EQ(e.type, TrackEventType::Timer);
    e = source.Next();
    EXPECT_EQ(e.type, TrackEventType::Timer);
    EXPECT_EQ(e.time, 9000u);

    // Input comes through between ticks, and a stopped timer is silent.
    source.StopTimer();
    QTimer::singleShot(60, [this] { QTest::mousePress(&m_canvas, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3)); });
    EXPECT_EQ(source.Next().type, TrackEventType::MouseDown);
}

TEST_F(WidgetSource, PostedEventComesFirst)
{
    WidgetTrackSource source(&m_canvas, m_clock);
    QTest::mousePress(&m_canvas, Qt::LeftButton, Qt::NoModifier, QPoint(1, 2));
    source.Post(TrackEvent::Move(90, 10, MK_LBUTTON));
    TrackEvent e = source.Next();
    EXPECT_EQ(e.type, TrackEventType::MouseMove);
    EXPECT_EQ(e.point, (POINT{90, 10}));
    EXPECT_EQ(source.Next().type, TrackEventType::MouseDown);
}

}  // namespace
