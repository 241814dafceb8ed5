#pragma once
// The record of one tracking operation: while a handle of a shape is dragged,
// or a shape follows a linked vertex, the shape moves a private copy of the
// geometry the handle changes and writes it back only on completion. Each
// kind of shape derives its own record holding that copy.

#include "kernel/FixedMath.h"

#include <cstdint>

class IShapeViewServices;

// The rotation under which a whole shape is tracked (handle -2).
struct TrackRotation {
    Fixed angle = 0;
    // 0 the centre of the cached extents, 1 the datum, 2 the pivot below.
    std::int16_t pivotKind = 0;
    LongPoint pivot;
};

class CTrackContext {
public:
    // Tracked handles that are not shape points.
    static constexpr int kWholeShape = -1;       // moved by offsets
    static constexpr int kRotatedShape = -2;     // under the rotation record

    CTrackContext() = default;
    CTrackContext(int handle, const TrackRotation* transform) : m_handle(handle), m_pTransform(transform) {}
    virtual ~CTrackContext() = default;
    CTrackContext(const CTrackContext&) = delete;
    CTrackContext& operator=(const CTrackContext&) = delete;

    int m_handle = 0;
    const TrackRotation* m_pTransform = nullptr;   // not owned; null when none
    // Set by the caller after creation: the size read-out goes through it.
    IShapeViewServices* m_pView = nullptr;
    // Free for the kind of shape.
    BYTE m_ownFlag = 0;
    // 1 while Shift or Alt is held, refreshed before every move.
    BYTE m_shift = 0;
    BYTE m_alt = 0;
};
