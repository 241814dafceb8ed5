#pragma once
// The collector of a wide arc's band: two side polylines in device pixels,
// the inner side and the outer one, drawn as one filled figure (the first
// side forward, the second backward), or in line mode as the first side
// alone with the DC's pen. Points that continue a straight run replace the
// run's last point, and a side is drawn and restarted once it passes 4096
// points, so that one polygon stays small. Given the box that can be
// painted, a piece whose points all lie off it is not drawn: a band of
// thousands of dashes at a high zoom costs what the picture shows.

#include "platform/Win32.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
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
    // The box (in the points' coordinates with the offset added) outside
    // which nothing shows: a piece whose points all lie off it is left out,
    // with the pen's position moved where its lines would have ended.
    void SetVisibleBox(const RECT& box);
    // Whether every one of the points lies off the visible box (false with
    // no box given): a piece made of them would be left out.
    bool AllOffTheBox(std::initializer_list<POINT> points) const;
    // Whether every point within these bounds (inclusive, in the points'
    // coordinates) lies off one side of the visible box (false with no box
    // given): pieces made only of such points would all be left out.
    bool BoundsOffTheBox(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) const;
    // What drawing a piece made only of its two ends, both off the box,
    // leaves behind: nothing, and the pen moved to the first side's first
    // point in line mode. Called with the collector empty.
    void SkipPiece(POINT firstSideStart, CDrawContext& ctx);
    bool Empty() const { return m_first.empty() && m_second.empty(); }
    virtual void FlushIfFull(CDrawContext& ctx);

    const std::vector<POINT>& FirstSide() const { return m_first; }

private:
    void addPoint(std::vector<POINT>& side, POINT& last, POINT p, CDrawContext& ctx);
    void include(POINT p);
    bool offTheBox() const;

    POINT m_lastFirst{};
    POINT m_lastSecond{};
    POINT m_offset{};
    bool m_lineMode;
    std::vector<POINT> m_first;
    std::vector<POINT> m_second;
    // The visible box and the bounds of every point the sides received
    // since the last reset.
    bool m_hasBox = false;
    std::int64_t m_boxLeft = 0, m_boxTop = 0, m_boxRight = 0, m_boxBottom = 0;
    bool m_anyPoint = false;
    std::int64_t m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
};
