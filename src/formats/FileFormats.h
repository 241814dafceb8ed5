#pragma once
// The file formats the program knows, in one table: each extension a file's
// name may end in, the format it names and what the program does with a
// file of that name. The application asks the table once for a path and
// goes by the answer; nothing else looks at a file's extension.

#include <QString>

#include <cstdint>

enum class FileFormat : std::uint8_t {
    Unknown,
    Archive,        // .slf, the document's own archive form (its template opens it)
    Stationery,     // .sls, the archive form opened untitled
    SymbolLibrary,  // .ssy (its template opens it; an empty one is a library without symbols)
    S55,
    VQD,
    VQ60,
    OSV,
    DXF,
    DWG,
    Bitmap,         // Windows bitmap
    TIFF,
};

// What a file of a name is taken for.
enum FileUse : std::uint8_t {
    // File Open reads it with the format's own reader (otherwise a
    // document template whose extension it has may take it).
    kOpenedByReader = 0x01,
    // Import Layer, Drop and Load Layer place it as a picture.
    kPlacedAsPicture = 0x02,
    // Load Layer reads the drawing whose layer it takes through the
    // archive reader (otherwise through the classic drawings' reader).
    kReadAsArchive = 0x04,
    // Save writes it again in place in its own format.
    kSavedInPlace = 0x08,
    // Save asks for a new name: a file of another kind, opened.
    kSavedUnderNewName = 0x10,
};

struct FileFormatRow {
    const char* extension;   // lower case, without the dot
    FileFormat format;
    std::uint8_t uses;       // FileUse bits

    bool Serves(FileUse use) const { return (uses & use) != 0; }
};

// The row of the extension after the last '.' of the path's file name,
// without regard to case; null for a name without a known extension.
const FileFormatRow* FileFormatRowOfPath(const QString& path);

// The format a path's name says; Unknown when none.
FileFormat FileFormatOfPath(const QString& path);

// The extension, with its dot, that files of a format are written with
// (".s55"); empty for Unknown.
QString FileFormatExtension(FileFormat format);
