/*
 * Builds TrackEvents through named factories that fill only the fields each kind of event needs,
 * tells system keys from ordinary ones, and supplies the process-wide clock that reads
 * GetTickCount.
 */
#include "platform/TrackSource.h"

#include "platform/TickCount.h"

namespace {

TrackEvent MouseEvent(TrackEventType type, UINT button, int x, int y, UINT keyFlags)
{
    TrackEvent e;
    e.type = type;
    e.button = button;
    e.point = {x, y};
    e.keyFlags = keyFlags;
    return e;
}

}  // namespace

TrackEvent TrackEvent::Press(UINT button, int x, int y, UINT keyFlags)
{
    // The flags describe the state after the event, so a press adds its own button and Release
    // removes it: releasing MK_LBUTTON with MK_LBUTTON and MK_SHIFT passed in leaves MK_SHIFT.
    return MouseEvent(TrackEventType::MouseDown, button, x, y, keyFlags | button);
}

TrackEvent TrackEvent::Release(UINT button, int x, int y, UINT keyFlags)
{
    return MouseEvent(TrackEventType::MouseUp, button, x, y, keyFlags & ~button);
}

TrackEvent TrackEvent::DoubleClicked(UINT button, int x, int y, UINT keyFlags)
{
    return MouseEvent(TrackEventType::DoubleClick, button, x, y, keyFlags | button);
}

TrackEvent TrackEvent::Move(int x, int y, UINT keyFlags)
{
    return MouseEvent(TrackEventType::MouseMove, 0, x, y, keyFlags);
}

TrackEvent TrackEvent::Key(UINT vk, bool down, bool repeat, UINT keyFlags)
{
    TrackEvent e;
    e.type = down ? TrackEventType::KeyDown : TrackEventType::KeyUp;
    e.key = vk;
    // A key up is never a repeat, whatever the caller passes.
    e.repeat = down && repeat;
    e.keyFlags = keyFlags;
    return e;
}

TrackEvent TrackEvent::Tick()
{
    TrackEvent e;
    e.type = TrackEventType::Timer;
    return e;
}

TrackEvent TrackEvent::Lost()
{
    TrackEvent e;
    e.type = TrackEventType::CaptureLost;
    return e;
}

bool IsSystemKey(UINT vk, bool altHeld, bool ctrlHeld)
{
    // F10 counts even with Ctrl held, but Alt itself does not: Ctrl+Alt gives false, Ctrl+F10
    // true.
    if (vk == VK_MENU || vk == VK_F10)
        return !ctrlHeld || vk == VK_F10;
    return altHeld && !ctrlHeld;
}

DWORD SystemTrackClock::Now() const
{
    return GetTickCount();
}

const TrackClock& SystemClock()
{
    static const SystemTrackClock clock;
    return clock;
}
