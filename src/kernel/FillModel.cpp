/*
 * Keeps a fill's kind and value in step with the ownership of its bitmap. A copy duplicates the
 * value, a move takes it and empties the source, and whatever replaces the paint first frees the
 * old one. The archive operators write and read the same fields in the same order.
 */
#include "kernel/FillModel.h"

#include "platform/Archive.h"

FillModel::FillModel() : m_kind(kPaintNone), m_value(0), m_opacity(kOpaque) {}

FillModel::FillModel(const FillModel& other)
    : m_kind(other.m_kind), m_value(DuplicatePaintValue(other.m_kind, other.m_value)), m_opacity(other.m_opacity)
{
}

FillModel::FillModel(FillModel&& other) noexcept
    : m_kind(other.m_kind), m_value(other.m_value), m_opacity(other.m_opacity)
{
    // Two fills must not free one bitmap. Other kinds hold plain numbers, so such a source stays
    // as it was.
    if (other.m_kind == kPaintBitmap) {
        other.m_kind = kPaintNone;
        other.m_value = 0;
    }
}

FillModel& FillModel::operator=(const FillModel& other)
{
    CopyMasked(other, kMaskPaint | kMaskOpacity);
    return *this;
}

FillModel& FillModel::operator=(FillModel&& other) noexcept
{
    // Moving a fill onto itself would free the bitmap and then keep its dead handle.
    if (this != &other) {
        DeletePattern();
        m_kind = other.m_kind;
        m_value = other.m_value;
        m_opacity = other.m_opacity;
        if (other.m_kind == kPaintBitmap) {
            other.m_kind = kPaintNone;
            other.m_value = 0;
        }
    }
    return *this;
}

FillModel::~FillModel()
{
    DeletePattern();
}

void FillModel::CopyMasked(const FillModel& other, BYTE mask)
{
    if (this == &other)
        return;
    if (mask & kMaskPaint) {
        // Duplicate first: should it fail, this fill is left as it was.
        const std::int32_t value = DuplicatePaintValue(other.m_kind, other.m_value);
        DeletePattern();
        m_kind = other.m_kind;
        m_value = value;
    }
    if (mask & kMaskOpacity)
        m_opacity = other.m_opacity;
}

void FillModel::DeletePattern()
{
    FreePaintValue(m_kind, m_value);
}

void FillModel::SetOwnBitmap(DibHandle bitmap)
{
    // Frees by the old kind and value, so it must come before they are overwritten. The opacity is
    // kept.
    DeletePattern();
    m_kind = kPaintBitmap;
    m_value = std::int32_t(bitmap);
}

CArchive& operator<<(CArchive& ar, const FillModel& fill)
{
    const StoredPaint paint = StoredPaintOf(fill.m_kind, fill.m_value);
    // The kind goes first because the reader needs it to know what form the value takes.
    ar << paint.kind;
    StorePaintValue(ar, paint);
    if (ArchiveHasOpacity(ar))
        ar << fill.m_opacity;
    return ar;
}

CArchive& operator>>(CArchive& ar, FillModel& fill)
{
    BYTE kind = 0;
    ar >> kind;
    std::int32_t value = LoadPaintValue(ar, kind);
    std::int32_t opacity = kOpaque;
    // Until the fill takes it, a loaded bitmap has no owner, so a failed read must free it here.
    try {
        if (ArchiveHasOpacity(ar))
            ar >> opacity;
    } catch (...) {
        FreePaintValue(kind, value);
        throw;
    }
    if (AttributeArchiveVersion(ar) < 2 && kind == kPaintPattern && value > FillModel::kLastVersion1Pattern) {
        // Such a number names no pattern and is no bitmap handle either.
        kind = kPaintNone;
        value = 0;
    }
    // All reading is done by now, so an exception above leaves the fill as it was.
    fill.DeletePattern();
    fill.m_kind = kind;
    fill.m_value = value;
    fill.m_opacity = opacity;
    return ar;
}
