#pragma once
// The file formats the program knows, one object each: its name in the
// Open and Save As dialogs (from the string tables), the extensions a
// file's name may end in, what the program does with a file of that name,
// and how its files begin. The application asks once what a file is and
// goes by the answer; nothing else looks at a file's extension or first
// bytes.
//
// The program's own drawings (.s55, .vq60, .vqd) are also known by their
// first bytes: a file of one of them opens as what it holds whatever its
// name says.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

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
    PNG,            // written by Export File only
    JPEG,           // written by Export File only
};

// How many formats there are, Unknown included: the size of a table
// indexed by format.
inline constexpr std::size_t kFileFormatCount = std::size_t(FileFormat::JPEG) + 1;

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
    // Export File writes the drawing as a picture of this kind.
    kExportedAsPicture = 0x20,
};

// One format.
class FileType {
public:
    // An extension its files may have, lower case without the dot, and what
    // a file of that name is for (FileUse bits).
    struct Extension {
        const char* text = nullptr;
        std::uint8_t uses = 0;
    };

    FileFormat format = FileFormat::Unknown;
    // The first is the one its files are written with.
    Extension extensions[2];
    // Its name in the Open dialog's list (formats of one name share an
    // entry) and in the Save As dialog's list; 0 where it has none.
    unsigned openNameId = 0;
    unsigned saveNameId = 0;
    // Whether a file's first bytes (kFileStartBytes of them, or all of a
    // shorter file) begin a file of the format; null for a format that is
    // known by its name alone.
    bool (*startsFile)(std::span<const unsigned char> head) = nullptr;

    // What a file of its own first extension is for.
    std::uint8_t Uses() const { return extensions[0].uses; }
    // The extension, with its dot, its files are written with (".s55").
    QString WrittenExtension() const;
    // The pattern of the files it is written as ("*.s55").
    QString Pattern() const;
    // Its names in the dialogs' lists; empty where it has none.
    QString OpenName() const;
    QString SaveName() const;
    // Whether the first bytes of a file begin one of this format.
    bool StartsFile(std::span<const unsigned char> head) const { return startsFile && startsFile(head); }
};

// What a file is: its format, and what a file of its name (or, known by
// its first bytes, of its format) is for. Empty for a file the program
// does not know.
struct FileKind {
    const FileType* type = nullptr;
    std::uint8_t uses = 0;

    FileFormat Format() const { return type ? type->format : FileFormat::Unknown; }
    bool Serves(FileUse use) const { return (uses & use) != 0; }
    explicit operator bool() const { return type != nullptr; }
};

// Every format, in the order of the Open dialog's list.
std::span<const FileType> FileTypes();
// The formats Save As offers, in its list's order.
std::vector<const FileType*> SaveAsFileTypes();

// The format a format value names; null for Unknown.
const FileType* FileTypeOf(FileFormat format);

// By the extension after the last '.' of the path's file name, without
// regard to case; empty for a name without a known extension.
FileKind FileKindOfName(const QString& path);

// How many of a file's first bytes FileKindOfContent looks at.
constexpr std::size_t kFileStartBytes = 16;

// The program's own drawing format whose first bytes these are; empty for
// any other file, whatever it is.
FileKind FileKindOfContent(std::span<const unsigned char> head);
// The same for the file at a path, from its first bytes; empty when it
// cannot be read.
FileKind FileKindOfFileContent(const QString& path);

// What the file at a path is, as File Open takes it: a drawing of the
// program's own by what it holds, whatever its name says (a drawing saved
// under a name of another kind, or renamed since); any other file by its
// name.
FileKind FileKindOfFile(const QString& path);

// The extension, with its dot, that files of a format are written with
// (".s55"); empty for Unknown.
QString FileFormatExtension(FileFormat format);
