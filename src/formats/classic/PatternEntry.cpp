/*
 * Compares a bitmap with a packed block piece by piece, without packing it first, so that a
 * pattern entry is repacked and rehashed only when something differs. Header and size are settled
 * before the colour table and the pixels are read.
 */
#include "formats/classic/PatternEntry.h"

#include "document/VersionDoc.h"
#include "kernel/PackedDIB.h"
#include "platform/DibSection.h"
#include "platform/GlobalMemory.h"

#include <algorithm>
#include <cstring>

bool PackedHolds(const CPackedDIB& packed, const Dib& dib)
{
    const BITMAPINFOHEADER& h = dib.header;
    const bool bitfields = h.biCompression == BI_BITFIELDS;
    if (packed.IsEmpty() || !IsSoundDibHeader(h, bitfields) || dib.bits.size() < h.biSizeImage)
        return false;
    BITMAPINFOHEADER header = h;
    // The block is compared against a header with the plain size, whatever size the bitmap's own
    // header gives.
    header.biSize = DWORD(sizeof(BITMAPINFOHEADER));
    const std::int64_t table = CPackedDIB::ColorTableSize(header);
    const std::size_t size = sizeof(BITMAPINFOHEADER) + std::size_t(table) + h.biSizeImage;
    // Equal sizes also keep the comparisons below inside the block.
    if (GlobalSize(packed.GetBlock()) != size)
        return false;
    const auto* p = static_cast<const BYTE*>(GlobalLock(packed.GetBlock()));
    if (std::memcmp(p, &header, sizeof header) != 0)
        return false;
    p += sizeof header;
    // The table as packing writes it: the colours there are (or the
    // masks), zeros after them.
    std::size_t given = 0;
    if (h.biBitCount <= 8) {
        // With a 1024-byte table and 16 colours, 64 bytes are compared here and the other 960 must
        // be zero.
        given = std::min(dib.colors.size(), std::size_t(table / 4)) * sizeof(RGBQUAD);
        if (given && std::memcmp(p, dib.colors.data(), given) != 0)
            return false;
    } else if (bitfields && table >= 12) {
        given = 12;
        if (std::memcmp(p, dib.masks.data(), given) != 0)
            return false;
    }
    if (std::any_of(p + given, p + table, [](BYTE b) { return b != 0; }))
        return false;
    p += table;
    // The check at the top made sure that the bitmap has this many bytes to compare.
    return h.biSizeImage == 0 || std::memcmp(p, dib.bits.data(), h.biSizeImage) == 0;
}

bool TakePatternEntry(CVersionDoc& doc, int index, const Dib& dib)
{
    if (index < 0 || index >= CVersionDoc::kTableSize)
        return false;
    CPackedDIB& entry = doc.Tables().m_patterns[std::size_t(index)];
    if (PackedHolds(entry, dib))
        return true;
    if (!entry.SetFromDib(dib))
        return false;
    doc.Tables().RehashPattern(index);
    return true;
}
