#pragma once
// The string ids the drawing view and its tools use: the names of undo
// steps, the hints beside the cursor and the messages of wrong clicks. One
// name per id; code and tests use these names, never the bare numbers. The
// ground floor's ids (the framework, file problems, the dispatch guard and
// the office link) are named in platform/PlatformStringIds.h, taken in here.

#include "platform/PlatformStringIds.h"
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

// A print that could not start on its printer or output file (%1).
constexpr UINT kMsgPrintFailed = 7101;
// Saved views: the question before deleting them all, the View menu's
// labels and the Save View dialog's shortcut check box ("Use Ctrl+%d").
constexpr UINT kMsgDeleteAllViews = 249;
constexpr UINT kLabelDeleteAllViews = 1120;
constexpr UINT kLabelDeleteView = 1121;
constexpr UINT kLabelMoreViews = 1122;
constexpr UINT kLabelUseCtrlShortcut = 1157;

// ======== The texts of each area, by folder and file.
// Each name says what its text is; one name per number. A range
// named by its first id counts on from it.

// ---- app: About
constexpr UINT kAboutCaption = 100;   // "About Solvane"
constexpr UINT kBytesFree = 1036;   // "%d%c bytes free"
constexpr UINT kAboutVersion = 4902;   // "Version 6.0.0"
constexpr UINT kHomeButton = 4903;   // "&Home Page"
constexpr UINT kAppTitle = 57344;   // "Solvane"

// ---- app: BadDWGObject
constexpr UINT kContinue = 62425;   // "Continue"
constexpr UINT kStopReading = 62426;   // "Stop Reading"
constexpr UINT kDontShow = 62427;   // "Don't show again"
constexpr UINT kBadDWGObjectTitle = 62428;   // "Solvane"

// ---- app: DWGUnits
constexpr UINT kGreaterThanZero = 41210;   // "Value should be greater than zero"
constexpr UINT kEnterANumber = 61713;   // "Enter a number."
constexpr UINT kDWGUnitsTitle = 62420;   // "DWG Units"
constexpr UINT kExplanation = 62421;   // "DWG files are unitless. Please give the missing informat..."
constexpr UINT kCountLabel = 62422;   // "Number of DWG units:"
constexpr UINT kPerFoot = 62423;   // "per foot"
constexpr UINT kPerMetre = 62424;   // "per metre"

// ---- app: DimPalette
constexpr UINT kChainModeNames = 1147;   // "Single", "Chained", "Baseline"
constexpr UINT kFormatText = 1150;   // "Format"

// ---- app: DrawingImport
constexpr UINT kUnitsNotConvertible = 1034;   // the layer's scale has no equivalent here

// ---- app: DrawingReaders
constexpr UINT kReadingDxf = 1007;   // "Reading DXF File"
constexpr UINT kReadingDwg = 1166;   // "Reading DWG File"

// ---- app: DrawingSize
constexpr UINT kInches = 679;   // "inches"
constexpr UINT kTextDrawingSize = 10150;   // "Drawing Size"
constexpr UINT kTextPrintLastPageFirst = 10151;   // "Print &Last Page First"
constexpr UINT kTextPrintRegistrationMarks = 10152;   // "Print &Registration Marks"
constexpr UINT kTextPageNumbering = 10153;   // "&Page Numbering"

// ---- app: EditLineStyle
constexpr UINT kTextEditDashedLineStyle = 10270;   // "Edit Dashed Line Style"
constexpr UINT kTextInch = 10271;   // "inch"
constexpr UINT kTextWhite = 10272;   // "White"
constexpr UINT kTextDraw = 10273;   // "Draw"
constexpr UINT kTextBlack = 10274;   // "Black"
constexpr UINT kTextEditLineStyleRevert = 10275;   // "Revert"
constexpr UINT kTextSample = 10276;   // "Sample:"

// ---- app: EditPattern
constexpr UINT kFillPatternTitle = 1108;   // "Fill Pattern"
constexpr UINT kEditColorsTitle = 1111;   // "Pattern Color"
constexpr UINT kTextEditPattern = 10160;   // "Edit Pattern"
constexpr UINT kTextScale = 10161;   // "Scale"
constexpr UINT kTextClear = 10162;   // "Clear"
constexpr UINT kTextFill = 10163;   // "Fill"
constexpr UINT kTextOther = 10164;   // "Other"
constexpr UINT kTextUndo = 10165;   // "Undo"
constexpr UINT kTextRevert = 10166;   // "Revert"
constexpr UINT kTextBAndW = 10167;   // "B && W"

// ---- app: FindReplace
constexpr int kUndoReplace = 561;   // "Replace"
constexpr UINT kNoFindInfo = 645;   // "Find feature does not work with object that has no object..."
constexpr UINT kNoReplaceInfo = 646;   // "Replace feature does not work with object that has no obj..."
constexpr UINT kFindReplaceModes = 791;   // 791 - 793: "Object & Data", "Object only", "Data only"
constexpr UINT kNoneFound = 1005;   // "None Found"
constexpr UINT kFound = 1006;   // "%d Found"
constexpr UINT kFindReplaceCaption = 29930;   // "Find/Replace"
constexpr UINT kFindLabel = 29931;   // "Find:"
constexpr UINT kReplaceLabel = 29932;   // "Replace With:"
constexpr UINT kModeLabel = 29933;   // "&Replace:"
constexpr UINT kUseMouse = 29934;   // "Use Mouse"
constexpr UINT kAllLayers = 29935;   // "&All Layers"
constexpr UINT kFindNext = 29936;   // "Find Next"
constexpr UINT kReplaceButton = 29937;   // "Replace"
constexpr UINT kReplaceAll = 29938;   // "Replace All"
constexpr UINT kUndoButton = 29939;   // "Undo"

// ---- app: Gradient
constexpr UINT kNewGradientTitle = 8000;   // "New Gradient"
constexpr UINT kTextEditGradient = 10210;   // "Edit Gradient"
constexpr UINT kTextOK = 10211;   // "OK"
constexpr UINT kTextCancel = 10212;   // "Cancel"
constexpr UINT kTextType = 10213;   // "Type:"
constexpr UINT kTextApplyToSelected = 10214;   // "Apply to selected"
constexpr UINT kTextPreview = 10215;   // "Preview"
constexpr UINT kTextRotation = 10216;   // "Rotation:"
constexpr UINT kTextToMoveCentreClickInThe = 10217;   // "To move centre, click in the gradient preview."
constexpr UINT kTextEnterANumber = 10218;   // "Enter a number."
constexpr UINT kTextEnterANumberBetween1And = 10219;   // "Enter a number between %1 and %2."
constexpr UINT kRadialText = 64501;   // "Radial"
constexpr UINT kLinearText = 64502;   // "Linear"

// ---- app: LayerFrame
constexpr UINT kTextMergeSelection = 10200;   // "Merge Selection"
constexpr UINT kTextNewLayer = 10201;   // "New Layer"
constexpr UINT kTextDeleteLayer = 10202;   // "Delete Layer"
constexpr UINT kTextRenameLayer = 10203;   // "Rename Layer"
constexpr UINT kTextShowLayer = 10204;   // "Show Layer"
constexpr UINT kTextHideLayer = 10205;   // "Hide Layer"
constexpr UINT kTextGrayLayer = 10206;   // "Gray Layer"

// ---- app: LayerSetup
constexpr UINT kTextEditLayer = 10250;   // "&Edit Layer"
constexpr UINT kTextLayerSetupRename = 10251;   // "&Rename"
constexpr UINT kTextAdd = 10252;   // "&Add"
constexpr UINT kTextHidden = 10253;   // "Hidden"
constexpr UINT kTextGrayed = 10254;   // "Grayed"
constexpr UINT kTextArrange = 10255;   // "Arrange"
constexpr UINT kTextMerge = 10256;   // "&Merge"
constexpr UINT kTextDelete = 10257;   // "&Delete"

// ---- app: MainFrame
constexpr UINT kGridNone = 1126;   // "None"
constexpr UINT kAngleSnapNone = 1128;   // "None"
constexpr UINT kTextTitle = 3401;   // "Text"
constexpr UINT kIdleMessage = 57345;   // "Ready"

// ---- app: MainFrameDialogs
constexpr int kUndoPosition = 547;   // "Position"
constexpr UINT kRevertQuestion = 1139;   // "Revert "%s" to last version saved? "
constexpr UINT kRevertSavedAt = 1140;   // "(was last saved at %X on %A, %B %d, %Y)"
constexpr UINT kRevertNotFound = 1141;   // "Cannot find the file: %s"
// kFailedToOpen: in the ground floor's table (platform/PlatformStringIds.h)

// ---- app: MainFrameImport
constexpr UINT kLoadLayerTypes = 1059;   // "Solvane Drawing (*.s55)|*.s55|Tovrine Drawing (*.vq60)|*...."
constexpr UINT kExportTitle = 3080;   // "Export File"
constexpr UINT kUnknownPictureKind = 62127;   // "Missing file extension. Unknown file type. Please choose ..."
constexpr UINT kExportTypes = 62128;   // "PNG file (*.png)|*.png|JPEG file (*.jpg)|*.jpg||"
constexpr UINT kImportTypes = 62129;   // "Image files (*.jpg;*.png;*.bmp;*.tiff;*.tif;*.tga;*.psd)|..."

// ---- app: MoreWindows
constexpr UINT kMoreWindowsCaption = 5443;   // "Select Window"

// ---- app: Position
constexpr UINT kCentimetres = 668;   // "cm"
constexpr UINT kTextPositionDocument = 10180;   // "Position Document"
constexpr UINT kTextPosition = 10181;   // "Position"
constexpr UINT kTextLeftX = 10182;   // "&Left (X)"
constexpr UINT kTextTopY = 10183;   // "&Top (Y)"

// ---- app: Preference
constexpr UINT kTextApplicationDefaults = 10040;   // "Application Defaults"
constexpr UINT kTextCursorSettings = 10041;   // "Cursor settings:"
constexpr UINT kTextWhenSolvaneIsLaunched = 10042;   // "When Solvane is launched:"
constexpr UINT kTextLineSettings = 10043;   // "Line settings:"
constexpr UINT kTextPaletteSettings = 10044;   // "Palette settings:"
constexpr UINT kTextObjectLinking = 10045;   // "Object linking:"
constexpr UINT kTextNewDocumentDefaults = 10046;   // "New Document Defaults"
constexpr UINT kTextSaveTheFollowingCurrentSettings = 10047;   // "Save The Following Current Settings:"
constexpr UINT kTextDocumentDisplay = 10048;   // "Document Display"
constexpr UINT kTextEditFieldNames = 10049;   // "Edit Field Names"
constexpr UINT kTextField = 10050;   // "Field:"
constexpr UINT kTextName = 10051;   // "Name:"
constexpr UINT kTextPickAColor = 10052;   // "Pick a Color..."
constexpr UINT kTextOriginal = 10053;   // "Original:"
constexpr UINT kTextShowCursorPosition = 10055;   // "&Show Cursor Position"
constexpr UINT kTextCreateANewEmptyDrawing = 10056;   // "Create a &new, empty, drawing"
constexpr UINT kTextDisplayTheOpenFileDialog = 10057;   // "Display the &open file dialog"
constexpr UINT kTextDoNothing = 10058;   // "Do no&thing"
constexpr UINT kTextHideLineStyles = 10059;   // "&Hide Line Styles"
constexpr UINT kTextZoomLineWeights = 10060;   // "&Zoom Line Weights"
constexpr UINT kTextSaveDisplayState = 10061;   // "Save &display state"
constexpr UINT kTextSaveLocations = 10062;   // "S&ave locations"
constexpr UINT kTextNewDimensionsAreLinkedToObjects = 10063;   // "Ne&w dimensions are linked to objects"
constexpr UINT kTextWhenOpeningADrawingRemoveAll = 10064;   // "When opening a drawing, &remove all existing links"
constexpr UINT kTextScaleUnitsAndLayerSetup = 10065;   // "Scale/Units and Layer Setup"
constexpr UINT kTextDimensionStandards = 10066;   // "Dimension Standards"
constexpr UINT kTextDimensionToolFormats = 10067;   // "Dimension Tool Formats"
constexpr UINT kTextDimensionEndMarks = 10068;   // "Dimension End Marks"
constexpr UINT kTextDrawingSizeAndPageSetup = 10069;   // "Drawing Size and Page Setup"
constexpr UINT kTextFillPatternsAndColors = 10070;   // "Fill Patterns and Colors"
constexpr UINT kTextLineSettings2 = 10071;   // "Line Settings"
constexpr UINT kTextTextSettings = 10072;   // "Text Settings"
constexpr UINT kTextSnapToObject = 10073;   // "Snap To Object"
constexpr UINT kTextFieldNames = 10074;   // "Field Names"
constexpr UINT kTextOpenAtCenterOfDrawing = 10075;   // "Open at Center of Drawing"
constexpr UINT kTextHidePageBreaks = 10076;   // "Hide Page Breaks"
constexpr UINT kTextHideGridLines = 10077;   // "Hide Grid Lines"
constexpr UINT kTextShowRulers = 10078;   // "Show Rulers"

// ---- app: Rename
constexpr UINT kTextRename = 10190;   // The captions, from the string tables.

// ---- app: ReportWindowMenu
constexpr UINT kPrintDots = 1154;   // "Print..."
constexpr UINT kPrintSetupDots = 1155;   // "Print Setup..."
constexpr UINT kFileTitle = 3000;   // "File"
constexpr UINT kEditTitle = 3201;   // "Edit"

// ---- app: ResizePalette
constexpr UINT kTextAbs = 10230;   // "Abs"
constexpr UINT kTextRel = 10231;   // "Rel"
constexpr UINT kTextEditCoordinates = 10232;   // "Edit Coordinates:"
constexpr UINT kTextResizePalettePosition = 10233;   // "Position:"
constexpr UINT kTextSelectPt = 10234;   // "Select Pt."
constexpr UINT kTextResizePaletteApply = 10235;   // "Apply"

// ---- app: RibbonProperties
constexpr UINT kTextRibbonPropertiesAbsolute = 20720;   // "Absolute"
constexpr UINT kTextRibbonPropertiesRelative = 20721;   // "Relative"
constexpr UINT kTextWidth = 20722;   // "Width"
constexpr UINT kTextHeight = 20723;   // "Height"
constexpr UINT kTextRibbonPropertiesLength = 20724;   // "Length"
constexpr UINT kTextSelectPoint = 20725;   // "Select Pt."
constexpr UINT kTextRibbonPropertiesApply = 20726;   // "Apply"

// ---- app: ScaleUnits
constexpr UINT kScaleUnitsAutomatic = 186;   // "Automatic"
constexpr UINT kAnsiName = 189;   // "ANSI"
constexpr UINT kMetricName = 190;   // "Metric"
constexpr UINT kStandardStatus = 490;   // "Standard"
constexpr UINT kCustomStatus = 491;   // "Custom"
constexpr UINT kPlacesFirst = 492;   // "X.0"
constexpr UINT kCustomSuffix = 568;   // "(custom)"
constexpr UINT kMetricUnitNames = 1130;   // "Millimeters"
constexpr UINT kEnglishUnitNames = 1134;   // "Decimal Inches"
constexpr UINT kTextDocumentScaleUnits = 10000;   // "Document Scale & Units"
constexpr UINT kTextUnits = 10001;   // "Units:"
constexpr UINT kTextEnglish = 10002;   // "English"
constexpr UINT kTextMetric = 10003;   // "Metric"
constexpr UINT kTextHideMetricUnits = 10004;   // "Hide Metric Units"
constexpr UINT kTextPlaces = 10005;   // "Places:"
constexpr UINT kTextScales = 10006;   // "Scales:"
constexpr UINT kTextApply = 10007;   // "Apply"
constexpr UINT kTextDefaultScale = 10008;   // "Default Scale:"
constexpr UINT kTextCustomScale = 10009;   // "Custom Scale:"
constexpr UINT kTextDimensionStandard = 10010;   // "Dimension Standard:"
constexpr UINT kTextCustom = 10011;   // "Custom..."
constexpr UINT kTextStatus = 10012;   // "Status:"
constexpr UINT kTextAngularDisplay = 10013;   // "Angular Display:"
constexpr UINT kTextUnitsToACircle = 10014;   // "Units to a circle"
constexpr UINT kTextDecimalDegrees = 10015;   // "Decimal Degrees"
constexpr UINT kTextDegreesAndMin = 10016;   // "Degrees && Min."
constexpr UINT kTextDegreesMinAndSec = 10017;   // "Degrees, Min. && Sec."
constexpr UINT kTextUserDefinedUnits = 10018;   // "User defined units"

// ---- app: ShellMenuBar
constexpr UINT kViewTitle = 4401;   // "View"
constexpr UINT kHelpTitle = 4901;   // "Help"

// ---- app: ShellRegistration
constexpr UINT kAppName = 135;   // "Solvane"

// ---- app: SolvaneApp
constexpr UINT kManualMissing = 671;   // "The document %s cannot be found..."
constexpr UINT kManualNotOpened = 672;   // "The document %s cannot be opened..."
constexpr UINT kManualName = 673;   // "Solvane Manual.pdf"
constexpr UINT kObjectsInLayer = 1040;   // "%d object(s) in layer."
constexpr UINT kSelectableInLayer = 1042;   // "%d selectable object(s) in layer."
constexpr UINT kOpenTitle = 61440;   // "Open"

// ---- app: SolvaneAppOpen
constexpr UINT kTiffNotCompatible = 1029;   // "This particular TIFF file is not compatible with Solvane."

// ---- app: SolvaneAppSave
constexpr UINT kSaveAsTitle = 61441;   // "Save As"
constexpr UINT kOpenInAnotherWindow = 62610;   // "%s is open in another window. Saving replaces the file a..."

// ---- app: SystemResources
constexpr UINT kResourcesLow = 1031;   // "System resources are low. Quit some applications or clos..."
constexpr UINT kMemoryLow = 1032;   // "System memory is low. Quit some applications or close so..."

// ---- app: UntitledTitle
// kUntitled: in the ground floor's table (platform/PlatformStringIds.h)

// ---- app: WebPages
constexpr UINT kCannotOpenSite = 644;   // "The web site could not be opened."

// ---- dims: VQRadialDim
constexpr UINT kDiameterLeading = 710;   // "Ø"
constexpr UINT kDiameterTrailing = 711;   // "D"
constexpr UINT kRadiusLeading = 712;   // "R"
constexpr UINT kRadiusTrailing = 713;   // "R"

// ---- document: AngleSnapList
constexpr UINT kDegreeString = 653;   // "°"

// ---- document: ScaleTables
constexpr UINT kMetricScaleNameBase = 163;   // "1" = 5K'"

// ---- document: SolvaneDoc
constexpr UINT kUntitledReportString = 1151;   // "Untitled Report-%d"

// ---- document: SolvaneDocDefaults
constexpr UINT kFirstFieldName = 674;   // The factory field names: "Name", "F2" ... "F5".

// ---- document: SolvaneDocLayers
constexpr UINT kNewLayerString = 1152;   // "Layer-%d"
constexpr UINT kMergedLayerString = 1158;   // "Merged Layer-%d"

// ---- formats/dxf: OpenDWGio
constexpr UINT kScaleTooBig = 1037;   // "The scale you chose is too big to accomodate the entire ..."
constexpr UINT kUnsupportedMessage = 6499;   // "A %s has been read which is not supported in this version..."
constexpr UINT kMissingBlocks = 13020;   // "References to blocks that the file does not hold were lef..."
constexpr UINT kBlockWithoutName = 13021;   // "a block without a name"
constexpr UINT kDamagedDrawingOpened = 13022;   // "The drawing is damaged: the DWG reader reports %1. What i..."
constexpr UINT kDamagedBeyondReach = 13023;   // "the drawing is damaged (the DWG reader reports %1), and w..."
constexpr UINT kTextsLosingChars = 13041;   // "Characters of %1 text(s) are in neither the Western nor t..."
constexpr UINT kSplinesApproximated = 13990;   // "%1 spline(s) of a degree above 3 or with weights were dra..."

// ---- formats: FileFormats
constexpr UINT kStationeryOpenName = 1051;   // "Solvane Stationery (*.sls)"
constexpr UINT kDrawingOpenName = 1052;   // "Solvane/Tovrine Drawing (*.s55;*.vqd;*.vq60)"
constexpr UINT kOSVOpenName = 1053;   // "Ostavine Drawing (*.osv)"
constexpr UINT kDXFOpenName = 1054;   // "DXF (*.dxf)"
constexpr UINT kDWGOpenName = 1055;   // "DWG (*.dwg)"
constexpr UINT kBitmapOpenName = 1056;   // "Windows bitmap (*.bmp)"
constexpr UINT kS55SaveName = 13180;   // "Solvane Drawing (*.s55)"
constexpr UINT kVQ60SaveName = 13181;   // "Tovrine Drawing (*.vq60)"
constexpr UINT kVQDSaveName = 13182;   // "Solvane/Tovrine Drawing (*.vqd)"
constexpr UINT kStationerySaveName = 13183;   // "Solvane Stationery (*.sls)"
constexpr UINT kDXFSaveName = 13184;   // "DXF file (*.dxf)"
constexpr UINT kDWGSaveName = 13185;   // "DWG file (*.dwg)"
constexpr UINT kBitmapSaveName = 13186;   // "Windows bitmap (*.bmp)"

// ---- kernel: DimUnit
constexpr UINT kMinuteString = 654;   // "'"
constexpr UINT kSecondString = 655;   // """

// ---- library: SymbolClipboard
constexpr UINT kNewSymbolName = 1164;   // "NewSymbol-%04d"

// ---- reports: ReportCells
constexpr UINT kNoFunctionLabel = 230;
constexpr UINT kFirstFunctionLabel = 231;   // AREA .. Y Dim.
constexpr UINT kFieldOneName = 242;   // "Name"
constexpr UINT kTotalFormat = 243;   // "Total (%s)"
constexpr UINT kUndefinedLabel = 244;   // "Undefined"
constexpr UINT kReportCellsNameLabel = 245;   // "Name"
constexpr UINT kResultsLabel = 246;   // "Results"
constexpr UINT kFxNameLabel = 247;   // "Fx Name"

// ---- reports: ReportChoice
constexpr UINT kTextClone = 12500;   // "Clone"
constexpr UINT kTextTheDocumentYouAreCloningHas = 12501;   // "The document you are cloning has fractional units that Ex..."
constexpr UINT kTextUseFractionalUnitsForClone = 12502;   // "Use Fractional Units for Clone"
constexpr UINT kTextUseDecimalUnitsForClone = 12503;   // "Use Decimal Units for Clone"
constexpr UINT kTextOk = 12504;   // "Ok"
constexpr UINT kTextReportChoiceCancel = 12505;   // "Cancel"
constexpr UINT kTextUseFractionalFeetInchUnits = 12506;   // "Use Fractional Feet-Inch Units"
constexpr UINT kTextUseDecimalInchUnits = 12507;   // "Use Decimal Inch Units"
constexpr UINT kTextUseDecimalFeetUnits = 12508;   // "Use Decimal Feet Units"
constexpr UINT kTextCopyOnly = 12509;   // "Copy Only"
constexpr UINT kTextCopyAndLinkResults = 12510;   // "Copy && Link Results"
constexpr UINT kTextCopyAndLinkAll = 12511;   // "Copy && Link All"
constexpr UINT kTextBreakLinkAndCloneAgain = 12512;   // "Break Link and clone again"
constexpr UINT kTextRetainCurrentLinkButUpdateEntire = 12513;   // "Retain current Link but update entire cloned document."

// ---- reports: ReportClone
constexpr UINT kAlreadyLinked = 1026;   // "This document is already linked. Select how the current ..."

// ---- reports: ReportEditCommands
constexpr UINT kNoObjectInfo = 648;   // "This object has no object information."
constexpr UINT kTextFilter = 1061;   // "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"

// ---- reports: ReportEditFrame
constexpr UINT kObjInfoText = 1153;   // "Obj Info."

// ---- reports: ReportEditView
constexpr UINT kCloneText = 805;   // "Clone..."
constexpr UINT kRowStyleTexts = 9300;   // "Text", "Criteria", then the functions 1 to 8
constexpr UINT kCriteriaText = 65010;   // "CRITERIA"

// ---- reports: ReportFormats
constexpr UINT kDrawingFilter = 1062;   // "Solvane/Tovrine Drawing (*.vqd)|*.vqd|Solvane v.4.x Drawi..."
constexpr UINT kSourceReportsTitle = 1163;   // "%s Reports"
constexpr UINT kTextReportFormats = 12530;   // "Report Formats"
constexpr UINT kTextNew = 12531;   // "New"
constexpr UINT kTextReportFormatsLoad = 12532;   // "Load..."
constexpr UINT kTextReportFormatsDelete = 12533;   // "Delete"
constexpr UINT kTextReportFormatsRename = 12534;   // "Rename"
constexpr UINT kTextEdit = 12535;   // "Edit"
constexpr UINT kTextReportFormatsCancel = 12536;   // "Cancel"
constexpr UINT kAskDeleteReport = 65007;   // "Are you sure you want to delete the report "%s"?"

// ---- reports: ReportOutput
constexpr UINT kTitleText = 9310;   // "Print Report To"
constexpr UINT kPrinterText = 9311;   // "Printer"
constexpr UINT kScreenText = 9312;   // "Screen"

// ---- reports: ReportPreFrame
constexpr UINT kUpdateText = 1156;   // "Update"

// ---- reports: ReportPreView
constexpr UINT kPrintTitle = 1144;   // "%s - Print"

// ---- tools: AlignmentOptions
constexpr UINT kTextAlignmentOptions = 11150;   // "Alignment Options"
constexpr UINT kTextAlignmentOptionsDatum = 11151;   // "Datum"
constexpr UINT kTextReference = 11152;   // "Reference"
constexpr UINT kTextToAReferenceObject = 11153;   // "to a reference object"
constexpr UINT kTextToAReferencePoint = 11154;   // "to a reference point"
constexpr UINT kTextToTheGrid = 11155;   // "to the grid"
constexpr UINT kTextAlign = 11156;   // "Align"
constexpr UINT kTextSelected = 11157;   // "Selected"
constexpr UINT kTextAlign2 = 11158;   // "Align:"

// ---- tools: ChamferSetup
constexpr UINT kTextChamferSetup = 11170;   // "Chamfer Setup"
constexpr UINT kTextChamferSetupAutomaticTrim = 11171;   // "Automatic trim"
constexpr UINT kTextChamferSetupManualTrim = 11172;   // "Manual trim"
constexpr UINT kTextChamferSetupNoTrim = 11173;   // "No trim"
constexpr UINT kTextChamferLength = 11174;   // "Chamfer Length:"
constexpr UINT kTextLine1 = 11175;   // "Line 1:"
constexpr UINT kTextLine2 = 11176;   // "Line 2:"

// ---- tools: ContractExpand
constexpr UINT kTextPleaseEnterANumber = 11050;   // "Please enter a number."
constexpr UINT kTextPleaseEnterANumberNotGreater = 11051;   // "Please enter a number not greater than %1."
constexpr UINT kTextLinked = 11052;   // "Linked"

// ---- tools: DimSketchers
// Hints of the dimension tools.
constexpr UINT kHintSecondLineOrEdge = 694;   // "2nd Line/Edge"

// ---- tools: Duplication
constexpr UINT kTextDistance = 11000;   // "Distance:"
constexpr UINT kTextAngle = 11001;   // "Angle:"
constexpr UINT kTextLinearDuplication = 11002;   // "Linear Duplication"
constexpr UINT kTextOneDirection = 11003;   // "One Direction"
constexpr UINT kTextTwoDirections = 11004;   // "Two Directions"
constexpr UINT kTextDirection1 = 11005;   // "Direction 1"
constexpr UINT kTextDirection2 = 11006;   // "Direction 2"
constexpr UINT kTextDistanceAndAngle = 11007;   // "Distance && Angle"
constexpr UINT kTextXAndYOffset = 11008;   // "X && Y Offset"
constexpr UINT kTextNumberOfCopiesIncludingOriginal = 11009;   // "Number of Copies: (Including Original)"
constexpr UINT kTextCircularDuplication = 11010;   // "Circular Duplication"
constexpr UINT kTextRotateCopies = 11011;   // "Rotate Copies"
constexpr UINT kTextNextMouseClick = 11012;   // "Next Mouse Click"
constexpr UINT kTextProportionally = 11013;   // "Proportionally"
constexpr UINT kTextIncremental = 11014;   // "Incremental"
constexpr UINT kTextCenter = 11015;   // "Center"
constexpr UINT kTextDatum = 11016;   // "Datum"
constexpr UINT kTextFirstCircleArc = 11017;   // "First Circle/Arc:"
constexpr UINT kTextConcentricCirclesArcs = 11018;   // "Concentric Circles/Arcs:"
constexpr UINT kTextTotalNumber = 11019;   // "Total Number:"
constexpr UINT kTextRadius = 11020;   // "Radius:"
constexpr UINT kTextShiftCopies = 11021;   // "Shift Copies:"
constexpr UINT kTextCircleCenter = 11022;   // "Circle Center:"
constexpr UINT kTextByObjectS = 11023;   // "By Object's:"

// ---- tools: ExtendLine
constexpr UINT kTextExtend = 11040;   // "Extend"
constexpr UINT kTextAnExistingLine = 11041;   // "An existing line"
constexpr UINT kTextAReferenceLine = 11042;   // "A reference line"
constexpr UINT kTextExtendLineSTo = 11043;   // "Extend line(s) to:"

// ---- tools: ExtrudeBreakUp
constexpr UINT kTextBreakUp = 11120;   // "Break Up"
constexpr UINT kTextExtrudeBreakUpCancel = 11121;   // "Cancel"
constexpr UINT kTextYouAreTryingToDrawOff = 11122;   // "You are trying to draw off of a parallel line object. Thi..."

// ---- tools: ExtrudeSketcher
constexpr int kUndoExtrude = 555;   // The undo step's name.

// ---- tools: FigureTool
constexpr UINT kTextPleaseEnterAnInteger = 11070;   // "Please enter an integer."
constexpr UINT kTextPleaseEnterAnIntegerBetween1 = 11071;   // "Please enter an integer between %1 and %2."
constexpr UINT kTextRegularPolygonTool = 11072;   // "Regular Polygon Tool"
constexpr UINT kTextNoOfSides = 11073;   // "No. of Sides:"
constexpr UINT kTextRange3To16Sides = 11074;   // "(Range: 3 to 16 sides)"
constexpr UINT kTextStarTool = 11075;   // "Star Tool"
constexpr UINT kTextNumberOfSides = 11076;   // "Number of Sides:"
constexpr UINT kTextRange3To64Sides = 11077;   // "(Range: 3 to 64 sides)"
constexpr UINT kTextStarThickness = 11078;   // "Star Thickness"

// ---- tools: FilletSetup
constexpr UINT kTextFilletSetup = 11100;   // "Fillet Setup"
constexpr UINT kTextSmallerArc = 11101;   // "Smaller arc"
constexpr UINT kTextLargerArc = 11102;   // "Larger arc"
constexpr UINT kTextAutomaticTrim = 11103;   // "Automatic trim"
constexpr UINT kTextManualTrim = 11104;   // "Manual trim"
constexpr UINT kTextNoTrim = 11105;   // "No trim"
constexpr UINT kTextFilletSetupRadius = 11106;   // "Radius:"
constexpr UINT kTextRange = 11107;   // "Range:"

// ---- tools: MirrorSetup
constexpr UINT kTextMirrorObjectS = 11090;   // "Mirror Object(s)"
constexpr UINT kTextMirrorCopyOfObjectS = 11091;   // "Mirror Copy Of Object(s)"
constexpr UINT kTextMirrorSetup = 11092;   // "Mirror Setup"

// ---- tools: MoveObject
constexpr UINT kTextMoveObject = 11200;   // "Move Object"
constexpr UINT kTextMoveACopy = 11201;   // "Move A Copy"
constexpr UINT kTextAbsolute = 11202;   // "&Absolute"
constexpr UINT kTextRelative = 11203;   // "&Relative"
constexpr UINT kTextApplyAndClose = 11204;   // "Apply && Close"
constexpr UINT kTextDone = 11205;   // "Done"
constexpr UINT kTextMoveObjectApply = 11206;   // "Apply"
constexpr UINT kTextApplyReverse = 11207;   // "Apply Reverse"
constexpr UINT kTextToLayer = 11208;   // "To &layer:"
constexpr UINT kTextToCoordinates = 11209;   // "To coordinates:"

// ---- tools: OutlineAdd
constexpr int kUndoAdd = 558;   // The undo step's name.

// ---- tools: OutlineAttach
constexpr int kUndoAttach = 557;   // The undo step's name.

// ---- tools: OutlineSubtract
constexpr int kUndoSubtract = 559;   // The undo step's name.

// ---- tools: ParallelLine
constexpr UINT kTextParallelLineSetup = 11060;   // "Parallel Line Setup"
constexpr UINT kTextAlignment = 11061;   // "Alignment:"
constexpr UINT kTextEndCaps = 11062;   // "End Caps:"
constexpr UINT kTextLineJoints = 11063;   // "Line Joints:"
constexpr UINT kTextLineWidth = 11064;   // "Line Width:"

// ---- tools: RotateOptions
constexpr UINT kTextRotateOptions = 11130;   // "Rotate Options"
constexpr UINT kTextClockwise = 11131;   // "Clockwise"
constexpr UINT kTextCenterOfObjectS = 11132;   // "Center of object(s)"
constexpr UINT kTextDatumOfObjectS = 11133;   // "Datum of object(s)"
constexpr UINT kTextAReferencePoint = 11134;   // "A reference point"
constexpr UINT kTextRotateAbout = 11135;   // "Rotate About:"
constexpr UINT kTextRotate = 11136;   // "Rotate"

// ---- tools: TangentLineSketcher
constexpr UINT kNoTangentMessage = 1025;   // "A tangent does not exist as requested."

// ---- tools: TrimSetup
constexpr UINT kTextTrimSetup = 11190;   // "Trim Setup"
constexpr UINT kTextAutomaticTrimRemoveShortEnds = 11191;   // "Automatic trim:  Remove short ends"
constexpr UINT kTextManualTrimLeaveAllPieces = 11192;   // "Manual trim:  Leave all pieces"

// ---- view/commands: ArrangeCommands
constexpr UINT kMsgGroupsNestTooDeep = 62131;   // "The objects cannot be grouped: groups nest at most %1 deep."

// ---- view/commands: AttributeCommands
constexpr UINT kBandColorTitle = 1106;   // "Parallel Fill Color"
constexpr UINT kBandPatternTitle = 1109;   // "Parallel Fill Pattern"

// ---- view/commands: DataCommands
constexpr int kUndoObjectInfo = 569;   // "Object Info"

// ---- view/commands: EditCommands
constexpr UINT kRedoPrefixString = 502;   // "Redo "
constexpr UINT kCantUndoString = 503;   // "Can't Undo"
constexpr UINT kCenterDatumText = 1145;   // "Center Datum\tCtrl+E"
constexpr UINT kEditDatumText = 1146;   // "Edit Datum\tCtrl+E"

// ---- view/commands: ZoomCommands
constexpr UINT kSelectArrowToolText = 4521;   // "Select Arrow Tool"
constexpr UINT kSelectZoomToolText = 4522;   // "Select Zoom Tool"

// ---- view: InplaceEdit
constexpr int kUndoPrefix = 501;   // "Undo "

// ---- view: MultiUnlink
constexpr UINT kTitle = 32500;   // "Warning: Multiple Unlink"
constexpr UINT kWarning = 32501;   // "You are about to remove the links ..."
constexpr UINT kAltNote = 32502;   // "In future, you can depress the Alt key ..."
constexpr UINT kUnlink = 32503;   // "Unlink"

// ---- view: ObjectInfo
constexpr UINT kObjectInfoCaption = 29923;   // "Edit Object Info"

// ---- view: PrintSlides
constexpr UINT kTextPrintSlides = 12010;   // "Print Slides"
constexpr UINT kTextReducedToFit = 12011;   // "Reduced To Fit"
constexpr UINT kTextFullSize = 12012;   // "Full Size"
constexpr UINT kTextUseLayer1AsMaster = 12013;   // "Use Layer-1 as master"
constexpr UINT kTextPrint = 12014;   // "Print"

// ---- view: SavedView
constexpr UINT kTextSaveView = 12000;   // "Save View"
constexpr UINT kTextViewName = 12001;   // "View Name:"
constexpr UINT kTextSelectView = 12002;   // "Select View"

// ---- view: SelectSpecial
constexpr UINT kShapeSubtypes = 191;   // 191 - 205
constexpr UINT kDimSubtypes = 211;   // 211 - 219
constexpr UINT kTypeNames = 497;   // 497 - 500
constexpr UINT kFillColorTitle = 1105;   // "Fill Color"
constexpr UINT kPenColorTitle = 1107;   // "Pen Color"
constexpr UINT kPenPatternTitle = 1110;   // "Pen Pattern"
constexpr UINT kSelectSpecialCaption = 29910;   // "Select Special"
constexpr UINT kObjectLabel = 29911;   // "Object:"
constexpr UINT kTypeLabel = 29912;   // "Type:"
constexpr UINT kPenLabel = 29913;   // "Object Pen:"
constexpr UINT kFillLabel = 29914;   // "Object Fill:"
constexpr UINT kColorRadio = 29915;   // "Color"
constexpr UINT kPatternRadio = 29916;   // "Pattern"
constexpr UINT kWeightLabel = 29917;   // "Line Weight:"
constexpr UINT kStyleLabel = 29918;   // "Line Style:"
constexpr UINT kObjectInfo = 29919;   // "Object Info..."
constexpr UINT kSelectButton = 29920;   // "Select"
constexpr UINT kInfoCaption = 29921;   // "Object Information"
constexpr UINT kNoneValue = 29922;   // "None"

// ---- view: SlideShow
constexpr UINT kTextSlideShow = 12020;   // "Slide Show"
constexpr UINT kTextManually = 12021;   // "Manually"
constexpr UINT kTextAutomaticallyEvery = 12022;   // "Automatically: Every "
constexpr UINT kTextUseLayer1AsAMaster = 12023;   // "Use Layer-1 As A Master Slide"
constexpr UINT kTextPlay = 12024;   // "Play"
constexpr UINT kTextSeconds = 12025;   // "Seconds"

// ---- view: SolvaneViewClipboard
constexpr UINT kPictureTooLarge = 62130;   // "The picture on the Clipboard is too large to be pasted."
constexpr UINT kClipboardNestsTooDeep = 62132;   // "The objects on the Clipboard cannot be pasted: their grou..."
constexpr UINT kPictureUnreadable = 62478;   // "The picture on the Clipboard could not be read: it is dam..."
constexpr UINT kPictureDoesNotFit = 62479;   // "The picture on the Clipboard does not fit in the drawing ..."

// ---- view: SolvaneViewDimensions
constexpr UINT kHintSecondPoint = 683;   // "2nd Point"
constexpr UINT kHintNextPoint = 684;   // "Next Point"

// ---- view: SolvaneViewScroll
constexpr UINT kZoomOutItem = 735;   // "÷ %d"
constexpr UINT kZoomInItem = 736;   // "x %d"
constexpr UINT kZoomSuffix = 737;   // "x"

// ---- view: SolvaneViewTracking
constexpr UINT kFirstSizeLabel = 820;   // + label kind: "X = " ...

// ---- view: TypedText
constexpr UINT kCharactersNotKept = 13040;   // "Not kept in the text (no Western or Japanese form): %1"

// ---- names and fields typed in the system code page
constexpr UINT kFieldCharactersNotHeld = 13300;   // "Information fields cannot hold these characters ...: %1"
constexpr UINT kFieldNameCharactersNotHeld = 13309;   // "Information field names cannot hold these characters ...: %1"
constexpr UINT kReportNameCharactersNotHeld = 13301;   // "Report names cannot hold these characters ...: %1"
constexpr UINT kReportCellCharactersNotHeld = 13302;   // "Report cells cannot hold these characters ...: %1"
constexpr UINT kNamesNotKeptInType = 13303;   // "Some names in this drawing hold characters that a %1 file ..."
constexpr UINT kNotKeptLayerName = 13304;   // "Layer: %1"
constexpr UINT kNotKeptFieldName = 13305;   // "Information field: %1"
constexpr UINT kNotKeptReportName = 13306;   // "Report: %1"
constexpr UINT kExportDrawingTypeUnderSaveAs = 13308;   // "Export File writes PNG and JPEG pictures. A %1 drawing ..."

// ---- widgets: AttributeOptions
constexpr UINT kApplyTitle = 6111;   // "Apply Attributes"
constexpr UINT kApplyButton = 6112;   // "Apply"
constexpr UINT kTextAttributeOptions = 10290;   // "Attribute Options"
constexpr UINT kTextObjectFill = 10291;   // "Object Fill"
constexpr UINT kTextPenModel = 10292;   // "Pen Model"
constexpr UINT kTextObjectInformation = 10293;   // "Object Information"
constexpr UINT kTextParallelFill = 10294;   // "Parallel Fill"
constexpr UINT kTextAttributeOptionsApply = 10295;   // "Apply:"
constexpr UINT kTextCurrentValues = 10296;   // "Current Values:"
constexpr UINT kTextSet = 10297;   // "Set"

// ---- widgets: DimFormat
constexpr UINT kDimFormatInchMark = 666;   // "in"
constexpr UINT kMillimetreMark = 667;   // "mm"
constexpr UINT kDimFormatTypeNames = 740;   // "Linear", "Radial", "Angular"
constexpr UINT kTextDisplayNames = 750;   // "Horizontal"
constexpr UINT kLeaderNames = 760;   // "None"
constexpr UINT kSymbolNames = 770;   // "None"
constexpr UINT kToleranceNames = 780;   // "None"
constexpr UINT kRoundOffNone = 790;   // "None"
constexpr UINT kInchesName = 800;   // "Inches"
constexpr UINT kMillimetresName = 801;   // "Millimeters"
constexpr UINT kTextTextCentered = 10100;   // "Text Centered"
constexpr UINT kTextTextFramed = 10101;   // "Text Framed"
constexpr UINT kTextWitnessLines = 10102;   // "Witness Lines"
constexpr UINT kTextArrowsInside = 10103;   // "Arrows Inside"
constexpr UINT kTextDimensionType = 10104;   // "Dimension Type:"
constexpr UINT kTextTextDisplay = 10105;   // "Text Display:"
constexpr UINT kTextLeader = 10106;   // "Leader:"
constexpr UINT kTextRDSymbol = 10107;   // "R, D Symbol:"
constexpr UINT kTextTolerance = 10108;   // "Tolerance:"
constexpr UINT kTextTol1 = 10109;   // "Tol. 1:"
constexpr UINT kTextTol2 = 10110;   // "Tol. 2:"
constexpr UINT kTextDimensionFormat = 10111;   // "Dimension Format"
constexpr UINT kTextRevertToStandard = 10112;   // "Revert To Standard"
constexpr UINT kTextDimensionLabel = 10113;   // "Dimension Label:"
constexpr UINT kTextStandards = 10114;   // "Standards..."
constexpr UINT kTextDimRoundOff = 10115;   // "Dim. Round Off:"
constexpr UINT kTextFormatDimensionStandard = 10116;   // "Format Dimension Standard"
constexpr UINT kTextDimFormatDimensionStandard = 10117;   // "Dimension Standard"
constexpr UINT kTextToleranceTextScale = 10118;   // "Tolerance Text Scale:"
constexpr UINT kTextToleranceSpaceScale = 10119;   // "Tolerance Space Scale:"
constexpr UINT kTextWitnessExtension = 10120;   // "Witness Extension:"
constexpr UINT kTextWitnessLineGap = 10121;   // "Witness Line Gap:"
constexpr UINT kTextDimensionTextGap = 10122;   // "Dimension Text Gap:"
constexpr UINT kTextLeaderLength = 10123;   // "Leader Length:"
constexpr UINT kTextOutsideLineLength = 10124;   // "Outside Line Length:"
constexpr UINT kTextCircleCenterLength = 10125;   // "Circle Center Length:"
constexpr UINT kTextCircleCenterGap = 10126;   // "Circle Center Gap:"
constexpr UINT kTextCircleCenterExtension = 10127;   // "Circle Center Extension:"

// ---- widgets: FileDialogEx
constexpr UINT kAlreadyExists = 248;   // "%s already exists.\nDo you want to replace it?"

// ---- widgets: NameChooser
constexpr UINT kTextLoad = 10195;   // The captions, from the string tables.
