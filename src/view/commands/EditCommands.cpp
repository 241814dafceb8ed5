// The Edit commands of a drawing view: Select All and None, the datum, the
// area labels, the clipboard's Cut, Copy, Paste and Clear, Duplicate, Smooth
// and Unsmooth, Copy and Apply Attributes, Undo and Redo. Objects travel on
// the clipboard as a shape list (ShapeList.h).

#include "view/commands/EditCommands.h"

#include "dims/VQAssocDim.h"
#include "document/DocumentPrompts.h"
#include "document/Layer.h"
#include "document/ShapeList.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/CursorIds.h"
#include "ids/StringIds.h"
#include "kernel/LongRect.h"
#include "model/AttributeSet.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexContext.h"
#include "model/LinkVertexList.h"
#include "model/PatternRefs.h"
#include "model/PointSnap.h"
#include "model/ShapeKinds.h"
#include "model/ShapeReplacements.h"
#include "model/ShapeSlotMap.h"
#include "model/VQArea.h"
#include "model/VQBitmap.h"
#include "model/VQDimStr.h"
#include "model/VQShape.h"
#include "model/VQText.h"
#include "platform/CmdUI.h"
#include "platform/DC.h"
#include "platform/DibSection.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/GdiPlus.h"
#include "platform/KeyState.h"
#include "platform/LargeBlock.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/NestingLimits.h"
#include "platform/Parallel.h"
#include "platform/Resources.h"
#include "platform/Rgn.h"
#include "platform/SpareVector.h"
#include "platform/TrackLoop.h"
#include "platform/TrackSource.h"
#include "platform/WindowOverlay.h"
#include "render/DrawContext.h"
#include "render/DrawingPreferences.h"
#include "tools/ToolTable.h"
#include "tools/ToolViewServices.h"
#include "undo/MoveLevel.h"
#include "undo/PendingUndoScope.h"
#include "undo/UndoHistory.h"
#include "view/AttributeOperations.h"
#include "view/ClipboardOperations.h"
#include "view/DragPictureBands.h"
#include "view/InplaceEdit.h"
#include "view/MistakeCounter.h"
#include "view/SelectionOperations.h"
#include "view/ViewSelection.h"
#include "view/ViewSettings.h"
#include "view/Viewport.h"
#include "view/commands/ViewEditor.h"
#include "widgets/AttributeOptionsDlg.h"
#include "widgets/KeyboardCharset.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSvgGenerator>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <numeric>

namespace {

// Carries out the Edit menu for a drawing view and keeps its items' texts and states current.
// While text is being edited, most clipboard and selection commands, and Undo, go to the in-place
// editor; otherwise they act on the view's selection through m_editor. Commands that change the
// drawing push an undo step, or open a pending one, before they touch any object, and then repaint
// or mark the document modified. The updaters use the same tests as the commands where they can,
// so that an enabled item has something to act on.
constexpr std::int16_t kCentreDatum = -2;

// The tab parts the item's text from its shortcut column in a menu. SetText replaces the whole
// text, so the Undo and Redo updaters append the shortcut each time.
const QString kUndoShortcut = QStringLiteral("\tCtrl+Z");
const QString kRedoShortcut = QStringLiteral("\tCtrl+Shift+Z");

bool Held(UINT vk)
{
    return KeyState().IsDown(vk);
}

bool IsAreaLabel(const CVQShape* shape)
{
    return IsShapeKind<CVQArea>(*shape);
}

// Shared by Show Area, its updater and the toggle, so that the menu state and the command agree on
// which objects still lack a label.
bool CanShowArea(const CVQShape* shape)
{
    return shape->HasArea() && !shape->HasAreaLabel();
}

bool ClipboardHasShapeList()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(kShapeListMimeType);
}

// Text that is present but empty does not count, or Paste would be offered with nothing to insert.
bool ClipboardHasText()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasText() && !mime->text().isEmpty();
}

bool ClipboardHasPicture()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && HasClipboardImage(*mime);
}

}  // namespace

// Replaces the selection with the active layer's objects, or selects all the text while it is
// being edited. Without an active layer nothing happens and no undo step is pushed.
void CEditCommands::OnSelectAll()
{
    if (m_editor.IsEditingText()) {
        m_editor.InplaceEdit().SelectAll();
        return;
    }
    CLayer* layer = m_editor.ActiveLayer();
    if (!layer)
        return;
    // A step with action 0 has no name to show: OnUpdateEditUndo takes an action below 1 as
    // nothing to undo.
    m_editor.PushUndo(0);
    const bool hideText = m_editor.Document()->HideText() != 0;
    // Into the memory the last large selection let go of, if any: a whole
    // drawing's list is megabytes, each of whose fresh pages costs a fault.
    std::vector<CVQShape*> all;
    SpareVector::Grow(all, size_t(layer->m_shapes.GetSize()));
    const std::vector<CVQShape*>& stack = layer->m_shapes.Objects();
    // The list is walked from its end, so a layer holding A, B, C gives the selection C, B, A. The
    // commands that work on Selection().Front() then get the layer's last object.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        CVQShape* shape = *it;
        // With text hidden, text objects stay out of the selection, so that the next command does
        // not change objects the user cannot see.
        if (hideText && IsShapeKind<CVQText>(*shape))
            continue;
        all.push_back(shape);
    }
    // The guard has to exist before the selection changes and live until the invalidation below is
    // done, hence a named local and not a temporary.
    const CSelectionOnlyRepaint selectionOnly = m_editor.Selecting().RepaintSelectionOnly();
    // The list is moved into the selection; it must not be read after this line.
    m_editor.Selection().AssignWholeOf(std::move(all), layer->m_shapes);
    m_editor.Selecting().InvalidateSelection();
    m_editor.ResetDuplicateOffset();
}

void CEditCommands::OnSelectNone()
{
    if (m_editor.IsEditingText()) {
        // The text selection collapses at the caret.
        const int caret = m_editor.InplaceEdit().GetCaret();
        m_editor.InplaceEdit().SetSelection(caret, caret, caret);
        m_editor.InplaceEdit().Refresh(false);
        return;
    }
    // Pushed before the deselection, while there is still a selection to bring back.
    m_editor.Selecting().PushReselectUndo();
    const CSelectionOnlyRepaint selectionOnly = m_editor.Selecting().RepaintSelectionOnly();
    m_editor.Selecting().DeselectAll();
}

// One command with two roles. When the datum tool is already current it centres the datum of the
// front object; otherwise it ends any mode tool and switches to the datum tool. OnUpdateEditDatum
// changes the item's text by the same test.
void CEditCommands::OnEditDatum()
{
    if (m_editor.CurrentTool() == kToolDatumEdit) {
        if (!m_editor.Selection().Empty()) {
            m_editor.Selection().Front()->SetDatumCode(kCentreDatum);
            m_editor.Services().InvalidateShape(m_editor.Selection().Front(), true);
        }
        return;
    }
    m_editor.PushUndo(0);
    m_editor.Mistakes().Reset();
    // The tool, its snap mode and its cursor hint are all set between BeginToolChange and
    // EndToolChange; keep new settings of the tool inside this pair.
    m_editor.BeginToolChange(true);
    m_editor.ForgetDatumEditShape();
    m_editor.EndModeTool();
    m_editor.SetCurrentTool(kToolDatumEdit);
    m_editor.Services().SetPointSnapMode(PointSnapMode::ObjectsOrGrid);
    m_editor.Services().SetCursorHint(kHintBlank);
    m_editor.EndToolChange();
    if (!m_editor.Selection().Empty())
        m_editor.Services().InvalidateShape(m_editor.Selection().Front(), true);
}

void CEditCommands::OnUpdateEditDatum(CCmdUI* ui)
{
    if (m_editor.CurrentTool() == kToolDatumEdit) {
        ui->SetText(LoadQString(kCenterDatumText));
        ui->Enable(!m_editor.Selection().Empty());
        return;
    }
    ui->SetText(LoadQString(kEditDatumText));
    // Entering the tool needs exactly one object, unlocked and not itself an area label. The size
    // is tested first, so Front() is never asked of an empty selection.
    ui->Enable(m_editor.Selection().Size() == 1 && !m_editor.Selection().Front()->m_locked && !IsAreaLabel(m_editor.Selection().Front()));
}

void CEditCommands::OnShowArea()
{
    // The labels are new objects of the drawing: what could be redone
    // before no longer fits it.
    m_editor.PushUndo(0);
    // No level records the labels: the levels that follow the live drawing
    // by moves or deletes take their bytes before it changes.
    m_editor.Document()->BeforeUnrecordedChange();
    // A copy of the list, since showing a label adds an object to the drawing while the loop runs.
    const std::vector<CVQShape*> selection = m_editor.Selection().Items();
    for (CVQShape* shape : selection)
        if (CanShowArea(shape))
            shape->ShowAreaLabel(true, m_editor.Services());
    m_editor.Document()->SetModifiedFlag();
}

void CEditCommands::OnUpdateShowArea(CCmdUI* ui)
{
    ui->Enable(m_editor.Selecting().AnySelected(CanShowArea));
}

// The counterpart of OnShowArea, with the same preparation: the undo step first, then the notice
// of an unrecorded change, and only then the labels.
void CEditCommands::OnHideArea()
{
    m_editor.PushUndo(0);
    m_editor.Document()->BeforeUnrecordedChange();
    const std::vector<CVQShape*> selection = m_editor.Selection().Items();
    // The list is a copy, and hiding one label may change the live selection. Each pointer is
    // therefore checked against the selection before the object behind it is used; keep the two
    // tests in this order.
    for (CVQShape* shape : selection)
        if (m_editor.Selecting().IsShapeSelected(shape) && shape->HasAreaLabel())
            shape->ShowAreaLabel(false, m_editor.Services());
    m_editor.Document()->SetModifiedFlag();
}

void CEditCommands::OnUpdateHideArea(CCmdUI* ui)
{
    ui->Enable(m_editor.Selecting().AnySelected(+[](const CVQShape* s) { return s->HasAreaLabel(); }));
}

// One object without a label is enough to choose showing. With two objects of which one is
// labelled, the first call labels the other, and the next finds none lacking and hides both.
void CEditCommands::OnToggleArea()
{
    if (std::any_of(m_editor.Selection().begin(), m_editor.Selection().end(), CanShowArea))
        OnShowArea();
    else
        OnHideArea();
}

void CEditCommands::OnUpdateToggleArea(CCmdUI* ui)
{
    ui->Enable(m_editor.Selecting().AnySelected(+[](const CVQShape* s) { return s->HasArea() || s->HasAreaLabel(); }));
}

void CEditCommands::OnEditCut()
{
    if (m_editor.IsEditingText()) {
        m_editor.InplaceEdit().Cut();
        return;
    }
    // When the copy fails the objects stay in the drawing, since the clipboard does not hold them.
    // The step is pushed all the same.
    if (!m_editor.Clipboard().CopySelectionToClipboard()) {
        m_editor.PushUndo(kUndoCut);
        return;
    }
    // DeleteSelectionKept is tried first with the action's id; true means the deletion is done and
    // needs no further step. Otherwise the ordinary way follows, with the undo step pushed before
    // the objects go. OnEditClear works alike.
    if (m_editor.Selecting().DeleteSelectionKept(kUndoCut))
        return;
    m_editor.PushUndo(kUndoCut);
    m_editor.Selecting().DeleteSelection();
}

void CEditCommands::OnEditCopy()
{
    if (m_editor.IsEditingText()) {
        m_editor.InplaceEdit().Copy();
        return;
    }
    m_editor.Clipboard().CopySelectionToClipboard();
}

void CEditCommands::OnEditPaste()
{
    if (m_editor.IsEditingText()) {
        m_editor.InplaceEdit().Paste();
        return;
    }
    m_editor.Clipboard().PasteFromClipboard(false, nullptr);
}

// Differs from OnEditPaste in the first argument and in doing nothing while text is edited.
void CEditCommands::OnEditPasteUnscaled()
{
    if (m_editor.IsEditingText())
        return;
    m_editor.Clipboard().PasteFromClipboard(true, nullptr);
}

// Cut without the clipboard. In the text editor it deletes forward from the caret, and on objects
// it records its own action name.
void CEditCommands::OnEditClear()
{
    if (m_editor.IsEditingText()) {
        m_editor.InplaceEdit().DeleteForward();
        return;
    }
    if (m_editor.Selecting().DeleteSelectionKept(kUndoDelete))
        return;
    m_editor.PushUndo(kUndoDelete);
    m_editor.Selecting().DeleteSelection();
}

void CEditCommands::OnEditRepeatedPaste()
{
    // A tool selection like the tool command's: editing and any mode end.
    m_editor.SendCommand(kToolRepeatedPaste);
}

// Also serves Clear, which needs the same kind of selection.
void CEditCommands::OnUpdateEditCut(CCmdUI* ui)
{
    if (m_editor.IsEditingText()) {
        ui->Enable(m_editor.InplaceEdit().HasSelection());
        return;
    }
    ui->Enable(m_editor.CurrentTool() != kToolDatumEdit && m_editor.Selecting().HasMovableSelection());
}

void CEditCommands::OnUpdateEditPaste(CCmdUI* ui)
{
    if (m_editor.IsEditingText()) {
        ui->Enable(CInplaceEdit::CanPaste());
        return;
    }
    // A picture only counts alone: with a shape list, the list is what a
    // paste takes, and a mode tool holds it back.
    const bool shapes = ClipboardHasShapeList();
    // The condition picks between two tests, the second being picture or text. With a shape list
    // and a picture both present and a mode tool active, Paste is greyed; with the picture alone
    // it would be enabled.
    ui->Enable(shapes ? m_editor.ModeTool() == 0 : ClipboardHasPicture() || ClipboardHasText());
}

void CEditCommands::OnUpdateEditPasteUnscaled(CCmdUI* ui)
{
    // Stricter than plain Paste: a mode tool rules out pictures as well, and text alone is not
    // enough.
    ui->Enable(!m_editor.IsEditingText() && m_editor.ModeTool() == 0 && (ClipboardHasShapeList() || ClipboardHasPicture()));
}

// Writes the selection to a shape list and pastes it back at an offset. The order matters: plan
// the undo step, prune, build the data, deselect, paste, check the plan, unlock the copies,
// commit. The originals are deselected on the way, so that the selection afterwards is the copies
// alone.
void CEditCommands::OnEditDuplicate()
{
    const bool alt = Held(VK_MENU);
    // With Alt the locked objects stay behind; without, they are copied too
    // and the copies come unlocked. With Alt and nothing unlocked the step
    // is recorded (the selection it prunes), and nothing is copied.
    if (alt && std::all_of(m_editor.Selection().begin(), m_editor.Selection().end(),
                           [](const CVQShape* shape) { return shape->m_locked != 0; })) {
        m_editor.PushUndo(kUndoDuplicate);
        m_editor.Selecting().PruneSelection(1);
        MessageBeep(MB_ICONERROR);
        return;
    }
    CUndoHistory& history = m_editor.UndoHistory();
    CSolvaneDoc& doc = *m_editor.Document();
    // The copies are recorded as the objects added where taking them out
    // again gives back the drawing exactly, as for a copy dropped by a drag
    // (objects that refer to no other and that none refers to, on a layer
    // without links, in a drawing of the current archive version, its
    // tables and pages as they were); else the drawing's snapshot is taken.
    CPendingUndoScope pending(history, true);
    // Listed before Alt prunes the selection, so locked objects are part of the check and of the
    // plan too.
    const std::vector<CVQShape*> before(m_editor.Selection().begin(), m_editor.Selection().end());
    std::unique_ptr<CUndoHistory::CUndoItem> level;
    if (doc.Tables().m_archiveVersion == 2 &&
        std::all_of(before.begin(), before.end(),
                    [](const CVQShape* shape) { return shape && movelevel::TakenOutExactly(*shape); }))
        level = history.PlanAdd(doc.ActiveLayerIndex(), before);
    // Without a plan the snapshot cannot wait any longer, because the lines below start to change
    // the selection and the drawing.
    if (!level)
        history.TakeDeferredPendingSnapshot();
    if (alt)
        m_editor.Selecting().PruneSelection(1);
    const QByteArray data = m_editor.Clipboard().BuildShapeList(false);
    // Read before the paste, which resets it, and handed back at the end.
    const LongPoint offset = m_editor.DuplicateOffset();
    const DrawingTables& tables = doc.Tables();
    // The tables reference shows the live tables, which the paste may extend. The sizes are copied
    // out here so that growth can be seen afterwards.
    const int patterns = tables.m_patternCount, gradients = tables.m_gradientCount;
    const std::size_t items = tables.m_packedItems.size();
    m_editor.Selecting().DeselectAll();
    // The shift is in device units, so the logical offset is converted by the view's mapper. With
    // the Shift key held it stays 0, 0.
    POINT shift{0, 0};
    if (!Held(VK_SHIFT)) {
        shift.x = m_editor.Viewport().Mapper().LPtoDPLength(offset.x);
        shift.y = m_editor.Viewport().Mapper().LPtoDPLength(offset.y);
    }
    m_editor.Clipboard().PasteShapes(data, true, &shift, true);
    if (level) {
        // The copies are the selection the paste left; a table that grew
        // or pages about to grow are not undone by taking them out, so the
        // snapshot (of the drawing without them) is taken after all.
        if (!history.NoteAdded(*level, m_editor.Selection().Items()))
            history.TakeDeferredPendingSnapshot();
        else {
            // The level is moved away here, so it must not be used after this line. A snapshot
            // taken below still takes the place of the plan when a table or the pages grew.
            history.HoldPendingAdd(std::move(level));
            if (tables.m_patternCount != patterns || tables.m_gradientCount != gradients ||
                tables.m_packedItems.size() != items || doc.PagesWouldGrow())
                history.TakeDeferredPendingSnapshot();
        }
    }
    // The selection now holds the copies, so this unlocks them and leaves the originals locked.
    for (CVQShape* shape : m_editor.Selection()) {
        if (shape->m_locked) {
            shape->m_locked = 0;
            m_editor.Services().InvalidateShape(shape, true);
        }
    }
    // The pages are recalculated before the commit, so the change of pages belongs to the same
    // step as the copies.
    doc.RecalcPages(true);
    pending.Commit(kUndoDuplicate);
    // The paste reset the offset; the next Duplicate repeats this one.
    m_editor.KeepDuplicateOffset(offset);
}

// One suitable object is enough. OnEditSmooth repeats the test for each object, so a mixed
// selection is allowed and the unsuitable ones are skipped.
bool CEditCommands::CanSmoothSelection() const
{
    return std::any_of(m_editor.Selection().begin(), m_editor.Selection().end(),
                       [](const CVQShape* shape) { return !shape->m_locked && shape->CanSmooth(); });
}

bool CEditCommands::CanUnsmoothSelection() const
{
    return std::any_of(m_editor.Selection().begin(), m_editor.Selection().end(),
                       [](const CVQShape* shape) { return !shape->m_locked && shape->IsSmoothed(); });
}

void CEditCommands::OnUpdateEditSmooth(CCmdUI* ui)
{
    ui->Enable(!m_editor.IsEditingText() && CanSmoothSelection());
}

void CEditCommands::OnUpdateEditUnsmooth(CCmdUI* ui)
{
    ui->Enable(!m_editor.IsEditingText() && CanUnsmoothSelection());
}

// Smooths what can be smoothed in the selection as one undo step, leaving locked objects alone.
void CEditCommands::OnEditSmooth()
{
    m_editor.PushUndo(kUndoSmooth);
    for (CVQShape* shape : m_editor.Selection()) {
        if (shape->m_locked || !shape->CanSmooth())
            continue;
        // Invalidated here with the old shape and again after the update with the new one, so that
        // no trace of the old outline stays on screen.
        m_editor.Services().InvalidateShape(shape, true);
        shape->Smooth();
        // The extents must follow the new outline before the measure text and the second repaint
        // make use of them.
        shape->UpdateExtents();
        shape->UpdateMeasureText(m_editor.Services());
        m_editor.Services().InvalidateShape(shape, true);
    }
    m_editor.Document()->SetModifiedFlag();
}

// The reverse of OnEditSmooth, with the same order of repaint, change, extents and measure text.
void CEditCommands::OnEditUnsmooth()
{
    m_editor.PushUndo(kUndoUnsmooth);
    for (CVQShape* shape : m_editor.Selection()) {
        if (shape->m_locked || !shape->IsSmoothed())
            continue;
        m_editor.Services().InvalidateShape(shape, true);
        shape->Unsmooth();
        shape->UpdateExtents();
        shape->UpdateMeasureText(m_editor.Services());
        m_editor.Services().InvalidateShape(shape, true);
    }
    m_editor.Document()->SetModifiedFlag();
}

// Takes the attributes of the front object only, whatever else is selected, and keeps them in the
// view settings, where OnEditApplyAttributes reads them.
void CEditCommands::OnEditCopyAttributes()
{
    IViewSettings* settings = m_editor.Settings();
    if (!settings || m_editor.Selection().Empty())
        return;
    settings->CopiedAttributes().CopyFromShape(*m_editor.Selection().Front());
}

void CEditCommands::OnEditApplyAttributes()
{
    IViewSettings* settings = m_editor.Settings();
    if (!settings)
        return;
    // With Shift the parts to apply are chosen first, on a working copy of
    // the set; Cancel ends the command.
    AttributeSet set = settings->CopiedAttributes();
    if (Held(VK_SHIFT) && !m_editor.ChooseAttributeParts(set, true))
        return;
    // Drops the locked objects before the undo step is pushed, so that a selection of locked
    // objects alone ends here without leaving an empty step.
    m_editor.Selecting().PruneSelection(1);
    if (m_editor.Selection().Empty())
        return;
    // A step of its own, so that Undo takes the attributes back and no redo
    // state outlives the change.
    m_editor.PushUndo(kUndoEyeDropper);
    for (CVQShape* shape : m_editor.Selection())
        m_editor.ApplyAttributeSet(shape, set);
}

void CEditCommands::OnEditAttributeOptions()
{
    // The parts Apply Attributes applies, chosen on the set itself.
    if (IViewSettings* settings = m_editor.Settings())
        m_editor.ChooseAttributeParts(settings->CopiedAttributes(), false);
}

const CCommandMap& CEditCommands::CommandMap()
{
    using C = CEditCommands;
    // Built on the first call and shared by all views from then on. Some items borrow an updater:
    // Clear uses Cut's and Repeated Paste uses Paste's, so a change to either updater affects both
    // items. Link and Unlink have only their state here.
    static const CCommandMap map = CCommandMap()
        .Command(kCmdEditUndo, &C::OnEditUndo)
        .Update(kCmdEditUndo, &C::OnUpdateEditUndo)
        .Command(kCmdEditRedo, &C::OnEditRedo)
        .Update(kCmdEditRedo, &C::OnUpdateEditRedo)
        .Command(kCmdSelectAll, &C::OnSelectAll)
        .Update(kCmdSelectAll, &C::OnUpdateNeedsObjects)
        .Command(kCmdSelectNone, &C::OnSelectNone)
        .Update(kCmdSelectNone, &C::OnUpdateNeedsObjects)
        .Update(kModeToolLink, &C::OnUpdateNeedsObjects)
        .Update(kModeToolUnlink, &C::OnUpdateNeedsObjects)
        .Command(kCmdEditDatum, &C::OnEditDatum)
        .Update(kCmdEditDatum, &C::OnUpdateEditDatum)
        .Command(kCmdShowArea, &C::OnShowArea)
        .Update(kCmdShowArea, &C::OnUpdateShowArea)
        .Command(kCmdHideArea, &C::OnHideArea)
        .Update(kCmdHideArea, &C::OnUpdateHideArea)
        .Command(kCmdToggleArea, &C::OnToggleArea)
        .Update(kCmdToggleArea, &C::OnUpdateToggleArea)
        .Command(kCmdEditCut, &C::OnEditCut)
        .Update(kCmdEditCut, &C::OnUpdateEditCut)
        .Command(kCmdEditCopy, &C::OnEditCopy)
        .Update(kCmdEditCopy, &CViewCommands::OnUpdateNeedsSelection)
        .Command(kCmdEditPaste, &C::OnEditPaste)
        .Update(kCmdEditPaste, &C::OnUpdateEditPaste)
        .Command(kCmdPasteOptions, &C::OnEditPasteUnscaled)
        .Update(kCmdPasteOptions, &C::OnUpdateEditPasteUnscaled)
        .Command(kCmdEditClear, &C::OnEditClear)
        .Update(kCmdEditClear, &C::OnUpdateEditCut)
        .Command(kCmdRepeatedPaste, &C::OnEditRepeatedPaste)
        .Update(kCmdRepeatedPaste, &C::OnUpdateEditPaste)
        .Command(kCmdDuplicate, &C::OnEditDuplicate)
        .Update(kCmdDuplicate, &CViewCommands::OnUpdateNeedsSelection)
        .Command(kCmdSmooth, &C::OnEditSmooth)
        .Update(kCmdSmooth, &C::OnUpdateEditSmooth)
        .Command(kCmdUnsmooth, &C::OnEditUnsmooth)
        .Update(kCmdUnsmooth, &C::OnUpdateEditUnsmooth)
        .Command(kCmdCopyAttributes, &C::OnEditCopyAttributes)
        .Update(kCmdCopyAttributes, &CViewCommands::OnUpdateNeedsSelection)
        .Command(kCmdApplyAttributes, &C::OnEditApplyAttributes)
        .Update(kCmdApplyAttributes, &CViewCommands::OnUpdateEditableSelection)
        .Command(kCmdAttributeOptions, &C::OnEditAttributeOptions);
    return map;
}

// While text is edited, the step taken back is the editor's own, and the drawing's history is left
// alone.
void CEditCommands::OnEditUndo()
{
    if (m_editor.IsEditingText()) {
        m_editor.InplaceEdit().Undo();
        return;
    }
    m_editor.UndoAction();
}

void CEditCommands::OnEditRedo()
{
    // Redo always concerns the drawing, so the text edit is closed first; within the editor, Undo
    // itself serves both ways.
    m_editor.EndTextEdit();
    m_editor.RedoAction();
}

// Names the step that Undo would take back, or greys the item. The text and state come from the
// in-place editor while one is open, and from the drawing's history otherwise.
void CEditCommands::OnUpdateEditUndo(CCmdUI* ui)
{
    if (m_editor.IsEditingText()) {
        // The editor's own one step, undone and redone in turn.
        const int id = m_editor.InplaceEdit().GetUndoTextId();
        ui->SetText(LoadQString(id != 0 ? UINT(id) : UINT(kCantUndoString)) + kUndoShortcut);
        ui->Enable(id != 0);
        return;
    }
    const CUndoHistory& history = m_editor.UndoHistory();
    const int position = history.GetUndoPosition();
    // Undo takes back the level just below the position. With position 3 of 5 levels it is level
    // 2; at position 0 there is none, and the range test keeps the index valid.
    const int below = position >= 1 && position <= history.GetUndoCount() ? history.ActionOfLevel(position - 1) : 0;
    if (below < 1 || m_editor.ModeTool() == kModeToolFillet) {
        ui->SetText(LoadQString(kCantUndoString) + kUndoShortcut);
        ui->Enable(false);
        return;
    }
    // The reselect text is shown as it stands, without the Undo prefix that goes before the other
    // action names.
    if (below == kUndoReselect)
        ui->SetText(LoadQString(UINT(below)) + kUndoShortcut);
    else
        ui->SetText(LoadQString(kUndoPrefix) + LoadQString(UINT(below)) + kUndoShortcut);
    ui->Enable(true);
}

// Mirrors OnUpdateEditUndo for the drawing's history, with no case for the text editor, as
// OnEditRedo closes it anyway.
void CEditCommands::OnUpdateEditRedo(CCmdUI* ui)
{
    const CUndoHistory& history = m_editor.UndoHistory();
    const int position = history.GetUndoPosition();
    // Redo looks at the level at the position itself, and the last level never counts. With 5
    // levels, position 3 names level 3, while position 4 fails the test 4 < 4 and the item is
    // greyed.
    const int at = position >= 0 && position < history.GetUndoCount() - 1 ? history.ActionOfLevel(position) : 0;
    if (at < 1 || m_editor.ModeTool() == kModeToolFillet) {
        // Nothing to redo: the bare word, greyed.
        ui->SetText(LoadQString(kRedoPrefixString).trimmed() + kRedoShortcut);
        ui->Enable(false);
        return;
    }
    // As for Undo, the reselect text stands without a prefix.
    if (at == kUndoReselect)
        ui->SetText(LoadQString(UINT(at)) + kRedoShortcut);
    else
        ui->SetText(LoadQString(kRedoPrefixString) + LoadQString(UINT(at)) + kRedoShortcut);
    ui->Enable(true);
}
