#pragma once
// The drawing view's own working parts: the helpers its files call among
// themselves and the state only they and the view's command groups touch.
// The view holds one (CSolvaneView::m_impl); everything else reaches the
// view through SolvaneView.h alone.

#include "view/SolvaneView.h"
#include "view/AttributeOperations.h"
#include "view/ClipboardOperations.h"
#include "view/RulerMetrics.h"
#include "view/SelectionOperations.h"

#include "platform/Bitmap.h"
#include "render/DocMapperPoints.h"
#include "render/HandleSquares.h"
#include "tools/FilletContext.h"

#include <QPointer>

#include <optional>

struct TypedText;

struct CSolvaneView::Impl {
    explicit Impl(CSolvaneView& view);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // The view these parts belong to.
    CSolvaneView& m_view;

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
    // The DC's attributes where the overlay began in the paint that made the
    // picture: the overlay starts from them when drawn alone.
    struct OverlayAttributes;

    // ---- what the view's own parts and its command groups call
    // After a change of the window size, the rulers or the extent.
    void UpdateScrollBars();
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
    void OnLButtonDblClk(UINT flags, POINT client);
    // A press on the rulers or their corner box: true when it was one.
    bool OnRulerClick(POINT client);
    // Holds one layer button down until the button is released: true when
    // it was released over the button. The image's cell part from firstRow
    // (width x height) shows at rect's corner.
    bool TrackImageButton(int image, const RECT& rect, int width, int height, int firstRow);
    // ---- dimensions (SolvaneViewDimensions.cpp)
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
    void RevertToArrowTool() { m_view.SelectArrowTool(); }
    // Typing with one object selected and no editor open: edits a selected
    // text, or makes a new text on the selected object, and types into it.
    void StartTypingText();
    // Bytes typed in a code page (0: the system's): they start or feed the
    // editor, each character with that code page's character set.
    void TypeBytes(const std::string& bytes, bool repeat, int codePage);
    // Typed text piece by piece, each in its own code page; what could not
    // be kept is said on the status bar, and the typing goes on.
    void TypeText(const TypedText& typed, bool repeat);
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
    // The drop of a drag that moves the selection by the offset: under a
    // deferred pending snapshot not taken yet, held as the move where it
    // can be recorded so; else the snapshot is taken first.
    void DropSelectionMove(const LongPoint& offset, bool onlyLast);
    // The drop of a drag that copies the selection, shifted by the offset in
    // pixels: the copies pasted in front and selected. Under a deferred
    // pending snapshot not taken yet, held as the objects added where they
    // can be recorded so; else the snapshot is taken first.
    void DropSelectionCopy(const POINT& offset);
    // A shape list dragged in from another view, placed with its reference
    // point at a screen point and selected (unscaled with Shift held).
    void DropShapeListAt(const QByteArray& block, POINT screen);
    // Ends an Extend of lines in the pending step: the linked objects
    // follow and the pages grow; false, the step discarded with its
    // message, when a tied object is locked or the drawing cannot grow.
    bool CommitExtend(CPendingUndoScope& pending, const LongRect& before);
    // The arrow keys: the selection one grid step (one pixel with Ctrl or
    // without grid) in the direction, recorded as Move.
    void NudgeSelection(int dx, int dy);
    // A move of the whole selection by the offset recorded as the move, in
    // one pass over the selection that checks each object and moves it
    // (locked objects stay): with nudge, the level is recorded as Move and
    // the locked objects leave the selection; else (a drag dropped under a
    // deferred pending snapshot) the level is held for the pending step.
    // The drawing is marked modified. False, with nothing changed, where
    // the move cannot be recorded so (links on the layer, a pending
    // snapshot taken, an object whose move back would not give it back, an
    // object outside the active layer, nothing that moves).
    bool MoveSelectionAsRecordedMove(const LongPoint& offset, bool nudge);
    // The selection as a library item, dragged out of the view from the
    // page point (into a library's grid or tree); false when there is
    // nothing to drag.
    bool CreateSelectionLibraryItem(POINT page);
    // A library item's drawing dropped at a client point: the objects of
    // its first layer, the drawing's origin at the point, sized for the
    // active layer's scale unless keepSize. Each object but texts takes the
    // item's name (UTF-8) as its first field. False when nothing was placed.
    bool OnLibraryItemDrop(POINT client, std::unique_ptr<CSolvaneDoc> drawing, const std::string& itemName,
                           bool keepSize);
    // A press of the place-symbol tool: the symbol at the page point.
    void OnPlaceSymbolPress(POINT page);
    // A press of the datum tool: the first selected object's datum at the
    // snapped cursor point or at its shape point there.
    void OnDatumEditPress();
    // The cursor and cursor feedback again at the pointer, for a changed
    // modifier key.
    void RefreshCursor();
    // The guides and ruler marks are drawn inverting: twice erases.
    void DrawCrossHairGuides(CDC* dc);
    void DrawRulerMarks(CDC* dc);
    void MoveGuidesTo(POINT client);
    void MoveRulerMarksTo(POINT client);
    void OnKeyUp(UINT key);
    CClipboardOperations::SelectionPicture BuildSelectionPicture();
    // The selected objects in stacking order, front first, without locked ones
    // on request.
    void GetSortedSelection(std::vector<CVQShape*>& out, bool skipLocked) const;
    // The history's snapshots, for the operations of this view that keep
    // one of their own (an import, an edit in place).
    void TakeSnapshot(CMemFile* file);
    void RestoreSnapshot(CMemFile* file);
    void TakeDeferredPendingSnapshot();
    // The Attribute Options dialog on the set: which parts Apply Attributes
    // applies (applyMode: opened to apply them at once). False on Cancel.
    bool ChooseAttributeParts(AttributeSet& set, bool applyMode);
    // Applies a fillet candidate: 553 when the result stays in the document.
    void ApplyFillet(int candidate);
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
    // The selection (or with copies, copies of it) mirrored about the line
    // a-b as one undo step "Mirror"; false, the drawing as before, when an
    // object tied to a mirrored one is locked (after message 6118).
    bool MirrorSelectionAbout(const LongPoint& a, const LongPoint& b, bool copies);
    // Whether Mirror makes copies (the program's setting; off without one).
    bool GetMirrorCopySetting() const;
    // The editor's frame and anchor in the view's pixels for the text's
    // inner rectangle (the frame less its margins) and justification.
    void PlaceEditor(const LongRect& inner, BYTE justification);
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
    // What the handle squares of a large selection were gathered from: the
    // selection, the drawing (its edits, and the view's invalidations of
    // objects, which come with any change of an object's points), the
    // scale and scroll, and the clip box they were gathered over.
    struct HandleSource {
        std::uint64_t selection = 0;
        std::uint64_t document = 0;
        std::uint64_t objects = 0;
        DocDeviceScale scale;
        POINT origin{0, 0};
        RECT box{0, 0, 0, 0};
        // Whether squares gathered from this source are those of now (a
        // clip box within this one's asks for a part of the same squares).
        bool Serves(const HandleSource& now) const;
    };
    // The handles of the last paint of a large selection, kept while their
    // source stands: a repaint that changed none of it (another part of the
    // picture, the overlay, an expose) draws them again without visiting
    // every selected object. Squares alone are kept as squares.
    struct KeptHandles {
        HandleSource source;
        std::optional<CHandleSquares> squares;
        // Handles with lines among their squares: the box's pixels before
        // and after them, shown again where the pixels under them are the
        // same (the lines cover what is under them; the squares invert it).
        std::vector<std::uint32_t> before;
        std::vector<std::uint32_t> after;
    };
    std::optional<KeptHandles> m_keptHandles;
    // Moves with every invalidation of an object's area and every change
    // the document tells its views of.
    std::uint64_t m_objectChanges = 0;
    // Calls draw with each selected object whose handles may show in the
    // context's visible part, in selection order. Given whole, when that
    // would be every selected object, sets it and calls draw with none:
    // the caller reads the selection itself rather than a copy of it.
    template <class Draw>
    void DrawSelectionHandlesWith(CDrawContext& context, const Draw& draw, bool* whole = nullptr);
    CLayer* GetActiveLayer() const;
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
    // Makes the tool current, the mode tool ended, with no hint and point
    // snapping to objects or the grid (ending any text editing first when
    // asked); the palette is told.
    void MakeToolCurrent(UINT toolId, bool endEditing);
    void ForgetDatumEditShape();
    void RunCommand(UINT id);
    // Feedback drawing.
    void ToggleGuideLines();
    void ToggleRulerMarks();
    void RedrawFeedbackIn(CDC& dc);
    void ApplyCursor();
    void ScrollPicture(int dx, int dy);
    // The symbol of the place-symbol tool and whether it keeps its size.
    QByteArray m_placeSymbol;
    bool m_bPlaceSymbolUnscaled = false;
    // Who is told of the object picked in the pick-an-object mode, and the
    // window whose going away cancels the telling.
    IShapeSelectedNotify* m_pPickNotify = nullptr;
    QPointer<QObject> m_pickReceiverWindow;
    bool m_bPickGuarded = false;
    // The fillet's context: its candidates are drawn over the drawing and
    // picked in the view; it lasts the view's life.
    CFilletContext m_filletContext;
    POINT m_mousePosition{0, 0};
    // The edited object's turn, taken off while editing and given back after.
    Fixed m_editRotation = 0;
    EditorPlacement m_editPlacement;
    // The drawing before the edit began: the undo step of a changed edit.
    std::unique_ptr<CMemFile> m_pEditSnapshot;
    // The edited object's text, corners and settings when editing began.
    std::unique_ptr<CVQShape> m_pEditOriginal;
    std::shared_ptr<OverlayAttributes> m_overlayAttributes;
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
    // While set, DeleteShape takes objects out of the view and gathers them
    // here; the document then deletes them all in one walk of the layer.
    std::vector<CVQShape*>* m_pDeferredDeletes = nullptr;
    BYTE m_duplicateOffsetSet = 0;
    // Tracking loops running on the view: rendering waits meanwhile.
    int m_trackingLoops = 0;
    UINT m_savedHintId = 0;
    PointSnapMode::Value m_savedSnapMode = PointSnapMode::ObjectsOrGrid;
    // What of the inverting feedback is on the screen now, and where.
    bool m_bGuideLinesDrawn = false;
    bool m_bRulerMarksDrawn = false;
    POINT m_drawnGuidePosition{-1, -1};
};
