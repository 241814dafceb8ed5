#pragma once
// What each tool id of the drawing view means: whether a press builds a
// tracking tool, which object the press must hit first and what a wrong
// click is told, the tracking flags, the hint set after the tool returns,
// what choosing the tool sets (snapping, hint, the Alt option command), and
// the cursor and guides that the tool shows. One row per id range; ids
// without a row are no tools and a press with them does nothing.

#include "platform/Win32.h"

// What a press with the tool does.
enum class ToolKind : BYTE {
    None,       // nothing
    Sketcher,   // a tracking tool (ToolSketchers.h), after the pick
    View,       // the view's own handling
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
    int snapMode = 2;
    UINT hint = 0;
    UINT altCommand = 0;        // with Alt the command runs instead
    // Its guides and cursor.
    bool crossHairGuides = false;
    UINT cursor = 0;            // 0: the system's "not allowed"
    UINT altCursor = 0;         // with Alt held
    UINT shiftCursor = 0;       // with Shift held
    bool shiftNeedsKeys = false;   // the Shift cursor only where keys are asked for
    bool snapKeyCursors = false;   // C, E and M show the snap cursors
};

// The row of the id; a row of kind None for ids that are no tools.
const ToolInfo& FindToolInfo(UINT toolId);

// The tool ids.
constexpr UINT kToolArrow = 41000;
constexpr UINT kToolMarquee = 41002;
constexpr UINT kToolTouchMarquee = 41003;
constexpr UINT kToolRotate = 41001;
constexpr UINT kToolFirst = 41000;
constexpr UINT kToolLast = 41113;
constexpr UINT kToolRepeatedPaste = 41050;
constexpr UINT kToolDatumEdit = 41051;
constexpr UINT kToolText = 41052;
constexpr UINT kToolHand = 41101;
constexpr UINT kToolZoom = 41103;
constexpr UINT kToolPlaceSymbol = 41170;
