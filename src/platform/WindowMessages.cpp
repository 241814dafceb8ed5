#include "platform/WindowMessages.h"

#include "platform/KeyState.h"

namespace {

// The message of a button event: the left button's id, the right's and the
// middle's each three apart (down, up, double click).
UINT ButtonMessage(UINT button, UINT leftMessage)
{
    if (button == MK_RBUTTON)
        return leftMessage + (WM_RBUTTONDOWN - WM_LBUTTONDOWN);
    if (button == MK_MBUTTON)
        return leftMessage + (WM_MBUTTONDOWN - WM_LBUTTONDOWN);
    return leftMessage;
}

}  // namespace

MSG MessageFromTrackEvent(const TrackEvent& event)
{
    MSG msg;
    msg.time = event.time;
    msg.pt = event.point;
    switch (event.type) {
    case TrackEventType::MouseDown:
        msg.message = ButtonMessage(event.button, WM_LBUTTONDOWN);
        break;
    case TrackEventType::MouseUp:
        msg.message = ButtonMessage(event.button, WM_LBUTTONUP);
        break;
    case TrackEventType::DoubleClick:
        msg.message = ButtonMessage(event.button, WM_LBUTTONDBLCLK);
        break;
    case TrackEventType::MouseMove:
        msg.message = WM_MOUSEMOVE;
        break;
    case TrackEventType::KeyDown:
    case TrackEventType::KeyUp: {
        const bool down = event.type == TrackEventType::KeyDown;
        msg.message = event.systemKey ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
        msg.wParam = event.key;
        // A key up always has the previous-state bit; a down only when repeated.
        msg.lParam = 1 | ((!down || event.repeat) ? kKeyPreviouslyDown : 0);
        return msg;
    }
    case TrackEventType::Timer:
        msg.message = WM_TIMER;
        return msg;
    case TrackEventType::CaptureLost:
        msg.message = WM_CAPTURECHANGED;
        return msg;
    }
    msg.wParam = event.keyFlags;
    msg.lParam = MakePointLParam(event.point);
    return msg;
}
