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
constexpr int kUndoBringToFront = 508;
constexpr int kUndoSendToBack = 509;
constexpr int kUndoMoveForward = 510;
constexpr int kUndoMoveBack = 511;
constexpr int kUndoFillChange = 515;
constexpr int kUndoPenChange = 516;
constexpr int kUndoGroup = 519;
constexpr int kUndoUngroup = 520;
constexpr int kUndoRotate = 521;
constexpr int kUndoParallelFill = 524;
constexpr int kUndoParallelAttributes = 527;
constexpr int kUndoFlip = 525;
constexpr int kUndoRotateToZero = 526;
constexpr int kUndoEndmark = 528;
constexpr int kUndoFont = 529;
constexpr int kUndoSpacing = 532;
constexpr int kUndoJustification = 533;
constexpr int kUndoCase = 534;
constexpr int kUndoSmooth = 535;
constexpr int kUndoUnsmooth = 536;
constexpr int kUndoAlign = 541;
constexpr int kUndoDistribute = 542;
constexpr int kUndoMirror = 560;
constexpr int kUndoLock = 543;
constexpr int kUndoUnlock = 544;
constexpr int kUndoLineStyle = 545;
constexpr int kUndoDimensionFormat = 549;   // "Dimension Format Change"
constexpr int kUndoBreak = 550;
constexpr int kUndoExtend = 551;
constexpr int kUndoPenStyle = 565;
constexpr int kUndoContract = 566;
constexpr int kUndoExpand = 567;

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
constexpr UINT kHintClickReferencePoint = 685;    // "Click Reference Point"
constexpr UINT kHintClickReferenceObject = 687;   // "Click Reference Object"

// ---- messages of a wrong click
constexpr UINT kMsgClickStraightOrCircular = 6101;
constexpr UINT kMsgSelectEdge = 6102;
constexpr UINT kMsgClickCircleOrArc = 6104;
constexpr UINT kMsgClickRadial = 6105;
constexpr UINT kMsgClickStraightEdges = 6106;
constexpr UINT kMsgClickCircle = 6108;
constexpr UINT kMsgClickCircularArc = 6109;
constexpr UINT kMsgClickStraightLineEdges = 6110;

// ---- messages of the Edit, Arrange and accessory commands
constexpr UINT kMsgTiedToLocked = 6118;          // a tied object is locked
constexpr UINT kMsgCannotExtendOutside = 1011;
constexpr UINT kMsgLinesDoNotIntersect = 1017;
constexpr UINT kMsgSelectionIncompatible = 1024;
constexpr UINT kMsgCannotResizeOutside = 1028;
constexpr UINT kMsgOutlineNotCut = 62480;        // Subtract could not follow an outline round

// ---- DWG and DXF import
constexpr UINT kMsgImportTextCut = 62500;        // a text longer than a text object holds was cut

// ---- questions
// "You are moving text object(s) to a document or layer with a different scale. Do you want to scale them?"
constexpr UINT kMsgScaleTextQuestion = 41218;

// ---- layers and the document's dialogs
constexpr UINT kMsgLayerHasShapes = 647;      // "The layer "%s" contains shapes. Are you sure you want to delete it?"
constexpr UINT kLayerSetupTitle = 650;        // "%s Layer Setup"
constexpr UINT kLayerSetupNoDrawing = 651;    // "Layer Setup"
constexpr UINT kMsgMergeScales = 652;         // "You can only merge layers that have the same scale."
constexpr UINT kMsgLastLayer = 1000;          // "You cannot delete the last layer."
constexpr UINT kMsgNotUndoable = 1001;        // "This operation is not undoable. ..."
constexpr UINT kMsgMayNotModifyFill = 1002;   // "You may not modify this fill."
constexpr UINT kMsgNameBelongs = 1027;        // "The name "%s" belongs to an existing %s. ..."
constexpr UINT kMsgUnitsNotChanged = 1033;
constexpr UINT kMsgMaxDrawingSize = 1035;     // "The operation was not completed. ..."
constexpr UINT kNameLabel = 1159;             // "%s name:"
constexpr UINT kLayerWord = 1160;             // "Layer"
constexpr UINT kReportWord = 1161;            // "Report"
constexpr UINT kLoadLayerTitle = 1162;        // "%s Layers"
constexpr UINT kMsgNameTaken = 6113;          // "That name is already taken. Please choose another one."
constexpr UINT kArrangeFirst = 508;           // "Bring To Front" .. "Move Back" (511)

// A print that could not start on its printer or output file (%1).
constexpr UINT kMsgPrintFailed = 7101;
// Saved views: the question before deleting them all, the View menu's
// labels and the Save View dialog's shortcut check box ("Use Ctrl+%d").
constexpr UINT kMsgDeleteAllViews = 249;
constexpr UINT kLabelDeleteAllViews = 1120;
constexpr UINT kLabelDeleteView = 1121;
constexpr UINT kLabelMoreViews = 1122;
constexpr UINT kLabelUseCtrlShortcut = 1157;
