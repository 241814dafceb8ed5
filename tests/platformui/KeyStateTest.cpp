#include "platform/KeyState.h"
#include "platform/TrackingLock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(VirtualKeys, QtKeysMapToWindowsCodes)
{
    const std::pair<int, UINT> cases[] = {
        {Qt::Key_A, 'A'},         {Qt::Key_C, 'C'},           {Qt::Key_E, 'E'},         {Qt::Key_M, 'M'},
        {Qt::Key_Z, 'Z'},         {Qt::Key_0, '0'},           {Qt::Key_9, '9'},         {Qt::Key_Shift, VK_SHIFT},
        {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU}, {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Tab, VK_TAB},
        {Qt::Key_Space, VK_SPACE}, {Qt::Key_End, VK_END},     {Qt::Key_Home, VK_HOME},  {Qt::Key_Left, VK_LEFT},
        {Qt::Key_Up, VK_UP},      {Qt::Key_Right, VK_RIGHT},  {Qt::Key_Down, VK_DOWN},  {Qt::Key_Return, VK_RETURN},
        {Qt::Key_Enter, VK_RETURN}, {Qt::Key_F1, VK_F1},      {Qt::Key_F10, VK_F10},    {Qt::Key_F12, VK_F1 + 11},
        {Qt::Key_unknown, 0},     {Qt::Key_Eacute, 0},
    };
    for (auto [qt, vk] : cases)
        EXPECT_EQ(VirtualKeyFromQtKey(qt), vk) << std::hex << qt;
}

class KeyStateTracker : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeyState().Install();
        KeyState().Reset();
        m_window.show();
    }
    void TearDown() override { KeyState().Reset(); }

    QWidget m_window;
};

// The Menu key and AltGr stand for Alt, which window managers keep with a
// mouse press: held, they read as Alt, and the mouse events in between
// (whose modifiers say Alt is up) do not release them. Alt itself still
// counts.
TEST_F(KeyStateTracker, TheMenuKeyAndAltGrReadAsAlt)
{
    // QTest types only the keys that have a character; these two are sent
    // as the keyboard sends them.
    auto send = [this](Qt::Key key, bool press) {
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_window, &event);
    };
    for (const Qt::Key standIn : {Qt::Key_Menu, Qt::Key_AltGr}) {
        SCOPED_TRACE(standIn);
        EXPECT_EQ(ProgramKeyFromQtKey(standIn), VK_MENU);
        EXPECT_FALSE(KeyState().IsDown(VK_MENU));
        send(standIn, true);
        EXPECT_TRUE(KeyState().IsDown(VK_MENU));
        EXPECT_LT(GetAsyncKeyState(VK_MENU), 0);
        QTest::mouseMove(&m_window, QPoint(10, 10));
        QTest::mousePress(&m_window, Qt::LeftButton, {}, QPoint(12, 12));
        EXPECT_TRUE(KeyState().IsDown(VK_MENU));
        QTest::mouseRelease(&m_window, Qt::LeftButton, {}, QPoint(12, 12));
        send(standIn, false);
        EXPECT_FALSE(KeyState().IsDown(VK_MENU));
    }
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Menu), VK_APPS);
    EXPECT_EQ(ProgramKeyFromQtKey(Qt::Key_A), UINT('A'));
    QTest::keyPress(&m_window, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(KeyState().IsDown(VK_MENU));
    QTest::keyRelease(&m_window, Qt::Key_Alt);
    EXPECT_FALSE(KeyState().IsDown(VK_MENU));
}

TEST_F(KeyStateTracker, HeldKeysFollowPressesAndReleasesAnywhereInTheApplication)
{
    QTest::keyPress(&m_window, Qt::Key_C);
    EXPECT_LT(GetAsyncKeyState('C'), 0);
    EXPECT_EQ(GetAsyncKeyState('E'), 0);
    QTest::keyPress(&m_window, Qt::Key_E);
    EXPECT_TRUE(KeyState().IsDown('C'));
    EXPECT_TRUE(KeyState().IsDown('E'));
    QTest::keyRelease(&m_window, Qt::Key_C);
    EXPECT_EQ(GetAsyncKeyState('C'), 0);
    EXPECT_LT(GetAsyncKeyState('E'), 0);
    QTest::keyRelease(&m_window, Qt::Key_E);
    EXPECT_FALSE(KeyState().IsDown('E'));

    // A release the window system adds to an auto-repeat leaves the key down.
    QTest::keyPress(&m_window, Qt::Key_M);
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_M, Qt::NoModifier, "m", true);
    QApplication::sendEvent(&m_window, &repeatUp);
    EXPECT_TRUE(KeyState().IsDown('M'));
    QTest::keyRelease(&m_window, Qt::Key_M);
    EXPECT_FALSE(KeyState().IsDown('M'));
}

TEST_F(KeyStateTracker, ModifiersAndButtonsComeFromEveryInputEvent)
{
    QTest::keyPress(&m_window, Qt::Key_Shift);
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_EQ(KeyState().MouseKeyFlags(), MK_SHIFT);

    QTest::mousePress(&m_window, Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(3, 3));
    EXPECT_TRUE(KeyState().IsDown(VK_LBUTTON));
    EXPECT_TRUE(KeyState().IsDown(VK_MENU));
    EXPECT_EQ(KeyState().MouseKeyFlags(), UINT(MK_LBUTTON | MK_SHIFT));

    // Shift let go while another program had the keyboard: the next event
    // without it says so.
    QTest::mouseRelease(&m_window, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_FALSE(KeyState().IsDown(VK_SHIFT));
    EXPECT_FALSE(KeyState().IsDown(VK_MENU));
    EXPECT_FALSE(KeyState().IsDown(VK_LBUTTON));
}

TEST_F(KeyStateTracker, LeavingTheApplicationReleasesEverything)
{
    QTest::keyPress(&m_window, Qt::Key_C);
    QTest::keyPress(&m_window, Qt::Key_Control, Qt::ControlModifier);
    ASSERT_TRUE(KeyState().IsDown('C'));
    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    QApplication::sendEvent(qApp, &inactive);
    EXPECT_FALSE(KeyState().IsDown('C'));
    EXPECT_FALSE(KeyState().IsDown(VK_CONTROL));
}

TEST(KeyStateForTests, StatesCanBeSetDirectly)
{
    CKeyState keys;
    keys.SetDown(VK_CONTROL, true);
    keys.SetDown('C', true);
    keys.SetDown(1000, true);  // out of range: ignored
    EXPECT_EQ(keys.GetAsyncKeyState(VK_CONTROL), SHORT(0x8000));
    EXPECT_LT(keys.GetAsyncKeyState('C'), 0);
    EXPECT_EQ(keys.GetAsyncKeyState(1000), 0);
    EXPECT_EQ(keys.MouseKeyFlags(), MK_CONTROL);
    keys.Reset();
    EXPECT_EQ(keys.GetAsyncKeyState(VK_CONTROL), 0);
}

TEST(TrackingLock, DeletionRunsAtOnceWhenUnlockedElseAfterTheLastLockFromTheEventLoop)
{
    int object = 0;
    int deleted = 0;
    DeleteWhenUnlocked(&object, [&] { ++deleted; });
    EXPECT_EQ(deleted, 1);

    auto outer = std::make_unique<CTrackingLock>(&object);
    auto inner = std::make_unique<CTrackingLock>(&object);  // a loop nested in another on the same view
    EXPECT_TRUE(IsTrackingLocked(&object));
    DeleteWhenUnlocked(&object, [&] { ++deleted; });
    DeleteWhenUnlocked(&object, [&] { deleted += 100; });  // asked twice: once is enough
    inner.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(deleted, 1);
    outer.reset();
    EXPECT_FALSE(IsTrackingLocked(&object));
    // Not inside the code that let go of the lock.
    EXPECT_EQ(deleted, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(deleted, 2);

    // Locks on other objects do not hold this one.
    CTrackingLock other(&deleted);
    DeleteWhenUnlocked(&object, [&] { ++deleted; });
    EXPECT_EQ(deleted, 3);
}

}  // namespace
