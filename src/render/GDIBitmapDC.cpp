/*
 * Selects a bitmap into a new memory context and reselects the earlier one before CDC's destructor
 * runs.
 */
#include "render/GDIBitmapDC.h"

#include "platform/Bitmap.h"

CGDIBitmapDC::CGDIBitmapDC(CDC* compatibleWith, CBitmap* bitmap)
{
    CreateCompatibleDC(compatibleWith);
    if (bitmap)
        m_oldBitmap = SelectObject(bitmap);
}

CGDIBitmapDC::~CGDIBitmapDC()
{
    if (m_oldBitmap)
        SelectGdiObject(m_oldBitmap);
}
