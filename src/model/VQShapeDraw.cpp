// The shape base's drawing through the drawing context: handles and the end
// marks' share of the painted area (the fill shape's fill: VQFillShape.cpp).

#include "model/VQShape.h"

#include "platform/DC.h"
#include "platform/Rgn.h"
#include "render/DrawContext.h"
#include "render/EndMarks.h"
#include "render/Mapper.h"

#include <cstdint>

void CVQShape::DrawHandles(CDrawContext& dc) const
{
    const int n = GetNumHandles();
    for (int i = 0; i < n; ++i)
        dc.DrawHandle(GetHandle(i), m_locked != 0);
}

void CVQShape::InflateForEndMarks(LongRect& rect) const
{
    auto grow = [&](int style, const LongPoint& p) {
        if (style == 0)
            return;
        const EndMarkEntry& entry = EndMarkEntries()[size_t(FindEndmarkEntry(std::int16_t(style), m_pen.m_widthCode & 0x1F))];
        const Fixed h = IntToFixed(entry.length);
        rect.UnionRect({WrapSub(p.x, h), WrapSub(p.y, h), WrapAdd(WrapAdd(p.x, h), kFixedOne), WrapAdd(WrapAdd(p.y, h), kFixedOne)});
    };
    if (GetNumShapePoints() == 0)
        return;
    grow(m_pen.StartMark(), GetFirstShapePoint());
    grow(m_pen.EndMark(), GetLastShapePoint());
}
