#pragma once
// CTangentLineSketcher: the line tangent to two circles or circular arcs
// (tool 41015). The view picks the first circle with the press that starts
// the tool; the second click, on the second circle, ends it. There is no
// rubber band. Which tangent is drawn follows the two clicks: on the same
// side of the line between the centres an outer tangent, on opposite
// sides a crossing one.

#include "tools/Sketcher.h"

class CVQShape;
class IToolMistakes;

class CTangentLineSketcher : public CSketcher {
public:
    // mistakes (may be null: wrong clicks then only beep) is the view's
    // count of wrong clicks.
    explicit CTangentLineSketcher(CVQShape* firstCircle, IToolMistakes* mistakes = nullptr)
        : m_pFirstCircle(firstCircle), m_pMistakes(mistakes) {}

    void Begin(CDC* dc, const LongPoint& start) override;
    void Cancel(CDC* dc, const LongPoint& point) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    SketchEvent ClassifyEvent() override;

    // The tangent of the circles (c1, r1) and (c2, r2) chosen by a click p1
    // near the first and p2 near the second: its ends t1 on the first
    // circle and t2 on the second. False when there is none: one circle
    // inside the other, concentric circles, or a crossing tangent asked of
    // circles that overlap.
    static bool TangentOfCircles(const LongPoint& c1, Fixed r1, const LongPoint& c2, Fixed r2, const LongPoint& p1,
                                 const LongPoint& p2, LongPoint& t1, LongPoint& t2);

    CVQShape* m_pFirstCircle = nullptr;    // not owned
    CVQShape* m_pSecondCircle = nullptr;   // not owned
    LongPoint m_firstClick{0, 0};
    IToolMistakes* m_pMistakes = nullptr;

private:
    void CountMistake(UINT messageId);
    void ResetMistakes();
};
