#pragma once
// The resource tables of one drawing, which its pens, fills and text name by
// number: the palette that palette-index colours name, the pattern bitmaps
// and gradients with the item list that orders them in the fill and pen
// menus (a pen or fill of kind 2 holds a position in that list), the dash
// table, the version of the archive last read or written (attribute records
// consult it while they are read or written to decide which fields exist)
// and the switch that draws every object without its fill. The document
// owns them and hands them to whatever draws, reads or writes its objects,
// which need nothing else of it.

#include "kernel/DashStyle.h"
#include "kernel/GradientPack.h"
#include "kernel/PackedDIB.h"
#include "kernel/PackedItem.h"
#include "platform/Dib.h"
#include "platform/Palette.h"
#include "platform/Win32.h"

#include <array>
#include <vector>

class CArchive;
class CDC;
class CGdiObject;

class DrawingTables {
public:
    // Entries of the pattern table and of the gradient table.
    static constexpr int kTableSize = 2048;

    DrawingTables();
    ~DrawingTables();
    DrawingTables(const DrawingTables&) = delete;
    DrawingTables& operator=(const DrawingTables&) = delete;

    // The tables of the document an archive reads or writes, when that
    // document keeps them (is a DrawingTablesOwner); else null.
    static const DrawingTables* OfArchive(const CArchive& ar);

    // Attaches to the target the picture that the item at that position of
    // the item list makes at that opacity (CPackedItem::CreateBitmap);
    // nothing for a position outside the list.
    void CreatePackedItemBitmap(int index, CGdiObject* target, int opacity);
    // Paints the item at that position as a menu swatch: a pattern tiled
    // over the rectangle, or the gradient filling it; nothing for a position
    // outside the list or an item of another kind.
    void DrawPackedItem(int index, CDC* dc, const RECT& rect, int opacity);

    // The pattern entry's hash, recomputed from its pixels.
    void RehashPattern(int index);
    // A new pattern entry after the last one in use, with its hash; its
    // index, or -1 when the table is full or the bitmap cannot be packed.
    int AddPattern(const Dib& pattern);
    // A new gradient entry after the last one in use; its index, or -1 when
    // the table is full.
    int AddGradient(const CGradientPack& gradient);
    // Appends an item naming the entry of that kind and index; its position.
    int AppendPackedItem(int kind, int tableIndex);
    // Appends an item for every pattern entry in use and then every
    // gradient entry in use that no item names yet, in table order. Items
    // already in the list keep their positions.
    void AppendMissingPackedItems();

    int m_archiveVersion = 2;

    // Pattern bitmaps; entries 0 .. m_patternCount - 1 are in use. Each
    // entry's pixel hash (HashBitmapPixels) is kept beside it so that an
    // equal pattern can be found.
    std::array<CPackedDIB, kTableSize> m_patterns;
    std::array<DWORD, kTableSize> m_patternHashes{};
    int m_patternCount = 0;

    // Gradients; entries 0 .. m_gradientCount - 1 are in use.
    std::array<CGradientPack, kTableSize> m_gradients;
    int m_gradientCount = 0;

    // The item list: the patterns and gradients of the fill and pen menus in
    // menu order, each naming an entry of one of the two tables (not owned).
    std::vector<CPackedItem> m_packedItems;

    // The colours that palette-index colours name; no palette until the
    // document's defaults make one.
    CPalette m_palette;
    DashTable m_dashTable = BuiltInDashTable();
    // Preference > Hide Fills: objects are drawn without their fills.
    BYTE m_hideFills = 0;
};

// What a document that keeps a drawing's tables offers of them: the pen and
// fill records an archive reads or writes for such a document find the
// archive version there (DrawingTables::OfArchive).
class DrawingTablesOwner {
public:
    virtual DrawingTables& Tables() = 0;
    virtual const DrawingTables& Tables() const = 0;

protected:
    DrawingTablesOwner() = default;
    ~DrawingTablesOwner() = default;
    DrawingTablesOwner(const DrawingTablesOwner&) = default;
    DrawingTablesOwner& operator=(const DrawingTablesOwner&) = default;
};

// The tables an owner keeps, or null for no owner: for the drawing code,
// which takes the tables of whatever document it draws for, if any.
inline DrawingTables* TablesOf(DrawingTablesOwner* owner) { return owner ? &owner->Tables() : nullptr; }
inline const DrawingTables* TablesOf(const DrawingTablesOwner* owner) { return owner ? &owner->Tables() : nullptr; }
