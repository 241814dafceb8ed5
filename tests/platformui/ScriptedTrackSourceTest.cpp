/*
 * Checks that a ScriptedTrackSource plays written pointer and key input back one event per Next()
 * call, at exact times. A test queues input with Add(), Wait() or Post(), then pulls it. Each
 * delay counts from the entry before it, and Next() moves the shared clock forward to the time of
 * the event it hands out. The source also writes to the key state it was given, so key checks must
 * follow the Next() call they belong to and come before the following one. Once the script is used
 * up, Next() returns CaptureLost.
 */
#include "platform/KeyState.h"
#include "platform/ScriptedTrackSource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ScriptedSource : public ::testing::Test {
protected:
    void SetUp() override { m_keys.Reset(); }

    // Expected times in the tests are absolute: this start value plus the delays so far.
    ManualTrackClock m_clock{1000};
    CKeyState m_keys;
};

TEST_F(ScriptedSource, HandsEventsInOrderAtTheirTimesThenCaptureLost)
{
    ScriptedTrackSource source(m_clock, &m_keys);
    source.Add(TrackEvent::Press(MK_LBUTTON, 10, 10))
        .Add(TrackEvent::Move(12, 10, MK_LBUTTON), 16)
        .Add(TrackEvent::DoubleClicked(MK_LBUTTON, 12, 10), 5)
        .Add(TrackEvent::Release(MK_LBUTTON, 12, 11), 16);

    // Here button names the button that changed, so it is 0 for a move, while keyFlags holds what
    // is down after the event, so it is 0 once the only button is released.
    struct Expect {
        TrackEventType type;
        DWORD time;
        LONG x, y;
        UINT button, keyFlags;
    };
    // The delays 0, 16, 5 and 16 add up from 1000 to 1016, 1021 and 1037.
    const Expect expected[] = {
        {TrackEventType::MouseDown, 1000, 10, 10, MK_LBUTTON, MK_LBUTTON},
        {TrackEventType::MouseMove, 1016, 12, 10, 0, MK_LBUTTON},
        {TrackEventType::DoubleClick, 1021, 12, 10, MK_LBUTTON, MK_LBUTTON},
        {TrackEventType::MouseUp, 1037, 12, 11, MK_LBUTTON, 0},
    };
    for (const Expect& x : expected) {
        const TrackEvent e = source.Next();
        EXPECT_EQ(e.type, x.type);
        EXPECT_EQ(e.time, x.time);
        EXPECT_EQ(m_clock.Now(), x.time);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ(e.point, (POINT{x.x, x.y}));
        EXPECT_EQ(e.button, x.button);
        EXPECT_EQ(e.keyFlags, x.keyFlags);
    }
    EXPECT_TRUE(source.AtEnd());
    // The script is used up: the loop must end, and keeps being told so.
    for (int i = 0; i < 2; ++i) {
        const TrackEvent e = source.Next();
        EXPECT_EQ(e.type, TrackEventType::CaptureLost);
        EXPECT_EQ(e.point, (POINT{12, 11}));
    }
    // Four scripted events plus the two CaptureLost events: the closing ones count as handed out
    // too.
    EXPECT_EQ(source.Handed(), 6);
}

TEST_F(ScriptedSource, TimerTicksFallDueBetweenInputAndInputGoesFirstOnATie)
{
    ScriptedTrackSource source(m_clock, &m_keys);
    source.SetCursorPos({300, 40});
    source.StartTimer(50);              // ticks due at 1050, 1100, 1150, ...
    source.Wait(120)                    // the pointer rests outside: two ticks
        .Add(TrackEvent::Move(310, 40, MK_LBUTTON), 30)  // at 1150, with a tick
        .Wait(10);

    std::vector<std::pair<TrackEventType, DWORD>> seen;
    for (;;) {
        const TrackEvent e = source.Next();
        seen.push_back({e.type, e.time});
        if (e.type == TrackEventType::CaptureLost)
            break;
        if (e.type == TrackEventType::Timer) {
            EXPECT_EQ(e.point, source.CursorPos());
        }
    }
    // The waits end at 1120, 1150 and 1160. Ticks at 1050 and 1100 fall inside the first wait; at
    // 1150 the move and a tick are both due, and the move comes first.
    const std::vector<std::pair<TrackEventType, DWORD>> expected = {
        {TrackEventType::Timer, 1050}, {TrackEventType::Timer, 1100}, {TrackEventType::MouseMove, 1150},
        {TrackEventType::Timer, 1150}, {TrackEventType::CaptureLost, 1160},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(ScriptedSource, StoppedTimerGivesNoTicksAndRestartCountsFromNow)
{
    ScriptedTrackSource source(m_clock, &m_keys);
    source.StartTimer(50);
    // The last Wait(60) keeps the script running until 1280, past the tick expected at 1270 after
    // the restart; without it the script would end at 1220.
    source.Add(TrackEvent::Move(1, 1), 20).Wait(200).Add(TrackEvent::Move(2, 2), 0).Wait(60);

    EXPECT_EQ(source.Next().type, TrackEventType::MouseMove);  // 1020
    source.StopTimer();
    TrackEvent e = source.Next();  // no ticks during the wait
    EXPECT_EQ(e.type, TrackEventType::MouseMove);
    // 1020 + 200 + 0. A timer still running would have ticked at 1050, 1100, 1150 and 1200 first.
    EXPECT_EQ(e.time, 1220u);
    source.StartTimer(50);
    e = source.Next();
    EXPECT_EQ(e.type, TrackEventType::Timer);
    EXPECT_EQ(e.time, 1270u);
}

TEST_F(ScriptedSource, PostedEventsComeBeforeTheScript)
{
    ScriptedTrackSource source(m_clock, &m_keys);
    source.Add(TrackEvent::Release(MK_LBUTTON, 5, 5), 10);
    // Posted after the scripted release was added, yet handed out before it, in posting order and
    // without moving the clock.
    source.Post(TrackEvent::Move(40, 50, MK_LBUTTON));
    source.Post(TrackEvent::Move(41, 50, MK_LBUTTON));

    TrackEvent e = source.Next();
    EXPECT_EQ(e.type, TrackEventType::MouseMove);
    EXPECT_EQ(e.point, (POINT{40, 50}));
    EXPECT_EQ(e.time, 1000u);
    EXPECT_EQ(source.Next().point, (POINT{41, 50}));
    e = source.Next();
    EXPECT_EQ(e.type, TrackEventType::MouseUp);
    EXPECT_EQ(e.time, 1010u);
}

TEST_F(ScriptedSource, EventsSetTheKeyStateTheToolsAsk)
{
    ScriptedTrackSource source(m_clock, &m_keys);
    source.Add(TrackEvent::Press(MK_LBUTTON, 0, 0))
        .Add(TrackEvent::Key(VK_SHIFT, true))
        .Add(TrackEvent::Key(VK_SHIFT, true, true))
        .Add(TrackEvent::Key('C', true))
        .Add(TrackEvent::Key('C', false))
        .Add(TrackEvent::Move(3, 4, MK_LBUTTON))  // Shift released while the window did not see it
        .Add(TrackEvent::Release(MK_LBUTTON, 3, 4));

    TrackEvent e = source.Next();
    EXPECT_LT(m_keys.GetAsyncKeyState(VK_LBUTTON), 0);

    e = source.Next();
    EXPECT_EQ(e.type, TrackEventType::KeyDown);
    EXPECT_EQ(e.key, VK_SHIFT);
    EXPECT_FALSE(e.repeat);
    EXPECT_EQ(e.point, (POINT{0, 0}));
    // The script gave this key event no flags or position: the source fills in the held button,
    // the Shift just pressed and the pointer's last place.
    EXPECT_EQ(e.keyFlags, UINT(MK_LBUTTON | MK_SHIFT));
    EXPECT_TRUE(m_keys.IsDown(VK_SHIFT));

    e = source.Next();
    EXPECT_TRUE(e.repeat);

    e = source.Next();
    EXPECT_EQ(e.key, UINT('C'));
    EXPECT_LT(m_keys.GetAsyncKeyState('C'), 0);
    EXPECT_FALSE(e.systemKey);
    e = source.Next();
    EXPECT_EQ(e.type, TrackEventType::KeyUp);
    EXPECT_EQ(m_keys.GetAsyncKeyState('C'), 0);

    // This move's flags lack MK_SHIFT, which is enough to release Shift without a key-up event;
    // the button stays down because its flag is present.
    source.Next();
    EXPECT_FALSE(m_keys.IsDown(VK_SHIFT));
    EXPECT_TRUE(m_keys.IsDown(VK_LBUTTON));
    source.Next();
    EXPECT_FALSE(m_keys.IsDown(VK_LBUTTON));
}

TEST_F(ScriptedSource, SystemKeysAreMarkedAsWindowsWouldSendThem)
{
    struct Case {
        std::vector<UINT> held;
        UINT key;
        bool system;
    };
    // Alt and F10 count as system keys, and so does a key pressed while Alt is held, but Ctrl held
    // with Alt cancels that.
    const Case cases[] = {
        {{}, VK_MENU, true},
        {{VK_CONTROL}, VK_MENU, false},
        {{VK_MENU}, 'A', true},
        {{VK_MENU, VK_CONTROL}, 'A', false},
        {{}, 'A', false},
        {{}, VK_F10, true},
        {{}, VK_ESCAPE, false},
    };
    for (const Case& c : cases) {
        // The script presses a key and never releases it, so it would still be held in the next
        // case.
        m_keys.Reset();
        for (UINT vk : c.held)
            m_keys.SetDown(vk, true);
        ScriptedTrackSource source(m_clock, &m_keys);
        source.Add(TrackEvent::Key(c.key, true));
        EXPECT_EQ(source.Next().systemKey, c.system) << c.key;
    }
}

TEST_F(ScriptedSource, WithoutKeyStateTheEventsAreHandedAsWritten)
{
    m_keys.SetDown(VK_SHIFT, true);
    // With a null key state, the move's empty flags leave Shift down in m_keys, the key press does
    // not reach the global KeyState() either, and MK_CONTROL comes back exactly as written.
    ScriptedTrackSource source(m_clock, nullptr);
    source.Add(TrackEvent::Move(1, 1, 0)).Add(TrackEvent::Key('E', true, false, MK_CONTROL));
    source.Next();
    EXPECT_TRUE(m_keys.IsDown(VK_SHIFT));
    EXPECT_FALSE(KeyState().IsDown('E'));
    EXPECT_EQ(source.Next().keyFlags, UINT(MK_CONTROL));
}

}  // namespace
