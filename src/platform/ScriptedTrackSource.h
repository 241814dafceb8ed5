#pragma once
// A tracking source that plays a script: input events at given times on an
// injected clock, so that every tracking loop runs headless and no test
// waits. Time moves only as the script says: an event's delay (or a Wait)
// advances the clock, and the ticks of a running timer that fall due on the
// way are handed out first, each at its own time. When the script is used
// up the source answers CaptureLost, so a loop never outlives its script.
//
// The events also set the key state the tools consult (the process-wide one
// unless another or none is given): a key down or up sets that key, a mouse
// event sets the buttons, Shift, Ctrl and Alt it carries; key and timer
// events then carry the held buttons and modifiers as their flags.

#include "platform/TrackSource.h"

#include <deque>

class ScriptedTrackSource : public TrackSource {
public:
    explicit ScriptedTrackSource(ManualTrackClock& clock, CKeyState* keys = &KeyState());

    // Appends an event that arrives ms milliseconds after the previous one
    // (or after the clock's time when the source starts).
    ScriptedTrackSource& Add(const TrackEvent& event, DWORD ms = 0);
    // Appends a stretch of ms milliseconds without input.
    ScriptedTrackSource& Wait(DWORD ms);

    // Where the pointer starts, before the first mouse event.
    void SetCursorPos(POINT p) { m_cursor = p; }

    TrackEvent Next() override;
    void Post(const TrackEvent& event) override { m_posted.push_back(event); }
    void StartTimer(UINT ms) override;
    void StopTimer() override { m_bTimer = false; }
    POINT CursorPos() const override { return m_cursor; }
    const TrackClock& Clock() const override { return m_clock; }

    // True when every entry of the script has been handed out.
    bool AtEnd() const { return m_script.empty(); }
    // The number of events handed out so far, ticks and the final
    // CaptureLost included.
    int Handed() const { return m_handed; }
    bool TimerRunning() const { return m_bTimer; }

private:
    struct Entry {
        TrackEvent event;
        DWORD delay;
        bool wait;
    };

    TrackEvent Hand(TrackEvent e);

    ManualTrackClock& m_clock;
    CKeyState* m_keys;
    std::deque<Entry> m_script;
    std::deque<TrackEvent> m_posted;
    bool m_bHeadDue = false;   // the due time of the script's first entry is fixed
    DWORD m_headDue = 0;
    bool m_bTimer = false;
    UINT m_interval = 0;
    DWORD m_nextTick = 0;
    POINT m_cursor;
    bool m_bLost = false;
    int m_handed = 0;
};
