/*
 * Fills the copied attribute record from a shape and marks, by the sign of the apply choices,
 * which parts a group could not supply.
 */
#include "model/AttributeSet.h"

#include "kernel/ParallelAttr.h"
#include "model/VQGroupShape.h"
#include "model/VQShape.h"

AttributeSet::AttributeSet() : m_applyFill(1), m_applyPen(1), m_applyInfo(0), m_applyParallelFill(1) {}

void AttributeSet::CopyFromShape(const CVQShape& shape)
{
    if (IsGroupShape(shape)) {
        // 1 becomes -1 and 0 becomes -2; the sign test keeps a second group in a row from lowering
        // them again.
        for (std::int16_t* apply : {&m_applyFill, &m_applyPen, &m_applyParallelFill})
            if (*apply >= 0)
                *apply = std::int16_t(*apply - 2);
    } else {
        for (std::int16_t* apply : {&m_applyFill, &m_applyPen, &m_applyParallelFill})
            if (*apply < 0)
                *apply = std::int16_t(*apply + 2);
        m_fill = shape.GetFillModel();
        m_pen = shape.GetPenModel();
        if (shape.IsParallel())
            m_parallelFill = shape.GetParallelAttr().m_fill;
    }
    m_info = shape.GetInfoArray();
}
