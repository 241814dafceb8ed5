/*
 * Collects handle squares in two planes, plain and locked, and inverts them on the context one
 * plane at a time. Draw leaves the planes as they were, Flush draws and then empties them, and
 * FlushAround handles just the squares that reach a rectangle.
 */
#include "render/HandleSquares.h"

#include "platform/Brush.h"
#include "platform/DC.h"
#include "render/GDI.h"

CHandleSquares::CHandleSquares(const RECT& clipBox)
{
    m_plain.Reset(clipBox, kSize);
    m_locked.Reset(clipBox, kSize);
}

void CHandleSquares::Merge(const CHandleSquares& other)
{
    m_plain.Merge(other.m_plain);
    m_locked.Merge(other.m_locked);
}

void CHandleSquares::Flush(CDC& dc)
{
    Draw(dc);
    for (CInvertSquares* squares : {&m_plain, &m_locked})
        if (squares->Pending())
            squares->Clear();
}

void CHandleSquares::FlushAround(CDC& dc, const RECT& rect)
{
    for (const bool locked : {false, true}) {
        CInvertSquares& squares = locked ? m_locked : m_plain;
        if (!squares.PendingWithin(rect))
            continue;
        // The colours tint the two-colour brush, where white inverts a pixel and black leaves it.
        // White on white therefore inverts the whole square, and black text gives the checkered
        // one.
        CGDIBackColor back(&dc, RGB(255, 255, 255));
        CGDITextColor text(&dc, locked ? RGB(0, 0, 0) : RGB(255, 255, 255));
        CGDIObject<CBrush> halftone(&dc, CDC::GetHalftoneBrush());
        squares.FlushWithin(dc, rect);
    }
}

void CHandleSquares::Draw(CDC& dc) const
{
    for (const bool locked : {false, true}) {
        const CInvertSquares& squares = locked ? m_locked : m_plain;
        if (!squares.Pending())
            continue;
        CGDIBackColor back(&dc, RGB(255, 255, 255));
        CGDITextColor text(&dc, locked ? RGB(0, 0, 0) : RGB(255, 255, 255));
        CGDIObject<CBrush> halftone(&dc, CDC::GetHalftoneBrush());
        PatInvertSquares(dc, squares);
    }
}
