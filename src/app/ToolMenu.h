#pragma once
// The tool palette's press-and-hold popup: the variants of a tool group as
// buttons in one row, one per 20-pixel cell of the group's picture strip.
//
// Item ids: 33800 + i for variant i.

#include "platform/OwnerDrawMenu.h"

class CBitmap;
class QWidget;

class CToolMenu : public COwnerDrawMenu {
public:
    static constexpr UINT kFirstId = 33800;
    static constexpr int kCellWidth = 20;
    static constexpr int kCellHeight = 18;

    // The strip stays the caller's and must outlive the menu.
    explicit CToolMenu(CBitmap* strip);
    ~CToolMenu() override = default;

    // Shows the popup at the screen point: the chosen variant, or -33800
    // when none was chosen.
    int ChooseAt(QPoint screen, QWidget* owner);

protected:
    void DrawItem(DRAWITEMSTRUCT& item) override;
    void MeasureItem(MEASUREITEMSTRUCT& item) override;

private:
    CBitmap* m_pStrip;
};
