// What the drawing objects' tracking loops ask of the view: the mouse, the
// feedback drawn into the back buffer, scrolling toward a pointer outside
// the viewport, clamping and snapping of points, the size read-out and the
// cursor feedback.

#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/Edge.h"
#include "model/PointSnap.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "platform/Resources.h"
#include "platform/TrackLoop.h"
#include "platform/WidgetTrackSource.h"

#include <QLabel>

#include <algorithm>
#include <cstdint>
#include <limits>

// The view's tracking source: its window's input, with the picture only
// shown while the loop runs; the view and its document stay alive until
// the loop ends.
class CViewTrackSource : public WidgetTrackSource {
public:
    explicit CViewTrackSource(CSolvaneView& view) : WidgetTrackSource(&view, view.Clock()), m_view(view)
    {
        if (view.GetDocument())
            Keep(static_cast<const void*>(view.GetDocument()));
        if (m_view.m_impl->m_trackingLoops++ == 0)
            m_view.HoldRendering(true);
    }
    ~CViewTrackSource() override
    {
        if (--m_view.m_impl->m_trackingLoops == 0) {
            m_view.HoldRendering(false);
            m_view.update();
        }
    }

private:
    CSolvaneView& m_view;
};

std::unique_ptr<TrackSource> CSolvaneView::CaptureMouse()
{
    return std::make_unique<CViewTrackSource>(*this);
}

// A device context on the back buffer in client pixels, and showing
// what was drawn into it.
std::unique_ptr<CDC> CSolvaneView::GetFeedbackDC()
{
    return std::make_unique<CDC>(BackBuffer());
}

void CSolvaneView::FlushFeedback()
{
    ShowBackBuffer(nullptr);
}

// ---- scrolling toward the pointer ---------------------------------------------------------

// One scroll step toward a client point outside the viewport, at most
// one every 50 ms; with redraw the window is repainted at once.
bool CSolvaneView::AutoScroll(int x, int y, bool redraw)
{
    const DWORD now = m_pClock->Now();
    if (!m_viewport.AutoScrollAllowed(now, redraw))
        return false;
    const int r = GetRulerOffset().x;
    const POINT view = GetViewportSize();
    SIZE delta{0, 0};
    if (x < r)
        delta.cx = -m_viewport.LineSteps().cx;
    else if (x > r + view.x)
        delta.cx = m_viewport.LineSteps().cx;
    if (y < r)
        delta.cy = -m_viewport.LineSteps().cy;
    else if (y > r + view.y)
        delta.cy = m_viewport.LineSteps().cy;
    if (redraw)
        m_viewport.NoteAutoScroll(now);
    if ((delta.cx == 0 && delta.cy == 0) || !OnScrollBy(delta, redraw))
        return false;
    if (redraw) {
        Invalidate();
        UpdateWindow();
    }
    return true;
}

// ---- points -------------------------------------------------------------------------------

// The point clamped into the pages; true when it moved.
bool CSolvaneView::ClampToDrawing(LongPoint& point)
{
    if (!m_pDocument)
        return false;
    auto limit = [](std::int64_t pages, std::int64_t size) {
        return Fixed(std::clamp<std::int64_t>(pages * size * 65536, 0, std::numeric_limits<Fixed>::max()));
    };
    const Fixed right = limit(m_pDocument->PagesAcross(), m_pDocument->PageWidth());
    const Fixed bottom = limit(m_pDocument->PagesDown(), m_pDocument->PageHeight());
    const LongPoint before = point;
    point.x = std::clamp(point.x, Fixed(0), right);
    point.y = std::clamp(point.y, Fixed(0), bottom);
    return !(point == before);
}

// With keySnap the held object-snap key (C centre, E end, M middle) is
// tried first; then an object point near the point (Snap To Object),
// else the grid while grid snapping is on.
void CSolvaneView::SnapPoint(LongPoint& point, bool keySnap)
{
    if (keySnap) {
        const SnapKey key = HeldSnapKey();
        if (key != SnapKey::None && SnapToObjectFeature(point, int(key)))
            return;
    }
    if (m_pDocument && m_pDocument->SnapToObject() && SnapToObjectPoint(point))
        return;
    if (m_pointSnapMode == PointSnapMode::ObjectsOrGrid)
        SnapToGrid(point);
}

bool CSolvaneView::SnapToObjectFeature(LongPoint& point, int mode)
{
    CLayer* layer = m_impl->GetActiveLayer();
    if (!layer)
        return false;
    if (mode == int(SnapKey::Centre)) {
        bool found = false;
        double best = 0.0;
        LongPoint nearest{};
        // Only objects whose extents hold the point (a unit to spare) count.
        const auto clamp = [](std::int64_t v) { return Fixed(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
        const LongRect around{clamp(std::int64_t(point.x) - 2), clamp(std::int64_t(point.y) - 2),
                              clamp(std::int64_t(point.x) + 2), clamp(std::int64_t(point.y) + 2)};
        std::vector<CVQShape*> buffer;
        const std::vector<CVQShape*>* near = layer->ShapesNear(around, buffer);
        for (const CVQShape* shape : near ? *near : layer->m_shapes.Objects()) {
            const LongRect e = shape->GetExtents();
            if (std::int64_t(point.x) < std::int64_t(e.left) - 1 || std::int64_t(point.x) > std::int64_t(e.right) + 1
                || std::int64_t(point.y) < std::int64_t(e.top) - 1 || std::int64_t(point.y) > std::int64_t(e.bottom) + 1)
                continue;
            const LongPoint centre{Fixed(std::int64_t(e.left) + ((std::int64_t(e.right) - e.left) >> 1)),
                                   Fixed(std::int64_t(e.top) + ((std::int64_t(e.bottom) - e.top) >> 1))};
            const double dx = double(centre.x) - point.x;
            const double dy = double(centre.y) - point.y;
            const double distance = dx * dx + dy * dy;
            if (!found || distance < best) {
                found = true;
                best = distance;
                nearest = centre;
            }
        }
        if (found)
            point = nearest;
        return found;
    }
    POINT device;
    m_viewport.Mapper().LPtoDPPoint(device, point);
    std::vector<CVQShape*> buffer;
    const std::vector<CVQShape*>* near = nullptr;
    LongRect around;
    if (CLayer::HitSearchRect(device, m_viewport.Mapper(), CLayer::kHitSearchPixels, around))
        near = layer->ShapesNear(around, buffer);
    for (const CVQShape* shape : near ? *near : layer->m_shapes.Objects()) {
        const std::unique_ptr<CEdge> edge = shape->FindEdgeAt(device, m_viewport.Mapper());
        if (!edge)
            continue;
        if (mode == int(SnapKey::End)) {
            auto distance = [&](const LongPoint& q) {
                const double dx = double(q.x) - point.x;
                const double dy = double(q.y) - point.y;
                return dx * dx + dy * dy;
            };
            point = distance(edge->m_end) < distance(edge->m_start) ? edge->m_end : edge->m_start;
            return true;
        }
        if (mode == int(SnapKey::Middle) && edge->m_kind != CEdge::kBezier) {
            LongPoint middle;
            point = edge->GetMidPoint(middle);
            return true;
        }
    }
    return false;
}

// ---- the size read-out ---------------------------------------------------------------------

// The size read-out's four lines: a label (string 820 + kind) and an
// angle (kinds below 1) or a length in the drawing's units.
void CSolvaneView::SetSizeField(int line, int labelKind, Fixed value)
{
    if (line < 0 || line > 3 || !m_pDocument)
        return;
    CString text = LoadString(kFirstSizeLabel + UINT(labelKind));
    const CDimUnit& units = m_pDocument->DimUnit();
    if (labelKind < 1) {
        text += units.FormatAngle(value, false);
    } else {
        const ScalePair scale = GetActiveLayerScale();
        const int ratio[2] = {scale.numerator, scale.denominator};
        text += units.FormatValue(units.LengthToValue(ratio, value), false);
    }
    m_sizeLines[size_t(line)] = CodePage::ToQString(text);
}

void CSolvaneView::ClearSizeFields()
{
    for (QString& line : m_sizeLines)
        line.clear();
}

void CSolvaneView::OnUpdateSizeFieldPane(CCmdUI* ui)
{
    if (ui->m_nID < kCmdSizeFieldFirst || ui->m_nID > kCmdSizeFieldLast)
        return;
    ui->SetText(m_sizeLines[size_t(ui->m_nID - kCmdSizeFieldFirst)]);
}
