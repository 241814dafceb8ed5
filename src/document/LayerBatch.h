#pragma once
// Layers made in one go: the layers CSolvaneDoc::InsertLayerSorted would
// make of many names one by one, in that order, at the places it would put
// them, in time linear in the layers once the new names are sorted (one by
// one, each insertion looks through every layer before it). The import of a
// CAD drawing of a hundred thousand layers makes them so.

#include <functional>
#include <string>
#include <vector>

class CLayer;
class CSolvaneDoc;

// Each layer is made, and a name in use asked again as InsertLayerSorted
// asks, before any goes in; made, when given, is called after each name and
// may throw, and then none goes in. The layers in the order of the names,
// null where the question was cancelled.
std::vector<CLayer*> InsertLayersSorted(CSolvaneDoc& doc, const std::vector<std::string>& names,
                                        const std::function<void()>& made = {});
