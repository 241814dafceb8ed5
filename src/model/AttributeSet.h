#pragma once
// The attributes copied from one object by Edit > Copy Attributes, to be
// applied to others by Edit > Apply Attributes, with the choice of which
// parts to apply. The application holds one for its whole life.

#include "kernel/FillModel.h"
#include "kernel/PenModel.h"
#include "platform/CString.h"

#include <array>
#include <cstdint>

class CVQShape;

class AttributeSet {
public:
    // Apply fill, pen and parallel fill; no information; default records.
    AttributeSet();

    // Copies every field; the fills and the pen duplicate own bitmaps.
    AttributeSet(const AttributeSet&) = default;
    AttributeSet& operator=(const AttributeSet&) = default;

    // Edit > Copy Attributes. A group has no fill or pen of its own to give:
    // each apply choice that is 0 or more drops by 2 out of reach. Any other
    // shape brings a negative choice back by 2 and gives its fill, its pen
    // and, when parallel, its band fill. The information fields are copied
    // from both.
    void CopyFromShape(const CVQShape& shape);

    // 1 apply, 0 do not apply, negative: the part is not available (the
    // copied object was a group). Copying from an object moves a value
    // between the two ranges by 2, so its previous choice comes back.
    std::int16_t m_applyFill;
    std::int16_t m_applyPen;
    BYTE m_applyInfo;
    FillModel m_fill;
    PenModel m_pen;
    std::array<CString, 5> m_info;   // name and information fields 2 to 5
    std::int16_t m_applyParallelFill;
    FillModel m_parallelFill;        // the band fill of a parallel object
};
