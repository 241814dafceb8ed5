#pragma once
// The string ids of the line operations (trim, extend, chamfer, fillet) and
// of the alignment, move and contract/expand dialogs.

#include "platform/Win32.h"

// ---- undo step names
constexpr int kUndoTrim = 552;
constexpr int kUndoFillet = 553;
constexpr int kUndoChamfer = 554;

// ---- messages
constexpr UINT kMsgSelectLinesFillet = 1009;    // "Select 2 lines to create fillet."
constexpr UINT kMsgFilletOutside = 1012;        // "Cannot make fillet. Fillet radius is too large, ..."
// The chamfer's own boundary message: the line it made leaves the document.
constexpr UINT kMsgChamferOutside = 1013;
constexpr UINT kMsgSelectLinesTrim = 1016;      // "Select 2 intersecting lines to trim."
constexpr UINT kMsgSelectLinesChamfer = 1018;   // "Select 2 lines to create chamfer."
constexpr UINT kMsgChamferTooLong = 1019;       // "Cannot make chamfer. Chamfer length may be too long."

// ---- the Move Object dialog's labels
constexpr UINT kLabelAbsoluteX = 785;   // "&X:"
constexpr UINT kLabelAbsoluteY = 786;   // "&Y:"
constexpr UINT kLabelRelativeX = 787;   // "d&X:"
constexpr UINT kLabelRelativeY = 788;   // "d&Y:"

// ---- the Contract/Expand dialog
constexpr UINT kContractTitle = 6114;    // "Contract"
constexpr UINT kContractPrompt = 6115;   // "Divide dimensions by:"
constexpr UINT kExpandTitle = 6116;      // "Expand"
constexpr UINT kExpandPrompt = 6117;     // "Multiply dimensions by:"

// ---- the Alignment Options dialog's words and sentences
constexpr UINT kAlignWordDatum = 20501;         // "datum point "
constexpr UINT kAlignWordCentre = 20502;        // "center " (the centre cell)
constexpr UINT kAlignWordTop = 20503;
constexpr UINT kAlignWordLeft = 20504;
constexpr UINT kAlignWordBottom = 20505;
constexpr UINT kAlignWordRight = 20506;
constexpr UINT kAlignWordHorizontal = 20507;
constexpr UINT kAlignWordVertical = 20508;
constexpr UINT kAlignWordCentreOfPair = 20509;  // "center " (after horizontal or vertical)
constexpr UINT kAlignWordCorner = 20510;
constexpr UINT kAlignWordEdge = 20511;
constexpr UINT kAlignWordAnd = 20512;
constexpr UINT kAlignPrefixSelection = 20513;   // "Align the selection's "
constexpr UINT kAlignPrefixReference = 20514;   // "with a reference objects's "
constexpr UINT kAlignToPoint = 20515;           // "with a reference point."
constexpr UINT kAlignToGrid = 20516;            // "to the grid."
constexpr UINT kAlignNeedSelection = 20517;
constexpr UINT kAlignNeedReference = 20518;
constexpr UINT kAlignNotPossible = 20519;
constexpr UINT kAlignHintObject = 20520;
constexpr UINT kAlignHintPoint = 20521;
constexpr UINT kMsgCannotMoveOutside = 1030;    // "Cannot move shape beyond the document boundaries."
