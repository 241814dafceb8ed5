// The selection's part in the Arrange commands (commands/ArrangeCommands.cpp):
// the alignment settings the Align buttons and Align Options share, turning
// the selected objects, and the press of an align mode.

#include "view/SolvaneView.h"
#include "model/ShapeKinds.h"
#include "view/SolvaneViewImpl.h"
#include "undo/UndoHistory.h"
#include "view/commands/ArrangeCommands.h"

#include "dims/VQAssocDim.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "kernel/LongRect.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexList.h"
#include "model/ShapeSlotMap.h"
#include "model/VQArea.h"
#include "model/VQDimStr.h"
#include "model/VQGroupShape.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "undo/PendingUndoScope.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <unordered_map>

// ---- the alignment settings ----------------------------------------------------------------

CSolvaneView::CSelectionOperations::AlignmentSettings& CSolvaneView::CSelectionOperations::Alignment()
{
    // One object made at the first call and shared by every view, so a change through the returned
    // reference is seen by them all.
    static AlignmentSettings settings;
    return settings;
}

void CSolvaneView::CSelectionOperations::AlignmentSettings::RestoreSaved()
{
    // Without a saved set the current settings stay as they are.
    if (!saved)
        return;
    mode = savedMode;
    selectedFlags = savedSelectedFlags;
    referenceFlags = savedReferenceFlags;
    // Clearing the flag makes a restore happen once: a second call cannot overwrite settings
    // changed since.
    saved = false;
}

// ---- rotate and flip -------------------------------------------------------------------------------

bool CSolvaneView::CSelectionOperations::RotateSelection(Fixed angle, int pivotMode, const LongPoint* pivot)
{
    // A copy, so the loop does not depend on the view's own list staying unchanged during the
    // calls below.
    const std::vector<CVQShape*> selection = m_view.m_selection.Items();
    const LongPoint point = pivot ? *pivot : LongPoint{0, 0};
    for (CVQShape* shape : selection) {
        if (shape->m_locked)
            continue;
        // A dimension tied to an object turns only with it.
        if (ShapeAs<CVQAssocDim>(shape) && !IsDimensionMovable(shape))
            continue;
        // Asked for before and after the turn, so that both the old place and the new one are
        // repainted.
        m_view.InvalidateShape(shape, true);
        shape->Rotate(angle, std::int16_t(pivotMode), point);
        shape->ApplyDimFormat(m_view.m_viewport.Mapper());
        shape->UpdateMeasureText(m_view);
        m_view.InvalidateShape(shape, true);
        // Set inside the loop: a selection whose objects are all skipped leaves the document
        // unmarked.
        m_view.m_pDocument->SetModifiedFlag();
    }
    // Linked objects follow once all have turned. False means that a link could not be followed;
    // the objects are already turned then, and nothing here turns them back.
    return PropagateSelectionLinks(false);
}

// ---- align ----------------------------------------------------------------------------------------

void CSolvaneView::CSelectionOperations::OnAlignModePress(POINT page, bool toObject)
{
    LongPoint target;
    if (toObject) {
        CLayer* layer = m_view.m_impl->GetActiveLayer();
        // Alt at the press looks for the reference object inside groups.
        const bool intoGroups = KeyState().IsDown(VK_MENU);
        CVQShape* reference = layer ? layer->FindShapeAt(page, m_view.m_viewport.Mapper(), m_view.m_pDocument->HideText() != 0,
                                                         intoGroups, nullptr)
                                    : nullptr;
        // A press that finds no object returns before EndModeTool, so the mode stays on for
        // another try.
        if (!reference)
            return;
        target = CArrangeCommands::FlaggedPoint(*reference, Alignment().referenceFlags);
    } else {
        m_view.m_viewport.Mapper().DPtoLPPoint(target, page);
        // Ctrl takes the pressed point exactly, without snapping.
        if (!KeyState().IsDown(VK_CONTROL))
            m_view.SnapPoint(target, false);
    }
    m_view.m_arrangeCommands->AlignSelectionTo(&target);
    m_view.EndModeTool();
}
