#pragma once
// The ids of the symbol library windows: their controls, their texts and
// the update hint their document sends.

#include "platform/Win32.h"

// ---- controls of the library form and the tool window
constexpr UINT kIdcSymbolLabel = 1131;      // system and scale of the selected symbol
constexpr UINT kIdcSymbolUnscaled = 1128;
constexpr UINT kIdcSymbolCenter = 1130;
constexpr UINT kIdcSymbolToolWindow = 1169; // opens the tool window
constexpr UINT kIdcSymbolList = 1121;       // the list, and the tool window's combo box
constexpr UINT kIdcSymbolDatum = 1129;
constexpr UINT kIdcSymbolFind = 1106;
constexpr UINT kIdcSymbolRename = 1104;
constexpr UINT kIdcSymbolName = 4;
constexpr UINT kIdcSymbolField2 = 1132;
constexpr UINT kIdcSymbolField3 = 1133;
constexpr UINT kIdcSymbolField4 = 1134;
constexpr UINT kIdcSymbolField5 = 1135;
constexpr UINT kIdcSymbolPreview = 1136;
constexpr UINT kIdcSymbolPlace = 1170;
constexpr UINT kIdcSymbolLibraryWindow = 1168;   // the tool window's way back

// ---- texts
constexpr UINT kStrNewSymbolName = 1164;           // "NewSymbol-%04d"
constexpr UINT kStrSymbolsInLibrary = 1043;        // "%d symbol(s) in library."
constexpr UINT kStrSymbolObjects = 1041;           // "%d object(s) composing symbols."
constexpr UINT kStrSymbolsNotPasted = 62570;       // the clipboard's symbols were refused
constexpr UINT kStrRevertSymbolLibrary = 62571;    // "Revert "%1" to last version saved? ... %2"
constexpr UINT kStrSymbolLibraryRevertFailed = 62572;
constexpr UINT kStrItemDropRefused = 62573;        // a dropped library item could not be placed

// ---- captions
constexpr UINT kCapSymbolUnscaled = 12700;   // "&Unscaled"
constexpr UINT kCapSymbolCenter = 12701;     // "&Center"
constexpr UINT kCapSymbolDatum = 12702;      // "&Datum"
constexpr UINT kCapSymbolDone = 12703;       // "Done"
constexpr UINT kCapSymbolFind = 12704;       // "&Find"
constexpr UINT kCapSymbolRename = 12705;     // "&Rename"
constexpr UINT kCapSymbolName = 12706;       // "Name:"
constexpr UINT kCapSymbolField2 = 12707;     // "Field 2:" .. "Field 5:"
constexpr UINT kCapSymbolPlace = 12711;      // "&Place"
constexpr UINT kCapSymbolEnglish = 12712;    // "English"
constexpr UINT kCapSymbolMetric = 12713;     // "Metric"
constexpr UINT kCapSymbolToolWindow = 12714; // tip of the button that opens the tool window
constexpr UINT kCapSymbolLibraryWindow = 12715;   // tip of the button back to the library window

// The library's update hint: the preview paints again.
constexpr long kHintSymbolPreview = 3;
