// The shape base: Show Area and Hide Area, and the area text that follows
// the shape's geometry.

#include "model/VQShape.h"

#include "kernel/DimUnit.h"
#include "model/GroupedAreaLabel.h"
#include "model/ShapeViewServices.h"
#include "model/VQArea.h"
#include "platform/DC.h"
#include "render/DrawContext.h"

// Both the first showing and later refreshes take their text from here. The area is measured at
// the active layer's scale, so the same geometry can read differently under another scale.
CString CVQShape::FormatAreaText(IShapeViewServices& view) const
{
    return view.GetDimUnit().FormatArea(double(GetArea(view.GetActiveLayerScale())));
}

// Repeating a call is harmless: hiding without a label, or showing with one, returns early.
void CVQShape::ShowAreaLabel(bool show, IShapeViewServices& view)
{
    if (!show) {
        if (!m_pLabel || LetGroupedLabelGo(*this))
            return;
        // Deselecting and invalidating go through m_pLabel, so they come before DetachLabel hands
        // the label over for deletion.
        view.DeselectShape(m_pLabel, false);
        view.InvalidateShape(m_pLabel, false);
        view.DeleteShape(DetachLabel());
        return;
    }
    if (m_pLabel)
        return;
    auto* label = new CVQArea(true, this);
    SetAttachedLabel(label);
    // The draw context borrows this DC by raw pointer, so client is declared first and destroyed
    // last.
    std::unique_ptr<CDC> client = view.GetClientDC();
    CDrawContext dc(client.get(), &view.GetMapper(), view.GetDrawingTables());
    label->SetTexts(dc, FormatAreaText(view), CString(), CString());
    label->SetPenModel(GetPenModel());
    label->SetFillModel(GetFillModel());
    label->ApplyTextParams(view.GetCurrentTextParams(), 0, &dc);
    label->SetShapePoint(0, GetExtentsCenter());
    label->UpdateExtents();
    label->SetDatumCode(kDatumCenter);
    view.AddShape(label);
    view.SelectShape(label, true, false);
}

void CVQShape::UpdateMeasureText(IShapeViewServices& view)
{
    if (!HasArea() || !m_pLabel)
        return;
    // Invalidated before and after the change, since the new text may cover a different area than
    // the old.
    view.InvalidateShape(m_pLabel, false);
    std::unique_ptr<CDC> client = view.GetClientDC();
    CDrawContext dc(client.get(), &view.GetMapper(), view.GetDrawingTables());
    m_pLabel->SetTexts(dc, FormatAreaText(view), CString(), CString());
    m_pLabel->UpdateExtents();
    view.InvalidateShape(m_pLabel, false);
}
