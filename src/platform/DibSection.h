#pragma once
// Device-independent bitmaps as the program keeps them for pattern bitmaps:
// their block in an archive, copies, and the pixel hash and comparison by
// which an equal pattern is found.
//
// The archive block: the 40-byte BITMAPINFOHEADER (biSize 52 and the three
// 32-bit colour masks after it for BI_BITFIELDS), biSizeImage bytes of rows,
// and for 8 bits per pixel or fewer biClrUsed colour entries of 4 bytes.
// Blocks are taken from files and from the clipboard, so reading refuses
// a header that describes no bitmap this program can hold, and data that
// stops short, before anything is allocated.

#include "platform/BitmapTable.h"
#include "platform/Dib.h"

#include <cstdint>
#include <vector>

class CArchive;

// The largest side and pixel count of a bitmap read from outside.
constexpr LONG kMaxDibSide = 32767;
constexpr std::int64_t kMaxDibPixels = std::int64_t(1) << 26;

// Whether a header describes a bitmap that can be held: both sides from 1 up
// to the limits (the height negative for top-down rows), 1, 4, 8, 16, 24 or
// 32 bits per pixel, uncompressed or BI_BITFIELDS at 16 or 32 bits with its
// masks given, biSizeImage covering every row, and for 8 bits or fewer at
// most 2^bpp colours in use.
bool IsSoundDibHeader(const BITMAPINFOHEADER& header, bool masksGiven);

// The colour entries the archive block holds for a bitmap of this header:
// biClrUsed, or the whole table (2^bpp) when biClrUsed is 0, so that no
// colours are lost; none above 8 bits per pixel.
DWORD DibColorCount(const BITMAPINFOHEADER& header);

// Writes the block. The stored biClrUsed is the number of colours written.
// A bitmap whose header is not sound or whose rows are shorter than
// biSizeImage is refused with the archive's generic error.
void WriteDibSection(CArchive& ar, const Dib& dib);
// The same for a bitmap of the table; a dead handle is refused too.
void WriteDibSection(CArchive& ar, DibHandle handle);

// Reads a block. biSizeImage bytes of rows and biClrUsed colours are taken as
// stored (so that what follows stays in step); a bitmap of 8 bits or fewer
// stored without colours gets its whole table, black. An unsound header is
// refused with the archive's generic error, short data with endOfFile; the
// target is changed only on success.
void ReadDibSection(CArchive& ar, Dib& dib);
// The same into a new bitmap of the table; handle is set only on success.
void ReadDibSection(CArchive& ar, DibHandle& handle);

// A new bitmap of the table with the same header, masks, rows and colours;
// kNoDib for a dead handle.
DibHandle CopyDibSection(DibHandle handle);

// A bitmap's pixels as 32-bit words 0xFFRRGGBB (in memory blue, green, red,
// 255), rows bottom-up whatever the bitmap's own order. Empty for a bitmap
// without pixels or one that cannot be read.
struct BitmapPixels {
    std::vector<DWORD> pixels;
    int width = 0;
    int height = 0;
    bool IsEmpty() const { return pixels.empty(); }
};

BitmapPixels GetBitmapPixels(const Dib& dib);
BitmapPixels GetBitmapPixels(DibHandle handle);

// The exclusive-or of all pixel words; 0 without pixels. Equal pictures hash
// equally whatever their depth.
DWORD HashBitmapPixels(const Dib& dib);
DWORD HashBitmapPixels(DibHandle handle);

// 1 when a has no pixels, 2 when only b has none, 1 when the sizes differ;
// otherwise the order of the first differing byte of the pixel words in
// memory order (-1, 1), or 0 when the pictures are the same.
int CompareBitmapPixels(const Dib& a, const Dib& b);
int CompareBitmapPixels(DibHandle a, DibHandle b);
