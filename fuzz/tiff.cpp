// Feeds arbitrary bytes to the TIFF reader: it must fail or succeed without
// reading or writing out of bounds, leaking, or running away.

#include "SanitizerOptions.h"
#include "exchange/TiffImageInfo.h"
#include "exchange/TiffReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Dib bitmap;
    int width = 0;
    int height = 0;
    TiffReadCounts counts;
    const bool ok = ReadTIFFBitmap(std::span<const BYTE>(data, size), bitmap, width, height, &counts);
    // The walk stops at its limit, and no image is decoded that was not walked.
    if (counts.directoriesWalked > kTiffMaxDirectories || counts.imagesDecoded > counts.directoriesWalked)
        __builtin_trap();
    if (ok) {
        // A result must be a whole bitmap of the size reported, within the
        // size limit, and one of the images decoded.
        if (width != bitmap.Width() || height != bitmap.Height() ||
            std::int64_t(bitmap.bits.size()) != bitmap.Stride() * height || counts.imagesDecoded < 1 ||
            std::uint64_t(width) * std::uint64_t(height) > TiffImageInfo::kMaxPixels)
            __builtin_trap();
    }
    return 0;
}
