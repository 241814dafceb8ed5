#pragma once
// The popup of the 16 end-mark styles in three columns: the mark at a
// line's start, at both ends, and at its end. Pen and dimension end marks
// are chosen from it.
//
// Item ids: 33680 + column + 3 x style; the chosen index i stands for style
// i / 3 at placement i % 3 (0 start, 1 both ends, 2 end).

#include "platform/Bitmap.h"
#include "platform/OwnerDrawMenu.h"

class QWidget;

class CEndmarksMenu : public COwnerDrawMenu {
public:
    static constexpr UINT kFirstId = 33680;

    // Loads the end-mark strip (AttributeStrips.h) and builds the grid.
    CEndmarksMenu();
    ~CEndmarksMenu() override = default;

    // The chosen index (column + 3 x style), or -1 for none.
    int ChooseAtCursor(QWidget* owner);

protected:
    void DrawItem(DRAWITEMSTRUCT& item) override;
    void MeasureItem(MEASUREITEMSTRUCT& item) override;

private:
    CBitmap m_strip;
};
