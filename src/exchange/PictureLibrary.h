#pragma once
// Pictures of every kind the picture library reads (JPEG, PNG, BMP, TIFF,
// TGA, PSD and more), taken by their file name's kind. Kept apart from the
// rest of the program, whose bitmap types the library's header would clash
// with.

#include <QImage>
#include <QString>

enum class PictureLoad { Loaded, Unknown, Unreadable, TooLarge };

// The picture as 32-bit pixels with alpha. Pictures of more than maxSide
// pixels a side or maxPixels in all are refused before their pixels are
// converted.
PictureLoad LoadPictureWithLibrary(const QString& path, int maxSide, long long maxPixels, QImage& out);
