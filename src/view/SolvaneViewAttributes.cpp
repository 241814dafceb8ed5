// The Text menu, the pen and fill attribute popups, the line-style and
// line-weight popups and the Preference menu's attribute commands of the
// drawing view. They change the unlocked selected objects, or the drawing's
// current attributes (what new objects receive) when no unlocked object is
// selected; while a text is edited in place, most Text commands and the pen
// colour go to the editor.

#include "view/SolvaneView.h"

#include "app/FillWnd.h"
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
#include "view/FontChoice.h"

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

bool CSolvaneView::ApplyPenAttributes(const PenModel& pen, int mask)
{
    bool all = true;
    bool changed = false;
    for (CVQShape* shape : m_selection) {
        if (shape->m_locked)
            continue;
        InvalidateShape(shape, true);
        all = shape->SetPenModelMasked(pen, mask) && all;
        InvalidateShape(shape, true);
        changed = true;
    }
    if (!changed)
        m_pDocument->m_pen.CopyMasked(pen, BYTE(mask));
    m_pDocument->SetModifiedFlag();
    return all;
}

void CSolvaneView::ApplyFillAttributes(const FillModel& fill, bool parallel)
{
    PushUndo(parallel ? kUndoParallelFill : kUndoFillChange);
    bool changed = false;
    for (CVQShape* shape : m_selection) {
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
        InvalidateShape(shape, true);
        changed = true;
    }
    if (!changed) {
        if (!parallel) {
            m_pDocument->m_fill.CopyMasked(fill, 1);
            if (m_pFillSwatch)
                m_pFillSwatch->SetFillModel(m_pDocument->m_fill);
        } else {
            m_pDocument->m_parallelAttr.m_fill = fill;
        }
    }
    m_pDocument->SetModifiedFlag();
}

void CSolvaneView::ApplyTextParams(const TextParams& params, int mask)
{
    bool changed = false;
    if (!m_selection.Empty()) {
        std::unique_ptr<CDC> dc = GetClientDC();
        CDrawContext context(dc.get(), &m_viewport.Mapper(), m_pDocument, nullptr);
        for (CVQShape* shape : m_selection) {
            if (shape->m_locked || !shape->HasTextParams(mask))
                continue;
            InvalidateShape(shape, true);
            shape->ApplyTextParams(params, mask, &context);
            shape->UpdateMeasureText(*this);
            shape->UpdateExtents();
            InvalidateShape(shape, true);
            changed = true;
        }
    }
    if (!changed)
        m_pDocument->m_textParams.CopyMasked(params, BYTE(mask));
    m_pDocument->SetModifiedFlag();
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

void CSolvaneView::OnTextFont()
{
    TextParams params;
    GetCurrentTextParams(params, 1);
    if (!ChooseTextFont(params.m_font, this))
        return;
    if (m_bEditing) {
        if (m_edit.HasSelection())
            m_edit.SetSelectionFont(params);
        else
            m_edit.SetTypingFont(params);
        return;
    }
    // The font change is a step of its own, so that Undo takes it back and
    // no redo state outlives it.
    PushUndo(kUndoFont);
    ApplyTextParams(params, 1);
}

void CSolvaneView::OnTextJustify(UINT id)
{
    const int justification = int(id - kCmdAlignTextLeft);
    if (m_bEditing) {
        m_edit.SetJustification(justification);
        return;
    }
    PushUndo(kUndoJustification);
    TextParams params;
    params.m_hJustify = BYTE(justification);
    ApplyTextParams(params, 2);
}

void CSolvaneView::OnUpdateTextJustify(CCmdUI* ui)
{
    TextParams params;
    GetCurrentTextParams(params, 2);
    ui->SetCheck(params.m_hJustify == ui->m_nID - kCmdAlignTextLeft);
}

void CSolvaneView::OnTextVerticalAlign(UINT id)
{
    if (m_bEditing)
        return;
    PushUndo(kUndoJustification);
    TextParams params;
    params.m_vJustify = BYTE(id - kCmdAlignTextTop);
    ApplyTextParams(params, 4);
}

void CSolvaneView::OnUpdateTextVerticalAlign(CCmdUI* ui)
{
    ui->Enable(!m_bEditing);
    TextParams params;
    GetCurrentTextParams(params, 4);
    ui->SetCheck(params.m_vJustify == ui->m_nID - kCmdAlignTextTop);
}

void CSolvaneView::OnTextSpacing(UINT id)
{
    const int spacing = int(id - kCmdSpacingSingle);
    if (m_bEditing) {
        m_edit.SetLineSpacing(spacing);
        return;
    }
    PushUndo(kUndoSpacing);
    TextParams params;
    params.m_lineSpacing = std::int16_t(spacing);
    ApplyTextParams(params, 8);
}

void CSolvaneView::OnUpdateTextSpacing(CCmdUI* ui)
{
    TextParams params;
    GetCurrentTextParams(params, 8);
    ui->SetCheck(params.m_lineSpacing == int(ui->m_nID - kCmdSpacingSingle));
}

void CSolvaneView::OnTextCase(UINT id)
{
    const int kind = int(id - kCmdTextUpper);
    if (m_bEditing) {
        m_edit.ChangeCase(kind);
        return;
    }
    PushUndo(kUndoCase);
    TextParams params;
    params.m_case = std::int16_t(kind);
    ApplyTextParams(params, 16);
}

void CSolvaneView::OnUpdateTextCase(CCmdUI* ui)
{
    const bool carried = std::any_of(m_selection.begin(), m_selection.end(), [](const CVQShape* shape) {
        return !shape->m_locked && shape->HasTextParams(16);
    });
    ui->Enable(m_pDocument->m_hideText == 0 && (m_bEditing || carried));
}

void CSolvaneView::OnSelectAllText()
{
    CLayer* layer = GetActiveLayer();
    if (!layer)
        return;
    PushUndo(0);
    DeselectAll();
    for (CVQShape* shape : layer->m_shapes) {
        if (!IsText(*shape) || IsShapeSelected(shape))
            continue;
        m_selection.Add(shape);
        InvalidateShape(shape, true);
        if (CVQShape* label = shape->GetShownAreaLabel()) {
            m_selection.Add(label);
            InvalidateShape(label, true);
        }
    }
    ResetDuplicateOffset();
}

void CSolvaneView::OnUpdateSelectAllText(CCmdUI* ui)
{
    // The layer keeps its count of texts, so that this idle question does
    // not walk a large layer.
    CLayer* layer = GetActiveLayer();
    ui->Enable(layer && m_pDocument->m_hideText == 0 && !m_bEditing && layer->m_shapes.GetTextCount() > 0);
}

void CSolvaneView::OnHideText()
{
    PushUndo(0);
    m_pDocument->m_hideText = m_pDocument->m_hideText ? 0 : 1;
    if (m_pDocument->m_hideText) {
        EndTextEdit();
        m_selection.RemoveIf([](const CVQShape* shape) { return IsText(*shape); });
    }
    Invalidate();
}

void CSolvaneView::OnUpdateHideText(CCmdUI* ui)
{
    ui->SetCheck(m_pDocument->m_hideText != 0);
}

// ---- the attribute popups ---------------------------------------------------------------------------------

void CSolvaneView::OnAttributeItem(UINT id)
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
        ApplyFillAttributes(fill, base == kCmdBandPatternBase || base == kCmdBandColorBase);
        return;
    }
    PushUndo(kUndoPenChange);
    if (base == kCmdPenPatternBase) {
        if (m_bEditing)
            return;
        PenModel pen;
        pen.m_kind = BYTE(none ? kPaintNone : kPaintPattern);
        pen.m_value = none ? 0 : item;
        ApplyPenAttributes(pen, PenModel::kMaskPaint);
        return;
    }
    if (base == kCmdPenColorBase) {
        if (m_bEditing && !none) {
            const COLORREF colour = COLORREF(kPaletteFlag + item);
            if (m_edit.HasSelection())
                m_edit.SetSelectionColor(colour);
            else
                m_edit.SetTypingColor(colour);
            return;
        }
        PenModel pen;
        pen.m_kind = BYTE(none ? kPaintNone : kPaintColor);
        pen.m_value = none ? 0 : kPaletteFlag + item;
        ApplyPenAttributes(pen, PenModel::kMaskPaint);
    }
}

void CSolvaneView::OnUpdateAttributeItem(CCmdUI* ui)
{
    const UINT id = ui->m_nID;
    const UINT base = id - id % kAttributeItemCount;
    const bool none = id == base;
    const std::int32_t item = std::int32_t(id - base) - 1;
    const bool colour = base == kCmdPenColorBase || base == kCmdFillColorBase || base == kCmdBandColorBase;
    const bool band = base == kCmdBandPatternBase || base == kCmdBandColorBase;
    if (colour)
        ui->Enable(none || item < m_pDocument->m_palette.GetEntryCount());

    // The reference paint: the drawing's current one with nothing selected,
    // the object's with one (for the band, a parallel object's), none with several.
    BYTE kind = 0;
    std::int32_t value = 0;
    const std::vector<CVQShape*>& selection = m_selection.Items();
    if (selection.size() > 1 || (band && selection.size() == 1 && !selection.front()->IsParallel())) {
        ui->SetCheck(false);
        return;
    }
    const CVQShape* one = selection.empty() ? nullptr : selection.front();
    if (base == kCmdPenPatternBase || base == kCmdPenColorBase) {
        const PenModel& pen = one ? one->GetPenModel() : m_pDocument->m_pen;
        kind = pen.m_kind;
        value = pen.m_value;
    } else if (band) {
        const FillModel& fill = one ? one->GetParallelAttr().m_fill : m_pDocument->m_parallelAttr.m_fill;
        kind = fill.m_kind;
        value = fill.m_value;
    } else {
        const FillModel& fill = one ? one->GetFillModel() : m_pDocument->m_fill;
        kind = fill.m_kind;
        value = fill.m_value;
    }
    if (none)
        ui->SetCheck(kind == kPaintNone);
    else
        ui->SetCheck(kind == (colour ? kPaintColor : kPaintPattern) && value == (colour ? kPaletteFlag + item : item));
}

// ---- line styles and weights ---------------------------------------------------------------------------------

void CSolvaneView::OnLineStyle(UINT id)
{
    PushUndo(kUndoLineStyle);
    PenModel pen;
    pen.m_flags = BYTE((pen.m_flags & 0xF0) | ((id - kCmdLineStyleFirst) & 0x0F));
    ApplyPenAttributes(pen, PenModel::kMaskDash);
}

void CSolvaneView::OnUpdateLineStyle(CCmdUI* ui)
{
    const PenModel* pen = ReferencePen(m_selection.Items(), *m_pDocument);
    ui->SetCheck(pen && pen->DashStyle() == int(ui->m_nID - kCmdLineStyleFirst));
}

void CSolvaneView::OnLineWeight(UINT id)
{
    PushUndo(kUndoPenChange);
    PenModel pen;
    pen.m_widthCode = kLineWeights[id - kCmdLineWeightFirst];
    ApplyPenAttributes(pen, PenModel::kMaskWidth);
}

void CSolvaneView::OnUpdateLineWeight(CCmdUI* ui)
{
    const PenModel* pen = ReferencePen(m_selection.Items(), *m_pDocument);
    ui->SetCheck(pen && pen->m_widthCode == kLineWeights[ui->m_nID - kCmdLineWeightFirst]);
}

// ---- the Preference menu -------------------------------------------------------------------------------------

void CSolvaneView::OnPenPosition(UINT id)
{
    PushUndo(kUndoPenChange);
    PenModel pen;
    pen.m_flags = BYTE((pen.m_flags & ~0x30) | (((id - kCmdPenInside) & 0x03) << 4));
    ApplyPenAttributes(pen, PenModel::kMaskPosition);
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

void CSolvaneView::OnUpdatePenPosition(CCmdUI* ui)
{
    const std::vector<CVQShape*>& selection = m_selection.Items();
    if (selection.size() == 1 && selection.front()->IsKindOf(RUNTIME_CLASS(CVQGroupShape))) {
        ui->SetCheck(false);
        return;
    }
    const PenModel& pen = CommonPen(selection, *m_pDocument, [](const PenModel& p) { return p.Position(); });
    ui->SetCheck(int(pen.Position()) == int(ui->m_nID - kCmdPenInside));
}

void CSolvaneView::OnPenStyle(UINT id)
{
    PushUndo(kUndoPenStyle);
    PenModel pen;
    if (id == kCmdEndRound)
        pen.SetRoundPen();
    else
        pen.SetBladePen();
    ApplyPenAttributes(pen, PenModel::kMaskStyle);
}

void CSolvaneView::OnUpdatePenStyle(CCmdUI* ui)
{
    const PenModel& pen =
        CommonPen(m_selection.Items(), *m_pDocument, [](const PenModel& p) { return p.IsRoundPen(); });
    ui->SetCheck(pen.IsRoundPen() == (ui->m_nID == kCmdEndRound));
}

void CSolvaneView::OnHideFills()
{
    m_pDocument->m_hideFills = m_pDocument->m_hideFills ? 0 : 1;
    m_pDocument->UpdateAllViews(nullptr, kHintAttributes);
    m_pDocument->SetModifiedFlag();
}

void CSolvaneView::OnUpdateHideFills(CCmdUI* ui)
{
    ui->SetCheck(m_pDocument->m_hideFills != 0);
}

void CSolvaneView::OnUpdateToolOptions(CCmdUI* ui)
{
    // The tools with options: the regular polygons, the parallel lines and
    // stars, and the attribute applicator.
    const UINT tool = m_currentTool;
    ui->Enable((tool >= kToolRegularPolygonFirst && tool <= kToolRegularPolygonLast)
               || (tool >= kToolParallelLine && tool <= kToolStarSecond) || tool == kToolApplyAttributes);
}
