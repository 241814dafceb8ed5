#include "kernel/Paint.h"

#include "kernel/DrawingTables.h"
#include "platform/Archive.h"
#include "platform/DibSection.h"

int AttributeArchiveVersion(const CArchive& ar)
{
    const DrawingTables* tables = DrawingTables::OfArchive(ar);
    return tables ? tables->m_archiveVersion : 2;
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
