#pragma once
// Window message records for code that reasons in terms of messages: the
// drawing tools classify the input of their tracking loops by message id
// and wParam. A tracking event becomes the message Windows would have sent
// for it.

#include "platform/TrackSource.h"
#include "platform/Win32.h"

#include <cstdint>

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_CAPTURECHANGED = 0x0215;

// A key message's lParam: the key was already down (an auto-repeat).
constexpr LPARAM kKeyPreviouslyDown = LPARAM(1) << 30;

// The message record: the message id, its parameters, when it arrived and
// where the pointer was (client pixels of the tracking window).
struct MSG {
    UINT message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt{0, 0};
};

// A mouse message's lParam: the client point, x in the low word, y in the high.
constexpr LPARAM MakePointLParam(POINT p)
{
    return LPARAM((std::uint32_t(std::uint16_t(p.x))) | (std::uint32_t(std::uint16_t(p.y)) << 16));
}

// The message Windows sends for the event: button messages carry the held
// buttons and modifiers in wParam and the point in lParam; key messages the
// virtual-key code in wParam and the repeat bit in lParam (system keys come
// as WM_SYSKEYDOWN and WM_SYSKEYUP); a timer tick is WM_TIMER and a lost
// capture WM_CAPTURECHANGED.
MSG MessageFromTrackEvent(const TrackEvent& event);
