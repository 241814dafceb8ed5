#pragma once
// How libraries lie on disk, and the small helpers that read them.
//
// A library is a folder whose name ends in ".quorlibrary" (any case); any
// other folder is a collection of libraries and further collections. A
// library's items are the sub-folders of its "QuorLibrary_Items" folder
// that are named by a UUID; each holds the item's name (UTF-8, no byte
// order mark, no line end), its JPEG thumbnail (at most 300 x 300 on
// white) and its drawing in the .vq60 format. These names and byte forms
// are shared with other systems, so library folders move between them.

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <string>
#include <vector>

inline constexpr char kLibraryExtension[] = ".quorlibrary";
inline constexpr char kItemsFolderName[] = "QuorLibrary_Items";
inline constexpr char kItemNameFile[] = "QuorLibraryItem_Name.txt";
inline constexpr char kItemThumbnailFile[] = "QuorLibraryItem_Thumbnail.jpg";
inline constexpr char kItemDrawingFile[] = "QuorLibraryItem_VQ60.vq60";
// The largest side of a stored thumbnail.
inline constexpr int kThumbnailSide = 300;

// Whether the path ends in ".quorlibrary", without regard to case.
bool IsLibraryFolder(const std::string& path);
// A new UUID as text: 36 characters, lower-case hexadecimal, with hyphens.
std::string NewUuidString();
// Whether the text is a UUID in that form, in either case.
bool IsUuidText(const std::string& text);
// Whether part occurs in text, letters compared without regard to case;
// both are UTF-8. An empty part occurs in every text.
bool ContainsNoCase(const std::string& text, const std::string& part);
// Text in the system code page as UTF-8.
std::string AnsiToUtf8(const std::string& text);

// The whole file, or nothing when it cannot be read or is larger than
// maxBytes.
QByteArray ReadFileBytes(const std::string& path, qint64 maxBytes);
// The first line of the file, up to its line end (LF or CR LF), at most
// maxBytes; false when the file cannot be read.
bool ReadFirstLine(const std::string& path, qint64 maxBytes, std::string& line);

// The picture size that a JPEG file's frame header gives, read from the
// file's current place; false when no frame header comes before the image
// data.
bool ReadJpegSize(std::FILE* file, int& width, int& height);

// The position of the picture writer for the MIME type ("image/jpeg") among
// those installed, with its format name; -1 when there is none.
int GetEncoderClsid(const QString& mimeType, QByteArray& format);

// A C stream on a UTF-8 path, closed with the object.
class ScopedFile {
public:
    ScopedFile(const std::string& path, const char* mode);
    ~ScopedFile();
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;
    std::FILE* Get() const { return m_file; }
    explicit operator bool() const { return m_file != nullptr; }

private:
    std::FILE* m_file = nullptr;
};
