#pragma once
// CAddContext: the Add command's outline work. It merges overlapping closed
// objects into the outline of their union: the first object is the working
// union, and each candidate whose outline crosses it is merged in, pass
// after pass, until a pass merges nothing.

#include "tools/EdgeListContext.h"
#include "ids/StringIds.h"

#include <memory>
#include <vector>

class CVQShape;

class CAddContext : public CMetaContext {
public:
    // Unlocked, closed, with an outline and an area other than 0.
    static bool IsUnitable(const CVQShape& shape);
    // The shape is unitable and some unitable object of others overlaps its
    // extents. Changes nothing.
    static bool CanUnite(const CVQShape& shape, const std::vector<CVQShape*>& others);

    // Merges the candidates into the shape (which it takes over). On return
    // candidates holds exactly those merged (the caller removes them from
    // the drawing) and results the new objects, the final union last.
    // Nothing is added when the shape itself is not unitable.
    void Unite(std::unique_ptr<CVQShape> shape, std::vector<CVQShape*>& candidates,
               std::vector<std::unique_ptr<CVQShape>>& results);
    // Builds into m_results the closed outlines that bound the union of the
    // two; true when at least one was built.
    bool MergePair(const CVQShape& candidate, const CVQShape& unionShape);

private:
    // Of the outlines one merge built, the union's own (the largest) is
    // put last; those inside it are holes the union encloses, left without
    // a fill.
    void SortOutHoles();
    // An edge of the other working list that lies outside the current
    // list's shape and starts or ends at the point; it becomes the walk's
    // list and direction.
    std::unique_ptr<CEdge> FindContinuation(const LongPoint& point, Position& node, int& k, bool& reverse);
};
