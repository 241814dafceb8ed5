#pragma once
// A device-independent bitmap packed in one global memory block: the
// BITMAPINFOHEADER, its colour table and the pixel bits, the layout of the
// platform's bitmap resources and clipboard bitmaps. The document keeps its
// pattern bitmaps so; the conversions make drawable bitmaps of a block.
//
// Blocks come from files and the clipboard: every conversion checks the
// header, colour table and bits against the block's length and against the
// bitmap it makes, and refuses a block that does not hold them.

#include "platform/BitmapTable.h"
#include "platform/Dib.h"
#include "platform/Gdi.h"
#include "platform/GlobalMemory.h"

#include <cstdint>

class CArchive;

class CPackedDIB {
public:
    // No block; a block set later is owned. (Inline: the document holds
    // thousands of these, made and gone with every document.)
    CPackedDIB() : m_hBlock(nullptr), m_bOwned(true) {}
    CPackedDIB(HGLOBAL block, bool owned) : m_hBlock(block), m_bOwned(owned) {}
    // Frees the block when it is owned.
    virtual ~CPackedDIB()
    {
        if (m_bOwned && m_hBlock)
            GlobalFree(m_hBlock);
    }
    CPackedDIB(const CPackedDIB&) = delete;
    CPackedDIB& operator=(const CPackedDIB&) = delete;

    HGLOBAL GetBlock() const { return m_hBlock; }
    bool IsOwned() const { return m_bOwned; }
    bool IsEmpty() const { return m_hBlock == nullptr; }
    // Frees an owned block; the object is left without one.
    void Free();
    // Refers to a block that outlives the object and that nothing changes
    // (the factory patterns, packed once per process), in place of the
    // current one; the object never frees it, and whatever sets a new block
    // makes one of its own. Nothing here writes into a block it does not own.
    void Share(HGLOBAL block);

    // Bytes of the colour table after the header: for a 40-byte header
    // biClrUsed entries of 4 bytes, else the whole table of a depth of 8 bits
    // or less, else the three colour masks of BI_BITFIELDS, else none; any
    // other header size is taken as the old 12-byte header, whose table
    // holds 3-byte entries.
    static std::int64_t ColorTableSize(const BITMAPINFOHEADER& header);

    // A device-dependent colour bitmap of the block; the caller owns it.
    // Empty when the block holds no bitmap.
    HGDIOBJ CreateDDB();
    // A new bitmap of the table with the block's header, colour table and
    // bits; the caller owns it. A header whose biSizeImage is 0 first gets
    // the bitmap's own image size, in the block itself when the object owns
    // it. kNoDib when the block holds no bitmap.
    DibHandle CreateDIBSection();
    // The same conversion into a bitmap of the caller's; false when the
    // block holds no bitmap.
    bool Unpack(Dib& out);

    // Packs a bitmap of the table into a new owned block, replacing the
    // current one. A bitmap that cannot be packed (a dead handle) leaves the
    // object without a block; false then.
    bool SetFromBitmap(DibHandle section);
    bool SetFromDib(const Dib& dib);
    // A copy of all of another block in a new owned block, replacing the
    // current one (a copy of the object's own block is safe). A null block
    // leaves the object without one.
    void CopyFrom(HGLOBAL other);
    // The bitmap resource of that id (res/bitmaps/<id>.png), packed into a
    // new owned block; false, without a block, when there is none.
    bool LoadFromResource(int id);

private:
    friend CArchive& operator>>(CArchive& ar, CPackedDIB& dib);
    // Takes an owned block in place of the current one.
    void Replace(HGLOBAL block);

    HGLOBAL m_hBlock;
    bool m_bOwned;
};

// The block's size (int32), then the whole block. Reading refuses a negative
// size (genericException) and one the remaining bytes cannot hold
// (endOfFile); on success the object owns the new block, and its previous
// block is freed when it was owned.
CArchive& operator<<(CArchive& ar, const CPackedDIB& dib);
CArchive& operator>>(CArchive& ar, CPackedDIB& dib);
