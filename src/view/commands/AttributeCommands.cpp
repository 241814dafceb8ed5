// The pen and fill attribute commands of a drawing view: the buttons that
// open the fill, band and pen colour and pattern menus, the line weight and
// line style menus and the opacity slider, the menus' items, the Preference
// menu's attribute commands, and what the swatches and samples show. The
// menus' items come along the command route: their checks and states when a
// menu opens, the chosen item when it closes. A choice changes the unlocked
// selected objects or, with none selected, the drawing's current attributes;
// while a text is edited in place, the pen colour goes to the editor.

#include "view/commands/AttributeCommands.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "document/VersionDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "kernel/FillModel.h"
#include "kernel/ParallelAttr.h"
#include "kernel/PenModel.h"
#include "kernel/TextParams.h"
#include "model/ShapeKinds.h"
#include "model/VQGroupShape.h"
#include "model/VQShape.h"
#include "platform/Bitmap.h"
#include "platform/CmdUI.h"
#include "platform/CommandRouter.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/KeyState.h"
#include "render/DrawContext.h"
#include "render/GDIBitmapDC.h"
#include "tools/FigureToolDlgs.h"
#include "view/AttributeOperations.h"
#include "view/InplaceEdit.h"
#include "view/SelectionOperations.h"
#include "view/TransparencyBar.h"
#include "view/ViewControls.h"
#include "view/ViewSelection.h"
#include "view/commands/ViewEditor.h"
#include "widgets/AttribSettingsWnd.h"
#include "widgets/AttributeStrips.h"
#include "widgets/BitmapMenu.h"
#include "widgets/ColorMenu.h"
#include "widgets/ColorPatternGradientMenu.h"
#include "widgets/EndmarksWnd.h"
#include "widgets/FillWnd.h"
#include "widgets/FontChoice.h"
#include "widgets/LineStyleMenu.h"
#include "widgets/LineWidthWnd.h"
#include "widgets/PatternMenu.h"

#include <QCursor>

#include <algorithm>
#include <cmath>

namespace {

// Must equal the number of entries in kLineWeights below, because an item's offset from
// kCmdLineWeightFirst is used directly as the index into that table.
constexpr int kLineWeightCount = 11;

// The ribbon's properties window: its three swatches open one menu of
// colours and patterns each and show the selection's paint; its three
// percentages open the opacity slider.
constexpr UINT kRibbonFillSwatch = 1217;
// The command map at the end routes these ids by the literal ranges 1217-1222 (clicks) and
// 1217-1219 (swatch updates), so renumbering here means changing those numbers too, and the
// swatches must stay ahead of the percentages.
constexpr UINT kRibbonBandSwatch = 1218;
constexpr UINT kRibbonPenSwatch = 1219;
constexpr UINT kRibbonFillOpacity = 1220;
constexpr UINT kRibbonBandOpacity = 1221;
constexpr UINT kRibbonPenOpacity = 1222;
// A fill sample's size when its control names no rectangle.
constexpr int kDefaultSampleSide = 16;

// Runs a menu of the view's attribute commands: its items' states come from
// this view's update handlers and the chosen item runs on this view, the
// one whose control was clicked.
template <class Menu>
UINT TrackCommandMenu(Menu& menu, QWidget* owner, CCmdTarget* view, CSolvaneDoc* doc)
{
    // The route lives on this stack frame, and so do the menus that OnAttributePopup passes in, so
    // tracking has to be finished with both when TrackAtCursor returns.
    CCommandRouter route;
    route.SetActiveRouteSource([view, doc] {
        ActiveRoute active;
        active.view = view;
        active.document = doc;
        return active;
    });
    return menu.TrackAtCursor(owner, route);
}

// Added to a palette index to form the stored colour value: palette item 5 is kept as 0x01000005.
// OnAttributeItem writes this form and OnUpdateAttributeItem compares against it, so both must use
// the same flag.
constexpr std::int32_t kPaletteFlag = 0x01000000;

// Width codes of the line-weight items, in item order.
constexpr BYTE kLineWeights[] = {129, 161, 193, 1, 2, 3, 5, 7, 9, 11, 13};

// The reference pen of a check mark: the drawing's with nothing selected,
// the object's with one; none with several.
const PenModel* ReferencePen(const std::vector<CVQShape*>& selection, const CSolvaneDoc& doc)
{
    // The pointer refers into the document or the selected object, so it is meant for immediate
    // comparison and not for keeping. With several objects the null result leaves every weight and
    // style item unchecked, even if the objects' pens agree.
    if (selection.empty())
        return &doc.DefaultPen();
    if (selection.size() == 1)
        return &selection.front()->GetPenModel();
    return nullptr;
}

// The paint the selection's objects share (the last selected one's when
// they all agree), the drawing's current one with nothing selected, none
// when they differ.
std::pair<int, int> CommonPaint(const CSelectionOperations& selecting, bool empty, std::pair<int, int> current,
                                CSelectionOperations::Shared what)
{
    if (empty)
        return current;
    std::int64_t paint = 0;
    // Differing objects give the same result as objects that agree on having no paint, so a caller
    // can't tell the two apart; OnUpdateAttributeButton clears the sample in both cases.
    if (!selecting.SelectionShares(what, paint))
        return {kPaintNone, 0};
    // The shared paint arrives as one 64-bit number, the kind in the upper half and the value in
    // the lower. For example 0x0000000201000005 splits into kind 2 and value 0x01000005. The
    // unsigned casts keep the shift from dragging in a sign bit and cut the value to its own 32
    // bits.
    return {int(std::uint64_t(paint) >> 32), int(std::uint32_t(std::uint64_t(paint)))};
}

// A sample of the paint, of that size, for the control to keep.
HGDIOBJ MakePaintSample(CSolvaneDoc& doc, std::pair<int, int> paint, int opacity, SIZE size)
{
    CBitmap bitmap;
    // A control that has no area yet, or a bitmap that can't be created, yields a null handle,
    // which the caller passes on to SetSample like any other result.
    if (size.cx <= 0 || size.cy <= 0 || !bitmap.CreateCompatibleBitmap(nullptr, size.cx, size.cy))
        return nullptr;
    {
        // The inner block ends the device context's life before the bitmap is detached below, so
        // the handle is no longer in use by the context when it is handed out.
        CGDIBitmapDC dc(nullptr, &bitmap);
        const RECT all{0, 0, size.cx, size.cy};
        // The white ground is laid first so that a paint kind that neither branch below draws
        // still gives a defined picture rather than uninitialised pixels.
        dc.FillSolidRect(all, RGB(255, 255, 255));
        if (paint.first == kPaintColor) {
            // A palette entry by its index; a plain colour as it is.
            const COLORREF value = COLORREF(paint.second);
            // 0x01000005 becomes PALETTEINDEX(5), while a plain colour such as 0x0000FF80 keeps
            // its three colour bytes. The mask drops the top byte, which GDI would otherwise read
            // as a colour type. The opacity plays no part here; only the pattern branch passes it
            // on.
            const COLORREF color = IsPaletteIndex(value) ? PALETTEINDEX(PaletteIndexOf(value)) : (value & 0xFFFFFFu);
            // A PALETTEINDEX colour is looked up in the palette selected into the context, so the
            // document's palette has to go in before the fill. The previous one is put back
            // afterwards, if there was one.
            const HGDIOBJ oldPalette = dc.SelectPalette(&doc.Tables().m_palette, false);
            dc.FillSolidRect(all, color);
            if (oldPalette)
                dc.SelectGdiObject(oldPalette);
        } else if (paint.first == kPaintPattern) {
            // For a pattern the paint's value is the index of a packed item in the document's
            // tables, the same index that OnAttributeItem stores.
            doc.Tables().DrawPackedItem(paint.second, &dc, all, opacity);
        }
    }
    // Detaching gives up the handle, so the local bitmap object doesn't delete it on return and
    // ownership passes to the caller.
    return bitmap.Detach();
}

}  // namespace

// Opens the menu or slider that belongs to a control. Toolbar buttons and ribbon controls arrive
// through the command map, and the two click handlers below call it with a button's id. The menus
// only offer ids: the chosen item comes back along the route to OnAttributeItem, OnLineStyle or
// OnLineWeight, which make the change.
void CAttributeCommands::OnAttributePopup(UINT id)
{
    // Holding Alt turns the fill controls into band controls. The cases for bands, pens, opacity
    // and lines ignore it.
    const bool alt = KeyState().IsDown(VK_MENU);
    // The items are numbered from the given base, whose first id stands for no paint.
    // OnAttributeItem recovers the attribute and the item from the id alone, so each title must be
    // paired with the base of the same attribute.
    auto colours = [this](UINT title, UINT first) {
        CColorMenu menu;
        menu.Create(&m_editor.Document()->Tables().m_palette, title, first);
        TrackCommandMenu(menu, m_editor.Window(), &m_editor.CommandTarget(), m_editor.Document());
    };
    auto patterns = [this](UINT title, UINT first) {
        CPatternMenu menu;
        menu.Create(m_editor.Document()->Tables().m_packedItems.data(), int(m_editor.Document()->Tables().m_packedItems.size()), title, first);
        TrackCommandMenu(menu, m_editor.Window(), &m_editor.CommandTarget(), m_editor.Document());
    };
    // One menu with two id blocks: a colour chosen in it reports an id from the first base, a
    // pattern one from the second, so both end in the same handlers as the separate menus.
    auto both = [this](UINT colorTitle, UINT firstColor, UINT patternTitle, UINT firstPattern) {
        CColorPatternGradientMenu menu;
        menu.Create(&m_editor.Document()->Tables().m_palette, colorTitle, firstColor, m_editor.Document()->Tables().m_packedItems.data(),
                    int(m_editor.Document()->Tables().m_packedItems.size()), patternTitle, firstPattern);
        TrackCommandMenu(menu, m_editor.Window(), &m_editor.CommandTarget(), m_editor.Document());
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
        m_editor.ShowOpacityBar(CTransparencyBar::kFillOpacity);
        break;
    case kRibbonBandOpacity:
        m_editor.ShowOpacityBar(CTransparencyBar::kParallelFillOpacity);
        break;
    case kRibbonPenOpacity:
        m_editor.ShowOpacityBar(CTransparencyBar::kPenOpacity);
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
        m_editor.ShowOpacityBar(CTransparencyBar::kFillOpacity);
        break;
    case kCmdBandOpacity:
        m_editor.ShowOpacityBar(CTransparencyBar::kParallelFillOpacity);
        break;
    case kCmdPenOpacity:
        m_editor.ShowOpacityBar(CTransparencyBar::kPenOpacity);
        break;
    case kCmdLineWeightMenu: {
        // Items get consecutive ids from kCmdLineWeightFirst, so the pictures in the strip must
        // stand in the order of kLineWeights.
        CBitmapMenu menu(kLineWeightStrip, kLineWeightCount, kCmdLineWeightFirst);
        TrackCommandMenu(menu, m_editor.Window(), &m_editor.CommandTarget(), m_editor.Document());
        break;
    }
    case kCmdLineStyleMenu: {
        CLineStyleMenu menu;
        // The item's offset from kCmdLineStyleFirst becomes the dash number stored in the pen, so
        // ids and dash table entries have to run in step.
        menu.Create(m_editor.Document()->Tables().m_dashTable.data(), kCmdLineStyleFirst, true);
        TrackCommandMenu(menu, m_editor.Window(), &m_editor.CommandTarget(), m_editor.Document());
        break;
    }
    // The map sends whole id ranges here, so an id within a range that has no case of its own is
    // ignored.
    default:
        break;
    }
}

// Ctrl asks for patterns instead of colours and Shift for the pen instead of the fill, so both
// together open the pen patterns. Alt isn't tested here but still counts in OnAttributePopup: an
// Alt click opens the band colours and Ctrl+Alt the band patterns, while the Shift cases don't
// react to it.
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

// A plain click opens the line weights, an Alt click the line styles. Reading Alt again in
// OnAttributePopup does no harm, since neither menu's case looks at it.
void CAttributeCommands::OnLineStyleSampleClicked()
{
    OnAttributePopup(KeyState().IsDown(VK_MENU) ? kCmdLineStyleMenu : kCmdLineWeightMenu);
}

void CAttributeCommands::OnUpdateOpacity(CCmdUI* ui)
{
    // An id other than the pen's or the band's falls through to the fill, so a further opacity
    // command needs its own test here.
    const int target = ui->m_nID == kCmdPenOpacity    ? CTransparencyBar::kPenOpacity
                       : ui->m_nID == kCmdBandOpacity ? CTransparencyBar::kParallelFillOpacity
                                                      : CTransparencyBar::kFillOpacity;
    ui->Enable(true);
    // The cast gives null when the update comes from something other than this kind of control,
    // such as a menu item; then only the enabling takes effect.
    if (auto* percent = qobject_cast<CAttribSettingsWnd*>(ui->m_pOther))
        percent->SetOpacity(m_editor.Attributes().GetShownOpacity(target));
}

// Enables the control and, for the samples and ribbon swatches, redraws the picture of the current
// paint. The plain buttons share this handler but leave at the default case, with nothing but
// their enabled state set.
void CAttributeCommands::OnUpdateAttributeButton(CCmdUI* ui)
{
    ui->Enable(true);
    auto* control = qobject_cast<CAttribSettingsWnd*>(ui->m_pOther);
    if (!control)
        return;
    const std::vector<CVQShape*>& selection = m_editor.Selection().Items();
    int opacity = 255;
    std::pair<int, int> paint;
    bool pen = false;
    switch (ui->m_nID) {
    case kCmdFillSample:
    case kRibbonFillSwatch:
        paint = CommonPaint(m_editor.Selecting(), selection.empty(),
                            {m_editor.Document()->DefaultFill().m_kind, m_editor.Document()->DefaultFill().m_value},
                            CSelectionOperations::Shared::kFillPaint);
        // The paint pair carries only kind and value, so the opacity is fetched separately. It
        // comes from the last selected object, the same one whose paint CommonPaint reports when
        // all agree.
        opacity = selection.empty() ? m_editor.Document()->DefaultFill().m_opacity : selection.back()->GetFillModel().m_opacity;
        break;
    case kCmdBandSample:
    case kRibbonBandSwatch: {
        const FillModel& current = m_editor.Document()->DefaultParallel().m_fill;
        paint = CommonPaint(m_editor.Selecting(), selection.empty(), {current.m_kind, current.m_value},
                            CSelectionOperations::Shared::kBandPaint);
        opacity = selection.empty() ? current.m_opacity : selection.back()->GetParallelAttr().m_fill.m_opacity;
        break;
    }
    case kCmdPenSample:
    case kRibbonPenSwatch:
        pen = true;
        paint = CommonPaint(m_editor.Selecting(), selection.empty(),
                            {m_editor.Document()->DefaultPen().m_kind, m_editor.Document()->DefaultPen().m_value},
                            CSelectionOperations::Shared::kPenPaint);
        opacity = selection.empty() ? m_editor.Document()->DefaultPen().m_opacity : selection.back()->GetPenModel().m_opacity;
        break;
    default:
        return;
    }
    // Reached both when there is no paint and when the selected objects differ; the earlier sample
    // is cleared so that it doesn't go on showing a paint that no longer applies.
    if (paint.first == kPaintNone) {
        control->SetSample(0, nullptr);
        return;
    }
    // A pen sample takes the whole control. A fill sample replaces this size below, by the sample
    // rectangle's width and height, or by 16 by 16 when the control has none.
    SIZE size{control->width(), control->height()};
    if (!pen) {
        // A fill sample fills the control's sample rectangle.
        const RECT r = control->HasSampleRect() ? control->GetSampleRect() : RECT{0, 0, kDefaultSampleSide, kDefaultSampleSide};
        size = SIZE{r.right - r.left, r.bottom - r.top};
    }
    // The first argument is 2 for a pen pattern and 1 for any other paint, against the 0 used
    // above for an empty sample. A new bitmap is made at each update.
    control->SetSample(pen && paint.first == kPaintPattern ? 2 : 1, MakePaintSample(*m_editor.Document(), paint, opacity, size));
}

void CAttributeCommands::OnUpdateLineWeightSample(CCmdUI* ui)
{
    ui->Enable(true);
    const PenModel& pen = m_editor.Selecting().GetSelectionPen();
    // The flag is true for a pen without paint and for one whose value is -1; the width code is
    // passed along in either case.
    if (auto* sample = qobject_cast<CLineWidthWnd*>(ui->m_pOther))
        sample->UpdateLineWidth(pen.m_kind == kPaintNone || pen.m_value == -1, pen.m_widthCode);
}

void CAttributeCommands::OnUpdateEndmarksSample(CCmdUI* ui)
{
    ui->Enable(true);
    // Starts from the drawing's own end marks, which stay in place when nothing is selected or the
    // selected objects disagree. Unlike the paint samples, this one is therefore not blanked for a
    // mixed selection.
    BYTE marks = m_editor.Document()->DefaultPen().m_endMarks;
    std::int64_t shared = 0;
    if (!m_editor.Selection().Empty() && m_editor.Selecting().SelectionShares(CSelectionOperations::Shared::kEndMarks, shared))
        marks = BYTE(shared);
    if (auto* sample = qobject_cast<CEndmarksWnd*>(ui->m_pOther))
        sample->SetCaps(DWORD(marks & 0x0F) | (DWORD(marks >> 4) << 16));
}

// Applies a chosen colour or pattern to the fill, the band or the pen. All six menus' items arrive
// here, and the id alone tells which attribute and which item is meant.
void CAttributeCommands::OnAttributeItem(UINT id)
{
    // Rounding down finds the start of the id's block, which works only while every base is a
    // multiple of kAttributeItemCount. Within a block, base + 0 means no paint, base + 1 is item 0
    // and base + 6 is item 5.
    const UINT base = id - id % kAttributeItemCount;
    const bool none = id == base;
    const std::int32_t item = std::int32_t(id - base) - 1;
    if (base == kCmdFillPatternBase || base == kCmdBandPatternBase || base == kCmdFillColorBase
        || base == kCmdBandColorBase) {
        // Fills and bands take this path and return before the PushUndo below, which serves the
        // pen choices only. The last argument of ApplyFillAttributes tells a band from a fill.
        FillModel fill;
        const bool colour = base == kCmdFillColorBase || base == kCmdBandColorBase;
        fill.m_kind = BYTE(none ? kPaintNone : colour ? kPaintColor : kPaintPattern);
        // Palette item 5 is stored as 0x01000005, pattern item 5 as plain 5, and no paint as 0.
        // OnUpdateAttributeItem relies on exactly these forms to find the item to check.
        fill.m_value = none ? 0 : colour ? kPaletteFlag + item : item;
        m_editor.ApplyFillAttributes(fill, base == kCmdBandPatternBase || base == kCmdBandColorBase);
        return;
    }
    m_editor.PushUndo(kUndoPenChange);
    if (base == kCmdPenPatternBase) {
        // A pattern can't be given to text being edited, so the choice is dropped and the objects'
        // pens stay as they are.
        if (m_editor.IsEditingText())
            return;
        PenModel pen;
        pen.m_kind = BYTE(none ? kPaintNone : kPaintPattern);
        pen.m_value = none ? 0 : item;
        // Only kind and value are set in this otherwise default pen, and the mask names the paint
        // as the part to apply. The other pen handlers work the same way, each with its own mask.
        m_editor.Attributes().ApplyPenAttributes(pen, PenModel::kMaskPaint);
        return;
    }
    if (base == kCmdPenColorBase) {
        // During text editing a colour goes to the selected characters or, without a text
        // selection, to what is typed next. The no-paint item is not a text colour, so it goes on
        // to the pen below.
        if (m_editor.IsEditingText() && !none) {
            const COLORREF colour = COLORREF(kPaletteFlag + item);
            if (m_editor.InplaceEdit().HasSelection())
                m_editor.InplaceEdit().SetSelectionColor(colour);
            else
                m_editor.InplaceEdit().SetTypingColor(colour);
            return;
        }
        PenModel pen;
        pen.m_kind = BYTE(none ? kPaintNone : kPaintColor);
        pen.m_value = none ? 0 : kPaletteFlag + item;
        m_editor.Attributes().ApplyPenAttributes(pen, PenModel::kMaskPaint);
    }
}

// Sets the check of one menu item, and for colours its enabled state, by decoding the id just as
// OnAttributeItem does; the two must stay in step.
void CAttributeCommands::OnUpdateAttributeItem(CCmdUI* ui)
{
    const UINT id = ui->m_nID;
    const UINT base = id - id % kAttributeItemCount;
    const bool none = id == base;
    const std::int32_t item = std::int32_t(id - base) - 1;
    const bool colour = base == kCmdPenColorBase || base == kCmdFillColorBase || base == kCmdBandColorBase;
    const bool band = base == kCmdBandPatternBase || base == kCmdBandColorBase;
    // A block has room for more ids than the palette may have entries. With 16 entries, items 0 to
    // 15 are enabled and later ones are not, while the no-paint item stays available. Pattern
    // items keep the state they had.
    if (colour)
        ui->Enable(none || item < m_editor.Document()->Tables().m_palette.GetEntryCount());

    // The reference paint: the drawing's current one with nothing selected,
    // the object's with one (for the band, a parallel object's), none with several.
    BYTE kind = 0;
    std::int32_t value = 0;
    const std::vector<CVQShape*>& selection = m_editor.Selection().Items();
    // The band attribute is read only from a parallel object, so a single object of another kind
    // leaves all band items unchecked, just as a multiple selection does.
    if (selection.size() > 1 || (band && selection.size() == 1 && !selection.front()->IsParallel())) {
        ui->SetCheck(false);
        return;
    }
    const CVQShape* one = selection.empty() ? nullptr : selection.front();
    if (base == kCmdPenPatternBase || base == kCmdPenColorBase) {
        const PenModel& pen = one ? one->GetPenModel() : m_editor.Document()->DefaultPen();
        kind = pen.m_kind;
        value = pen.m_value;
    } else if (band) {
        const FillModel& fill = one ? one->GetParallelAttr().m_fill : m_editor.Document()->DefaultParallel().m_fill;
        kind = fill.m_kind;
        value = fill.m_value;
    } else {
        const FillModel& fill = one ? one->GetFillModel() : m_editor.Document()->DefaultFill();
        kind = fill.m_kind;
        value = fill.m_value;
    }
    if (none)
        ui->SetCheck(kind == kPaintNone);
    else
        ui->SetCheck(kind == (colour ? kPaintColor : kPaintPattern) && value == (colour ? kPaletteFlag + item : item));
}

void CAttributeCommands::OnLineStyle(UINT id)
{
    m_editor.PushUndo(kUndoLineStyle);
    PenModel pen;
    // The low four bits of the flags hold the dash number and the upper four are kept: the fourth
    // item, offset 3, turns flags of 0x10 into 0x13.
    pen.m_flags = BYTE((pen.m_flags & 0xF0) | ((id - kCmdLineStyleFirst) & 0x0F));
    m_editor.Attributes().ApplyPenAttributes(pen, PenModel::kMaskDash);
}

void CAttributeCommands::OnUpdateLineStyle(CCmdUI* ui)
{
    const PenModel* pen = ReferencePen(m_editor.Selection().Items(), *m_editor.Document());
    // A null pen, which several selected objects give, leaves the item unchecked.
    ui->SetCheck(pen && pen->DashStyle() == int(ui->m_nID - kCmdLineStyleFirst));
}

void CAttributeCommands::OnLineWeight(UINT id)
{
    m_editor.PushUndo(kUndoPenChange);
    PenModel pen;
    // The fourth item, offset 3, gives width code 1, and the first gives 129. The index isn't
    // checked, so the id range in the command map must not reach beyond the table.
    pen.m_widthCode = kLineWeights[id - kCmdLineWeightFirst];
    m_editor.Attributes().ApplyPenAttributes(pen, PenModel::kMaskWidth);
}

void CAttributeCommands::OnUpdateLineWeight(CCmdUI* ui)
{
    const PenModel* pen = ReferencePen(m_editor.Selection().Items(), *m_editor.Document());
    ui->SetCheck(pen && pen->m_widthCode == kLineWeights[ui->m_nID - kCmdLineWeightFirst]);
}

void CAttributeCommands::OnPenPosition(UINT id)
{
    m_editor.PushUndo(kUndoPenChange);
    PenModel pen;
    // Bits 4 and 5 hold the position. They are cleared first and then set from the item's offset,
    // so offset 2 gives 0x20 there, and the dash number in the low bits is untouched.
    pen.m_flags = BYTE((pen.m_flags & ~0x30) | (((id - kCmdPenInside) & 0x03) << 4));
    m_editor.Attributes().ApplyPenAttributes(pen, PenModel::kMaskPosition);
}

void CAttributeCommands::OnUpdatePenPosition(CCmdUI* ui)
{
    const std::vector<CVQShape*>& selection = m_editor.Selection().Items();
    // A single selected group shows no position at all, instead of falling back to the drawing's
    // default.
    if (selection.size() == 1 && IsShapeKind<CVQGroupShape>(*selection.front())) {
        ui->SetCheck(false);
        return;
    }
    std::int64_t position = std::int64_t(m_editor.Document()->DefaultPen().Position());
    // When the objects disagree, the default is assigned again so that whatever the failed call
    // left in the variable is not used.
    if (!selection.empty() && !m_editor.Selecting().SelectionShares(CSelectionOperations::Shared::kPenPosition, position))
        position = std::int64_t(m_editor.Document()->DefaultPen().Position());
    ui->SetCheck(int(position) == int(ui->m_nID - kCmdPenInside));
}

void CAttributeCommands::OnPenStyle(UINT id)
{
    m_editor.PushUndo(kUndoPenStyle);
    PenModel pen;
    // Any id other than kCmdEndRound means the blade pen; the map sends only the range from
    // kCmdEndBlade to kCmdEndRound here.
    if (id == kCmdEndRound)
        pen.SetRoundPen();
    else
        pen.SetBladePen();
    m_editor.Attributes().ApplyPenAttributes(pen, PenModel::kMaskStyle);
}

void CAttributeCommands::OnUpdatePenStyle(CCmdUI* ui)
{
    std::int64_t round = m_editor.Document()->DefaultPen().IsRoundPen() ? 1 : 0;
    if (!m_editor.Selection().Empty() && !m_editor.Selecting().SelectionShares(CSelectionOperations::Shared::kPenRound, round))
        round = m_editor.Document()->DefaultPen().IsRoundPen() ? 1 : 0;
    // The two items work as a pair: with a round pen the round item compares true with true and
    // the blade item true with false, so just one is checked. A mixed selection shows the
    // drawing's default.
    ui->SetCheck((round != 0) == (ui->m_nID == kCmdEndRound));
}

void CAttributeCommands::OnHideFills()
{
    // The switch is kept in the document's tables and not in the view, so it holds for the whole
    // drawing. That is why all views are told to redraw, with no view left out, and the document
    // is marked as modified.
    m_editor.Document()->Tables().m_hideFills = m_editor.Document()->Tables().m_hideFills ? 0 : 1;
    m_editor.Document()->UpdateAllViews(nullptr, kHintAttributes);
    m_editor.Document()->SetModifiedFlag();
}

void CAttributeCommands::OnUpdateHideFills(CCmdUI* ui)
{
    ui->SetCheck(m_editor.Document()->Tables().m_hideFills != 0);
}

void CAttributeCommands::OnUpdateToolOptions(CCmdUI* ui)
{
    // The tools with options: the regular polygons, the parallel lines and
    // stars, and the attribute applicator.
    const UINT tool = m_editor.CurrentTool();
    // The tests compare tool numbers, so they depend on the order of the tool ids: a tool numbered
    // between the parallel line and the second star counts as having options.
    ui->Enable((tool >= kToolRegularPolygonFirst && tool <= kToolRegularPolygonLast)
               || (tool >= kToolParallelLine && tool <= kToolStarSecond) || tool == kToolApplyAttributes);
}

const CCommandMap& CAttributeCommands::CommandMap()
{
    using C = CAttributeCommands;
    // Built once, on the first call, and shared by all instances. The item ranges run from the
    // first block's base to the last id of the last block, so every pattern base must lie within
    // the first span and every colour base within the second, or its items would reach no handler.
    // A command and its update are registered separately, so a new id usually needs both entries.
    static const CCommandMap map = CCommandMap()
        .Update(kCmdEndmarks, &C::OnUpdateEndmarksSample)
        // The attribute controls
        .CommandRange(kCmdFillColorButton, kCmdFillOpacity, &C::OnAttributePopup)
        .CommandRange(kCmdBandColorButton, kCmdBandOpacity, &C::OnAttributePopup)
        .CommandRange(kCmdPenColorButton, kCmdLineStyleMenu, &C::OnAttributePopup)
        .Update(kCmdFillOpacity, &C::OnUpdateOpacity)
        .Update(kCmdBandOpacity, &C::OnUpdateOpacity)
        .Update(kCmdPenOpacity, &C::OnUpdateOpacity)
        .Update(kCmdLineWeightMenu, &C::OnUpdateLineWeightSample)
        .UpdateRange(kCmdFillColorButton, kCmdFillPatternButton, &C::OnUpdateAttributeButton)
        .UpdateRange(kCmdBandColorButton, kCmdBandPatternButton, &C::OnUpdateAttributeButton)
        .UpdateRange(kCmdPenColorButton, kCmdPenPatternButton, &C::OnUpdateAttributeButton)
        .Update(kCmdLineStyleMenu, &C::OnUpdateAttributeButton)
        // The samples beside them, and the ribbon's properties window:
        // swatches (1217-1219) and percentages (1220-1222).
        .Update(kCmdFillSample, &C::OnUpdateAttributeButton)
        .Update(kCmdBandSample, &C::OnUpdateAttributeButton)
        .Update(kCmdPenSample, &C::OnUpdateAttributeButton)
        .CommandRange(1217, 1222, &C::OnAttributePopup)
        .UpdateRange(1217, 1219, &C::OnUpdateAttributeButton)
        .Command(ViewControls::kFillSwatchId, &C::OnFillSwatchClicked)
        .Command(ViewControls::kLineStyleSampleId, &C::OnLineStyleSampleClicked)
        // Attribute popups, line styles and weights
        .CommandRange(kCmdFillPatternBase, kCmdPenPatternBase + kAttributeItemCount - 1, &C::OnAttributeItem)
        .UpdateRange(kCmdFillPatternBase, kCmdPenPatternBase + kAttributeItemCount - 1, &C::OnUpdateAttributeItem)
        .CommandRange(kCmdPenColorBase, kCmdBandColorBase + kAttributeItemCount - 1, &C::OnAttributeItem)
        .UpdateRange(kCmdPenColorBase, kCmdBandColorBase + kAttributeItemCount - 1, &C::OnUpdateAttributeItem)
        .CommandRange(kCmdLineStyleFirst, kCmdLineStyleLast, &C::OnLineStyle)
        .UpdateRange(kCmdLineStyleFirst, kCmdLineStyleLast, &C::OnUpdateLineStyle)
        .CommandRange(kCmdLineWeightFirst, kCmdLineWeightLast, &C::OnLineWeight)
        .UpdateRange(kCmdLineWeightFirst, kCmdLineWeightLast, &C::OnUpdateLineWeight)
        // Preferences
        .CommandRange(kCmdPenInside, kCmdPenOutside, &C::OnPenPosition)
        .UpdateRange(kCmdPenInside, kCmdPenOutside, &C::OnUpdatePenPosition)
        .CommandRange(kCmdEndBlade, kCmdEndRound, &C::OnPenStyle)
        .UpdateRange(kCmdEndBlade, kCmdEndRound, &C::OnUpdatePenStyle)
        .Command(kCmdHideFills, &C::OnHideFills)
        .Update(kCmdHideFills, &C::OnUpdateHideFills)
        .Update(kCmdToolOptions, &C::OnUpdateToolOptions);
    return map;
}
