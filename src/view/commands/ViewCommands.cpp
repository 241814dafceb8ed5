#include "view/commands/ViewCommands.h"

#include "ids/CommandIds.h"
#include "platform/CmdUI.h"
#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"

void CViewCommands::OnUpdateEditableSelection(CCmdUI* ui)
{
    // While the fillet candidates wait for their click, nothing that edits
    // the selection runs.
    ui->Enable(m_view.m_currentTool != kToolDatumEdit && m_view.m_modeTool != kModeToolFillet && m_view.Selecting().HasMovableSelection());
}

void CViewCommands::OnUpdateNotAvailable(CCmdUI* ui)
{
    ui->Enable(false);
}

void CViewCommands::ChooseRotateTool()
{
    m_view.m_mistakes.Reset();
    m_view.m_impl->BeginToolChange(true);
    if (m_view.m_currentTool == kToolDatumEdit)
        m_view.m_impl->ForgetDatumEditShape();
    m_view.EndModeTool();
    m_view.m_currentTool = kToolRotate;
    m_view.m_pointSnapMode = PointSnapMode::ObjectsOrGrid;
    m_view.SetCursorHint(0);
    m_view.m_impl->EndToolChange();
}
