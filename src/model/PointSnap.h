#pragma once
// How a point taken from the pointer is snapped: the view's cursor-snap
// mode, and the object-snap keys held down while tracking (C the centre,
// E an end, M the middle of the object under the pointer) with the cursor
// each of them shows.

#include "ids/CursorIds.h"
#include "platform/KeyState.h"

// The view's cursor-snap mode. A plain enumeration in a scope of its own, so
// that a mode reads as PointSnapMode::Off and still compares with the numbers
// the tools and the view's state were written with.
struct PointSnapMode {
    enum Value : int {
        Off = 0,             // the cursor display is not snapped
        Objects = 1,         // object points when Snap To Object is on
        ObjectsOrGrid = 2,   // object points, else the grid
    };
};

// The object-snap key held down; the values are those the view's object
// snapping takes.
enum class SnapKey : int {
    None = 0,
    Centre = 1,   // C
    End = 2,      // E
    Middle = 3,   // M
};

// The snap key held now; C before E before M.
inline SnapKey HeldSnapKey()
{
    const CKeyState& keys = KeyState();
    if (keys.IsDown('C'))
        return SnapKey::Centre;
    if (keys.IsDown('E'))
        return SnapKey::End;
    if (keys.IsDown('M'))
        return SnapKey::Middle;
    return SnapKey::None;
}

// The cursor shown while the key is held; 0 for none.
constexpr UINT SnapKeyCursor(SnapKey key)
{
    switch (key) {
    case SnapKey::Centre:
        return kCursorSnapCentre;
    case SnapKey::End:
        return kCursorSnapEnd;
    case SnapKey::Middle:
        return kCursorSnapMiddle;
    case SnapKey::None:
        break;
    }
    return 0;
}

// The cursor of the snap key held now, or 0.
inline UINT HeldSnapKeyCursor()
{
    return SnapKeyCursor(HeldSnapKey());
}
