#pragma once
// The popup of a document's colours: a none cell and one swatch per palette
// entry, 8 to a row, under a title. Fill, pen and pattern colours and the
// colour editor's list are chosen from it.
//
// Item ids: the first id is the none cell, first + 1 + i palette entry i.
// The grid is filled to whole rows; the cells past the palette are left
// empty and greyed, so they cannot be chosen.

#include "platform/CString.h"
#include "platform/OwnerDrawMenu.h"

class CCommandRouter;
class CPalette;
class QWidget;

class CColorMenu : public COwnerDrawMenu {
public:
    static constexpr int kColumns = 8;

    CColorMenu() = default;
    ~CColorMenu() override = default;

    // The palette is not owned and must outlive the menu.
    void Create(CPalette* palette, UINT titleId, UINT firstId);

    // Shows the popup beside the cursor with its items updated through the
    // router and runs the chosen command through it; the command, or 0.
    UINT TrackAtCursor(QWidget* owner, const CCommandRouter& router);
    // The chosen cell (0 the none cell, 1 + i entry i), or -1 for none.
    int ChooseAtCursor(QWidget* owner);

    int GetEntryCount() const { return m_entries; }
    int GetRows() const { return m_rows; }

protected:
    void DrawItem(DRAWITEMSTRUCT& item) override;
    void MeasureItem(MEASUREITEMSTRUCT& item) override;

private:
    CPalette* m_pPalette = nullptr;
    CString m_title;
    UINT m_firstId = 0;
    int m_entries = 0;
    int m_rows = 0;
};
