// The dimension palette's commands of a drawing view: the end marks of
// dimensions, the chain mode list, and Dimension Format.

#include "view/commands/DimensionCommands.h"

#include "dims/VQAssocDim.h"
#include "dims/VQCenterDim.h"
#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "model/ShapeKinds.h"
#include "platform/CmdUI.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "tools/DimSketchers.h"
#include "tools/ToolTable.h"
#include "tools/ToolViewServices.h"
#include "undo/PendingUndoScope.h"
#include "undo/UndoHistory.h"
#include "view/AttributeOperations.h"
#include "view/ViewSelection.h"
#include "view/Viewport.h"
#include "view/commands/ViewEditor.h"
#include "widgets/DimFormatDlgs.h"
#include "widgets/EndmarksMenu.h"
#include "widgets/EndmarksWnd.h"

#include <QAbstractItemView>
#include <QComboBox>

#include <algorithm>
#include <vector>

// Runs the dimension palette of a drawing view: the updaters refresh the palette's controls
// through the CCmdUI they are handed, and the commands change either the drawing's defaults or the
// selected dimensions. Nothing is stored here; every handler reaches the document, selection and
// undo history through m_editor, and the map at the end ties handlers to command ids. Dimension
// Format is the long path: it gathers dimensions, lets a dialog edit the first, then carries the
// changed fields to the others of its type.
void CDimensionCommands::OnUpdateDimChainType(CCmdUI* ui)
{
    ui->Enable(true);
    // The list follows the active view, unless the user has it open.
    if (auto* list = qobject_cast<QComboBox*>(ui->m_pOther)) {
        if (!list->view()->isVisible() && list->currentIndex() != m_editor.DimChainType())
            list->setCurrentIndex(m_editor.DimChainType());
    }
}

void CDimensionCommands::OnDimEndmarks()
{
    CEndmarksMenu menu;
    m_editor.Attributes().ApplyDimEndmarkChoice(menu.ChooseAtCursor(m_editor.Window()));
}

// Both default marks travel in one DWORD, the first in the low 16 bits and the second above it:
// marks 3 and 5 give 0x00050003. When the control is no CEndmarksWnd the cast yields null and only
// the enabling happens.
void CDimensionCommands::OnUpdateDimEndmarks(CCmdUI* ui)
{
    ui->Enable(true);
    // The preview shows the drawing's marks, not those of the selection.
    if (auto* preview = qobject_cast<CEndmarksWnd*>(ui->m_pOther))
        preview->SetCaps(DWORD(m_editor.Document()->DefaultDimEndMarks()[0]) | (DWORD(m_editor.Document()->DefaultDimEndMarks()[1]) << 16));
}

void CDimensionCommands::OnDimFormat()
{
    std::vector<CVQAssocDim*> found;
    for (CVQShape* shape : m_editor.Selection().Items()) {
        auto* dim = ShapeAs<CVQAssocDim>(shape);
        // Locked dimensions and centre dimensions are passed over, so a selection may hold objects
        // and still leave this list empty.
        if (dim && !dim->m_locked && !ShapeAs<CVQCenterDim>(dim))
            found.push_back(dim);
    }
    CSolvaneDoc& doc = *m_editor.Document();
    // Two cases end up here: objects are selected but none qualifies, which only beeps, or nothing
    // is selected at all, which edits the defaults.
    if (found.empty()) {
        if (!m_editor.Selection().Empty()) {
            MessageBeep(MB_ICONERROR);   // the stop sound (MB_ICONHAND)
            return;
        }
        // The defaults of new dimensions, on the type the current tool draws.
        int type = DimFormat::kLinear;
        if (m_editor.CurrentTool() == kToolDiameterDimension || m_editor.CurrentTool() == kToolRadiusDimension)
            type = DimFormat::kRadial;
        else if (m_editor.CurrentTool() == kToolAngleDimension)
            type = DimFormat::kAngular;
        // The dialog changes the formats it is given as it goes.
        std::array<DimFormat, 3> formats = doc.DefaultDimFormats();
        CDimFormatDlg dialog(doc.DefaultDimStandard().m_metric, type, formats.data(), m_editor.Window());
        RunModalDialog(dialog);
        doc.SetDefaultDimFormats(formats);
        return;
    }
    // The dialog gets pointers into the first dimension itself, so the undo scope must be open
    // before it runs.
    CPendingUndoScope pending(m_editor.UndoHistory());
    CVQAssocDim* first = found.front();
    CEditDimFormatDlg dialog(&first->m_format, &first->m_standard, &doc, m_editor.Window());
    // Accepting without a change counts as Cancel: the pending step is dropped and no other
    // dimension is touched.
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.GetChangeMask() == 0) {
        pending.Discard(false);
        return;
    }
    const std::uint16_t mask = dialog.GetChangeMask();
    pending.Commit(kUndoDimensionFormat);
    // Invalidates before and after the layout, so that both the old and the new extent are
    // repainted.
    auto relayout = [this](CVQAssocDim* dim) {
        m_editor.Services().InvalidateShape(dim, true);
        dim->ApplyDimFormat(m_editor.Viewport().Mapper());
        dim->UpdateMeasureText(m_editor.Services());
        m_editor.Services().InvalidateShape(dim, true);
    };
    relayout(first);
    for (size_t i = 1; i < found.size(); ++i) {
        CVQAssocDim* dim = found[i];
        // With linear, radial, linear found, the second is skipped and the third takes the first
        // one's changes.
        if (dim->m_format.m_dimensionType != first->m_format.m_dimensionType)
            continue;
        // The mask limits the copy to what the dialog changed. The standard lives outside m_format
        // and so needs its own test and copy.
        dim->m_format.CopyFrom(first->m_format, mask);
        if (mask & DimFormat::kStandardChanged)
            dim->m_standard = first->m_standard;
        relayout(dim);
    }
    doc.SetModifiedFlag();
}

const CCommandMap& CDimensionCommands::CommandMap()
{
    using C = CDimensionCommands;
    static const CCommandMap map = CCommandMap()
        .Command(kCmdDimEndmarks, &C::OnDimEndmarks)
        .Update(kCmdDimEndmarks, &C::OnUpdateDimEndmarks)
        .Update(kCmdDimChainType, &C::OnUpdateDimChainType)
        .Command(kCmdDimFormat, &C::OnDimFormat);
    return map;
}
