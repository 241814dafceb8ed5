/*
 * Finds a tool's factory in the tool table, builds its sketcher for one press and destroys it when
 * tracking ends.
 */
#include "tools/ToolSketchers.h"

#include "tools/Sketcher.h"
#include "tools/ToolViewServices.h"
#include "tools/ToolTable.h"

#include <memory>

bool IsSketcherTool(UINT toolId)
{
    return FindToolInfo(toolId).makeSketcher != nullptr;
}

bool RunSketcherTool(UINT toolId, IToolViewServices& view, const ToolTarget& target, POINT pressed, const RECT* clip,
                     int flags)
{
    const SketcherFactory make = FindToolInfo(toolId).makeSketcher;
    if (!make)
        return false;
    const std::unique_ptr<CSketcher> sketcher = make(toolId, target);
    // A factory may return null when the target lacks something; that counts as no result.
    return sketcher && sketcher->Track(&view, &pressed, clip, flags);
}
