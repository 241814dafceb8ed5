#pragma once
// A device-dependent bitmap: monochrome (one bit per pixel, a set bit white)
// or 32-bit colour. It is the target of a memory device context and the
// source of blits and pattern brushes.

#include "platform/GdiObject.h"

class CDC;
class QImage;

class CBitmap : public CGdiObject {
public:
    // bitsPerPixel 1 makes a monochrome bitmap, anything else 32-bit colour;
    // bits, when given, are rows as SetBitmapBits takes them.
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    // A colour bitmap (black) for drawing off screen, whatever the DC.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // The bitmap resource with that id (res/bitmaps/<id>.png).
    BOOL LoadBitmap(UINT id);
    // A colour bitmap holding a copy of the image.
    BOOL CreateFromImage(const QImage& image);

    // Rows padded to whole 16-bit words, top row first, as GDI's
    // device-dependent bitmaps: monochrome rows hold one bit per pixel,
    // most significant bit leftmost; colour rows 4 bytes per pixel (B, G, R, x).
    // Return the bytes copied; 0 without a bitmap.
    DWORD SetBitmapBits(DWORD count, const void* bits);
    DWORD GetBitmapBits(DWORD count, void* bits) const;

    int GetBitmap(BITMAP* out) const;
    SIZE GetSize() const;
    QImage ToImage() const;
};
