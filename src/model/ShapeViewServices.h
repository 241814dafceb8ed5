#pragma once
// What drawing objects ask of the drawing view they are edited in: its
// mapper and document, a device context over its window, its selection and
// invalidation, and the services of the document the view shows (the view
// passes those on to its document). The drawing view implements it; shapes
// never see the view's own class.

#include "kernel/Measures.h"
#include "platform/Win32.h"

#include <memory>

class CDC;
class CDimUnit;
class CLinkVertexList;
class TrackSource;
class CMapper;
class CSolvaneDoc;
class CVQShape;
class TextParams;

class IShapeViewServices {
public:
    virtual ~IShapeViewServices() = default;

    // ---- the view
    // The mapper from drawing coordinates to the view's pixels.
    virtual CMapper& GetMapper() = 0;
    // The drawing the view shows, for the palette and tables a drawing
    // context reads.
    virtual CSolvaneDoc* GetDocument() = 0;
    // A device context on the view's window, for measuring text; released
    // when the pointer goes.
    virtual std::unique_ptr<CDC> GetClientDC() = 0;
    // Repaints the shape's painted area (its extents grown by the pen and a
    // margin); thick grows it a little more.
    virtual void InvalidateShape(CVQShape* shape, bool thick) = 0;
    // Adds the shape to the selection, first clearing it unless extend is
    // set; also selects the shape's shown area label unless withoutLabel.
    virtual void SelectShape(CVQShape* shape, bool extend, bool withoutLabel) = 0;
    // Takes the shape out of the selection (with its shown area label when
    // withLabel is set); false when it was not selected.
    virtual bool DeselectShape(CVQShape* shape, bool withLabel) = 0;

    // ---- handle drags and vertex edits
    // Takes the mouse for a tracking loop: the source hands over the view's
    // input (client pixels) until it is destroyed, which lets the mouse go.
    virtual std::unique_ptr<TrackSource> CaptureMouse() = 0;
    // A device context on the view's back-buffer image for feedback drawn
    // with inverting raster operations (drawing twice erases), prepared as
    // the view prepares its painting but with the viewport origin at the
    // client area's corner; FlushFeedback shows what was drawn into it.
    virtual std::unique_ptr<CDC> GetFeedbackDC() = 0;
    virtual void FlushFeedback() = 0;
    // The positions of the scroll bars; withMargin subtracts the margin
    // round the pages (or centres a page narrower than the window).
    virtual POINT GetScrollOrigin(bool withMargin) = 0;
    // Where the drawing area starts inside the window: (18, 18) with the
    // rulers shown, else (0, 0).
    virtual POINT GetRulerOffset() = 0;
    // The client size less scroll bars and rulers.
    virtual POINT GetViewportSize() = 0;
    // Scrolls one step toward a client point outside the viewport, at most
    // once per 50 ms; redraw repaints at once. False when nothing scrolled.
    virtual bool AutoScroll(int x, int y, bool redraw) = 0;
    // Clamps the point into the drawing area (the pages); true when it moved.
    virtual bool ClampToDrawing(LongPoint& point) = 0;
    // Whether the point, rounded to whole units, lies in the drawing area.
    virtual bool IsInDrawing(const LongPoint& point) = 0;
    // With keySnap and C, E or M held: the centre, end or middle of the
    // object under the point; otherwise an object point near it (Snap To
    // Object) or the grid when grid snapping is on.
    virtual void SnapPoint(LongPoint& point, bool keySnap) = 0;
    // A value made a whole multiple of the grid step; false (unchanged)
    // without a grid.
    virtual bool SnapValueToGrid(Fixed& value) = 0;
    // One of the four lines (0 to 3) of the size read-out: the label of the
    // kind (-3 "dA° = " ... 8 "Perpn = ") and the value, as an angle for
    // kinds below 1, else as a length in the document's units.
    virtual void SetSizeField(int line, int labelKind, Fixed value) = 0;
    virtual void ClearSizeFields() = 0;
    // Whether the size read-out palette is shown.
    virtual bool IsSizeReadoutVisible() = 0;
    // While set the view keeps the tracking cursor.
    virtual void SetHandleTracking(bool tracking) = 0;
    // The cursor shown while tracking: the tracking cursor (176) or one of
    // the snap cursors (211 end, 212 middle, 213 centre).
    virtual void SetTrackingCursor(UINT cursorId) = 0;
    // The hint image beside the cursor: counted show and hide; the no-lock
    // form only while a hint exists; SetCursorHint replaces the hint's text
    // (a string id; 0 removes the hint).
    virtual void ShowCursorHint(bool show) = 0;
    virtual void ShowCursorHintNoLock(bool show) = 0;
    virtual void SetCursorHint(UINT stringId) = 0;
    // Counted show and hide of the cross-hair guides.
    virtual void ShowCursorGuides(bool show, bool both) = 0;
    // The guides and the position read-out follow a client point; with
    // checkWindow a point over another window counts as leaving the view.
    virtual void UpdateCursorFeedback(const POINT& client, bool checkWindow) = 0;
    virtual void EndCursorFeedback(bool restoreArrow) = 0;
    // The links of the active layer, which completed drags keep in step.
    virtual CLinkVertexList* GetActiveLinkList() = 0;

    // ---- the document the view shows
    // The scale ratio of the active layer.
    virtual ScalePair GetActiveLayerScale() = 0;
    // The document's unit formatter.
    virtual const CDimUnit& GetDimUnit() = 0;
    // The text settings new text and area labels take.
    virtual const TextParams& GetCurrentTextParams() = 0;
    // Puts a new shape at the front of the active layer, which then owns it,
    // and marks the document modified.
    virtual void AddShape(CVQShape* shape) = 0;
    // Takes the shape out of the active layer with its links and destroys it;
    // marks the document modified.
    virtual void DeleteShape(CVQShape* shape) = 0;
};
