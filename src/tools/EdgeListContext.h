#pragma once
// CMetaContext: the edge-list workspace of the outline operations (Add,
// Subtract, Attach and the extrude tool). They take drawing objects apart
// into outline edges, cut, sort and chain those edges, and build a new
// drawing object from the resulting chain; this class holds such a chain
// and is the one place where a chain becomes a drawing object again.
//
// It also holds the two-outline workspace that Add and Subtract share: two
// working lists of edges (list 0 and list 1) loaded from two outlines and
// split at every crossing of the two, the classification of a point or an
// edge against an outline, and the step that takes an edge out of a working
// list during the walk. Every list owns its edges; all of them are empty
// between operations.

#include "kernel/LongRect.h"
#include "model/Edge.h"

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class CVQShape;

// An owning chain of edges whose positions survive insertions and removals
// elsewhere in it.
using EdgeChain = std::list<std::unique_ptr<CEdge>>;

// Where a point lies against an outline.
enum PointClass : int {
    kOnOutline = 0,
    kInside = 1,
    kOutside = 2,
};

// Classifies a point against the shape's outline: on it (within the point
// tolerance), inside or outside, by counting the crossings of a ray to the
// right of the point (exactly, for an outline of straight edges).
int ClassifyPoint(const LongPoint& point, const CVQShape& shape);

// Boxes filed by the bands of one axis they span, so that a line across
// that axis finds the few boxes that may reach it without looking at all.
class BoxBands {
public:
    // Files each box over its span on the axis (y when alongY, else x),
    // grown by reach on both sides.
    void Build(const std::vector<LongRect>& boxes, bool alongY, std::int64_t reach);
    void Clear();
    // The boxes whose grown span holds v (and perhaps a few more), in
    // ascending order.
    void Near(std::int64_t v, std::vector<std::uint32_t>& out) const;

private:
    std::int64_t m_origin = 0;
    std::int64_t m_size = 1;
    std::int64_t m_count = 0;
    // Band b's boxes are m_boxes[m_starts[b]] up to m_boxes[m_starts[b + 1]].
    std::vector<std::uint32_t> m_starts;
    std::vector<std::uint32_t> m_boxes;
    // Boxes spanning too many bands to be filed in each.
    std::vector<std::uint32_t> m_long;
};

// Boxes filed in a grid of cells, for finding those that may meet a box.
class BoxGrid {
public:
    // Files each box grown by reach on every side; the boxes marked in
    // everywhere are listed for every query instead.
    void Build(const std::vector<LongRect>& boxes, std::int64_t reach, const std::vector<bool>& everywhere = {});
    void Clear();
    // The boxes whose grown box meets r (and perhaps a few more), in
    // ascending order.
    void Near(const LongRect& r, std::vector<std::uint32_t>& out) const;

private:
    std::int64_t m_originX = 0, m_originY = 0, m_size = 1, m_columns = 0, m_rows = 0;
    std::vector<std::uint32_t> m_starts;
    std::vector<std::uint32_t> m_boxes;
    std::vector<std::uint32_t> m_long;
    // The last query that listed a box.
    mutable std::vector<std::uint32_t> m_stamps;
    mutable std::uint32_t m_stamp = 0;
};

// A shape's outline edges taken once, with their boxes, for classifying many
// points against it.
class OutlineProbe {
public:
    // Outlines with at least this many edges file them in bands, so that
    // a classification looks only at the edges near its rays; smaller ones
    // are walked whole. The answers are the same either way.
    static std::size_t s_bandsMinimum;

    void Load(const CVQShape& shape);
    // The outline of these edges, all within the extents.
    void Load(std::vector<std::unique_ptr<CEdge>> edges, const LongRect& extents);
    void Clear();
    int Classify(const LongPoint& point) const;
    // For an outline of straight edges alone: on it only within a unit or
    // two (what rounding a crossing to the grid moves a point), else
    // inside or outside exactly. Outlines with curves answer as Classify.
    int ClassifyClosely(const LongPoint& point) const;
    const std::vector<std::unique_ptr<CEdge>>& Edges() const { return m_edges; }

private:
    // The answer for an outline of straight edges alone: on it when an
    // edge holds the point, else by the parity of the edges crossing the
    // ray to the right, each edge taken to span the heights from its lower
    // end up to, not including, its upper one, and the crossing found
    // exactly. A ray passing a vertex then meets exactly one of its edges or
    // neither, whichever side of it the ray passes.
    int ClassifyAmongStraightEdges(const LongPoint& point, bool closely = false) const;

    LongRect m_extents;
    std::vector<std::unique_ptr<CEdge>> m_edges;
    std::vector<LongRect> m_bounds;
    bool m_banded = false;
    bool m_straight = true;
    // For the rays along x, and along y.
    BoxBands m_rows;
    BoxBands m_columns;
    mutable std::vector<std::uint32_t> m_near;
};

class CMetaContext {
public:
    // Pairs of outlines where the second has at least this many edges look
    // for the crossings of each edge of the first among the second's edges
    // near it; smaller ones try every pair. The cuts are the same either way.
    static std::size_t s_gridMinimum;

    CMetaContext() = default;
    virtual ~CMetaContext();
    CMetaContext(const CMetaContext&) = delete;
    CMetaContext& operator=(const CMetaContext&) = delete;

    // Adds the shape's outline edges at the tail (atTail) or the head of the
    // chain, each reversed when reverse is set, so that the added run is a
    // chain in the list's order.
    void AddShapeEdges(const CVQShape& shape, bool atTail, bool reverse);
    // Deletes every edge of the chain.
    void ClearEdges();
    // Builds a new drawing object from the chain (which must not be empty)
    // and empties it. With join, consecutive straight edges along one
    // horizontal or vertical line become one first. A chain of straight
    // edges becomes a polygon (closed when its ends meet within the point
    // tolerance), any other chain a compound outline. The attribute source,
    // when given, lends its pen, and its fill when the result is closed.
    std::unique_ptr<CVQShape> CreateShapeFromEdges(const CVQShape* attributeSource, bool join);

    EdgeChain m_edges;

protected:
    // A working list's edge with its bounds, kept for the crossing search.
    // Where the two outlines run along one stretch, each has an edge of
    // exactly that stretch (the same ends and course); such an edge is
    // marked with the side the two outlines' insides lie on.
    enum Shared : std::uint8_t {
        kNotShared = 0,
        // Both insides on the same side of the stretch (one outline runs
        // along the other's side from within).
        kSharedSameSide = 1,
        // The insides on either side (two outlines side by side).
        kSharedOppositeSides = 2,
    };
    struct WorkEdge {
        std::unique_ptr<CEdge> edge;
        LongRect bounds;
        std::uint8_t shared = kNotShared;
    };
    using WorkList = std::list<WorkEdge>;
    using Position = WorkList::iterator;

    // Loads list 0 from shape0 and list 1 from shape1 and cuts both at
    // every crossing of the two outlines. True when they overlap: an edge
    // of one runs inside the other, or (with sideBySide) the two run
    // along a stretch with their insides on either side of it. Outlines
    // that only touch (at a point, or along a stretch from outside when
    // sideBySide is not set) do not count.
    bool LoadAndSplit(const CVQShape& shape1, const CVQShape& shape0, bool sideBySide = false);
    // Deletes every edge left in the working lists and the chain.
    void EndPairOperation();
    // Moves each vertex of list 1 that lies within the point tolerance of a
    // vertex of list 0 onto it, so that the two outlines share the point a
    // walk goes on from. True when the lists share a vertex.
    bool SnapToVerticesOfList0();
    // An edge against outline k: by its start point, else its end point,
    // else its midpoint; on the outline when all three lie on it.
    int ClassifyEdge(const CEdge& edge, int k) const;
    // Takes the edge at node out of list k and moves node on in the
    // direction of travel, wrapping round at the list's ends.
    std::unique_ptr<CEdge> TakeEdge(Position& node, int k, bool reverse);
    // Whether the chain's first start is exactly its last end.
    bool ChainClosesExactly() const;
    // Files the ends of the working lists' edges for FindAt; the walk then
    // keeps the file up to date as it takes edges.
    void FileEdgeEnds();
    // The edge of list k that starts (atStart) or ends at the point, if any.
    std::optional<Position> FindAt(int k, const LongPoint& point, bool atStart);
    // +1 or -1 by the direction outline k was loaded in (the sign of its
    // area), 0 for an outline without area.
    int Orientation(int k) const { return m_orientation[k]; }

    // Marks the edges of the two lists that run along the same stretch.
    void MarkSharedEdges();
    // Whether an edge of either list lies inside the other outline, or
    // the two lists hold a stretch side by side.
    bool Overlap(bool sideBySide) const;

    const CVQShape* m_pShapes[2] = {nullptr, nullptr};
    WorkList m_edgeLists[2];
    int m_orientation[2] = {0, 0};
    // The ends of each list's edges (FileEdgeEnds), by point.
    std::unordered_multimap<std::uint64_t, Position> m_ends[2];
    // The two outlines as they were loaded (the working lists are cut and
    // emptied by the walk).
    OutlineProbe m_outlines[2];
    // The closed outlines one pair operation built; the operation that
    // started it moves them out.
    std::vector<std::unique_ptr<CVQShape>> m_results;
};
