// The attribute operations of the drawing view that its commands and its
// controls share: a pen, a fill or text settings applied to the unlocked
// selected objects, or to the drawing's current attributes (what new objects
// receive) when no unlocked object is selected; and the text settings shown.

#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"
#include "view/commands/AttributeCommands.h"
#include "view/commands/TextCommands.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "kernel/FillModel.h"
#include "kernel/ParallelAttr.h"
#include "kernel/PenModel.h"
#include "kernel/TextParams.h"
#include "model/VQGroupShape.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/DC.h"
#include "render/DrawContext.h"
#include "tools/FigureToolDlgs.h"
#include "widgets/FillWnd.h"
#include "widgets/FontChoice.h"

#include <algorithm>

// ---- the shared operations ----------------------------------------------------------------------

bool CSolvaneView::CAttributeOperations::ApplyPenAttributes(const PenModel& pen, int mask)
{
    // Stays true unless some unlocked object's SetPenModelMasked returns false. Locked objects
    // don't count against it, and a call that only changes the default pen returns true.
    bool all = true;
    bool changed = false;
    for (CVQShape* shape : m_view.m_selection) {
        if (shape->m_locked)
            continue;
        // Invalidated before and after the change, so that both the old and the new appearance are
        // repainted.
        m_view.InvalidateShape(shape, true);
        // The setter stands left of && so that it still runs after an earlier object has returned
        // false; swapped, the remaining objects would be skipped.
        all = shape->SetPenModelMasked(pen, mask) && all;
        m_view.InvalidateShape(shape, true);
        changed = true;
    }
    // Reached with an empty selection and also when every selected object is locked.
    if (!changed) {
        PenModel defaultPen = m_view.m_pDocument->DefaultPen();
        defaultPen.CopyMasked(pen, BYTE(mask));
        m_view.m_pDocument->SetDefaultPen(defaultPen);
    }
    m_view.m_pDocument->SetModifiedFlag();
    return all;
}

void CSolvaneView::Impl::ApplyFillAttributes(const FillModel& fill, bool parallel)
{
    // Pushed ahead of both paths, so a change that reaches only the drawing's default is preceded
    // by an undo step too.
    m_view.PushUndo(parallel ? kUndoParallelFill : kUndoFillChange);
    bool changed = false;
    for (CVQShape* shape : m_view.m_selection) {
        if (shape->m_locked)
            continue;
        if (!parallel) {
            shape->SetFillModelMasked(fill, 1);
        } else {
            // Objects that aren't parallel leave changed false. If no unlocked parallel object is
            // selected, the fill goes to the default parallel attributes instead.
            if (!shape->IsParallel())
                continue;
            // Works on a copy and writes it back whole, so the other parallel attributes keep
            // their values.
            ParallelAttr attr = shape->GetParallelAttr();
            attr.m_fill.CopyMasked(fill, 1);
            shape->SetParallelAttr(attr);
        }
        m_view.InvalidateShape(shape, true);
        changed = true;
    }
    if (!changed) {
        if (!parallel) {
            FillModel defaultFill = m_view.m_pDocument->DefaultFill();
            defaultFill.CopyMasked(fill, 1);
            m_view.m_pDocument->SetDefaultFill(defaultFill);
            // The swatch may not exist. When it does, it is given the fill read back from the
            // document, so it shows the default as stored.
            if (m_view.m_pFillSwatch)
                m_view.m_pFillSwatch->SetFillModel(m_view.m_pDocument->DefaultFill());
        } else {
            ParallelAttr defaultParallel = m_view.m_pDocument->DefaultParallel();
            defaultParallel.m_fill = fill;
            m_view.m_pDocument->SetDefaultParallel(defaultParallel);
        }
    }
    m_view.m_pDocument->SetModifiedFlag();
}

void CSolvaneView::CAttributeOperations::ApplyTextParams(const TextParams& params, int mask)
{
    bool changed = false;
    if (!m_view.m_selection.Empty()) {
        std::unique_ptr<CDC> dc = m_view.GetClientDC();
        // The context takes a raw pointer to the device context, so dc must be declared first:
        // locals are destroyed in reverse order, and dc then outlives it.
        CDrawContext context(dc.get(), &m_view.m_viewport.Mapper(), TablesOf(m_view.m_pDocument), nullptr);
        for (CVQShape* shape : m_view.m_selection) {
            // An object without text settings for this mask counts as untouched, so selecting only
            // such objects changes the default text.
            if (shape->m_locked || !shape->HasTextParams(mask))
                continue;
            m_view.InvalidateShape(shape, true);
            shape->ApplyTextParams(params, mask, &context);
            // The order matters: the new settings go in first, the text is measured with them,
            // then the extents are updated, and only then is the new area invalidated.
            shape->UpdateMeasureText(m_view);
            shape->UpdateExtents();
            m_view.InvalidateShape(shape, true);
            changed = true;
        }
    }
    if (!changed) {
        TextParams defaultText = m_view.m_pDocument->DefaultText();
        defaultText.CopyMasked(params, BYTE(mask));
        m_view.m_pDocument->SetDefaultText(defaultText);
    }
    m_view.m_pDocument->SetModifiedFlag();
}

void CSolvaneView::GetCurrentTextParams(TextParams& out, int mask)
{
    // An open text edit takes precedence over the selection, and its settings are fetched without
    // regard to mask.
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
        // A second match already settles the answer, so the search stops there.
        if (++carriers > 1)
            break;
    }
    // Only a single matching object supplies its own settings. With none, or with two or more even
    // if they agree, the drawing's default text is returned.
    out = carriers == 1 ? carrier->GetTextParams() : m_pDocument->DefaultText();
}
