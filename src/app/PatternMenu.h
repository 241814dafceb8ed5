#pragma once
// The popup of a document's fill items: a none cell and one tile per
// pattern or gradient of the item list, under a title, at least 8 to a row
// (more when the screen cannot hold the columns' height). Fill and pen
// patterns, and the pattern editor's lists, are chosen from it.
//
// Item ids: the first id is the none cell, first + 1 + i item i.

#include "platform/CString.h"
#include "platform/OwnerDrawMenu.h"

class CCommandRouter;
class CPackedItem;
class QWidget;

class CPatternMenu : public COwnerDrawMenu {
public:
    CPatternMenu() = default;
    ~CPatternMenu() override = default;

    // The table (entryCount items) is not owned and must outlive the menu.
    void Create(const CPackedItem* table, int entryCount, UINT titleId, UINT firstId);

    // Shows the popup beside the cursor with its items updated through the
    // router and runs the chosen command through it; the command, or 0.
    UINT TrackAtCursor(QWidget* owner, const CCommandRouter& router);
    // The chosen cell (0 the none cell, 1 + i item i), or -1 for none.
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
