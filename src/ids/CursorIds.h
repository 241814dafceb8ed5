#pragma once
// The cursor ids of the drawing view and its tools. One name per id; code
// and tests use these names, never the bare numbers.

#include "platform/Win32.h"

constexpr UINT kCursorHand = 140;             // the hand tool, the outline drag
constexpr UINT kCursorPick = 152;             // tools that start from a clicked object
constexpr UINT kCursorCross = 176;            // drawing tools, handle drags
constexpr UINT kCursorMarquee = 177;
constexpr UINT kCursorTouchMarquee = 178;
constexpr UINT kCursorRotate = 179;
constexpr UINT kCursorAddHandles = 180;
constexpr UINT kCursorDeleteHandles = 182;
constexpr UINT kCursorZoomIn = 183;
constexpr UINT kCursorZoomOut = 184;
constexpr UINT kCursorMove = 186;
constexpr UINT kCursorStraightFreehand = 187;
constexpr UINT kCursorPaste = 188;
constexpr UINT kCursorTarget = 189;
constexpr UINT kCursorPickLine = 190;       // extend, fillet, trim and the layer pick
constexpr UINT kCursorHorizontal = 191;
constexpr UINT kCursorVertical = 192;
constexpr UINT kCursorExtrude = 194;
constexpr UINT kCursorExtrudeClosed = 195;
constexpr UINT kCursorArrow = 199;
constexpr UINT kCursorApplyOne = 201;
constexpr UINT kCursorApply = 202;
constexpr UINT kCursorApplyMany = 203;
constexpr UINT kCursorApplyLocked = 204;   // the applicator over a locked object
constexpr UINT kCursorApplyNothing = 206;  // the applicator clicked on empty space
constexpr UINT kCursorChamferPick = 207;   // chamfer, nothing selected yet
// While a snap key is held (C, E, M).
constexpr UINT kCursorSnapEnd = 211;
constexpr UINT kCursorSnapMiddle = 212;
constexpr UINT kCursorSnapCentre = 213;
constexpr UINT kCursorChamfer = 1102;      // chamfer, with a selection
constexpr UINT kCursorText = 1108;
