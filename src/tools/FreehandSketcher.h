#pragma once
// CFreehandSketcher: the freehand tools (41038 an open line, 41039 a closed
// shape). Every move while the button is held adds a point, up to 32,000;
// the release ends the figure. With Alt held the end stays a straight
// segment from the last point; with Shift held, moving back along the path
// takes it back point by point. Escape does nothing; a right press cancels.
//
// Long paths stay cheap: each step erases and draws only the segment that
// changes, and the whole path only when the view scrolls under it.

#include "tools/Sketcher.h"

#include <array>

class CFreehandSketcher : public CSketcher {
public:
    static constexpr int kMaxIndex = 32000;

    explicit CFreehandSketcher(bool closed) : m_closed(closed ? 1 : 0) {}

    void Begin(CDC* dc, const LongPoint& start) override;
    void Cancel(CDC* dc, const LongPoint& point) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    SketchEvent ClassifyEvent() override;
    // The whole path at first and after a scroll; else only the segment
    // that changed.
    void Draw(CDC* dc) override;
    // Before a step: the last segment when it is about to move, nothing
    // when a point is about to be added, the whole path when the view is
    // about to scroll (or the loop ends or scrolls on its own).
    void Erase(CDC* dc) override;
    void AddPoint(const LongPoint& point) override;
    void Update(const LongPoint& point) override;

    int m_n = 0;
    std::array<LongPoint, kMaxIndex + 1> m_points{};
    BYTE m_closed;
    BYTE m_shiftMode = 0;
    BYTE m_backStep = 0;
    LongPoint m_removed{0, 0};

private:
    void LeaveShiftMode();
    void DrawWhole(CDC* dc);
    void DrawIncrement(CDC* dc);
    void Segment(CDC* dc, const LongPoint& from, const LongPoint& to);

    SketchEvent m_event = SketchEvent::Ignore;   // what the step being taken is
    bool m_wholeErased = true;                    // the path is off the picture
    POINT m_drawnOrigin{0, 0};                    // the scroll origin it was drawn at
};
