// A drawing read from a file entering the document, and the drawing views
// the document reaches through their services.

#include "document/SolvaneDoc.h"

#include "document/Layer.h"
#include "document/LayerMeasuring.h"
#include "document/SavedView.h"
#include "document/VQReport.h"
#include "model/ShapeViewServices.h"

#include <algorithm>

// Defined here, where the headers of layers, saved views and reports are included, since owning
// pointers need the complete types to delete what they hold.
ReadDrawingParts::ReadDrawingParts() = default;
ReadDrawingParts::~ReadDrawingParts() = default;

void CSolvaneDoc::BeginReadDrawing(bool deleteLayers)
{
    // The selection names objects that are about to go.
    UpdateAllViews(nullptr, kHintDropSelection, nullptr);
    if (deleteLayers)
        DeleteAllLayers();
}

// Moves the parts into the document, which owns them from then on. It sends no hints;
// FinishReadDrawing does that.
void CSolvaneDoc::TakeReadDrawing(ReadDrawingParts& parts)
{
    for (auto& view : parts.savedViews)
        m_savedViews.push_back(view.release());
    parts.savedViews.clear();
    for (auto& report : parts.reports)
        m_reports.push_back(report.release());
    parts.reports.clear();

    // Without this the layers read join behind those already there.
    if (parts.replaceLayers)
        DeleteAllLayers();
    for (auto& layer : parts.layers)
        m_layers.push_back(layer.release());
    parts.layers.clear();
    if (parts.activeLayer) {
        // An index from the file may lie outside the list: with three layers, 7 becomes 2 and -4
        // becomes 0.
        m_activeLayer = GetLayerCount() > 0 ? std::clamp(*parts.activeLayer, 0, GetLayerCount() - 1) : -1;
        if (parts.showHiddenActiveLayer) {
            m_activeLayerTempShown = 0;
            if (CLayer* active = GetActiveLayer(); active && active->m_hidden) {
                active->m_hidden = 0;
                m_activeLayerTempShown = 1;
            }
        }
    }
    if (parts.fieldNames) {
        // The names fill the slots from 1 on; slot 0 is left alone.
        for (std::size_t i = 0; i < parts.fieldNames->size(); ++i)
            m_fieldNames[i + 1] = (*parts.fieldNames)[i];
    }
}

// Zoom and text sizes are settled before the views refresh and scroll. Texts are measured only
// when a view has services to do it.
void CSolvaneDoc::FinishReadDrawing(const ReadDrawingFinish& finish)
{
    if (finish.limitZoom)
        LimitZoomToDrawingSize();
    if (finish.measureTexts) {
        if (IShapeViewServices* view = FirstViewServices())
            MeasureAllLayersAgain(*this, *view);
    }
    if (finish.refreshAttributes)
        UpdateAllViews(nullptr, kHintAttributes, nullptr);
    if (finish.scroll) {
        // The hint carries a pointer, so it gets a copy that lives through the call.
        POINT scroll = *finish.scroll;
        UpdateAllViews(nullptr, kHintZoom, &scroll);
    }
    if (finish.modified)
        SetModifiedFlag(true);
}

void CSolvaneDoc::AttachViewServices(CView* view, IShapeViewServices* services)
{
    // Keeps a view to one entry. Passing null services therefore just detaches it.
    DetachViewServices(view);
    if (view && services)
        m_viewServices.emplace_back(view, services);
}

void CSolvaneDoc::DetachViewServices(CView* view)
{
    std::erase_if(m_viewServices, [view](const auto& entry) { return entry.first == view; });
}

IShapeViewServices* CSolvaneDoc::FirstViewServices() const
{
    // Goes by the document's order of views, not the order in which they signed on, and passes
    // over views without services.
    for (CView* view : GetViews()) {
        for (const auto& [signedOn, services] : m_viewServices) {
            if (signedOn == view)
                return services;
        }
    }
    return nullptr;
}

POINT CSolvaneDoc::FirstViewScroll() const
{
    if (IShapeViewServices* view = FirstViewServices())
        return view->GetScrollOrigin(true);
    return POINT{0, 0};
}
