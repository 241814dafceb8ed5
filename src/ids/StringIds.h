#pragma once
// The string ids the drawing view and its tools use: the names of undo
// steps, the hints beside the cursor and the messages of wrong clicks. One
// name per id; code and tests use these names, never the bare numbers.

#include "platform/Win32.h"

// ---- undo step names
constexpr int kUndoReselect = 504;       // only the selection changed; named without a prefix
constexpr int kUndoCreation = 505;       // a tool made an object
constexpr int kUndoDelete = 506;
constexpr int kUndoDuplicate = 507;
constexpr int kUndoCut = 512;
constexpr int kUndoPaste = 514;
constexpr int kUndoMove = 517;
constexpr int kUndoResize = 518;
constexpr int kUndoAddHandle = 522;
constexpr int kUndoSubtractHandle = 523;
constexpr int kUndoEyeDropper = 564;
constexpr int kUndoTyping = 537;

// ---- hints beside the cursor
constexpr UINT kHintBlank = 680;             // a single blank
constexpr UINT kHintClickPoint = 681;        // "Click Point"
constexpr UINT kHintFirstPoint = 682;        // "1st Point"
constexpr UINT kHintClickObject = 686;       // "Click Object"
constexpr UINT kHintAnchor = 688;            // "Anchor"
constexpr UINT kHintClickArc = 689;          // "Click Arc"
constexpr UINT kHintClickCircle = 690;       // "Click Circle"
constexpr UINT kHintClickLineOrArc = 691;    // "Click Line/Arc"
constexpr UINT kHintClickLineOrEdge = 692;   // "Click Line/Edge"
constexpr UINT kHintFirstLineOrEdge = 693;   // "1st Line/Edge"
constexpr UINT kHintClickCircleOrArc = 695;  // "Click Circle/Arc"
constexpr UINT kHintClickFirstCircleOrArc = 696;   // "Click 1st Circle/Arc"
constexpr UINT kHintFirstCircleOrArc = 697;        // "1st Circle/Arc"
constexpr UINT kHintSecondCircleOrArc = 698;

// ---- messages of a wrong click
constexpr UINT kMsgClickStraightOrCircular = 6101;
constexpr UINT kMsgSelectEdge = 6102;
constexpr UINT kMsgClickCircleOrArc = 6104;
constexpr UINT kMsgClickRadial = 6105;
constexpr UINT kMsgClickStraightEdges = 6106;
constexpr UINT kMsgClickCircle = 6108;
constexpr UINT kMsgClickCircularArc = 6109;
constexpr UINT kMsgClickStraightLineEdges = 6110;

// ---- questions
// "You are moving text object(s) to a document or layer with a different scale. Do you want to scale them?"
constexpr UINT kMsgScaleTextQuestion = 41218;
// A print that could not start on its printer or output file (%1).
constexpr UINT kMsgPrintFailed = 7101;
