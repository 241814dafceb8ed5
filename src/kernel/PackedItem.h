#pragma once
// An entry of the document's item list: the patterns and gradients of the
// fill and pen menus, in menu order. A pen or fill of kind 2 holds a
// position in this list, never a position in either table. An item names a
// pattern bitmap (kind 1) or a gradient (kind 2), either an entry of the
// document's two tables (not owned) or an object of its own (owned: items
// that travel in symbol libraries and on the clipboard).

#include "platform/Gdi.h"

#include <cstdint>

class CArchive;
class CGradientPack;
class CPackedDIB;
class DrawingTables;

class CPackedItem {
public:
    enum Kind : std::int32_t {
        kNone = 0,
        kPattern = 1,    // a CPackedDIB
        kGradient = 2,   // a CGradientPack
    };

    // Not owned, kind 0, no object.
    CPackedItem();
    // Deletes an owned object.
    ~CPackedItem();
    CPackedItem(CPackedItem&& other) noexcept;
    CPackedItem& operator=(CPackedItem&& other) noexcept;
    CPackedItem(const CPackedItem&) = delete;
    CPackedItem& operator=(const CPackedItem&) = delete;

    // Deletes an owned pattern or gradient (for a kind that names neither,
    // the gradient it was read with); then no object, kind 0, not owned.
    void Empty();

    // Takes a pattern or gradient of its own.
    void SetOwned(CPackedDIB* pattern);
    void SetOwned(CGradientPack* gradient);
    // A gradient under a kind as read from a file: kinds that name neither a
    // pattern nor a gradient keep their number and the gradient read with
    // them, so that they are written back as they came.
    void SetOwned(std::int32_t kind, CGradientPack* gradient);

    bool IsOwned() const { return m_bOwned; }
    std::int32_t GetKind() const { return m_kind; }
    // Sets the kind of an item that is about to be pointed at a table entry
    // (the document's files store the kind and the entry's index). An owned
    // object is deleted first; the item is left without an object.
    void SetKind(std::int32_t kind);
    // The object by the kind; null for other kinds or without one.
    CPackedDIB* GetPattern() const;
    CGradientPack* GetGradient() const;

    // The menu's picture of the item, owned by the caller: the pattern as a
    // device-dependent bitmap, or the gradient's 32 x 32 swatch at that
    // opacity; empty for other kinds.
    HGDIOBJ CreateBitmap(int opacity) const;

    // The position of the object in the document's pattern table (kind 1) or
    // gradient table (kind 2); -1 for other kinds and for an object that is
    // not an entry of those tables.
    int GetTableIndex(const DrawingTables* doc) const;
    // Points the item, by its kind, at the document's pattern or gradient
    // entry of that index. An object the item owned is deleted first (an
    // item never owns a table entry). An index outside the tables or a kind
    // that names neither leaves the item without an object; false then.
    bool SetTableEntry(DrawingTables* doc, int index);

    // The gradient as the stored form takes it: for every kind but a pattern.
    const CGradientPack* StoredGradient() const;

private:
    bool m_bOwned;
    std::int32_t m_kind;   // as the lists store it: 1, 2 or anything else
    void* m_pObject;       // a CPackedDIB for kind 1, else a CGradientPack
};

// The kind (int32), then the pattern in its block form for kind 1 and the
// gradient in its archive form for any other kind (an item without an object
// writes an empty one). Reading empties the item first, then builds an owned
// pattern for kind 1 and an owned gradient otherwise.
CArchive& operator<<(CArchive& ar, const CPackedItem& item);
CArchive& operator>>(CArchive& ar, CPackedItem& item);
