// The drawing view as its groups of commands see it (commands/ViewEditor.h):
// each request goes to the view's part that answers it.

#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"
#include "view/commands/ViewEditor.h"

#include "document/SolvaneDoc.h"
#include "undo/UndoHistory.h"

#include <QLabel>

// Carries what the command groups ask of an IViewEditor over to one CSolvaneView, either to the
// view itself or to its m_impl. It holds no state but a reference to that view, so answers come
// from the view as it is at the moment of the call, and a change made through one method shows at
// once through the others. As a nested class it may reach the view's private members, which spares
// the command groups that access. MakeEditor creates it and hands it out as the interface.
class CSolvaneView::CEditing final : public IViewEditor {
public:
    explicit CEditing(CSolvaneView& view) : m_view(view) {}

    // ---- the drawing
    CSolvaneDoc* Document() override { return m_view.m_pDocument; }
    // Can be null: ScaleSelection and the linking methods test the layer before using it, and
    // callers here need the same test.
    CLayer* ActiveLayer() override { return m_view.m_impl->GetActiveLayer(); }
    IViewSettings* Settings() override { return m_view.m_pSettings; }
    // Services, Window and CommandTarget return the same view object, seen through three of its
    // base types.
    IToolViewServices& Services() override { return m_view; }
    QWidget* Window() override { return &m_view; }
    CCmdTarget& CommandTarget() override { return m_view; }
    void InvalidateAll() override { m_view.Invalidate(); }
    void UpdateWindow() override { m_view.UpdateWindow(); }
    void InvalidateEditorPixels(const RECT& page) override { m_view.InvalidateEditorPixels(page); }

    // ---- the selection
    CViewSelection& Selection() override { return m_view.m_selection; }
    CSelectionOperations& Selecting() override { return *m_view.m_selecting; }
    CClipboardOperations& Clipboard() override { return *m_view.m_clipboard; }
    CAttributeOperations& Attributes() override { return *m_view.m_attributes; }
    // The order is front first. Code that puts copies in front of everything walks the list
    // backwards, as DuplicateSelectionLinear does, so that the copies keep their originals'
    // stacking.
    void GetSortedSelection(std::vector<CVQShape*>& out, bool skipLocked) override
    {
        m_view.m_impl->GetSortedSelection(out, skipLocked);
    }
    void ApplyFillAttributes(const FillModel& fill, bool parallel) override
    {
        m_view.m_impl->ApplyFillAttributes(fill, parallel);
    }
    void ShowOpacityBar(int target) override { m_view.m_impl->ShowOpacityBar(target); }
    void GetCurrentTextParams(TextParams& out, int mask) override { m_view.GetCurrentTextParams(out, mask); }

    // ---- undo
    CUndoHistory& UndoHistory() override { return *m_view.m_undo; }
    // Comes before the first change, as in ApplyDimEndmarkChoice, so that the step holds the
    // drawing as it was.
    void PushUndo(int actionStringId, CMemFile* snapshot) override { m_view.PushUndo(actionStringId, snapshot); }
    void UndoAction() override { m_view.UndoAction(); }
    void RedoAction() override { m_view.RedoAction(); }
    void BeginPendingUndo() override { m_view.BeginPendingUndo(); }
    void CommitPendingUndo(int actionStringId) override { m_view.CommitPendingUndo(actionStringId); }
    void DiscardPendingUndo(bool restore) override { m_view.DiscardPendingUndo(restore); }

    // ---- the viewport
    CViewport& Viewport() override { return m_view.m_viewport; }
    void ScrollTo(int x, int y) override { m_view.ScrollTo(x, y); }
    void ZoomKeepingCentre(double factor, int levelStep) override { m_view.ZoomKeepingCentre(factor, levelStep); }
    bool TrackZoomInBox(POINT client, int steps) override { return m_view.TrackZoomInBox(client, steps); }
    QPoint ZoomMenuPoint() override
    {
        // The zoom field starts out null in Impl, so it must have been made before a menu asks for
        // its place.
        const QWidget* field = m_view.m_impl->m_pZoomField;
        // QRect's right edge is left + width - 1: a field 60 wide gives (59, 0), which is then
        // turned into screen coordinates.
        return field->mapToGlobal(field->rect().topRight());
    }
    void ShowTitle() override { m_view.m_pTitleField->setText(m_view.m_pDocument->GetTitle()); }
    void SetGridForLayer(int gridIndex) override { m_view.SetGridForLayer(gridIndex); }
    void SnapToGrid(LongPoint& point) override { m_view.SnapToGrid(point); }

    // ---- the tools, their modes and the Resize palette
    UINT CurrentTool() const override { return m_view.m_currentTool; }
    UINT ModeTool() const override { return m_view.m_modeTool; }
    void BeginToolChange(bool endEditing) override { m_view.m_impl->BeginToolChange(endEditing); }
    // Only stores the id. Ending the text editing and the mode tool is BeginToolChange's work, so
    // that call goes first and EndToolChange last.
    void SetCurrentTool(UINT toolId) override { m_view.m_currentTool = toolId; }
    void EndToolChange() override { m_view.m_impl->EndToolChange(); }
    void ForgetDatumEditShape() override { m_view.m_impl->ForgetDatumEditShape(); }
    void SelectArrowTool() override { m_view.SelectArrowTool(); }
    void BeginModeTool(UINT toolId, UINT hintId, PointSnapMode::Value snapMode) override
    {
        m_view.BeginModeTool(toolId, hintId, snapMode);
    }
    void EndModeTool() override { m_view.EndModeTool(); }
    bool IsToolAvailable(UINT toolId) override { return m_view.IsToolAvailable(toolId); }
    CMistakeCounter& Mistakes() override { return m_view.m_mistakes; }
    void RunCommand(UINT id) override { m_view.m_impl->RunCommand(id); }
    // Goes through the view's command routing rather than straight to Impl::RunCommand; the caller
    // is not told whether anything handled it.
    void SendCommand(UINT id) override { m_view.OnCmdMsg(id, Code::Command, nullptr); }
    void ResetDuplicateOffset() override { m_view.ResetDuplicateOffset(); }
    LongPoint DuplicateOffset() const override { return m_view.m_duplicateOffset; }
    void KeepDuplicateOffset(const LongPoint& offset) override
    {
        m_view.m_duplicateOffset = offset;
        // The offset alone cannot tell that it was set, since {0, 0} is a possible value too; the
        // two are therefore written together.
        m_view.m_impl->m_duplicateOffsetSet = 1;
    }
    LongPoint CursorPoint() const override { return m_view.m_cursorPoint; }
    bool GetMirrorCopySetting() const override { return m_view.m_impl->GetMirrorCopySetting(); }
    // On false the step is already discarded and the user told, so the caller has nothing left to
    // commit.
    bool CommitExtend(CPendingUndoScope& pending, const LongRect& before) override
    {
        return m_view.m_impl->CommitExtend(pending, before);
    }
    void ApplyFillet(int candidate) override { m_view.m_impl->ApplyFillet(candidate); }
    bool ChooseAttributeParts(AttributeSet& set, bool applyMode) override
    {
        return m_view.m_impl->ChooseAttributeParts(set, applyMode);
    }
    void ApplyAttributeSet(CVQShape* shape, const AttributeSet& set) override
    {
        m_view.m_impl->ApplyAttributeSet(shape, set);
    }
    int DimChainType() const override { return m_view.m_dimChainType; }
    CFilletContext& FilletContext() override { return m_view.m_impl->m_filletContext; }
    bool ExtendsToReference() const override { return m_view.m_bExtendToReference; }
    void SetExtendToReference(bool reference) override { m_view.m_bExtendToReference = reference; }
    CVQShape* ResizeShape() override { return m_view.m_pResizeShape; }
    void ChooseResizeShape() override { m_view.m_impl->ChooseResizeShape(); }
    // Needed before the palette's object is deleted or replaced, or the pointer would outlive it;
    // ScaleSelection clears it for a replaced circle for that reason.
    void ClearResizeShape() override { m_view.m_pResizeShape = nullptr; }
    const ResizeInfo& ResizeRecord() const override { return m_view.m_resizeInfo; }
    void KeepMeasuredSize(const ResizeInfo& now) override
    {
        // Slots 0 and 1 alone are taken over: slot 2 holds the edited point, which a new
        // measurement must not overwrite.
        m_view.m_resizeInfo.m_slots[0] = now.m_slots[0];
        m_view.m_resizeInfo.m_slots[1] = now.m_slots[1];
    }
    // -1 means that no point is being edited; the sizes in slots 0 and 1 stay.
    void ForgetEditedPoint() override { m_view.m_resizeInfo.m_slots[2].integer = -1; }
    int PickedPoint() const override { return m_view.m_pickedPoint; }
    bool IsRelativeMode() const override { return m_view.m_relativeMode != 0; }
    void SetRelativeMode(bool relative) override { m_view.m_relativeMode = relative ? 1 : 0; }
    bool FindActiveLayerLink(CVQShape* shape, int vertex, CVQShape*& partner) override
    {
        return m_view.m_impl->FindActiveLayerLink(shape, vertex, partner);
    }

    // ---- in-place text editing
    bool IsEditingText() const override { return m_view.m_bEditing; }
    // Returned whether or not an edit is running, so ask IsEditingText first.
    CInplaceEdit& InplaceEdit() override { return m_view.m_edit; }
    void EndTextEdit() override { m_view.EndTextEdit(); }

private:
    // Not owned: the view must outlive this object.
    CSolvaneView& m_view;
};

std::unique_ptr<IViewEditor> CSolvaneView::MakeEditor(CSolvaneView& view)
{
    return std::make_unique<CEditing>(view);
}
