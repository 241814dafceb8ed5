#pragma once
// A memory device context with a bitmap selected into it for off-screen work;
// the bitmap that was there before is selected back when it goes.

#include "platform/DC.h"

class CBitmap;

class CGDIBitmapDC : public CDC {
public:
    // compatibleWith and bitmap may both be null: the context then holds its
    // own initial one-pixel bitmap.
    CGDIBitmapDC(CDC* compatibleWith, CBitmap* bitmap);
    ~CGDIBitmapDC() override;

private:
    HGDIOBJ m_oldBitmap;
};
