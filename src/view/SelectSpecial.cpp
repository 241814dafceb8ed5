/*
 * Decides for one shape at a time whether it meets the Select Special criteria. Matches() first
 * asks IsCandidate() about the kind of shape, then compares the pen, fill and information fields
 * that are switched on; the shape has to pass every one of them, and the first failure ends the
 * test. Both methods are const and carry nothing over from one shape to the next, so shapes can be
 * tested in any order.
 */
#include "view/SelectSpecial.h"

#include "dims/VQAngularDim.h"
#include "dims/VQAssocDim.h"
#include "dims/VQCenterDim.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "kernel/FillModel.h"
#include "kernel/Paint.h"
#include "kernel/PenModel.h"
#include "model/ShapeKinds.h"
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

// The single subtypes test with this, so a shape of a derived kind is not listed under its base
// kind as well.
template <class Kind>
bool Exactly(const CVQShape& shape)
{
    return IsExactShapeKind<Kind>(shape);
}

// A polygon or a kind derived from it, save the parallel polygon, which the
// drawing files class apart from the polygons.
bool IsPolygonKind(const CVQShape& shape)
{
    return IsShapeKind<CVQPolygonShape>(shape) && !IsShapeKind<CVQParallelPolygon>(shape);
}

// A paint matches "none" (a negative value) by its kind alone, a colour by
// the palette entry, a pattern by its position; any other kind never.
bool PaintMatches(int kind, std::int32_t paint, int by, int value)
{
    // For kPaintNone the value alone decides and by is ignored. A palette entry is compared with
    // its flag added: entry 3 matches a paint of kPaletteIndexFlag + 3, not a plain 3.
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
    // Worked out once, so that Matches() can skip the fields of every shape when none is switched
    // on.
    for (bool on : criteria.fieldOn)
        m_anyField = m_anyField || on;
}

bool SelectSpecialMatcher::IsCandidate(const CVQShape& shape) const
{
    const bool text = IsShapeKind<CVQText>(shape);
    // Comes before the type is looked at, so hidden text is left out under kAll too.
    if (text && m_textHidden)
        return false;
    switch (m_criteria.type) {
    case C::kAll:
        return true;
    case C::kText:
        return text;
    case C::kGeneralShape:
        switch (m_criteria.subtype) {
        case C::kLines: return Exactly<CVQLineShape>(shape);
        case C::kRectangles: return Exactly<CVQRectangle>(shape);
        case C::kRoundedRects: return Exactly<CVQRndRectangle>(shape);
        case C::kCircles: return Exactly<CVQCircle>(shape);
        case C::kOvals: return Exactly<CVQEllipse>(shape);
        case C::kBezierCurves: return Exactly<CVQBezierShape>(shape);
        case C::kParallelLines: return Exactly<CVQParallelLine>(shape);
        case C::kCircularArcs:
        case C::kEllipticalArcs: {
            if (!Exactly<CVQArcShape>(shape))
                return false;
            // One class serves both arc subtypes, told apart by m_kind. Comparing the two truths
            // covers both cases: a circular arc passes for kCircularArcs (false == false) and
            // fails for kEllipticalArcs (false == true).
            const bool elliptic = static_cast<const CVQArcShape&>(shape).m_kind == CVQArcShape::kElliptic;
            return elliptic == (m_criteria.subtype == C::kEllipticalArcs);
        }
        case C::kSplineCurves: {
            // Takes derived polygon kinds as well, while the polygon and polyline cases below want
            // the exact class. The check also makes the cast that follows valid.
            if (!IsPolygonKind(shape))
                return false;
            const std::int32_t kind = static_cast<const CVQPolygonShape&>(shape).GetKind();
            return kind == 2 || kind == 3 || kind == 5;
        }
        case C::kPolygons:
        case C::kPolylines: {
            if (!Exactly<CVQPolygonShape>(shape))
                return false;
            const std::int32_t kind = static_cast<const CVQPolygonShape&>(shape).GetKind();
            // Kind 1 is shared by both subtypes: closed it is a polygon, open a polyline. Kind 0
            // counts as a polyline whether closed or not.
            if (m_criteria.subtype == C::kPolygons)
                return kind == 1 && shape.IsClosed();
            return kind == 0 || (kind == 1 && !shape.IsClosed());
        }
        case C::kParallelPolygons:
        case C::kParallelPolylines:
            return Exactly<CVQParallelPolygon>(shape) &&
                   shape.IsClosed() == (m_criteria.subtype == C::kParallelPolygons);
        default:  // All
            // Tests here take derived kinds too, unlike the exact tests above; IsPolygonKind keeps
            // parallel polygons out.
            return IsShapeKind<CVQLineShape>(shape) || IsShapeKind<CVQRectangle>(shape) ||
                   IsShapeKind<CVQCircle>(shape) || IsShapeKind<CVQArcShape>(shape) ||
                   IsPolygonKind(shape);
        }
    case C::kDimension:
        switch (m_criteria.subtype) {
        case C::kHorizontal:
        case C::kVertical:
        case C::kSlope:
        case C::kPerpendicular:
            // Relies on these four subtypes being consecutive and in the order of the dimension's
            // m_kind, with kHorizontal standing for 0. Reordering either side breaks the match.
            return Exactly<CVQLineDim>(shape) &&
                   static_cast<const CVQLineDim&>(shape).m_kind == m_criteria.subtype - C::kHorizontal;
        case C::kDiameter:
        case C::kRadius:
            return Exactly<CVQRadialDim>(shape) &&
                   static_cast<const CVQRadialDim&>(shape).IsDiameter() == (m_criteria.subtype == C::kDiameter);
        case C::kCircleCenter: return Exactly<CVQCenterDim>(shape);
        case C::kAngular: return Exactly<CVQAngularDim>(shape);
        default:  // All
            return IsShapeKind<CVQAssocDim>(shape);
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
    // Groups are refused only when a pen or fill criterion is on; with fields alone they are
    // compared like other shapes.
    if (c.penOn || c.weightOn || c.styleOn || c.fillOn) {
        // Groups have no pen or fill of their own to compare.
        if (IsShapeKind<CVQGroupShape>(shape))
            return false;
        const PenModel& pen = shape.GetPenModel();
        if (c.penOn && !PaintMatches(pen.m_kind, pen.m_value, c.penBy, c.penValue))
            return false;
        if (c.weightOn && pen.m_widthCode != c.weightValue)
            return false;
        // Only the low four bits of the flags take part: flags of 0x13 compare as style 3,
        // whatever the higher bits hold.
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
            // A field marked in fieldNotHeld matches no shape, whatever its fieldText says. A
            // field switched on with an empty text matches only shapes whose own field is empty.
            if (c.fieldOn[i] && (c.fieldNotHeld[i] || !(info[i] == c.fieldText[i])))
                return false;
        }
    }
    return true;
}
