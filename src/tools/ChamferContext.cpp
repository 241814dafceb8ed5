/*
 * Computes where a chamfer meets two lines, trims the lines there and builds the line between the
 * cuts. PrepareFromSelection must succeed first, since MakeChamfer works from the lines, the
 * intersection and the kept ends it leaves in the members. PointAlong does the geometry for both
 * cuts.
 */
#include "tools/ChamferContext.h"

#include "ids/EditToolIds.h"
#include "model/VQLineShape.h"
#include "model/VQShape.h"
#include "platform/MessageBox.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The end of the line farther from the point; point 0 on a tie.
LongPoint FartherEnd(const CVQShape* line, const LongPoint& from)
{
    const LongPoint p0 = line->GetShapePoint(0);
    const LongPoint p1 = line->GetShapePoint(1);
    return FixedVectorLength(p1 - from) > FixedVectorLength(p0 - from) ? p1 : p0;
}

bool FitsInt32(std::int64_t v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

bool CChamferContext::PrepareFromSelection(const std::vector<CVQShape*>& selection)
{
    LongPoint a0, a1, b0, b1;
    if (!SetupLines(selection, a0, a1, b0, b1))
        return false;
    m_ptKeep1 = FartherEnd(m_pLine1, m_ptIntersection);
    m_ptKeep2 = FartherEnd(m_pLine2, m_ptIntersection);
    return true;
}

void CChamferContext::PointAlong(Fixed length, const LongPoint& from, const LongPoint& towards, LongPoint& out)
{
    // Lines parallel to an axis are solved by plain addition, without the rounding of an angle.
    // From (10, 5) towards (2, 5) with length 3 the result is (7, 5).
    if (from.y == towards.y) {
        out = LongPoint{Fixed(std::int64_t(from.x) + (from.x < towards.x ? length : -std::int64_t(length))), from.y};
        return;
    }
    if (from.x == towards.x) {
        out = LongPoint{from.x, Fixed(std::int64_t(from.y) + (from.y < towards.y ? length : -std::int64_t(length)))};
        return;
    }
    // The point is laid out along the x axis and then turned about the start into the line's
    // direction. The sum is formed in 64 bits so that leaving the 32-bit range can be noticed.
    const std::int64_t ahead = std::int64_t(from.x) + length;
    if (FitsInt32(ahead)) {
        out = RotatePointAbout(LongPoint{Fixed(ahead), from.y}, VectorToFixedAngle(towards - from), from);
        return;
    }
    // The unrotated point would leave the coordinate range: the same point
    // found along the direction itself.
    const double dx = double(towards.x) - from.x;
    const double dy = double(towards.y) - from.y;
    // The direction is scaled to the length: from (0, 0) towards (30, 40) with length 10 the scale
    // is 0.2 and the point (6, 8).
    const double scale = double(length) / std::sqrt(dx * dx + dy * dy);
    out = LongPoint{Fixed(std::trunc(from.x + dx * scale)), Fixed(std::trunc(from.y + dy * scale))};
}

CVQLineShape* CChamferContext::MakeChamfer()
{
    // Cleared first, so that after a refusal no pieces from an earlier chamfer remain in the
    // members.
    m_pPiece1 = m_pPiece2 = nullptr;
    if (!m_pLine1 || !m_pLine2)
        return nullptr;
    // A length of 0 or less makes no cut and has no direction: refused like
    // one that is too long.
    if (m_length1 <= 0 || m_length2 <= 0 || FixedVectorLength(m_ptKeep1 - m_ptIntersection) < m_length1
        || FixedVectorLength(m_ptKeep2 - m_ptIntersection) < m_length2) {
        AfxMessageBox(kMsgChamferTooLong, MB_OK);
        return nullptr;
    }
    LongPoint c1, c2;
    PointAlong(m_length1, m_ptIntersection, m_ptKeep1, c1);
    PointAlong(m_length2, m_ptIntersection, m_ptKeep2, c2);
    m_pPiece1 = TrimLine(m_ptIntersection, c1, m_pLine1, true, kRuleChamfer);
    m_pPiece2 = TrimLine(m_ptIntersection, c2, m_pLine2, true, kRuleChamfer);
    auto* chamfer = new CVQLineShape(c1, c2, 0);
    // The chamfer takes the pen of the first line, even where the second line has another.
    chamfer->SetPenModel(m_pLine1->GetPenModel());
    chamfer->UpdateExtents();
    chamfer->SetDatumCode(CVQShape::kDatumDefault);
    return chamfer;
}
