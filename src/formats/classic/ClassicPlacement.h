#pragma once
// What the readers of .s55 and .vqd drawings share when they put an object
// back as its record left it.

#include "kernel/FixedMath.h"

class CVQShape;

// The datum comes back as it was written: the centre, a point of its own,
// or the shape point it stood on (a point of its own when none is there).
void RestoreWrittenDatum(CVQShape& object, bool centre, bool custom, const LongPoint& datum);

// Whether a record naming a compound outline as its container is one of
// that outline's parts: an open line, arc or Bézier curve. The classes
// themselves: a parallel line is a line, but no edge.
bool IsOutlinePartClass(const CVQShape& object);
