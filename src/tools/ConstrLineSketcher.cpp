#include "tools/ConstrLineSketcher.h"

#include "platform/KeyState.h"
#include "tools/ToolViewServices.h"

LongPoint CConstrLineSketcher::ConstrainToStep(const LongPoint& start, const LongPoint& end, int angleStep)
{
    const int s = angleStep;
    if (s <= 0)
        return end;
    // Whole degrees, then the step: the extra degree moves the change to
    // the next step one degree before the true middle for the even steps.
    const int d = int((std::int64_t(VectorToFixedAngle(end - start)) + kFixedHalf) >> 16);
    const int k = ((s / 2) + d + 1) / s * s % 360;
    LongPoint out = end;
    if (k % 45 != 0) {
        const Fixed angle = IntToFixed(k);
        const double t = FixedSin(angle) / FixedCos(angle);
        out.y = RoundHalfAway(double(start.y) + (double(end.x) - double(start.x)) * t);
        return out;
    }
    if (k % 180 == 0)
        out.y = start.y;
    else if (k % 90 == 0)
        out.x = start.x;
    return ConstrainTo45Degrees(out, start);
}

void CConstrLineSketcher::Update(const LongPoint& point)
{
    m_end = point;
    if (!KeyState().IsDown(VK_SHIFT))
        m_end = ConstrainToStep(m_start, m_end, m_angleStep);
    SnapLengthWhileAlt();
    ShowLineSize();
}

bool CConstrLineSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    return CreateLine(m_angleStep);
}
