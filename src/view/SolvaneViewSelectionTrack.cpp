// The wireframe of the selection that the rotate tool turns with its dial.

#include "view/SolvaneView.h"
#include "model/ShapeKinds.h"
#include "view/SolvaneViewImpl.h"

#include "dims/VQAssocDim.h"
#include "document/SolvaneDoc.h"
#include "model/TrackContext.h"
#include "model/VQShape.h"
#include "platform/DC.h"
#include "render/DrawContext.h"

void CSolvaneView::CSelectionOperations::DrawSelectionTrack(CDC* dc, const TrackRotation* transform)
{
    if (!dc)
        return;
    CMapper& mapper = m_view.m_viewport.Mapper();
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    CDrawContext context(dc, &mapper, TablesOf(m_view.m_pDocument));
    context.UseDefaultPen(false);
    for (CVQShape* shape : m_view.m_selection) {
        if (shape->m_locked)
            continue;
        // A dimension tied to an object that stays behind follows that
        // object, not the selection.
        if (ShapeAs<CVQAssocDim>(shape)) {
            CVQShape* partner = nullptr;
            if (m_view.m_impl->FindActiveLayerLink(shape, -1, partner) && partner && !IsShapeSelected(partner, true))
                continue;
        }
        std::unique_ptr<CTrackContext> track = shape->CreateTrackContext(CTrackContext::kRotatedShape, transform, mapper);
        if (!track)
            continue;
        track->m_pView = &m_view;
        shape->TrackDraw(context, *track);
    }
    dc->SetBkMode(oldMode);
}
