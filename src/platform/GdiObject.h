#pragma once
// The base of the GDI drawing objects (pens, brushes, bitmaps, regions,
// palettes): one handle, empty until a Create call succeeds. Selecting an
// object into a device context shares its handle, so the object may be
// deleted or destroyed while still selected without harm.

#include "platform/Gdi.h"

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    const HGDIOBJ& GetSafeHandle() const { return m_hObject; }
    bool HasHandle() const { return m_hObject != nullptr; }

    // Releases the handle; false when there was none or it is a stock object.
    BOOL DeleteObject();
    BOOL Attach(HGDIOBJ handle);
    HGDIOBJ Detach();

    // A shared stock object (WHITE_BRUSH, BLACK_PEN, NULL_BRUSH ...), or an
    // empty handle for an unknown id.
    static HGDIOBJ GetStockObject(int id);

protected:
    HGDIOBJ m_hObject;
};
