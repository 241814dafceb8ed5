/*
 * Reads a picture file into a 32-bit QImage through FreeImage, whose functions are looked up by
 * name in a library loaded at run time. The short overload passes the process-wide library to the
 * full one, which fills the function table, picks the format from the file name, opens the file
 * and lets the library read it through the callbacks. The size is then checked, and the pixels are
 * converted and copied row by row.
 */
#include "exchange/PictureLibrary.h"

#include "platform/LoadedLibrary.h"
#include "platform/WholeFile.h"

#include <QFile>

#include <FreeImage.h>

#include <cstdio>
#include <memory>

namespace {

// The library's functions this file calls, taken from the loaded library
// (the header gives only their types: nothing here binds to the library
// when the program starts).
struct Functions {
    decltype(&FreeImage_GetFIFFromFilename) getFIFFromFilename = nullptr;
    decltype(&FreeImage_FIFSupportsReading) fifSupportsReading = nullptr;
    decltype(&FreeImage_LoadFromHandle) loadFromHandle = nullptr;
    decltype(&FreeImage_Unload) unload = nullptr;
    decltype(&FreeImage_GetWidth) getWidth = nullptr;
    decltype(&FreeImage_GetHeight) getHeight = nullptr;
    decltype(&FreeImage_ConvertTo32Bits) convertTo32Bits = nullptr;
    decltype(&FreeImage_GetScanLine) getScanLine = nullptr;

    // The chain stops at the first function not found and leaves the later pointers null, so after
    // false nothing in the table may be called.
    bool Take(LoadedLibrary& library)
    {
        return library.Take(getFIFFromFilename, "FreeImage_GetFIFFromFilename")
            && library.Take(fifSupportsReading, "FreeImage_FIFSupportsReading")
            && library.Take(loadFromHandle, "FreeImage_LoadFromHandle") && library.Take(unload, "FreeImage_Unload")
            && library.Take(getWidth, "FreeImage_GetWidth") && library.Take(getHeight, "FreeImage_GetHeight")
            && library.Take(convertTo32Bits, "FreeImage_ConvertTo32Bits")
            && library.Take(getScanLine, "FreeImage_GetScanLine");
    }
};

// Owns one library bitmap, possibly null, and unloads it at the end of its scope. It keeps only a
// reference to the function table, so the table must outlive it.
class Bitmap {
public:
    Bitmap(FIBITMAP* bitmap, const Functions& f) : m_bitmap(bitmap), m_f(f) {}
    ~Bitmap()
    {
        if (m_bitmap)
            m_f.unload(m_bitmap);
    }
    // A copy would unload the same bitmap a second time.
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    FIBITMAP* get() const { return m_bitmap; }
    explicit operator bool() const { return m_bitmap != nullptr; }

private:
    FIBITMAP* m_bitmap;
    const Functions& m_f;
};

// The library reads the file through these, from the file this program
// opened (so that it never opens the name itself, and never waits on a pipe
// or a device put there).
unsigned DLL_CALLCONV ReadFromFile(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto* file = static_cast<QFile*>(handle);
    // Also keeps the division by size below from dividing by zero.
    if (size == 0 || count == 0)
        return 0;
    // The product is formed in 64 bits so that it cannot wrap. Only whole items are reported, as
    // fread does: with size 4 and count 10, 30 bytes read give 7. An error gives 0.
    const qint64 got = file->read(static_cast<char*>(buffer), qint64(size) * count);
    return got <= 0 ? 0 : unsigned(got / size);
}

// Fills the write slot of the callback table and reports that no item was written.
unsigned DLL_CALLCONV WriteNothing(void*, unsigned, unsigned, fi_handle)
{
    return 0;
}

int DLL_CALLCONV SeekInFile(fi_handle handle, long offset, int origin)
{
    auto* file = static_cast<QFile*>(handle);
    qint64 base = 0;
    if (origin == SEEK_CUR)
        base = file->pos();
    else if (origin == SEEK_END)
        base = file->size();
    else if (origin != SEEK_SET)
        return -1;
    // For a file of 1000 bytes, SEEK_END with offset -8 goes to 992. A target before the start is
    // refused with -1, as fseek reports failure.
    const qint64 to = base + qint64(offset);
    return to >= 0 && file->seek(to) ? 0 : -1;
}

long DLL_CALLCONV TellInFile(fi_handle handle)
{
    return long(static_cast<QFile*>(handle)->pos());
}

}  // namespace

LoadedLibrary& PictureLibrary()
{
    // The library the program was built with, by the name it is installed
    // under.
    static LoadedLibrary library(SOLVANE_PICTURE_LIBRARY_FILE);
    return library;
}

PictureLoad LoadPictureWithLibrary(const QString& path, int maxSide, long long maxPixels, QImage& out,
                                   std::string* problem)
{
    return LoadPictureWithLibrary(PictureLibrary(), path, maxSide, maxPixels, out, problem);
}

PictureLoad LoadPictureWithLibrary(LoadedLibrary& library, const QString& path, int maxSide, long long maxPixels,
                                   QImage& out, std::string* problem)
{
    // Declared before both Bitmap objects, so it is destroyed after them and their destructors can
    // still call unload.
    Functions f;
    if (!f.Take(library)) {
        if (problem)
            *problem = library.Problem();
        return PictureLoad::LibraryMissing;
    }
    const QByteArray name = QFile::encodeName(path);
    // Only the name counts here, so a file with an unknown extension gives Unknown even when it
    // does not exist.
    const FREE_IMAGE_FORMAT format = f.getFIFFromFilename(name.constData());
    if (format == FIF_UNKNOWN || !f.fifSupportsReading(format))
        return PictureLoad::Unknown;
    // Opened as every reader opens a file: what is not a regular file is
    // refused at once.
    QFile file(path);
    FileProblem refused;
    if (!OpenRegularFile(file, refused))
        return refused.m_cause == FileProblem::Cause::NotAFile ? PictureLoad::NotAFile : PictureLoad::Unreadable;
    FreeImageIO io{ReadFromFile, WriteNothing, SeekInFile, TellInFile};
    const Bitmap loaded(f.loadFromHandle(format, &io, static_cast<fi_handle>(&file), 0), f);
    if (!loaded)
        return PictureLoad::Unreadable;
    const unsigned width = f.getWidth(loaded.get());
    const unsigned height = f.getHeight(loaded.get());
    if (width == 0 || height == 0)
        return PictureLoad::Unreadable;
    // Both limits are inclusive. The area is multiplied as long long because 70000 x 70000 is
    // already more than 32 bits hold.
    if (width > unsigned(maxSide) || height > unsigned(maxSide) || (long long)width * height > maxPixels)
        return PictureLoad::TooLarge;
    // A second bitmap, unloaded separately from the first. It fixes the layout at the 4 bytes a
    // pixel that the copy below steps by.
    const Bitmap pixels(f.convertTo32Bits(loaded.get()), f);
    if (!pixels)
        return PictureLoad::Unreadable;
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull())
        return PictureLoad::TooLarge;
    // The library keeps its rows bottom first.
    for (unsigned y = 0; y < height; ++y) {
        // With a height of 3, image row 0 takes library row 2 and image row 2 takes library row 0.
        const BYTE* from = f.getScanLine(pixels.get(), int(height - 1 - y));
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (unsigned x = 0; x < width; ++x) {
            const BYTE* p = from + 4 * x;
            // The FI_RGBA constants give each channel's byte position in the library's own order,
            // and qRgba packs them in Qt's.
            to[x] = qRgba(p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE], p[FI_RGBA_ALPHA]);
        }
    }
    // The only assignment to out, so the caller's image is unchanged by any failure.
    out = std::move(image);
    return PictureLoad::Loaded;
}
