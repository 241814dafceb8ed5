/*
 * Turns bitmaps into the big-endian pixel maps of the classic files and back, for pattern
 * resources as well as picture blocks. Writing brings a Dib to a storable depth in EncodeRows,
 * then appends the pixel map, its rows and its colour table in that order; reading notes the
 * offsets of these parts in a PixMapPlace and leaves checking and decoding to DecodePixMap. Black
 * and white 8 by 8 patterns bypass this and are stored as eight bytes in the pattern list itself.
 * HeldPatterns remembers such bytes for factory patterns, so that an element read back unchanged
 * needs no picture unless the document has lost the pattern.
 */
#include "formats/classic/ClassicPixMaps.h"

#include "document/FactoryTables.h"
#include "document/VersionDoc.h"
#include "platform/DibSection.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace {

// These are sizes in the file, not of structs in memory. The Append functions must write exactly
// this many bytes, as offsets and lengths are computed from them.
constexpr std::size_t kPixMapSize = 50;
constexpr std::size_t kPixPatSize = 28;
constexpr std::size_t kPatternElementSize = 12;
constexpr std::size_t kColorTableHeadSize = 8;
constexpr std::size_t kColorSpecSize = 8;
constexpr std::size_t kDirectTableSize = 16;
constexpr std::int16_t kFirstColorPatternId = 128;
constexpr std::int16_t kPatternListId = 128;
// Fixed point with 16 fraction bits: the upper half 0x0048 is 72, in dots per inch.
constexpr DWORD kResolution72 = 0x00480000;

// A picture's rows as a PixMap holds them: top row first, each rowBytes
// long, 16-bit pixels byte-swapped, 32-bit pixels reversed (B, G, R, A in
// memory becomes A, R, G, B); and its colour table below 16 bits.
struct PixMapRows {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::uint16_t rowBytes = 0;
    std::vector<BYTE> rows;
    std::vector<RGBQUAD> colors;
};

// Tells whether the rows can be copied without converting the picture. Bitmaps with colour masks
// are refused even at 16 or 32 bits, since the pixel map written here has no place for masks.
bool IsWritableDepth(const Dib& dib, bool allow16)
{
    if (!IsSoundDibHeader(dib.header, dib.header.biCompression == BI_BITFIELDS))
        return false;
    if (dib.header.biCompression != BI_RGB)
        return false;
    const int bpp = dib.BitCount();
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 32 || (bpp == 16 && allow16);
}

PixMapRows EncodeRows(const Dib& source, bool allow16)
{
    Dib converted;
    const Dib* dib = &source;
    if (!IsWritableDepth(source, allow16)) {
        // The converted bitmap must live as long as dib points to it, hence the variable outside
        // the block.
        converted = Dib::FromImage(source.ToImage());
        dib = &converted;
    }
    PixMapRows out;
    out.width = dib->Width();
    out.height = dib->Height();
    out.bitsPerPixel = dib->BitCount();
    const std::int64_t stride = dib->Stride();
    // The upper two bits of the stored row length are not part of the length, so 0x3FFF (16383) is
    // the most it can say. A 32-bit picture 4095 pixels wide has rows of 16380 bytes and fits; one
    // 4096 wide needs 16384 and is refused.
    if (out.width <= 0 || out.height <= 0 || stride > 0x3FFF
        || std::int64_t(dib->bits.size()) < stride * out.height)
        throw ClassicWriteLimit("a picture the classic files cannot hold", ClassicLimit::kPictureSize);
    out.rowBytes = std::uint16_t(stride);
    out.rows.resize(std::size_t(stride) * std::size_t(out.height));
    for (int y = 0; y < out.height; ++y) {
        BYTE* row = out.rows.data() + std::size_t(y) * std::size_t(stride);
        // The whole stride is copied with its padding, because the stride itself is stored as the
        // row length.
        std::memcpy(row, dib->ScanLine(y), std::size_t(stride));
        if (out.bitsPerPixel == 32) {
            for (int x = 0; x < out.width; ++x)
                std::reverse(row + 4 * x, row + 4 * x + 4);
        } else if (out.bitsPerPixel == 16) {
            for (int x = 0; x < out.width; ++x)
                std::swap(row[2 * x], row[2 * x + 1]);
        }
    }
    if (out.bitsPerPixel <= 8) {
        out.colors = dib->colors;
        // A pixel cannot name a colour past 2^bpp, so further ones are dropped. An empty table is
        // filled with zero colours, because AppendColorTable stores the count less one and 0 would
        // wrap to 0xFFFF.
        out.colors.resize(std::min<std::size_t>(out.colors.size(), std::size_t(1) << out.bitsPerPixel));
        if (out.colors.empty())
            out.colors.resize(std::size_t(1) << out.bitsPerPixel);
    }
    return out;
}

// Must agree with what AppendColorTable writes, since BuildBitmapBlock stores the block's length
// from it: 256 colours take 8 + 8 * 256 = 2056 bytes.
std::size_t ColorTableSize(const PixMapRows& rows)
{
    return rows.bitsPerPixel < 16 ? kColorTableHeadSize + kColorSpecSize * rows.colors.size() : kDirectTableSize;
}

// The meaning of baseAddr and table is the caller's: BuildColorPattern passes the table's offset,
// BuildBitmapBlock the sizes of the rows and of the table.
void AppendPixMap(std::vector<BYTE>& out, const PixMapRows& rows, std::uint32_t baseAddr, std::uint32_t table)
{
    const bool direct = rows.bitsPerPixel >= 16;
    AppendBE32(out, baseAddr);
    // The high bit tells a PixMap from a one-bit BitMap; DecodePixMap masks it off again.
    AppendBE16(out, std::uint16_t(rows.rowBytes | 0x8000));
    // The bounds are stored as top, left, bottom, right, so the height comes before the width.
    AppendBE16(out, 0);
    AppendBE16(out, 0);
    AppendBE16(out, std::uint16_t(rows.height));
    AppendBE16(out, std::uint16_t(rows.width));
    AppendBE16(out, 0);   // pmVersion
    AppendBE16(out, 0);   // packType
    AppendBE32(out, 0);   // packSize
    AppendBE32(out, kResolution72);
    AppendBE32(out, kResolution72);
    // Pixel type, pixel size, component count and component size follow: 16, 32, 3, 8 for 32-bit
    // pixels, 16, 16, 3, 5 for 16-bit ones and 0, 8, 1, 8 for 8-bit ones.
    AppendBE16(out, direct ? 16 : 0);
    AppendBE16(out, std::uint16_t(rows.bitsPerPixel));
    AppendBE16(out, direct ? 3 : 1);
    AppendBE16(out, std::uint16_t(rows.bitsPerPixel == 16 ? 5 : direct ? 8 : rows.bitsPerPixel));
    AppendBE32(out, 0);   // planeBytes
    AppendBE32(out, table);
    AppendBE32(out, 0);   // pmReserved
}

void AppendColorTable(std::vector<BYTE>& out, const PixMapRows& rows)
{
    if (rows.bitsPerPixel >= 16) {
        out.insert(out.end(), kDirectTableSize, 0);
        return;
    }
    AppendBE32(out, 0);
    AppendBE16(out, 0);
    // The count is stored less one, so the table must hold at least one colour; EncodeRows sees to
    // that.
    AppendBE16(out, std::uint16_t(rows.colors.size() - 1));
    for (std::size_t i = 0; i < rows.colors.size(); ++i) {
        AppendBE16(out, std::uint16_t(i));
        // Multiplying by 0x101 puts the byte in both halves, 0x80 becoming 0x8080, so the single
        // byte DecodePixMap takes gives the same colour back.
        AppendBE16(out, std::uint16_t(rows.colors[i].rgbRed * 0x101));
        AppendBE16(out, std::uint16_t(rows.colors[i].rgbGreen * 0x101));
        AppendBE16(out, std::uint16_t(rows.colors[i].rgbBlue * 0x101));
    }
}

// Where a PixMap's parts lie in the bytes that hold it.
struct PixMapPlace {
    std::span<const BYTE> bytes;
    ULONGLONG fileOffset = 0;       // of bytes[0]
    std::size_t pixMap = 0;
    std::size_t pixels = 0;
    // The colour table: at this offset, or right after the rows when unset.
    std::optional<std::size_t> table;
};

// The reported position is capped at the end of the bytes, so a wild offset read from the file
// does not end up in the message.
[[noreturn]] void Damaged(const PixMapPlace& place, std::size_t at)
{
    throw ClassicFileDamaged(place.fileOffset + std::min(at, place.bytes.size()));
}

void Require(const PixMapPlace& place, std::size_t at, std::uint64_t size)
{
    // Testing at first keeps the subtraction from wrapping, and comparing size with what remains
    // avoids an overflow that at + size could have.
    if (at > place.bytes.size() || size > place.bytes.size() - at)
        Damaged(place, at);
}

// The picture of a PixMap as a 32-bit bitmap; none for depths that are not
// read (not damage: the element or block just gives no picture).
std::optional<Dib> DecodePixMap(const PixMapPlace& place)
{
    Require(place, place.pixMap, kPixMapSize);
    const BYTE* pm = place.bytes.data() + place.pixMap;
    const std::size_t rowBytes = GetBE16(pm + 4) & 0x3FFF;
    const int top = std::int16_t(GetBE16(pm + 6));
    const int left = std::int16_t(GetBE16(pm + 8));
    const int bottom = std::int16_t(GetBE16(pm + 10));
    const int right = std::int16_t(GetBE16(pm + 12));
    const int pixelType = GetBE16(pm + 30);
    const int bpp = GetBE16(pm + 32);
    const std::int64_t width = std::int64_t(right) - left;
    const std::int64_t height = std::int64_t(bottom) - top;
    // The bounds are signed and widened before subtracting, so left -10 and right 20 give a width
    // of 30. Checking the limits here keeps the products below and the new bitmap within bounds.
    if (width < 1 || height < 1 || width > kMaxDibSide || height > kMaxDibSide || width * height > kMaxDibPixels)
        Damaged(place, place.pixMap + 6);
    const bool indexed = pixelType == 0 && (bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8);
    const bool direct = pixelType == 16 && (bpp == 16 || bpp == 32);
    if (!indexed && !direct)
        return std::nullopt;
    // Rows may be longer than needed but not shorter: 10 one-bit pixels need (10 + 7) / 8 = 2
    // bytes.
    if (rowBytes < std::size_t((width * bpp + 7) / 8))
        Damaged(place, place.pixMap + 4);
    Require(place, place.pixels, std::uint64_t(rowBytes) * std::uint64_t(height));

    std::vector<RGBQUAD> colors;
    if (indexed) {
        const std::size_t tableAt = place.table ? *place.table : place.pixels + rowBytes * std::size_t(height);
        Require(place, tableAt, kColorTableHeadSize);
        const std::size_t count = std::size_t(GetBE16(place.bytes.data() + tableAt + 6)) + 1;
        Require(place, tableAt + kColorTableHeadSize, std::uint64_t(count) * kColorSpecSize);
        // The whole stored table must be present, but only the entries a pixel can name are kept.
        colors.resize(std::min<std::size_t>(count, std::size_t(1) << bpp));
        for (std::size_t i = 0; i < colors.size(); ++i) {
            const BYTE* spec = place.bytes.data() + tableAt + kColorTableHeadSize + kColorSpecSize * i;
            colors[i] = RGBQUAD{spec[7], spec[5], spec[3], 0};
        }
    }

    Dib dib = Dib::Create(int(width), int(height), 32);
    for (int y = 0; y < int(height); ++y) {
        const BYTE* src = place.bytes.data() + place.pixels + rowBytes * std::size_t(y);
        BYTE* dst = dib.ScanLine(y);
        for (int x = 0; x < int(width); ++x) {
            BYTE* out = dst + 4 * x;
            if (bpp == 32) {
                // Undoes the reversal in EncodeRows: A, R, G, B in the file becomes B, G, R, A in
                // memory.
                out[0] = src[4 * x + 3];
                out[1] = src[4 * x + 2];
                out[2] = src[4 * x + 1];
                out[3] = src[4 * x];
            } else if (bpp == 16) {
                const unsigned v = GetBE16(src + 2 * x);
                // Repeating the top bits at the bottom spreads 5 bits over the full range: 31
                // gives 255, 16 gives 132 and 0 stays 0.
                const auto expand = [](unsigned c) { return BYTE((c << 3) | (c >> 2)); };
                out[0] = expand(v & 0x1F);
                out[1] = expand((v >> 5) & 0x1F);
                out[2] = expand((v >> 10) & 0x1F);
                out[3] = 0;
            } else {
                const int perByte = 8 / bpp;
                // The leftmost pixel sits in the highest bits. With 2 bits per pixel, x = 5 is in
                // byte 1 at shift 8 - 2 * 2 = 4.
                const unsigned shift = unsigned(8 - bpp * (x % perByte + 1));
                const unsigned index = (src[x / perByte] >> shift) & ((1u << bpp) - 1);
                // An index beyond a short colour table gives black instead of damage.
                const RGBQUAD c = index < colors.size() ? colors[index] : RGBQUAD{};
                out[0] = c.rgbBlue;
                out[1] = c.rgbGreen;
                out[2] = c.rgbRed;
                out[3] = 0;
            }
        }
    }
    return dib;
}

} // namespace

// Accepts just the form that eight bytes can stand for: the size, the two colours and their order
// must be those InlinePatternDib sets, or the picture would come back different.
bool IsInlineMonoPattern(const Dib& pattern)
{
    return pattern.header.biCompression == BI_RGB && pattern.BitCount() == 1 && pattern.Width() == 8
           && pattern.header.biHeight == 8 && pattern.colors.size() == 2 && pattern.bits.size() >= 8 * 4
           && pattern.colors[0] == RGBQUAD{0, 0, 0, 0} && pattern.colors[1] == RGBQUAD{0xFF, 0xFF, 0xFF, 0};
}

// Call only for a pattern that passed IsInlineMonoPattern, as eight rows are read unchecked. Black
// is colour 0 in the bitmap but a set bit in the file, so each byte is inverted: 0xF0 is stored as
// 0x0F.
std::array<BYTE, 8> InlinePatternBytes(const Dib& pattern)
{
    std::array<BYTE, 8> out{};
    const std::size_t stride = std::size_t(pattern.Stride());
    for (std::size_t row = 0; row < 8; ++row)
        out[row] = BYTE(~pattern.bits[row * stride]);
    return out;
}

// The inverse of InlinePatternBytes, with rows in the same memory order. It reads eight bytes from
// the pointer without a check.
Dib InlinePatternDib(const BYTE* bytes)
{
    Dib dib = Dib::Create(8, 8, 1);
    dib.colors[0] = RGBQUAD{0, 0, 0, 0};
    dib.colors[1] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
    const std::size_t stride = std::size_t(dib.Stride());
    for (std::size_t row = 0; row < 8; ++row)
        dib.bits[row * stride] = BYTE(~bytes[row]);
    return dib;
}

std::vector<BYTE> BuildColorPattern(const Dib& pattern)
{
    const PixMapRows rows = EncodeRows(pattern, false);
    std::vector<BYTE> out;
    AppendBE16(out, 1);                                 // patType
    AppendBE32(out, kPixPatSize);                       // patMap
    // Offsets count from the start of the resource: the pixel map is at 28 and the rows at 78. An
    // 8 by 8 pattern with 8-bit pixels has 64 bytes of rows, so its colour table is at 142.
    AppendBE32(out, kPixPatSize + kPixMapSize);         // patData
    AppendBE32(out, 0);                                 // patXData
    AppendBE16(out, 0xFFFF);                            // patXValid
    AppendBE32(out, 0);                                 // patXMap
    // These eight bytes complete the 28-byte header; ParseColorPattern does not read them.
    for (int i = 0; i < 4; ++i) {
        out.push_back(0xAA);
        out.push_back(0x55);
    }
    AppendPixMap(out, rows, 0, std::uint32_t(kPixPatSize + kPixMapSize + rows.rows.size()));
    out.insert(out.end(), rows.rows.begin(), rows.rows.end());
    AppendColorTable(out, rows);
    return out;
}

std::optional<Dib> ParseColorPattern(const ClassicResource& resource)
{
    PixMapPlace place;
    place.bytes = resource.data;
    place.fileOffset = resource.dataOffset;
    Require(place, 0, kPixPatSize);
    place.pixMap = GetBE32(resource.data.data() + 2);
    place.pixels = GetBE32(resource.data.data() + 6);
    // DecodePixMap makes this check too, but the table's offset is read from inside the pixel map
    // before that call.
    Require(place, place.pixMap, kPixMapSize);
    place.table = GetBE32(resource.data.data() + place.pixMap + 42);
    return DecodePixMap(place);
}

// The block is a length, the pixel map at 4, the rows at 54 and the colour table after them. The
// length does not count its own four bytes.
std::vector<BYTE> BuildBitmapBlock(const Dib& bitmap)
{
    const PixMapRows rows = EncodeRows(bitmap, true);
    const std::size_t tableSize = ColorTableSize(rows);
    const std::uint64_t length = kPixMapSize + tableSize + rows.rows.size();
    if (length > 0xFFFFFFF0u)
        throw ClassicWriteLimit("a picture the classic files cannot hold", ClassicLimit::kPictureSize);
    std::vector<BYTE> out;
    out.reserve(std::size_t(length) + 4);
    AppendBE32(out, std::uint32_t(length));
    AppendPixMap(out, rows, std::uint32_t(rows.rows.size()),
                 std::uint32_t(rows.bitsPerPixel < 16 ? tableSize : kDirectTableSize));
    out.insert(out.end(), rows.rows.begin(), rows.rows.end());
    AppendColorTable(out, rows);
    return out;
}

// Offset and length are checked against the file first, and later damage is reported at its place
// in the whole file. With pixMap set, the table's offset stays unset, so DecodePixMap looks for
// the table right after the rows.
std::optional<Dib> ParseBitmapBlock(std::span<const BYTE> file, ULONGLONG offset, ULONGLONG length, bool pixMap)
{
    if (offset > file.size() || length > file.size() - offset)
        throw ClassicFileDamaged(std::min<ULONGLONG>(offset, file.size()));
    PixMapPlace place;
    place.bytes = file.subspan(std::size_t(offset), std::size_t(length));
    place.fileOffset = offset;
    if (pixMap) {
        place.pixMap = 4;
        place.pixels = 4 + kPixMapSize;
        return DecodePixMap(place);
    }
    // A QuickDraw BitMap: base address, row length, bounds, then one-bit
    // rows in which a set bit is black.
    Require(place, 0, 4 + 14);
    const BYTE* bm = place.bytes.data() + 4;
    const std::size_t rowBytes = GetBE16(bm + 4) & 0x3FFF;
    const std::int64_t width = std::int64_t(std::int16_t(GetBE16(bm + 12))) - std::int16_t(GetBE16(bm + 8));
    const std::int64_t height = std::int64_t(std::int16_t(GetBE16(bm + 10))) - std::int16_t(GetBE16(bm + 6));
    if (width < 1 || height < 1 || width > kMaxDibSide || height > kMaxDibSide || width * height > kMaxDibPixels
        || rowBytes < std::size_t((width + 7) / 8))
        Damaged(place, 4);
    Require(place, 18, std::uint64_t(rowBytes) * std::uint64_t(height));
    Dib dib = Dib::Create(int(width), int(height), 32);
    for (int y = 0; y < int(height); ++y) {
        const BYTE* src = place.bytes.data() + 18 + rowBytes * std::size_t(y);
        BYTE* dst = dib.ScanLine(y);
        for (int x = 0; x < int(width); ++x) {
            // The highest bit is the leftmost pixel: x = 9 is bit 6 of byte 1.
            const bool black = (src[x / 8] >> (7 - x % 8)) & 1;
            std::memset(dst + 4 * x, black ? 0 : 0xFF, 3);
        }
    }
    return dib;
}

// The table is built on the first call and never freed, so the returned reference stays valid. A
// pattern gets bytes only if its picture and its packed block agree on them and they rebuild the
// picture exactly; the others, and an index out of range, give an empty optional.
const std::optional<std::array<BYTE, 8>>& FactoryInlineBytes(int i)
{
    static const auto* const bytes = [] {
        auto* made = new std::array<std::optional<std::array<BYTE, 8>>, kFactoryPatternCount>;
        const auto same = [](const Dib& a, const Dib& b) {
            return std::memcmp(&a.header, &b.header, sizeof a.header) == 0 && a.masks == b.masks
                   && a.colors == b.colors && a.bits == b.bits;
        };
        for (int k = 0; k < kFactoryPatternCount; ++k) {
            const Dib factory = FactoryPatternDib(k);
            if (!IsInlineMonoPattern(factory))
                continue;
            const std::array<BYTE, 8> inlined = InlinePatternBytes(factory);
            Dib unpacked;
            // Unpacking reads the shared block; nothing of it changes.
            if (!const_cast<CPackedDIB&>(FactoryPatterns()[size_t(k)].packed).Unpack(unpacked)
                || !IsInlineMonoPattern(unpacked) || InlinePatternBytes(unpacked) != inlined)
                continue;
            if (same(InlinePatternDib(inlined.data()), factory))
                (*made)[size_t(k)] = inlined;
        }
        return made;
    }();
    static const std::optional<std::array<BYTE, 8>> none;
    return i >= 0 && i < kFactoryPatternCount ? (*bytes)[size_t(i)] : none;
}

bool HoldsFactoryPattern(const CVersionDoc& doc, int i)
{
    // The index must be valid in the factory table and in the document's, as both are read below.
    if (i < 0 || i >= kFactoryPatternCount || i >= doc.Tables().m_patternCount)
        return false;
    const FactoryPattern& factory = FactoryPatterns()[size_t(i)];
    // Without the test for an empty factory pattern, an empty slot of the document could pass for
    // a match.
    return !factory.packed.IsEmpty() && doc.Tables().m_patterns[size_t(i)].GetBlock() == factory.packed.GetBlock()
           && doc.Tables().m_patternHashes[size_t(i)] == factory.hash;
}

HeldPatterns FactoryPatternsHeld(const CVersionDoc& doc)
{
    HeldPatterns held;
    // Pattern i is element i + 1, element 0 being "no pattern", so i stops one short of kElements
    // to keep the element in range.
    const int last = std::min({doc.Tables().m_patternCount, int(HeldPatterns::kElements) - 1, kFactoryPatternCount});
    for (int i = 0; i < last; ++i) {
        const std::optional<std::array<BYTE, 8>>& bytes = FactoryInlineBytes(i);
        if (bytes && HoldsFactoryPattern(doc, i))
            held.Hold(std::size_t(i) + 1, *bytes);
    }
    return held;
}

// A picture read from the file wins. Otherwise a held element gets one only if the document no
// longer has the factory pattern there. Null means there is nothing to take; a result points into
// elements or scratch and lasts no longer than they do.
const Dib* PictureToTake(const std::vector<std::optional<Dib>>& elements, const HeldPatterns& held, std::size_t e,
                         const CVersionDoc& doc, Dib& scratch)
{
    if (e < elements.size() && elements[e])
        return &*elements[e];
    if (!held.Holds(e) || HoldsFactoryPattern(doc, int(e) - 1))
        return nullptr;
    scratch = held.Picture(e);
    return &scratch;
}

PatternResources BuildPatternResources(std::span<const PatternListEntry> patterns)
{
    // The extra first element counts too, and the total must fit the header's 16-bit count.
    if (patterns.size() + 1 > 0xFFFF)
        throw ClassicWriteLimit("more patterns than a pattern list holds", ClassicLimit::kPatterns);
    PatternResources out;
    ClassicListHeader head;
    head.id = kPatternListId;
    head.type = ClassicResourceType::kPatternList;
    head.count = std::uint16_t(patterns.size() + 1);
    head.elementSize = kPatternElementSize;
    head.word12 = kPatternElementSize;
    head.word22 = 6;
    head.elementId = kPatternListId;
    head.elementType = ClassicResourceType::kPatternElements;
    head.AppendTo(out.list);

    // The first element stands for "no pattern", as does every element of
    // the list that has none.
    const auto noPattern = [&] {
        // Kind 1 with id 0xFFFF, which ParsePatternResources reads as -1 and gives no picture.
        // Like the other kinds it must fill 12 bytes, or the elements after it would shift.
        AppendBE16(out.elements, 1);
        AppendBE16(out.elements, 0xFFFF);
        out.elements.insert(out.elements.end(), 8, 0);
    };
    out.list.reserve(ClassicListHeader::kSize);
    out.elements.reserve(kPatternElementSize * (patterns.size() + 1));
    noPattern();
    for (const PatternListEntry& element : patterns) {
        // Given bytes take precedence over a picture and are written unchanged.
        if (element.inlineBytes) {
            AppendBE16(out.elements, 0);
            AppendBE16(out.elements, 0);
            out.elements.insert(out.elements.end(), element.inlineBytes->begin(), element.inlineBytes->end());
            continue;
        }
        if (!element.picture) {
            noPattern();
            continue;
        }
        const Dib& pattern = *element.picture;
        if (IsInlineMonoPattern(pattern)) {
            AppendBE16(out.elements, 0);
            AppendBE16(out.elements, 0);
            const std::array<BYTE, 8> bytes = InlinePatternBytes(pattern);
            out.elements.insert(out.elements.end(), bytes.begin(), bytes.end());
            continue;
        }
        // Ids follow the position in colorPatterns, starting at 128, so that vector must keep its
        // order. Ids are signed 16-bit, which leaves room for 32640 colour patterns. Equal
        // pictures are not shared; each gets its own resource.
        const std::size_t id = std::size_t(kFirstColorPatternId) + out.colorPatterns.size();
        if (id > 0x7FFF)
            throw ClassicWriteLimit("more colour patterns than resource ids", ClassicLimit::kPatterns);
        out.colorPatterns.push_back(BuildColorPattern(pattern));
        AppendBE16(out.elements, 1);
        AppendBE16(out.elements, std::uint16_t(id));
        out.elements.insert(out.elements.end(), 8, 0);
    }
    return out;
}

void HeldPatterns::Hold(std::size_t element, const std::array<BYTE, 8>& bytes)
{
    if (element >= kElements)
        return;
    m_bytes[element] = bytes;
    m_held.set(element);
}

// Only the mark is cleared; the bytes stay, so they mean nothing unless Holds says so.
void HeldPatterns::Release(std::size_t element)
{
    if (element < kElements)
        m_held.reset(element);
}

bool HeldPatterns::Holds(std::size_t element, const BYTE* bytes) const
{
    return Holds(element) && std::memcmp(m_bytes[element].data(), bytes, 8) == 0;
}

// Does not ask whether the element is held, and an element out of range gives the picture of
// element 0, so callers ask Holds first, as PictureToTake does.
Dib HeldPatterns::Picture(std::size_t element) const
{
    return InlinePatternDib(m_bytes[element < kElements ? element : 0].data());
}

std::vector<std::optional<Dib>> ParsePatternResources(const ClassicResourceBlock& block, HeldPatterns* held)
{
    // What is held stays so only for the elements left without a picture.
    HeldPatterns kept;
    // The destructor replaces the caller's set on every way out, including a throw; without a
    // pattern list it becomes empty. Until then the loop still compares with the old set, which is
    // why kept is separate.
    struct Keep {
        HeldPatterns* held;
        const HeldPatterns& kept;
        ~Keep()
        {
            if (held)
                *held = kept;
        }
    } keep{held, kept};
    std::vector<std::optional<Dib>> out;
    const ClassicResource* list = block.Find(ClassicResourceType::kPatternList, kPatternListId);
    if (!list)
        return out;
    const ClassicListHeader head = ClassicListHeader::Parse(*list);
    const ClassicResource* elements = block.Find(head.elementType, head.elementId);
    if (!elements)
        return out;
    // Checked once for the whole list, so the loop can read its 12 bytes per element freely: 3
    // elements need 36. Bytes left over are ignored.
    if (std::uint64_t(head.count) * kPatternElementSize > elements->data.size())
        throw ClassicFileDamaged(elements->dataOffset + elements->data.size());
    out.resize(head.count);
    for (std::size_t i = 0; i < head.count; ++i) {
        const BYTE* e = elements->data.data() + i * kPatternElementSize;
        const std::uint16_t kind = GetBE16(e);
        const std::int16_t id = std::int16_t(GetBE16(e + 2));
        // The file's bytes equal the held ones, so the element stays without a picture and remains
        // held; PictureToTake decides later whether one is needed.
        if (kind == 0 && held && held->Holds(i, e + 4)) {
            std::array<BYTE, 8> bytes;
            std::memcpy(bytes.data(), e + 4, bytes.size());
            kept.Hold(i, bytes);
        } else if (kind == 0) {
            out[i] = InlinePatternDib(e + 4);
        } else if (kind == 1 && id != -1) {
            // A missing colour pattern leaves the element without a picture, as does one of a
            // depth that is not read; a damaged one throws.
            if (const ClassicResource* ppat = block.Find(ClassicResourceType::kColorPattern, id))
                out[i] = ParseColorPattern(*ppat);
        }
    }
    return out;
}
