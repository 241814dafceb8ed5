// The accessory palette's commands that the drawing view runs itself:
// Rotate 90, Separate, the two-line Extend and the end-mark menu's choice.
// Extend with another selection opens the Extend dialog, whose mode's clicks
// are handled with trim, fillet and chamfer (SolvaneViewLineOps.cpp).

#include "view/SolvaneView.h"

#include "app/EndmarksMenu.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/FixedMath.h"
#include "model/LongRect.h"
#include "model/PenModel.h"
#include "model/VQBitmap.h"
#include "model/VQLineShape.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "tools/ExtendLineDlg.h"
#include "view/PendingUndoScope.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr Fixed kPlus90 = 0x5A0000;
constexpr Fixed kMinus90 = Fixed(0xFFA60000u);

bool Held(UINT vk)
{
    return KeyState().IsDown(vk);
}

// Exactly a line object: a kind derived from it (a dimension line) is not.
bool IsPlainLine(const CVQShape* shape)
{
    return shape->GetRuntimeClass() == RUNTIME_CLASS(CVQLineShape);
}

bool OutsideGrownBox(const LongPoint& p, const LongPoint& a, const LongPoint& b)
{
    const std::int64_t left = std::int64_t(std::min(a.x, b.x)) - 1;
    const std::int64_t right = std::int64_t(std::max(a.x, b.x)) + 1;
    const std::int64_t top = std::int64_t(std::min(a.y, b.y)) - 1;
    const std::int64_t bottom = std::int64_t(std::max(a.y, b.y)) + 1;
    return p.x < left || p.x > right || p.y < top || p.y > bottom;
}

__int128 SquaredDistance(const LongPoint& a, const LongPoint& b)
{
    const __int128 dx = std::int64_t(a.x) - b.x;
    const __int128 dy = std::int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

// ---- Rotate 90 --------------------------------------------------------------------------------------

void CSolvaneView::OnRotate90()
{
    EndTextEdit();
    CPendingUndoScope pending(*this);
    EndModeTool();
    PruneSelection(1);
    const bool turnable = std::any_of(m_selection.begin(), m_selection.end(),
                                      [](const CVQShape* shape) { return !shape->IsKindOf(RUNTIME_CLASS(CVQBitmap)); });
    if (!turnable) {
        pending.Discard(true);
        AfxMessageBox(kMsgSelectionIncompatible, MB_OK);
        return;
    }
    if (!RotateSelection(Held(VK_SHIFT) ? kMinus90 : kPlus90, Held(VK_MENU) ? 1 : 0, nullptr)) {
        pending.Discard(true);
        AfxMessageBox(kMsgTiedToLocked, MB_OK);
        return;
    }
    pending.Commit(kUndoRotate);
    m_pDocument->SetModifiedFlag();
}

// ---- Separate ----------------------------------------------------------------------------------------

void CSolvaneView::OnUpdateSeparate(CCmdUI* ui)
{
    ui->Enable(m_modeTool != kModeToolFillet
               && std::any_of(m_selection.begin(), m_selection.end(), [](const CVQShape* shape) {
                      return !shape->m_locked && shape->CanDecompose() && !shape->HasAreaLabel();
                  }));
}

void CSolvaneView::OnSeparate()
{
    EndModeTool();
    PushUndo(kUndoBreak);
    PruneSelection(1);
    CLayer* layer = GetActiveLayer();
    const std::vector<CVQShape*> selection = m_selection.TakeAll();
    ResetDuplicateOffset();
    // Each object that breaks up gives its parts in its place, all in one
    // walk of the layer.
    std::unordered_map<const CVQShape*, std::vector<CVQShape*>> parts;
    for (CVQShape* shape : selection) {
        InvalidateShape(shape, true);
        if (!layer || !shape->CanDecompose() || shape->HasAreaLabel())
            continue;
        std::vector<CVQShape*> pieces;
        shape->Decompose(pieces);
        if (!pieces.empty())
            parts.emplace(shape, std::move(pieces));
    }
    std::vector<CVQShape*> made;
    if (layer && !parts.empty()) {
        std::vector<CVQShape*> order;
        order.reserve(layer->m_shapes.Objects().size());
        std::vector<CVQShape*> gone;
        for (CVQShape* shape : layer->m_shapes) {
            auto it = parts.find(shape);
            if (it == parts.end()) {
                order.push_back(shape);
                continue;
            }
            order.insert(order.end(), it->second.begin(), it->second.end());
            made.insert(made.end(), it->second.begin(), it->second.end());
            gone.push_back(shape);
            parts.erase(it);
        }
        layer->m_shapes.RemoveAll();
        for (CVQShape* shape : order)
            layer->m_shapes.Add(shape);
        for (CVQShape* shape : gone) {
            shape->RemoveLinks(layer->m_links);
            delete shape;
        }
    }
    // Parts of objects the layer does not hold go unused.
    for (auto& [shape, pieces] : parts)
        for (CVQShape* piece : pieces)
            delete piece;
    for (CVQShape* piece : made) {
        piece->UpdateMeasureText(*this);
        piece->UpdateExtents();
        m_selection.Add(piece);
        if (CVQShape* label = piece->GetShownAreaLabel())
            m_selection.Add(label);
        InvalidateShape(piece, true);
    }
    if (!made.empty())
        m_pDocument->SetModifiedFlag();
}

// ---- Extend -------------------------------------------------------------------------------------------

void CSolvaneView::OnUpdateExtend(CCmdUI* ui)
{
    // Two unlocked lines meet at their crossing; with other selections the
    // command opens the Extend dialog, so a line among them is enough.
    ui->Enable(m_modeTool != kModeToolFillet
               && std::any_of(m_selection.begin(), m_selection.end(), [](const CVQShape* shape) { return IsPlainLine(shape); }));
}

void CSolvaneView::OnExtend()
{
    EndModeTool();
    const bool twoLines = m_selection.Size() == 2 && !Held(VK_MENU)
                          && std::all_of(m_selection.begin(), m_selection.end(), [](const CVQShape* shape) {
                                 return !shape->m_locked && IsPlainLine(shape);
                             });
    if (!twoLines) {
        // The lines go to an existing line or to a drawn reference line,
        // chosen here and finished by a click of the Extend mode.
        CExtendLineDlg dialog(this);
        if (RunModalDialog(dialog) != QDialog::Accepted)
            return;
        m_bExtendToReference = dialog.m_nChoice == 1;
        BeginModeTool(kModeToolExtend, 0, PointSnapMode::Off);
        return;
    }
    CVQShape* lines[2] = {m_selection[0], m_selection[1]};
    LongPoint X;
    if (!IntersectLines(lines[0]->GetShapePoint(0), lines[0]->GetShapePoint(1), lines[1]->GetShapePoint(0),
                        lines[1]->GetShapePoint(1), X)) {
        AfxMessageBox(kMsgLinesDoNotIntersect, MB_OK);
        return;
    }
    CPendingUndoScope pending(*this);
    for (CVQShape* line : lines) {
        const LongPoint a = line->GetShapePoint(0);
        const LongPoint b = line->GetShapePoint(1);
        if (!OutsideGrownBox(X, a, b))
            continue;
        const int end = SquaredDistance(b, X) < SquaredDistance(a, X) ? 1 : 0;
        InvalidateShape(line, true);
        line->SetShapePoint(end, X);
        line->UpdateExtents();
        InvalidateShape(line, true);
    }
    m_pDocument->SetModifiedFlag();
    if (!PropagateSelectionLinks(false)) {
        pending.Discard(true);
        AfxMessageBox(kMsgTiedToLocked, MB_OK);
        return;
    }
    if (!m_pDocument->RecalcPages(false)) {
        pending.Discard(true);
        AfxMessageBox(kMsgCannotExtendOutside, MB_OK);
        return;
    }
    pending.Commit(kUndoExtend);
}

// ---- end marks ------------------------------------------------------------------------------------------

void CSolvaneView::ApplyEndmarkChoice(int choice)
{
    if (choice < 0)
        return;
    PushUndo(kUndoEndmark);
    PenModel pen;
    const int style = (choice / 3) & 0x0F;
    pen.m_endMarks = BYTE(style | (style << 4));
    // The menu's three columns: the start, both ends, the end.
    static constexpr int kMasks[] = {PenModel::kMaskStartMark, PenModel::kMaskStartMark | PenModel::kMaskEndMark,
                                     PenModel::kMaskEndMark};
    if (!ApplyPenAttributes(pen, kMasks[choice % 3]))
        MessageBeep(MB_ICONERROR);
}

void CSolvaneView::OnEndmarksMenu()
{
    CEndmarksMenu menu;
    ApplyEndmarkChoice(menu.ChooseAtCursor(this));
}
