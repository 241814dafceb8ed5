#pragma once
// The drawing view: the window in a drawing's frame that shows one drawing
// and takes the user's input on it. Several views may show the same
// drawing; the zoom belongs to the drawing and is shared by all of them.
//
// The view scrolls itself with two scroll bars of its own and keeps a
// margin of 50 pixels round the drawing; a drawing narrower than the window
// is centred. With rulers shown, an 18-pixel ruler band runs along the top
// and left. Coordinate frames:
//   drawing coordinates  16.16 points, y downward, origin at the drawing's corner;
//   zoomed pixels        drawing coordinates at the drawing's zoom: the
//                        drawing covers 0 .. W and 0 .. H (the scroll extent);
//   page pixels          zoomed pixels plus the ruler band r (18 or 0) on both
//                        axes: what the view's mapper gives, and what painting uses;
//   client pixels        page pixels minus the scroll origin O.
//
// The view paints into its back buffer (BackBufferWnd.h): background and
// shadow, rulers, layer buttons, grid and page breaks, the layers from the
// bottom one up and the selection handles, only where the picture is out of
// date. Everything that wants an object repainted asks through
// InvalidateShape.
//
// The view meets commands first on their route, before its document.

#include "ids/CommandIds.h"
#include "kernel/FixedMath.h"
#include "kernel/LongRect.h"
#include "kernel/ScalePair.h"
#include "model/PointSnap.h"
#include "model/ResizeInfo.h"
#include "platform/BackBufferWnd.h"
#include "platform/CmdTarget.h"
#include "platform/Dib.h"
#include "platform/DispatchGuard.h"
#include "platform/File.h"
#include "platform/TrackSource.h"
#include "platform/View.h"
#include "render/DocMapper.h"
#include "tools/Sketcher.h"
#include "tools/ToolSketchers.h"
#include "tools/ToolViewServices.h"
#include "undo/UndoHost.h"
#include "view/InplaceEdit.h"
#include "view/MistakeCounter.h"
#include "view/ViewControls.h"
#include "view/ViewSelection.h"
#include "view/Viewport.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CArrangeCommands;
class CAttributeCommands;
class CAttributeOperations;
class CClipboardOperations;
class CDC;
class CDataCommands;
class CDimensionCommands;
class CEdge;
class CEditCommands;
class CFillWnd;
class CLayer;
class CLineStyleWnd;
class CLinkVertexList;
class COutputCommands;
class CPendingUndoScope;
class CRgn;
class CRulerMetrics;
class CSavedViewCommands;
class CSelectionOnlyRepaint;
class CSelectionOperations;
class CSizeFieldCommands;
class CSolvaneDoc;
class CTextCommands;
class CToolCommands;
class CTransformCommands;
class CTransparencyBar;
class CUndoHistory;
class CVQAssocDim;
class CViewCommands;
class CViewOptionCommands;
class CZoomCommands;
class IViewSettings;
class IViewEditor;
class QMimeData;
struct CircularDupParams;
struct TrackRotation;
class AttributeSet;
class FillModel;
class TextParams;
class CVQShape;
struct SelectSpecialCriteria;
class IRotateSelectionServices;
class IShapeSelectedNotify;
struct PrintJob;
class PenModel;
class QContextMenuEvent;
class QInputMethodEvent;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QScrollBar;
class QWidget;

class CSolvaneView : public CBackBufferWnd,
                     public CCmdTarget,
                     public CView,
                     public IToolViewServices,
                     public CDispatchParticipant,
                     public ViewControls,
                     private IUndoHost {
public:
    // The column of the layer buttons above the vertical scroll bar.
    static constexpr int kLayerButtonsHeight = 57;

    // Scroll requests (low byte horizontal, high byte vertical; 0xFF none).
    static constexpr UINT SB_LINEUP = 0;
    static constexpr UINT SB_LINEDOWN = 1;
    static constexpr UINT SB_PAGEUP = 2;
    static constexpr UINT SB_PAGEDOWN = 3;
    static constexpr UINT SB_THUMBPOSITION = 4;
    static constexpr UINT SB_THUMBTRACK = 5;
    static constexpr UINT SB_TOP = 6;
    static constexpr UINT SB_BOTTOM = 7;
    static constexpr UINT SB_ENDSCROLL = 8;
    // The vertical request of the wheel: a move by the given amount.
    static constexpr UINT kScrollRelative = 16;

    // settings: what the view asks of the program (see IViewSettings); null
    // for a view on its own.
    explicit CSolvaneView(CSolvaneDoc* document, QWidget* parent = nullptr, IViewSettings* settings = nullptr);
    ~CSolvaneView() override;

    CSolvaneDoc* GetDocument() const { return m_pDocument; }
    IViewSettings* GetSettings() const { return m_pSettings; }
    // Hands in the program's settings after creation (a view made before
    // the program, as in tests).
    void SetSettings(IViewSettings* settings) { m_pSettings = settings; }
    // The view as the objects and the tools see it (their interfaces'
    // members are the view's private affair).
    IToolViewServices& Services() { return *this; }
    // The view as its groups of commands see it (commands/ViewEditor.h):
    // the tools and their modes, the Resize palette's record, the Duplicate
    // offset, the undo history and in-place text editing. Whoever acts on
    // the view the way a command does uses it too.
    IViewEditor& Editor() { return *m_editor; }

    // ---- life cycle
    // Binds the mapper, sizes the scroll range, sets the grid of the active
    // layer, shows the zoom and the title, centres a new drawing when the
    // document defaults say so, and enables drawing.
    void OnInitialUpdate() override;
    // The document's news (UpdateHint).
    void OnUpdate(CView* sender, long hint, void* object) override;
    // Set once the initial update is done; before it the view paints only
    // its background.
    bool IsDrawingEnabled() const { return m_bDrawingEnabled; }

    // ---- grid
    // The grid step and origin of a grid choice of the active layer.
    void SetGridForLayer(int gridIndex);
    const ScalePair& GetGridStep() const { return m_gridStep; }
    const LongPoint& GetGridOrigin() const { return m_gridOrigin; }
    // A point of an object of the active layer near the point (within 4
    // pixels before and 5 after on both axes); false when none.
    bool SnapToObjectPoint(LongPoint& point);
    // Mode 1 the centre of the extents round the point (the nearest), 2 the
    // nearer end of an edge at the point, 3 the middle of a straight or arc
    // edge at the point; false when nothing matched.
    bool SnapToObjectFeature(LongPoint& point, int mode);

    // ---- selection
    const std::vector<CVQShape*>& GetSelection() const { return m_selection.Items(); }
    // The operations on the selection (SelectionOperations.h) and the
    // exchange with the clipboard and drags (ClipboardOperations.h).
    // The operations of the attribute commands (AttributeOperations.h);
    // the rulers' and the zoom field's numbers (RulerMetrics.h).
    // Each stands without the view's header, so that the command groups
    // reach them without the view; the view's own parts, they see all of it.
    using CSelectionOperations = ::CSelectionOperations;
    using CClipboardOperations = ::CClipboardOperations;
    using CAttributeOperations = ::CAttributeOperations;
    using CRulerMetrics = ::CRulerMetrics;
    friend class ::CSelectionOperations;
    friend class ::CClipboardOperations;
    friend class ::CAttributeOperations;
    CSelectionOperations& Selecting() { return *m_selecting; }
    const CSelectionOperations& Selecting() const { return *m_selecting; }
    CClipboardOperations& Clipboard() { return *m_clipboard; }
    CAttributeOperations& Attributes() { return *m_attributes; }
    const CAttributeOperations& Attributes() const { return *m_attributes; }
    // The fill swatch and the line-style sample in the view's bottom row.
    CFillWnd* GetFillSwatch() const { return m_pFillSwatch; }
    CLineStyleWnd* GetLineStyleSample() const { return m_pLineStyleSample; }
    // The idle update: the line-style sample follows the selection's pen.
    void OnIdleUpdateCmdUI();

    // ---- coordinates and scrolling
    // Where the drawing lies in the window: the zoomed drawing size (the
    // scroll extent), the viewport, the scroll bars and their positions.
    const CViewport& Viewport() const { return m_viewport; }
    // Moves the scroll bars so that the scroll origin becomes (x, y), as far
    // as they go.
    void ScrollTo(int x, int y);
    // Moves the picture by (dx, dy) pixels.
    void ScrollViewBy(int dx, int dy);
    // A scroll request: code's low byte horizontal, high byte vertical.
    bool OnScroll(UINT code, int pos, bool doScroll);
    bool OnScrollBy(SIZE delta, bool doScroll);
    // One wheel step of delta (120 a notch): half of it, vertically.
    void OnMouseWheel(int delta);
    // The time the pacing of auto-scrolling and the tracking loops read.
    const TrackClock& Clock() const { return *m_pClock; }
    void SetClock(const TrackClock& clock) { m_pClock = &clock; }

    // ---- zoom
    void ZoomKeepingCentre(double factor, int levelStep);
    // Out a level at a time until the area (drawing coordinates) fits the
    // window, or the farthest zoom is reached; then scrolled so that the
    // area is in the middle of the window, as far as the scroll bars go.
    void ZoomToFit(const LongRect& area);
    // The same at a client point.
    bool ZoomInAt(const POINT& client, double factor, int levelStep);
    QString GetZoomFieldText() const;
    QString GetTitleFieldText() const;

    // Selections of more objects than this gather their handle squares
    // (HandleSquares.h); the benchmarks compare with each drawn alone.
    static std::size_t HandlesGatheredFrom() { return s_handlesGatheredFrom; }
    static void SetHandlesGatheredFrom(std::size_t count) { s_handlesGatheredFrom = count; }
    // A guard for repaints of the handles alone (SelectionOperations.h).
    using CSelectionOnlyRepaint = ::CSelectionOnlyRepaint;
    friend class ::CSelectionOnlyRepaint;

    // ---- IShapeViewServices
    CSolvaneDoc* GetDocument() override { return m_pDocument; }
    const QString& GetSizeLine(int line) const { return m_sizeLines[size_t(line & 3)]; }
    static void SetSizeReadoutQuery(std::function<bool()> query);
    // Moves the keyboard focus to the Resize palette (the Tab key while the
    // palette edits an object); the main window gives it.
    static void SetResizePaletteFocus(std::function<void()> focus);
    // Shows the view's current tool in the tool palette each time a tool
    // change ends (placing a symbol shows as Repeated Paste); the main window
    // gives it.
    static void SetToolPaletteShow(std::function<void(UINT toolId)> show);

    // ---- the Resize palette's fields (SolvaneViewSizeFields.cpp; their
    // update and commands: commands/SizeFieldCommands.h)
    // A value field (41183 to 41190) was left with this text: a text that
    // reads goes into the record, one that does not is ignored.
    void OnEditFieldKillFocus(UINT id, const QString& text);
    // The object the palette edits is chosen again at the next update.
    void ClearResizeShape() { m_pResizeShape = nullptr; }

    // ---- commands
    // A command goes to the view's own map first, then to its groups of
    // commands (commands/) in turn.
    bool OnCmdMsg(UINT id, Code code, CCmdUI* ui) override;
    // Whether the view, or one of its groups, has a handler for the command.
    static bool HandlesCommand(UINT id);

    // ---- presses and tools
    // Where a press with a tracking tool goes: the program's tools
    // (ToolSketchers.h) unless a test puts a recorder in their place.
    class ToolRunner {
    public:
        virtual ~ToolRunner() = default;
        virtual bool IsTool(UINT toolId) = 0;
        virtual bool Run(UINT toolId, CSolvaneView& view, const ToolTarget& target, POINT pressed, const RECT* clip,
                         int flags) = 0;
    };
    // Null puts the program's tools back.
    void SetToolRunner(ToolRunner* runner) { m_pToolRunner = runner; }
    // The mouse messages, in client pixels with the message's key flags.
    void OnLButtonDown(UINT flags, POINT client);
    void OnRButtonDown(UINT flags, POINT client);
    void OnMouseMove(UINT flags, POINT client);
    void OnMouseLeave();

    // How linear dimensions follow each other: 0 Single, 1 Chained, 2
    // Baseline (the dimension palette's list); a change ends a chain.
    void OnDimChainTypeSelected(int type);
    // Whether a chain keeps its linear dimension tool for the next press.
    bool HasChainTool() const { return m_pChainTool != nullptr; }
    // The tool current in the view (a tool command's id); a mode tool,
    // while one runs, takes the presses in its place (Editor()).
    UINT CurrentTool() const { return m_currentTool; }
    // The pick-an-object mode: the next press on an object of the active
    // layer tells the receiver which one and ends the mode; a press beside
    // every object leaves the mode on. The receiver's window, when given,
    // guards it: once that window is gone the receiver is told nothing.
    void BeginPickShape(IShapeSelectedNotify* notify, QObject* receiverWindow = nullptr);
    // Ends in-place text editing, when it runs: the object takes the edited
    // text, or goes when it was emptied; a change is one undo step.
    void EndTextEdit();
    // The typed characters of a key or of the input method, in the system
    // code page, while editing (or starting to).
    void OnCharBytes(const std::string& bytes, bool repeat);
    CVQShape* GetEditedText() const { return m_pEditedText; }
    // Repaints pixels of the drawing's pixel plane (client plus scroll).
    void InvalidateEditorPixels(const RECT& page);

    // ---- cursors, guides and keys
    // The resource id of the cursor the current tool or mode shows
    // (IDC_NO for none); withKeys lets the held keys choose.
    UINT GetToolCursor(bool withKeys);
    // The cursor for a point of the client area (WM_SETCURSOR).
    bool OnSetCursor(POINT client);
    bool UsesCrossHairGuides();
    // The hint's picture: the tool's cursor with the text beside it.
    const QImage& GetCursorHintImage() const { return m_hintImage; }
    // The cursor and what goes with it as the view last set them: the
    // cursor shown (a resource id), the one a tracking tool asked for, the
    // hint's string id (0 for none), how many times the hint and the guides
    // are shown (shows less hides), where the guides cross in client pixels
    // ({-1, -1} before the first move), whether cursor feedback runs and
    // whether a handle of an object is being dragged.
    struct CursorReadout {
        UINT shownCursor = 0;
        UINT trackingCursor = 0;
        UINT hintId = 0;
        int hintShowCount = 0;
        int guideShowCount = 0;
        POINT guidePosition{-1, -1};
        bool feedbackOn = false;
        bool handleDragActive = false;
    };
    CursorReadout GetCursorReadout() const
    {
        return CursorReadout{m_shownCursor,    m_trackingCursor, m_cursorHintId,    m_hintShowCount,
                             m_guideShowCount, m_guidePosition,  m_bCursorFeedback, m_handleDragActive != 0};
    }
    // The keyboard, as virtual keys with the message's repeat flag.
    void OnKeyDown(UINT key, bool repeat);
    void OnSysKeyDown(UINT key, bool repeat);
    void OnSysKeyUp(UINT key);
    // A grid of its own, as a layer's grid choice would set it.
    void SetGrid(const ScalePair& step, const LongPoint& origin)
    {
        m_gridStep = step;
        m_gridOrigin = origin;
    }

    // Runs a change of the drawing as one undo step named by the string
    // id. change answers 1 when done (the step is kept), 0 when it changed
    // nothing, -1 when it failed midway (the drawing goes back to how it
    // was before).
    bool ChangeAsOneStep(int actionStringId, const std::function<int()>& change);
    // The drawing point of a window pixel of the view, the grid snap
    // applied when asked.
    LongPoint ClientToDrawing(POINT client, bool snap);




    // ---- undo and redo
    // The history belongs to this view (undo/UndoHistory.h): the operations
    // and windows that record or step do so on it.
    CUndoHistory& UndoHistory() const { return *m_undo; }

private:
    // ---- what the objects and the tools reach through their interfaces
    // (IShapeViewServices, IToolViewServices); outside the view, Services().
    // What each does here is told at its definition.
    bool SnapValueToGrid(Fixed& value) override;
    void SnapLengthToGrid(const LongPoint& from, LongPoint& to) override;
    bool IsInDrawing(const LongPoint& point) override;
    bool ClampToDrawing(LongPoint& point) override;
    void SnapPoint(LongPoint& point, bool keySnap) override;
    CLinkVertexList* GetActiveLinkList() override;
    void LinkDimensionToEdge(CVQAssocDim* dim, int dimPoint, const CEdge* edge, bool otherEnd) override;
    void LinkDimensionToShape(CVQShape* shape, CVQAssocDim* dim) override;
    void LinkVerticesAt(POINT page, bool link, bool beep) override;
    POINT GetRulerOffset() override;
    POINT GetViewportSize() override;
    POINT GetScrollOrigin(bool withMargin) override;
    RECT GetDrawingAreaRect() override;
    SIZE GetClientSize() override;
    bool AutoScroll(int x, int y, bool redraw) override;
    void InvalidateShape(CVQShape* shape, bool thick) override;
    CMapper& GetMapper() override { return m_viewport.Mapper(); }
    std::unique_ptr<CDC> GetClientDC() override;
    void SelectShape(CVQShape* shape, bool extend, bool withoutLabel) override;
    bool DeselectShape(CVQShape* shape, bool withLabel) override;
    ScalePair GetActiveLayerScale() override;
    const CDimUnit& GetDimUnit() override;
    DrawingTables* GetDrawingTables() override;
    std::optional<bool> GetEnglishUnits() override;
    bool GetGridSpacing(int choice, ScalePair& out) override;
    const TextParams& GetCurrentTextParams() override;
    void AddShape(CVQShape* shape) override;
    void DeleteShape(CVQShape* shape) override;
    std::unique_ptr<CDC> GetFeedbackDC() override;
    void FlushFeedback() override;
    void SetSizeField(int line, int labelKind, Fixed value) override;
    void ClearSizeFields() override;
    bool IsSizeReadoutVisible() override;
    void SetHandleTracking(bool tracking) override { m_handleDragActive = tracking ? 1 : 0; }
    void SetTrackingCursor(UINT cursorId) override;
    void ShowCursorHint(bool show) override;
    void ShowCursorHintNoLock(bool show) override;
    void SetCursorHint(UINT stringId) override;
    void ShowCursorGuides(bool show, bool both) override;
    void UpdateCursorFeedback(const POINT& client, bool checkWindow) override;
    void EndCursorFeedback(bool restoreArrow) override;
    PointSnapMode::Value GetPointSnapMode() override { return m_pointSnapMode; }
    void SetPointSnapMode(PointSnapMode::Value mode) override { m_pointSnapMode = mode; }
    void RecordUndoStep(int actionStringId) override { PushUndo(actionStringId, nullptr); }
    void RunIdleWork() override;
    bool ClickStartsLines() override;
    bool LinksNewDimensions() override;
    void BeginTextEdit(CVQShape* text) override;

protected:
    static const CCommandMap& CommandMap();
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }
    // The mouse for a tracking loop: while the source lives, the view's
    // picture is only shown, not rendered, but where the loop asks. A view
    // whose mouse a test scripts puts its own in place.
    std::unique_ptr<TrackSource> CaptureMouse() override;
    void OnPaint(CDC& dc) override;
    // The drawing's picture (background, rulers, grid, layers) and what is
    // drawn over it (handles, the edited text, marks of the tools).
    void OnPaintPicture(CDC& dc) override;
    void OnPaintOverlay(CDC& dc) override;
    // The event handlers below run their work guarded (DispatchGuard.h): an
    // exception stops inside them, before it would cross the toolkit's own
    // frames, which are not built to be unwound.
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab is a character of an edited text, not a move of the focus.
    bool focusNextPrevChild(bool next) override { return m_bEditing ? false : CBackBufferWnd::focusNextPrevChild(next); }
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // The window system's menu request: the right button's menu opens at the
    // press, and the Menu key stands for Alt, so the request opens nothing
    // (the drawing window's frame would show its system menu).
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The editor's, the one unlocked selected object's or the drawing's.
    void GetCurrentTextParams(TextParams& out, int mask);
    // The Show Size palette's four text fields show the four lines.
    void OnUpdateSizeFieldPane(CCmdUI* ui);
    // What the history needs of this view (IUndoHost).
    CView* UndoSender() override { return this; }
    CDocument* UndoOwnerDocument() const override;
    const std::vector<CVQShape*>& SelectedShapes() const override;
    std::size_t SelectedCount() const override;
    void ClearSelection() override;
    void AssignSelection(std::vector<CVQShape*> shapes) override;
    void RemoveFromSelection(const std::function<bool(const CVQShape*)>& drop) override;
    void ForgetReplacedObjects() override;
    void RepaintWindow() override;

    void CreateChildControls();

    // ---- the history's entries as the view's own parts call them
    // (undo/UndoHistory.h)
    // Records an action (CUndoHistory::PushUndo).
    void PushUndo(int actionStringId, CMemFile* snapshot = nullptr);
    void UndoAction();
    void RedoAction();
    // The snapshot of an operation that may be cancelled or change nothing
    // (CUndoHistory::BeginPendingUndo).
    void BeginPendingUndo();
    void CommitPendingUndo(int actionStringId);
    void DiscardPendingUndo(bool restore);
    bool HasPendingUndo() const;
    int GetUndoCount() const;
    int GetUndoPosition() const;
    // A command or an event that failed is put back by the history
    // (CDispatchParticipant).
    void BeginDispatch() noexcept override;
    void EndDispatch(bool failed) noexcept override;

    // ---- what the view's groups of commands reach through Editor()
    // The grid point nearest to the point, the grid passing through the
    // drawing origin.
    void SnapToGrid(LongPoint& point) const;
    // The Duplicate offset as the grid sets it.
    void ResetDuplicateOffset();
    // The box of Zoom In 4X (steps 2) or 2X (steps 1) follows the pointer
    // from the client point until a click zooms onto it; false when
    // cancelled or already at the largest zoom.
    bool TrackZoomInBox(POINT client, int steps);
    // The arrow tool becomes current (after a cancelled tool, a right click).
    void SelectArrowTool();
    // A temporary tool that takes the next presses, with its hint and
    // snapping; ending it puts back the hint and snapping of before.
    void BeginModeTool(UINT toolId, UINT hintId, PointSnapMode::Value snapMode);
    void EndModeTool();
    // Whether the tool command is available: the view's own tools and those
    // with a tracking tool in this build.
    bool IsToolAvailable(UINT toolId);

    static std::size_t s_handlesGatheredFrom;

    // ---- the tools' and the editor's state the view's parts share
    UINT m_currentTool = kToolArrow;
    // A temporary tool that takes the next presses; 0 for none.
    UINT m_modeTool = 0;
    bool m_bExtendToReference = false;
    // The snapped drawing point of the cursor, as last tracked.
    LongPoint m_cursorPoint{0, 0};
    POINT m_guidePosition{-1, -1};
    BYTE m_relativeMode = 0;
    // The object the Resize palette shows; not owned.
    CVQShape* m_pResizeShape = nullptr;
    int m_pickedPoint = -1;
    // The values the Resize palette shows and takes for the resize shape.
    ResizeInfo m_resizeInfo;
    UINT m_cursorHintId = 0;
    // In-place text editing runs; the object edited is skipped by painting.
    bool m_bEditing = false;
    CVQShape* m_pEditedText = nullptr;
    CInplaceEdit m_edit;
    // 2 snap to objects and the grid, 1 objects only, 0 none.
    PointSnapMode::Value m_pointSnapMode = PointSnapMode::ObjectsOrGrid;
    BYTE m_handleDragActive = 0;
    // CSelectionOnlyRepaint's depth.
    int m_selectionOnlyRepaints = 0;

    CSolvaneDoc* m_pDocument;
    IViewSettings* m_pSettings = nullptr;
    // The view's own helpers and the state only its files touch
    // (SolvaneViewImpl.h).
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::unique_ptr<CSelectionOperations> m_selecting;
    std::unique_ptr<CClipboardOperations> m_clipboard;
    std::unique_ptr<CAttributeOperations> m_attributes;
    // Where the drawing lies in the window: the mapper, the scroll extent
    // and the scroll origin the bars hold.
    CViewport m_viewport;
    bool m_bDrawingEnabled = false;

    // Child controls, owned by the widget tree; the scroll bars are the
    // viewport's.
    CFillWnd* m_pFillSwatch = nullptr;
    CLineStyleWnd* m_pLineStyleSample = nullptr;
    CTransparencyBar* m_pOpacityBar = nullptr;   // a child window, made when first shown
    QLabel* m_pTitleField = nullptr;


    CViewSelection m_selection;
    ScalePair m_gridStep{0, 1};
    LongPoint m_gridOrigin{0, 0};
    LongPoint m_duplicateOffset{0, 0};

    std::array<QString, 4> m_sizeLines;
    UINT m_trackingCursor = 0;
    int m_hintShowCount = 0;
    int m_guideShowCount = 0;
    bool m_bCursorFeedback = false;
    const TrackClock* m_pClock = &SystemClock();

    ToolRunner* m_pToolRunner = nullptr;
    // The chain mode of linear dimensions, and the tool a chain continues
    // with while its mode tool is current.
    int m_dimChainType = 0;
    std::unique_ptr<CSketcher> m_pChainTool;
    CMistakeCounter m_mistakes{3};
    QImage m_hintImage;
    UINT m_shownCursor = 0;

    // The undo history of this view.
    std::unique_ptr<CUndoHistory> m_undo;

    // The view as its groups of commands see it (commands/ViewEditor.h).
    class CEditing;
    static std::unique_ptr<IViewEditor> MakeEditor(CSolvaneView& view);
    std::unique_ptr<IViewEditor> m_editor;

    // The groups of commands, in the order the route offers them a command.
    std::array<CViewCommands*, 13> CommandGroups() const;
    // The groups of commands (commands/): each acts on this view.
    std::unique_ptr<CEditCommands> m_editCommands;
    std::unique_ptr<CTransformCommands> m_transformCommands;
    std::unique_ptr<CArrangeCommands> m_arrangeCommands;
    std::unique_ptr<CAttributeCommands> m_attributeCommands;
    std::unique_ptr<CTextCommands> m_textCommands;
    std::unique_ptr<CZoomCommands> m_zoomCommands;
    std::unique_ptr<CViewOptionCommands> m_viewOptionCommands;
    std::unique_ptr<CDimensionCommands> m_dimensionCommands;
    std::unique_ptr<CDataCommands> m_dataCommands;
    std::unique_ptr<COutputCommands> m_outputCommands;
    std::unique_ptr<CSavedViewCommands> m_savedViewCommands;
    std::unique_ptr<CSizeFieldCommands> m_sizeFieldCommands;
    std::unique_ptr<CToolCommands> m_toolCommands;

    friend class CViewTrackSource;
};
