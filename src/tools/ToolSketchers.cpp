#include "tools/ToolSketchers.h"

// No tool tracks the mouse yet: every tool command stays disabled.

bool IsSketcherTool(UINT)
{
    return false;
}

bool RunSketcherTool(UINT, CSolvaneView&, const ToolTarget&, POINT, const RECT*, int)
{
    return false;
}
