#pragma once
// CSketcher: the base of every interactive drawing tool. The view builds a
// tool when the left button goes down with the tool current, runs it
// through one modal tracking loop (Track) and throws it away. While the
// loop runs the mouse belongs to the view; the tool draws its rubber band
// into the view's picture with an inverting raster operation (drawing it a
// second time takes it away), reacts to the input, and on completion
// builds its drawing object with the document's current attributes, puts
// it on the active layer, selects it and records the undo step "Creation".
//
// The loop waits for input from the view's tracking source. Points reach
// the tool clamped to the drawing and snapped (grid, Snap To Object, or
// the centre, end or middle of the object under the pointer while C, E or
// M is held), unless Ctrl is held or the tool runs without snapping. While
// the pointer is held outside the viewport a timer scrolls the view at the
// common auto-scroll interval (TrackLoop.h).
//
// Coordinates: the start point handed to Track is in drawing pixels (client
// pixels plus the scroll origin); the tools keep drawing coordinates
// (LongPoint) and draw with the view's mapper into a device context whose
// viewport origin is minus the scroll origin.

#include "kernel/FixedMath.h"
#include "platform/Gdi.h"
#include "platform/Win32.h"
#include "platform/WindowMessages.h"

class CDC;
class IToolViewServices;
class CVQShape;

// What the message being processed means to a tool. Any other value makes
// the loop take the feedback away and draw it again, and nothing else.
enum class SketchEvent : int {
    Cancel = 0,
    Complete = 1,
    Ignore = 2,
    AddPoint = 3,
    Update = 4,
};

// Bits of Track's flags.
struct TrackFlags {
    enum : int {
        NoAutoScroll = 1,   // the view is never scrolled
        NoSnap = 2,         // points are never snapped, not even the start point
    };
};

class CSketcher {
public:
    CSketcher() = default;
    CSketcher(const CSketcher&) = delete;
    CSketcher& operator=(const CSketcher&) = delete;

    // ==== the virtual operations, in their fixed order ====
    virtual ~CSketcher();
    // The modal loop from the pressed point (drawing pixels), the feedback
    // clipped to the client rectangle clip (none when null). True when the
    // tool completed with a result.
    virtual bool Track(IToolViewServices* view, const POINT* start, const RECT* clip, int flags);
    // Prepares the device context for inverting feedback; tools keep the
    // start point.
    virtual void Begin(CDC* dc, const LongPoint& start);
    // Gives the device context its pen and brush back and empties the size
    // read-out.
    virtual void Cancel(CDC* dc, const LongPoint& point);
    // The same; tools build their object here. True when they produced one.
    virtual bool Complete(CDC* dc, const LongPoint& point);
    // What the message in m_msg means: moves and keys update, Escape and a
    // right press cancel, a left release or double click completes.
    virtual SketchEvent ClassifyEvent();
    // The feedback; nothing in the base.
    virtual void Draw(CDC* dc);
    // Takes the feedback away: draws it again.
    virtual void Erase(CDC* dc);
    // The tool's constraint on a tracked point; none in the base.
    virtual LongPoint ConstrainPoint(const LongPoint& point);
    // A further click of a multi-click tool; nothing in the base.
    virtual void AddPoint(const LongPoint& point);
    // Moves the feedback to the point and refreshes the size read-out;
    // nothing in the base.
    virtual void Update(const LongPoint& point);

    IToolViewServices* m_pView = nullptr;
    HGDIOBJ m_pOldPen;
    HGDIOBJ m_pOldBrush;
    MSG m_msg;
    int m_nFlags = 0;

protected:
    // The creation protocol's common steps for a finished object: the undo
    // step "Creation" must have been recorded before the object was made;
    // this gives it the document's current pen (and fill when closed),
    // its extents and the default datum, puts it frontmost on the active
    // layer and selects it alone.
    void AddCreatedShape(CVQShape* shape, bool withDocumentPen = true);
    // Records the undo step "Creation": the drawing as it is before the new
    // object exists.
    void PushCreationUndo();
};
