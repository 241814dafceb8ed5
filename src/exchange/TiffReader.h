#pragma once
// Reading a TIFF image into a bitmap: bilevel, grey, palette and RGB images
// of 1, 4 or 8 bits a sample, uncompressed or compressed with modified
// Huffman, LZW or PackBits, in either byte order. The result is the image of
// the last directory of the file that decodes completely, as a bottom-up
// bitmap of bits per sample x samples per pixel bits with a colour table.
// Directories are checked first and decoded from the last back, so in a
// sound file only the directory kept is decoded. Images larger than the
// data of their strips can give, or than TiffImageInfo::kMaxPixels, are
// refused before anything is allocated for them.

#include "platform/Dib.h"
#include "platform/FileProblem.h"
#include "platform/Win32.h"

#include <cstdint>
#include <span>
#include <string>

// "This particular TIFF file is not compatible with Solvane.": what callers
// show, with an OK button, when ReadTIFFBitmap fails.
constexpr UINT IDS_TIFF_NOT_COMPATIBLE = 1029;

// Reads the file at `path` (a native path). On success `bitmap` holds the
// image and `width` and `height` its size in pixels; on failure `bitmap` is
// empty and the sizes are not to be used.
// A file that cannot be opened, or is not a regular file (a pipe, a device:
// never waited on), is refused with the cause in problem when given.
bool ReadTIFFBitmap(const std::string& path, Dib& bitmap, int& width, int& height, FileProblem* problem = nullptr);

// At most this many directories of a file are read; a longer chain is read
// as if it ended there.
constexpr int kTiffMaxDirectories = 1024;

// Walking the directories reads at most twice the file's size and this
// many bytes more of entries and values; a file that needs more is read as
// if its chain ended at the directory that asked.
constexpr std::uint64_t kTiffWalkReadSlack = std::uint64_t(16) << 20;

// How much work one reading did, for the tests that bound it.
struct TiffReadCounts {
    int directoriesWalked = 0;    // directories whose entries were read in the walk
    std::uint64_t bytesRead = 0;  // bytes of entries and values read in the walk
    int imagesDecoded = 0;        // images whose bitmap was made and decoding begun
    int imagesOverLimit = 0;      // images passed over for the caller's size limit
};

// The largest image a caller takes (a bitmap object holds at most 32767
// pixels a side): larger images are passed over, like those the reader
// refuses, before anything is allocated for them.
struct TiffSizeLimit {
    int side = 0x7FFFFFFF;
    std::uint64_t pixels = ~std::uint64_t(0);
};

// The same for a file already in memory; `counts`, when given, receives how
// much work the reading did.
bool ReadTIFFBitmap(std::span<const BYTE> file, Dib& bitmap, int& width, int& height,
                    TiffReadCounts* counts = nullptr);

// Either form within a size limit.
bool ReadTIFFBitmap(const std::string& path, Dib& bitmap, int& width, int& height, const TiffSizeLimit& limit,
                    TiffReadCounts* counts, FileProblem* problem = nullptr);
bool ReadTIFFBitmap(std::span<const BYTE> file, Dib& bitmap, int& width, int& height, const TiffSizeLimit& limit,
                    TiffReadCounts* counts);
