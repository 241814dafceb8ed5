#pragma once
// An outline edge: one segment of a drawing object's outline as an object of
// its own, which shapes hand out (the caller owns and deletes it) for hit
// tests that must name a side of an object and for the outline operations
// (add, subtract, attach, trim), which intersect, split, reverse and merge
// lists of edges and rebuild shapes from them. CEdge is the straight edge
// and the base of the curved kinds; every kind keeps the contract of the
// virtual operations below.
//
// Point 0 is the start and point 1 the end; the curved kinds number their
// own points after these two.

#include "kernel/FixedMath.h"
#include "kernel/LongRect.h"
#include "kernel/ScalePair.h"
#include "platform/Object.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDrawContext;
class CEdge;
class CMapper;
class CVQShape;

// A list of edges that owns them; pieces split off an edge are appended to
// one, and the outline operations insert them after the edge they came from.
using CEdgeList = std::vector<std::unique_ptr<CEdge>>;

// 0x10000 for v > 0, -0x10000 for v < 0, 0 for 0.
Fixed FixedSign(Fixed v);
// The signed trapezoid between a-b and the x axis in square real units:
// (b.x - a.x) x (a.y + b.y) / 2. Summed over a closed outline it gives the
// enclosed area, its sign following the outline's direction.
long double TrapezoidAreaTerm(const ScalePair& scale, const LongPoint& a, const LongPoint& b);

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

    // The edge's signed share of the area of a closed outline.
    virtual long double GetAreaTerm(const ScalePair& scale) const;
    // The edge with the context's current pen, no end marks.
    virtual void Draw(CDrawContext& dc) const;
    // Whether p lies on the edge within the point-coincidence tolerance.
    virtual bool ContainsPoint(const LongPoint& p) const;
    // Whether the device point touches the edge: a one-pixel segment between
    // the mapped end points, as a thin pen inside the outline hits.
    virtual bool HitTest(const POINT& point, const CMapper& mapper) const;
    // The foot of the perpendicular from p on the edge's line; false when it
    // lies out of the int range (out is then left alone).
    virtual bool ProjectPoint(const LongPoint& p, LongPoint& out) const;
    virtual LongPoint& GetMidPoint(LongPoint& out) const;
    // A new shape of the edge's geometry, without a pen of its own; the
    // caller owns it.
    virtual CVQShape* CreateShape() const;
    virtual std::unique_ptr<CEdge> Clone() const;
    virtual void Reverse();
    virtual LongRect& GetBounds(LongRect& out) const;
    virtual void Offset(const LongPoint& v);
    // Same kind and exactly the same points, in the same direction.
    virtual bool IsEqual(const CEdge& other) const;
    // Intersects this edge with another and splits both at the crossing: a
    // piece from the crossing to the old end goes to the list of the edge it
    // was split off (when that list is given) and the edge then ends at the
    // crossing. The answer is 2 when both were split; where the crossing lies
    // on an end point, the pending vertex side pairs two calls (the two edges
    // meeting at an outline vertex on the other edge) into 1 (crossing) or -1
    // (touching); 0 when the edges do not meet, or meet at their end points.
    virtual int IntersectAndSplit(CEdge& other, CEdgeList* piecesOfThis, CEdgeList* piecesOfOther,
                                  bool fromStraightEdge);
    // Extends this edge over next when next continues it on the same
    // vertical or horizontal line (the caller then deletes next).
    virtual bool MergeWith(const CEdge& next);
    virtual void Rotate(Fixed angle, const LongPoint& pivot);
    // Every coordinate through MulDiv by the ratio, then times the factor
    // (unless it is 0) rounded half away from zero.
    virtual void Scale(const ScalePair& ratio, double factor);
    // Every point from one rectangle onto the other (which may be inverted).
    virtual void MapRect(const LongRect& from, const LongRect& to);
    virtual void MirrorAboutLine(const LongPoint& a, const LongPoint& b);
    // About the doubled centre s: y becomes s.y - y (vertical) or x s.x - x.
    virtual void Flip(bool vertical, const LongPoint& s);
    // The start when it lies in rect (edges included), else the end.
    virtual bool FindEndPointInRect(LongPoint& out, const LongRect& rect, std::int16_t unused) const;
    virtual int GetNumPoints() const;
    // Point i; an index the edge does not have reads as a shared zero point,
    // which callers must not change.
    virtual LongPoint& GetPoint(int i);
    virtual void SetPoint(int i, const LongPoint& p);

    // Clears the pending vertex side before a series of paired
    // IntersectAndSplit calls (a point-in-outline test).
    static void ResetPendingSide();
    static std::int16_t PendingSide();

    std::int16_t m_kind = kStraight;
    LongPoint m_end;
    LongPoint m_start;

protected:
    // The straight edge's intersection of the segment start-end, shared by
    // the kinds that intersect as their chord.
    int IntersectChordAndSplit(CEdge& other, CEdgeList* piecesOfThis, CEdgeList* piecesOfOther);
    // The shared zero point for out-of-range indices, reset on every use.
    static LongPoint& ZeroPoint();
};

