/*
 * Plays a script of events and waits against a manual clock, so no real time has to pass. Next
 * hands out posted events first, then whichever is due sooner, the timer's tick or the head of the
 * script, and sets the clock to that moment. Each event leaves through Hand, which stamps the time
 * and keeps the cursor and key state in step.
 */
#include "platform/ScriptedTrackSource.h"

#include <algorithm>

namespace {

// a comes before b on a clock that wraps.
bool Before(DWORD a, DWORD b)
{
    // Holds while the two are less than 2^31 ms apart: 0xFFFFFFF0 against 0x10 gives -32, so it
    // comes before.
    return std::int32_t(a - b) < 0;
}

bool IsMouse(TrackEventType t)
{
    return t == TrackEventType::MouseDown || t == TrackEventType::MouseUp || t == TrackEventType::DoubleClick
        || t == TrackEventType::MouseMove;
}

}  // namespace

ScriptedTrackSource::ScriptedTrackSource(ManualTrackClock& clock, CKeyState* keys) : m_clock(clock), m_keys(keys)
{
}

ScriptedTrackSource& ScriptedTrackSource::Add(const TrackEvent& event, DWORD ms)
{
    m_script.push_back({event, ms, false});
    return *this;
}

ScriptedTrackSource& ScriptedTrackSource::Wait(DWORD ms)
{
    m_script.push_back({TrackEvent{}, ms, true});
    return *this;
}

void ScriptedTrackSource::StartTimer(UINT ms)
{
    // At 0 the next tick would never move on, and a tick due before the head would be handed out
    // forever.
    m_interval = std::max<UINT>(ms, 1);
    m_nextTick = m_clock.Now() + m_interval;
    m_bTimer = true;
}

TrackEvent ScriptedTrackSource::Next()
{
    if (m_bLost)
        return Hand(TrackEvent::Lost());
    if (!m_posted.empty()) {
        TrackEvent e = m_posted.front();
        m_posted.pop_front();
        return Hand(e);
    }
    for (;;) {
        if (m_script.empty()) {
            m_bLost = true;
            return Hand(TrackEvent::Lost());
        }
        // Fixed once per entry, as ticks move the clock: with a delay of 100 and ticks every 30,
        // the entry still comes at 100, after three ticks.
        if (!m_bHeadDue) {
            m_headDue = m_clock.Now() + m_script.front().delay;
            m_bHeadDue = true;
        }
        // Input that falls due together with a tick comes first, as the
        // system hands timer messages out last.
        if (m_bTimer && Before(m_nextTick, m_headDue)) {
            m_clock.Set(m_nextTick);
            m_nextTick += m_interval;
            return Hand(TrackEvent::Tick());
        }
        m_clock.Set(m_headDue);
        const Entry entry = m_script.front();
        m_script.pop_front();
        m_bHeadDue = false;
        if (!entry.wait)
            return Hand(entry.event);
    }
}

TrackEvent ScriptedTrackSource::Hand(TrackEvent e)
{
    ++m_handed;
    e.time = m_clock.Now();
    if (IsMouse(e.type)) {
        m_cursor = e.point;
        if (m_keys) {
            m_keys->SetDown(VK_LBUTTON, e.keyFlags & MK_LBUTTON);
            m_keys->SetDown(VK_RBUTTON, e.keyFlags & MK_RBUTTON);
            m_keys->SetDown(VK_MBUTTON, e.keyFlags & MK_MBUTTON);
            m_keys->SetDown(VK_SHIFT, e.keyFlags & MK_SHIFT);
            m_keys->SetDown(VK_CONTROL, e.keyFlags & MK_CONTROL);
            m_keys->SetDown(VK_MENU, e.alt);
        }
        return e;
    }
    // Other events take their position, flags and alt from the state that earlier ones left.
    e.point = m_cursor;
    const bool isKey = e.type == TrackEventType::KeyDown || e.type == TrackEventType::KeyUp;
    if (m_keys) {
        // Set before the flags are read, so that pressing Ctrl already shows in its own event.
        if (isKey)
            m_keys->SetDown(e.key, e.type == TrackEventType::KeyDown);
        e.keyFlags = m_keys->MouseKeyFlags();
        e.alt = m_keys->IsDown(VK_MENU);
    }
    if (isKey && !e.systemKey)
        e.systemKey = IsSystemKey(e.key, e.alt, (e.keyFlags & MK_CONTROL) != 0);
    return e;
}
