/*
 * Copies, frees, stores and loads the value of a paint according to its kind. For kPaintBitmap the
 * value is a handle to a bitmap and needs real work; for other kinds it is a plain number.
 * StorePaintValue does not write the kind, so a reader must know it before calling LoadPaintValue.
 */
#include "model/Paint.h"

#include "document/VersionDoc.h"
#include "platform/Archive.h"
#include "platform/DibSection.h"

int AttributeArchiveVersion(const CArchive& ar)
{
    if (const auto* doc = dynamic_cast<const CVersionDoc*>(ar.m_pDocument))
        return doc->m_archiveVersion;
    // Used when the archive has no document, or one that is not a CVersionDoc.
    return 2;
}

std::int32_t DuplicatePaintValue(BYTE kind, std::int32_t value)
{
    if (kind != kPaintBitmap)
        return value;
    return std::int32_t(CopyDibSection(DibHandle(value)));
}

void FreePaintValue(BYTE kind, std::int32_t value)
{
    if (kind == kPaintBitmap)
        BitmapTable::Delete(DibHandle(value));
}

StoredPaint StoredPaintOf(BYTE kind, std::int32_t value)
{
    // A handle without a bitmap is turned into an empty paint, kind and value together.
    if (kind == kPaintBitmap && !BitmapTable::Find(DibHandle(value)))
        return {kPaintNone, 0};
    return {kind, value};
}

void StorePaintValue(CArchive& ar, const StoredPaint& paint)
{
    if (paint.kind == kPaintBitmap)
        WriteDibSection(ar, DibHandle(paint.value));
    else
        ar << paint.value;
}

std::int32_t LoadPaintValue(CArchive& ar, BYTE kind)
{
    if (kind == kPaintBitmap) {
        DibHandle handle = kNoDib;
        ReadDibSection(ar, handle);
        return std::int32_t(handle);
    }
    std::int32_t value = 0;
    ar >> value;
    return value;
}
