#pragma once
// CSavedView: a named scroll position and zoom of a drawing, kept and saved
// by the document, to which the user returns from the View menu, by one of
// five shortcuts (Ctrl+5 to Ctrl+9) or from a list.

#include "platform/CString.h"
#include "platform/Object.h"

class CSavedView : public CObject {
    DECLARE_SERIAL(CSavedView)
public:
    // Shortcut numbers run from 1 to this; 0 is none.
    static constexpr int kMaxShortcut = 5;

    CSavedView() = default;

    // The name as a string, x and y, the zoom code, the shortcut: each
    // number an int32, taken as it stands.
    void Serialize(CArchive& ar) override;

    // The name, and "\tCtrl+<shortcut + 4>" after it when there is a shortcut.
    CString GetMenuText() const;

    CString m_name;
    // The scroll origin in view pixels at the saved zoom: the pixel of the
    // drawing's pixel plane at the left and top edges of the window.
    int m_x = 0;
    int m_y = 0;
    // The document's zoom as a 16-bit zoom code, widened.
    int m_zoom = 0;
    // 0 for none, else 1 to 5: Ctrl+(shortcut + 4), command 40529 + shortcut.
    int m_shortcut = 0;
};
