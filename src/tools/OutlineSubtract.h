#pragma once
// CSubContext: the Subtract command's outline work. The frontmost selected
// object (the cutter) is cut out of each other selected object (a target):
// a closed cutter removes its area, a plain line splits the target into
// the pieces on either side of it. The cutter stays as it is.

#include "tools/EdgeListContext.h"
#include "ids/StringIds.h"

#include <cstdint>
#include <memory>
#include <vector>

class CVQPolygonShape;
class CVQShape;

class CSubContext : public CMetaContext {
public:
    // Not locked, and either closed with an area other than 0 and no area
    // label shown, or exactly a line object (not a kind derived from it).
    static bool IsSubtractable(const CVQShape& shape);
    // The cutter is subtractable and some subtractable object of others
    // overlaps its extents. Changes nothing.
    static bool CanSubtract(const CVQShape& cutter, const std::vector<CVQShape*>& others);

    // Cuts the cutter out of each target. On return targets holds exactly
    // the targets that were cut (the caller replaces or deletes them) and
    // results the new objects.
    void Subtract(const CVQShape& cutter, std::vector<CVQShape*>& targets,
                  std::vector<std::unique_ptr<CVQShape>>& results);
    // Whether the last Subtract met a target whose outlines crossed the
    // cutter's but could not be followed round (a walk along the cut
    // edges that found no way on, or ended short of its start): that
    // target would be left out of the result as if it had not been cut,
    // so the caller tells the user and changes nothing.
    bool CutFailed() const { return m_cutFailed; }
    // Cuts one target; true when it produced objects, appended to results.
    // A failed cut contributes nothing.
    bool CutTarget(const CVQShape& target, const CVQShape& cutter, std::vector<std::unique_ptr<CVQShape>>& results);
    // Builds into m_results the closed outlines of the target's area
    // outside the closed cutter; true when at least one was built.
    bool CutPair(const CVQShape& target, const CVQShape& closedCutter);
    // A closed polygon covering the part of the target's extents, grown by
    // 20 units on every side, on one side of the line through a and b; null
    // when the line misses that rectangle.
    static std::unique_ptr<CVQPolygonShape> MakeHalfPlanePolygon(const CVQShape& target, const LongPoint& a,
                                                                 const LongPoint& b, bool side);

private:
    // An edge of the other working list that may follow the walk at the
    // point: one the walk keeps, else one along the shared boundary.
    std::unique_ptr<CEdge> FindContinuation(const LongPoint& point, Position& node, int& k, bool& reverse);
    // Where the other outline goes on from the point with an edge the walk
    // keeps, in the direction the pieces run, that edge; it becomes the
    // walk's list and direction.
    std::unique_ptr<CEdge> TurnAt(const LongPoint& point, Position& node, int& k, bool& reverse);
    // Whether an edge of list k of the given class is kept by the walk: a
    // target edge outside the cutter or a cutter edge inside the target.
    // Of a stretch both outlines run along, the target keeps its edge
    // where the cutter lies on the other side of it (the cutter takes
    // nothing there), and neither keeps one where both lie on one side.
    static bool Kept(int k, int where, std::uint8_t shared)
    {
        if (shared != kNotShared)
            return k == 1 && shared == kSharedOppositeSides;
        return k == 1 ? where == kOutside : where == kInside;
    }

    bool m_cutFailed = false;
};
