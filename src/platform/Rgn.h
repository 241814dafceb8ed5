#pragma once
// A GDI region: a set of whole pixels, made from rectangles, polygons
// (alternate or winding fill) or a device context's path, and combined with
// the RGN_ operations. Hit tests, moves and fills cost by what they look at,
// whatever the region's extent; the questions about the whole region
// (GetRgnBox, IsEmpty, EqualRgn) are exact while its pixels are cheap to
// make, and for a far-reaching outline answer from the outline itself.

#include "platform/GdiObject.h"

class CDC;

class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT& r);
    BOOL CreateEllipticRgnIndirect(const RECT& r);
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    // The path that the device context's last BeginPath/EndPath closed, in
    // device coordinates; the DC's path is used up.
    BOOL CreateFromPath(CDC* dc);
    // Makes this an empty region when it has no handle, as GDI's
    // CreateRectRgn(0, 0, 0, 0) that callers make before combining into it.
    void SetRectRgn(int left, int top, int right, int bottom);
    void SetRectRgn(const RECT& r) { SetRectRgn(r.left, r.top, r.right, r.bottom); }

    // this := a (mode) b; RGN_COPY takes a alone. Needs a handle (any region).
    int CombineRgn(CRgn* a, CRgn* b, int mode);
    int CopyRgn(CRgn* source);
    // Returns the region's complexity as the outline tells it (a polygon
    // or path region is complex unless it is an upright rectangle or has no
    // area).
    int OffsetRgn(int dx, int dy);
    int OffsetRgn(POINT p) { return OffsetRgn(p.x, p.y); }
    int GetRgnBox(RECT* out) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    BOOL RectInRegion(const RECT& r) const;
    BOOL EqualRgn(CRgn* other) const;
    bool IsEmpty() const;
};
