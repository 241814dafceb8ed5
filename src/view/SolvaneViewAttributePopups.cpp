// The attribute controls of a drawing view: the buttons that open the fill,
// band and pen colour and pattern menus, the line weight and line style
// menus and the opacity slider, the view's own fill swatch and line style
// sample, and what the percentage, line weight and end-mark samples show.
// The menus' items are the attribute commands (SolvaneViewAttributes.cpp):
// their checks and states come along the command route when a menu opens,
// and the chosen item runs along it, so a choice changes the selection or,
// with no unlocked object selected, the drawing's current attributes.

#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"
#include "view/commands/AttributeCommands.h"

#include "widgets/AttribSettingsWnd.h"
#include "widgets/AttributeStrips.h"
#include "widgets/BitmapMenu.h"
#include "widgets/ColorMenu.h"
#include "widgets/ColorPatternGradientMenu.h"
#include "widgets/EndmarksWnd.h"
#include "widgets/LineStyleMenu.h"
#include "widgets/LineWidthWnd.h"
#include "widgets/PatternMenu.h"
#include "view/TransparencyBar.h"
#include "document/SolvaneDoc.h"
#include "document/VersionDoc.h"
#include "ids/CommandIds.h"
#include "model/FillModel.h"
#include "model/ParallelAttr.h"
#include "model/PenModel.h"
#include "model/VQShape.h"
#include "platform/Bitmap.h"
#include "platform/Gdi.h"
#include "platform/CmdUI.h"
#include "platform/CommandRouter.h"
#include "platform/KeyState.h"
#include "render/GDIBitmapDC.h"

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

// The ribbon's properties window: its three swatches open one menu of
// colours and patterns each and show the selection's paint; its three
// percentages open the opacity slider.
constexpr UINT kRibbonFillSwatch = 1217;
constexpr UINT kRibbonBandSwatch = 1218;
constexpr UINT kRibbonPenSwatch = 1219;
constexpr UINT kRibbonFillOpacity = 1220;
constexpr UINT kRibbonBandOpacity = 1221;
constexpr UINT kRibbonPenOpacity = 1222;
// A fill sample's size when its control names no rectangle.
constexpr int kDefaultSampleSide = 16;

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

void CAttributeCommands::OnAttributePopup(UINT id)
{
    const bool alt = KeyState().IsDown(VK_MENU);
    auto colours = [this](UINT title, UINT first) {
        CColorMenu menu;
        menu.Create(&m_view.m_pDocument->m_palette, title, first);
        TrackCommandMenu(menu, &m_view, m_view.m_pDocument);
    };
    auto patterns = [this](UINT title, UINT first) {
        CPatternMenu menu;
        menu.Create(m_view.m_pDocument->m_packedItems.data(), int(m_view.m_pDocument->m_packedItems.size()), title, first);
        TrackCommandMenu(menu, &m_view, m_view.m_pDocument);
    };
    auto both = [this](UINT colorTitle, UINT firstColor, UINT patternTitle, UINT firstPattern) {
        CColorPatternGradientMenu menu;
        menu.Create(&m_view.m_pDocument->m_palette, colorTitle, firstColor, m_view.m_pDocument->m_packedItems.data(),
                    int(m_view.m_pDocument->m_packedItems.size()), patternTitle, firstPattern);
        TrackCommandMenu(menu, &m_view, m_view.m_pDocument);
    };
    switch (id) {
    case kRibbonFillSwatch:
        if (alt)
            both(kBandColorTitle, kCmdBandColorBase, kBandPatternTitle, kCmdBandPatternBase);
        else
            both(kFillColorTitle, kCmdFillColorBase, kFillPatternTitle, kCmdFillPatternBase);
        break;
    case kRibbonBandSwatch:
        both(kBandColorTitle, kCmdBandColorBase, kBandPatternTitle, kCmdBandPatternBase);
        break;
    case kRibbonPenSwatch:
        both(kPenColorTitle, kCmdPenColorBase, kPenPatternTitle, kCmdPenPatternBase);
        break;
    case kRibbonFillOpacity:
        m_view.m_impl->ShowOpacityBar(CTransparencyBar::kFillOpacity);
        break;
    case kRibbonBandOpacity:
        m_view.m_impl->ShowOpacityBar(CTransparencyBar::kParallelFillOpacity);
        break;
    case kRibbonPenOpacity:
        m_view.m_impl->ShowOpacityBar(CTransparencyBar::kPenOpacity);
        break;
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
        m_view.m_impl->ShowOpacityBar(CTransparencyBar::kFillOpacity);
        break;
    case kCmdBandOpacity:
        m_view.m_impl->ShowOpacityBar(CTransparencyBar::kParallelFillOpacity);
        break;
    case kCmdPenOpacity:
        m_view.m_impl->ShowOpacityBar(CTransparencyBar::kPenOpacity);
        break;
    case kCmdLineWeightMenu: {
        CBitmapMenu menu(kLineWeightStrip, kLineWeightCount, kCmdLineWeightFirst);
        TrackCommandMenu(menu, &m_view, m_view.m_pDocument);
        break;
    }
    case kCmdLineStyleMenu: {
        CLineStyleMenu menu;
        menu.Create(m_view.m_pDocument->m_dashTable.data(), kCmdLineStyleFirst, true);
        TrackCommandMenu(menu, &m_view, m_view.m_pDocument);
        break;
    }
    default:
        break;
    }
}

void CAttributeCommands::OnFillSwatchClicked()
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

void CAttributeCommands::OnLineStyleSampleClicked()
{
    OnAttributePopup(KeyState().IsDown(VK_MENU) ? kCmdLineStyleMenu : kCmdLineWeightMenu);
}

int CSolvaneView::CAttributeOperations::GetShownOpacity(int target) const
{
    auto paintOf = [target](const CVQShape& shape) -> std::pair<int, int> {
        if (target == CTransparencyBar::kPenOpacity)
            return {shape.GetPenModel().m_kind, shape.GetPenModel().m_opacity};
        const FillModel& fill =
            target == CTransparencyBar::kParallelFillOpacity ? shape.GetParallelAttr().m_fill : shape.GetFillModel();
        return {fill.m_kind, fill.m_opacity};
    };
    std::pair<int, int> paint;
    const std::vector<CVQShape*>& selection = m_view.m_selection.Items();
    if (selection.empty()) {
        if (target == CTransparencyBar::kPenOpacity)
            paint = {m_view.m_pDocument->m_pen.m_kind, m_view.m_pDocument->m_pen.m_opacity};
        else if (target == CTransparencyBar::kParallelFillOpacity)
            paint = {m_view.m_pDocument->m_parallelAttr.m_fill.m_kind, m_view.m_pDocument->m_parallelAttr.m_fill.m_opacity};
        else
            paint = {m_view.m_pDocument->m_fill.m_kind, m_view.m_pDocument->m_fill.m_opacity};
    } else {
        const std::pair<int, int> last = paintOf(*selection.back());
        for (const CVQShape* shape : selection)
            if (paintOf(*shape).second != last.second)
                return -1;
        paint = last;
    }
    return paint.first == kPaintNone ? -1 : paint.second;
}

void CSolvaneView::Impl::ShowOpacityBar(int target)
{
    if (!m_view.m_pOpacityBar)
        m_view.m_pOpacityBar = new CTransparencyBar(&m_view);
    m_view.m_pOpacityBar->SetTarget(target);
    // The slider starts where the percentage stands; a mixed or empty
    // percentage reads as 0.
    const int opacity = m_view.Attributes().GetShownOpacity(target);
    m_view.m_pOpacityBar->SetPosition(opacity < 0 ? 0 : int(std::floor(double(opacity) * 100.0 / 255.0 + 0.5)));
    m_view.m_pOpacityBar->SetView(&m_view);
    m_view.m_pOpacityBar->ShowAt(QCursor::pos());
}

void CAttributeCommands::OnUpdateOpacity(CCmdUI* ui)
{
    const int target = ui->m_nID == kCmdPenOpacity    ? CTransparencyBar::kPenOpacity
                       : ui->m_nID == kCmdBandOpacity ? CTransparencyBar::kParallelFillOpacity
                                                      : CTransparencyBar::kFillOpacity;
    ui->Enable(true);
    if (auto* percent = qobject_cast<CAttribSettingsWnd*>(ui->m_pOther))
        percent->SetOpacity(m_view.Attributes().GetShownOpacity(target));
}

namespace {

// The paint the selection's objects share (the last selected one's when
// they all agree), the drawing's current one with nothing selected, none
// when they differ.
std::pair<int, int> CommonPaint(const std::vector<CVQShape*>& selection, std::pair<int, int> current,
                                std::pair<int, int> (*of)(const CVQShape&))
{
    if (selection.empty())
        return current;
    const std::pair<int, int> last = of(*selection.back());
    for (const CVQShape* shape : selection)
        if (of(*shape) != last)
            return {kPaintNone, 0};
    return last;
}

// A sample of the paint, of that size, for the control to keep.
HGDIOBJ MakePaintSample(CSolvaneDoc& doc, std::pair<int, int> paint, int opacity, SIZE size)
{
    CBitmap bitmap;
    if (size.cx <= 0 || size.cy <= 0 || !bitmap.CreateCompatibleBitmap(nullptr, size.cx, size.cy))
        return nullptr;
    {
        CGDIBitmapDC dc(nullptr, &bitmap);
        const RECT all{0, 0, size.cx, size.cy};
        dc.FillSolidRect(all, RGB(255, 255, 255));
        if (paint.first == kPaintColor) {
            // A palette entry by its index; a plain colour as it is.
            const COLORREF value = COLORREF(paint.second);
            const COLORREF color = IsPaletteIndex(value) ? PALETTEINDEX(PaletteIndexOf(value)) : (value & 0xFFFFFFu);
            const HGDIOBJ oldPalette = dc.SelectPalette(&doc.m_palette, false);
            dc.FillSolidRect(all, color);
            if (oldPalette)
                dc.SelectGdiObject(oldPalette);
        } else if (paint.first == kPaintPattern) {
            doc.DrawPackedItem(paint.second, &dc, all, opacity);
        }
    }
    return bitmap.Detach();
}

}  // namespace

void CAttributeCommands::OnUpdateAttributeButton(CCmdUI* ui)
{
    ui->Enable(true);
    auto* control = qobject_cast<CAttribSettingsWnd*>(ui->m_pOther);
    if (!control)
        return;
    const std::vector<CVQShape*>& selection = m_view.m_selection.Items();
    int opacity = 255;
    std::pair<int, int> paint;
    bool pen = false;
    switch (ui->m_nID) {
    case kCmdFillSample:
    case kRibbonFillSwatch:
        paint = CommonPaint(
            selection, {m_view.m_pDocument->m_fill.m_kind, m_view.m_pDocument->m_fill.m_value},
            +[](const CVQShape& s) { return std::pair<int, int>(s.GetFillModel().m_kind, s.GetFillModel().m_value); });
        opacity = selection.empty() ? m_view.m_pDocument->m_fill.m_opacity : selection.back()->GetFillModel().m_opacity;
        break;
    case kCmdBandSample:
    case kRibbonBandSwatch: {
        const FillModel& current = m_view.m_pDocument->m_parallelAttr.m_fill;
        paint = CommonPaint(
            selection, {current.m_kind, current.m_value},
            +[](const CVQShape& s) {
                const FillModel& band = s.GetParallelAttr().m_fill;
                return std::pair<int, int>(band.m_kind, band.m_value);
            });
        opacity = selection.empty() ? current.m_opacity : selection.back()->GetParallelAttr().m_fill.m_opacity;
        break;
    }
    case kCmdPenSample:
    case kRibbonPenSwatch:
        pen = true;
        paint = CommonPaint(
            selection, {m_view.m_pDocument->m_pen.m_kind, m_view.m_pDocument->m_pen.m_value},
            +[](const CVQShape& s) { return std::pair<int, int>(s.GetPenModel().m_kind, s.GetPenModel().m_value); });
        opacity = selection.empty() ? m_view.m_pDocument->m_pen.m_opacity : selection.back()->GetPenModel().m_opacity;
        break;
    default:
        return;
    }
    if (paint.first == kPaintNone) {
        control->SetSample(0, nullptr);
        return;
    }
    SIZE size{control->width(), control->height()};
    if (!pen) {
        // A fill sample fills the control's sample rectangle.
        const RECT r = control->HasSampleRect() ? control->GetSampleRect() : RECT{0, 0, kDefaultSampleSide, kDefaultSampleSide};
        size = SIZE{r.right - r.left, r.bottom - r.top};
    }
    control->SetSample(pen && paint.first == kPaintPattern ? 2 : 1, MakePaintSample(*m_view.m_pDocument, paint, opacity, size));
}

void CAttributeCommands::OnUpdateLineWeightSample(CCmdUI* ui)
{
    ui->Enable(true);
    const PenModel& pen = m_view.Selecting().GetSelectionPen();
    if (auto* sample = qobject_cast<CLineWidthWnd*>(ui->m_pOther))
        sample->UpdateLineWidth(pen.m_kind == kPaintNone || pen.m_value == -1, pen.m_widthCode);
}

void CAttributeCommands::OnUpdateEndmarksSample(CCmdUI* ui)
{
    ui->Enable(true);
    BYTE marks = m_view.m_pDocument->m_pen.m_endMarks;
    if (!m_view.m_selection.Empty())
        CommonValue<BYTE>(
            m_view.m_selection.Items(), +[](const CVQShape& shape) { return shape.GetPenModel().m_endMarks; }, marks);
    if (auto* sample = qobject_cast<CEndmarksWnd*>(ui->m_pOther))
        sample->SetCaps(DWORD(marks & 0x0F) | (DWORD(marks >> 4) << 16));
}
