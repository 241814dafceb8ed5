#pragma once
// CExtrudeSketcher: the extrude tools (41045 one segment, 41046 several).
// The user presses on a straight edge of an object and drags (or clicks a
// path of several points); a band of the drawing's parallel-line width
// starts on the edge and follows the path, and the object's outline is
// rebuilt with the band in place of the part of the edge it covers. The
// vertex links of the object follow its old vertices to their new places.
//
// It is the polygon tool with the band's feedback, a first segment kept off
// the edge's own direction, and its own completion.

#include "kernel/ParallelAttr.h"
#include "ids/StringIds.h"
#include "tools/PolySketcher.h"

#include <memory>
#include <vector>

class CVQShape;

// The two sides of a band along a path: side i has one point per path
// point, the first on the edge's line, the joints mitred.
struct ExtrudeBand {
    std::vector<LongPoint> sides[2];
};

// The band along the path's points on the edge S-E; false when the path has
// fewer than two points.
bool ComputeExtrudeBand(const LongPoint* path, int count, const ParallelAttr& attr, const LongPoint& S,
                        const LongPoint& E, ExtrudeBand& band);

// The object's outline rebuilt with the band along the path inserted into
// its edge from S to E: one object, or two when an open object's band
// stays open at its far end. e is the index of the edge that starts at S.
// False, nothing built, when no edge of the object starts exactly at S or
// the band cannot be computed.
bool BuildExtrudedOutline(const CVQShape& object, const LongPoint& S, const LongPoint& E, const ParallelAttr& attr,
                          const std::vector<LongPoint>& path, std::vector<std::unique_ptr<CVQShape>>& results,
                          int& e);

class CExtrudeSketcher : public CPolySketcher {
public:
    CExtrudeSketcher(const ParallelAttr& attr, bool multiSegment, const LongPoint& S, const LongPoint& E,
                     CVQShape* object);

    void Begin(CDC* dc, const LongPoint& start) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    SketchEvent ClassifyEvent() override;
    void Draw(CDC* dc) override;
    void Update(const LongPoint& point) override;

    // Whether the band closes at its far end.
    bool ClosesFarEnd() const { return (m_attr.m_endCaps & 2) != 0; }

    ParallelAttr m_attr;
    bool m_multiSegment;
    LongPoint m_S;
    LongPoint m_E;
    CVQShape* m_object;       // not owned
    Fixed m_tiltLimit = 0;    // 16.16 degrees
    // The press could not start a band (no width, or a foot at or too near
    // an end of the edge): the tool cancels at its first event.
    bool m_refused = false;
};
