#pragma once
// The grid popup the fill-item and pattern menus share: a none cell and one
// swatch per table entry under a title, at least 8 to a row (more when the
// screen cannot hold the columns' height). What a swatch shows is the
// subclass's: DrawEntry paints the entry an item carries.
//
// Item ids: the first id is the none cell, first + 1 + i entry i.

#include "platform/CString.h"
#include "platform/OwnerDrawMenu.h"

#include <functional>

class CDC;
class QWidget;

class CSwatchGridMenu : public COwnerDrawMenu {
public:
    // The chosen cell (0 the none cell, 1 + i entry i), or -1 for none.
    int ChooseAtCursor(QWidget* owner);

    int GetColumns() const { return m_columns; }

protected:
    CSwatchGridMenu() = default;
    ~CSwatchGridMenu() override = default;

    // Lays out entryCount entries (none when entryCount is negative);
    // entryData(i) is the item data of entry i that DrawEntry receives.
    void LayoutGrid(int entryCount, UINT titleId, UINT firstId, const std::function<LONG_PTR(int)>& entryData);
    // Paints the entry into the swatch's inside; true when it drew one.
    virtual bool DrawEntry(CDC& dc, LONG_PTR entryData, const RECT& inside) = 0;

    void DrawItem(DRAWITEMSTRUCT& item) override;
    void MeasureItem(MEASUREITEMSTRUCT& item) override;

    UINT m_firstId = 0;

private:
    CString m_title;
    int m_itemCount = 0;
    int m_columns = 0;
};
