#include "view/SelectSpecial.h"

#include "dims/VQAngularDim.h"
#include "dims/VQAssocDim.h"
#include "dims/VQCenterDim.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "kernel/FillModel.h"
#include "kernel/Paint.h"
#include "kernel/PenModel.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQCircle.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "model/VQShape.h"
#include "model/VQText.h"

namespace {

using C = SelectSpecialCriteria;

bool Exactly(const CVQShape& shape, const CRuntimeClass* cls)
{
    return shape.GetRuntimeClass() == cls;
}

// A paint matches "none" (a negative value) by its kind alone, a colour by
// the palette entry, a pattern by its position; any other kind never.
bool PaintMatches(int kind, std::int32_t paint, int by, int value)
{
    switch (kind) {
    case kPaintNone:
        return value < 0;
    case kPaintColor:
        return by == C::kByColor && value >= 0 && paint == std::int32_t(kPaletteIndexFlag + COLORREF(value));
    case kPaintPattern:
        return by == C::kByPattern && value >= 0 && paint == value;
    default:
        return false;
    }
}

} // namespace

SelectSpecialMatcher::SelectSpecialMatcher(const SelectSpecialCriteria& criteria, bool textHidden)
    : m_criteria(criteria), m_textHidden(textHidden)
{
    for (bool on : criteria.fieldOn)
        m_anyField = m_anyField || on;
}

bool SelectSpecialMatcher::IsCandidate(const CVQShape& shape) const
{
    const bool text = shape.IsKindOf(RUNTIME_CLASS(CVQText));
    if (text && m_textHidden)
        return false;
    switch (m_criteria.type) {
    case C::kAll:
        return true;
    case C::kText:
        return text;
    case C::kGeneralShape:
        switch (m_criteria.subtype) {
        case C::kLines: return Exactly(shape, RUNTIME_CLASS(CVQLineShape));
        case C::kRectangles: return Exactly(shape, RUNTIME_CLASS(CVQRectangle));
        case C::kRoundedRects: return Exactly(shape, RUNTIME_CLASS(CVQRndRectangle));
        case C::kCircles: return Exactly(shape, RUNTIME_CLASS(CVQCircle));
        case C::kOvals: return Exactly(shape, RUNTIME_CLASS(CVQEllipse));
        case C::kBezierCurves: return Exactly(shape, RUNTIME_CLASS(CVQBezierShape));
        case C::kParallelLines: return Exactly(shape, RUNTIME_CLASS(CVQParallelLine));
        case C::kCircularArcs:
        case C::kEllipticalArcs: {
            if (!Exactly(shape, RUNTIME_CLASS(CVQArcShape)))
                return false;
            const bool elliptic = static_cast<const CVQArcShape&>(shape).m_kind == CVQArcShape::kElliptic;
            return elliptic == (m_criteria.subtype == C::kEllipticalArcs);
        }
        case C::kSplineCurves: {
            if (!shape.IsKindOf(RUNTIME_CLASS(CVQPolygonShape)))
                return false;
            const std::int32_t kind = static_cast<const CVQPolygonShape&>(shape).GetKind();
            return kind == 2 || kind == 3 || kind == 5;
        }
        case C::kPolygons:
        case C::kPolylines: {
            if (!Exactly(shape, RUNTIME_CLASS(CVQPolygonShape)))
                return false;
            const std::int32_t kind = static_cast<const CVQPolygonShape&>(shape).GetKind();
            if (m_criteria.subtype == C::kPolygons)
                return kind == 1 && shape.IsClosed();
            return kind == 0 || (kind == 1 && !shape.IsClosed());
        }
        case C::kParallelPolygons:
        case C::kParallelPolylines:
            return Exactly(shape, RUNTIME_CLASS(CVQParallelPolygon)) &&
                   shape.IsClosed() == (m_criteria.subtype == C::kParallelPolygons);
        default:  // All
            return shape.IsKindOf(RUNTIME_CLASS(CVQLineShape)) || shape.IsKindOf(RUNTIME_CLASS(CVQRectangle)) ||
                   shape.IsKindOf(RUNTIME_CLASS(CVQCircle)) || shape.IsKindOf(RUNTIME_CLASS(CVQArcShape)) ||
                   shape.IsKindOf(RUNTIME_CLASS(CVQPolygonShape));
        }
    case C::kDimension:
        switch (m_criteria.subtype) {
        case C::kHorizontal:
        case C::kVertical:
        case C::kSlope:
        case C::kPerpendicular:
            return Exactly(shape, RUNTIME_CLASS(CVQLineDim)) &&
                   static_cast<const CVQLineDim&>(shape).m_kind == m_criteria.subtype - C::kHorizontal;
        case C::kDiameter:
        case C::kRadius:
            return Exactly(shape, RUNTIME_CLASS(CVQRadialDim)) &&
                   static_cast<const CVQRadialDim&>(shape).IsDiameter() == (m_criteria.subtype == C::kDiameter);
        case C::kCircleCenter: return Exactly(shape, RUNTIME_CLASS(CVQCenterDim));
        case C::kAngular: return Exactly(shape, RUNTIME_CLASS(CVQAngularDim));
        default:  // All
            return shape.IsKindOf(RUNTIME_CLASS(CVQAssocDim));
        }
    default:
        return false;
    }
}

bool SelectSpecialMatcher::Matches(const CVQShape& shape) const
{
    if (!IsCandidate(shape))
        return false;
    const C& c = m_criteria;
    if (c.penOn || c.weightOn || c.styleOn || c.fillOn) {
        // Groups have no pen or fill of their own to compare.
        if (shape.IsKindOf(RUNTIME_CLASS(CVQGroupShape)))
            return false;
        const PenModel& pen = shape.GetPenModel();
        if (c.penOn && !PaintMatches(pen.m_kind, pen.m_value, c.penBy, c.penValue))
            return false;
        if (c.weightOn && pen.m_widthCode != c.weightValue)
            return false;
        if (c.styleOn && (pen.m_flags & 0x0F) != c.styleValue)
            return false;
        if (c.fillOn) {
            const FillModel& fill = shape.GetFillModel();
            if (!PaintMatches(fill.m_kind, fill.m_value, c.fillBy, c.fillValue))
                return false;
        }
    }
    if (m_anyField) {
        const CVQShape::InfoArray& info = shape.GetInfoArray();
        for (std::size_t i = 0; i < c.fieldOn.size(); ++i) {
            if (c.fieldOn[i] && !(info[i] == c.fieldText[i]))
                return false;
        }
    }
    return true;
}
