#include "tools/ToolSketchers.h"

#include "model/Edge.h"
#include "model/VQShape.h"
#include "tools/ConstrLineSketcher.h"
#include "tools/LineSketcher.h"
#include "tools/ShapeToolSketchers.h"
#include "tools/SpecialLineSketcher.h"
#include "tools/TangentLineSketcher.h"

#include <cstdint>
#include <memory>

namespace {

// Tool ids.
constexpr UINT kLineTool = 41004;
constexpr UINT kFirstConstrainedLineTool = 41005;   // to 41009
constexpr UINT kPerpendicularLineTool = 41010;
constexpr UINT kMidpointLineTool = 41011;
constexpr UINT kEndPointLineTool = 41012;
constexpr UINT kCentreLineTool = 41013;
constexpr UINT kTangentFromCircleTool = 41014;
constexpr UINT kTangentOfCirclesTool = 41015;
constexpr UINT kParallelLineTool = 41016;

// The angle steps of the constrained-line tools, in id order.
constexpr int kAngleSteps[] = {90, 45, 30, 15, 5};

double DistanceSquared(const LongPoint& a, const LongPoint& b)
{
    const double dx = double(a.x) - b.x;
    const double dy = double(a.y) - b.y;
    return dx * dx + dy * dy;
}

// The end of the edge nearer to the point; the end point on a tie.
LongPoint NearerEnd(const CEdge& edge, const LongPoint& point)
{
    return DistanceSquared(edge.m_start, point) < DistanceSquared(edge.m_end, point) ? edge.m_start : edge.m_end;
}

// An object's centre: a radial object's centre, else the middle of its
// extents.
LongPoint ObjectCentre(const CVQShape& shape)
{
    if (shape.IsRadial())
        return shape.GetRadialCenter();
    const LongRect e = shape.GetExtents();
    return LongPoint{Fixed((std::int64_t(e.left) + e.right) >> 1), Fixed((std::int64_t(e.top) + e.bottom) >> 1)};
}

// The tool's sketcher with its construction arguments; null when the id
// builds none or the view's pick is missing.
std::unique_ptr<CSketcher> MakeSketcher(UINT toolId, const ToolTarget& target)
{
    if (toolId == kLineTool)
        return std::make_unique<CLineSketcher>();
    if (toolId >= kFirstConstrainedLineTool && toolId < kFirstConstrainedLineTool + std::size(kAngleSteps))
        return std::make_unique<CConstrLineSketcher>(kAngleSteps[toolId - kFirstConstrainedLineTool]);
    switch (toolId) {
    case kPerpendicularLineTool:
        if (target.edge)
            return std::make_unique<CSpecialLineSketcher>(target.edge, CSpecialLineSketcher::kPerpendicular);
        break;
    case kMidpointLineTool:
        if (target.edge) {
            LongPoint middle;
            return std::make_unique<CSpecialLineSketcher>(target.edge->GetMidPoint(middle));
        }
        break;
    case kEndPointLineTool:
        if (target.edge)
            return std::make_unique<CSpecialLineSketcher>(NearerEnd(*target.edge, target.point));
        break;
    case kCentreLineTool:
        if (target.shape)
            return std::make_unique<CSpecialLineSketcher>(ObjectCentre(*target.shape));
        break;
    case kTangentFromCircleTool:
        if (target.shape && target.shape->IsRadial()) {
            auto sketcher = std::make_unique<CSpecialLineSketcher>(std::int16_t(CSpecialLineSketcher::kTangent));
            sketcher->m_anchor = target.shape->GetRadialCenter();
            sketcher->m_radius = target.shape->GetRadii().x;
            return sketcher;
        }
        break;
    case kTangentOfCirclesTool:
        if (target.shape && target.shape->IsRadial())
            return std::make_unique<CTangentLineSketcher>(target.shape, target.mistakes);
        break;
    case kParallelLineTool:
        if (target.edge)
            return std::make_unique<CSpecialLineSketcher>(target.edge, CSpecialLineSketcher::kParallel);
        break;
    default:
        return MakeShapeSketcher(toolId, target);
    }
    return nullptr;
}

}  // namespace

bool IsSketcherTool(UINT toolId)
{
    return (toolId >= kLineTool && toolId <= kParallelLineTool) || IsShapeSketcherTool(toolId);
}

bool RunSketcherTool(UINT toolId, CSolvaneView& view, const ToolTarget& target, POINT pressed, const RECT* clip,
                     int flags)
{
    if (!IsSketcherTool(toolId))
        return false;
    const std::unique_ptr<CSketcher> sketcher = MakeSketcher(toolId, target);
    return sketcher && sketcher->Track(&view, &pressed, clip, flags);
}
