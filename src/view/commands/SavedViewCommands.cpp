// The drawing view's saved views: Save View, going to a view from the menu,
// by its Ctrl shortcut or from the list, and deleting views.

#include "view/commands/SavedViewCommands.h"

#include "document/SavedView.h"
#include "document/SolvaneDoc.h"
#include "document/ZoomCode.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "platform/CmdUI.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"
#include "tools/ToolViewServices.h"
#include "view/SavedViewDlgs.h"
#include "view/commands/ViewEditor.h"

#include <algorithm>

// Saves the view's scroll position and zoom under a name in the document, and brings them back or
// deletes them on command. The menu, the shortcut keys and the list dialog each work out an index
// into the document's list, and GoToSavedView does the zooming and scrolling for all three. The
// zoom is stored as one code that packs level and factor, so saving encodes it and going back
// decodes it. List order matters: menu ids are offsets into it, and saving keeps views with
// shortcuts sorted at its front. Saving and deleting mark the document modified; going to a view
// does not.
void CSavedViewCommands::OnSaveView()
{
    if (!m_editor.Document())
        return;
    CSolvaneDoc& doc = *m_editor.Document();
    CSaveViewDlg dialog(doc, m_editor.Window());
    // An accepted dialog with an empty name counts as cancelled, so no nameless view is stored.
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.GetName().isEmpty())
        return;
    // The raw pointer is handed to the document by InsertSavedView below; nothing here deletes it.
    auto* view = new CSavedView;
    view->m_name = CString(CodePage::FromQString(dialog.GetName()));
    const POINT origin = m_editor.Services().GetScrollOrigin(true);
    view->m_x = origin.x;
    view->m_y = origin.y;
    view->m_zoom = EncodeZoomCode(std::int16_t(doc.ZoomLevel()), doc.ZoomFactor());
    view->m_shortcut = dialog.GetShortcut();
    // Views with a shortcut stand in the shortcuts' order ahead of the rest.
    const auto& views = doc.SavedViews();
    // A view without a shortcut keeps this position and is appended.
    auto at = views.end();
    if (view->m_shortcut != 0) {
        // With shortcuts 5, 7, 0 in the list, a new 6 stops at the 7 and is inserted at index 1,
        // giving 5, 6, 7, 0. A new 7 stops at the 0 and so lands after the old 7, which
        // OnSavedViewKey then still finds first. A null entry also ends the search.
        at = std::find_if(views.begin(), views.end(), [&](const CSavedView* other) {
            return !other || other->m_shortcut == 0 || other->m_shortcut > view->m_shortcut;
        });
    }
    doc.InsertSavedView(std::size_t(at - views.begin()), view);
    doc.SetModifiedFlag(true);
}

void CSavedViewCommands::GoToSavedView(int index)
{
    // Callers pass the index on without checking it, so an index outside the list or a null entry
    // is ignored here.
    if (!m_editor.Document() || index < 0 || index >= int(m_editor.Document()->SavedViews().size())
        || !m_editor.Document()->SavedViews()[size_t(index)])
        return;
    CSolvaneDoc& doc = *m_editor.Document();
    const CSavedView& view = *doc.SavedViews()[size_t(index)];
    int level = 0;
    double factor = 0;
    DecodeZoomCode(std::int16_t(view.m_zoom), level, factor);
    // Both zooms as magnifications: a zoom a level describes has no factor
    // of its own.
    if (factor == 0)
        factor = ZoomCodeToFactor(std::int16_t(view.m_zoom));
    // The document follows the same rule: a factor of 0 means the level alone describes the zoom,
    // so it is turned into a magnification first.
    const double current = doc.ZoomFactor() != 0
        ? doc.ZoomFactor()
        : ZoomCodeToFactor(EncodeZoomCode(std::int16_t(doc.ZoomLevel()), 0));
    const POINT origin = m_editor.Services().GetScrollOrigin(true);
    // ZoomBy takes changes, not targets: going from magnification 2 at level 3 to 0.5 at level 1
    // passes 0.25 and -2. The test also keeps a zero out of the division; in that case the view
    // only scrolls.
    if (current > 0 && factor > 0)
        doc.ZoomBy(factor / current, level - doc.ZoomLevel(), origin.x, origin.y);
    // Scrolling follows the zoom so that the saved position is the one that stands, wherever the
    // zoom left the origin.
    m_editor.ScrollTo(view.m_x, view.m_y);
    m_editor.PushUndo(0);
}

void CSavedViewCommands::OnGoToSavedView(UINT id)
{
    GoToSavedView(int(id - kCmdSavedViewFirst));
}

void CSavedViewCommands::OnSavedViewKey(UINT id)
{
    if (!m_editor.Document())
        return;
    // The first key id yields shortcut 1, not 0, because 0 marks a view without a shortcut.
    const int shortcut = int(id - (kCmdSavedViewKeyFirst - 1));
    const auto& views = m_editor.Document()->SavedViews();
    for (size_t i = 0; i < views.size(); ++i) {
        if (views[i] && views[i]->m_shortcut == shortcut) {
            GoToSavedView(int(i));
            return;
        }
    }
}

void CSavedViewCommands::OnMoreViews()
{
    if (!m_editor.Document())
        return;
    CSelectViewDlg dialog(*m_editor.Document(), m_editor.Window());
    // GetSelected() is passed on as it is; GoToSavedView drops an index that names no view.
    if (RunModalDialog(dialog) == QDialog::Accepted)
        GoToSavedView(dialog.GetSelected());
}

void CSavedViewCommands::OnDeleteView(UINT id)
{
    if (!m_editor.Document())
        return;
    const size_t index = id - kCmdDeleteViewFirst;
    // The command range can be longer than the list, so an id past the last view does nothing.
    if (index >= m_editor.Document()->SavedViews().size())
        return;
    m_editor.Document()->DeleteSavedView(index);
    m_editor.Document()->SetModifiedFlag(true);
}

void CSavedViewCommands::OnDeleteAllViews()
{
    if (!m_editor.Document())
        return;
    // No is the default button, so pressing Enter at once keeps the views.
    if (AfxMessageBox(kMsgDeleteAllViews, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    m_editor.Document()->DeleteAllSavedViews();
    m_editor.Document()->SetModifiedFlag(true);
}

void CSavedViewCommands::OnUpdateSavedView(CCmdUI* ui)
{
    // The range test comes before the subtraction, which would wrap around for a smaller unsigned
    // id. With 3 views, only offsets 0 to 2 count as listed.
    const bool listed = m_editor.Document() && ui->m_nID >= kCmdSavedViewFirst && ui->m_nID <= kCmdSavedViewLast
        && ui->m_nID - kCmdSavedViewFirst < m_editor.Document()->SavedViews().size();
    const bool deletable = m_editor.Document() && ui->m_nID >= kCmdDeleteViewFirst && ui->m_nID <= kCmdDeleteViewLast
        && ui->m_nID - kCmdDeleteViewFirst < m_editor.Document()->SavedViews().size();
    const bool any = m_editor.Document() && !m_editor.Document()->SavedViews().empty();
    switch (ui->m_nID) {
    case kCmdSaveView:
        ui->Enable(m_editor.Document() != nullptr);
        break;
    case kCmdDeleteAllViews:
    case kCmdMoreViews:
        ui->Enable(any);
        break;
    default:
        // Shortcut ids stay enabled even when no view has that key, since OnSavedViewKey then
        // simply finds nothing.
        ui->Enable(listed || deletable || (ui->m_nID >= kCmdSavedViewKeyFirst && ui->m_nID <= kCmdSavedViewKeyLast));
        break;
    }
}

const CCommandMap& CSavedViewCommands::CommandMap()
{
    using C = CSavedViewCommands;
    // The range entries pass the id to their handler, which subtracts the first id of the range;
    // the ids in each range must therefore stay consecutive and in list order.
    static const CCommandMap map = CCommandMap()
        .Command(kCmdSaveView, &C::OnSaveView)
        .Update(kCmdSaveView, &C::OnUpdateSavedView)
        .CommandRange(kCmdSavedViewFirst, kCmdSavedViewLast, &C::OnGoToSavedView)
        .UpdateRange(kCmdSavedViewFirst, kCmdSavedViewLast, &C::OnUpdateSavedView)
        .CommandRange(kCmdSavedViewKeyFirst, kCmdSavedViewKeyLast, &C::OnSavedViewKey)
        .UpdateRange(kCmdSavedViewKeyFirst, kCmdSavedViewKeyLast, &C::OnUpdateSavedView)
        .Command(kCmdMoreViews, &C::OnMoreViews)
        .Update(kCmdMoreViews, &C::OnUpdateSavedView)
        .CommandRange(kCmdDeleteViewFirst, kCmdDeleteViewLast, &C::OnDeleteView)
        .UpdateRange(kCmdDeleteViewFirst, kCmdDeleteViewLast, &C::OnUpdateSavedView)
        .Command(kCmdDeleteAllViews, &C::OnDeleteAllViews)
        .Update(kCmdDeleteAllViews, &C::OnUpdateSavedView);
    return map;
}
