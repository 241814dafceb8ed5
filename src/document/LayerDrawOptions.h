#pragma once
// Switches of a layer's drawing, for comparing its pixels with the plain
// form's.

namespace LayerDrawOptions {

// Whether objects whose painted extents lie well inside a clip of one
// rectangle are drawn without asking whether they show (the default). Off,
// every object is asked.
extern bool skipVisibilityInsideClip;

} // namespace LayerDrawOptions
