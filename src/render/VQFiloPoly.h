#pragma once
// The collector of a wide arc's band: two side polylines in device pixels,
// the inner side and the outer one, drawn as one filled figure (the first
// side forward, the second backward), or in line mode as the first side
// alone with the DC's pen. Points that continue a straight run replace the
// run's last point, and a side is drawn and restarted once it passes 4096
// points, so that one polygon stays small.

#include "platform/Win32.h"

#include <cstddef>
#include <vector>

class CDrawContext;

class CVQFiloPoly {
public:
    // More points than this on either side draw the band and start again.
    static constexpr std::size_t kFlushPoints = 4096;

    explicit CVQFiloPoly(bool lineMode);
    virtual ~CVQFiloPoly();
    CVQFiloPoly(const CVQFiloPoly&) = delete;
    CVQFiloPoly& operator=(const CVQFiloPoly&) = delete;

    virtual void Draw(CDrawContext& ctx);
    virtual void Reset();
    virtual void AddFirstSidePoint(POINT p, CDrawContext& ctx);
    virtual void AddSecondSidePoint(POINT p, CDrawContext& ctx);
    // Added to every point when drawing.
    virtual void SetOffset(POINT offset);
    virtual void FlushIfFull(CDrawContext& ctx);

    const std::vector<POINT>& FirstSide() const { return m_first; }
    const std::vector<POINT>& SecondSide() const { return m_second; }

private:
    void addPoint(std::vector<POINT>& side, POINT& last, POINT p, CDrawContext& ctx);

    POINT m_lastFirst{};
    POINT m_lastSecond{};
    POINT m_offset{};
    bool m_lineMode;
    std::vector<POINT> m_first;
    std::vector<POINT> m_second;
};
