#pragma once
// CCubicSketcher: the spline tool (41041). Each click places a point (a
// dragged click places one at the press and one at the release); the
// smooth curve runs through them. A double click ends it; ending on the
// first point closes it. Backspace takes the last point back; Escape does
// nothing; a right press cancels.

#include "tools/Sketcher.h"

#include <array>

class CCubicSketcher : public CSketcher {
public:
    static constexpr int kMaxIndex = 299;

    CCubicSketcher() = default;

    void Begin(CDC* dc, const LongPoint& start) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    SketchEvent ClassifyEvent() override;
    void Draw(CDC* dc) override;
    void AddPoint(const LongPoint& point) override;
    void Update(const LongPoint& point) override;

    // Index of the moving point.
    int m_n = 0;
    std::array<LongPoint, kMaxIndex + 1> m_points{};
    BYTE m_deleteLast = 0;

private:
    // The feedback's Bezier points, kept here so that drawing allocates
    // nothing.
    std::array<POINT, 3 * kMaxIndex + 1> m_path{};
};
