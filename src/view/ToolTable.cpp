/*
 * Maps a tool id to the fixed set of properties that tells the view how the tool behaves. The rows
 * are built once, on the first lookup, and are only read afterwards. Each starts from the defaults
 * of ToolInfo, directly or through Drawing or Picking, and With then adjusts single fields, so a
 * row states just what differs. A lookup scans the rows in order and always returns a reference to
 * static data, with a default row standing for ids that have none.
 */
#include "view/ToolTable.h"

#include <array>

namespace {

constexpr UINT kHintBlank = 680;
constexpr UINT kToolOptions = 40409;
constexpr UINT kAttributeOptions = 40205;

constexpr UINT kCursorHand = 140;
constexpr UINT kCursorPick = 152;
constexpr UINT kCursorCross = 176;
constexpr UINT kCursorRotate = 179;
constexpr UINT kCursorAddHandles = 180;
constexpr UINT kCursorDeleteHandles = 182;
constexpr UINT kCursorZoomIn = 183;
constexpr UINT kCursorZoomOut = 184;
constexpr UINT kCursorStraightFreehand = 187;
constexpr UINT kCursorPaste = 188;
constexpr UINT kCursorTarget = 189;
constexpr UINT kCursorExtrude = 194;
constexpr UINT kCursorExtrudeClosed = 195;
constexpr UINT kCursorArrow = 199;
constexpr UINT kCursorApplyOne = 201;
constexpr UINT kCursorApply = 202;
constexpr UINT kCursorApplyMany = 203;
constexpr UINT kCursorText = 1108;

// A plain drawing tool: blank hint, cross with the snap keys, guides.
constexpr ToolInfo Drawing(UINT first, UINT last, UINT altCommand = 0)
{
    // Fields not set here keep their defaults: no pick, so the press needs no object, snapMode 2
    // and no tracking flags.
    ToolInfo t;
    t.first = first;
    t.last = last;
    t.kind = ToolKind::Sketcher;
    t.hint = kHintBlank;
    t.altCommand = altCommand;
    t.crossHairGuides = true;
    t.cursor = kCursorCross;
    t.snapKeyCursors = true;
    return t;
}

// A tool that starts from a clicked object.
constexpr ToolInfo Picking(UINT first, UINT last, ToolPick pick, UINT noObject, UINT edge, bool reset, UINT hint,
                           UINT hintAfter, UINT cursor = kCursorPick)
{
    ToolInfo t;
    t.first = first;
    t.last = last;
    t.kind = ToolKind::Sketcher;
    t.pick = pick;
    // The two messages tell a miss from an object hit at an unsuitable place. Ids 41010 and 41011
    // pass 6101 and 6102, while 41012 passes 6101 for both.
    t.noObjectMessage = noObject;
    t.edgeMessage = edge;
    t.resetsMistakes = reset;
    // Kept apart from the hint shown on choosing the tool, since the two can differ: id 41015
    // passes 697 as hint and 696 as hintAfter.
    t.hintAfter = hintAfter;
    // Replaces the default of 2, which the rows made by Drawing keep.
    t.snapMode = 0;
    t.hint = hint;
    t.cursor = cursor;
    return t;
}

// Takes the row by value and returns the changed copy. The change runs after Drawing or Picking
// has filled the row, so it can override them, as id 41110 does by turning its kind from Sketcher
// into View. A plain function pointer is expected, so the lambdas cannot capture anything.
constexpr ToolInfo With(ToolInfo t, void (*change)(ToolInfo&))
{
    change(t);
    return t;
}

const auto& Table()
{
    // The array's length follows from the rows, so adding one needs no count. The ranges do not
    // overlap, and a new row should keep it so, because the lookup stops at the first match.
    static const auto table = std::to_array<ToolInfo>({
        With({}, [](ToolInfo& t) {
            t.first = t.last = 41000;
            t.kind = ToolKind::View;
            t.cursor = kCursorArrow;
        }),
        With({}, [](ToolInfo& t) {
            t.first = t.last = 41001;
            t.kind = ToolKind::Sketcher;
            // The flags are bits, so 1 and 2 combine to 3: neither scrolling nor snapping while
            // this tool tracks.
            t.trackFlags = kTrackNoAutoScroll | kTrackNoSnap;
            t.keptWhenCancelled = true;
            t.cursor = kCursorRotate;
            t.altCursor = kCursorTarget;
        }),
        With({}, [](ToolInfo& t) {
            t.first = 41002;
            t.last = 41003;
            t.kind = ToolKind::View;
            // Set by hand because this row does not come from Picking; without it snapMode would
            // be 2.
            t.snapMode = 0;
            t.hint = kHintBlank;
            t.crossHairGuides = true;
            t.cursor = kCursorCross;
        }),
        Drawing(41004, 41009),
        Picking(41010, 41010, ToolPick::LineOrArcEdge, 6101, 6102, true, 691, 691),
        Picking(41011, 41011, ToolPick::NonCurveEdge, 6101, 6102, true, 691, 691),
        Picking(41012, 41012, ToolPick::AnyEdge, 6101, 6101, true, 691, 691),
        With(Picking(41013, 41013, ToolPick::AnyObject, 0, 0, false, 686, 686),
             [](ToolInfo& t) { t.intoGroups = false; }),
        Picking(41014, 41014, ToolPick::CircularObject, 6104, 0, true, 695, 695),
        With(Picking(41015, 41015, ToolPick::CircularObject, 6104, 0, true, 697, 696),
             [](ToolInfo& t) { t.trackFlags = kTrackNoAutoScroll | kTrackNoSnap; }),
        Picking(41016, 41016, ToolPick::StraightEdge, 6110, 6110, false, 692, 692),
        Drawing(41017, 41018),
        Drawing(41019, 41022, kToolOptions),
        Drawing(41023, 41030),
        Picking(41031, 41031, ToolPick::Circle, 6108, 0, true, 690, 690),
        Drawing(41032, 41034),
        Picking(41035, 41035, ToolPick::Arc, 6109, 0, true, 689, 689),
        Drawing(41036, 41037),
        With(Drawing(41038, 41040), [](ToolInfo& t) {
            // Switches off what Drawing has just switched on, so C, E and M leave the cursor alone
            // here and Shift changes it instead.
            t.snapKeyCursors = false;
            t.shiftCursor = kCursorStraightFreehand;
            t.shiftNeedsKeys = true;
        }),
        Drawing(41041, 41041),
        Drawing(41042, 41044, kToolOptions),
        With(Drawing(41045, 41045, kToolOptions), [](ToolInfo& t) {
            // Adds a pick to a drawing tool: the kind stays Sketcher, so the press must first hit
            // a suitable edge before tracking starts. The guides and the blank hint from Drawing
            // remain.
            t.pick = ToolPick::ExtrudeEdge;
            t.noObjectMessage = 6106;
            t.edgeMessage = 6102;
            t.intoGroups = false;
            t.resetsMistakes = true;
            t.snapKeyCursors = false;
            t.cursor = kCursorExtrude;
        }),
        With(Drawing(41046, 41046, kToolOptions), [](ToolInfo& t) {
            // Differs from the row of 41045 in its cursor and in leaving resetsMistakes false, so
            // a good pick does not clear the count of wrong clicks.
            t.pick = ToolPick::ExtrudeEdge;
            t.noObjectMessage = 6106;
            t.edgeMessage = 6102;
            t.intoGroups = false;
            t.snapKeyCursors = false;
            t.cursor = kCursorExtrudeClosed;
        }),
        Drawing(41047, 41048, kToolOptions),
        With(Drawing(41049, 41049), [](ToolInfo& t) {
            // Keeps the cross and the guides of a drawing tool, but the press goes to the view's
            // own handling and builds no tracking tool.
            t.kind = ToolKind::View;
            t.snapKeyCursors = false;
        }),
        With({}, [](ToolInfo& t) {
            t.first = t.last = 41050;
            t.kind = ToolKind::View;
            t.cursor = kCursorPaste;
        }),
        With(Drawing(41051, 41051), [](ToolInfo& t) {
            t.kind = ToolKind::View;
            t.snapKeyCursors = false;
        }),
        With({}, [](ToolInfo& t) {
            t.first = t.last = 41052;
            t.kind = ToolKind::Sketcher;
            t.intoGroups = false;
            t.cursor = kCursorText;
        }),
        With({}, [](ToolInfo& t) {
            t.first = t.last = 41101;
            t.kind = ToolKind::View;
            t.cursor = kCursorHand;
        }),
        With({}, [](ToolInfo& t) {
            t.first = t.last = 41102;
            t.kind = ToolKind::View;
            // Alt counts twice in this row: it runs this command when the tool is being chosen,
            // and shows altCursor once the tool is in use.
            t.altCommand = kAttributeOptions;
            t.cursor = kCursorApply;
            t.altCursor = kCursorApplyOne;
            t.shiftCursor = kCursorApplyMany;
        }),
        With({}, [](ToolInfo& t) {
            t.first = t.last = 41103;
            t.kind = ToolKind::Sketcher;
            // Same flags and cancel behaviour as id 41001; the two rows differ in their cursors.
            t.trackFlags = kTrackNoAutoScroll | kTrackNoSnap;
            t.keptWhenCancelled = true;
            t.cursor = kCursorZoomIn;
            t.altCursor = kCursorZoomOut;
        }),
        With({}, [](ToolInfo& t) {
            t.first = 41104;
            t.last = 41106;
            t.kind = ToolKind::Sketcher;
            t.hint = 682;
            t.cursor = kCursorTarget;
        }),
        Picking(41107, 41107, ToolPick::StraightEdge, 6102, 6102, false, 692, 0, kCursorTarget),
        With(Picking(41108, 41109, ToolPick::RadialObject, 6105, 0, false, 695, 0, kCursorTarget),
             [](ToolInfo& t) { t.snapsWhileTracking = true; }),
        With(Picking(41110, 41110, ToolPick::CircularObject, 6104, 0, false, 695, 0, kCursorTarget),
             [](ToolInfo& t) { t.kind = ToolKind::View; }),
        With(Picking(41111, 41111, ToolPick::StraightEdge, 6102, 6102, true, 693, 0, kCursorTarget),
             [](ToolInfo& t) { t.trackFlags = kTrackNoSnap; }),
        With({}, [](ToolInfo& t) {
            t.first = t.last = 41112;
            t.kind = ToolKind::View;
            t.cursor = kCursorAddHandles;
            t.altCursor = kCursorDeleteHandles;
        }),
        With({}, [](ToolInfo& t) {
            // This id lies above kToolLast (41113), so a range test from kToolFirst to kToolLast
            // does not include it, though the lookup finds it.
            t.first = t.last = 41170;
            t.kind = ToolKind::View;
            t.cursor = kCursorPaste;
        }),
    });
    return table;
}

}  // namespace

const ToolInfo& FindToolInfo(UINT toolId)
{
    for (const ToolInfo& row : Table()) {
        // Both ends belong to the range: 41005 stops at the row 41004 to 41009, while 41060 falls
        // in the gap between 41052 and 41101 and matches nothing.
        if (row.first <= toolId && toolId <= row.last)
            return row;
    }
    // Static, so the reference stays valid after the return. Callers need no null check but must
    // look at the kind, which is None here.
    static const ToolInfo none;
    return none;
}
