/*
 * Starts the given document afresh and fills its layer 0 with shapes whose place and kind follow
 * from their number alone, so equal counts give the same pattern, each shape getting its points
 * through P and its extents before it joins the layer.
 */
#include "MixedDrawing.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/VQCircle.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"

namespace {

// A step is 0x1000 units, a sixteenth of 0x10000: P(5, 3) is (20480, 12288).
LongPoint P(int x, int y)
{
    return LongPoint{x * 0x1000, y * 0x1000};
}

}  // namespace

void FillMixedDrawing(CSolvaneDoc& doc, int objects)
{
    doc.OnNewDocument(nullptr);
    doc.SetActiveLayerIndex(0);
    CLayer* layer = doc.GetLayer(0);
    for (int i = 0; i < objects; ++i) {
        // Object 2501 lands in column 501 of row 2 and, as 2501 % 4 is 1, is a polygon. 1,000
        // divides by 4, so a column holds the same kind in every row.
        const int x = i % 1000;
        const int y = i / 1000;
        CVQShape* shape = nullptr;
        switch (i % 4) {
        case 0:
            shape = new CVQLineShape(P(x, y), P(x + 5, y + 3), 0);
            break;
        case 1: {
            auto* polygon = new CVQPolygonShape(CVQPolygonShape::kPolygon, 5, true);
            // The corners zigzag between y and y + 4 while x moves on by one step.
            for (int k = 0; k < 5; ++k)
                polygon->SetShapePoint(k, P(x + k, y + (k % 2) * 4));
            shape = polygon;
            break;
        }
        case 2: {
            auto* rect = new CVQRectangle(CVQRectangle::kCornerDrawn);
            const LongPoint corners[] = {P(x, y), P(x + 4, y), P(x + 4, y + 2), P(x, y + 2)};
            for (int k = 0; k < 4; ++k)
                rect->SetShapePoint(k, corners[k]);
            shape = rect;
            break;
        }
        default: {
            auto* circle = new CVQCircle(CVQCircle::kCentreRadius);
            circle->SetShapePoint(0, P(x, y));
            circle->SetShapePoint(1, P(x + 3, y));
            shape = circle;
            break;
        }
        }
        shape->UpdateExtents();
        layer->m_shapes.Add(shape);
    }
}
