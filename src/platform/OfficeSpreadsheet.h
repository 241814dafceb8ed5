#pragma once
// The spreadsheet application on this platform: LibreOffice Calc, driven
// over the office's UNO bridge by a module of its own (libsolvane_office.so,
// beside this library) that is loaded the first time a report is copied.
// The office is found at run time as "soffice" (or "libreoffice") on PATH;
// where there is none, or the module cannot be loaded, the connector
// reaches nothing and says why, and the rest of the program is unaffected.
//
// The office is the user's program. We connect to it on a pipe of our own
// name; when nothing accepts there we run the office's own launcher with
// that pipe, which hands the request to an office already running for the
// user's profile and starts one only when none runs. Documents are never
// closed, except a workbook we made for a copy that failed before the user
// saw it.

#include "platform/PlatformStringIds.h"
#include "platform/SpreadsheetApplication.h"
#include "platform/Win32.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

// The most names one sheet of the office holds: it numbers them in 16 bits,
// and a request that would give one more never ends.
constexpr int kOfficeMostNamesInASheet = 65535;

struct OfficeSettings {
    // The pipe the office accepts our connections on: letters, digits, "_",
    // "-" and "."; the system keeps pipes of one name apart per user.
    std::string pipeName = "solvane";
    // Added to the office's command line when we start it (tests: a private
    // profile, --headless).
    QStringList startArguments;
    // False for an office without windows (--headless), which must never be
    // asked to show one.
    bool showsWindows = true;
    // How long one request may go unanswered before the connection is given
    // up, and how long a started office has to accept it.
    int callSeconds = 15;
    int startSeconds = 40;
    // How long a whole copy may take, from reaching the office to showing
    // the copy.
    int copySeconds = 300;
};
// The settings every later connection uses.
OfficeSettings& OfficeSpreadsheetSettings();

struct OfficeInstallation {
    // The office's launcher, links resolved, and the folder that holds it
    // with the office's bootstrap files and type libraries.
    QString launcher;
    QString programDir;
};
// The office on PATH, or nothing when none is installed there.
std::optional<OfficeInstallation> FindOffice();

// The connector over the office: the default connector of report copies.
SpreadsheetConnector& OfficeSpreadsheetConnector();

// What the office module offers the loader (one symbol, looked up by name).
// The connector it answers lives as long as the program and reads the
// installation and settings it is given at every Attach and Create.
using OfficeConnectorEntry = SpreadsheetConnector* (*)(const OfficeInstallation* office,
                                                       const OfficeSettings* settings);
inline constexpr const char* kOfficeConnectorEntry = "SolvaneOfficeConnector";
