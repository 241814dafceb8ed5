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
constexpr UINT kModeToolAlignObject = 41162;        // align to a reference object
constexpr UINT kModeToolAlignPoint = 41163;         // align to a reference point
constexpr UINT kModeToolDistribute = 41164;         // distribute on line
constexpr UINT kModeToolDimensionChain = 41169;     // a line dimension chain continues
constexpr UINT kModeToolLayerPick = 41171;          // a layer button is picked
constexpr UINT kModeToolMirror = 41158;             // the mirror axis
constexpr UINT kModeToolLink = 41159;               // link vertices
constexpr UINT kModeToolUnlink = 41160;             // unlink vertices
constexpr UINT kModeToolObjectPick = 41172;         // an object of the active layer is picked
constexpr UINT kModeToolVertexPick = 41173;         // the Resize palette's vertex pick


// ---- the File menu and the application
constexpr UINT kCmdFileNew = 40100;               // New Document
constexpr UINT kCmdNewSymbolLibrary = 40101;     // New Symbol Library
constexpr UINT kCmdFileOpen = 57601;              // Open
constexpr UINT kCmdLoadLayer = 40102;             // Load Layer
constexpr UINT kCmdOpenRecent = 57616;            // Open Recent: the list's entry i is kCmdOpenRecent + i
constexpr UINT kCmdFileSave = 57603;              // Save
constexpr UINT kCmdFileSaveAs = 57604;            // Save As
constexpr UINT kCmdRevert = 40104;                // Revert
constexpr UINT kCmdImportImage = 41212;           // Import Image
constexpr UINT kCmdExportReport = 40105;          // Export Report
constexpr UINT kCmdExportFile = 40109;            // Export File
constexpr UINT kCmdSetDefaults = 40108;           // Set Defaults
constexpr UINT kCmdPageSetup = 57605;             // Page Setup
constexpr UINT kCmdPrint = 57607;                 // Print
constexpr UINT kCmdPrintSpecial = 40106;          // Print Special: Active Layer
constexpr UINT kCmdPrintSlides = 40107;           // Print Special: Slides
constexpr UINT kCmdCloseAll = 40103;              // Close All
constexpr UINT kCmdAppExit = 57665;               // Quit
constexpr UINT kCmdAppAbout = 57664;              // About
constexpr UINT kCmdOnlineManual = 41211;          // Online Manual
constexpr UINT kCmdUpgradeInformation = 40821;    // Upgrade Information
constexpr UINT kCmdMoreWindows = 65289;           // More Windows

// ---- the Edit menu
constexpr UINT kCmdEditUndo = 57643;
constexpr UINT kCmdEditRedo = 57644;
constexpr UINT kCmdEditCut = 57635;
constexpr UINT kCmdEditCopy = 57634;
constexpr UINT kCmdEditPaste = 57637;
constexpr UINT kCmdPasteOptions = 40200;          // Paste Options (unscaled paste)
constexpr UINT kCmdRepeatedPaste = 40201;
constexpr UINT kCmdEditClear = 57632;             // Clear
constexpr UINT kCmdCopyAttributes = 40202;        // Copy Attributes
constexpr UINT kCmdApplyAttributes = 40203;       // Apply Attributes
constexpr UINT kCmdAttributeOptions = 40205;      // Attribute Options
constexpr UINT kCmdDuplicate = 40206;             // Duplicate
constexpr UINT kCmdLinearDuplication = 40207;     // Linear Duplication
constexpr UINT kCmdCircularDuplication = 40208;   // Circular Duplication
constexpr UINT kCmdSelectAll = 57642;             // Select All
constexpr UINT kCmdSelectNone = 40209;            // Select None
constexpr UINT kCmdSelectSpecial = 40210;         // Select Special
constexpr UINT kCmdMove = 40211;                  // Move
constexpr UINT kCmdExpand = 40218;                // Expand
constexpr UINT kCmdContract = 40219;              // Contract
constexpr UINT kCmdSmooth = 40212;                // Reshape > Smooth
constexpr UINT kCmdUnsmooth = 40213;              // Reshape > Unsmooth
constexpr UINT kCmdEditDatum = 40214;             // Edit Datum

// ---- the Text menu
constexpr UINT kCmdFontSelect = 40300;            // Font Select
constexpr UINT kCmdAlignTextLeft = 40301;
constexpr UINT kCmdAlignTextCenter = 40302;
constexpr UINT kCmdAlignTextRight = 40303;
constexpr UINT kCmdAlignTextTop = 40312;
constexpr UINT kCmdAlignTextMiddle = 40313;
constexpr UINT kCmdAlignTextBottom = 40314;
constexpr UINT kCmdSpacingSingle = 40304;
constexpr UINT kCmdSpacingOneAndHalf = 40305;
constexpr UINT kCmdSpacingDouble = 40306;
constexpr UINT kCmdTextUpper = 40307;
constexpr UINT kCmdTextLower = 40308;
constexpr UINT kCmdTextTitle = 40309;
constexpr UINT kCmdSelectAllText = 40310;         // Select All Text
constexpr UINT kCmdHideText = 40311;              // Hide Text

// ---- the Line and Fill menus
constexpr UINT kCmdPenInside = 40400;
constexpr UINT kCmdPenCenter = 40401;
constexpr UINT kCmdPenOutside = 40402;
constexpr UINT kCmdEndBlade = 40421;
constexpr UINT kCmdEndRound = 40422;
constexpr UINT kCmdZoomLineWeights = 40403;       // Zoom Line Weights
constexpr UINT kCmdHideLineStyles = 40404;        // Hide/Show Line Styles
constexpr UINT kCmdEditLineStyles = 33020;        // Edit Line Styles
constexpr UINT kCmdNewColor = 41219;              // New Color
constexpr UINT kCmdNewGradient = 41215;           // New Gradient
constexpr UINT kCmdNewPattern = 41220;            // New Pattern
constexpr UINT kCmdEditColors = 47000;            // Edit Colors
constexpr UINT kCmdEditPatterns = 42000;          // Edit Patt/Grad
constexpr UINT kCmdDuplicatePattern = 43000;      // Duplicate Patt/Grad
constexpr UINT kCmdHideFills = 40407;             // Hide/Show Fills
constexpr UINT kCmdCrossCursor = 40408;           // Cross Cursor
constexpr UINT kCmdToolOptions = 40409;           // Tools Options

// ---- the attribute popups: the base applies no paint, base + 1 + i the
// palette entry or pattern i
constexpr UINT kCmdFillPatternBase = 44000;
constexpr UINT kCmdBandPatternBase = 45000;       // the band of a parallel object
constexpr UINT kCmdPenPatternBase = 46000;
constexpr UINT kCmdPenColorBase = 48000;
constexpr UINT kCmdFillColorBase = 49000;
constexpr UINT kCmdBandColorBase = 50000;
constexpr UINT kAttributeItemCount = 1000;        // each range runs base .. base + 999
// Line style i is kCmdLineStyleFirst + i (0 solid); line weight i of the
// weight table is kCmdLineWeightFirst + i.
constexpr UINT kCmdLineStyleFirst = 33000;
constexpr UINT kCmdLineStyleLast = 33015;
constexpr UINT kCmdLineWeightFirst = 33730;
constexpr UINT kCmdLineWeightLast = 33740;

// ---- the Arrange menu
constexpr UINT kCmdBringToFront = 40600;
constexpr UINT kCmdSendToBack = 40601;
constexpr UINT kCmdMoveForward = 40602;
constexpr UINT kCmdMoveBack = 40603;
constexpr UINT kCmdGroup = 40604;
constexpr UINT kCmdUngroup = 40605;
constexpr UINT kCmdRotate = 40606;
constexpr UINT kCmdRotateToZero = 40607;
constexpr UINT kCmdRotateOptions = 40608;
constexpr UINT kCmdFlipHorizontal = 40609;
constexpr UINT kCmdFlipVertical = 40610;
constexpr UINT kCmdAlignLeft = 41200;
constexpr UINT kCmdAlignRight = 41201;
constexpr UINT kCmdAlignTop = 41202;
constexpr UINT kCmdAlignBottom = 41203;
constexpr UINT kCmdAlignMiddleTopBottom = 41204;  // the middle of top and bottom
constexpr UINT kCmdAlignMiddleLeftRight = 41205;  // the middle of left and right
constexpr UINT kCmdDistributeHorizontally = 41206;
constexpr UINT kCmdDistributeVertically = 41207;
constexpr UINT kCmdDistributeDatumsHorizontally = 41208;
constexpr UINT kCmdDistributeDatumsVertically = 41209;
constexpr UINT kCmdAlignAgain = 40611;
constexpr UINT kCmdAlignOptions = 40612;
constexpr UINT kCmdDistributeOnLine = 40613;
constexpr UINT kCmdLock = 40614;
constexpr UINT kCmdUnlock = 40615;

// ---- the accessory palette (the commands of Extend, Fillet, Chamfer and
// Mirror share their ids with their mode tools above)
constexpr UINT kCmdRotate90 = 41114;
constexpr UINT kCmdAttach = 41150;
constexpr UINT kCmdSeparate = 41151;
constexpr UINT kCmdAdd = 41152;
constexpr UINT kCmdSubtract = 41153;
constexpr UINT kCmdTrim = 41155;
constexpr UINT kCmdEndmarks = 41134;              // the end-mark menu

// ---- the attribute controls: the samples, the buttons that open the
// colour, pattern, line weight and line style menus, and the opacity
// percentages that open the opacity slider
constexpr UINT kCmdFillSample = 41120;
constexpr UINT kCmdFillColorButton = 41121;
constexpr UINT kCmdFillPatternButton = 41122;
constexpr UINT kCmdFillOpacity = 41123;
constexpr UINT kCmdBandSample = 41124;            // the band of a parallel object
constexpr UINT kCmdBandColorButton = 41125;
constexpr UINT kCmdBandPatternButton = 41126;
constexpr UINT kCmdBandOpacity = 41127;
constexpr UINT kCmdPenSample = 41128;
constexpr UINT kCmdPenColorButton = 41129;
constexpr UINT kCmdPenPatternButton = 41130;
constexpr UINT kCmdPenOpacity = 41131;
constexpr UINT kCmdLineWeightMenu = 41132;        // "LW"
constexpr UINT kCmdLineStyleMenu = 41133;         // "LS"

// ---- the dimension palette
constexpr UINT kCmdDimEndmarks = 41116;           // the end marks of dimensions
constexpr UINT kCmdDimChainType = 41117;          // Single, Chained or Baseline
constexpr UINT kCmdDimFormat = 41118;             // the Dimension Format dialog

// ---- the Report menu
constexpr UINT kCmdEditFieldNames = 40700;
constexpr UINT kCmdEditObjectInfo = 40701;
constexpr UINT kCmdFindReplace = 40702;
constexpr UINT kCmdReportFormats = 40703;
constexpr UINT kCmdPrintReport = 40704;
constexpr UINT kCmdUpdateLink = 40705;
constexpr UINT kCmdBreakLink = 40706;

// ---- the Layout menu
constexpr UINT kCmdLayerSetup = 40800;
constexpr UINT kCmdSetScaleUnits = 40801;         // Set Scale & Units
constexpr UINT kCmdGridNone = 33750;              // Set Grid: None, then grid choice i is kCmdGridNone + 1 + i
constexpr UINT kCmdGridLast = 33759;
constexpr UINT kCmdAngleSnapNone = 40900;         // Set Angle Snap: None, then choice i is kCmdAngleSnapNone + 1 + i
constexpr UINT kCmdAngleSnapLast = 40999;
constexpr UINT kCmdShowRulers = 40802;
constexpr UINT kCmdScaleRulers = 40803;
constexpr UINT kCmdStandardRulers = 40804;
constexpr UINT kCmdSnapToObject = 40805;
constexpr UINT kCmdHideGridLines = 40806;
constexpr UINT kCmdHidePageBreaks = 40807;
constexpr UINT kCmdDrawingSize = 40808;
constexpr UINT kCmdPosition = 40809;

// ---- the View and Window menus
constexpr UINT kCmdZoomIn4X = 40500;
constexpr UINT kCmdZoomIn2X = 40501;
constexpr UINT kCmdZoomOut2X = 40502;
constexpr UINT kCmdZoomOut4X = 40503;
constexpr UINT kCmdRestorePreviousZoom = 40504;
constexpr UINT kCmdHomeView = 40505;
constexpr UINT kCmdZoomToActualSize = 41115;
constexpr UINT kCmdShowCursorPosition = 40506;
constexpr UINT kCmdShowArea = 40507;
constexpr UINT kCmdHideArea = 40508;
constexpr UINT kCmdToggleArea = 40550;
constexpr UINT kCmdSlideShow = 40509;
constexpr UINT kCmdSaveView = 40510;              // Save View
constexpr UINT kCmdDeleteAllViews = 40511;        // Delete All Views
constexpr UINT kCmdSavedViewFirst = 40512;        // the first five saved views
constexpr UINT kCmdSavedViewLast = 40516;
constexpr UINT kCmdMoreViews = 40517;             // More views...
constexpr UINT kCmdSavedViewKeyFirst = 40530;     // Ctrl+5 .. Ctrl+9: the view with shortcut id - 40529
constexpr UINT kCmdSavedViewKeyLast = 40534;
constexpr UINT kCmdDeleteViewFirst = 37000;       // Delete View: view id - 37000
constexpr UINT kCmdDeleteViewLast = 37099;
constexpr UINT kCmdToolPalette = 40521;
constexpr UINT kCmdDimensionPalette = 40524;
constexpr UINT kCmdAccessoryPalette = 40523;
constexpr UINT kCmdShowSizePalette = 40525;
constexpr UINT kCmdLibraryPalette = 65003;
constexpr UINT kCmdLayersPalette = 65004;
constexpr UINT kCmdHideAllPalettes = 40520;
constexpr UINT kCmdWindowCascade = 57650;
constexpr UINT kCmdWindowTile = 57651;
constexpr UINT kCmdArrangeIcons = 57649;
constexpr UINT kCmdSizeFieldFirst = 41165;        // the Show Size palette's four text fields, to kCmdSizeFieldLast
constexpr UINT kCmdSizeFieldLast = 41168;
constexpr UINT kCmdResizePalette = 40526;
constexpr UINT kCmdAlignmentPalette = 40527;
constexpr UINT kCmdStatusBar = 59393;              // show or hide the status bar
constexpr UINT kCmdUnlinkAll = 41161;              // unlink every linked vertex of the selection

// ---- the Resize palette's controls
constexpr UINT kCmdResizeAbsolute = 41174;         // "Abs"
constexpr UINT kCmdResizeRelative = 41175;         // "Rel"
constexpr UINT kCmdResizeTitle = 41176;
constexpr UINT kCmdResizeLabelFirst = 41177;       // the six labels, to 41182
constexpr UINT kCmdResizeFieldFirst = 41183;       // the six value fields, to kCmdResizeFieldLast
constexpr UINT kCmdResizeFieldLast = 41188;
constexpr UINT kCmdResizePositionX = 41189;
constexpr UINT kCmdResizePositionY = 41190;
constexpr UINT kCmdResizeSelectPoint = 41191;      // "Select Pt."
constexpr UINT kCmdResizeApply = 41192;            // "Apply"

// ---- the Layers window's buttons and menu
constexpr UINT kCmdNewLayer = 64100;
constexpr UINT kCmdMergeLayers = 64101;
constexpr UINT kCmdDeleteLayer = 64102;
constexpr UINT kCmdRenameLayer = 64103;
constexpr UINT kCmdShowLayer = 64104;
constexpr UINT kCmdHideLayer = 64105;
constexpr UINT kCmdGrayLayer = 64106;
constexpr UINT kCmdLayersMenu = 64107;
constexpr UINT kCmdEditDashStyleLast = 33035;     // edit dash style i is kCmdEditLineStyles + i
constexpr UINT kCmdApplyGradient = 41216;         // the gradient dialog's Apply
