/*
 * Decides when commands shared by the groups are enabled, and switches the view to the rotate
 * tool. The update handlers keep no state of their own: each asks the view's editor afresh and
 * passes the verdict to the CCmdUI.
 */
#include "view/commands/ViewCommands.h"

#include "ids/CommandIds.h"
#include "model/ShapeKinds.h"
#include "platform/CmdUI.h"
#include "model/VQArea.h"
#include "document/Layer.h"
#include "view/InplaceEdit.h"
#include "view/SelectionOperations.h"
#include "view/ViewSelection.h"
#include "view/commands/ViewEditor.h"
#include "tools/ToolViewServices.h"
#include "view/MistakeCounter.h"

#include <algorithm>

namespace {

bool IsAreaLabel(const CVQShape* shape)
{
    return IsShapeKind<CVQArea>(*shape);
}

}  // namespace

void CViewCommands::OnUpdateEditableSelection(CCmdUI* ui)
{
    // While the fillet candidates wait for their click, nothing that edits
    // the selection runs.
    ui->Enable(m_editor.CurrentTool() != kToolDatumEdit && m_editor.ModeTool() != kModeToolFillet && m_editor.Selecting().HasMovableSelection());
}

void CViewCommands::OnUpdateNeedsSelection(CCmdUI* ui)
{
    // During text editing the selected text alone decides; the tool, mode and object tests below
    // are skipped.
    if (m_editor.IsEditingText()) {
        ui->Enable(m_editor.InplaceEdit().HasSelection());
        return;
    }
    // Area labels do not count: a label selected alone leaves the command disabled, a label with
    // another kind of object can enable it.
    ui->Enable(m_editor.CurrentTool() != kToolDatumEdit && m_editor.ModeTool() == 0
               && m_editor.Selecting().AnySelected(+[](const CVQShape* shape) { return !IsAreaLabel(shape); }));
}

void CViewCommands::ChooseRotateTool()
{
    m_editor.Mistakes().Reset();
    m_editor.BeginToolChange(true);
    // Tested before SetCurrentTool, which replaces the tool this test has to see.
    if (m_editor.CurrentTool() == kToolDatumEdit)
        m_editor.ForgetDatumEditShape();
    m_editor.EndModeTool();
    m_editor.SetCurrentTool(kToolRotate);
    m_editor.Services().SetPointSnapMode(PointSnapMode::ObjectsOrGrid);
    m_editor.Services().SetCursorHint(0);
    m_editor.EndToolChange();
}

void CViewCommands::OnUpdateNeedsObjects(CCmdUI* ui)
{
    const CLayer* layer = m_editor.ActiveLayer();
    // A null layer ends the test before m_shapes is read, and disables the command.
    ui->Enable(m_editor.CurrentTool() != kToolDatumEdit && layer && layer->m_shapes.GetSize() > 0);
}
