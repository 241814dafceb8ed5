/*
 * Cuts, splits and lengthens plain straight lines at a crossing or onto a boundary. SetupLines
 * checks two selected lines and stores them with their intersection, and PrepareFromSelection also
 * tests that the crossing lies in the box of at least one. TrimBoth works on those stored values,
 * so one of the two must have succeeded first. It passes each line to TrimLine, where the mode
 * decides between leaving the line, splitting it and moving an end. ExtendLinesTo uses none of
 * this state and works on its arguments alone.
 */
#include "tools/TrimContext.h"

#include "model/VQLineShape.h"
#include "model/VQShape.h"

#include <algorithm>
#include <cstdint>

bool IsPlainLineShape(const CVQShape* shape)
{
    // The exact class is compared, so derived classes fail. Null gives false, which lets callers
    // read m_locked right after this test.
    return shape && shape->GetRuntimeClass() == RUNTIME_CLASS(CVQLineShape);
}

__int128 SquaredPointDistance(const LongPoint& a, const LongPoint& b)
{
    // Widened before subtracting: with 32-bit coordinates a difference can come near 2^32 and the
    // sum of two squares near 2^65, more than 64 bits hold.
    const __int128 dx = std::int64_t(a.x) - b.x;
    const __int128 dy = std::int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

bool OutsideGrownLineBox(const LongPoint& p, const LongPoint& a, const LongPoint& b)
{
    const std::int64_t left = std::int64_t(std::min(a.x, b.x)) - 1;
    const std::int64_t right = std::int64_t(std::max(a.x, b.x)) + 1;
    const std::int64_t top = std::int64_t(std::min(a.y, b.y)) - 1;
    const std::int64_t bottom = std::int64_t(std::max(a.y, b.y)) + 1;
    return p.x < left || p.x > right || p.y < top || p.y > bottom;
}

namespace {

// The box of a line, a flat one widened across by one unit on each side so
// that a point on a horizontal or vertical line counts as inside.
bool InLineBox(const LongPoint& p, const LongPoint& a, const LongPoint& b)
{
    std::int64_t left = std::min(a.x, b.x);
    std::int64_t right = std::max(a.x, b.x);
    std::int64_t top = std::min(a.y, b.y);
    std::int64_t bottom = std::max(a.y, b.y);
    if (left == right) {
        --left;
        ++right;
    } else if (top == bottom) {
        --top;
        ++bottom;
    }
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}

// Splits the line at the point: the line keeps point 0 to the point, the
// returned copy runs from the point to the former point 1.
CVQShape* SplitLineAt(CVQShape* line, const LongPoint& at)
{
    // Copied before either end moves, so the copy still has the former point 1. The release hands
    // ownership to the caller.
    CVQShape* copy = line->CreateCopy().release();
    copy->SetShapePoint(0, at);
    line->SetShapePoint(1, at);
    copy->UpdateExtents();
    line->UpdateExtents();
    copy->SetDatumCode(CVQShape::kDatumDefault);
    return copy;
}

}  // namespace

bool CTrimContext::SetupLines(const std::vector<CVQShape*>& selection, LongPoint& a0, LongPoint& a1, LongPoint& b0,
                              LongPoint& b1)
{
    if (selection.size() != 2)
        return false;
    CVQShape* first = selection.front();
    CVQShape* last = selection.back();
    for (CVQShape* shape : {first, last})
        if (!IsPlainLineShape(shape) || shape->m_locked)
            return false;
    const LongPoint p0 = first->GetShapePoint(0);
    const LongPoint p1 = first->GetShapePoint(1);
    const LongPoint q0 = last->GetShapePoint(0);
    const LongPoint q1 = last->GetShapePoint(1);
    LongPoint X;
    if (!IntersectLines(p0, p1, q0, q1, X))
        return false;
    // Written only after the last check, so a false return leaves the arguments and the stored
    // lines as they were.
    a0 = p0;
    a1 = p1;
    b0 = q0;
    b1 = q1;
    m_pLine1 = first;
    m_pLine2 = last;
    m_ptIntersection = X;
    return true;
}

bool CTrimContext::PrepareFromSelection(const std::vector<CVQShape*>& selection)
{
    LongPoint a0, a1, b0, b1;
    if (!SetupLines(selection, a0, a1, b0, b1))
        return false;
    // One box is enough, so a line that stops short of the other still qualifies. The lines and
    // the intersection are already stored here, even when this gives false.
    return InLineBox(m_ptIntersection, a0, a1) || InLineBox(m_ptIntersection, b0, b1);
}

void CTrimContext::TrimBoth()
{
    m_pPiece1 = TrimLine(m_ptIntersection, m_ptIntersection, m_pLine1, false, kRuleTrim);
    m_pPiece2 = TrimLine(m_ptIntersection, m_ptIntersection, m_pLine2, false, kRuleTrim);
}

CVQShape* CTrimContext::TrimLine(const LongPoint& ref, const LongPoint& cut, CVQShape* line, bool extend, int rule)
{
    if (!line)
        return nullptr;
    const LongPoint p0 = line->GetShapePoint(0);
    const LongPoint p1 = line->GetShapePoint(1);
    LongPoint foot;
    // A line of no length has no direction to cut along, and a foot beyond
    // the coordinate range has no place to go: the line stays.
    if (p0 == p1 || !PerpendicularFoot(cut, p0, p1, foot))
        return nullptr;
    // This comes before the mode test, so with extend set a line that is too short is lengthened
    // in every mode.
    if (extend && OutsideGrownLineBox(foot, p0, p1)) {
        line->SetShapePoint(SquaredPointDistance(p0, foot) > SquaredPointDistance(p1, foot) ? 1 : 0, foot);
        line->UpdateExtents();
        return nullptr;
    }
    if (m_mode == kNone)
        return nullptr;
    if (m_mode == kManual) {
        if (foot == p0 || foot == p1)
            return nullptr;
        return SplitLineAt(line, foot);
    }
    __int128 dA = 0;
    __int128 dB = 0;
    switch (rule) {
    case kRuleFillet:
        // Point 0 moves when ref is nearer to it than the foot is. On a line from (0,0) to (100,0)
        // with ref at x 30 and the foot at x 40, 900 < 1600 leaves 40 to 100.
        dA = SquaredPointDistance(p0, ref);
        dB = SquaredPointDistance(p0, foot);
        break;
    case kRuleChamfer:
        dA = SquaredPointDistance(p0, ref);
        dB = SquaredPointDistance(p1, ref);
        break;
    default:
        // The shorter side goes: a line from (0,0) to (100,0) cut at x 30 gives 900 < 4900, so
        // point 0 moves to 30.
        dA = SquaredPointDistance(p0, foot);
        dB = SquaredPointDistance(p1, foot);
        break;
    }
    if (dA < dB) {
        line->SetShapePoint(0, foot);
        line->UpdateExtents();
        return nullptr;
    }
    // A trim exactly at the middle keeps both halves.
    if (rule == kRuleTrim && dA == dB)
        return SplitLineAt(line, foot);
    line->SetShapePoint(1, foot);
    line->UpdateExtents();
    return nullptr;
}

std::vector<CVQShape*> CTrimContext::ExtendLinesTo(const std::vector<CVQShape*>& selection, const LongPoint& q0,
                                                   const LongPoint& q1)
{
    std::vector<CVQShape*> changed;
    if (q0 == q1)
        return changed;
    for (CVQShape* shape : selection) {
        // A locked line is not the user's to change.
        if (!IsPlainLineShape(shape) || shape->m_locked)
            continue;
        const LongPoint p0 = shape->GetShapePoint(0);
        const LongPoint p1 = shape->GetShapePoint(1);
        LongPoint X;
        if (p0 == p1 || !IntersectLines(p0, p1, q0, q1, X) || !OutsideGrownLineBox(X, p0, p1))
            continue;
        // The nearer end moves: for a line from (0,0) to (50,0) and a boundary at x 80, 6400 > 900
        // picks point 1.
        shape->SetShapePoint(SquaredPointDistance(p0, X) > SquaredPointDistance(p1, X) ? 1 : 0, X);
        shape->UpdateExtents();
        changed.push_back(shape);
    }
    return changed;
}
