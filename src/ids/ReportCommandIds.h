#pragma once
// The commands of the report windows and the per-report items of the
// drawing's report popups.

#include "platform/Win32.h"

// The per-report items of their popups: report i is base + i.
constexpr UINT kCmdPrintReportFirst = 34000;
constexpr UINT kCmdPrintReportLast = 34999;
constexpr UINT kCmdUpdateLinkFirst = 35000;
constexpr UINT kCmdUpdateLinkLast = 35999;
constexpr UINT kCmdBreakLinkFirst = 36000;
constexpr UINT kCmdBreakLinkLast = 36999;

// ---- the report windows
constexpr UINT kCmdReportInsertRow = 40215;       // Ctrl+I
constexpr UINT kCmdReportDeleteRow = 40216;       // Ctrl+K
constexpr UINT kCmdReportObjInfo = 110;           // "Obj Info."
constexpr UINT kCmdReportPrint = 111;             // "Print..."
constexpr UINT kCmdReportPrintSetup = 112;        // "Print Setup..."
constexpr UINT kCmdReportUpdate = 113;            // "Update"
constexpr UINT kCmdWindowClose = 57602;           // Close
constexpr UINT kCmdPrintSetup = 57606;            // Print Setup
