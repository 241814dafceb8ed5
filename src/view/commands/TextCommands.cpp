// The Text menu of a drawing view: font, justification, vertical alignment,
// spacing and case of the unlocked selected texts, or of the drawing's current
// text settings when no unlocked object is selected (while a text is edited
// in place, most of them go to the editor); Select All Text and Hide Text.

#include "view/commands/TextCommands.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "kernel/FillModel.h"
#include "kernel/ParallelAttr.h"
#include "kernel/PenModel.h"
#include "kernel/TextParams.h"
#include "model/ShapeKinds.h"
#include "model/VQGroupShape.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/DC.h"
#include "render/DrawContext.h"
#include "tools/FigureToolDlgs.h"
#include "tools/ToolViewServices.h"
#include "view/AttributeOperations.h"
#include "view/InplaceEdit.h"
#include "view/SelectionOperations.h"
#include "view/ViewSelection.h"
#include "view/commands/ViewEditor.h"
#include "widgets/FillWnd.h"
#include "widgets/FontChoice.h"

#include <algorithm>

namespace {

// The test Select All Text and Hide Text share, so that the objects the one selects are the
// objects the other drops from the selection.
bool IsText(const CVQShape& shape)
{
    return IsShapeKind<CVQText>(shape);
}

}  // namespace

// Starts the dialog from the current font, so a cancel returns before any undo step is made. The 1
// given to GetCurrentTextParams and ApplyTextParams stands for the font; the other handlers pair
// 2, 4, 8 and 16 with their own field in the same way.
void CTextCommands::OnTextFont()
{
    TextParams params;
    m_editor.GetCurrentTextParams(params, 1);
    if (!ChooseTextFont(params.m_font, m_editor.Window()))
        return;
    if (m_editor.IsEditingText()) {
        // With a range marked in the editor the font goes to that range; with only a caret it is
        // set for what is typed next.
        if (m_editor.InplaceEdit().HasSelection())
            m_editor.InplaceEdit().SetSelectionFont(params);
        else
            m_editor.InplaceEdit().SetTypingFont(params);
        return;
    }
    // The font change is a step of its own, so that Undo takes it back and
    // no redo state outlives it.
    m_editor.PushUndo(kUndoFont);
    m_editor.Attributes().ApplyTextParams(params, 1);
}

// The id's distance from the first command of the range is the stored value: kCmdAlignTextLeft
// gives 0, the id after it 1. The ids must therefore stay consecutive and in the order of those
// values.
void CTextCommands::OnTextJustify(UINT id)
{
    const int justification = int(id - kCmdAlignTextLeft);
    if (m_editor.IsEditingText()) {
        m_editor.InplaceEdit().SetJustification(justification);
        return;
    }
    m_editor.PushUndo(kUndoJustification);
    // Only the horizontal justification is filled in; the 2 below names that field, and
    // OnUpdateTextJustify reads it back with the same 2.
    TextParams params;
    params.m_hJustify = BYTE(justification);
    m_editor.Attributes().ApplyTextParams(params, 2);
}

void CTextCommands::OnUpdateTextJustify(CCmdUI* ui)
{
    TextParams params;
    m_editor.GetCurrentTextParams(params, 2);
    ui->SetCheck(params.m_hJustify == ui->m_nID - kCmdAlignTextLeft);
}

void CTextCommands::OnTextVerticalAlign(UINT id)
{
    // The in-place editor is given no vertical alignment, so the command does nothing during an
    // edit. The update handler greys the item as well, but this test also holds when the command
    // comes without an update.
    if (m_editor.IsEditingText())
        return;
    m_editor.PushUndo(kUndoJustification);
    TextParams params;
    params.m_vJustify = BYTE(id - kCmdAlignTextTop);
    m_editor.Attributes().ApplyTextParams(params, 4);
}

void CTextCommands::OnUpdateTextVerticalAlign(CCmdUI* ui)
{
    ui->Enable(!m_editor.IsEditingText());
    TextParams params;
    m_editor.GetCurrentTextParams(params, 4);
    ui->SetCheck(params.m_vJustify == ui->m_nID - kCmdAlignTextTop);
}

// Spacing is counted from kCmdSpacingSingle, which is 0. An open editor takes the value itself,
// and the drawing's undo step is then not made here.
void CTextCommands::OnTextSpacing(UINT id)
{
    const int spacing = int(id - kCmdSpacingSingle);
    if (m_editor.IsEditingText()) {
        m_editor.InplaceEdit().SetLineSpacing(spacing);
        return;
    }
    m_editor.PushUndo(kUndoSpacing);
    TextParams params;
    params.m_lineSpacing = std::int16_t(spacing);
    m_editor.Attributes().ApplyTextParams(params, 8);
}

void CTextCommands::OnUpdateTextSpacing(CCmdUI* ui)
{
    TextParams params;
    m_editor.GetCurrentTextParams(params, 8);
    ui->SetCheck(params.m_lineSpacing == int(ui->m_nID - kCmdSpacingSingle));
}

void CTextCommands::OnTextCase(UINT id)
{
    const int kind = int(id - kCmdTextUpper);
    if (m_editor.IsEditingText()) {
        m_editor.InplaceEdit().ChangeCase(kind);
        return;
    }
    m_editor.PushUndo(kUndoCase);
    TextParams params;
    params.m_case = std::int16_t(kind);
    m_editor.Attributes().ApplyTextParams(params, 16);
}

void CTextCommands::OnUpdateTextCase(CCmdUI* ui)
{
    // A single unlocked object that has a case setting is enough. The plus sign turns the lambda
    // into a plain function pointer.
    const bool carried = m_editor.Selecting().AnySelected(
        +[](const CVQShape* shape) { return !shape->m_locked && shape->HasTextParams(16); });
    // Hidden text greys the case commands whatever is selected; otherwise an open edit enables
    // them even when the selection holds nothing suitable.
    ui->Enable(m_editor.Document()->HideText() == 0 && (m_editor.IsEditingText() || carried));
}

void CTextCommands::OnSelectAllText()
{
    CLayer* layer = m_editor.ActiveLayer();
    if (!layer)
        return;
    m_editor.PushUndo(0);
    // Cleared first, so that lines and other objects without text do not stay selected beside the
    // texts.
    m_editor.Selecting().DeselectAll();
    for (CVQShape* shape : layer->m_shapes) {
        // An area label is added together with its owner below, so the walk may meet an object
        // that is already selected; the test keeps it from being added twice.
        if (!IsText(*shape) || m_editor.Selecting().IsShapeSelected(shape))
            continue;
        m_editor.Selection().Add(shape);
        m_editor.Services().InvalidateShape(shape, true);
        if (CVQShape* label = shape->GetShownAreaLabel()) {
            m_editor.Selection().Add(label);
            m_editor.Services().InvalidateShape(label, true);
        }
    }
    m_editor.ResetDuplicateOffset();
}

void CTextCommands::OnUpdateSelectAllText(CCmdUI* ui)
{
    // The layer keeps its count of texts, so that this idle question does
    // not walk a large layer.
    CLayer* layer = m_editor.ActiveLayer();
    ui->Enable(layer && m_editor.Document()->HideText() == 0 && !m_editor.IsEditingText() && layer->m_shapes.GetTextCount() > 0);
}

void CTextCommands::OnHideText()
{
    m_editor.PushUndo(0);
    m_editor.Document()->SetHideText(m_editor.Document()->HideText() ? 0 : 1);
    // The flag is read again after the switch. When texts have just been hidden, the open edit is
    // ended and they leave the selection, so later commands do not act on objects the user cannot
    // see. Showing them again does not select them.
    if (m_editor.Document()->HideText()) {
        m_editor.EndTextEdit();
        m_editor.Selection().RemoveIf([](const CVQShape* shape) { return IsText(*shape); });
    }
    m_editor.InvalidateAll();
}

void CTextCommands::OnUpdateHideText(CCmdUI* ui)
{
    ui->SetCheck(m_editor.Document()->HideText() != 0);
}

const CCommandMap& CTextCommands::CommandMap()
{
    using C = CTextCommands;
    // Built once, at the first call, and shared by all instances. Each range hands its id to one
    // handler, which works out its value from it.
    static const CCommandMap map = CCommandMap()
        .Command(kCmdFontSelect, &C::OnTextFont)
        .CommandRange(kCmdAlignTextLeft, kCmdAlignTextRight, &C::OnTextJustify)
        .UpdateRange(kCmdAlignTextLeft, kCmdAlignTextRight, &C::OnUpdateTextJustify)
        .CommandRange(kCmdAlignTextTop, kCmdAlignTextBottom, &C::OnTextVerticalAlign)
        .UpdateRange(kCmdAlignTextTop, kCmdAlignTextBottom, &C::OnUpdateTextVerticalAlign)
        .CommandRange(kCmdSpacingSingle, kCmdSpacingDouble, &C::OnTextSpacing)
        .UpdateRange(kCmdSpacingSingle, kCmdSpacingDouble, &C::OnUpdateTextSpacing)
        .CommandRange(kCmdTextUpper, kCmdTextTitle, &C::OnTextCase)
        .UpdateRange(kCmdTextUpper, kCmdTextTitle, &C::OnUpdateTextCase)
        .Command(kCmdSelectAllText, &C::OnSelectAllText)
        .Update(kCmdSelectAllText, &C::OnUpdateSelectAllText)
        .Command(kCmdHideText, &C::OnHideText)
        .Update(kCmdHideText, &C::OnUpdateHideText);
    return map;
}
