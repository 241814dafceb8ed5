#pragma once
// Pictures of every kind the picture library reads (JPEG, PNG, BMP, TIFF,
// TGA, PSD and more), taken by their file name's kind. Kept apart from the
// rest of the program, whose bitmap types the library's header would clash
// with. The library (with the dozens of libraries it needs in turn) is
// loaded on the first picture read, not at the program's start.

#include <QImage>
#include <QString>

#include <string>

class LoadedLibrary;

// NotAFile: a pipe, a device or a folder under the name, never read.
enum class PictureLoad { Loaded, Unknown, Unreadable, TooLarge, LibraryMissing, NotAFile };

// The picture library of this process, opened on first use.
LoadedLibrary& PictureLibrary();

// The picture as 32-bit pixels with alpha. Pictures of more than maxSide
// pixels a side or maxPixels in all are refused before their pixels are
// converted. LibraryMissing when the library cannot be loaded, with the
// cause in problem (when given).
PictureLoad LoadPictureWithLibrary(const QString& path, int maxSide, long long maxPixels, QImage& out,
                                   std::string* problem = nullptr);
// The same through the given library (which must be the picture library's
// build, or missing).
PictureLoad LoadPictureWithLibrary(LoadedLibrary& library, const QString& path, int maxSide, long long maxPixels,
                                   QImage& out, std::string* problem = nullptr);
