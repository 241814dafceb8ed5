// Linear and Circular Duplication's copies of the selected objects, laid out
// along one or two directions or round a centre.

#include "view/SolvaneView.h"
#include "model/ShapeKinds.h"
#include "view/SolvaneViewImpl.h"
#include "view/commands/TransformCommands.h"

#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "model/VQArea.h"
#include "model/VQShape.h"
#include "platform/ModalDialog.h"
#include "render/Mapper.h"
#include "tools/Duplication.h"
#include "tools/DuplicationDlgs.h"
#include "tools/RefPointSketcher.h"

#include <memory>
#include <vector>

namespace {

// A copy of the object, unlocked, not yet in the drawing; a dimension's
// text stays attached and moves with it.
std::unique_ptr<CVQShape> UnlockedCopy(const CVQShape& shape)
{
    std::unique_ptr<CVQShape> copy = shape.CreateCopy();
    if (copy)
        copy->m_locked = 0;
    return copy;
}

// The area label a copy brought along, which the copy's own moves leave
// behind.
CVQShape* AreaLabelOf(const CVQShape& shape)
{
    CVQShape* label = shape.GetAttachedLabel();
    return label && IsShapeKind<CVQArea>(*label) ? label : nullptr;
}

void MoveCopy(CVQShape& copy, const LongPoint& offset)
{
    if (offset == LongPoint{0, 0})
        return;
    copy.MoveBy(offset);
    if (CVQShape* label = AreaLabelOf(copy))
        label->MoveBy(offset);
}

}  // namespace

// ---- the copies -----------------------------------------------------------------------------

void CSolvaneView::CSelectionOperations::DuplicateSelectionLinear(int n1, int n2, const LongPoint& step1, const LongPoint& step2)
{
    const std::vector<LongPoint> offsets = LinearCopyOffsets(n1, n2, step1, step2);
    if (offsets.empty())
        return;
    m_view.PushUndo(kUndoDuplicate);
    // Backmost first: each object's copies go in front of everything, so the
    // copies keep the stacking order of the objects they copy.
    std::vector<CVQShape*> order;
    m_view.m_impl->GetSortedSelection(order, false);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        for (const LongPoint& offset : offsets) {
            std::unique_ptr<CVQShape> copy = UnlockedCopy(**it);
            if (!copy)
                break;
            MoveCopy(*copy, offset);
            CVQShape* placed = copy.release();
            m_view.m_pDocument->AddShape(placed);
            if (CVQShape* label = placed->GetAttachedLabel())
                m_view.m_pDocument->AddShape(label);
            m_view.SelectShape(placed, true, false);
            m_view.InvalidateShape(placed, true);
        }
    }
    m_view.m_pDocument->RecalcPages(true);
}

void CSolvaneView::CSelectionOperations::DuplicateSelectionCircular(const CircularDupParams& params, const LongPoint& centre, bool byDatum,
                                                                    bool rotateCopies)
{
    const std::vector<CircularPlacement> placements = CircularPlacements(params);
    if (placements.empty())
        return;
    m_view.PushUndo(kUndoDuplicate);
    const CMapper& mapper = m_view.m_viewport.Mapper();
    std::vector<CVQShape*> order;
    m_view.m_impl->GetSortedSelection(order, false);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        for (const CircularPlacement& place : placements) {
            std::unique_ptr<CVQShape> copy = UnlockedCopy(**it);
            if (!copy)
                break;
            const LongPoint p = byDatum ? copy->GetDatum() : copy->GetExtentsCenter();
            const LongPoint turned = RotatePointAbout(p, place.angle, centre);
            MoveCopy(*copy, turned - p);
            if (rotateCopies)
                copy->Rotate(place.angle, byDatum ? CVQShape::kPivotDatum : CVQShape::kPivotPoint, turned);
            MoveCopy(*copy, CircularRadialMove(turned, centre, place.radialOffset, place.angle));
            CVQShape* placed = copy.release();
            m_view.m_pDocument->AddShape(placed);
            if (CVQShape* label = placed->GetAttachedLabel())
                m_view.m_pDocument->AddShape(label);
            if (rotateCopies) {
                placed->ApplyDimFormat(mapper);
                placed->UpdateMeasureText(m_view);
            }
            m_view.SelectShape(placed, true, false);
            m_view.InvalidateShape(placed, true);
        }
    }
    m_view.m_pDocument->RecalcPages(true);
}
