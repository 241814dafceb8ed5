#pragma once
// A random drawing for the undo tests that compare two histories of the
// same seed: lines, polygons (some labelled) and groups, part of it
// selected.

#include "ViewTestSupport.h"

#include "model/VQGroupShape.h"
#include "view/SelectionOperations.h"

#include <algorithm>
#include <random>
#include <vector>

// Adds count objects to the active layer of the view's drawing: lines and
// polygons (half the polygons labelled when labels is set), a tenth of
// them grouped with up to three more lines; then selects about a quarter
// of the layer's objects.
inline void AddRandomObjects(CSolvaneDoc& doc, CSolvaneView& view, std::mt19937& random, int count, bool labels)
{
    const auto coordinate = [&](double limit) { return std::uniform_real_distribution<double>(10, limit)(random); };
    for (int i = 0; i < count; ++i) {
        const bool polygon = random() % 3 == 0;
        CVQShape* shape = MakeBoxPolygonOrLine(polygon, coordinate(1100), coordinate(1400), coordinate(80),
                                               coordinate(60));
        if (random() % 10 == 0) {
            std::vector<CVQShape*> members{shape};
            for (int k = int(random() % 3); k >= 0; --k)
                members.push_back(MakeBoxPolygonOrLine(false, coordinate(1100), coordinate(1400), 20, 20));
            auto* group = new CVQGroupShape(members);
            group->UpdateExtents();
            doc.AddShape(group);
            continue;
        }
        doc.AddShape(shape);
        if (labels && polygon && random() % 2 == 0)
            shape->ShowAreaLabel(true, view);
    }
    view.Selecting().ClearSelectionList();
    std::vector<CVQShape*> shapes(doc.GetActiveLayer()->m_shapes.begin(), doc.GetActiveLayer()->m_shapes.end());
    for (CVQShape* shape : shapes)
        if (random() % 4 == 0)
            view.Services().SelectShape(shape, true, false);
}

// Where the selected objects stand in the layer, in the selection's order;
// every one must be the layer's.
inline std::vector<long> SelectedPlaces(CSolvaneView& view, const CVQShapeArray& layer)
{
    std::vector<long> places;
    for (CVQShape* selected : view.GetSelection()) {
        const auto at = std::find(layer.begin(), layer.end(), selected);
        EXPECT_NE(at, layer.end());
        places.push_back(long(at - layer.begin()));
    }
    return places;
}
