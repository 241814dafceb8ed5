#pragma once
// The pixel of a drawing point as a view's mapper (CDocMapper) gives it,
// for the drawing context's conversion of every point it draws: a direct
// call that returns the pixel, without the virtual call and its result
// passed through memory.

#include "model/LongRect.h"

class CDocMapper;

POINT DocMapperDevicePoint(const CDocMapper& mapper, const LongPoint& p);
