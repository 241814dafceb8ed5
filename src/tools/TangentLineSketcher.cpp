/*
 * Draws the common tangent of two circles from one click on each. ClassifyEvent tests the second
 * click and stores the shape it hits in m_pSecondCircle before it reports Complete. Complete then
 * passes both circles and both clicks to TangentOfCircles, which does the geometry without
 * touching the sketcher's state. The clicks matter only for the side of the centre line they lie
 * on, which chooses among the four possible tangents.
 */
#include "tools/TangentLineSketcher.h"

#include "ids/StringIds.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/VQLineShape.h"
#include "platform/MessageBox.h"
#include "tools/ToolMistakes.h"
#include "tools/ToolViewServices.h"

#include <cmath>
#include <cstdlib>

bool CTangentLineSketcher::TangentOfCircles(const LongPoint& c1, Fixed r1, const LongPoint& c2, Fixed r2,
                                            const LongPoint& p1, const LongPoint& p2, LongPoint& t1,
                                            LongPoint& t2)
{
    const Fixed d = FixedVectorLength(c1 - c2);
    // The radii are widened to 64 bits first, so neither the difference nor the sum below can
    // overflow.
    const std::int64_t difference = std::llabs(std::int64_t(r1) - r2);
    // Concentric circles have no tangent: the line between the centres,
    // which names the sides below, does not exist.
    if (d == 0 || d < difference)
        return false;
    const bool firstLarger = r1 >= r2;
    // The base direction o runs from the smaller circle's centre to the larger one's; with equal
    // radii it runs from the second to the first.
    const Fixed o = DirectionToFixedAngle(firstLarger ? c1 - c2 : c2 - c1);
    // Which side of the line between the centres each click lies on.
    const bool f1 = NormalizeFixedAngle(WrapSub(DirectionToFixedAngle(p1 - c1), o))
                    >= kAngle180;
    const bool f2 = NormalizeFixedAngle(WrapSub(DirectionToFixedAngle(p2 - c2), o))
                    >= kAngle180;
    std::int64_t x = difference;
    if (f1 != f2) {
        x = std::int64_t(r1) + r2;
        if (d < x)
            return false;   // overlapping circles have no crossing tangent
    }
    // The tests above leave x at most d, so it fits an int and the ratio stays within 0 to 1,
    // where asin is defined.
    const double ratio = MulDiv(int(x), 0x10000, d) / 65536.0;
    const Fixed b = RoundHalfAway(std::asin(ratio) * kDegreesPerRadian * 65536.0);

    Fixed a1;
    Fixed a2;
    // Both radii to an outer tangent point the same way, so one angle serves both circles. With
    // radii 5 and 2 and centres 6 apart, the ratio is 3/6, b is 30 degrees and the radii stand 120
    // degrees from o, on the side of the clicks.
    if (f1 == f2) {
        a1 = f1 ? WrapAdd(o, -(kAngle90 + b)) : WrapAdd(o, kAngle90 + b);
        a2 = a1;
    } else if (f1) {
        // The radii to a crossing tangent point opposite ways, so a1 and a2 differ by 180 degrees
        // in each of these cases. Which of the two gets 90 + b depends on whether o points towards
        // or away from the first circle.
        a1 = firstLarger ? WrapAdd(o, -kAngle90 - b) : WrapAdd(o, -kAngle90 + b);
        a2 = firstLarger ? WrapAdd(o, kAngle90 - b) : WrapAdd(o, kAngle90 + b);
    } else {
        a1 = firstLarger ? WrapAdd(o, kAngle90 + b) : WrapAdd(o, kAngle90 - b);
        a2 = firstLarger ? WrapAdd(o, -kAngle90 + b) : WrapAdd(o, -kAngle90 - b);
    }
    // The point at angle 0 on each circle is turned about the centre to the tangent point.
    t1 = RotatePointAbout(LongPoint{WrapAdd(c1.x, r1), c1.y}, a1, c1);
    t2 = RotatePointAbout(LongPoint{WrapAdd(c2.x, r2), c2.y}, a2, c2);
    return true;
}

void CTangentLineSketcher::CountMistake(UINT messageId)
{
    if (m_pMistakes)
        m_pMistakes->CountMistake(messageId);
    else
        MessageBeep(MB_ICONERROR);
}

void CTangentLineSketcher::ResetMistakes()
{
    if (m_pMistakes)
        m_pMistakes->ResetMistakes();
}

void CTangentLineSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    // The first click is kept because Complete needs it to tell the side on the first circle.
    m_firstClick = start;
    m_pView->SetCursorHint(kHintSecondCircleOrArc);
}

SketchEvent CTangentLineSketcher::ClassifyEvent()
{
    switch (m_msg.message) {
    case WM_LBUTTONDOWN: {
        CSolvaneDoc* doc = m_pView->GetDocument();
        CLayer* layer = doc ? doc->GetActiveLayer() : nullptr;
        const POINT origin = m_pView->GetScrollOrigin(true);
        const POINT page{m_msg.pt.x + origin.x, m_msg.pt.y + origin.y};
        CVQShape* shape = layer ? layer->FindShapeAt(page, m_pView->GetMapper(), true, true, nullptr) : nullptr;
        if (!shape || !shape->IsRadial()) {
            CountMistake(kMsgClickCircleOrArc);
            return SketchEvent::Ignore;
        }
        // No second circle can be had from the first one, so this click ends the tool instead of
        // counting as a mistake.
        if (shape == m_pFirstCircle) {
            AfxMessageBox(kNoTangentMessage);
            ResetMistakes();
            return SketchEvent::Cancel;
        }
        // Complete uses the x radius alone, so a shape with unequal radii is turned away here.
        const LongPoint radii = shape->GetRadii();
        if (radii.x != radii.y) {
            CountMistake(kMsgClickCircleOrArc);
            return SketchEvent::Ignore;
        }
        m_pSecondCircle = shape;
        ResetMistakes();
        return SketchEvent::Complete;
    }
    // There is no rubber band to move, and the release of the press that started the tool must not
    // end it.
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        return SketchEvent::Ignore;
    default:
        return CSketcher::ClassifyEvent();
    }
}

void CTangentLineSketcher::Cancel(CDC* dc, const LongPoint& point)
{
    CSketcher::Cancel(dc, point);
    m_pView->SetCursorHint(kHintFirstCircleOrArc);
}

bool CTangentLineSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    m_pView->SetCursorHint(kHintSecondCircleOrArc);
    if (!m_pFirstCircle || !m_pSecondCircle)
        return false;
    LongPoint t1;
    LongPoint t2;
    if (!TangentOfCircles(m_pFirstCircle->GetRadialCenter(), m_pFirstCircle->GetRadii().x,
                          m_pSecondCircle->GetRadialCenter(), m_pSecondCircle->GetRadii().x, m_firstClick, point, t1,
                          t2)) {
        AfxMessageBox(kNoTangentMessage);
        return false;
    }
    // Circles that just touch can give the same point twice. Radii 5 and 2 with centres 3 apart
    // have b at 90 degrees, and both ends fall on the point of contact.
    if (t1 == t2)
        return false;
    PushCreationUndo();
    AddCreatedShape(new CVQLineShape(t1, t2, 0));
    return true;
}
