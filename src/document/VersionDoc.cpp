/*
 * Fills a drawing's pattern and gradient tables and draws from them through a list of packed
 * items, each naming a kind and a table entry. AddPattern and AddGradient take the next free slot
 * and return its table index; AppendPackedItem turns such an index into a list position, which is
 * the number the drawing methods expect. AppendMissingPackedItems belongs after the tables are
 * filled, as it looks only at the entries counted by then.
 */
#include "document/VersionDoc.h"

#include "platform/Bitmap.h"
#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/DibSection.h"
#include "platform/GdiObject.h"
#include "platform/NoCoverage.h"

// Made and gone with every drawing: thousands of table entries each way.
SOLVANE_NO_COVERAGE CVersionDoc::CVersionDoc() = default;
SOLVANE_NO_COVERAGE CVersionDoc::~CVersionDoc() = default;

void CVersionDoc::CreatePackedItemBitmap(int index, CGdiObject* target, int opacity)
{
    if (!target || index < 0 || size_t(index) >= m_packedItems.size())
        return;
    target->Attach(m_packedItems[size_t(index)].CreateBitmap(opacity));
}

void CVersionDoc::DrawPackedItem(int index, CDC* dc, const RECT& rect, int opacity)
{
    if (!dc || index < 0 || size_t(index) >= m_packedItems.size())
        return;
    const CPackedItem& item = m_packedItems[size_t(index)];
    if (item.GetKind() == CPackedItem::kPattern) {
        CBitmap bitmap;
        if (!bitmap.Attach(item.CreateBitmap(opacity)))
            return;
        CBrush brush;
        if (brush.CreatePatternBrush(&bitmap))
            dc->FillRect(rect, &brush);
    } else if (const CGradientPack* gradient = item.GetGradient()) {
        gradient->FillRectOnDC(dc, rect, opacity);
    }
}

void CVersionDoc::RehashPattern(int index)
{
    // Checked against the table size and not the count, so a slot past the last added pattern may
    // be rehashed too. A pattern that does not unpack gets hash 0.
    if (index < 0 || index >= kTableSize)
        return;
    Dib dib;
    m_patternHashes[size_t(index)] = m_patterns[size_t(index)].Unpack(dib) ? HashBitmapPixels(dib) : 0;
}

int CVersionDoc::AddPattern(const Dib& pattern)
{
    if (m_patternCount < 0 || m_patternCount >= kTableSize)
        return -1;
    // The count moves on only once the pattern is stored, so after a failure the next call uses
    // the same slot again.
    const int index = m_patternCount;
    if (!m_patterns[size_t(index)].SetFromDib(pattern))
        return -1;
    m_patternHashes[size_t(index)] = HashBitmapPixels(pattern);
    ++m_patternCount;
    return index;
}

int CVersionDoc::AddGradient(const CGradientPack& gradient)
{
    if (m_gradientCount < 0 || m_gradientCount >= kTableSize)
        return -1;
    const int index = m_gradientCount;
    m_gradients[size_t(index)] = gradient;
    ++m_gradientCount;
    return index;
}

int CVersionDoc::AppendPackedItem(int kind, int tableIndex)
{
    CPackedItem item;
    item.SetKind(kind);
    item.SetTableEntry(this, tableIndex);
    m_packedItems.push_back(std::move(item));
    return int(m_packedItems.size()) - 1;
}

void CVersionDoc::AppendMissingPackedItems()
{
    // Patterns and gradients are numbered separately, so each table has its own marks. With three
    // patterns and items naming 0 and 2, one item for pattern 1 is added. New items go to the end,
    // so existing list positions stay valid.
    std::array<bool, kTableSize> patternNamed{};
    std::array<bool, kTableSize> gradientNamed{};
    for (const CPackedItem& item : m_packedItems) {
        const int entry = item.GetTableIndex(this);
        if (entry < 0)
            continue;
        if (item.GetKind() == CPackedItem::kPattern)
            patternNamed[size_t(entry)] = true;
        else if (item.GetKind() == CPackedItem::kGradient)
            gradientNamed[size_t(entry)] = true;
    }
    // The count is also held to the table size, which is the length of the mark arrays.
    for (int i = 0; i < m_patternCount && i < kTableSize; ++i) {
        if (!patternNamed[size_t(i)])
            AppendPackedItem(CPackedItem::kPattern, i);
    }
    for (int i = 0; i < m_gradientCount && i < kTableSize; ++i) {
        if (!gradientNamed[size_t(i)])
            AppendPackedItem(CPackedItem::kGradient, i);
    }
}
