#pragma once
// The two application preferences that drawing obeys, read at every use:
// ZoomLineWeights (pen widths follow the zoom) and HideLineStyles (dashed
// pens are drawn solid, except in the dash-style samples). The application
// object owns the values and sets them here when it reads or toggles them.

bool GetZoomLineWeights();
void SetZoomLineWeights(bool on);
bool GetHideLineStyles();
void SetHideLineStyles(bool on);
