/*
 * Turns a tool id into a newly made sketcher that the caller owns. IsShapeSketcherTool tells
 * whether an id belongs here, and MakeShapeSketcher picks the class and its construction mode. The
 * two keep separate lists of the same ids, so a new tool must be entered in both. The concentric
 * tools also need a fitting picked shape in the ToolTarget.
 */
#include "tools/ShapeToolSketchers.h"

#include "model/VQArcShape.h"
#include "model/VQCircle.h"
#include "tools/ArcSketcher.h"
#include "tools/CircleSketcher.h"
#include "tools/EllipticSketcher.h"
#include "tools/OffsetArcSketcher.h"
#include "tools/OffsetCircleSketcher.h"
#include "tools/RectSketcher.h"
#include "tools/RndRectSketcher.h"
#include "tools/ToolSketchers.h"

namespace {

constexpr UINT kRectangleTool = 41017;
constexpr UINT kCentreRectangleTool = 41018;
constexpr UINT kFollowingRoundRectTool = 41023;
constexpr UINT kCircularRoundRectTool = 41024;
constexpr UINT kEllipticalRoundRectTool = 41025;
constexpr UINT kDiameterCircleTool = 41026;
constexpr UINT kCentreCircleTool = 41027;
constexpr UINT kThreePointCircleTool = 41028;
constexpr UINT kEllipseTool = 41029;
constexpr UINT kCentreEllipseTool = 41030;
constexpr UINT kConcentricCircleTool = 41031;
constexpr UINT kCentreArcTool = 41032;
constexpr UINT kThreePointArcTool = 41033;
constexpr UINT kEllipticArcTool = 41034;
constexpr UINT kConcentricArcTool = 41035;

}  // namespace

// The ids from 41023 to 41035 are tested as one range, so they must stay unbroken and belong to
// this file. 41019 to 41022 lie between the two groups and give false.
bool IsShapeSketcherTool(UINT toolId)
{
    return toolId == kRectangleTool || toolId == kCentreRectangleTool
           || (toolId >= kFollowingRoundRectTool && toolId <= kConcentricArcTool);
}

// Null is a normal result, even for an id that IsShapeSketcherTool accepts: 41031 with a rectangle
// picked builds nothing, so callers must test for it.
std::unique_ptr<CSketcher> MakeShapeSketcher(UINT toolId, const ToolTarget& target)
{
    switch (toolId) {
    case kRectangleTool:
        return std::make_unique<CRectSketcher>(CRectSketcher::kCornerToCorner);
    case kCentreRectangleTool:
        return std::make_unique<CRectSketcher>(CRectSketcher::kFromCentre);
    case kFollowingRoundRectTool:
        // The number is the mode of the rounded rectangle: 2, 1 and 0 for the ids 41023, 41024 and
        // 41025, running against the order of the ids.
        return std::make_unique<CRndRectSketcher>(2);
    case kCircularRoundRectTool:
        return std::make_unique<CRndRectSketcher>(1);
    case kEllipticalRoundRectTool:
        return std::make_unique<CRndRectSketcher>(0);
    case kDiameterCircleTool:
        return std::make_unique<CCircleSketcher>(CCircleSketcher::kDiameter);
    case kCentreCircleTool:
        return std::make_unique<CCircleSketcher>(CCircleSketcher::kCentreRadius);
    case kThreePointCircleTool:
        return std::make_unique<CCircleSketcher>(CCircleSketcher::kThreePoints);
    case kEllipseTool:
        return std::make_unique<CEllipticSketcher>(1);
    case kCentreEllipseTool:
        return std::make_unique<CEllipticSketcher>(0);
    case kCentreArcTool:
        return std::make_unique<CArcSketcher>(CArcSketcher::kCentreRadius);
    case kThreePointArcTool:
        return std::make_unique<CArcSketcher>(CArcSketcher::kThreePoints);
    case kEllipticArcTool:
        return std::make_unique<CArcSketcher>(CArcSketcher::kElliptic);
    case kConcentricCircleTool:
        // dynamic_cast gives null for a null shape as well as for one of another class, so both
        // cases end in the null return below.
        if (auto* circle = dynamic_cast<CVQCircle*>(target.shape))
            return std::make_unique<COffsetCircleSketcher>(circle);
        break;
    case kConcentricArcTool: {
        // Only circular arcs have a centre to copy about.
        auto* arc = dynamic_cast<CVQArcShape*>(target.shape);
        // The arc's class alone is not enough: one of another kind, such as an elliptic one, is
        // turned down here.
        if (arc && (arc->m_kind == CVQArcShape::kRadial || arc->m_kind == CVQArcShape::kThreePoint))
            return std::make_unique<COffsetArcSketcher>(arc);
        break;
    }
    default:
        break;
    }
    return nullptr;
}
