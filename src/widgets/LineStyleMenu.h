#pragma once
// The popup of a document's dash styles: one row per style with its number
// and a sample of its dashes, solid first when it is included. Dash styles
// are chosen from it and the line-style editor's list is built with it.
//
// Item ids: first + i for dash style i.

#include "platform/OwnerDrawMenu.h"

struct DashStyle;
class CCommandRouter;
class QWidget;

class CLineStyleMenu : public COwnerDrawMenu {
public:
    CLineStyleMenu() = default;
    ~CLineStyleMenu() override = default;

    // The 16 records of the table are not owned and must outlive the menu.
    // Styles 0 to 15, or 1 to 15 without solid.
    void Create(const DashStyle* table, UINT firstId, bool includeSolid);

    // Shows the popup at the cursor with its items updated through the
    // router and runs the chosen command through it; the command, or 0.
    UINT TrackAtCursor(QWidget* owner, const CCommandRouter& router);
    // The chosen style, or -1 for none.
    int ChooseAtCursor(QWidget* owner);

protected:
    void DrawItem(DRAWITEMSTRUCT& item) override;
    void MeasureItem(MEASUREITEMSTRUCT& item) override;

private:
    UINT m_firstId = 0;
};
