#pragma once
// Where a modal tracking loop (a tool's rubber band, a handle drag, a
// marquee, a button held down) gets its input. The loop pulls one event at a
// time until it decides to finish; what an event means (Esc, a right press, a
// double click) is the loop's own decision. A source hands over the raw
// input only: presses, releases, moves and double clicks with their button
// and modifiers, key downs (with the auto-repeat bit) and ups, and the ticks
// of its timer. The one event it makes up is CaptureLost: the loop can no
// longer own the mouse (focus went elsewhere, the window closed, the script
// ran out) and must end without finishing.
//
// In the program the source is the window itself (WidgetTrackSource.h); in
// tests it is a script with an injected clock (ScriptedTrackSource.h).

#include "platform/KeyState.h"
#include "platform/Win32.h"

enum class TrackEventType {
    MouseDown,    // a button went down: button
    MouseUp,      // a button went up: button
    DoubleClick,  // the second press of a double click: button
    MouseMove,
    KeyDown,      // key, repeat
    KeyUp,        // key
    Timer,        // a tick of the source's timer
    CaptureLost,
};

struct TrackEvent {
    TrackEventType type = TrackEventType::MouseMove;
    // The pointer, in client pixels of the tracking window (also for key and
    // timer events: where the pointer was last seen).
    POINT point;
    // MK_LBUTTON, MK_RBUTTON or MK_MBUTTON: the button that changed.
    UINT button = 0;
    // As a mouse message's wParam: the buttons held and MK_SHIFT,
    // MK_CONTROL, after the event.
    UINT keyFlags = 0;
    bool alt = false;
    // A virtual-key code (KeyState.h); 0 for a key that has none.
    UINT key = 0;
    // A key down for a key that was already down.
    bool repeat = false;
    // Windows would deliver this key as a system key (WM_SYSKEYDOWN or UP):
    // Alt itself, F10, or any key while Alt is held without Ctrl.
    bool systemKey = false;
    // The pointer was over another window than the tracking one.
    bool overOtherWindow = false;
    // When the event arrived, on the source's clock.
    DWORD time = 0;

    static TrackEvent Press(UINT button, int x, int y, UINT keyFlags = 0);
    static TrackEvent Release(UINT button, int x, int y, UINT keyFlags = 0);
    static TrackEvent DoubleClicked(UINT button, int x, int y, UINT keyFlags = 0);
    static TrackEvent Move(int x, int y, UINT keyFlags = 0);
    static TrackEvent Key(UINT vk, bool down, bool repeat = false, UINT keyFlags = 0);
    static TrackEvent Tick();
    static TrackEvent Lost();
};

// True when Windows would send the key as a system key: Alt itself, F10, or
// a key pressed while Alt is held and Ctrl is not.
bool IsSystemKey(UINT vk, bool altHeld, bool ctrlHeld);

// Milliseconds since an arbitrary start in 32 bits that wrap, as GetTickCount
// counts; the tracking loops and the auto-scroll pacing read time only here.
class TrackClock {
public:
    virtual ~TrackClock() = default;
    virtual DWORD Now() const = 0;
};

// The real time (GetTickCount).
class SystemTrackClock : public TrackClock {
public:
    DWORD Now() const override;
};
// The process-wide real clock.
const TrackClock& SystemClock();

// A clock that moves only when told: for tests.
class ManualTrackClock : public TrackClock {
public:
    explicit ManualTrackClock(DWORD start = 0) : m_now(start) {}
    DWORD Now() const override { return m_now; }
    void Set(DWORD now) { m_now = now; }
    void Advance(DWORD ms) { m_now += ms; }

private:
    DWORD m_now;
};

class TrackSource {
public:
    virtual ~TrackSource() = default;

    // The next event; waits until there is one. After CaptureLost every
    // further call answers CaptureLost again.
    virtual TrackEvent Next() = 0;

    // An event of the loop's own making (the move it posts to itself after
    // scrolling): handed out by the next call to Next, before anything else.
    virtual void Post(const TrackEvent& event) = 0;

    // A repeating tick every ms milliseconds until StopTimer (or the end of
    // the source); starting again replaces the interval. Ticks do not pile
    // up: at most one waits to be taken.
    virtual void StartTimer(UINT ms) = 0;
    virtual void StopTimer() = 0;

    // Where the pointer is now, in client pixels of the tracking window.
    virtual POINT CursorPos() const = 0;

    virtual const TrackClock& Clock() const = 0;
};
