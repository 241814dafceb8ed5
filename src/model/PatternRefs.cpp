/*
 * Carries pattern and gradient references from one document's item list to another's. A paint
 * holds either a position in a list or the handle of a bitmap of its own, and the functions here
 * turn one into the other or translate positions through a map. FindOrAppendPattern and
 * FindOrAppendGradient reuse equal items before they add new ones. PaintRef refers to the caller's
 * fields, so changes take effect there at once, and a reference that cannot be carried over is
 * mostly cleared.
 */
#include "model/PatternRefs.h"

#include "document/VersionDoc.h"
#include "kernel/Paint.h"
#include "platform/BitmapTable.h"
#include "platform/DibSection.h"
#include "platform/Exceptions.h"

#include <memory>

namespace {

// The sign is tested first, since a negative index cast to unsigned would become a huge number.
bool InRange(std::int64_t index, size_t size)
{
    return index >= 0 && std::uint64_t(index) < size;
}

// Leaves the paint empty (freeing an own bitmap).
void ClearPaint(const PaintRef& paint)
{
    FreePaintValue(paint.kind, paint.value);
    paint.kind = kPaintNone;
    paint.value = 0;
}

// Frees the old value while the kind still tells whether it is a bitmap; after the kind has
// changed, the handle would be lost.
void SetPosition(const PaintRef& paint, std::int32_t position)
{
    FreePaintValue(paint.kind, paint.value);
    paint.kind = kPaintPattern;
    paint.value = position;
}

void ThrowTableFull()
{
    throw CArchiveException(CArchiveException::genericException, "pattern or gradient table full");
}

// The pattern of an item as a bitmap; false when it has none.
bool ItemPattern(const CPackedItem& item, Dib& out)
{
    CPackedDIB* pattern = item.GetKind() == CPackedItem::kPattern ? item.GetPattern() : nullptr;
    return pattern && pattern->Unpack(out);
}

} // namespace

std::int32_t FindOrAppendPattern(CVersionDoc& target, const Dib& bitmap)
{
    const DWORD hash = HashBitmapPixels(bitmap);
    for (size_t i = 0; i < target.m_packedItems.size(); ++i) {
        const CPackedItem& item = target.m_packedItems[i];
        if (item.GetKind() != CPackedItem::kPattern || !item.GetPattern())
            continue;
        // Items of the document name its table, whose hashes are kept.
        const int entry = item.GetTableIndex(&target);
        Dib pattern;
        // An item with an entry in the target's table is ruled out by its kept hash without
        // unpacking. Other items have to be unpacked and hashed first.
        if (entry >= 0) {
            if (target.m_patternHashes[size_t(entry)] != hash || !item.GetPattern()->Unpack(pattern))
                continue;
        } else if (!item.GetPattern()->Unpack(pattern) || HashBitmapPixels(pattern) != hash) {
            continue;
        }
        // Different pixels can share a hash, so only the comparison decides.
        if (CompareBitmapPixels(pattern, bitmap) == 0)
            return std::int32_t(i);
    }
    // Checked after the search, so that a full table still serves patterns it already holds.
    if (target.m_patternCount < 0 || target.m_patternCount >= CVersionDoc::kTableSize)
        ThrowTableFull();
    const int entry = target.AddPattern(bitmap);
    return entry < 0 ? -1 : std::int32_t(target.AppendPackedItem(CPackedItem::kPattern, entry));
}

std::int32_t FindOrAppendGradient(CVersionDoc& target, const CGradientPack& gradient)
{
    for (size_t i = 0; i < target.m_packedItems.size(); ++i) {
        const CPackedItem& item = target.m_packedItems[i];
        const CGradientPack* own = item.GetKind() == CPackedItem::kGradient ? item.GetGradient() : nullptr;
        if (own && own->IsEqual(gradient))
            return std::int32_t(i);
    }
    // A negative entry is taken to mean a full table, again only after no equal gradient was
    // found.
    const int entry = target.AddGradient(gradient);
    if (entry < 0)
        ThrowTableFull();
    return std::int32_t(target.AppendPackedItem(CPackedItem::kGradient, entry));
}

void MarkUsedPattern(const PaintRef& paint, std::span<int> used)
{
    if (paint.kind == kPaintPattern && InRange(paint.value, used.size()))
        used[size_t(paint.value)] = 1;
}

void RemapPattern(const PaintRef& paint, CVersionDoc& target, std::span<const int> map)
{
    if (paint.kind == kPaintPattern) {
        // Both the position and what the map gives for it are checked: a map entry of -1, or one
        // past the end of the target's list, clears the paint.
        if (!InRange(paint.value, map.size()) || !InRange(map[size_t(paint.value)], target.m_packedItems.size()))
            ClearPaint(paint);
        else
            paint.value = map[size_t(paint.value)];
        return;
    }
    if (paint.kind != kPaintBitmap)
        return;
    const Dib* bitmap = BitmapTable::Find(DibHandle(paint.value));
    // The position is found before the paint changes, because SetPosition frees the very bitmap
    // being looked up. If the table is full, the exception leaves the paint as it was.
    const std::int32_t position = bitmap ? FindOrAppendPattern(target, *bitmap) : -1;
    if (position < 0)
        ClearPaint(paint);
    else
        SetPosition(paint, position);
}

void DetachPattern(const PaintRef& paint, const std::vector<CPackedItem>& items, std::span<const int> map)
{
    if (paint.kind != kPaintPattern)
        return;
    if (!InRange(paint.value, items.size())) {
        ClearPaint(paint);
        return;
    }
    const CPackedItem& item = items[size_t(paint.value)];
    if (item.GetKind() == CPackedItem::kPattern && item.GetPattern()) {
        const DibHandle bitmap = item.GetPattern()->CreateDIBSection();
        if (bitmap == kNoDib) {
            ClearPaint(paint);
            return;
        }
        // The fields are set directly, as the old value was a position and there is no bitmap to
        // free.
        paint.kind = kPaintBitmap;
        paint.value = std::int32_t(bitmap);
    } else if (item.GetKind() == CPackedItem::kGradient && InRange(paint.value, map.size())) {
        paint.value = map[size_t(paint.value)];
    } else {
        ClearPaint(paint);
    }
}

void AttachPattern(const PaintRef& paint, std::vector<CPackedItem>& target, const CVersionDoc& source,
                   std::span<int> map)
{
    if (paint.kind != kPaintPattern)
        return;
    if (!InRange(paint.value, map.size()) || !InRange(paint.value, source.m_packedItems.size())) {
        ClearPaint(paint);
        return;
    }
    // A reference into the map, so the assignment below records the new position for later paints.
    // If the target holds 4 items when source position 90 is first met, map[90] becomes 4, and the
    // next paint with 90 takes 4 without another copy. Entries must start out negative.
    int& position = map[size_t(paint.value)];
    if (position < 0) {
        const CPackedItem& from = source.m_packedItems[size_t(paint.value)];
        CPackedItem copy;
        if (from.GetKind() == CPackedItem::kPattern && from.GetPattern()) {
            auto pattern = std::make_unique<CPackedDIB>();
            pattern->CopyFrom(from.GetPattern()->GetBlock());
            copy.SetOwned(pattern.release());
        } else if (from.GetKind() == CPackedItem::kGradient && from.GetGradient()) {
            copy.SetOwned(new CGradientPack(*from.GetGradient()));
        } else {
            // The map entry stays negative, so later paints with this position are cleared as
            // well.
            ClearPaint(paint);
            return;
        }
        position = int(target.size());
        target.push_back(std::move(copy));
    }
    paint.value = position;
}

void CopyPatternTo(const PaintRef& paint, CVersionDoc& target, const CVersionDoc& source)
{
    if (paint.kind != kPaintPattern)
        return;
    if (!InRange(paint.value, source.m_packedItems.size()))
        throw CInvalidArgException();
    const CPackedItem& item = source.m_packedItems[size_t(paint.value)];
    std::int32_t position = -1;
    Dib pattern;
    if (ItemPattern(item, pattern))
        position = FindOrAppendPattern(target, pattern);
    else if (item.GetKind() == CPackedItem::kGradient && item.GetGradient())
        position = FindOrAppendGradient(target, *item.GetGradient());
    // Reached with -1 when the item holds neither a pattern that unpacks nor a gradient, or when
    // the pattern could not be added.
    if (position < 0)
        ClearPaint(paint);
    else
        paint.value = position;
}
