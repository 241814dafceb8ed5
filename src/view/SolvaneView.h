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
#include "model/FixedMath.h"
#include "model/LongRect.h"
#include "model/PointSnap.h"
#include "model/ResizeInfo.h"
#include "model/ScalePair.h"
#include "tools/ToolViewServices.h"
#include "platform/BackBufferWnd.h"
#include "platform/Bitmap.h"
#include "platform/CmdTarget.h"
#include "platform/Dib.h"
#include "platform/DispatchGuard.h"
#include "platform/File.h"
#include "platform/TrackSource.h"
#include "platform/View.h"
#include "render/DocMapper.h"
#include "tools/ChamferContext.h"
#include "tools/FilletContext.h"
#include "tools/Sketcher.h"
#include "tools/ToolSketchers.h"
#include "tools/TrimContext.h"
#include "undo/UndoHost.h"
#include "view/InplaceEdit.h"
#include "view/MistakeCounter.h"
#include "view/Viewport.h"
#include "view/ViewSelection.h"

#include <QByteArray>
#include <QPointer>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CArrangeCommands;
class CAttributeCommands;
class CDC;
class CDataCommands;
class CDimensionCommands;
class CEdge;
class CEditCommands;
class CFillWnd;
class CLayer;
class CLibraryItem;
class CLineStyleWnd;
class CLinkVertexList;
class COutputCommands;
class CPendingUndoScope;
class CRgn;
class CSavedViewCommands;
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
                     private IUndoHost {
public:
    // Control ids of the child windows.
    static constexpr UINT kVerticalScrollBarId = 8000;
    static constexpr UINT kHorizontalScrollBarId = 8001;
    static constexpr UINT kTitleFieldId = 8004;
    static constexpr UINT kZoomFieldId = 8005;
    static constexpr UINT kCornerBoxId = 8007;
    static constexpr UINT kFillSwatchId = 32998;
    static constexpr UINT kLineStyleSampleId = 32999;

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
    // The same with a step of its own, a half step away from zero.
    static void SnapValueToStep(Fixed& value, const ScalePair& step);
    // The grid point nearest to the point, the grid passing through the
    // drawing origin.
    void SnapToGrid(LongPoint& point) const;
    // A point of an object of the active layer near the point (within 4
    // pixels before and 5 after on both axes); false when none.
    bool SnapToObjectPoint(LongPoint& point);
    // Mode 1 the centre of the extents round the point (the nearest), 2 the
    // nearer end of an edge at the point, 3 the middle of a straight or arc
    // edge at the point; false when nothing matched.
    bool SnapToObjectFeature(LongPoint& point, int mode);
    // The Duplicate offset as the grid sets it.
    void ResetDuplicateOffset();
    const LongPoint& GetDuplicateOffset() const { return m_duplicateOffset; }

    // ---- links and the active layer
    // The box of Zoom In 4X (steps 2) or 2X (steps 1) follows the pointer
    // from the client point until a click zooms onto it; false when
    // cancelled or already at the largest zoom.
    bool TrackZoomInBox(POINT client, int steps);

    // ---- selection
    const std::vector<CVQShape*>& GetSelection() const { return m_selection.Items(); }
    bool IsShapeSelected(const CVQShape* shape) const;
    // Empties the selection without repainting.
    void ClearSelectionList() { m_selection.Clear(); }
    // The pen the line-style sample shows: the document's current pen, or
    // with a selection whose pens share their width, the last selected one's.
    const PenModel& GetSelectionPen() const;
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
    // The same at a client point.
    bool ZoomInAt(const POINT& client, double factor, int levelStep);
    // "1x", "4x", "-8x", "1.5x", "-1.3x".
    static QString ZoomFieldText(int level, double factor);
    struct ZoomMenuItem {
        UINT id;
        QString text;
        bool checked;
    };
    // The zoom field's popup: one item per level from -3 to the maximum.
    static std::vector<ZoomMenuItem> ZoomMenuItems(int level, double factor, int maxLevel);
    QString GetZoomFieldText() const;
    QString GetTitleFieldText() const;

    // ---- painting
    void InvalidateSelection();
    // The same area as InvalidateShape of each object: past a few dozen
    // objects one rectangle round them all, which is what the window keeps
    // for that many anyway, measured in one pass.
    void InvalidateShapes(const std::vector<CVQShape*>& shapes, bool thick);
    // While one lives, the view's repaints of objects are of what is drawn
    // over the drawing only (the handles): for a command that changes the
    // selection and nothing of the drawing, whose repaint then copies the
    // drawing's kept picture instead of drawing every object again.
    // Selections of more objects than this gather their handle squares
    // (HandleSquares.h); the benchmarks compare with each drawn alone.
    static std::size_t s_handlesGatheredFrom;
    class CSelectionOnlyRepaint {
    public:
        explicit CSelectionOnlyRepaint(CSolvaneView& view) : m_view(view) { ++m_view.m_selectionOnlyRepaints; }
        ~CSelectionOnlyRepaint() { --m_view.m_selectionOnlyRepaints; }
        CSelectionOnlyRepaint(const CSelectionOnlyRepaint&) = delete;
        CSelectionOnlyRepaint& operator=(const CSelectionOnlyRepaint&) = delete;

    private:
        CSolvaneView& m_view;
    };
    // The grid quantities at a major spacing: the spacing of the dots of
    // the major lines and of the subdivision rows (both before the rule
    // that places a spacing of 9 at 6).
    struct GridMetrics {
        int major = 0;
        int dots = 0;
        int subdivision = 0;
    };
    static GridMetrics ComputeGridMetrics(int resolution, int major);
    // The ruler's unit in pixels (in: the resolution code), label step, ticks
    // per unit and tick lengths at a magnification.
    static void GetRulerSteps(int& unit, int& labelStep, int& ticksPerUnit, int tickLength[10], double zoom,
                              bool english);
    // The decimals of scale ruler labels.
    static int RulerLabelPrecision(int unitCode, int scaleIndex, bool english);

    // ---- IShapeViewServices
    CSolvaneDoc* GetDocument() override { return m_pDocument; }
    const QString& GetSizeLine(int line) const { return m_sizeLines[size_t(line & 3)]; }
    static void SetSizeReadoutQuery(std::function<bool()> query);
    // Moves the keyboard focus to the Resize palette (the Tab key while the
    // palette edits an object); the main window gives it.
    static void SetResizePaletteFocus(std::function<void()> focus);

    // ---- the Resize palette's fields (SolvaneViewSizeFields.cpp; their
    // update and commands: commands/SizeFieldCommands.h)
    // A value field (41183 to 41190) was left with this text: a text that
    // reads goes into the record, one that does not is ignored.
    void OnEditFieldKillFocus(UINT id, const QString& text);
    // The object the palette edits is chosen again at the next update.
    void ClearResizeShape() { m_pResizeShape = nullptr; }
    CVQShape* GetResizeShape() const { return m_pResizeShape; }
    const ResizeInfo& GetResizeRecord() const { return m_resizeInfo; }
    // The fill opacity (0 to 255) of the unlocked selected objects, or of
    // the drawing's current fill when none takes it; with parallel the
    // fill of the parallel-line bands. recordUndo files the step first.
    void ApplyFillOpacity(int opacity, bool parallel, bool recordUndo);
    UINT GetTrackingCursor() const { return m_trackingCursor; }

    // ---- IToolViewServices
    int GetCursorHintShowCount() const { return m_hintShowCount; }
    int GetGuideShowCount() const { return m_guideShowCount; }

    // ---- commands
    static const CCommandMap& CommandMap();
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
    int GetDimChainType() const { return m_dimChainType; }
    void OnDimChainTypeSelected(int type);
    // Whether a chain keeps its linear dimension tool for the next press.
    bool HasChainTool() const { return m_pChainTool != nullptr; }
    void ApplyDimEndmarkChoice(int choice);
    // The arrow tool becomes current (after a cancelled tool, a right click).
    void SelectArrowTool();
    // A temporary tool that takes the next presses, with its hint and
    // snapping; ending it puts back the hint and snapping of before.
    void BeginModeTool(UINT toolId, UINT hintId, PointSnapMode::Value snapMode);
    void EndModeTool();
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
    bool IsEditingText() const { return m_bEditing; }
    CInplaceEdit& GetInplaceEdit() { return m_edit; }
    CVQShape* GetEditedText() const { return m_pEditedText; }
    // Repaints pixels of the drawing's pixel plane (client plus scroll).
    void InvalidateEditorPixels(const RECT& page);
    // Plain text of another program as a new text object at the paste
    // point; before is the drawing before, the undo step "Paste".
    bool PasteTextAt(const QString& plain, POINT at, std::unique_ptr<CMemFile> before);
    CMistakeCounter& GetMistakeCounter() { return m_mistakes; }
    // Whether the tool command is available: the view's own tools and those
    // with a tracking tool in this build.
    bool IsToolAvailable(UINT toolId);

    // ---- selection primitives
    // Selects the frontmost object of the active layer at a page-pixel
    // point (behind after, when given); true when one was found.
    bool SelectAt(int x, int y, bool extend, CVQShape* after);
    // Empties the selection, repainting each object.
    void DeselectAll();
    // Takes out of the selection the locked objects (flags 1) or the
    // dimension texts (flags 2).
    void PruneSelection(int flags);
    // Adds the objects of the active layer whose extents touch (touch) or
    // lie inside the rectangle.
    void SelectShapesInRect(const LongRect& rect, bool touch);
    // With inGroups also a member of a selected group.
    bool IsShapeSelected(const CVQShape* shape, bool inGroups) const;
    // False when the dimension is tied as a whole to an object that is
    // neither selected nor in a selected group.
    bool IsDimensionMovable(CVQShape* dimension);

    // The selected objects a press at the page pixel can meet, on a handle
    // or on the body, newest first: for a large selection known to lie in
    // the active layer, those the layer's index names within the hit
    // tests' reach of the point (true). False, out empty, where the whole
    // selection is to be walked.
    bool SelectedNear(POINT page, std::vector<CVQShape*>& out) const;
    // ---- symbols and library items
    // Keeps a symbol (a shape list) for the place-symbol tool, which the
    // view then takes: each press places a copy of it there (keeping its
    // drawing size with unscaled).
    void BeginPlaceSymbol(const QByteArray& shapeList, bool unscaled);
    // Moves the unlocked selected objects, newest first (only the newest
    // with onlyLast); a dimension tied to an unselected object stays.
    void MoveSelectionBy(const LongPoint& offset, bool onlyLast);
    // The objects linked to a moved object, or to the selection (with
    // wholeSelection all of it, else each object those before it), follow;
    // false when one of them is locked.
    bool PropagateShapeLinks(CVQShape* shape);
    bool PropagateSelectionLinks(bool wholeSelection);
    // The selected objects (with onlyLast the newest alone) drawn into a
    // picture at an opacity; rect gets its place in page pixels. With
    // within, the picture is only the part of the whole one inside that
    // rectangle of page pixels (the same pixels there), and only the objects
    // that reach into it are drawn, so that its cost follows what is shown
    // rather than the size of the selection.
    QImage RenderSelectionImage(RECT& rect, double opacity, int inflate, bool onlyLast = false,
                                const RECT* within = nullptr);
    // The page pixels of objects (where they are now) that show in the
    // drawing area once a drag has moved them by the shift in pixels.
    RECT DragShownRect(std::int64_t shiftX, std::int64_t shiftY);
    // The part of the selection a drag picture is drawn for: what shows,
    // with a quarter of its size round it, so that small movements need no
    // new one.
    static RECT DragPictureRect(const RECT& shown);
    // A library item made of the selection: its picture and a drawing of
    // copies of the selected objects on one layer like the active one.
    std::unique_ptr<CLibraryItem> MakeSelectionLibraryItem();
    // Whether the drag data is a library item this view takes: one of this
    // program's running drag (source is the drop's source widget), not out
    // of this view.
    bool TakesLibraryItem(const QMimeData* data, const QObject* source);
    // Takes such an item dropped at a client point; false when it is not
    // one or nothing was placed.
    bool DropLibraryItem(const QMimeData* data, const QObject* source, POINT client, bool keepSize);

    // ---- cursors, guides and keys
    // The resource id of the cursor the current tool or mode shows
    // (IDC_NO for none); withKeys lets the held keys choose.
    UINT GetToolCursor(bool withKeys);
    // The cursor for a point of the client area (WM_SETCURSOR).
    bool OnSetCursor(POINT client);
    UINT GetShownCursor() const { return m_shownCursor; }
    bool UsesCrossHairGuides();
    // The hint's picture: the tool's cursor with the text beside it.
    const QImage& GetCursorHintImage() const { return m_hintImage; }
    bool IsCursorFeedbackOn() const { return m_bCursorFeedback; }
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
    // ---- clipboard
    // The shape list and the pictures of the selection on the clipboard;
    // false when there was nothing to put there or the list could not be made.
    bool CopySelectionToClipboard();
    // The shape list of the selection (ShapeList.h); with extentsCorner the
    // reference point is the corner of the extents even for one object.
    QByteArray BuildShapeList(bool extentsCorner);
    // The selection drawn at one pixel per drawing unit, as SVG and as a
    // picture of pixels, on white: what other programs paste.
    struct SelectionPicture {
        QByteArray svg;
        QImage image;
    };
    // Pastes what the clipboard holds at a page-pixel position (null: the
    // paste point); unscaled keeps the drawing size of a shape list. The
    // undo step "Paste" is recorded only when something was pasted. False
    // when there is no clipboard to read.
    bool PasteFromClipboard(bool unscaled, const POINT* at);

    // ---- pictures from outside (SolvaneViewImport.cpp)
    // A picture to place: one point per pixel, or the size it has on the
    // screen at the view's zoom.
    struct PictureToPlace {
        Dib picture;
        bool screenSize = false;
    };
    // Places the pictures as bitmap objects whose top left is the drawing
    // point, in front on the active layer, the last selected alone, as one
    // undo step "Paste"; the pages grow to hold them. A picture that would
    // not fit the drawing's coordinates is left out. False when none was
    // placed (nothing then changes).
    // asStep false: the caller's step holds it.
    bool PlacePictures(std::vector<PictureToPlace>& pictures, const LongPoint& at, bool asStep = true);
    // Runs a change of the drawing as one undo step named by the string
    // id. change answers 1 when done (the step is kept), 0 when it changed
    // nothing, -1 when it failed midway (the drawing goes back to how it
    // was before).
    bool ChangeAsOneStep(int actionStringId, const std::function<int()>& change);
    // The drawing point of a window pixel of the view, the grid snap
    // applied when asked.
    LongPoint ClientToDrawing(POINT client, bool snap);
    // The drawing point under the paste point.
    LongPoint PastePointInDrawing() const;
    // What files dropped on a view do: set by the application, which knows
    // the picture readers. Without one the view takes no drops.
    using FileDropHandler = std::function<void(CSolvaneView& view, POINT client, const QStringList& paths)>;
    static void SetFileDropHandler(FileDropHandler handler);
    // Puts a shape list into the active layer and selects what came in
    // place of the selection. at is null for no displacement, a page-pixel
    // position for the reference point, or with atIsOffset a displacement
    // in pixels. False when nothing was pasted: a list that is refused or
    // holds no object leaves the drawing and the selection as they were.
    bool PasteShapes(const QByteArray& data, bool unscaled, const POINT* at, bool atIsOffset);
    // Deletes the selected objects that are not locked.
    void DeleteSelection();
    // Something selected can be moved: not a locked object or an area label.
    bool HasMovableSelection() const;



    // ---- Select Special and the objects' information fields
    // Selects the objects of the active layer that match the criteria,
    // front to back, with their shown area labels; beeps when none does.
    void SelectSpecial(const SelectSpecialCriteria& criteria);

    // ---- undo and redo
    // The history belongs to this view (undo/UndoHistory.h); these are its
    // entries for the operations and windows that record or step.
    CUndoHistory& UndoHistory() const { return *m_undo; }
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

    // ---- the operations behind the Edit, Arrange, accessory and attribute
    // commands (their handlers: commands/)
    // The alignment choices, shared by every drawing window of the process:
    // the mode (0 none yet, 1 to a reference object, 2 to a reference point,
    // 3 to the grid) and the flags of the selected objects' point and of the
    // reference's (1 datum, 2 top, 4 left, 8 bottom, 16 right; 2|8 and 4|16
    // the middles). The one-shot align buttons keep the user's choices in
    // the saved copy while their alignment runs.
    struct AlignmentSettings {
        int mode = 0;
        int selectedFlags = 0;
        int referenceFlags = 0;
        int savedMode = 0;
        int savedSelectedFlags = 0;
        int savedReferenceFlags = 0;
        bool saved = false;
        // Puts the saved copy back, when there is one.
        void RestoreSaved();
    };
    static AlignmentSettings& Alignment();
    // The axis value that stands for "not moved on this axis".
    static constexpr Fixed kUnsetAxis = Fixed(0x80000000u);
    // The unlocked selected objects' box grown or shrunk about its centre
    // (contracting divides by the factors); 566 or 567 when it worked.
    void ScaleSelection(double xFactor, double yFactor, bool contract);
    // Turns each unlocked selected object; false when a tied object is locked.
    bool RotateSelection(Fixed angle, int pivotMode, const LongPoint* pivot);
    // The press of an align mode: the reference object's point (by the
    // reference flags) or the snapped point becomes the target.
    void OnAlignModePress(POINT page, bool toObject);
    void OnExtendModePress(POINT page);
    // Extends the selected lines onto the boundary through a and b: 551, or
    // restored with 6118 or 1011.
    void ExtendSelectionTo(const LongPoint& a, const LongPoint& b);
    // Moves the unlocked selection by the offset, a copy of it with copy,
    // onto the target layer; recorded as Move.
    void MoveSelection(const LongPoint& offset, bool copy, int targetLayer);
    // The end-mark menu's choice r (style r / 3; column r mod 3: start, both
    // ends, end); -1 cancels.
    void ApplyEndmarkChoice(int choice);
    // Text, attributes and preferences
    // The pen's masked parts (1 paint, 2 dash, 4 start mark, 8 end mark, 16
    // position, 32 width, 64 style) into every unlocked selected object, or
    // into the drawing's current pen when none; false when an object refused
    // a part. Records no undo step.
    bool ApplyPenAttributes(const PenModel& pen, int mask);
    // The masked text settings (1 font, 2 justification, 4 vertical
    // alignment, 8 spacing, 16 case) into the unlocked selected objects that
    // carry them, or into the drawing's current settings.
    void ApplyTextParams(const TextParams& params, int mask);
    // The opacity the percentage of a target shows (1 fill, 2 band, 3 pen):
    // the common opacity of the selection, the drawing's current one with
    // nothing selected, -1 when the selected objects differ or the paint is
    // none.
    int GetShownOpacity(int target) const;
    CTransparencyBar* GetOpacityBar() const { return m_pOpacityBar; }

    // ---- rotate, mirror, distribute on line and duplication
    // (SolvaneViewSelectionTrack.cpp, SolvaneViewRotate.cpp, SolvaneViewDuplication.cpp)
    // The wireframe of the selection under a rotation record, drawn with the
    // DC's current pen and mix: locked objects, and dimensions that follow an
    // object which is not selected, are left out.
    void DrawSelectionTrack(CDC* dc, const TrackRotation* transform);
    // The press of Mirror's mode: the axis, then the selection (or copies
    // of it) mirrored about it.
    void OnMirrorModePress(POINT page);
    // The press of Distribute On Line's mode: the line, then the selection
    // spread along it.
    void OnDistributeModePress(POINT page);
    // The copies themselves, one undo step "Duplicate": along step1 (n1
    // including the original) and step2 (n2); round the centre as the
    // parameters say, by datum with byDatum, turned with rotateCopies.
    void DuplicateSelectionLinear(int n1, int n2, const LongPoint& step1, const LongPoint& step2);
    void DuplicateSelectionCircular(const CircularDupParams& params, const LongPoint& centre, bool byDatum,
                                    bool rotateCopies);

    // ---- state other parts of the view read
    UINT m_currentTool = kToolArrow;
    // The symbol of the place-symbol tool and whether it keeps its size.
    QByteArray m_placeSymbol;
    bool m_bPlaceSymbolUnscaled = false;
    // A temporary tool that takes the next presses; 0 for none.
    UINT m_modeTool = 0;
    // Who is told of the object picked in the pick-an-object mode, and the
    // window whose going away cancels the telling.
    IShapeSelectedNotify* m_pPickNotify = nullptr;
    QPointer<QObject> m_pickReceiverWindow;
    bool m_bPickGuarded = false;
    // The line operations' contexts and the Extend mode's choice (a drawn
    // reference line rather than a clicked one); they last the view's life.
    CTrimContext m_trimContext;
    CChamferContext m_chamferContext;
    CFilletContext m_filletContext;
    bool m_bExtendToReference = false;
    int m_printMode = 0;
    int m_polygonSides = 6;
    int m_starPoints = 5;
    int m_starSecond = 50;
    LongPoint m_cursorPoint{0, 0};
    POINT m_mousePosition{0, 0};
    POINT m_guidePosition{-1, -1};
    BYTE m_relativeMode = 0;
    // The object the Resize palette shows; not owned.
    CVQShape* m_pResizeShape = nullptr;
    int m_pickedPoint = -1;
    // The values the Resize palette shows and takes for the resize shape.
    ResizeInfo m_resizeInfo;
    int m_dimensionType = 0;
    UINT m_cursorHintId = 0;
    // In-place text editing runs; the object edited is skipped by painting.
    bool m_bEditing = false;
    CVQShape* m_pEditedText = nullptr;
    CInplaceEdit m_edit;
    // The edited object's turn, taken off while editing and given back after.
    Fixed m_editRotation = 0;
    // The zoom and ruler band the editor's pixels were laid out at, and the
    // frame and anchor it was given there with the same in drawing units:
    // a zoom made while editing places the editor from these, so repeated
    // zooms do not move it by the pixels' rounding.
    struct EditorPlacement {
        int zoomLevel = 0;
        double zoomFactor = 0.0;
        BYTE rulers = 0;
        BYTE justification = 0;
        RECT frame{0, 0, 0, 0};
        POINT anchor{0, 0};
        LongRect inner;
    };
    EditorPlacement m_editPlacement;
    // The drawing before the edit began: the undo step of a changed edit.
    std::unique_ptr<CMemFile> m_pEditSnapshot;
    // The edited object's text, corners and settings when editing began.
    std::unique_ptr<CVQShape> m_pEditOriginal;
    // Where Paste puts the clipboard, in page pixels.
    POINT m_pastePoint{0, 0};
    // 2 snap to objects and the grid, 1 objects only, 0 none.
    PointSnapMode::Value m_pointSnapMode = PointSnapMode::ObjectsOrGrid;
    BYTE m_handleDragActive = 0;
    // CSelectionOnlyRepaint's depth.
    int m_selectionOnlyRepaints = 0;
    // The DC's attributes where the overlay began in the paint that made the
    // picture: the overlay starts from them when drawn alone.
    struct OverlayAttributes;
    std::shared_ptr<OverlayAttributes> m_overlayAttributes;

private:
    // ---- what the objects and the tools reach through their interfaces
    // (IShapeViewServices, IToolViewServices); outside the view, Services()
    // The value rounded to the nearest multiple of the grid step counted
    // from 0, a half step upward; false, unchanged, without a grid.
    bool SnapValueToGrid(Fixed& value) override;
    // The point moved along its direction from the start so that the
    // length becomes a multiple of the grid step.
    void SnapLengthToGrid(const LongPoint& from, LongPoint& to) override;
    // Whether the point, rounded to whole points, lies on the pages.
    bool IsInDrawing(const LongPoint& point) override;
    // The point clamped into the pages; true when it moved.
    bool ClampToDrawing(LongPoint& point) override;
    // With keySnap the held object-snap key (C centre, E end, M middle) is
    // tried first; then an object point near the point (Snap To Object),
    // else the grid while grid snapping is on.
    void SnapPoint(LongPoint& point, bool keySnap) override;
    CLinkVertexList* GetActiveLinkList() override;
    // Ties a point of a dimension to an edge of the active layer's object
    // that owns it: a group of a new negative key with the dimension's
    // point, then the edge's end the point does not lie on, then the other.
    // Nothing when no object of the layer has the edge.
    void LinkDimensionToEdge(CVQAssocDim* dim, int dimPoint, const CEdge* edge, bool otherEnd) override;
    // Ties a radial dimension or centre mark to the whole object it measures:
    // a group of a new positive key, the object then the dimension.
    void LinkDimensionToShape(CVQShape* shape, CVQAssocDim* dim) override;
    // Links (or, link false, unlinks) the handles of the active layer's
    // objects under the page point; fewer than two beep when beep is set.
    void LinkVerticesAt(POINT page, bool link, bool beep) override;
    // (r, r): the ruler band on both axes.
    POINT GetRulerOffset() override;
    // The client size less the scroll bars and the ruler band.
    POINT GetViewportSize() override;
    // (h, v), or with the margin (h - mx, v - 50).
    POINT GetScrollOrigin(bool withMargin) override;
    // The viewport and the drawing's rectangle in client pixels, intersected.
    RECT GetDrawingAreaRect() override;
    SIZE GetClientSize() override;
    // One scroll step toward a client point outside the viewport, at most
    // one every 50 ms; with redraw the window is repainted at once.
    bool AutoScroll(int x, int y, bool redraw) override;
    // Asks for the repaint of the object's painted area.
    void InvalidateShape(CVQShape* shape, bool thick) override;
    CMapper& GetMapper() override { return m_viewport.Mapper(); }
    std::unique_ptr<CDC> GetClientDC() override;
    void SelectShape(CVQShape* shape, bool extend, bool withoutLabel) override;
    bool DeselectShape(CVQShape* shape, bool withLabel) override;
    ScalePair GetActiveLayerScale() override;
    const CDimUnit& GetDimUnit() override;
    const TextParams& GetCurrentTextParams() override;
    void AddShape(CVQShape* shape) override;
    void DeleteShape(CVQShape* shape) override;
    // A device context on the back buffer in client pixels, and showing
    // what was drawn into it.
    std::unique_ptr<CDC> GetFeedbackDC() override;
    void FlushFeedback() override;
    // The size read-out's four lines: a label (string 820 + kind) and an
    // angle (kinds below 1) or a length in the drawing's units.
    void SetSizeField(int line, int labelKind, Fixed value) override;
    void ClearSizeFields() override;
    // Whether the Show Size palette is on screen, as the main window
    // answers it (false without a main window).
    bool IsSizeReadoutVisible() override;
    void SetHandleTracking(bool tracking) override { m_handleDragActive = tracking ? 1 : 0; }
    void SetTrackingCursor(UINT cursorId) override;
    // Counted show and hide of the cursor hint and the guides; the hint's
    // text; the cursor feedback (the position in the title field).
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
    // Opens the in-place editor on a text object of the drawing.
    void BeginTextEdit(CVQShape* text) override;

protected:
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
    // ---- what the view's own parts and its command groups call
    // Losing activation ends in-place text editing.
    void OnActivateView(bool activate);
    // After a change of the window size, the rulers or the extent.
    void UpdateScrollBars();
    // The editor's, the one unlocked selected object's or the drawing's.
    void GetCurrentTextParams(TextParams& out, int mask);
    bool FindActiveLayerLink(CVQShape* shape, int vertex, CVQShape*& partner);
    // Applies the enabled parts of the set to one object.
    void ApplyAttributeSet(CVQShape* shape, const AttributeSet& set);
    // Drags the rulers' origin out of their corner from the client point;
    // true, with the origin to place, when released (in the corner: the
    // drawing's own corner).
    bool TrackOriginTool(POINT client, LongPoint& placed);
    // After a change of the zoom or the drawing size.
    void RecalcScrollSizes();
    // Zooms into a rectangle of the viewport's size over 2^levelStep at the
    // cursor, kept within the drawing area.
    bool ZoomInAtCursor(double factor, int levelStep);
    void UpdateZoomField();
    void BuildGridBitmaps();
    void BuildPageBreakBitmaps();
    // The Show Size palette's four text fields show the four lines.
    void OnUpdateSizeFieldPane(CCmdUI* ui);
    void OnLButtonDblClk(UINT flags, POINT client);
    // A press on the rulers or their corner box: true when it was one.
    bool OnRulerClick(POINT client);
    // Holds one layer button down until the button is released: true when
    // it was released over the button. The image's cell part from firstRow
    // (width x height) shows at rect's corner.
    bool TrackImageButton(int image, const RECT& rect, int width, int height, int firstRow);
    // ---- dimensions (SolvaneViewDimensions.cpp)
    static bool IsLineDimensionTool(UINT toolId) { return toolId >= kToolLineDimensionFirst && toolId <= kToolEdgeDimension; }
    // A press of a linear dimension tool: its tool is made, tracked and, in
    // the Chained and Baseline modes, kept for the next press under the
    // chain's mode tool.
    void RunLineDimensionTool(UINT toolId, const ToolTarget& target, POINT page);
    // The press under the chain's mode tool: the kept tool continues.
    void ContinueDimensionChain(POINT page);
    // After a use of a linear dimension tool: kept under the chain's mode
    // tool when its chain continues, else thrown away (a cancelled first
    // use also returns to the arrow tool).
    void EndLineDimensionUse(std::unique_ptr<CSketcher> tool, UINT toolId, bool done);
    void RevertToArrowTool() { SelectArrowTool(); }
    // Typing with one object selected and no editor open: edits a selected
    // text, or makes a new text on the selected object, and types into it.
    void StartTypingText();
    // The editing keys while the editor runs; false for the others.
    bool OnEditingKey(UINT key, const QKeyEvent& event);
    // The editor follows a scroll or a zoom made while it runs: its text
    // stays on its object's place and its caret on the text.
    void FollowViewWithEditor();
    // A palette colour as RGB through the document's palette.
    COLORREF ResolvedColor(COLORREF color) const;
    // ---- the arrow tool
    // A press of the arrow tool at a page-pixel point, with the message's
    // key flags: a handle reshapes, a selected object moves the selection,
    // another object is selected (and dragged), empty space starts a marquee.
    void OnArrowPress(UINT flags, POINT page);
    // Makes the first shown layer with an object at the point active; true
    // when that was another layer than the active one.
    bool ActivateLayerAt(POINT page);
    // The selection rectangle from a page-pixel point: objects whose
    // extents it touches (touch) or holds are selected at the release.
    void TrackMarquee(POINT page, bool touch, bool fromArrowTool);
    // Drags a translucent picture of the selection from a page-pixel point
    // and moves the selection (only the newest object with onlyLast) where
    // it is released; with Ctrl held the outline drag instead. True when it
    // moved or dropped.
    bool TrackSelectionDrag(int x, int y, bool onlyLast);
    // The outline of the selection dragged over the main window: released
    // over this view it moves the selection (copies it with Alt), over
    // another drawing view it copies the selection into that drawing.
    bool TrackSelectionOutline(int x, int y, bool onlyLast);
    // A shape list dragged in from another view, placed with its reference
    // point at a screen point and selected (unscaled with Shift held).
    void DropShapeListAt(const QByteArray& block, POINT screen);
    // The symbol the place-symbol tool places; empty before the first.
    const QByteArray& GetPlaceSymbolData() const { return m_placeSymbol; }
    // Ends an Extend of lines in the pending step: the linked objects
    // follow and the pages grow; false, the step discarded with its
    // message, when a tied object is locked or the drawing cannot grow.
    bool CommitExtend(CPendingUndoScope& pending, const LongRect& before);
    // The arrow keys: the selection one grid step (one pixel with Ctrl or
    // without grid) in the direction, recorded as Move.
    void NudgeSelection(int dx, int dy);
    // The selection as a library item, dragged out of the view from the
    // page point (into a library's grid or tree); false when there is
    // nothing to drag.
    bool CreateSelectionLibraryItem(POINT page);
    // A library item dropped at a client point: the objects of its
    // drawing's first layer, the drawing's origin at the point, sized for
    // the active layer's scale unless keepSize. Each object but texts takes
    // the item's name as its first field. False when nothing was placed.
    bool OnLibraryItemDrop(POINT client, std::unique_ptr<CLibraryItem> item, bool keepSize);
    // A press of the place-symbol tool: the symbol at the page point.
    void OnPlaceSymbolPress(POINT page);
    // A press of the datum tool: the first selected object's datum at the
    // snapped cursor point or at its shape point there.
    void OnDatumEditPress();
    // Whether a drag adds its movement to the Duplicate offset.
    bool IsTrackingDuplicateOffset() const { return m_duplicateOffsetSet != 0; }
    // The cursor and cursor feedback again at the pointer, for a changed
    // modifier key.
    void RefreshCursor();
    // The guides and ruler marks are drawn inverting: twice erases.
    void DrawCrossHairGuides(CDC* dc);
    void DrawRulerMarks(CDC* dc);
    void MoveGuidesTo(POINT client);
    void MoveRulerMarksTo(POINT client);
    void OnKeyUp(UINT key);
    SelectionPicture BuildSelectionPicture();
    // The selected objects in stacking order, front first, without locked ones
    // on request.
    void GetSortedSelection(std::vector<CVQShape*>& out, bool skipLocked) const;
    // ---- printing and the slide show
    // Print (the whole drawing), Print Special's Active Layer and Slides:
    // Qt's print dialog over the drawing's own printer settings, then the
    // pages chosen. False when cancelled or when printing failed (after its
    // message).
    bool RunPrintJob(const PrintJob& job);
    // ---- saved views
    // Zooms and scrolls to the drawing's view of that index, if it exists;
    // the redo steps go.
    void GoToSavedView(int index);
    // The history's snapshots, for the operations of this view that keep
    // one of their own (an import, an edit in place).
    void TakeSnapshot(CMemFile* file);
    void RestoreSnapshot(CMemFile* file);
    void TakeDeferredPendingSnapshot();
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
    // The Attribute Options dialog on the set: which parts Apply Attributes
    // applies (applyMode: opened to apply them at once). False on Cancel.
    bool ChooseAttributeParts(AttributeSet& set, bool applyMode);
    // The datum point of the upper-left-most unlocked selected object that is
    // not a dimension text, less the drawing's origin; false when none.
    bool GetSelectionDatum(LongPoint& out);
    // Applies a fillet candidate: 553 when the result stays in the document.
    void ApplyFillet(int candidate);
    void MakeChamferFromContext();
    // The fillet and chamfer picks. A click that gives the pick nothing to
    // take (no candidate arc; no object at all) ends it and is then an
    // ordinary click of the current tool, so that a pick the user lost
    // track of never swallows the clicks that would deselect; a chamfer
    // click on an object that is no line counts a wrong click.
    void OnFilletModePress(UINT flags, POINT page);
    void OnChamferModePress(UINT flags, POINT page);
    // The fill's paint into the unlocked selected objects (parallel: their
    // band fill), or into the drawing's current fill; records its undo step.
    void ApplyFillAttributes(const FillModel& fill, bool parallel);
    // The opacity slider for the target, made the first time, set to the
    // shown percentage and shown beside the cursor.
    void ShowOpacityBar(int target);
    // The rotation Rotate Options asks for, once its pivot is known: Undo
    // step "Rotate", or with a tied object locked the drawing as before and
    // message 6118. angle is the typed one, before the direction and the
    // single object's own rotation are applied.
    bool ApplyRotateOptions(Fixed angle, bool clockwise, int pivotCode, const LongPoint* pivot);
    // The selection (or with copies, copies of it) mirrored about the line
    // a-b as one undo step "Mirror"; false, the drawing as before, when an
    // object tied to a mirrored one is locked (after message 6118).
    bool MirrorSelectionAbout(const LongPoint& a, const LongPoint& b, bool copies);
    // Whether Mirror makes copies (the program's setting; off without one).
    bool GetMirrorCopySetting() const;
    // The editor's frame and anchor in the view's pixels for the text's
    // inner rectangle (the frame less its margins) and justification.
    void PlaceEditor(const LongRect& inner, BYTE justification);

    void CreateChildControls();
    void LayoutChildControls();
    void OnScrollBarAction(QScrollBar* bar, int action);

    void PaintBackground(CDC* dc);
    void OnDraw(CDC* dc);
    // OnDraw's two layers; the picture's false when it drew nothing of the
    // drawing (no overlay either).
    bool DrawPicture(CDC* dc);
    void DrawOverlay(CDC* dc);
    // The invalidations of objects, for the drawing or for the overlay only.
    void InvalidateObjectRect(const RECT& rect);
    void DrawRulers(CDC* dc, CRgn* paintClip);
    void DrawLayerButtons(CDC* dc);
    void DrawGrid(CDC* dc, int originX, int originY);
    void DrawPageBreaks(CDC* dc, int originX, int originY);
    void DrawLayers(CDC* dc);
    // What the tools draw over the layers: the fillet candidates, the datum mark.
    void DrawToolMarks(CDC* dc);
    void DrawSelectionHandles(CDC* dc);
    // Calls draw with each selected object whose handles may show in the
    // context's visible part, in selection order.
    template <class Draw>
    void DrawSelectionHandlesWith(CDrawContext& context, const Draw& draw);
    CLayer* GetActiveLayer() const;
    void LayoutCommand(BYTE& setting, long hint);
    // Presses.
    void OnLayerButtonPress(POINT client);
    void OnModeToolPress(UINT flags, POINT page);
    // The Resize palette's object: the most recently selected one that is
    // no dimension text, unlocked and offering fields; null in Fillet mode.
    void ChooseResizeShape();
    // Select Pt.'s press: the handle under it becomes the edited point.
    void PickResizePoint(POINT page);
    // The Tab key: with an object in the Resize palette, the keyboard goes
    // to the palette.
    void FocusResizePalette();
    // The presses of the tools that act at once (SolvaneViewModeTools.cpp).
    void OnMarkerPress();
    void TrackHandTool(POINT client);
    void OnApplyAttributesPress(POINT page);
    void OnZoomToolPress(POINT page);
    void OnCentreMarkPress(POINT page);
    void OnEditHandlesPress(POINT page);
    // Scrolls so that the drawing point lies in the middle of the viewport,
    // neither scroll coordinate below 0.
    void CentrePointInViewport(const LongPoint& point);
    // Shows the cursor for 300 ms.
    void ShowCursorBriefly(UINT cursorId);
    void OnCurrentToolPress(UINT flags, POINT page);
    bool PickToolTarget(UINT toolId, POINT page, ToolTarget& target, std::unique_ptr<CEdge>& edge);
    // What the rotate tool turns: the selection, when something of it can
    // move, with the view's part in the turn (m_pRotateServices).
    void PickRotateTarget(RotateTarget& out);
    std::unique_ptr<IRotateSelectionServices> m_pRotateServices;
    bool RunTool(UINT toolId, const ToolTarget& target, POINT page, const RECT* clip, int flags);
    ToolRunner& Tools();
    // The tool change of a command or of the arrow: hint and guides hidden,
    // editing and the mode ended, then the tool with snapping 2 and no hint.
    void BeginToolChange(bool endEditing);
    void EndToolChange();
    void ForgetDatumEditShape();
    void RunCommand(UINT id);
    // Feedback drawing.
    void ToggleGuideLines();
    void ToggleRulerMarks();
    void RedrawFeedbackIn(CDC& dc);
    void ApplyCursor();
    void ScrollPicture(int dx, int dy);

    CSolvaneDoc* m_pDocument;
    IViewSettings* m_pSettings = nullptr;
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
    QLabel* m_pZoomField = nullptr;
    QWidget* m_pCornerBox = nullptr;

    // The dot patterns of the grid and the page breaks, one bit per pixel.
    CBitmap m_gridRow;
    CBitmap m_gridColumn;
    CBitmap m_gridSubdivision;
    CBitmap m_pageBreakRow;
    CBitmap m_pageBreakColumn;
    // The layer buttons' pictures, made once.
    CBitmap m_layerButtonImages;

    CViewSelection m_selection;
    // While set, DeleteShape takes objects out of the view and gathers them
    // here; the document then deletes them all in one walk of the layer.
    std::vector<CVQShape*>* m_pDeferredDeletes = nullptr;
    ScalePair m_gridStep{0, 1};
    LongPoint m_gridOrigin{0, 0};
    BYTE m_duplicateOffsetSet = 0;
    LongPoint m_duplicateOffset{0, 0};

    std::array<QString, 4> m_sizeLines;
    UINT m_trackingCursor = 0;
    int m_hintShowCount = 0;
    int m_guideShowCount = 0;
    bool m_bCursorFeedback = false;
    // Tracking loops running on the view: rendering waits meanwhile.
    int m_trackingLoops = 0;
    const TrackClock* m_pClock = &SystemClock();

    ToolRunner* m_pToolRunner = nullptr;
    // The chain mode of linear dimensions, and the tool a chain continues
    // with while its mode tool is current.
    int m_dimChainType = 0;
    std::unique_ptr<CSketcher> m_pChainTool;
    CMistakeCounter m_mistakes{3};
    UINT m_savedHintId = 0;
    PointSnapMode::Value m_savedSnapMode = PointSnapMode::ObjectsOrGrid;
    QImage m_hintImage;
    // What of the inverting feedback is on the screen now, and where.
    bool m_bGuideLinesDrawn = false;
    bool m_bRulerMarksDrawn = false;
    POINT m_drawnGuidePosition{-1, -1};
    UINT m_shownCursor = 0;

    // The undo history of this view.
    std::unique_ptr<CUndoHistory> m_undo;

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
    friend class CViewCommands;
    friend class CEditCommands;
    friend class CTransformCommands;
    friend class CArrangeCommands;
    friend class CAttributeCommands;
    friend class CTextCommands;
    friend class CZoomCommands;
    friend class CViewOptionCommands;
    friend class CDimensionCommands;
    friend class CDataCommands;
    friend class COutputCommands;
    friend class CSavedViewCommands;
    friend class CSizeFieldCommands;
    friend class CToolCommands;
};
