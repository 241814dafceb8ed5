#pragma once
// 32-bit top-down bitmaps made from pixel rows: the drag picture of a
// library item and a picture dropped on a drawing are handed over in this
// form.

#include "platform/Dib.h"

namespace Gdiplus {
class Bitmap;
}

// A 32-bit BI_RGB bitmap with top-down rows (negative height) holding the
// rows (width x 4 bytes each, stride bytes apart), or zeroed when rows is
// null. Empty for a size that is not positive or too large to hold.
Dib CreateArgbDibSection(int width, int height, const void* rows = nullptr, int stride = 0);
// The bitmap's 32-bit ARGB pixels as such a bitmap, its rows taken from the
// last to the first.
Dib BitmapToArgbDibSection(const Gdiplus::Bitmap& bitmap);
