#include "render/DrawingPreferences.h"

namespace {

// Both default to off, as the application defaults do.
bool g_zoomLineWeights = false;
bool g_hideLineStyles = false;

} // namespace

bool GetZoomLineWeights()
{
    return g_zoomLineWeights;
}

void SetZoomLineWeights(bool on)
{
    g_zoomLineWeights = on;
}

bool GetHideLineStyles()
{
    return g_hideLineStyles;
}

void SetHideLineStyles(bool on)
{
    g_hideLineStyles = on;
}
