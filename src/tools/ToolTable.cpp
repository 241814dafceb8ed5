/*
 * Describes the tools as rows of data and finds the row for a tool id. A row covers a range of ids
 * and holds hints, cursors, pick rules and, for the tools that track the mouse, a factory. Drawing
 * and Picking give the common starting values, With changes single fields, and Makes attaches the
 * factory. FindToolInfo returns the row, and RunSketcherTool calls its factory with the id and the
 * picked target. Factories that serve several ids work out the variant from the id, so the order
 * of the ids matters to them.
 */
#include "tools/ToolTable.h"

#include "ids/CursorIds.h"
#include "ids/StringIds.h"
#include "model/Edge.h"
#include "model/VQArcShape.h"
#include "model/VQCircle.h"
#include "model/VQShape.h"
#include "tools/ArcSketcher.h"
#include "tools/BezierSketcher.h"
#include "tools/CircleSketcher.h"
#include "tools/ConstrLineSketcher.h"
#include "tools/CubicSketcher.h"
#include "tools/DimSketchers.h"
#include "tools/EllipticSketcher.h"
#include "tools/ExtrudeSketcher.h"
#include "tools/FreehandSketcher.h"
#include "tools/LineSketcher.h"
#include "tools/OffsetArcSketcher.h"
#include "tools/OffsetCircleSketcher.h"
#include "tools/ParallelSketchers.h"
#include "tools/PolySketcher.h"
#include "tools/RegularFigureSketchers.h"
#include "tools/RectSketcher.h"
#include "tools/RotateSketcher.h"
#include "tools/RndRectSketcher.h"
#include "tools/SpecialLineSketcher.h"
#include "tools/TangentLineSketcher.h"
#include "tools/TextSketcher.h"
#include "tools/ToolSketchers.h"

#include <array>
#include <cstdint>

namespace {

// ---- what the factories of the rows need

double DistanceSquared(const LongPoint& a, const LongPoint& b)
{
    // Doubles hold the squares of 16.16 coordinates, which would overflow 32-bit integers. The
    // results are only compared, so no square root is needed.
    const double dx = double(a.x) - b.x;
    const double dy = double(a.y) - b.y;
    return dx * dx + dy * dy;
}

// The end of the edge nearer to the point; the end point on a tie.
LongPoint NearerEnd(const CEdge& edge, const LongPoint& point)
{
    // For an edge from (0, 0) to (10, 0), a press at (3, 0) compares 9 with 49 and takes the
    // start.
    return DistanceSquared(edge.m_start, point) < DistanceSquared(edge.m_end, point) ? edge.m_start : edge.m_end;
}

// An object's centre: a radial object's centre, else the middle of its
// extents.
LongPoint ObjectCentre(const CVQShape& shape)
{
    // The middle of an arc's extents is in general not the centre of its circle, so radial objects
    // are asked directly.
    if (shape.IsRadial())
        return shape.GetRadialCenter();
    const LongRect e = shape.GetExtents();
    // The sum is made in 64 bits so that two large coordinates cannot overflow. The shift rounds
    // down: -3 and 0 give -2.
    return LongPoint{Fixed((std::int64_t(e.left) + e.right) >> 1), Fixed((std::int64_t(e.top) + e.bottom) >> 1)};
}

// The angle steps of the constrained-line tools, in id order.
constexpr int kAngleSteps[] = {90, 45, 30, 15, 5};

// ---- the kinds of rows

// A plain drawing tool: blank hint, cross with the snap keys, guides.
constexpr ToolInfo Drawing(UINT first, UINT last, UINT altCommand = 0)
{
    // Fields not set here keep the defaults of ToolInfo. With can still change any of them
    // afterwards, as the extrude and marker rows do.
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
    t.noObjectMessage = noObject;
    t.edgeMessage = edge;
    t.resetsMistakes = reset;
    t.hintAfter = hintAfter;
    // The row itself has snapping off. CSpecialLineSketcher::Begin switches to ObjectsOrGrid once
    // its line is being drawn.
    t.snapMode = PointSnapMode::Off;
    t.hint = hint;
    t.cursor = cursor;
    return t;
}

// The row is taken and returned by value, so a change touches only this copy. The parameter is a
// plain function pointer, so the lambdas passed to it cannot capture anything.
constexpr ToolInfo With(ToolInfo t, void (*change)(ToolInfo&))
{
    change(t);
    return t;
}

// The extrude tools: the band off the picked straight edge of the picked
// object, several segments with the second tool.
std::unique_ptr<CSketcher> MakeExtrudeSketcher(UINT id, const ToolTarget& target)
{
    // The edge, the shape and the attributes are needed together, and a curved edge is refused as
    // well. Null makes RunSketcherTool return false without any tracking.
    if (!target.shape || !target.edge || !target.parallelAttr || target.edge->m_kind != CEdge::kStraight)
        return nullptr;
    return std::make_unique<CExtrudeSketcher>(*target.parallelAttr, id == kToolClosedExtrude, target.edge->m_start,
                                              target.edge->m_end, target.shape);
}

// The rotate tool turns what the view gave; nothing when nothing movable
// is selected.
std::unique_ptr<CSketcher> MakeRotateSketcher(UINT, const ToolTarget& target)
{
    const RotateTarget& rotate = target.rotate;
    if (!rotate.selection)
        return nullptr;
    // The centre is passed as a pointer into the target, which stays alive while RunSketcherTool
    // tracks. Null tells the sketcher that no centre was given.
    return std::make_unique<CRotateSketcher>(rotate.initialAngle, rotate.pivotBehind,
                                             rotate.aboutCentre ? &rotate.centre : nullptr, *rotate.selection);
}

// The row with its tracking tool.
constexpr ToolInfo Makes(ToolInfo t, SketcherFactory make)
{
    // Only rows that pass through here get a factory. IsSketcherTool tests this field, not the
    // row's kind, so a row of the Sketcher kind left without Makes would not count as a sketcher
    // tool.
    t.makeSketcher = make;
    return t;
}

// The rows are built on the first call and live until the program ends, so references to them stay
// good.
const auto& Table()
{
    // The array takes its length from the list, so a new row needs no count changed. The search
    // takes the first row that matches, so ranges should not overlap.
    static const auto table = std::to_array<ToolInfo>({
        With({}, [](ToolInfo& t) {
            t.first = t.last = kToolArrow;
            // Rows of the View kind have no factory; their press value names what the view does
            // with the press.
            t.kind = ToolKind::View;
            t.press = ViewPress::Arrow;
            t.cursor = kCursorArrow;
        }),
        Makes(With({}, [](ToolInfo& t) {
            t.first = t.last = kToolRotate;
            t.kind = ToolKind::Sketcher;
            // This tool acts on the selection instead of an object under the press, so its factory
            // reads target.rotate and not the shape or edge.
            t.pick = ToolPick::Selection;
            t.trackFlags = kTrackNoAutoScroll | kTrackNoSnap;
            t.keptWhenCancelled = true;
            t.cursor = kCursorRotate;
            t.altCursor = kCursorTarget;
        }), MakeRotateSketcher),
        With({}, [](ToolInfo& t) {
            // One row serves both marquee tools, since nothing in it depends on which of the two
            // is current.
            t.first = kToolMarquee;
            t.last = kToolTouchMarquee;
            t.kind = ToolKind::View;
            t.press = ViewPress::Marquee;
            t.snapMode = PointSnapMode::Off;
            t.hint = kHintBlank;
            t.crossHairGuides = true;
            t.cursor = kCursorCross;
        }),
        Makes(Drawing(kToolLine, kToolLine),
              [](UINT, const ToolTarget&) -> std::unique_ptr<CSketcher> {
                  // A plain line needs nothing from the target, so this factory cannot fail for
                  // want of a pick.
                  return std::make_unique<CLineSketcher>();
              }),
        Makes(Drawing(kToolLine90, kToolLine5),
              [](UINT id, const ToolTarget&) -> std::unique_ptr<CSketcher> {
                  // The distance from the first id indexes the steps: kToolLine90 gives 90 and the
                  // id after it 45. The ids up to kToolLine5 must therefore be consecutive and
                  // exactly as many as the steps.
                  return std::make_unique<CConstrLineSketcher>(kAngleSteps[id - kToolLine90]);
              }),
        Makes(Picking(kToolPerpendicularLine, kToolPerpendicularLine, ToolPick::LineOrArcEdge,
                      kMsgClickStraightOrCircular, kMsgSelectEdge, true, kHintClickLineOrArc, kHintClickLineOrArc),
              [](UINT, const ToolTarget& target) -> std::unique_ptr<CSketcher> {
                  // Without an edge CSpecialLineSketcher would have nothing to project onto, so no
                  // sketcher is made.
                  if (!target.edge)
                      return nullptr;
                  // The sketcher keeps the pointer and does not own the edge, so the view may
                  // delete a temporary edge only after tracking.
                  return std::make_unique<CSpecialLineSketcher>(target.edge, CSpecialLineSketcher::kPerpendicular);
              }),
        Makes(Picking(kToolMidpointLine, kToolMidpointLine, ToolPick::NonCurveEdge, kMsgClickStraightOrCircular,
                      kMsgSelectEdge, true, kHintClickLineOrArc, kHintClickLineOrArc),
              [](UINT, const ToolTarget& target) -> std::unique_ptr<CSketcher> {
                  if (!target.edge)
                      return nullptr;
                  // The constructor copies the midpoint into m_anchor, so neither this local nor
                  // the edge is needed once the sketcher exists.
                  LongPoint middle;
                  return std::make_unique<CSpecialLineSketcher>(target.edge->GetMidPoint(middle));
              }),
        Makes(Picking(kToolEndPointLine, kToolEndPointLine, ToolPick::AnyEdge, kMsgClickStraightOrCircular,
                      kMsgClickStraightOrCircular, true, kHintClickLineOrArc, kHintClickLineOrArc),
              [](UINT, const ToolTarget& target) -> std::unique_ptr<CSketcher> {
                  if (!target.edge)
                      return nullptr;
                  // The pressed point decides the end: the line starts from whichever end of the
                  // edge was closer to the click.
                  return std::make_unique<CSpecialLineSketcher>(NearerEnd(*target.edge, target.point));
              }),
        Makes(With(Picking(kToolCentreLine, kToolCentreLine, ToolPick::AnyObject, 0, 0, false, kHintClickObject,
                           kHintClickObject),
                   [](ToolInfo& t) { t.intoGroups = false; }),
              [](UINT, const ToolTarget& target) -> std::unique_ptr<CSketcher> {
                  if (!target.shape)
                      return nullptr;
                  // The centre is worked out once, at the press, and copied as the anchor; the
                  // shape is not used again.
                  return std::make_unique<CSpecialLineSketcher>(ObjectCentre(*target.shape));
              }),
        Makes(Picking(kToolTangentFromCircle, kToolTangentFromCircle, ToolPick::CircularObject,
                      kMsgClickCircleOrArc, 0, true, kHintClickCircleOrArc, kHintClickCircleOrArc),
              [](UINT, const ToolTarget& target) -> std::unique_ptr<CSketcher> {
                  // Only a radial object is asked for a centre and radii below.
                  if (!target.shape || !target.shape->IsRadial())
                      return nullptr;
                  auto sketcher =
                      std::make_unique<CSpecialLineSketcher>(std::int16_t(CSpecialLineSketcher::kTangent));
                  // The mode constructor leaves the anchor and radius at zero. Both must be set
                  // before tracking starts, because Update works out the tangent point from them.
                  sketcher->m_anchor = target.shape->GetRadialCenter();
                  // The x radius alone stands for the circle, which relies on the pick rule of
                  // this row letting only circular objects through.
                  sketcher->m_radius = target.shape->GetRadii().x;
                  return sketcher;
              }),
        Makes(With(Picking(kToolTangentOfCircles, kToolTangentOfCircles, ToolPick::CircularObject,
                           kMsgClickCircleOrArc, 0, true, kHintFirstCircleOrArc, kHintClickFirstCircleOrArc),
                   [](ToolInfo& t) { t.trackFlags = kTrackNoAutoScroll | kTrackNoSnap; }),
              [](UINT, const ToolTarget& target) -> std::unique_ptr<CSketcher> {
                  if (!target.shape || !target.shape->IsRadial())
                      return nullptr;
                  // The second circle is picked by the sketcher itself while it tracks, so it is
                  // given the view's mistake counter as well as the first circle.
                  return std::make_unique<CTangentLineSketcher>(target.shape, target.mistakes);
              }),
        Makes(Picking(kToolParallelToEdge, kToolParallelToEdge, ToolPick::StraightEdge, kMsgClickStraightLineEdges,
                      kMsgClickStraightLineEdges, false, kHintClickLineOrEdge, kHintClickLineOrEdge),
              [](UINT, const ToolTarget& target) -> std::unique_ptr<CSketcher> {
                  if (!target.edge)
                      return nullptr;
                  // The edge serves twice: Update offsets its two ends, and Complete looks up its
                  // owner for the pen.
                  return std::make_unique<CSpecialLineSketcher>(target.edge, CSpecialLineSketcher::kParallel);
              }),
        Makes(Drawing(kToolRectangle, kToolCentreRectangle),
              [](UINT id, const ToolTarget&) -> std::unique_ptr<CSketcher> {
                  // Any id of the row other than kToolRectangle draws from the centre.
                  return std::make_unique<CRectSketcher>(id == kToolRectangle ? CRectSketcher::kCornerToCorner
                                                                              : CRectSketcher::kFromCentre);
              }),
        Makes(Drawing(kToolRegularPolygonFirst, kToolRegularPolygonLast, kCmdToolOptions),
              [](UINT id, const ToolTarget& target) -> std::unique_ptr<CSketcher> {
                  // The id's place in the range, 0 for the first tool, picks the variant, while
                  // the side count comes from the view's settings.
                  return std::make_unique<CRegPolySketcher>(int(id - kToolRegularPolygonFirst), target.polygonSides);
              }),
        Makes(Drawing(kToolFollowingRoundRect, kToolEllipticalRoundRect),
              [](UINT id, const ToolTarget&) -> std::unique_ptr<CSketcher> {
                  // Following, circular and elliptical corners, in id order.
                  return std::make_unique<CRndRectSketcher>(int(kToolEllipticalRoundRect - id));
              }),
        Makes(Drawing(kToolDiameterCircle, kToolThreePointCircle),
              [](UINT id, const ToolTarget&) -> std::unique_ptr<CSketcher> {
                  // The modes stand in the order of the ids, from kToolDiameterCircle to
                  // kToolThreePointCircle. A new id within the range needs an entry here at the
                  // same place, or the index below picks the wrong mode or runs past the end.
                  constexpr CCircleSketcher::Mode kModes[] = {CCircleSketcher::kDiameter,
                                                              CCircleSketcher::kCentreRadius,
                                                              CCircleSketcher::kThreePoints};
                  return std::make_unique<CCircleSketcher>(kModes[id - kToolDiameterCircle]);
              }),
        Makes(Drawing(kToolEllipse, kToolCentreEllipse),
              [](UINT id, const ToolTarget&) -> std::unique_ptr<CSketcher> {
                  // The corner-drawn and centre-drawn tools differ only in this argument: 1 for
                  // kToolEllipse and 0 for the other.
                  return std::make_unique<CEllipticSketcher>(id == kToolEllipse ? 1 : 0);
              }),
        Makes(Picking(kToolConcentricCircle, kToolConcentricCircle, ToolPick::Circle, kMsgClickCircle, 0, true,
                      kHintClickCircle, kHintClickCircle),
              [](UINT, const ToolTarget& target) -> std::unique_ptr<CSketcher> {
                  // A cast of null gives null, so the one test below covers both a missing object
                  // and one of another class.
                  auto* circle = dynamic_cast<CVQCircle*>(target.shape);
                  if (!circle)
                      return nullptr;
                  return std::make_unique<COffsetCircleSketcher>(circle);
              }),
        Makes(Drawing(kToolCentreArc, kToolEllipticArc),
              [](UINT id, const ToolTarget&) -> std::unique_ptr<CSketcher> {
                  // As with the circles, the id minus kToolCentreArc is the index, so this order
                  // must follow the ids.
                  constexpr CArcSketcher::Mode kModes[] = {CArcSketcher::kCentreRadius, CArcSketcher::kThreePoints,
                                                           CArcSketcher::kElliptic};
                  return std::make_unique<CArcSketcher>(kModes[id - kToolCentreArc]);
              }),
        Makes(Picking(kToolConcentricArc, kToolConcentricArc, ToolPick::Arc, kMsgClickCircularArc, 0, true,
                      kHintClickArc, kHintClickArc),
              [](UINT, const ToolTarget& target) -> std::unique_ptr<CSketcher> {
                  // Only circular arcs have a centre to copy about.
                  auto* arc = dynamic_cast<CVQArcShape*>(target.shape);
                  // The null test comes first because m_kind is read through the cast pointer.
                  if (!arc || (arc->m_kind != CVQArcShape::kRadial && arc->m_kind != CVQArcShape::kThreePoint))
                      return nullptr;
                  return std::make_unique<COffsetArcSketcher>(arc);
              }),
        Makes(Drawing(kToolClosedPolygon, kToolOpenPolygon),
              [](UINT id, const ToolTarget&) -> std::unique_ptr<CSketcher> {
                  // The flag is true for the closed polygon and false for the open one.
                  return std::make_unique<CPolySketcher>(id == kToolClosedPolygon);
              }),
        Makes(With(Drawing(kToolFreehand, kToolBezier),
                   [](ToolInfo& t) {
                       // These settings replace what Drawing set, and they hold for the Bezier
                       // tool too, since it shares the row.
                       t.snapKeyCursors = false;
                       t.shiftCursor = kCursorStraightFreehand;
                       t.shiftNeedsKeys = true;
                   }),
              [](UINT id, const ToolTarget&) -> std::unique_ptr<CSketcher> {
                  // The Bezier tool is split off first. The ids that remain are freehand tools,
                  // closed only for kToolClosedFreehand.
                  if (id == kToolBezier)
                      return std::make_unique<CBezierSketcher>();
                  return std::make_unique<CFreehandSketcher>(id == kToolClosedFreehand);
              }),
        Makes(Drawing(kToolSpline, kToolSpline),
              [](UINT, const ToolTarget&) -> std::unique_ptr<CSketcher> {
                  return std::make_unique<CCubicSketcher>();
              }),
        Makes(Drawing(kToolParallelLine, kToolClosedParallelPolygon, kCmdToolOptions),
              [](UINT id, const ToolTarget& target) -> std::unique_ptr<CSketcher> {
                  // Both classes below take the attributes by dereferencing this pointer, so it
                  // must be tested first.
                  if (!target.parallelAttr)
                      return nullptr;
                  if (id == kToolParallelLine)
                      return std::make_unique<CParallelLineSketcher>(*target.parallelAttr);
                  // Every id of the row except kToolParallelLine ends up here, and only
                  // kToolClosedParallelPolygon closes the figure.
                  return std::make_unique<CParallelPolySketcher>(*target.parallelAttr, id == kToolClosedParallelPolygon);
              }),
        Makes(With(Drawing(kToolExtrude, kToolExtrude, kCmdToolOptions), [](ToolInfo& t) {
            // This row starts from Drawing and not Picking, so it keeps the guides, the blank hint
            // and the options command, and adds the pick fields by hand.
            t.pick = ToolPick::ExtrudeEdge;
            t.noObjectMessage = kMsgClickStraightEdges;
            t.edgeMessage = kMsgSelectEdge;
            t.intoGroups = false;
            t.resetsMistakes = true;
            t.snapKeyCursors = false;
            t.cursor = kCursorExtrude;
        }), MakeExtrudeSketcher),
        Makes(With(Drawing(kToolClosedExtrude, kToolClosedExtrude, kCmdToolOptions), [](ToolInfo& t) {
            // Apart from the id and the cursor, this row repeats the one above. A change to the
            // pick rules or messages of one normally belongs in both.
            t.pick = ToolPick::ExtrudeEdge;
            t.noObjectMessage = kMsgClickStraightEdges;
            t.edgeMessage = kMsgSelectEdge;
            t.intoGroups = false;
            t.resetsMistakes = true;
            t.snapKeyCursors = false;
            t.cursor = kCursorExtrudeClosed;
        }), MakeExtrudeSketcher),
        Makes(Drawing(kToolStar, kToolStarSecond, kCmdToolOptions),
              [](UINT id, const ToolTarget& target) -> std::unique_ptr<CSketcher> {
                  // The first star tool passes 0 and the later ids count up from there; the point
                  // count and thickness come from the view's settings.
                  return std::make_unique<CStarSketcher>(int(id - kToolStar), target.starPoints,
                                                         target.starThickness);
              }),
        With(Drawing(kToolMarker, kToolMarker), [](ToolInfo& t) {
            // Drawing marks its rows as sketchers, so the kind has to be set back to View for a
            // tool whose press the view handles.
            t.kind = ToolKind::View;
            t.press = ViewPress::Marker;
            t.snapKeyCursors = false;
        }),
        With({}, [](ToolInfo& t) {
            t.first = t.last = kToolRepeatedPaste;
            t.kind = ToolKind::View;
            t.press = ViewPress::RepeatedPaste;
            t.cursor = kCursorPaste;
        }),
        With(Drawing(kToolDatumEdit, kToolDatumEdit), [](ToolInfo& t) {
            // As with the marker, the shared drawing look is kept while the press goes to the
            // view.
            t.kind = ToolKind::View;
            t.press = ViewPress::DatumEdit;
            t.snapKeyCursors = false;
        }),
        Makes(With({}, [](ToolInfo& t) {
                  t.first = t.last = kToolText;
                  t.kind = ToolKind::Sketcher;
                  // This row has both a factory and a press value. CTextSketcher draws the box and
                  // itself asks the view to begin editing.
                  t.press = ViewPress::Text;
                  t.intoGroups = false;
                  t.cursor = kCursorText;
              }),
              [](UINT, const ToolTarget&) -> std::unique_ptr<CSketcher> { return std::make_unique<CTextSketcher>(); }),
        With({}, [](ToolInfo& t) {
            t.first = t.last = kToolHand;
            t.kind = ToolKind::View;
            t.press = ViewPress::Hand;
            t.cursor = kCursorHand;
        }),
        With({}, [](ToolInfo& t) {
            t.first = t.last = kToolApplyAttributes;
            t.kind = ToolKind::View;
            t.press = ViewPress::ApplyAttributes;
            t.altCommand = kCmdAttributeOptions;
            t.cursor = kCursorApply;
            t.altCursor = kCursorApplyOne;
            t.shiftCursor = kCursorApplyMany;
        }),
        With({}, [](ToolInfo& t) {
            t.first = t.last = kToolZoom;
            t.kind = ToolKind::View;
            t.press = ViewPress::Zoom;
            // Zoom uses the same tracking flags as the rotate tool, and these two rows alone set
            // keptWhenCancelled.
            t.trackFlags = kTrackNoAutoScroll | kTrackNoSnap;
            t.keptWhenCancelled = true;
            t.cursor = kCursorZoomIn;
            t.altCursor = kCursorZoomOut;
        }),
        Makes(With({}, [](ToolInfo& t) {
                  t.first = kToolLineDimensionFirst;
                  t.last = kToolLineDimensionLast;
                  t.kind = ToolKind::Sketcher;
                  t.press = ViewPress::DimensionChain;
                  t.hint = kHintFirstPoint;
                  t.cursor = kCursorTarget;
              }),
              [](UINT id, const ToolTarget& target) -> std::unique_ptr<CSketcher> {
                  // The standard and the formats are dereferenced below, so a missing one yields
                  // no sketcher.
                  if (!target.dimStandard || !target.dimFormats)
                      return nullptr;
                  // dimFormats points to an array indexed by kLinear, kRadial and kAngular, so the
                  // view must supply all three entries. The id's place in the range tells the
                  // sketcher which linear dimension to make, and the last argument is null because
                  // no edge was picked.
                  return std::make_unique<CLineDimSketcher>(*target.dimStandard, target.dimFormats[DimFormat::kLinear],
                                                            target.dimChainMode, int(id - kToolLineDimensionFirst),
                                                            nullptr);
              }),
        Makes(With(Picking(kToolEdgeDimension, kToolEdgeDimension, ToolPick::StraightEdge, kMsgSelectEdge,
                           kMsgSelectEdge, false, kHintClickLineOrEdge, 0, kCursorTarget),
                   [](ToolInfo& t) { t.press = ViewPress::DimensionChain; }),
              [](UINT, const ToolTarget& target) -> std::unique_ptr<CSketcher> {
                  if (!target.dimStandard || !target.dimFormats || !target.edge)
                      return nullptr;
                  // The same class serves here with a fixed kind, kPerpendicular, and the picked
                  // edge in place of null.
                  return std::make_unique<CLineDimSketcher>(*target.dimStandard, target.dimFormats[DimFormat::kLinear],
                                                            target.dimChainMode, CLineDimSketcher::kPerpendicular,
                                                            target.edge);
              }),
        Makes(With(Picking(kToolDiameterDimension, kToolRadiusDimension, ToolPick::RadialObject, kMsgClickRadial, 0,
                           false, kHintClickCircleOrArc, 0, kCursorTarget),
                   [](ToolInfo& t) { t.snapsWhileTracking = true; }),
              [](UINT id, const ToolTarget& target) -> std::unique_ptr<CSketcher> {
                  // The shape is tested for null before IsRadial is called on it, so the order of
                  // these tests matters.
                  if (!target.dimStandard || !target.dimFormats || !target.shape || !target.shape->IsRadial())
                      return nullptr;
                  // Diameter and radius share the row and the radial format; only the last
                  // argument tells them apart.
                  return std::make_unique<CRadialDimSketcher>(*target.dimStandard,
                                                              target.dimFormats[DimFormat::kRadial], target.shape,
                                                              id == kToolDiameterDimension);
              }),
        With(Picking(kToolCentreMark, kToolCentreMark, ToolPick::CircularObject, kMsgClickCircleOrArc, 0, false, kHintClickCircleOrArc, 0, kCursorTarget),
             [](ToolInfo& t) {
                 // The tool keeps the pick rules of a circle tool, but the view handles the press,
                 // so there is no factory and the kind is set back.
                 t.kind = ToolKind::View;
                 t.press = ViewPress::CentreMark;
             }),
        Makes(With(Picking(kToolAngleDimension, kToolAngleDimension, ToolPick::StraightEdge, kMsgSelectEdge,
                           kMsgSelectEdge, true, kHintFirstLineOrEdge, 0, kCursorTarget),
                   [](ToolInfo& t) { t.trackFlags = kTrackNoSnap; }),
              [](UINT, const ToolTarget& target) -> std::unique_ptr<CSketcher> {
                  // The edge is passed on by reference, so a null one must be stopped here.
                  if (!target.dimStandard || !target.dimFormats || !target.edge)
                      return nullptr;
                  // The mistake counter goes along as it does for the tangent to two circles, and
                  // it may be null.
                  return std::make_unique<CAngularDimSketcher>(*target.dimStandard,
                                                               target.dimFormats[DimFormat::kAngular], *target.edge,
                                                               target.mistakes);
              }),
        With({}, [](ToolInfo& t) {
            t.first = t.last = kToolEditHandles;
            t.kind = ToolKind::View;
            t.press = ViewPress::EditHandles;
            t.cursor = kCursorAddHandles;
            // The tool has separate cursors for adding and deleting handles, the second being the
            // row's Alt cursor.
            t.altCursor = kCursorDeleteHandles;
        }),
        With({}, [](ToolInfo& t) {
            t.first = t.last = kToolPlaceSymbol;
            t.kind = ToolKind::View;
            t.press = ViewPress::PlaceSymbol;
            t.cursor = kCursorPaste;
        }),
    });
    return table;
}

}  // namespace

// The search includes both ends of each range and takes the first match. Callers get a row for any
// id, never null, so they can read makeSketcher straight away.
const ToolInfo& FindToolInfo(UINT toolId)
{
    for (const ToolInfo& row : Table()) {
        if (row.first <= toolId && toolId <= row.last)
            return row;
    }
    // An unknown id gets a row of defaults. It is static because the function returns a reference,
    // which would dangle with an ordinary local.
    static const ToolInfo none;
    return none;
}
