#pragma once
// A popup of the bands of a bitmap strip, one row per band in one column:
// the line-weight menu (strip 3046, 11 weights).
//
// Item ids: first + i for band i.

#include "platform/Bitmap.h"
#include "platform/OwnerDrawMenu.h"

class CCommandRouter;
class QWidget;

class CBitmapMenu : public COwnerDrawMenu {
public:
    // Loads the strip (AttributeStrips.h) and makes one item per band: the
    // strip's height divided by the count.
    CBitmapMenu(UINT bitmapId, int itemCount, UINT firstId);
    ~CBitmapMenu() override = default;

    // Shows the popup at the cursor with its items updated through the
    // router and runs the chosen command through it; the command, or 0.
    UINT TrackAtCursor(QWidget* owner, const CCommandRouter& router);
    // The chosen band, or -1 for none.
    int ChooseAtCursor(QWidget* owner);

    int GetItemHeight() const { return m_itemHeight; }
    int GetItemWidth() const { return m_itemWidth; }

protected:
    void DrawItem(DRAWITEMSTRUCT& item) override;
    void MeasureItem(MEASUREITEMSTRUCT& item) override;

private:
    int m_itemHeight = 0;
    int m_itemWidth = 0;
    CBitmap m_strip;
    UINT m_firstId = 0;
};
