#pragma once
// CBezierSketcher: the Bezier curve tool (41040). Each anchor is placed by
// a press and its handle dragged out before the release; the curve runs
// smoothly through the anchors. A double click ends the curve (its
// position is not part of it); a right press cancels; Escape does nothing.
// Backspace takes the last anchor back, and so does moving back onto the
// previous anchor with Shift held.

#include "tools/Sketcher.h"

#include <array>

class CBezierSketcher : public CSketcher {
public:
    static constexpr int kMaxIndex = 300;

    CBezierSketcher() = default;

    void Begin(CDC* dc, const LongPoint& start) override;
    void Cancel(CDC* dc, const LongPoint& point) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    SketchEvent ClassifyEvent() override;
    void Draw(CDC* dc) override;
    void AddPoint(const LongPoint& point) override;
    void Update(const LongPoint& point) override;

    // Anchors at even indices, each followed by its handle; n is the index
    // of the last handle.
    int m_n = 0;
    std::array<LongPoint, kMaxIndex + 1> m_points{};
    BYTE m_buttonDown = 0;
    BYTE m_shiftMode = 0;
    BYTE m_deleteLast = 0;

private:
    void LeaveShiftMode();
};
