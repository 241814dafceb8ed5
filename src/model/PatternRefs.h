#pragma once
// The pattern references of a pen or fill when shapes travel between
// documents (clipboard, symbol libraries, library items): a paint of kind 2
// names a position in its document's item list, one of kind 3 owns its
// bitmap. These mark, map, detach and attach such references; a shape runs
// them over its pen, a fill shape over its fill too.
//
// Positions read from files and the clipboard are not trusted: a position
// outside the list or the map it is looked up in leaves no paint (kind 0).
// A pattern or gradient that has to be appended to a full table (2048
// entries) fails the operation with CArchiveException, as a paste or load
// that needs it cannot complete.

#include "platform/Win32.h"

#include <cstdint>
#include <span>
#include <vector>

class CGradientPack;
class CPackedItem;
class DrawingTables;
class Dib;

// The one find-or-append of the document's tables, for every way patterns
// and gradients come into a drawing (paste, placed library items, the
// shapes' own bitmaps). The position in the target's item list of a pattern
// item with the same pixels (its kept hash compared first, the pixels only
// when the hashes agree), or of the bitmap appended to the pattern table and
// named by a new item at the end of the list. -1 when the bitmap cannot be
// packed; a full table throws CArchiveException.
std::int32_t FindOrAppendPattern(DrawingTables& target, const Dib& bitmap);
// The same for a gradient: an equal gradient item (CGradientPack::IsEqual),
// or the gradient appended to the gradient table and named by a new item.
std::int32_t FindOrAppendGradient(DrawingTables& target, const CGradientPack& gradient);

// A paint: the kind byte and the value of a PenModel or FillModel.
struct PaintRef {
    BYTE& kind;
    std::int32_t& value;
};

// Sets used[position] for a paint of kind 2.
void MarkUsedPattern(const PaintRef& paint, std::span<int> used);
// Kind 2: the position becomes map[position]. Kind 3: the own bitmap becomes
// a position in the target's list, of an equal pattern already there or of
// a new pattern appended to its table and list.
void RemapPattern(const PaintRef& paint, DrawingTables& target, std::span<const int> map);
// Kind 2: a pattern item becomes an own bitmap of the pattern; a gradient
// item's position becomes map[position].
void DetachPattern(const PaintRef& paint, const std::vector<CPackedItem>& items, std::span<const int> map);
// Kind 2: the source's item is appended to the target list the first time
// its position is met (map[position] < 0 until then, the new position after)
// and the paint takes its new position.
void AttachPattern(const PaintRef& paint, std::vector<CPackedItem>& target, const DrawingTables& source,
                   std::span<int> map);
// Kind 2: the paint takes the position of an equal pattern or gradient in
// the target, appended when there is none. A position outside the source's
// list throws CInvalidArgException.
void CopyPatternTo(const PaintRef& paint, DrawingTables& target, const DrawingTables& source);
