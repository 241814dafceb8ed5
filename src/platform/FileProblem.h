#pragma once
// Why a file could not be opened or saved. A message that reports such a
// failure keeps its own text as its first line and names the file with the
// cause on a second line, so that a missing file, a damaged one and one made
// by a newer version read differently:
//
//     Failed to open document.
//     "plan.slf" is damaged at byte 1864.
//
// Readers fill in what they found; the code that shows the message adds the
// file's name.

#include "platform/Exceptions.h"
#include "platform/Win32.h"

#include <QString>

#include <optional>
#include <string>

struct FileProblem {
    enum class Cause {
        Unknown,            // nothing more is known than that it failed
        NotFound,
        BadPath,            // the folder the file should be in does not exist
        AccessDenied,
        NotAFile,           // a pipe, a device or a folder under the name: never read
        DiskFull,           // no room left on the disk (or the user's quota) for what is written
        ReadOnlyDisk,       // the disk (file system) holding the file takes no writing
        Empty,
        NotADrawing,        // not a file of any drawing kind the program opens
        Damaged,            // at m_offset when that is known
        NewerVersion,       // written by a later version of the program
        KindNotSupported,   // holds an object kind (m_kind) this version cannot read yet
        TypeNotSupported,   // a file type whose reader or writer this version lacks
        NotAPicture,        // a picture file that cannot be read as a picture
        PicturesNotPlaced,  // a picture read, but pictures cannot be placed yet
        ContentNotWritable, // the format cannot hold what the drawing has (m_kind says what)
        PictureTooLarge,    // a picture larger than a bitmap object holds
        NothingToShow,      // a picture of a drawing without objects
        PictureLibraryMissing, // the picture library could not be loaded (m_kind: the loader's words)
        NestedTooDeep,      // groups nested deeper than the program holds (platform/NestingLimits.h)
        NotReadBack,        // a file written that the program's own reader refuses (m_kind: what it said)
        PictureCutShort,    // a picture file that ends before its rows do (m_kind: how many are missing)
        // Drawings of other CAD programs refused before anything of them is
        // made (m_kind gives the figure or the name the text names).
        Truncated,           // the file ends before its end marker
        CountTooLarge,       // a count larger than the rest of the file can hold (at m_offset)
        BlocksNestedTooDeep, // blocks inside blocks deeper than m_kind levels
        SelfContainingBlock, // block m_kind contains itself
        InsertTooLarge,      // a multiple insert of m_kind copies
        TooManyObjects,      // more objects than m_kind
        // DWG drawings, read by a helper program (m_kind: the detail the text names).
        DwgNodeMissing,      // the program that runs the DWG reader is not installed
        DwgReaderMissing,    // the DWG reader is not installed (m_kind: its folder)
        DwgProtected,        // protected by a password
        DwgUnknownVersion,   // a version the reader does not know (m_kind: the version)
        DwgRefused,          // the reader refused it (m_kind: its words)
        DwgTimedOut,         // the reader was stopped after m_kind seconds
        DwgReaderFailed,     // the reader broke down (m_kind: what is known)
        DwgBadOutput,        // what the reader handed over does not read (m_kind: the line)
        DwgTooOld,           // a version older than the reader takes (m_kind: the version)
        DwgOutputTooLarge,   // the reader handed over more than m_kind megabytes
        // DWG drawings, written by a helper program (DwgNodeMissing and
        // DwgTimedOut serve the writer too).
        DwgWriterMissing,    // the DWG writer is not installed (m_kind: its folder)
        DwgWriterFailed,     // the writer refused the drawing or broke down (m_kind: its words)
        DwgNotReadBack,      // what the writer wrote does not read back (m_kind: what the reader said)
        DwgDiskFull,         // no room left on the disk (m_kind: the temporary folder, when it is its disk)
        DwgNameTooLong,      // the name is longer than the folder's file system takes
        // The user stopped the work from its progress dialog: nothing is said.
        Cancelled,
        // Not a failure: a drawing that opened, but passed over m_kind
        // records whose kind word was damaged (their objects are missing).
        RecordsPassedOver,
        // Not a failure either: a drawing that opened, but m_kind colours in
        // it named no entry of its palette and were given a real one.
        ColoursReplaced,
    };

    FileProblem() = default;
    explicit FileProblem(Cause cause) : m_cause(cause) {}

    Cause m_cause = Cause::Unknown;
    std::optional<ULONGLONG> m_offset;   // bytes from the start of the file
    bool m_offsetIsLine = false;         // m_offset is a line number of a text file
    std::string m_kind;                  // the object kind's name as the file gives it, or
                                         // what a format cannot hold
    UINT m_kindText = 0;                 // what a format cannot hold, as a string id

    // The cause of a file that could not be opened, read or written.
    static FileProblem FromFileException(const CFileException& e);
    // An archive refused offset bytes into the file: an object class the
    // program does not know is a kind not supported yet, anything else
    // damage at that byte.
    static FileProblem FromArchiveException(const CArchiveException& e, ULONGLONG offset);
};

// Which failure is reported: the first line, and the wording of a denied
// permission or a missing writer.
enum class FileAction { Open, Save };

// The two lines: "Failed to open document." (or "Failed to save
// document.") and the file's name with the cause. The name is the last
// part of the path; a title without a path serves as it stands.
QString FileFailureText(FileAction action, const QString& path, const FileProblem& problem);
// The same under a first line of the caller's choice (a string id).
QString FileFailureText(UINT firstLineId, FileAction action, const QString& path, const FileProblem& problem);
// The second line alone.
QString FileProblemText(FileAction action, const QString& path, const FileProblem& problem);

// Shows the two lines in a message box with an OK button.
void ShowFileFailure(FileAction action, const QString& path, const FileProblem& problem);
void ShowFileFailure(UINT firstLineId, FileAction action, const QString& path, const FileProblem& problem);
