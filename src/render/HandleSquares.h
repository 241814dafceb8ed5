#pragma once
// The handle squares of a paint, gathered rather than blitted one by one:
// a handle inverts its 5 x 5 square (checkered when locked), so two handles
// on one pixel give it back, and only which squares are drawn an odd number
// of times counts. Handles go in as bits at their points, one plane for
// plain and one for locked squares, and come out in one pass over the
// paint's clip box with the pixels of one blit per handle. A paint of a
// whole drawing's selection costs what the window holds.
//
// Anything else drawn meanwhile (a control polygon, a dotted frame) must come
// after the squares before it: the squares gathered under it are flushed
// first (FlushAround), the rest stay gathered.

#include "platform/InvertSquares.h"
#include "platform/Win32.h"
#include "render/DocMapperPoints.h"

class CDC;

class CHandleSquares {
public:
    // For squares seen within the clip box (logical coordinates).
    explicit CHandleSquares(const RECT& clipBox);

    void Toggle(POINT centre, bool locked)
    {
        (locked ? m_locked : m_plain).Toggle(centre.x - kHalf, centre.y - kHalf);
    }
    // Handles at drawing points, mapped with a view's scale (MapWith) to
    // the pixels its mapper gives them: without the call per point.
    void MapWith(const DocDeviceScale& scale)
    {
        m_scale = scale;
        m_maps = true;
    }
    bool Maps() const { return m_maps; }
    void Toggle(const LongPoint& centre, bool locked) { Toggle(m_scale.Point(centre), locked); }

    bool Pending() const { return m_plain.Pending() || m_locked.Pending(); }
    // Takes in what another batch over the same clip box gathered.
    void Merge(const CHandleSquares& other);
    // Draws what is gathered as that many handles draw, then forgets it.
    void Flush(CDC& dc);
    // The same for the squares gathered that cover a pixel of the rectangle
    // (logical), before something else is drawn there.
    void FlushAround(CDC& dc, const RECT& rect);
    // Draws what is gathered, keeping it: drawn again over the same
    // picture, the squares look the same (the picture under them is what
    // they invert, not what an earlier Draw left).
    void Draw(CDC& dc) const;

    static constexpr int kSize = 5;
    static constexpr int kHalf = 2;

private:
    CInvertSquares m_plain;
    CInvertSquares m_locked;
    DocDeviceScale m_scale;
    bool m_maps = false;
};
