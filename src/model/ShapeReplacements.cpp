/*
 * Keeps pending replacements as pairs of old and new shape and, apart from them, a queue of old
 * shapes it must delete; recording fills both, and a commit redirects the links before it destroys
 * anything.
 */
#include "model/ShapeReplacements.h"

#include "model/LinkVertexList.h"
#include "model/VQShape.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace {

// Used on the user-interface thread only, between a transform and the next
// commit.
std::vector<std::pair<const CVQShape*, CVQShape*>>& Replacements()
{
    static std::vector<std::pair<const CVQShape*, CVQShape*>> map;
    return map;
}

std::deque<CVQShape*>& ReplacedShapes()
{
    static std::deque<CVQShape*> list;
    return list;
}

} // namespace

void RecordShapeReplacement(const CVQShape* old, CVQShape* replacement)
{
    auto& map = Replacements();
    auto it = std::find_if(map.begin(), map.end(), [&](const auto& entry) { return entry.first == old; });
    if (it != map.end())
        it->second = replacement;
    else
        map.emplace_back(old, replacement);
}

void RecordReplacedShape(CVQShape* old)
{
    // Each pointer is queued once, since a second entry would be deleted twice on commit; null is
    // dropped.
    if (old && std::find(ReplacedShapes().begin(), ReplacedShapes().end(), old) == ReplacedShapes().end())
        ReplacedShapes().push_back(old);
}

int PendingShapeReplacements()
{
    return int(Replacements().size());
}

int PendingReplacedShapes()
{
    return int(ReplacedShapes().size());
}

void CommitShapeReplacements(CLinkVertexList& links)
{
    // Moved to a local first, so the loop walks a list that new records cannot change.
    auto map = std::move(Replacements());
    Replacements().clear();
    for (const auto& [old, replacement] : map)
        links.ReplaceShape(old, replacement);
    auto& waiting = ReplacedShapes();
    while (!waiting.empty()) {
        // Taken off the queue before deletion, so no dangling pointer stays in it.
        CVQShape* old = waiting.front();
        waiting.pop_front();
        old->RemoveLinks(links);
        delete old;
    }
}
