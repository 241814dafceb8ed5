#pragma once
// One popup for a whole paint: the document's colours on top (a none cell
// and one swatch per palette entry) and its fill items below (a none cell
// and one tile per pattern or gradient), each part under its own title, in
// at least 8 columns. The fill, parallel-fill and pen swatches open it.
//
// Item ids: the first colour id is the colours' none cell and first + 1 + i
// palette entry i; the first pattern id the items' none cell and first + 1
// + i item i. Colour cells past the palette are left empty and greyed.

#include "platform/CString.h"
#include "platform/OwnerDrawMenu.h"

class CCommandRouter;
class CPackedItem;
class CPalette;
class QWidget;

class CColorPatternGradientMenu : public COwnerDrawMenu {
public:
    CColorPatternGradientMenu() = default;
    ~CColorPatternGradientMenu() override = default;

    // The palette and the table (entryCount items) are not owned and must
    // outlive the menu.
    void Create(CPalette* palette, UINT colorTitleId, UINT firstColorId, const CPackedItem* table, int entryCount,
                UINT patternTitleId, UINT firstPatternId);

    // Shows the popup beside the cursor with its items updated through the
    // router and runs the chosen command through it; the command, or 0.
    UINT TrackAtCursor(QWidget* owner, const CCommandRouter& router);

    int GetColumns() const { return m_columns; }

protected:
    void DrawItem(DRAWITEMSTRUCT& item) override;
    void MeasureItem(MEASUREITEMSTRUCT& item) override;

private:
    bool IsColorCell(UINT id) const;
    bool IsPatternCell(UINT id) const;

    int m_columns = 0;
    CPalette* m_pPalette = nullptr;
    CString m_colorTitle;
    CString m_patternTitle;
    UINT m_firstColorId = 0;
    UINT m_firstPatternId = 0;
    int m_patternItems = 0;
    int m_entries = 0;
};
