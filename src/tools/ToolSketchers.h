#pragma once
// The drawing tools that track the mouse. The view decides what a press
// means (rulers, layer buttons, mode tools, picks and their refusals) and
// hands a press with such a tool current to RunSketcherTool, which builds
// the tool's sketcher with the factory of its row in the tool table
// (ToolTable.h), runs its tracking loop and throws it away.

#include "kernel/FixedMath.h"
#include "platform/Win32.h"

class CEdge;
struct DimFormat;
struct DimStandard;
class IRotateSelectionServices;
class IToolViewServices;
class CVQShape;
class IToolMistakes;
class ParallelAttr;

// What the rotate tool turns, as the view gives it: the view's part in the
// turn, the single selected object's rotation (else 0), whether the pivot
// lies behind the dial (Alt not held) and, when a dimension tied to no
// object is selected, the middle of the selection everything turns about.
// Without the view's part nothing movable is selected: the tool makes nothing.
struct RotateTarget {
    IRotateSelectionServices* selection = nullptr;   // not owned
    Fixed initialAngle = 0;
    bool pivotBehind = true;
    bool aboutCentre = false;
    LongPoint centre{0, 0};
};

// What the view picked under the press for a tool that needs an object.
struct ToolTarget {
    CVQShape* shape = nullptr;   // not owned
    CEdge* edge = nullptr;       // not owned; a temporary edge is deleted by the view afterwards
    LongPoint point{0, 0};       // the pressed point in drawing coordinates
    // The view's count of wrong clicks, for a tool that picks a further
    // object itself (the second circle of the tangent to two circles); null:
    // wrong clicks only beep.
    IToolMistakes* mistakes = nullptr;
    // The view's settings of the figure tools: the regular polygon's side
    // count, the star's point count and thickness in percent.
    int polygonSides = 6;
    int starPoints = 5;
    int starThickness = 50;
    // The drawing's current parallel-line attributes, copied by the
    // parallel tools; null: those tools make nothing.
    const ParallelAttr* parallelAttr = nullptr;
    // The drawing's standard and three formats (linear, radial, angular) of
    // new dimensions, and the view's chain mode of linear dimensions (0
    // Single, 1 Chained, 2 Baseline); null: the dimension tools make nothing.
    const DimStandard* dimStandard = nullptr;
    const DimFormat* dimFormats = nullptr;
    int dimChainMode = 0;
    // The selection a tool that acts on it turns (ToolPick::Selection).
    RotateTarget rotate{};
};

// Whether the tool's sketcher is in this build; a tool without one keeps
// its command disabled.
bool IsSketcherTool(UINT toolId);

// Runs the tool from the pressed point (drawing pixels: client pixels plus
// the scroll origin), its feedback clipped to the client rectangle clip
// (none when null), with the tracking flags of the tool table. True when
// the tool completed with a result; false when it was cancelled, produced
// nothing, or has no sketcher.
bool RunSketcherTool(UINT toolId, IToolViewServices& view, const ToolTarget& target, POINT pressed, const RECT* clip,
                     int flags);
