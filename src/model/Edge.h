#pragma once
// An outline edge: one segment of a drawing object's outline as an object of
// its own, which shapes hand out (the caller owns and deletes it) for hit
// tests that must name a side of an object and for the outline operations.
// CEdge is the straight edge and the base of the curved kinds.

#include "model/FixedMath.h"
#include "platform/Object.h"

#include <cstdint>

class CMapper;

class CEdge : public CObject {
    DECLARE_SERIAL(CEdge)
public:
    enum Kind : std::int16_t { kStraight = 0, kArc = 1, kBezier = 2 };

    // Straight, both points (0, 0).
    CEdge() = default;
    explicit CEdge(std::int16_t kind) : m_kind(kind) {}
    CEdge(const LongPoint& start, const LongPoint& end, std::int16_t kind = kStraight)
        : m_kind(kind), m_end(end), m_start(start) {}
    ~CEdge() override = default;

    // Kind (int16), start, end (two int32 each); subclasses append theirs.
    void Serialize(CArchive& ar) override;

    // Whether the device point touches the edge: a one-pixel segment between
    // the mapped end points, as a thin pen inside the outline hits.
    virtual bool HitTest(const POINT& point, const CMapper& mapper) const;
    // Same kind and exactly the same start and end, in the same direction.
    virtual bool IsEqual(const CEdge& other) const;

    std::int16_t m_kind = kStraight;
    LongPoint m_end;
    LongPoint m_start;
};
