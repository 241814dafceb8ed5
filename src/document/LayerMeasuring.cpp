#include "document/LayerMeasuring.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"

namespace {

// Makes a layer the active one for as long as it lives, without telling
// the views (nothing is drawn meanwhile), and the active one again after.
class ActiveLayerStandIn {
public:
    ActiveLayerStandIn(CSolvaneDoc& doc, int index) : m_doc(doc), m_active(doc.ActiveLayerIndex())
    {
        m_doc.SetActiveLayerIndex(index);
    }
    ~ActiveLayerStandIn() { m_doc.SetActiveLayerIndex(m_active); }
    ActiveLayerStandIn(const ActiveLayerStandIn&) = delete;
    ActiveLayerStandIn& operator=(const ActiveLayerStandIn&) = delete;

private:
    CSolvaneDoc& m_doc;
    int m_active;
};

}  // namespace

void MeasureLayerAgain(CSolvaneDoc& doc, CLayer& layer, IShapeViewServices& view)
{
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        if (doc.GetLayer(i) == &layer) {
            const ActiveLayerStandIn standIn(doc, i);
            layer.UpdateMeasureTexts(view);
            return;
        }
    }
    layer.UpdateMeasureTexts(view);
}

void MeasureAllLayersAgain(CSolvaneDoc& doc, IShapeViewServices& view)
{
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        const ActiveLayerStandIn standIn(doc, i);
        doc.GetLayer(i)->UpdateMeasureTexts(view);
    }
}
