#pragma once
// The file formats the program knows, in one table: each extension a file's
// name may end in, the format it names and what the program does with a
// file of that name. The application asks the table once for a path and
// goes by the answer; nothing else looks at a file's extension.
//
// The program's own drawings (.s55, .vq60, .vqd) are also known by their
// first bytes: a file of one of them opens as what it holds whatever its
// name says.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>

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
    // Whether a file's first bytes (kFileStartBytes of them, or all of a
    // shorter file) begin a file of the format; null for a format that is
    // known by its name alone.
    bool (*startsFile)(std::span<const unsigned char> head) = nullptr;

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

// How many of a file's first bytes FileFormatOfContent looks at.
constexpr std::size_t kFileStartBytes = 16;

// The program's own drawing format whose first bytes these are; Unknown
// for any other file, whatever it is.
FileFormat FileFormatOfContent(std::span<const unsigned char> head);
// The same for the file at a path, from its first bytes; Unknown when it
// cannot be read.
FileFormat FileFormatOfFile(const QString& path);

// The row a format's files are written with; null for Unknown.
const FileFormatRow* FileFormatRowOf(FileFormat format);
