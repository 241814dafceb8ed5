/*
 * Moves bitmaps between one packed memory block and a Dib, which keeps header, colours, masks and
 * rows apart. Unpack is the way out, behind both the device bitmap and the table bitmap;
 * SetFromDib is the way in for table bitmaps and resources. Copying a block or reading one from an
 * archive takes the bytes as they are and leaves the header checks to Unpack. A new block is
 * filled before Replace installs it, and handle and ownership flag change together there.
 */
#include "kernel/PackedDIB.h"

#include "platform/Archive.h"
#include "platform/Bitmap.h"
#include "platform/DibSection.h"
#include "platform/ResourcePicture.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr std::int64_t kInfoHeaderBytes = sizeof(BITMAPINFOHEADER);
constexpr DWORD kCoreHeaderBytes = 12;
// Where biSizeImage lies in the header.
constexpr size_t kSizeImageOffset = offsetof(BITMAPINFOHEADER, biSizeImage);

#pragma pack(push, 1)
// The header of the oldest bitmaps: 16-bit sides, 3-byte colour entries.
struct BITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPCOREHEADER) == kCoreHeaderBytes);

// RGBQUAD begins with blue, and its fourth byte is reserved, so the alpha of the source colour is
// dropped.
RGBQUAD QuadOf(QRgb c)
{
    return RGBQUAD{BYTE(qBlue(c)), BYTE(qGreen(c)), BYTE(qRed(c)), 0};
}

// A bitmap resource as a bitmap of its own depth: monochrome and indexed
// pictures keep their colour tables, which the pattern code relies on.
Dib DibFromResourceImage(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    const QImage::Format format = image.format();
    if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB || format == QImage::Format_Indexed8) {
        const int depth = format == QImage::Format_Indexed8 ? 8 : 1;
        Dib dib = Dib::Create(w, h, depth);
        const QList<QRgb> table = image.colorTable();
        // Both sizes bound the copy, since the picture's table may be shorter than the bitmap's;
        // entries beyond it stay as Create left them.
        for (size_t i = 0; i < dib.colors.size() && i < size_t(table.size()); ++i)
            dib.colors[i] = QuadOf(table[qsizetype(i)]);
        for (int y = 0; y < h; ++y) {
            BYTE* row = dib.ScanLine(y);
            // One-bit rows keep the leftmost pixel in the highest bit: x = 10 sets 0x20 in byte 1.
            // Only set pixels are written, so this relies on rows that start as zeros.
            for (int x = 0; x < w; ++x) {
                const int index = image.pixelIndex(x, y);
                if (depth == 8)
                    row[x] = BYTE(index);
                else if (index)
                    row[x >> 3] |= BYTE(0x80 >> (x & 7));
            }
        }
        return dib;
    }
    return Dib::FromImage(image);
}

} // namespace

void CPackedDIB::Free()
{
    // A shared block is only forgotten. The flag keeps its value here, so Share and Replace set it
    // along with the new handle.
    if (m_bOwned && m_hBlock)
        GlobalFree(m_hBlock);
    m_hBlock = nullptr;
}

void CPackedDIB::Share(HGLOBAL block)
{
    // Sharing the block already held must not free it, or the handle stored next would be dead;
    // the call then only gives up ownership.
    if (block != m_hBlock)
        Free();
    m_hBlock = block;
    m_bOwned = false;
}

void CPackedDIB::Replace(HGLOBAL block)
{
    // The same handle may be passed to turn a shared block into an owned one. Passing null is how
    // failed conversions leave the object without a block.
    if (block != m_hBlock)
        Free();
    m_hBlock = block;
    m_bOwned = true;
}

std::int64_t CPackedDIB::ColorTableSize(const BITMAPINFOHEADER& h)
{
    // A non-zero biClrUsed wins over the depth and is multiplied in 64 bits, so a huge count
    // cannot wrap to a small size. With a count of 0, a depth of 4 gives 16 entries, 64 bytes.
    if (h.biSize == kInfoHeaderBytes) {
        if (h.biClrUsed)
            return std::int64_t(h.biClrUsed) * 4;
        if (h.biBitCount <= 8)
            return (std::int64_t(1) << h.biBitCount) * 4;
        if (h.biCompression == BI_BITFIELDS)
            return 12;
        return 0;
    }
    // The core header's bit count lies where the info header keeps the high
    // half of its height.
    const WORD bitCount = WORD(DWORD(h.biHeight) >> 16);
    return bitCount <= 8 ? (std::int64_t(1) << bitCount) * 3 : 0;
}

// The first four bytes choose between the two header layouts. The bitmap is built in a local Dib
// and moved to out at the very end, so a refused block leaves out as it was.
bool CPackedDIB::Unpack(Dib& out)
{
    const std::int64_t size = std::int64_t(GlobalSize(m_hBlock));
    BYTE* base = static_cast<BYTE*>(GlobalLock(m_hBlock));
    // Twelve bytes cover the smaller header; the larger one tests the length again before it is
    // copied.
    if (!base || size < std::int64_t(kCoreHeaderBytes))
        return false;
    DWORD headerSize = 0;
    std::memcpy(&headerSize, base, sizeof headerSize);

    Dib dib;
    std::int64_t table = 0;
    if (headerSize == kInfoHeaderBytes) {
        if (size < kInfoHeaderBytes)
            return false;
        BITMAPINFOHEADER& h = dib.header;
        std::memcpy(&h, base, kInfoHeaderBytes);
        if (h.biSizeImage == 0) {
            // The size the bitmap needs, kept in the block for the next caller.
            const std::int64_t height = h.biHeight < 0 ? -std::int64_t(h.biHeight) : h.biHeight;
            // The height was widened before its sign was dropped, so the lowest 32-bit value does
            // not overflow. When a limit fails, biSizeImage stays 0 and the header check below
            // decides.
            if (h.biWidth > 0 && h.biWidth <= kMaxDibSide && height <= kMaxDibSide && h.biBitCount <= 32) {
                const std::int64_t image = Dib::StrideFor(h.biWidth, h.biBitCount) * height;
                if (image > 0 && image <= std::numeric_limits<DWORD>::max()) {
                    h.biSizeImage = DWORD(image);
                    if (m_bOwned)
                        std::memcpy(base + kSizeImageOffset, &h.biSizeImage, sizeof h.biSizeImage);
                }
            }
        }
        table = ColorTableSize(h);
        // Above 8 bits the masks take the place of the colour table. A biClrUsed of 1 or 2 makes
        // the table 4 or 8 bytes, too short for three masks, so none are reported.
        const bool masksGiven = h.biCompression == BI_BITFIELDS && table >= 12;
        // Header, table and image must fit in the block before anything behind the header is read.
        // An 8-bit bitmap of 16 x 16 with a full table needs 40 + 1024 + 256 = 1320 bytes.
        if (!IsSoundDibHeader(h, masksGiven) || kInfoHeaderBytes + table + std::int64_t(h.biSizeImage) > size)
            return false;
        if (masksGiven)
            std::memcpy(dib.masks.data(), base + kInfoHeaderBytes, 12);
        if (h.biBitCount <= 8) {
            dib.colors.resize(size_t(table / 4));
            std::memcpy(dib.colors.data(), base + kInfoHeaderBytes, dib.colors.size() * sizeof(RGBQUAD));
        }
        // From here on table is the offset of the first row, no longer the size of the colour
        // table.
        table += kInfoHeaderBytes;
    } else if (headerSize == kCoreHeaderBytes) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, base, kCoreHeaderBytes);
        BITMAPINFOHEADER& h = dib.header;
        h.biWidth = core.bcWidth;
        h.biHeight = core.bcHeight;
        h.biPlanes = core.bcPlanes;
        h.biBitCount = core.bcBitCount;
        // The old header has no fields for compression or image size, so the rows count as
        // uncompressed and their size is derived from the sides.
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(Dib::StrideFor(h.biWidth, h.biBitCount) * h.biHeight);
        if (!IsSoundDibHeader(h, false))
            return false;
        const std::int64_t entries = h.biBitCount <= 8 ? std::int64_t(1) << h.biBitCount : 0;
        if (kCoreHeaderBytes + entries * 3 + std::int64_t(h.biSizeImage) > size)
            return false;
        dib.colors.resize(size_t(entries));
        for (std::int64_t i = 0; i < entries; ++i) {
            const BYTE* rgb = base + kCoreHeaderBytes + 3 * i;
            // The three bytes are blue, green and red, the order in which RGBQUAD begins; only the
            // reserved byte is added.
            dib.colors[size_t(i)] = RGBQUAD{rgb[0], rgb[1], rgb[2], 0};
        }
        h.biClrUsed = DWORD(entries);
        table = kCoreHeaderBytes + entries * 3;
    } else {
        return false;
    }

    // The bitmap holds exactly its rows; a block may carry more bytes.
    BITMAPINFOHEADER& h = dib.header;
    // A bitmap read from the old header also leaves with the 40-byte one, matching its widened
    // colour entries.
    h.biSize = DWORD(kInfoHeaderBytes);
    h.biSizeImage = DWORD(dib.Stride() * dib.Height());
    dib.bits.assign(base + table, base + table + h.biSizeImage);
    out = std::move(dib);
    return true;
}

HGDIOBJ CPackedDIB::CreateDDB()
{
    Dib dib;
    if (!Unpack(dib))
        return {};
    CBitmap bitmap;
    if (!bitmap.CreateFromImage(dib.ToImage()))
        return {};
    // Detaching keeps the local object's destructor from deleting the bitmap that the caller
    // receives.
    return bitmap.Detach();
}

DibHandle CPackedDIB::CreateDIBSection()
{
    Dib dib;
    if (!Unpack(dib))
        return kNoDib;
    return BitmapTable::Add(std::move(dib));
}

bool CPackedDIB::SetFromDib(const Dib& dib)
{
    const BITMAPINFOHEADER& h = dib.header;
    const bool bitfields = h.biCompression == BI_BITFIELDS;
    // Failure also drops the current block, so after false the object does not still show the
    // previous picture.
    if (!IsSoundDibHeader(h, bitfields) || dib.bits.size() < h.biSizeImage) {
        Replace(nullptr);
        return false;
    }
    BITMAPINFOHEADER packed = h;
    packed.biSize = DWORD(kInfoHeaderBytes);
    // The size is taken from packed, whose biSize was just set; another value there would select
    // the 3-byte table layout.
    const std::int64_t table = ColorTableSize(packed);
    // GHND memory starts as zeros, so colours the Dib does not supply become black: 16 given for a
    // table of 256 leave 240 zero entries.
    HGLOBAL block = GlobalAlloc(GHND, size_t(kInfoHeaderBytes + table + h.biSizeImage));
    if (!block) {
        Replace(nullptr);
        return false;
    }
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    std::memcpy(p, &packed, kInfoHeaderBytes);
    if (h.biBitCount <= 8) {
        // An empty table or image has no storage to copy from.
        const size_t entries = std::min(dib.colors.size(), size_t(table / 4));
        if (entries)
            std::memcpy(p + kInfoHeaderBytes, dib.colors.data(), entries * sizeof(RGBQUAD));
    } else if (bitfields && table >= 12) {
        std::memcpy(p + kInfoHeaderBytes, dib.masks.data(), 12);
    }
    if (h.biSizeImage)
        std::memcpy(p + kInfoHeaderBytes + table, dib.bits.data(), h.biSizeImage);
    GlobalUnlock(block);
    Replace(block);
    return true;
}

bool CPackedDIB::SetFromBitmap(DibHandle section)
{
    const Dib* dib = BitmapTable::Find(section);
    if (!dib) {
        Replace(nullptr);
        return false;
    }
    return SetFromDib(*dib);
}

void CPackedDIB::CopyFrom(HGLOBAL other)
{
    // The copy is made before the current block goes, so that a copy of
    // the object's own block reads live memory.
    HGLOBAL copy = other ? GlobalAlloc(GHND, GlobalSize(other)) : nullptr;
    if (copy && GlobalSize(other))
        std::memcpy(GlobalLock(copy), GlobalLock(other), GlobalSize(other));
    // The copy is null when there was no source or the allocation failed; the old block goes in
    // both cases.
    Replace(copy);
}

bool CPackedDIB::LoadFromResource(int id)
{
    // A missing picture returns before SetFromDib could clear the object, so the old block is
    // released first.
    Free();
    const QImage image = ReadResourcePng(QStringLiteral(":/bitmaps/%1.png").arg(id));
    if (image.isNull())
        return false;
    return SetFromDib(DibFromResourceImage(image));
}

CArchive& operator<<(CArchive& ar, const CPackedDIB& dib)
{
    const size_t size = GlobalSize(dib.GetBlock());
    // The length is stored as a signed 32-bit number; refusing a larger one before writing keeps a
    // partial record out of the archive.
    if (size > size_t(std::numeric_limits<std::int32_t>::max()))
        throw CArchiveException(CArchiveException::genericException, "bitmap block too large");
    ar << std::int32_t(size);
    if (size)
        ar.Write(GlobalLock(dib.GetBlock()), UINT(size));
    return ar;
}

CArchive& operator>>(CArchive& ar, CPackedDIB& dib)
{
    std::int32_t size = 0;
    ar >> size;
    if (size < 0)
        throw CArchiveException(CArchiveException::genericException, "negative bitmap block size");
    // Checking before the allocation means that a length the data cannot cover requests no memory.
    ar.CheckCount(ULONGLONG(size), 1);
    HGLOBAL block = GlobalAlloc(GHND, size_t(size));
    if (!block)
        throw CArchiveException(CArchiveException::genericException, "bitmap block too large");
    // Until Replace the new block has no owner, so a read that throws must free it here; dib then
    // still holds its former block.
    try {
        if (size)
            ar.ReadExact(GlobalLock(block), UINT(size));
    } catch (...) {
        GlobalFree(block);
        throw;
    }
    dib.Replace(block);
    return ar;
}
