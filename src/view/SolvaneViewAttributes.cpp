// The Text menu, the pen and fill attribute popups, the line-style and
// line-weight popups and the Preference menu's attribute commands of the
// drawing view. They change the unlocked selected objects, or the drawing's
// current attributes (what new objects receive) when no unlocked object is
// selected; while a text is edited in place, most Text commands and the pen
// colour go to the editor.

#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"
#include "view/commands/AttributeCommands.h"
#include "view/commands/TextCommands.h"

#include "widgets/FillWnd.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/FillModel.h"
#include "model/ParallelAttr.h"
#include "model/PenModel.h"
#include "model/TextParams.h"
#include "model/VQGroupShape.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/DC.h"
#include "render/DrawContext.h"
#include "tools/FigureToolDlgs.h"
#include "widgets/FontChoice.h"

#include <algorithm>

namespace {

constexpr std::int32_t kPaletteFlag = 0x01000000;

// Width codes of the line-weight items, in item order.
constexpr BYTE kLineWeights[] = {129, 161, 193, 1, 2, 3, 5, 7, 9, 11, 13};

bool IsText(const CVQShape& shape)
{
    return IsShapeOfClass(shape, "CVQText");
}

// The reference pen of a check mark: the drawing's with nothing selected,
// the object's with one; none with several.
const PenModel* ReferencePen(const std::vector<CVQShape*>& selection, const CSolvaneDoc& doc)
{
    if (selection.empty())
        return &doc.m_pen;
    if (selection.size() == 1)
        return &selection.front()->GetPenModel();
    return nullptr;
}

}  // namespace

// ---- the shared operations ----------------------------------------------------------------------

bool CSolvaneView::CAttributeOperations::ApplyPenAttributes(const PenModel& pen, int mask)
{
    bool all = true;
    bool changed = false;
    for (CVQShape* shape : m_view.m_selection) {
        if (shape->m_locked)
            continue;
        m_view.InvalidateShape(shape, true);
        all = shape->SetPenModelMasked(pen, mask) && all;
        m_view.InvalidateShape(shape, true);
        changed = true;
    }
    if (!changed)
        m_view.m_pDocument->m_pen.CopyMasked(pen, BYTE(mask));
    m_view.m_pDocument->SetModifiedFlag();
    return all;
}

void CSolvaneView::Impl::ApplyFillAttributes(const FillModel& fill, bool parallel)
{
    m_view.PushUndo(parallel ? kUndoParallelFill : kUndoFillChange);
    bool changed = false;
    for (CVQShape* shape : m_view.m_selection) {
        if (shape->m_locked)
            continue;
        if (!parallel) {
            shape->SetFillModelMasked(fill, 1);
        } else {
            if (!shape->IsParallel())
                continue;
            ParallelAttr attr = shape->GetParallelAttr();
            attr.m_fill.CopyMasked(fill, 1);
            shape->SetParallelAttr(attr);
        }
        m_view.InvalidateShape(shape, true);
        changed = true;
    }
    if (!changed) {
        if (!parallel) {
            m_view.m_pDocument->m_fill.CopyMasked(fill, 1);
            if (m_view.m_pFillSwatch)
                m_view.m_pFillSwatch->SetFillModel(m_view.m_pDocument->m_fill);
        } else {
            m_view.m_pDocument->m_parallelAttr.m_fill = fill;
        }
    }
    m_view.m_pDocument->SetModifiedFlag();
}

void CSolvaneView::CAttributeOperations::ApplyTextParams(const TextParams& params, int mask)
{
    bool changed = false;
    if (!m_view.m_selection.Empty()) {
        std::unique_ptr<CDC> dc = m_view.GetClientDC();
        CDrawContext context(dc.get(), &m_view.m_viewport.Mapper(), m_view.m_pDocument, nullptr);
        for (CVQShape* shape : m_view.m_selection) {
            if (shape->m_locked || !shape->HasTextParams(mask))
                continue;
            m_view.InvalidateShape(shape, true);
            shape->ApplyTextParams(params, mask, &context);
            shape->UpdateMeasureText(m_view);
            shape->UpdateExtents();
            m_view.InvalidateShape(shape, true);
            changed = true;
        }
    }
    if (!changed)
        m_view.m_pDocument->m_textParams.CopyMasked(params, BYTE(mask));
    m_view.m_pDocument->SetModifiedFlag();
}

void CSolvaneView::GetCurrentTextParams(TextParams& out, int mask)
{
    if (m_bEditing) {
        m_edit.GetSelectionTextParams(out);
        return;
    }
    const CVQShape* carrier = nullptr;
    int carriers = 0;
    for (const CVQShape* shape : m_selection) {
        if (shape->m_locked || !shape->HasTextParams(mask))
            continue;
        carrier = shape;
        if (++carriers > 1)
            break;
    }
    out = carriers == 1 ? carrier->GetTextParams() : m_pDocument->m_textParams;
}

// ---- the Text menu --------------------------------------------------------------------------------------

void CTextCommands::OnTextFont()
{
    TextParams params;
    m_view.GetCurrentTextParams(params, 1);
    if (!ChooseTextFont(params.m_font, &m_view))
        return;
    if (m_view.m_bEditing) {
        if (m_view.m_edit.HasSelection())
            m_view.m_edit.SetSelectionFont(params);
        else
            m_view.m_edit.SetTypingFont(params);
        return;
    }
    // The font change is a step of its own, so that Undo takes it back and
    // no redo state outlives it.
    m_view.PushUndo(kUndoFont);
    m_view.Attributes().ApplyTextParams(params, 1);
}

void CTextCommands::OnTextJustify(UINT id)
{
    const int justification = int(id - kCmdAlignTextLeft);
    if (m_view.m_bEditing) {
        m_view.m_edit.SetJustification(justification);
        return;
    }
    m_view.PushUndo(kUndoJustification);
    TextParams params;
    params.m_hJustify = BYTE(justification);
    m_view.Attributes().ApplyTextParams(params, 2);
}

void CTextCommands::OnUpdateTextJustify(CCmdUI* ui)
{
    TextParams params;
    m_view.GetCurrentTextParams(params, 2);
    ui->SetCheck(params.m_hJustify == ui->m_nID - kCmdAlignTextLeft);
}

void CTextCommands::OnTextVerticalAlign(UINT id)
{
    if (m_view.m_bEditing)
        return;
    m_view.PushUndo(kUndoJustification);
    TextParams params;
    params.m_vJustify = BYTE(id - kCmdAlignTextTop);
    m_view.Attributes().ApplyTextParams(params, 4);
}

void CTextCommands::OnUpdateTextVerticalAlign(CCmdUI* ui)
{
    ui->Enable(!m_view.m_bEditing);
    TextParams params;
    m_view.GetCurrentTextParams(params, 4);
    ui->SetCheck(params.m_vJustify == ui->m_nID - kCmdAlignTextTop);
}

void CTextCommands::OnTextSpacing(UINT id)
{
    const int spacing = int(id - kCmdSpacingSingle);
    if (m_view.m_bEditing) {
        m_view.m_edit.SetLineSpacing(spacing);
        return;
    }
    m_view.PushUndo(kUndoSpacing);
    TextParams params;
    params.m_lineSpacing = std::int16_t(spacing);
    m_view.Attributes().ApplyTextParams(params, 8);
}

void CTextCommands::OnUpdateTextSpacing(CCmdUI* ui)
{
    TextParams params;
    m_view.GetCurrentTextParams(params, 8);
    ui->SetCheck(params.m_lineSpacing == int(ui->m_nID - kCmdSpacingSingle));
}

void CTextCommands::OnTextCase(UINT id)
{
    const int kind = int(id - kCmdTextUpper);
    if (m_view.m_bEditing) {
        m_view.m_edit.ChangeCase(kind);
        return;
    }
    m_view.PushUndo(kUndoCase);
    TextParams params;
    params.m_case = std::int16_t(kind);
    m_view.Attributes().ApplyTextParams(params, 16);
}

void CTextCommands::OnUpdateTextCase(CCmdUI* ui)
{
    const bool carried = std::any_of(m_view.m_selection.begin(), m_view.m_selection.end(), [](const CVQShape* shape) {
        return !shape->m_locked && shape->HasTextParams(16);
    });
    ui->Enable(m_view.m_pDocument->m_hideText == 0 && (m_view.m_bEditing || carried));
}

void CTextCommands::OnSelectAllText()
{
    CLayer* layer = m_view.m_impl->GetActiveLayer();
    if (!layer)
        return;
    m_view.PushUndo(0);
    m_view.Selecting().DeselectAll();
    for (CVQShape* shape : layer->m_shapes) {
        if (!IsText(*shape) || m_view.Selecting().IsShapeSelected(shape))
            continue;
        m_view.m_selection.Add(shape);
        m_view.InvalidateShape(shape, true);
        if (CVQShape* label = shape->GetShownAreaLabel()) {
            m_view.m_selection.Add(label);
            m_view.InvalidateShape(label, true);
        }
    }
    m_view.ResetDuplicateOffset();
}

void CTextCommands::OnUpdateSelectAllText(CCmdUI* ui)
{
    // The layer keeps its count of texts, so that this idle question does
    // not walk a large layer.
    CLayer* layer = m_view.m_impl->GetActiveLayer();
    ui->Enable(layer && m_view.m_pDocument->m_hideText == 0 && !m_view.m_bEditing && layer->m_shapes.GetTextCount() > 0);
}

void CTextCommands::OnHideText()
{
    m_view.PushUndo(0);
    m_view.m_pDocument->m_hideText = m_view.m_pDocument->m_hideText ? 0 : 1;
    if (m_view.m_pDocument->m_hideText) {
        m_view.EndTextEdit();
        m_view.m_selection.RemoveIf([](const CVQShape* shape) { return IsText(*shape); });
    }
    m_view.Invalidate();
}

void CTextCommands::OnUpdateHideText(CCmdUI* ui)
{
    ui->SetCheck(m_view.m_pDocument->m_hideText != 0);
}

// ---- the attribute popups ---------------------------------------------------------------------------------

void CAttributeCommands::OnAttributeItem(UINT id)
{
    const UINT base = id - id % kAttributeItemCount;
    const bool none = id == base;
    const std::int32_t item = std::int32_t(id - base) - 1;
    if (base == kCmdFillPatternBase || base == kCmdBandPatternBase || base == kCmdFillColorBase
        || base == kCmdBandColorBase) {
        FillModel fill;
        const bool colour = base == kCmdFillColorBase || base == kCmdBandColorBase;
        fill.m_kind = BYTE(none ? kPaintNone : colour ? kPaintColor : kPaintPattern);
        fill.m_value = none ? 0 : colour ? kPaletteFlag + item : item;
        m_view.m_impl->ApplyFillAttributes(fill, base == kCmdBandPatternBase || base == kCmdBandColorBase);
        return;
    }
    m_view.PushUndo(kUndoPenChange);
    if (base == kCmdPenPatternBase) {
        if (m_view.m_bEditing)
            return;
        PenModel pen;
        pen.m_kind = BYTE(none ? kPaintNone : kPaintPattern);
        pen.m_value = none ? 0 : item;
        m_view.Attributes().ApplyPenAttributes(pen, PenModel::kMaskPaint);
        return;
    }
    if (base == kCmdPenColorBase) {
        if (m_view.m_bEditing && !none) {
            const COLORREF colour = COLORREF(kPaletteFlag + item);
            if (m_view.m_edit.HasSelection())
                m_view.m_edit.SetSelectionColor(colour);
            else
                m_view.m_edit.SetTypingColor(colour);
            return;
        }
        PenModel pen;
        pen.m_kind = BYTE(none ? kPaintNone : kPaintColor);
        pen.m_value = none ? 0 : kPaletteFlag + item;
        m_view.Attributes().ApplyPenAttributes(pen, PenModel::kMaskPaint);
    }
}

void CAttributeCommands::OnUpdateAttributeItem(CCmdUI* ui)
{
    const UINT id = ui->m_nID;
    const UINT base = id - id % kAttributeItemCount;
    const bool none = id == base;
    const std::int32_t item = std::int32_t(id - base) - 1;
    const bool colour = base == kCmdPenColorBase || base == kCmdFillColorBase || base == kCmdBandColorBase;
    const bool band = base == kCmdBandPatternBase || base == kCmdBandColorBase;
    if (colour)
        ui->Enable(none || item < m_view.m_pDocument->m_palette.GetEntryCount());

    // The reference paint: the drawing's current one with nothing selected,
    // the object's with one (for the band, a parallel object's), none with several.
    BYTE kind = 0;
    std::int32_t value = 0;
    const std::vector<CVQShape*>& selection = m_view.m_selection.Items();
    if (selection.size() > 1 || (band && selection.size() == 1 && !selection.front()->IsParallel())) {
        ui->SetCheck(false);
        return;
    }
    const CVQShape* one = selection.empty() ? nullptr : selection.front();
    if (base == kCmdPenPatternBase || base == kCmdPenColorBase) {
        const PenModel& pen = one ? one->GetPenModel() : m_view.m_pDocument->m_pen;
        kind = pen.m_kind;
        value = pen.m_value;
    } else if (band) {
        const FillModel& fill = one ? one->GetParallelAttr().m_fill : m_view.m_pDocument->m_parallelAttr.m_fill;
        kind = fill.m_kind;
        value = fill.m_value;
    } else {
        const FillModel& fill = one ? one->GetFillModel() : m_view.m_pDocument->m_fill;
        kind = fill.m_kind;
        value = fill.m_value;
    }
    if (none)
        ui->SetCheck(kind == kPaintNone);
    else
        ui->SetCheck(kind == (colour ? kPaintColor : kPaintPattern) && value == (colour ? kPaletteFlag + item : item));
}

// ---- line styles and weights ---------------------------------------------------------------------------------

void CAttributeCommands::OnLineStyle(UINT id)
{
    m_view.PushUndo(kUndoLineStyle);
    PenModel pen;
    pen.m_flags = BYTE((pen.m_flags & 0xF0) | ((id - kCmdLineStyleFirst) & 0x0F));
    m_view.Attributes().ApplyPenAttributes(pen, PenModel::kMaskDash);
}

void CAttributeCommands::OnUpdateLineStyle(CCmdUI* ui)
{
    const PenModel* pen = ReferencePen(m_view.m_selection.Items(), *m_view.m_pDocument);
    ui->SetCheck(pen && pen->DashStyle() == int(ui->m_nID - kCmdLineStyleFirst));
}

void CAttributeCommands::OnLineWeight(UINT id)
{
    m_view.PushUndo(kUndoPenChange);
    PenModel pen;
    pen.m_widthCode = kLineWeights[id - kCmdLineWeightFirst];
    m_view.Attributes().ApplyPenAttributes(pen, PenModel::kMaskWidth);
}

void CAttributeCommands::OnUpdateLineWeight(CCmdUI* ui)
{
    const PenModel* pen = ReferencePen(m_view.m_selection.Items(), *m_view.m_pDocument);
    ui->SetCheck(pen && pen->m_widthCode == kLineWeights[ui->m_nID - kCmdLineWeightFirst]);
}

// ---- the Preference menu -------------------------------------------------------------------------------------

void CAttributeCommands::OnPenPosition(UINT id)
{
    m_view.PushUndo(kUndoPenChange);
    PenModel pen;
    pen.m_flags = BYTE((pen.m_flags & ~0x30) | (((id - kCmdPenInside) & 0x03) << 4));
    m_view.Attributes().ApplyPenAttributes(pen, PenModel::kMaskPosition);
}

namespace {

// The pen that the border position and pen style items show: the drawing's
// with nothing selected, the object's with one, the common one of several
// when they agree on the compared part, else the drawing's.
template <class Part>
const PenModel& CommonPen(const std::vector<CVQShape*>& selection, const CSolvaneDoc& doc, Part part)
{
    if (selection.empty())
        return doc.m_pen;
    const PenModel& first = selection.front()->GetPenModel();
    for (const CVQShape* shape : selection)
        if (part(shape->GetPenModel()) != part(first))
            return doc.m_pen;
    return first;
}

}  // namespace

void CAttributeCommands::OnUpdatePenPosition(CCmdUI* ui)
{
    const std::vector<CVQShape*>& selection = m_view.m_selection.Items();
    if (selection.size() == 1 && selection.front()->IsKindOf(RUNTIME_CLASS(CVQGroupShape))) {
        ui->SetCheck(false);
        return;
    }
    const PenModel& pen = CommonPen(selection, *m_view.m_pDocument, [](const PenModel& p) { return p.Position(); });
    ui->SetCheck(int(pen.Position()) == int(ui->m_nID - kCmdPenInside));
}

void CAttributeCommands::OnPenStyle(UINT id)
{
    m_view.PushUndo(kUndoPenStyle);
    PenModel pen;
    if (id == kCmdEndRound)
        pen.SetRoundPen();
    else
        pen.SetBladePen();
    m_view.Attributes().ApplyPenAttributes(pen, PenModel::kMaskStyle);
}

void CAttributeCommands::OnUpdatePenStyle(CCmdUI* ui)
{
    const PenModel& pen =
        CommonPen(m_view.m_selection.Items(), *m_view.m_pDocument, [](const PenModel& p) { return p.IsRoundPen(); });
    ui->SetCheck(pen.IsRoundPen() == (ui->m_nID == kCmdEndRound));
}

void CAttributeCommands::OnHideFills()
{
    m_view.m_pDocument->m_hideFills = m_view.m_pDocument->m_hideFills ? 0 : 1;
    m_view.m_pDocument->UpdateAllViews(nullptr, kHintAttributes);
    m_view.m_pDocument->SetModifiedFlag();
}

void CAttributeCommands::OnUpdateHideFills(CCmdUI* ui)
{
    ui->SetCheck(m_view.m_pDocument->m_hideFills != 0);
}

void CAttributeCommands::OnUpdateToolOptions(CCmdUI* ui)
{
    // The tools with options: the regular polygons, the parallel lines and
    // stars, and the attribute applicator.
    const UINT tool = m_view.m_currentTool;
    ui->Enable((tool >= kToolRegularPolygonFirst && tool <= kToolRegularPolygonLast)
               || (tool >= kToolParallelLine && tool <= kToolStarSecond) || tool == kToolApplyAttributes);
}

const CCommandMap& CTextCommands::CommandMap()
{
    using C = CTextCommands;
    static const CCommandMap map = CCommandMap()
        .Command(kCmdFontSelect, &C::OnTextFont)
        .CommandRange(kCmdAlignTextLeft, kCmdAlignTextRight, &C::OnTextJustify)
        .UpdateRange(kCmdAlignTextLeft, kCmdAlignTextRight, &C::OnUpdateTextJustify)
        .CommandRange(kCmdAlignTextTop, kCmdAlignTextBottom, &C::OnTextVerticalAlign)
        .UpdateRange(kCmdAlignTextTop, kCmdAlignTextBottom, &C::OnUpdateTextVerticalAlign)
        .CommandRange(kCmdSpacingSingle, kCmdSpacingDouble, &C::OnTextSpacing)
        .UpdateRange(kCmdSpacingSingle, kCmdSpacingDouble, &C::OnUpdateTextSpacing)
        .CommandRange(kCmdTextUpper, kCmdTextTitle, &C::OnTextCase)
        .UpdateRange(kCmdTextUpper, kCmdTextTitle, &C::OnUpdateTextCase)
        .Command(kCmdSelectAllText, &C::OnSelectAllText)
        .Update(kCmdSelectAllText, &C::OnUpdateSelectAllText)
        .Command(kCmdHideText, &C::OnHideText)
        .Update(kCmdHideText, &C::OnUpdateHideText);
    return map;
}

const CCommandMap& CAttributeCommands::CommandMap()
{
    using C = CAttributeCommands;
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
        .Command(CSolvaneView::kFillSwatchId, &C::OnFillSwatchClicked)
        .Command(CSolvaneView::kLineStyleSampleId, &C::OnLineStyleSampleClicked)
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
