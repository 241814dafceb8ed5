#pragma once
// Measuring the dimensions and area labels of a drawing's layers again,
// each with the scale (and grid) of the layer it lies on: a dimension on a
// 1:50 layer reads the same whichever layer is active when the drawing is
// opened or its scales and units change.

class CLayer;
class CSolvaneDoc;
class IShapeViewServices;

// The objects of the layer measure themselves with the view, the layer
// standing for the active one meanwhile.
void MeasureLayerAgain(CSolvaneDoc& doc, CLayer& layer, IShapeViewServices& view);
void MeasureAllLayersAgain(CSolvaneDoc& doc, IShapeViewServices& view);
