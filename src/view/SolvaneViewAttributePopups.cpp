// The attribute controls of a drawing view: the buttons that open the fill,
// band and pen colour and pattern menus, the line weight and line style
// menus and the opacity slider, the view's own fill swatch and line style
// sample, and what the percentage, line weight and end-mark samples show.
// The menus' items are the attribute commands (SolvaneViewAttributes.cpp):
// their checks and states come along the command route when a menu opens,
// and the chosen item runs along it, so a choice changes the selection or,
// with no unlocked object selected, the drawing's current attributes.

#include "view/SolvaneView.h"

#include "app/AttribSettingsWnd.h"
#include "app/AttributeStrips.h"
#include "app/BitmapMenu.h"
#include "app/ColorMenu.h"
#include "app/EndmarksWnd.h"
#include "app/LineStyleMenu.h"
#include "app/LineWidthWnd.h"
#include "app/PatternMenu.h"
#include "app/TransparencyBar.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "model/FillModel.h"
#include "model/ParallelAttr.h"
#include "model/PenModel.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/CommandRouter.h"
#include "platform/KeyState.h"

#include <QCursor>

#include <cmath>

namespace {

// Titles of the menus.
constexpr UINT kFillColorTitle = 1105;
constexpr UINT kBandColorTitle = 1106;
constexpr UINT kPenColorTitle = 1107;
constexpr UINT kFillPatternTitle = 1108;
constexpr UINT kBandPatternTitle = 1109;
constexpr UINT kPenPatternTitle = 1110;
constexpr int kLineWeightCount = 11;

// The value of the selection's objects when they all agree on it (the last
// selected object's), else none.
template <class Value>
bool CommonValue(const std::vector<CVQShape*>& selection, Value (*of)(const CVQShape&), Value& out)
{
    const Value last = of(*selection.back());
    for (const CVQShape* shape : selection)
        if (!(of(*shape) == last))
            return false;
    out = last;
    return true;
}

}  // namespace

namespace {

// Runs a menu of the view's attribute commands: its items' states come from
// this view's update handlers and the chosen item runs on this view, the
// one whose control was clicked.
template <class Menu>
UINT TrackCommandMenu(Menu& menu, CSolvaneView* view, CSolvaneDoc* doc)
{
    CCommandRouter route;
    route.SetActiveRouteSource([view, doc] {
        ActiveRoute active;
        active.view = view;
        active.document = doc;
        return active;
    });
    return menu.TrackAtCursor(view, route);
}

}  // namespace

void CSolvaneView::OnAttributePopup(UINT id)
{
    const bool alt = KeyState().IsDown(VK_MENU);
    auto colours = [this](UINT title, UINT first) {
        CColorMenu menu;
        menu.Create(&m_pDocument->m_palette, title, first);
        TrackCommandMenu(menu, this, m_pDocument);
    };
    auto patterns = [this](UINT title, UINT first) {
        CPatternMenu menu;
        menu.Create(m_pDocument->m_packedItems.data(), int(m_pDocument->m_packedItems.size()), title, first);
        TrackCommandMenu(menu, this, m_pDocument);
    };
    switch (id) {
    case kCmdFillColorButton:
        if (alt)
            colours(kBandColorTitle, kCmdBandColorBase);
        else
            colours(kFillColorTitle, kCmdFillColorBase);
        break;
    case kCmdFillPatternButton:
        if (alt)
            patterns(kBandPatternTitle, kCmdBandPatternBase);
        else
            patterns(kFillPatternTitle, kCmdFillPatternBase);
        break;
    case kCmdBandColorButton:
        colours(kBandColorTitle, kCmdBandColorBase);
        break;
    case kCmdBandPatternButton:
        patterns(kBandPatternTitle, kCmdBandPatternBase);
        break;
    case kCmdPenColorButton:
        colours(kPenColorTitle, kCmdPenColorBase);
        break;
    case kCmdPenPatternButton:
        patterns(kPenPatternTitle, kCmdPenPatternBase);
        break;
    case kCmdFillOpacity:
        ShowOpacityBar(CTransparencyBar::kFillOpacity);
        break;
    case kCmdBandOpacity:
        ShowOpacityBar(CTransparencyBar::kParallelFillOpacity);
        break;
    case kCmdPenOpacity:
        ShowOpacityBar(CTransparencyBar::kPenOpacity);
        break;
    case kCmdLineWeightMenu: {
        CBitmapMenu menu(kLineWeightStrip, kLineWeightCount, kCmdLineWeightFirst);
        TrackCommandMenu(menu, this, m_pDocument);
        break;
    }
    case kCmdLineStyleMenu: {
        CLineStyleMenu menu;
        menu.Create(m_pDocument->m_dashTable.data(), kCmdLineStyleFirst, true);
        TrackCommandMenu(menu, this, m_pDocument);
        break;
    }
    default:
        break;
    }
}

void CSolvaneView::OnFillSwatchClicked()
{
    const bool ctrl = KeyState().IsDown(VK_CONTROL);
    const bool shift = KeyState().IsDown(VK_SHIFT);
    if (ctrl && shift)
        OnAttributePopup(kCmdPenPatternButton);
    else if (ctrl)
        OnAttributePopup(kCmdFillPatternButton);
    else if (shift)
        OnAttributePopup(kCmdPenColorButton);
    else
        OnAttributePopup(kCmdFillColorButton);
}

void CSolvaneView::OnLineStyleSampleClicked()
{
    OnAttributePopup(KeyState().IsDown(VK_MENU) ? kCmdLineStyleMenu : kCmdLineWeightMenu);
}

int CSolvaneView::GetShownOpacity(int target) const
{
    auto paintOf = [target](const CVQShape& shape) -> std::pair<int, int> {
        if (target == CTransparencyBar::kPenOpacity)
            return {shape.GetPenModel().m_kind, shape.GetPenModel().m_opacity};
        const FillModel& fill =
            target == CTransparencyBar::kParallelFillOpacity ? shape.GetParallelAttr().m_fill : shape.GetFillModel();
        return {fill.m_kind, fill.m_opacity};
    };
    std::pair<int, int> paint;
    const std::vector<CVQShape*>& selection = m_selection.Items();
    if (selection.empty()) {
        if (target == CTransparencyBar::kPenOpacity)
            paint = {m_pDocument->m_pen.m_kind, m_pDocument->m_pen.m_opacity};
        else if (target == CTransparencyBar::kParallelFillOpacity)
            paint = {m_pDocument->m_parallelAttr.m_fill.m_kind, m_pDocument->m_parallelAttr.m_fill.m_opacity};
        else
            paint = {m_pDocument->m_fill.m_kind, m_pDocument->m_fill.m_opacity};
    } else {
        const std::pair<int, int> last = paintOf(*selection.back());
        for (const CVQShape* shape : selection)
            if (paintOf(*shape).second != last.second)
                return -1;
        paint = last;
    }
    return paint.first == kPaintNone ? -1 : paint.second;
}

void CSolvaneView::ShowOpacityBar(int target)
{
    if (!m_pOpacityBar)
        m_pOpacityBar = new CTransparencyBar(this);
    m_pOpacityBar->SetTarget(target);
    // The slider starts where the percentage stands; a mixed or empty
    // percentage reads as 0.
    const int opacity = GetShownOpacity(target);
    m_pOpacityBar->SetPosition(opacity < 0 ? 0 : int(std::floor(double(opacity) * 100.0 / 255.0 + 0.5)));
    m_pOpacityBar->SetView(this);
    m_pOpacityBar->ShowAt(QCursor::pos());
}

void CSolvaneView::OnUpdateOpacity(CCmdUI* ui)
{
    const int target = ui->m_nID == kCmdPenOpacity    ? CTransparencyBar::kPenOpacity
                       : ui->m_nID == kCmdBandOpacity ? CTransparencyBar::kParallelFillOpacity
                                                      : CTransparencyBar::kFillOpacity;
    ui->Enable(true);
    if (auto* percent = qobject_cast<CAttribSettingsWnd*>(ui->m_pOther))
        percent->SetOpacity(GetShownOpacity(target));
}

void CSolvaneView::OnUpdateAttributeButton(CCmdUI* ui)
{
    ui->Enable(true);
}

void CSolvaneView::OnUpdateLineWeightSample(CCmdUI* ui)
{
    ui->Enable(true);
    const PenModel& pen = GetSelectionPen();
    if (auto* sample = qobject_cast<CLineWidthWnd*>(ui->m_pOther))
        sample->UpdateLineWidth(pen.m_kind == kPaintNone || pen.m_value == -1, pen.m_widthCode);
}

void CSolvaneView::OnUpdateEndmarksSample(CCmdUI* ui)
{
    ui->Enable(true);
    BYTE marks = m_pDocument->m_pen.m_endMarks;
    if (!m_selection.Empty())
        CommonValue<BYTE>(
            m_selection.Items(), +[](const CVQShape& shape) { return shape.GetPenModel().m_endMarks; }, marks);
    if (auto* sample = qobject_cast<CEndmarksWnd*>(ui->m_pOther))
        sample->SetCaps(DWORD(marks & 0x0F) | (DWORD(marks >> 4) << 16));
}
