#pragma once
// Switches of the device context's own rasterising, for comparing its
// pixels with the painter's.

namespace RasterOptions {

// Whether opaque polygon fills on 32-bit images are made without the
// painter (the default). Off, every fill goes through the painter.
extern bool directPolygonFills;

} // namespace RasterOptions
