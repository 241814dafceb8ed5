/*
 * Fills and reads the pattern and gradient tables of one drawing, and the item list that names
 * their entries. A new entry goes in at the count, which is raised last, so a pattern that could
 * not be packed is not counted as in use. Items are appended apart from the entries, either one at
 * a time or by a pass that names whatever is still unnamed.
 */
#include "kernel/DrawingTables.h"

#include "platform/Archive.h"
#include "platform/Bitmap.h"
#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/DibSection.h"
#include "platform/Document.h"
#include "platform/GdiObject.h"
#include "platform/NoCoverage.h"

#include <cstddef>
#include <typeinfo>

// Made and gone with every drawing: thousands of table entries each way.
SOLVANE_NO_COVERAGE DrawingTables::DrawingTables() = default;
SOLVANE_NO_COVERAGE DrawingTables::~DrawingTables() = default;

const DrawingTables* DrawingTables::OfArchive(const CArchive& ar)
{
    const CDocument* doc = ar.m_pDocument;
    if (!doc)
        return nullptr;
    // Asked for every pen and fill of a drawing read or written, always of
    // the same document: where a document class keeps its owner interface
    // (if it has one) is found once per class, as a cast through the
    // hierarchy costs more than reading the attributes themselves. The place
    // is the same in every object of one class.
    thread_local const std::type_info* lastClass = nullptr;
    thread_local bool lastHasTables = false;
    thread_local std::ptrdiff_t lastOffset = 0;
    // On a polymorphic object typeid gives the actual class, not CDocument, so the cached offset
    // follows the real layout.
    const std::type_info& cls = typeid(*doc);
    if (&cls != lastClass) {
        const auto* owner = dynamic_cast<const DrawingTablesOwner*>(doc);
        lastHasTables = owner != nullptr;
        // The owner interface may start at another address inside the same object, so the distance
        // in bytes is kept. A class without tables is remembered too, and costs no further cast.
        lastOffset = owner ? reinterpret_cast<const char*>(owner) - reinterpret_cast<const char*>(doc) : 0;
        lastClass = &cls;
    }
    if (!lastHasTables)
        return nullptr;
    const auto* owner = reinterpret_cast<const DrawingTablesOwner*>(reinterpret_cast<const char*>(doc) + lastOffset);
    return &owner->Tables();
}

void DrawingTables::CreatePackedItemBitmap(int index, CGdiObject* target, int opacity)
{
    if (!target || index < 0 || size_t(index) >= m_packedItems.size())
        return;
    target->Attach(m_packedItems[size_t(index)].CreateBitmap(opacity));
}

void DrawingTables::DrawPackedItem(int index, CDC* dc, const RECT& rect, int opacity)
{
    if (!dc || index < 0 || size_t(index) >= m_packedItems.size())
        return;
    const CPackedItem& item = m_packedItems[size_t(index)];
    if (item.GetKind() == CPackedItem::kPattern) {
        CBitmap bitmap;
        if (!bitmap.Attach(item.CreateBitmap(opacity)))
            return;
        // Declared after the bitmap so that it is destroyed before the bitmap it was made from.
        CBrush brush;
        if (brush.CreatePatternBrush(&bitmap))
            dc->FillRect(rect, &brush);
    } else if (const CGradientPack* gradient = item.GetGradient()) {
        gradient->FillRectOnDC(dc, rect, opacity);
    }
}

void DrawingTables::RehashPattern(int index)
{
    // Tested against the table size rather than m_patternCount, so an entry can be rehashed before
    // the count covers it.
    if (index < 0 || index >= kTableSize)
        return;
    Dib dib;
    m_patternHashes[size_t(index)] = m_patterns[size_t(index)].Unpack(dib) ? HashBitmapPixels(dib) : 0;
}

int DrawingTables::AddPattern(const Dib& pattern)
{
    if (m_patternCount < 0 || m_patternCount >= kTableSize)
        return -1;
    const int index = m_patternCount;
    if (!m_patterns[size_t(index)].SetFromDib(pattern))
        return -1;
    // The caller's pixels are at hand, so nothing needs unpacking as in RehashPattern.
    m_patternHashes[size_t(index)] = HashBitmapPixels(pattern);
    ++m_patternCount;
    return index;
}

int DrawingTables::AddGradient(const CGradientPack& gradient)
{
    if (m_gradientCount < 0 || m_gradientCount >= kTableSize)
        return -1;
    const int index = m_gradientCount;
    m_gradients[size_t(index)] = gradient;
    ++m_gradientCount;
    return index;
}

int DrawingTables::AppendPackedItem(int kind, int tableIndex)
{
    CPackedItem item;
    item.SetKind(kind);
    item.SetTableEntry(this, tableIndex);
    // May move the whole list in memory: references to items taken earlier are invalid afterwards.
    m_packedItems.push_back(std::move(item));
    return int(m_packedItems.size()) - 1;
}

void DrawingTables::AppendMissingPackedItems()
{
    std::array<bool, kTableSize> patternNamed{};
    std::array<bool, kTableSize> gradientNamed{};
    // Marks the named entries in one pass, finished before anything is appended, since appending
    // would upset this loop's iterators.
    for (const CPackedItem& item : m_packedItems) {
        const int entry = item.GetTableIndex(this);
        if (entry < 0)
            continue;
        if (item.GetKind() == CPackedItem::kPattern)
            patternNamed[size_t(entry)] = true;
        else if (item.GetKind() == CPackedItem::kGradient)
            gradientNamed[size_t(entry)] = true;
    }
    // With three patterns in use and items naming 0 and 2, just entry 1 gets a new item. The
    // second bound guards the flags, as the count is a public member.
    for (int i = 0; i < m_patternCount && i < kTableSize; ++i) {
        if (!patternNamed[size_t(i)])
            AppendPackedItem(CPackedItem::kPattern, i);
    }
    for (int i = 0; i < m_gradientCount && i < kTableSize; ++i) {
        if (!gradientNamed[size_t(i)])
            AppendPackedItem(CPackedItem::kGradient, i);
    }
}
