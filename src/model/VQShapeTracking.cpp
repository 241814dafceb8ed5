// The shape base: the modal drag of one handle. The shape moves a private
// copy of its geometry (the tracking record) while the mouse moves, draws
// the copy as an inverted dotted wireframe into the view's image and shows
// its sizes in the view's read-out; only a release after some movement
// writes the copy back. The loop waits for input from the view's tracking
// source; while the pointer is held outside the viewport a timer paces the
// scrolling.

#include "model/VQShape.h"

#include "ids/CursorIds.h"
#include "ids/StringIds.h"
#include "model/PointSnap.h"
#include "model/ShapeViewServices.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/KeyState.h"
#include "platform/Pen.h"
#include "platform/Rgn.h"
#include "platform/TrackLoop.h"
#include "platform/TrackSource.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

namespace {

bool IsOutsideViewport(const POINT& p, const POINT& origin, const POINT& size)
{
    return p.x < origin.x || p.y < origin.y || p.x >= origin.x + size.x || p.y >= origin.y + size.y;
}

// The device context of the feedback while a drag runs: inverting, with an
// optional clip, its settings given back at the end.
class FeedbackDC {
public:
    FeedbackDC(IShapeViewServices& view, const RECT* clip) : m_dc(view.GetFeedbackDC())
    {
        if (clip) {
            m_clip.CreateRectRgnIndirect(*clip);
            m_dc->SelectClipRgn(&m_clip);
        }
        m_oldRop = m_dc->SetROP2(R2_NOT);
        m_oldBkMode = m_dc->SetBkMode(TRANSPARENT);
    }
    ~FeedbackDC()
    {
        m_dc->SetBkMode(m_oldBkMode);
        m_dc->SetROP2(m_oldRop);
        if (m_clip.HasHandle())
            m_dc->SelectClipRgn(nullptr);
    }
    CDC& dc() { return *m_dc; }
    void SetOrigin(const POINT& scroll) { m_dc->SetViewportOrg(-scroll.x, -scroll.y); }

private:
    std::unique_ptr<CDC> m_dc;
    CRgn m_clip;
    int m_oldRop = 0;
    int m_oldBkMode = 0;
};

} // namespace

LongPoint CVQShape::GetTrackRotationPivot(const TrackRotation& rotation) const
{
    switch (rotation.pivotKind) {
    case kPivotDatum:
        return GetDatum();
    case kPivotPoint:
        return rotation.pivot;
    default:
        return GetExtentsCenter();
    }
}

bool CVQShape::TrackHandleDrag(int handle, const POINT& point, IShapeViewServices& view, const RECT* clip)
{
    CMapper& mapper = view.GetMapper();
    std::unique_ptr<CTrackContext> track = CreateTrackContext(handle, nullptr, mapper);
    if (!track)
        return false;
    track->m_pView = &view;

    view.ShowCursorHint(false);
    view.ShowCursorGuides(false, true);
    view.SetHandleTracking(true);
    view.SetCursorHint(kHintBlank);
    bool hintRemoved = false;

    POINT scroll = view.GetScrollOrigin(true);
    view.UpdateCursorFeedback({point.x - scroll.x, point.y - scroll.y}, false);

    bool changed = false;
    {
        std::unique_ptr<TrackSource> source = view.CaptureMouse();
        FeedbackDC feedback(view, clip);
        CDrawContext context(&feedback.dc(), &mapper, nullptr);
        context.UseDefaultPen(false);

        const LongPoint centre = GetExtentsCenter();
        LongPoint last = GetHandle(handle);
        feedback.SetOrigin(scroll);

        // Drawing the same wireframe twice under R2_NOT erases it.
        auto drawFrame = [&] {
            CPen dotted(int(PS_DOT), 1, RGB(0, 0, 0));
            const HGDIOBJ previous = feedback.dc().SelectObject(&dotted);
            TrackDraw(context, *track);
            feedback.dc().SelectGdiObject(previous);
            view.FlushFeedback();
        };

        drawFrame();
        TrackShowSize(*track);
        view.ShowCursorGuides(true, true);
        view.ShowCursorHint(true);

        bool moved = false;
        bool released = false;
        bool scrolling = false;
        const POINT rulers = view.GetRulerOffset();

        auto trackPosition = [&](const TrackEvent& e) {
            const POINT client = e.point;
            scroll = view.GetScrollOrigin(true);
            LongPoint p = mapper.ToDrawing(POINT{client.x + scroll.x, client.y + scroll.y});
            view.ClampToDrawing(p);
            if (!(e.keyFlags & MK_CONTROL))
                view.SnapPoint(p, true);
            if (!view.IsInDrawing(p))
                return;
            const UINT snapCursor = HeldSnapKeyCursor();
            if (snapCursor) {
                view.SetTrackingCursor(snapCursor);
                view.SetCursorHint(0);
                hintRemoved = true;
            } else {
                view.SetTrackingCursor(kCursorCross);
                if (hintRemoved) {
                    view.SetCursorHint(kHintBlank);
                    hintRemoved = false;
                }
            }
            view.UpdateCursorFeedback(client, true);
            if (p == last)
                return;
            view.ShowCursorHintNoLock(false);
            view.ShowCursorGuides(false, true);
            drawFrame();
            view.AutoScroll(client.x, client.y, true);
            scroll = view.GetScrollOrigin(true);
            feedback.SetOrigin(scroll);
            track->m_shift = (e.keyFlags & MK_SHIFT) ? 1 : 0;
            track->m_alt = e.alt ? 1 : 0;
            TrackMove(p.x, p.y, *track);
            drawFrame();
            TrackShowSize(*track);
            last = p;
            moved = true;
            view.ShowCursorGuides(true, true);
            view.ShowCursorHintNoLock(true);
        };

        // Scrolling toward a pointer held outside the viewport is paced by
        // the source's timer, which runs only while the pointer is out.
        auto paceScrolling = [&](const POINT& client) {
            const bool outside = IsOutsideViewport(client, rulers, view.GetViewportSize());
            if (outside && !scrolling)
                source->StartTimer(kAutoScrollInterval);
            else if (!outside && scrolling)
                source->StopTimer();
            scrolling = outside;
        };

        for (bool running = source != nullptr; running;) {
            const TrackEvent e = source->Next();
            switch (ClassifyTrackEvent(e)) {
            case TrackStep::Update:
                trackPosition(e);
                paceScrolling(e.point);
                break;
            case TrackStep::Tick: {
                const POINT cursor = source->CursorPos();
                if (!IsOutsideViewport(cursor, rulers, view.GetViewportSize())) {
                    paceScrolling(cursor);
                    break;
                }
                drawFrame();
                view.AutoScroll(cursor.x, cursor.y, true);
                scroll = view.GetScrollOrigin(true);
                feedback.SetOrigin(scroll);
                drawFrame();
                // The drag goes on as if the pointer had moved.
                TrackEvent again = TrackEvent::Move(cursor.x, cursor.y, e.keyFlags);
                again.alt = e.alt;
                again.time = source->Clock().Now();
                source->Post(again);
                break;
            }
            case TrackStep::Finish:
                released = true;
                running = false;
                break;
            case TrackStep::Cancel:
                running = false;
                break;
            case TrackStep::Ignore:
                break;
            }
        }
        if (source && scrolling)
            source->StopTimer();

        view.ShowCursorHint(false);
        view.ShowCursorGuides(false, true);
        drawFrame();

        if (released && moved) {
            view.InvalidateShape(this, true);
            TrackComplete(*track);
            if (CVQShape* label = GetShownAreaLabel()) {
                view.InvalidateShape(label, true);
                label->MoveBy(GetExtentsCenter() - centre);
                view.InvalidateShape(label, true);
            }
            ApplyDimFormat(mapper);
            UpdateMeasureText(view);
            RefreshDatum();
            view.InvalidateShape(this, true);
            changed = true;
        }
        // The source goes here, which lets the mouse go.
    }

    track.reset();
    view.ClearSizeFields();
    view.SetHandleTracking(false);
    if (!hintRemoved)
        view.SetCursorHint(0);
    view.EndCursorFeedback(false);
    view.ShowCursorGuides(true, true);
    view.ShowCursorHint(true);
    return changed;
}
