/*
 * Keeps a pattern bitmap or a gradient behind one untyped pointer, with a kind that tells how to
 * cast it and a flag that tells whether to delete it. The object is either the item's own, as
 * after an archive read, or an entry borrowed from the document's tables through SetTableEntry.
 * The three fields must agree, because a wrong kind would cast or delete the object as the wrong
 * type. SetOwned and SetKind therefore empty the item before they store anything.
 */
#include "kernel/PackedItem.h"

#include "kernel/DrawingTables.h"
#include "kernel/GradientPack.h"
#include "kernel/PackedDIB.h"
#include "platform/Archive.h"

#include <array>
#include <functional>
#include <memory>
#include <utility>

CPackedItem::CPackedItem() : m_bOwned(false), m_kind(kNone), m_pObject(nullptr) {}

CPackedItem::~CPackedItem()
{
    Empty();
}

// The source is left without kind, object or ownership, so only one of the two items deletes the
// object.
CPackedItem::CPackedItem(CPackedItem&& other) noexcept
    : m_bOwned(std::exchange(other.m_bOwned, false)), m_kind(std::exchange(other.m_kind, kNone)),
      m_pObject(std::exchange(other.m_pObject, nullptr))
{
}

CPackedItem& CPackedItem::operator=(CPackedItem&& other) noexcept
{
    // Without this test a self-move would delete the object before taking it over.
    if (this != &other) {
        Empty();
        m_bOwned = std::exchange(other.m_bOwned, false);
        m_kind = std::exchange(other.m_kind, kNone);
        m_pObject = std::exchange(other.m_pObject, nullptr);
    }
    return *this;
}

void CPackedItem::Empty()
{
    // A borrowed entry is part of the document's arrays, so it is only let go.
    if (m_bOwned) {
        // Reading builds a gradient for every kind but a pattern.
        if (m_kind == kPattern)
            delete static_cast<CPackedDIB*>(m_pObject);
        else
            delete static_cast<CGradientPack*>(m_pObject);
    }
    m_pObject = nullptr;
    m_kind = kNone;
    m_bOwned = false;
}

void CPackedItem::SetOwned(CPackedDIB* pattern)
{
    Empty();
    m_kind = kPattern;
    m_pObject = pattern;
    m_bOwned = true;
}

void CPackedItem::SetOwned(CGradientPack* gradient)
{
    Empty();
    m_kind = kGradient;
    m_pObject = gradient;
    m_bOwned = true;
}

void CPackedItem::SetOwned(std::int32_t kind, CGradientPack* gradient)
{
    Empty();
    // Storing kPattern with a gradient would make Empty delete it as a bitmap, so that value
    // becomes kGradient. Other kinds are kept, even ones without a meaning here, and are written
    // back unchanged.
    m_kind = kind == kPattern ? kGradient : kind;
    m_pObject = gradient;
    m_bOwned = true;
}

void CPackedItem::SetKind(std::int32_t kind)
{
    Empty();
    m_kind = kind;
}

const CGradientPack* CPackedItem::StoredGradient() const
{
    // This answers for every kind but a pattern, while GetGradient answers for kGradient alone;
    // the archive writer needs the wider form.
    return m_kind == kPattern ? nullptr : static_cast<const CGradientPack*>(m_pObject);
}

CPackedDIB* CPackedItem::GetPattern() const
{
    return m_kind == kPattern ? static_cast<CPackedDIB*>(m_pObject) : nullptr;
}

CGradientPack* CPackedItem::GetGradient() const
{
    return m_kind == kGradient ? static_cast<CGradientPack*>(m_pObject) : nullptr;
}

HGDIOBJ CPackedItem::CreateBitmap(int opacity) const
{
    if (CPackedDIB* pattern = GetPattern())
        return pattern->CreateDDB();
    if (const CGradientPack* gradient = GetGradient())
        return gradient->CreateBitmap(opacity);
    return {};
}

namespace {

// The index of an element of a fixed table, or -1 when the pointer is not one.
template <class T, size_t N>
int IndexIn(const std::array<T, N>& table, const void* object)
{
    const auto* p = static_cast<const T*>(object);
    // The pointer may belong to no table, and std::less orders unrelated pointers where a plain <
    // promises no result. The subtraction runs only once the pointer is known to lie inside.
    const std::less<const T*> before;
    if (before(p, table.data()) || !before(p, table.data() + N))
        return -1;
    return int(p - table.data());
}

} // namespace

int CPackedItem::GetTableIndex(const DrawingTables* doc) const
{
    if (!doc || !m_pObject)
        return -1;
    if (m_kind == kPattern)
        return IndexIn(doc->m_patterns, m_pObject);
    if (m_kind == kGradient)
        return IndexIn(doc->m_gradients, m_pObject);
    return -1;
}

bool CPackedItem::SetTableEntry(DrawingTables* doc, int index)
{
    // Deletes an owned object yet keeps the kind, which is passed by value before Empty resets it.
    // The kind must be set beforehand, since it selects the table; one that is neither pattern nor
    // gradient ends in false.
    if (m_bOwned)
        SetKind(m_kind);
    m_pObject = nullptr;
    if (!doc || index < 0 || index >= DrawingTables::kTableSize)
        return false;
    if (m_kind == kPattern)
        m_pObject = &doc->m_patterns[index];
    else if (m_kind == kGradient)
        m_pObject = &doc->m_gradients[index];
    return m_pObject != nullptr;
}

CArchive& operator<<(CArchive& ar, const CPackedItem& item)
{
    ar << item.GetKind();
    if (item.GetKind() == CPackedItem::kPattern) {
        // A missing object is written as an empty one, because the reader expects a body after
        // every kind.
        if (const CPackedDIB* pattern = item.GetPattern())
            ar << *pattern;
        else
            ar << CPackedDIB();
    } else {
        if (const CGradientPack* gradient = item.StoredGradient())
            ar << *gradient;
        else
            ar << CGradientPack();
    }
    return ar;
}

CArchive& operator>>(CArchive& ar, CPackedItem& item)
{
    // Emptying first means that a read that throws leaves an empty item.
    item.Empty();
    std::int32_t kind = 0;
    ar >> kind;
    if (kind == CPackedItem::kPattern) {
        // The unique_ptr holds the object until its data is complete, so an exception while
        // reading frees it.
        auto pattern = std::make_unique<CPackedDIB>();
        ar >> *pattern;
        item.SetOwned(pattern.release());
    } else {
        auto gradient = std::make_unique<CGradientPack>();
        ar >> *gradient;
        item.SetOwned(kind, gradient.release());
    }
    return ar;
}
