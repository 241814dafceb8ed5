#pragma once
// What each tool id of the drawing view means: whether a press builds a
// tracking tool, which object the press must hit first and what a wrong
// click is told, the tracking flags, the hint set after the tool returns,
// what choosing the tool sets (snapping, hint, the Alt option command), and
// the cursor and guides that the tool shows, and the tracking tool a press
// builds. One row per id range; ids without a row are no tools and a press
// with them does nothing. A new tool is one row here and its class.

#include "ids/CommandIds.h"
#include "model/PointSnap.h"
#include "platform/Win32.h"

#include <memory>

class CSketcher;
struct ToolTarget;

// Builds the tool's sketcher with its construction arguments, from the tool
// id (for a row of several ids) and the view's pick; null when the pick is
// not one the tool takes.
using SketcherFactory = std::unique_ptr<CSketcher> (*)(UINT toolId, const ToolTarget& target);

// What a press with the tool does.
enum class ToolKind : BYTE {
    None,       // nothing
    Sketcher,   // a tracking tool (ToolSketchers.h), after the pick; the row's
                // factory builds it, a row without one keeps the command disabled
    View,       // the view's own handling
};

// The view's own part in a press, named by the row: the whole handling of a
// row of kind View; before a sketcher row's pick, a step that may take the
// press (Text); in place of a sketcher row's plain run, the view's run
// (DimensionChain). The view keeps one handler per value.
enum class ViewPress : BYTE {
    None,
    Arrow,             // select, move, reshape, or a marquee on empty space
    Marquee,           // the selection rectangle (touching with the touch marquee)
    Marker,            // a marker at the press; Alt: back to the arrow
    Hand,              // scrolls the picture along
    ApplyAttributes,   // the copied attributes onto the object at the press
    CentreMark,        // a centre mark on the circular object at the press
    EditHandles,       // adds or (Alt) removes a handle at the press
    RepeatedPaste,     // the clipboard at each press; Alt: back to the arrow
    PlaceSymbol,       // a copy of the kept symbol at the press
    DatumEdit,         // the selection's datum; Alt or nothing selected: the arrow
    Zoom,              // zooms at the press; Ctrl: back to the arrow
    Text,              // a text at the press is edited where it stands; hidden texts: the arrow
    DimensionChain,    // the linear dimension tools, kept between presses of a chain
    Count
};

// What the press must hit before the tool runs.
enum class ToolPick : BYTE {
    None,
    LineOrArcEdge,     // a straight edge or a circular arc edge; one-edge objects give edge 0
    NonCurveEdge,      // any edge but a curve; no edge is told at once, not counted
    AnyEdge,           // any edge
    AnyObject,         // any object; nothing under the press does nothing
    CircularObject,    // a radial object with equal radii
    StraightEdge,      // a straight edge
    Circle,            // a circle object
    Arc,               // a circular arc object that is not a chord
    ExtrudeEdge,       // a straight edge of an object that is not radial, wide enough
    RadialObject,      // any radial object
    Selection,         // nothing under the press: the view gives its selection (RotateTarget)
};

// Tracking flags.
constexpr int kTrackNoAutoScroll = 1;
constexpr int kTrackNoSnap = 2;

struct ToolInfo {
    UINT first = 0;
    UINT last = 0;
    ToolKind kind = ToolKind::None;
    ToolPick pick = ToolPick::None;
    UINT noObjectMessage = 0;   // a press that found no suitable object
    UINT edgeMessage = 0;       // an object without a suitable edge there
    bool intoGroups = true;     // the pick searches into groups
    bool resetsMistakes = false;   // a successful pick resets the wrong clicks
    int trackFlags = 0;
    UINT hintAfter = 0;         // set again after the tool returns
    bool keptWhenCancelled = false;   // a cancelled use leaves the tool current
    bool snapsWhileTracking = false;  // grid snapping on while it tracks, off after
    // Choosing the tool.
    PointSnapMode::Value snapMode = PointSnapMode::ObjectsOrGrid;
    UINT hint = 0;
    UINT altCommand = 0;        // with Alt the command runs instead
    // Its guides and cursor.
    bool crossHairGuides = false;
    UINT cursor = 0;            // 0: the system's "not allowed"
    UINT altCursor = 0;         // with Alt held
    UINT shiftCursor = 0;       // with Shift held
    bool shiftNeedsKeys = false;   // the Shift cursor only where keys are asked for
    bool snapKeyCursors = false;   // C, E and M show the snap cursors
    // The view's part in the press.
    ViewPress press = ViewPress::None;
    // The tracking tool; null when it is not in this build.
    SketcherFactory makeSketcher = nullptr;
};

// The row of the id; a row of kind None for ids that are no tools.
const ToolInfo& FindToolInfo(UINT toolId);
