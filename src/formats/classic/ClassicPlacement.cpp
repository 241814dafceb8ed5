/*
 * Puts an object's datum back from its record and tells which objects can be edges of a compound
 * outline. The datum is compared with the shape points, so the geometry must be in place first.
 */
#include "formats/classic/ClassicPlacement.h"

#include "model/ShapeKinds.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQLineShape.h"
#include "model/VQShape.h"

#include <algorithm>
#include <cstdint>

void RestoreWrittenDatum(CVQShape& object, bool centre, bool custom, const LongPoint& datum)
{
    if (centre) {
        object.SetDatumCode(CVQShape::kDatumCenter);
        return;
    }
    if (custom) {
        object.SetDatumPoint(datum);
        return;
    }
    // A point's code is a 16-bit number, so the search ends at index 32766; of equal points the
    // first wins.
    const int n = std::min(object.GetNumShapePoints(), 0x7FFF);
    for (int i = 0; i < n; ++i) {
        if (object.GetShapePoint(i) == datum) {
            object.SetDatumCode(std::int16_t(i));
            return;
        }
    }
    object.SetDatumPoint(datum);
}

bool IsOutlinePartClass(const CVQShape& object)
{
    return !object.IsClosed()
           && (IsExactShapeKind<CVQLineShape>(object) || IsExactShapeKind<CVQArcShape>(object)
               || IsExactShapeKind<CVQBezierShape>(object));
}
