#pragma once
// The tool ids of the box, circle and arc tools and the sketchers they
// build; the tool dispatch (ToolSketchers.h) asks here for the ids it does
// not build itself.

#include "platform/Win32.h"

#include <memory>

class CSketcher;
struct ToolTarget;

// Rectangles, rounded rectangles, circles, ellipses, arcs and the
// concentric copies of circles and arcs.
bool IsShapeSketcherTool(UINT toolId);

// The tool's sketcher with its construction arguments; null for another
// id, or when the concentric copy tools' picked object is not one they
// copy.
std::unique_ptr<CSketcher> MakeShapeSketcher(UINT toolId, const ToolTarget& target);
