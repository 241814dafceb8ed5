// The main frame's Find/Replace window: one modeless window, made at the
// first Find/Replace and shown again by the next, bound to whichever
// drawing window is active while it is.

#include "app/MainFrame.h"

#include "app/FindReplaceDlg.h"
#include "ids/CommandIds.h"
#include "platform/CmdUI.h"

void CMainFrame::AddFindReplaceCommands(CCommandMap& map)
{
    map.Command(kCmdFindReplace, &CMainFrame::OnFindReplace).Update(kCmdFindReplace, &CMainFrame::OnUpdateFindReplace);
}

CFindReplaceDlg* CMainFrame::GetFindReplaceDlg() const
{
    return m_pFindReplace.data();
}

void CMainFrame::OnFindReplace()
{
    if (!GetActiveDrawingView())
        return;
    if (!m_pFindReplace)
        m_pFindReplace = new CFindReplaceDlg([this] { return GetActiveDrawingView(); }, this);
    m_pFindReplace->show();
    m_pFindReplace->raise();
    m_pFindReplace->activateWindow();
}

void CMainFrame::OnUpdateFindReplace(CCmdUI* ui)
{
    ui->Enable(GetActiveDrawingView() != nullptr);
}
