#include "kernel/Paint.h"

#include "document/VersionDoc.h"
#include "platform/Archive.h"
#include "platform/DibSection.h"

#include <typeinfo>

int AttributeArchiveVersion(const CArchive& ar)
{
    const CDocument* doc = ar.m_pDocument;
    if (!doc)
        return 2;
    // Asked for every pen and fill of a drawing read or written, always of
    // the same document: whether its class is a versioned document is
    // decided once per class, as a cast through the hierarchy costs more
    // than reading the attributes themselves.
    thread_local const std::type_info* lastClass = nullptr;
    thread_local bool lastIsVersioned = false;
    const std::type_info& cls = typeid(*doc);
    if (&cls != lastClass) {
        lastIsVersioned = dynamic_cast<const CVersionDoc*>(doc) != nullptr;
        lastClass = &cls;
    }
    return lastIsVersioned ? static_cast<const CVersionDoc*>(doc)->m_archiveVersion : 2;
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
