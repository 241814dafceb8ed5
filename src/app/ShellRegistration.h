#pragma once
// The program's file types made known to the desktop, for the user alone, in
// the freedesktop form: a shared-mime-info package per type (its extension
// glob, its name in English and Japanese, its icon), the type icons in the
// hicolor theme and a desktop entry of the program that opens files of every
// registered type. Everything is written under the user's data folder
// (XDG_DATA_HOME), and the program is named the types' application in the
// user's mimeapps.list (XDG_CONFIG_HOME), which desktops read as it is:
// files of the types open with the program where update-desktop-database
// is missing. Nothing else is touched.
//
// It runs at every start and rewrites only what differs, so a second start
// changes nothing. The desktop's tools run when a file changed, and again at
// a later start while what they make does not list the program's types (a
// tool installed since then does its work). An extension that another program's type already claims
// keeps that claim: the type is still defined, without the extension. A
// failed write ends that type's registration quietly; the others go on.

#include "platform/Win32.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct ShellRegistrationPlace {
    QString dataHome;      // the user's data folder, written
    QStringList dataDirs;  // the system's data folders, only read
    QString programPath;   // the program file the desktop entry starts
    QString configHome;    // the user's configuration folder (mimeapps.list); empty: none written

    // XDG_DATA_HOME (or ~/.local/share), XDG_DATA_DIRS (or
    // /usr/local/share:/usr/share) and XDG_CONFIG_HOME (or ~/.config), with
    // the running program; under the tests' scratch mode of the standard
    // paths, the scratch data and configuration folders.
    static ShellRegistrationPlace FromEnvironment();
};

// One file type: the document string it comes from and its icon.
struct ShellFileType {
    UINT documentString;  // window title, ..., extension, type id, type name
    int iconIndex;        // 1 drawings, 2 symbol libraries, 3 stationery
};

// The four types registered at start-up, in the order they are registered.
const std::vector<ShellFileType>& ShellFileTypes();

// Runs a desktop tool (update-mime-database, update-desktop-database) on a
// folder; the default finds it on PATH and runs it when present.
using ShellToolRunner = std::function<void(const QString& tool, const QString& folder)>;
void RunShellToolWhenPresent(const QString& tool, const QString& folder);

struct ShellRegistrationResult {
    QStringList mimeTypes;       // the types defined, in order
    QStringList extensionsLeft;  // extensions left to another program
    int filesWritten = 0;        // files changed by this run
};

// The MIME type named for a registry type id: "Solvane.Drawing" gives
// "application/x-solvane-drawing".
QString MimeTypeForTypeId(const QString& typeId);

// The user's mimeapps.list with the desktop entry added for each type: as
// the program's for the types in [Added Associations], and as their
// application in [Default Applications] where no other is named. Every
// other line is kept as it was.
QByteArray MimeAppsWithProgram(const QByteArray& existing, const QStringList& mimeTypes, const QString& desktopFile);

// Registers the four types. The tools run when a file changed, or when what
// they make does not list the types yet.
ShellRegistrationResult RegisterShellFileTypes(const ShellRegistrationPlace& place,
                                               const ShellToolRunner& runTool = RunShellToolWhenPresent);

// The file the desktop entry starts for the program file given: the
// launcher in the program's folder (solvane-launcher), which starts it at
// once with its heap settings, when that is there and may be run; otherwise
// the program itself.
QString ProgramToStart(const QString& programFile);

// The Exec value of a desktop entry for a program path: quoted where the
// desktop entry form asks for it.
QString DesktopExecForProgram(const QString& programPath);
