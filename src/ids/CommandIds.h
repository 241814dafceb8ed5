#pragma once
// The command ids: the tools of the drawing view, its temporary mode tools
// and the commands the view and the tools run themselves. One name per id;
// code and tests use these names, never the bare numbers.

#include "platform/Win32.h"

// ---- the tools (one command range: choosing a tool makes it current)
constexpr UINT kToolFirst = 41000;
constexpr UINT kToolLast = 41113;
constexpr UINT kToolArrow = 41000;                  // select, resize and move
constexpr UINT kToolRotate = 41001;                 // free rotate
constexpr UINT kToolMarquee = 41002;                // selection rectangle
constexpr UINT kToolTouchMarquee = 41003;           // selection rectangle, touching objects
constexpr UINT kToolLine = 41004;                   // free line
constexpr UINT kToolLine90 = 41005;                 // lines constrained to 90, 45, 30, 15, 5 degrees
constexpr UINT kToolLine45 = 41006;
constexpr UINT kToolLine30 = 41007;
constexpr UINT kToolLine15 = 41008;
constexpr UINT kToolLine5 = 41009;
constexpr UINT kToolPerpendicularLine = 41010;      // lines off other lines
constexpr UINT kToolMidpointLine = 41011;
constexpr UINT kToolEndPointLine = 41012;
constexpr UINT kToolCentreLine = 41013;
constexpr UINT kToolTangentFromCircle = 41014;
constexpr UINT kToolTangentOfCircles = 41015;
constexpr UINT kToolParallelToEdge = 41016;
constexpr UINT kToolRectangle = 41017;              // rectangles
constexpr UINT kToolCentreRectangle = 41018;
constexpr UINT kToolRegularPolygonFirst = 41019;    // regular polygons, to 41022
constexpr UINT kToolRegularPolygonLast = 41022;
constexpr UINT kToolFollowingRoundRect = 41023;     // rounded rectangles
constexpr UINT kToolCircularRoundRect = 41024;
constexpr UINT kToolEllipticalRoundRect = 41025;
constexpr UINT kToolDiameterCircle = 41026;         // circles
constexpr UINT kToolCentreCircle = 41027;
constexpr UINT kToolThreePointCircle = 41028;
constexpr UINT kToolEllipse = 41029;                // ellipses
constexpr UINT kToolCentreEllipse = 41030;
constexpr UINT kToolConcentricCircle = 41031;
constexpr UINT kToolCentreArc = 41032;              // arcs
constexpr UINT kToolThreePointArc = 41033;
constexpr UINT kToolEllipticArc = 41034;
constexpr UINT kToolConcentricArc = 41035;
constexpr UINT kToolClosedPolygon = 41036;          // polygons
constexpr UINT kToolOpenPolygon = 41037;
constexpr UINT kToolFreehand = 41038;               // freehand
constexpr UINT kToolClosedFreehand = 41039;
constexpr UINT kToolBezier = 41040;                 // Bezier curves
constexpr UINT kToolSpline = 41041;                 // splines
constexpr UINT kToolParallelLine = 41042;           // parallel lines
constexpr UINT kToolParallelPolygon = 41043;        // parallel polygons
constexpr UINT kToolClosedParallelPolygon = 41044;
constexpr UINT kToolExtrude = 41045;                // parallel lines off an edge
constexpr UINT kToolClosedExtrude = 41046;
constexpr UINT kToolStar = 41047;                   // stars
constexpr UINT kToolStarSecond = 41048;
constexpr UINT kToolMarker = 41049;                 // markers
constexpr UINT kToolRepeatedPaste = 41050;          // repeated paste
constexpr UINT kToolDatumEdit = 41051;              // datum editing
constexpr UINT kToolText = 41052;                   // text
constexpr UINT kToolHand = 41101;                   // scrolling by hand
constexpr UINT kToolApplyAttributes = 41102;        // the attribute applicator
constexpr UINT kToolZoom = 41103;                   // zoom
constexpr UINT kToolLineDimensionFirst = 41104;     // line dimensions, to 41106
constexpr UINT kToolLineDimensionLast = 41106;
constexpr UINT kToolEdgeDimension = 41107;
constexpr UINT kToolDiameterDimension = 41108;      // radial dimensions
constexpr UINT kToolRadiusDimension = 41109;
constexpr UINT kToolCentreMark = 41110;
constexpr UINT kToolAngleDimension = 41111;
constexpr UINT kToolEditHandles = 41112;            // add and delete handles
constexpr UINT kToolPlaceSymbol = 41170;            // shown in the palette as repeated paste

// ---- the temporary mode tools beside the current tool
constexpr UINT kModeToolExtend = 41154;
constexpr UINT kModeToolFillet = 41156;
constexpr UINT kModeToolChamfer = 41157;
constexpr UINT kModeToolMirror = 41158;
constexpr UINT kModeToolLink = 41159;               // link the handles under a click
constexpr UINT kModeToolUnlink = 41160;
constexpr UINT kModeToolAlignObject = 41162;        // align to a reference object
constexpr UINT kModeToolAlignPoint = 41163;         // align to a reference point
constexpr UINT kModeToolDistribute = 41164;         // distribute on line
constexpr UINT kModeToolDimensionChain = 41169;     // a line dimension chain continues
constexpr UINT kModeToolLayerPick = 41171;          // a layer button is picked
constexpr UINT kModeToolPickShape = 41172;          // an object is picked for a dialog
constexpr UINT kModeToolPickPoint = 41173;          // a point is picked for the Resize palette

// ---- commands the view and the tools run
constexpr UINT kCmdAttributeOptions = 40205;
constexpr UINT kCmdToolOptions = 40409;
constexpr UINT kCmdRotateOptions = 40608;
