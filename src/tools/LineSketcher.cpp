/*
 * Draws a straight line that follows the pointer and turns it into a line shape at the end. Begin
 * puts both ends on the pressed point, Update moves m_end through the snaps and shows the size,
 * and Draw and CreateLine read the two ends. While the ends coincide there is no line: nothing is
 * drawn and nothing is created.
 */
#include "tools/LineSketcher.h"

#include "document/SolvaneDoc.h"
#include "model/VQLineShape.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"

namespace {

// Size read-out label kinds.
constexpr int kLengthLabel = 1;   // "X = "
constexpr int kAngleLabel = -1;   // "A° = "

}  // namespace

void CLineSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    m_start = start;
    m_end = start;
}

void CLineSketcher::Draw(CDC* dc)
{
    if (m_start == m_end)
        return;
    const CMapper& mapper = m_pView->GetMapper();
    POINT a;
    POINT b;
    mapper.LPtoDPPoint(a, m_start);
    mapper.LPtoDPPoint(b, m_end);
    dc->MoveTo(a);
    dc->LineTo(b);
}

// The order matters: the angle snap first fixes the direction of m_end from m_start, then the
// length is rounded along that direction, and the read-out shows the snapped result.
void CLineSketcher::Update(const LongPoint& point)
{
    m_end = point;
    m_pView->GetDocument()->SnapToAngle(&m_end, &m_start, KeyState().IsDown(VK_SHIFT));
    SnapLengthWhileAlt();
    ShowLineSize();
}

SketchEvent CLineSketcher::ClassifyEvent()
{
    switch (m_msg.message) {
    case WM_KEYDOWN:
        // Keys other than Escape run an update, so pressing Shift or Alt takes effect without a
        // mouse move.
        return m_msg.wParam == VK_ESCAPE ? SketchEvent::Cancel : SketchEvent::Update;
    case WM_LBUTTONDOWN:
        return SketchEvent::Complete;
    case WM_LBUTTONUP:
        // A release at the start point is ignored in click mode, which leaves the line following
        // the pointer until the next press completes it.
        return m_start == m_end && m_pView->ClickStartsLines() ? SketchEvent::Ignore : SketchEvent::Complete;
    default:
        return CSketcher::ClassifyEvent();
    }
}

bool CLineSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    return CreateLine(0);
}

void CLineSketcher::ShowLineSize()
{
    const LongPoint v = m_end - m_start;
    m_pView->SetSizeField(0, kLengthLabel, FixedVectorLength(v));
    m_pView->SetSizeField(1, kAngleLabel, VectorToFixedAngle(v));
}

void CLineSketcher::SnapLengthWhileAlt()
{
    if (KeyState().IsDown(VK_MENU))
        m_pView->SnapLengthToGrid(m_start, m_end);
}

bool CLineSketcher::CreateLine(std::int32_t angleLock)
{
    if (m_start == m_end)
        return false;
    PushCreationUndo();
    AddCreatedShape(new CVQLineShape(m_start, m_end, angleLock));
    return true;
}
