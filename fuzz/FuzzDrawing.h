#pragma once
// What the file fuzz targets compare between a drawing read and the same
// drawing written and read again.

#include "document/Layer.h"
#include "document/SolvaneDoc.h"

// The objects in the drawing's layers (a group counts once).
inline int CountObjects(const CSolvaneDoc& doc)
{
    int n = 0;
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        n += doc.GetLayer(i)->m_shapes.GetSize();
    return n;
}

// Whether the second drawing has as many layers and objects as the first.
inline bool SameLayersAndObjects(const CSolvaneDoc& first, const CSolvaneDoc& second)
{
    return first.GetLayerCount() == second.GetLayerCount() && CountObjects(first) == CountObjects(second);
}
