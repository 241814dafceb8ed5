// The Attribute Options dialog, the scaling behind Contract and Expand, and
// the datum point of the selection.

#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"
#include "undo/UndoHistory.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "kernel/LongRect.h"
#include "model/AttributeSet.h"
#include "model/ShapeReplacements.h"
#include "model/VQArea.h"
#include "model/VQDimStr.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "undo/PendingUndoScope.h"
#include "view/ViewSettings.h"
#include "view/commands/ArrangeCommands.h"
#include "view/commands/AttributeCommands.h"
#include "view/commands/EditCommands.h"
#include "view/commands/TextCommands.h"
#include "view/commands/TransformCommands.h"
#include "widgets/AttributeOptionsDlg.h"

#include <algorithm>
#include <cmath>

namespace {

// A length scaled about a centre, rounded half away from zero, kept in range.
Fixed ScaledEdge(Fixed centre, Fixed edge, double factor)
{
    const double v = double(centre) + std::round(factor * (double(edge) - double(centre)));
    return Fixed(std::clamp(v, -2147483648.0, 2147483647.0));
}

}  // namespace

// ---- Copy Attributes, Apply Attributes ---------------------------------------------------------------

bool CSolvaneView::Impl::ChooseAttributeParts(AttributeSet& set, bool applyMode)
{
    CAttributeOptionsDlg dialog(m_view.m_pDocument, set, applyMode, &m_view);
    return RunModalDialog(dialog) == QDialog::Accepted;
}

// ---- Contract and Expand ------------------------------------------------------------------------------

void CSolvaneView::CSelectionOperations::ScaleSelection(double xFactor, double yFactor, bool contract)
{
    CLayer* layer = m_view.m_impl->GetActiveLayer();
    if (!layer || xFactor <= 0 || yFactor <= 0)
        return;
    LongRect before;
    m_view.m_pDocument->GetExtents(before, false);
    CPendingUndoScope pending(m_view.UndoHistory());
    LongRect box{0x7FFFFFFF, 0x7FFFFFFF, Fixed(0x80000001u), Fixed(0x80000001u)};
    bool any = false;
    for (const CVQShape* shape : m_view.m_selection) {
        if (shape->m_locked)
            continue;
        const LongRect e = shape->GetExtents();
        box.left = std::min(box.left, e.left);
        box.top = std::min(box.top, e.top);
        box.right = std::max(box.right, e.right);
        box.bottom = std::max(box.bottom, e.bottom);
        any = true;
    }
    if (!any) {
        pending.Discard(false);
        return;
    }
    const Fixed cx = Fixed(box.left + ((std::int64_t(box.right) - box.left) >> 1));
    const Fixed cy = Fixed(box.top + ((std::int64_t(box.bottom) - box.top) >> 1));
    const double sx = contract ? 1.0 / xFactor : xFactor;
    const double sy = contract ? 1.0 / yFactor : yFactor;
    const LongRect target{ScaledEdge(cx, box.left, sx), ScaledEdge(cy, box.top, sy), ScaledEdge(cx, box.right, sx),
                          ScaledEdge(cy, box.bottom, sy)};

    std::vector<CVQShape*> selection = m_view.m_selection.Items();
    for (CVQShape*& shape : selection) {
        if (shape->m_locked)
            continue;
        m_view.InvalidateShape(shape, true);
        CVQShape* replacement = nullptr;
        shape->MapRect(box, target, replacement);
        CommitShapeReplacements(layer->m_links);
        if (replacement) {
            // A circle stretched unevenly comes back as an ellipse: it takes
            // the circle's place, and the circle's links go with the circle,
            // so that no link names an object that is no more.
            if (m_view.m_pResizeShape == shape)
                m_view.m_pResizeShape = nullptr;
            if (!layer->ReplaceShape(shape, replacement)) {
                // Not on the active layer: nothing holds the replacement.
                delete replacement;
                m_view.InvalidateShape(shape, true);
                continue;
            }
            shape = replacement;
            replacement->UpdateMeasureText(m_view);
        } else {
            shape->UpdateMeasureText(m_view);
        }
        m_view.InvalidateShape(shape, true);
    }
    // The replacements stand where their objects stood in the selection.
    m_view.m_selection.Assign(std::move(selection));
    if (!PropagateSelectionLinks(true)) {
        pending.Discard(true);
        AfxMessageBox(kMsgTiedToLocked, MB_OK);
        return;
    }
    if (!m_view.m_pDocument->KeptInsidePages(before)) {
        pending.Discard(true);
        AfxMessageBox(kMsgCannotResizeOutside, MB_OK);
        return;
    }
    pending.Commit(contract ? kUndoContract : kUndoExpand);
    m_view.m_pDocument->SetModifiedFlag();
}
