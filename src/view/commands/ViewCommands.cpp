#include "view/commands/ViewCommands.h"

#include "ids/CommandIds.h"
#include "platform/CmdUI.h"
#include "document/Layer.h"
#include "view/SelectionOperations.h"
#include "view/commands/ViewEditor.h"

void CViewCommands::OnUpdateEditableSelection(CCmdUI* ui)
{
    // While the fillet candidates wait for their click, nothing that edits
    // the selection runs.
    ui->Enable(m_editor.CurrentTool() != kToolDatumEdit && m_editor.ModeTool() != kModeToolFillet && m_editor.Selecting().HasMovableSelection());
}

void CViewCommands::OnUpdateNotAvailable(CCmdUI* ui)
{
    ui->Enable(false);
}

void CViewCommands::ChooseRotateTool()
{
    m_editor.Mistakes().Reset();
    m_editor.BeginToolChange(true);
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
    ui->Enable(m_editor.CurrentTool() != kToolDatumEdit && layer && layer->m_shapes.GetSize() > 0);
}
