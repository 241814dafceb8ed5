#pragma once
// Which keys and mouse buttons are held now, asked the way Windows'
// GetAsyncKeyState is asked (the tools ask about Shift, Ctrl, Alt and the
// snap keys C, E and M while they track). The states come from an event
// filter on the application that watches every key and mouse event; the
// tracking source also reports the events it takes. Leaving the application
// releases every key, since releases elsewhere never arrive. Tests set
// states directly.
//
// Keys are Windows virtual-key codes: letters and digits are their upper-case
// ASCII codes, the rest are the VK_ constants below.

#include "platform/Win32.h"

#include <QObject>

#include <bitset>

class QEvent;

using SHORT = std::int16_t;

// Virtual-key codes.
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;  // Alt
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_LWIN = 0x5B;
constexpr UINT VK_APPS = 0x5D;  // the Menu key
constexpr UINT VK_NUMPAD0 = 0x60;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
constexpr UINT VK_F1 = 0x70;  // F1..F24 follow in order
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
constexpr UINT VK_RMENU = 0xA5;  // AltGr, the right Alt of international layouts

// The keys that stand for Alt. Linux window managers keep Alt with a mouse
// press for themselves (a press with Alt moves the window), so the clicks
// that the program gives a meaning with Alt never arrive. Held, the Menu key
// and AltGr read as Alt to everything that asks whether Alt is down; the Alt
// key itself still counts wherever it reaches the program.
constexpr UINT kAltStandIns[] = {VK_APPS, VK_RMENU};

// Button and modifier bits of a mouse message's wParam.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;

// The virtual-key code of a Qt key (Qt::Key), or 0 when it has none.
UINT VirtualKeyFromQtKey(int qtKey);
// The same, with a key that stands for Alt given as Alt (VK_MENU): the key
// the program's key handlers see.
UINT ProgramKeyFromQtKey(int qtKey);

class CKeyState : public QObject {
    Q_OBJECT
public:
    CKeyState() = default;

    // Starts watching the application's events (once; later calls do nothing).
    void Install();

    // Takes note of one input event: a key press or release, a mouse press,
    // release or move, or the application losing activation.
    void Observe(const QEvent* event);

    // Alt (VK_MENU) is down while Alt or one of its stand-ins is.
    bool IsDown(UINT vk) const
    {
        if (vk == VK_MENU && IsAltStandInDown())
            return true;
        return vk < m_down.size() && m_down.test(vk);
    }
    // Whether a key that stands for Alt is held (kAltStandIns).
    bool IsAltStandInDown() const;
    // 0x8000 (a negative SHORT) while the key is down, else 0. Windows' low
    // bit ("pressed since the last call") is not kept.
    SHORT GetAsyncKeyState(UINT vk) const { return IsDown(vk) ? SHORT(0x8000) : SHORT(0); }

    // The mouse message bits of what is held now: buttons, Shift, Ctrl.
    UINT MouseKeyFlags() const;

    // For tests and for leaving the application: set or clear one key, or
    // release everything.
    void SetDown(UINT vk, bool down);
    void Reset() { m_down.reset(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::bitset<256> m_down;
    bool m_bInstalled = false;
};

// The process-wide key state.
CKeyState& KeyState();

// Windows' call over the process-wide state.
inline SHORT GetAsyncKeyState(UINT vk) { return KeyState().GetAsyncKeyState(vk); }
