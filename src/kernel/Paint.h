#pragma once
// What pens and fills share: the kinds of paint, the int32 that holds a
// colour, a pattern position or an own bitmap's handle, and the document
// version rule of their archive forms.

#include "platform/BitmapTable.h"
#include "platform/Win32.h"

#include <cstdint>

class CArchive;

// The paint of a pen or fill, its first byte.
enum PaintKind : BYTE {
    kPaintNone = 0,      // nothing is stroked or filled
    kPaintColor = 1,     // the value is a colour
    kPaintPattern = 2,   // the value is a position in the document's item list
    kPaintBitmap = 3,    // the value is the handle of a bitmap the record owns
};

// A colour that names an entry of the document's palette, not RGB.
constexpr COLORREF kPaletteIndexFlag = 0x01000000;
constexpr COLORREF PaletteColor(int index) { return kPaletteIndexFlag | COLORREF(index); }

constexpr std::int32_t kOpaque = 255;

// The version of the document an archive is attached to: 1 or 2, and 2 when
// none is attached. Pens and fills carry their opacity from version 2 on.
int AttributeArchiveVersion(const CArchive& ar);
inline bool ArchiveHasOpacity(const CArchive& ar) { return AttributeArchiveVersion(ar) >= 2; }

// The value a copy of (kind, value) holds: a duplicate of an own bitmap,
// the value itself for other kinds.
std::int32_t DuplicatePaintValue(BYTE kind, std::int32_t value);
// Frees an own bitmap; nothing for other kinds.
void FreePaintValue(BYTE kind, std::int32_t value);

// A paint as an archive records it: an own bitmap whose handle names none
// is recorded as no paint, so that kind 3 is never left without its block.
struct StoredPaint {
    BYTE kind;
    std::int32_t value;
};
StoredPaint StoredPaintOf(BYTE kind, std::int32_t value);
// Writes the value of a paint that StoredPaintOf gave: the bitmap block for
// an own bitmap, the int32 for the other kinds.
void StorePaintValue(CArchive& ar, const StoredPaint& paint);
// Reads the value of a paint of that kind; an own bitmap is read into a new
// bitmap of the table, whose handle the caller then owns.
std::int32_t LoadPaintValue(CArchive& ar, BYTE kind);
