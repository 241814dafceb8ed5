#pragma once
// What a group of the drawing view's commands may ask of the view: the
// drawing and its active layer, the selection and what acts on it, the
// undo history, the viewport, and the tools with the modes and in-place
// text editing they run. The view implements it; the command groups see
// nothing else of the view.

#include "kernel/FixedMath.h"
#include "kernel/LongRect.h"
#include "model/PointSnap.h"
#include "platform/Win32.h"

#include <QPoint>

#include <vector>

class AttributeSet;
class CAttributeOperations;
class CClipboardOperations;
class CCmdTarget;
class CFilletContext;
class CInplaceEdit;
class CLayer;
class CMemFile;
class CMistakeCounter;
class CPendingUndoScope;
class CSelectionOperations;
class CSolvaneDoc;
class CUndoHistory;
class CVQShape;
class CViewport;
class CViewSelection;
class FillModel;
class IToolViewServices;
class IViewSettings;
class QWidget;
class TextParams;
struct ResizeInfo;

class IViewEditor {
public:
    virtual ~IViewEditor() = default;

    // ---- the drawing
    // The drawing the view shows; null for a view without one.
    virtual CSolvaneDoc* Document() = 0;
    // The drawing's active layer; null when it has none.
    virtual CLayer* ActiveLayer() = 0;
    // The program's settings; null for a view on its own.
    virtual IViewSettings* Settings() = 0;
    // The view as the objects and the tools see it: repainting an object,
    // snapping, the scroll origin and the drawing area, adding and deleting.
    virtual IToolViewServices& Services() = 0;
    // The view's window: the parent of the commands' dialogs and menus.
    virtual QWidget* Window() = 0;
    // The head of the view's command route, for menus whose items run on
    // this view.
    virtual CCmdTarget& CommandTarget() = 0;
    // The whole window is drawn again at the next paint.
    virtual void InvalidateAll() = 0;
    // What is out of date in the window is drawn now.
    virtual void UpdateWindow() = 0;
    // Repaints the page pixels of the in-place text editor.
    virtual void InvalidateEditorPixels(const RECT& page) = 0;

    // ---- the selection
    virtual CViewSelection& Selection() = 0;
    virtual CSelectionOperations& Selecting() = 0;
    virtual CClipboardOperations& Clipboard() = 0;
    virtual CAttributeOperations& Attributes() = 0;
    // The selected objects in stacking order, front first, without locked
    // ones on request.
    virtual void GetSortedSelection(std::vector<CVQShape*>& out, bool skipLocked) = 0;
    // The fill's paint into the unlocked selected objects (parallel: their
    // band fill), or into the drawing's current fill; records its undo step.
    virtual void ApplyFillAttributes(const FillModel& fill, bool parallel) = 0;
    // The opacity slider for the target (CTransparencyBar), set to the
    // shown percentage and shown beside the cursor.
    virtual void ShowOpacityBar(int target) = 0;

    // The text settings the Text commands show and change: the editor's,
    // the one unlocked selected object's or the drawing's.
    virtual void GetCurrentTextParams(TextParams& out, int mask) = 0;

    // ---- undo
    virtual CUndoHistory& UndoHistory() = 0;
    // Records an action (CUndoHistory::PushUndo).
    virtual void PushUndo(int actionStringId, CMemFile* snapshot = nullptr) = 0;
    virtual void UndoAction() = 0;
    virtual void RedoAction() = 0;
    virtual void BeginPendingUndo() = 0;
    virtual void CommitPendingUndo(int actionStringId) = 0;
    virtual void DiscardPendingUndo(bool restore) = 0;

    // ---- the viewport
    virtual CViewport& Viewport() = 0;
    virtual void ScrollTo(int x, int y) = 0;
    virtual void ZoomKeepingCentre(double factor, int levelStep) = 0;
    // The box of Zoom In follows the pointer until a click zooms onto it.
    virtual bool TrackZoomInBox(POINT client, int steps) = 0;
    // The point where the zoom field's menu opens, in screen pixels.
    virtual QPoint ZoomMenuPoint() = 0;
    // The title field shows the drawing's title again.
    virtual void ShowTitle() = 0;
    // The grid of the active layer's grid choice.
    virtual void SetGridForLayer(int gridIndex) = 0;
    virtual void SnapToGrid(LongPoint& point) = 0;

    // ---- the tools, their modes and the Resize palette
    virtual UINT CurrentTool() const = 0;
    virtual UINT ModeTool() const = 0;
    // Chooses the tool as a tool command does: hint and guides hidden,
    // editing and the mode ended; the tool with its snap mode and hint.
    virtual void BeginToolChange(bool endEditing) = 0;
    virtual void SetCurrentTool(UINT toolId) = 0;
    virtual void EndToolChange() = 0;
    // Forgets the object the datum tool had picked.
    virtual void ForgetDatumEditShape() = 0;
    virtual void SelectArrowTool() = 0;
    virtual void BeginModeTool(UINT toolId, UINT hintId, PointSnapMode::Value snapMode) = 0;
    virtual void EndModeTool() = 0;
    virtual bool IsToolAvailable(UINT toolId) = 0;
    virtual CMistakeCounter& Mistakes() = 0;
    // Sends a command along the program's command route (the view's own
    // route when it has no program).
    virtual void RunCommand(UINT id) = 0;
    // Runs a command of the view's own route: its map, then its groups.
    virtual void SendCommand(UINT id) = 0;
    // The Duplicate offset: as the grid sets it, or kept (a drag of the
    // copies made adds its movement to it).
    virtual void ResetDuplicateOffset() = 0;
    virtual LongPoint DuplicateOffset() const = 0;
    virtual void KeepDuplicateOffset(const LongPoint& offset) = 0;
    // The snapped drawing point of the cursor, as last tracked.
    virtual LongPoint CursorPoint() const = 0;
    // Whether Mirror makes copies (the program's setting; off without one).
    virtual bool GetMirrorCopySetting() const = 0;
    // Extends lines in the pending step: the linked objects follow and the
    // pages grow; false, the step discarded with its message, when a tied
    // object is locked or the drawing cannot grow.
    virtual bool CommitExtend(CPendingUndoScope& pending, const LongRect& before) = 0;
    // Applies a fillet candidate of the fillet context.
    virtual void ApplyFillet(int candidate) = 0;
    // The Attribute Options dialog on the set: which parts Apply Attributes
    // applies (applyMode: opened to apply them at once). False on Cancel.
    virtual bool ChooseAttributeParts(AttributeSet& set, bool applyMode) = 0;
    // Applies the enabled parts of the set to one object.
    virtual void ApplyAttributeSet(CVQShape* shape, const AttributeSet& set) = 0;
    // How linear dimensions follow each other: 0 Single, 1 Chained, 2
    // Baseline.
    virtual int DimChainType() const = 0;
    // The fillet's context (its candidates show in the view).
    virtual CFilletContext& FilletContext() = 0;
    // Whether the next Extend click goes to a drawn reference line rather
    // than to an existing line.
    virtual bool ExtendsToReference() const = 0;
    virtual void SetExtendToReference(bool reference) = 0;
    // The Resize palette: its object, chosen afresh when asked; the values
    // it shows and applies; the point it edits; absolute or relative values.
    virtual CVQShape* ResizeShape() = 0;
    virtual void ChooseResizeShape() = 0;
    virtual void ClearResizeShape() = 0;
    virtual const ResizeInfo& ResizeRecord() const = 0;
    // Takes the size values (not the position) the object has now into the
    // record, for an object whose size is measured and not typed.
    virtual void KeepMeasuredSize(const ResizeInfo& now) = 0;
    // The point edited is applied: the next edit picks a point afresh.
    virtual void ForgetEditedPoint() = 0;
    virtual int PickedPoint() const = 0;
    virtual bool IsRelativeMode() const = 0;
    virtual void SetRelativeMode(bool relative) = 0;
    virtual bool FindActiveLayerLink(CVQShape* shape, int vertex, CVQShape*& partner) = 0;

    // ---- in-place text editing
    virtual bool IsEditingText() const = 0;
    virtual CInplaceEdit& InplaceEdit() = 0;
    virtual void EndTextEdit() = 0;
};
