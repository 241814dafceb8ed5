#pragma once
// The stock pens and brushes, a copy of them for each thread. A stock
// object is one object shared by every device context on every thread:
// drawing on several threads at once, each selection and release of it
// counts its use on all of them together, each count taking the counter's
// cache line from the other threads.

#include "platform/Gdi.h"

// The stock object (BLACK_PEN, NULL_BRUSH ...) as GetStockObject gives it,
// but for a pen or a brush the calling thread's own copy: the same pen or
// brush, a stock object like it (DeleteObject leaves it), whose use is
// counted on this thread only. Other objects are GetStockObject's.
HGDIOBJ ThreadStockObject(int id);
