#pragma once
// The popup of a document's pattern bitmaps alone (no gradients): a none
// cell and one tile per pattern-table entry, laid out as the fill-item popup
// lays out its grid. The pattern editor copies a pattern from it.
//
// Item ids: the first id is the none cell, first + 1 + i entry i.

#include "platform/CString.h"
#include "platform/OwnerDrawMenu.h"

class CPackedDIB;
class QWidget;

class CPatternOnlyMenu : public COwnerDrawMenu {
public:
    CPatternOnlyMenu() = default;
    ~CPatternOnlyMenu() override = default;

    // The table (entryCount entries) is not owned and must outlive the menu.
    void Create(CPackedDIB* table, int entryCount, UINT titleId, UINT firstId);

    // The chosen cell (0 the none cell, 1 + i entry i), or -1 for none.
    int ChooseAtCursor(QWidget* owner);

    int GetColumns() const { return m_columns; }

protected:
    void DrawItem(DRAWITEMSTRUCT& item) override;
    void MeasureItem(MEASUREITEMSTRUCT& item) override;

private:
    CString m_title;
    UINT m_firstId = 0;
    int m_itemCount = 0;
    int m_columns = 0;
};
