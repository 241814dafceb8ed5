// Feeds arbitrary bytes to the TIFF reader: it must fail or succeed without
// reading or writing out of bounds, leaking, or running away.

#include "exchange/TiffReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Dib bitmap;
    int width = 0;
    int height = 0;
    if (ReadTIFFBitmap(std::span<const BYTE>(data, size), bitmap, width, height)) {
        // A result must be a whole bitmap of the size reported.
        if (width != bitmap.Width() || height != bitmap.Height() ||
            std::int64_t(bitmap.bits.size()) != bitmap.Stride() * height)
            __builtin_trap();
    }
    return 0;
}
