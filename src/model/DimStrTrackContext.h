#pragma once
// The tracking record of a dimension text or area label: the box's corners,
// moved while the whole label is dragged.

#include "model/TrackContext.h"

#include <array>

class CDimStrTrackContext : public CTrackContext {
public:
    CDimStrTrackContext(int handle, const TrackRotation* transform, const std::array<LongPoint, 4>& corners)
        : CTrackContext(handle, transform), m_corners(corners) {}

    std::array<LongPoint, 4> m_corners;
};
