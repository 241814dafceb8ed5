#pragma once
// CVQArea: the area label of a closed shape, a dimension text that shows the
// shape's area in the system's default face. It never turns: rotating does
// nothing, and mirroring and flipping move it without turning it.

#include "model/VQDimStr.h"

class CVQArea : public CVQDimStr {
    DECLARE_SERIAL(CVQArea)
public:
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitArea(*this))
            CVQDimStr::Accept(visitor);
    }
    // What the archive builds: attached, no owner.
    CVQArea();
    // The dimension text's, with the ANSI character set and no face name.
    CVQArea(bool attached, CVQShape* owner);
    ~CVQArea() override = default;

    void Rotate(Fixed angle, std::int16_t pivotKind, const LongPoint& pivot) override;
    void MirrorAboutLine(const LongPoint& a, const LongPoint& b) override;
    void Flip(bool vertical, const LongPoint* doubledCentre) override;
};
