/*
 * Runs a drawing tool from the press to its end in one modal loop, and supplies the default steps
 * that tools override. Track stores the event in m_msg, works out the tracked point, asks
 * ClassifyEvent what the event means, and then calls Update, AddPoint, Complete or Cancel. Because
 * feedback is inverted into the picture, the loop erases it before the tool's state or the scroll
 * position changes and draws it again afterwards. A tool that makes an object calls
 * PushCreationUndo first and AddCreatedShape once the object is finished.
 */
#include "tools/Sketcher.h"

#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "model/PointSnap.h"
#include "model/VQShape.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "platform/Rgn.h"
#include "platform/TrackLoop.h"
#include "platform/TrackSource.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"

#include <memory>

namespace {

// The datum code every new object takes: its default datum.
constexpr std::int16_t kDefaultDatum = -3;

// The left, right and middle button messages are numbered without a gap, from WM_LBUTTONDOWN to
// WM_MBUTTONDBLCLK. Mouse moves and the wheel lie just outside the range.
bool IsButtonMessage(UINT message)
{
    return message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK;
}

}  // namespace

CSketcher::~CSketcher() = default;

// Returns false for a null view or start point and after a cancel, otherwise whatever Complete
// returns. Begin is paired with exactly one Cancel or Complete, which gives the device context its
// pen and brush back.
bool CSketcher::Track(IToolViewServices* view, const POINT* start, const RECT* clip, int flags)
{
    if (!view || !start)
        return false;
    m_pView = view;
    m_nFlags = flags;
    CMapper& mapper = view->GetMapper();
    const bool mayScroll = !(flags & TrackFlags::NoAutoScroll);
    const bool maySnap = !(flags & TrackFlags::NoSnap);

    LongPoint previous;
    // The start already includes the scroll origin, so none is added here, unlike for the client
    // points in the loop.
    mapper.DPtoLPPoint(previous, *start);
    if (maySnap && !KeyState().IsDown(VK_CONTROL))
        view->SnapPoint(previous, false);
    LongPoint current = previous;

    std::unique_ptr<CDC> dc = view->GetFeedbackDC();
    CRgn clipRegion;
    if (clip) {
        clipRegion.CreateRectRgnIndirect(*clip);
        dc->SelectClipRgn(&clipRegion);
    }
    std::unique_ptr<TrackSource> source = view->CaptureMouse();
    POINT origin = view->GetScrollOrigin(true);
    // Shifts drawing pixels to client pixels: with an origin of 300, drawing pixel 350 lands at
    // 50. The clip region is in device units and is not moved by this.
    dc->SetViewportOrg(-origin.x, -origin.y);

    // The guides and the hint are inverting drawings too: they are taken
    // away round every drawing of the feedback so that the two never mix.
    auto hideAids = [view] {
        view->ShowCursorHintNoLock(false);
        view->ShowCursorGuides(false, true);
    };
    auto showAids = [view] {
        view->ShowCursorGuides(true, true);
        view->ShowCursorHintNoLock(true);
    };
    auto drawFeedback = [&] {
        Draw(dc.get());
        view->FlushFeedback();
    };
    auto eraseFeedback = [&] {
        Erase(dc.get());
        view->FlushFeedback();
    };
    auto followScroll = [&] {
        origin = view->GetScrollOrigin(true);
        dc->SetViewportOrg(-origin.x, -origin.y);
    };
    // The viewport begins after the rulers. PtInRect leaves out the right and bottom edges, so
    // with an offset of 20 and a width of 400, x = 419 is inside and 420 is outside.
    auto outsideViewport = [view](const POINT& client) {
        const POINT r = view->GetRulerOffset();
        const POINT size = view->GetViewportSize();
        return !PtInRect(RECT{r.x, r.y, r.x + size.x, r.y + size.y}, client);
    };

    // Begin must come before the first drawing, as it sets the inverting mode that lets the
    // drawing be erased.
    Begin(dc.get(), previous);
    hideAids();
    drawFeedback();
    showAids();

    UINT snapCursor = 0;          // the snap-key cursor showing, or 0
    bool scrollTimer = false;     // the pacing timer runs
    bool ownMovePending = false;  // the next event is the move posted after scrolling
    bool result = false;
    bool captureLost = false;

    for (;;) {
        const TrackEvent event = source->Next();
        // Read and cleared at once, so the mark covers a single event.
        const bool ownMove = ownMovePending;
        ownMovePending = false;
        m_msg = MessageFromTrackEvent(event);
        const POINT client = event.point;

        if (m_msg.message == WM_CAPTURECHANGED) {
            // Cancelled at once. The feedback is taken away first: it lives
            // in the view's picture, which a repaint only shows again, so
            // left there it would stay on the screen.
            captureLost = true;
            hideAids();
            eraseFeedback();
            showAids();
            Cancel(dc.get(), current);
            break;
        }
        if (m_msg.message == WM_TIMER) {
            // The pointer is held outside the viewport: one scroll step per
            // tick, the feedback following, then a move so that the point
            // is evaluated again where the pointer now lies in the drawing.
            if (!mayScroll)
                continue;
            // The pointer is asked for afresh, since it may have come back inside since the timer
            // was started; then the timer ends without a scroll.
            const POINT cursor = source->CursorPos();
            if (!outsideViewport(cursor)) {
                source->StopTimer();
                scrollTimer = false;
                continue;
            }
            view->ShowCursorHint(false);
            view->ShowCursorGuides(false, true);
            // The feedback has to go while the old origin still holds. Erased after the scroll, it
            // would be inverted in the wrong place and leave both copies behind.
            eraseFeedback();
            view->AutoScroll(cursor.x, cursor.y, true);
            followScroll();
            drawFeedback();
            view->ShowCursorGuides(true, true);
            view->ShowCursorHint(true);
            TrackEvent again = TrackEvent::Move(cursor.x, cursor.y, KeyState().MouseKeyFlags());
            again.alt = KeyState().IsDown(VK_MENU);
            source->Post(again);
            ownMovePending = true;
            continue;
        }

        bool keyEvent = false;
        bool pointStep = false;
        if (m_msg.message == WM_KEYDOWN || m_msg.message == WM_KEYUP) {
            if (m_msg.message == WM_KEYDOWN && (m_msg.lParam & kKeyPreviouslyDown))
                continue;   // auto-repeat
            const UINT vk = UINT(m_msg.wParam);
            // These keys can change what the same point means, so they are handled even when the
            // pointer has not moved. Other keys get past the comparisons below only if the point
            // differs.
            keyEvent = vk == VK_BACK || vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_ESCAPE;
            pointStep = true;
        } else if (m_msg.message == WM_MOUSEMOVE) {
            pointStep = true;
        } else if (!IsButtonMessage(m_msg.message)) {
            // System keys and the rest go on as they would without the tool.
            continue;
        }

        bool cursorChange = false;
        if (pointStep) {
            origin = view->GetScrollOrigin(true);
            LongPoint p;
            mapper.DPtoLPPoint(p, POINT{client.x + origin.x, client.y + origin.y});
            const bool clamped = view->ClampToDrawing(p);
            // A tool may let its points snap part way through (m_nFlags).
            if (!(m_nFlags & TrackFlags::NoSnap) && !KeyState().IsDown(VK_CONTROL))
                view->SnapPoint(p, true);

            // The hint is hidden when the first snap key goes down and comes back when none is
            // held. Changing from one such key to another swaps just the cursor.
            const UINT held = HeldSnapKeyCursor();
            if (held != 0) {
                if (snapCursor == 0)
                    view->ShowCursorHint(false);
                if (held != snapCursor) {
                    view->SetTrackingCursor(held);
                    cursorChange = true;
                }
                snapCursor = held;
            } else if (snapCursor != 0) {
                view->ShowCursorHint(true);
                view->SetTrackingCursor(0);
                snapCursor = 0;
                cursorChange = true;
            }

            if (!keyEvent && p == previous)
                continue;
            // The point is compared both before and after the constraint: the first test saves
            // work, the second catches a move that the constraint brings back to the same place.
            p = ConstrainPoint(p);
            if (!keyEvent && p == previous)
                continue;
            // The cursor feedback sits at the snapped and constrained point, but follows the real
            // pointer when that had to be clamped to the drawing.
            POINT device = client;
            if (!clamped) {
                mapper.LPtoDPPoint(device, p);
                device.x -= origin.x;
                device.y -= origin.y;
            }
            view->UpdateCursorFeedback(device, true);
            view->RunIdleWork();
            // Button events skip this block, so Complete, Cancel and AddPoint get the last point
            // tracked by a move or key, not the place of the click itself.
            current = p;
        }

        SketchEvent what = ClassifyEvent();
        // A changed snap cursor may have moved the point, so an event the tool would ignore still
        // refreshes the feedback.
        if (what == SketchEvent::Ignore && cursorChange)
            what = SketchEvent::Update;
        if (m_msg.message == WM_LBUTTONDOWN && event.overOtherWindow)
            what = SketchEvent::Cancel;

        // This must come before Update or AddPoint: Erase draws from the tool's present state, and
        // would invert a different figure once that state had changed.
        if (what != SketchEvent::Ignore) {
            hideAids();
            eraseFeedback();
            showAids();
        }
        if (what == SketchEvent::Cancel) {
            Cancel(dc.get(), current);
            break;
        }
        if (what == SketchEvent::Complete) {
            // Tracking ends before Complete runs, because a tool may open a message box there, as
            // CRotateSketcher does. Clearing snapCursor keeps the hint from being shown a second
            // time after the loop.
            source.reset();
            if (snapCursor != 0)
                view->ShowCursorHint(true);
            snapCursor = 0;
            result = Complete(dc.get(), current);
            break;
        }
        if (what == SketchEvent::AddPoint)
            AddPoint(current);
        else if (what == SketchEvent::Update)
            Update(current);
        if (what != SketchEvent::Ignore)
            hideAids();
        // Scrolling waits for feedback that has been taken away; after the
        // move the loop posted itself, the step has already been taken.
        if (mayScroll && what != SketchEvent::Ignore && !ownMove)
            view->AutoScroll(client.x, client.y, true);
        // The origin is read again after a possible scroll, so that the new feedback lands where
        // the drawing now is.
        followScroll();
        if (what != SketchEvent::Ignore) {
            drawFeedback();
            showAids();
        }
        previous = current;

        if (mayScroll) {
            // The timer is started or stopped only when the pointer crosses the viewport's edge,
            // so moving about outside does not restart its interval.
            const bool outside = outsideViewport(source->CursorPos());
            if (outside && !scrollTimer)
                source->StartTimer(kAutoScrollInterval);
            else if (!outside && scrollTimer)
                source->StopTimer();
            scrollTimer = outside;
        }
    }

    // After a completion the source is already gone; this serves the ways out through Cancel.
    if (source) {
        if (scrollTimer && !captureLost)
            source->StopTimer();
        source.reset();
    }
    if (snapCursor != 0)
        view->ShowCursorHint(true);
    if (clipRegion.HasHandle())
        dc->SelectClipRgn(nullptr);
    return result;
}

// R2_NOT inverts the pixels whatever the pen's colour, so a second pass restores them. The hollow
// brush keeps closed figures from inverting their inside.
void CSketcher::Begin(CDC* dc, const LongPoint&)
{
    dc->SetROP2(R2_NOT);
    m_pOldPen = dc->SelectStockObject(WHITE_PEN);
    m_pOldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
}

// An override should call this too, or the old pen and brush stay unselected and the size fields
// keep their last values.
void CSketcher::Cancel(CDC* dc, const LongPoint&)
{
    if (m_pOldBrush)
        dc->SelectGdiObject(m_pOldBrush);
    if (m_pOldPen)
        dc->SelectGdiObject(m_pOldPen);
    if (m_pView)
        m_pView->ClearSizeFields();
}

bool CSketcher::Complete(CDC* dc, const LongPoint& point)
{
    // The qualified name calls the base version, so a tool's own Cancel does not run on a
    // successful end.
    CSketcher::Cancel(dc, point);
    return true;
}

// A further left press is ignored here; a tool of several clicks must override this and return
// AddPoint for it.
SketchEvent CSketcher::ClassifyEvent()
{
    switch (m_msg.message) {
    case WM_MOUSEMOVE:
        return SketchEvent::Update;
    case WM_KEYDOWN:
        return m_msg.wParam == VK_ESCAPE ? SketchEvent::Cancel : SketchEvent::Update;
    case WM_KEYUP:
        return SketchEvent::Update;
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        return SketchEvent::Complete;
    case WM_RBUTTONDOWN:
        return SketchEvent::Cancel;
    default:
        return SketchEvent::Ignore;
    }
}

void CSketcher::Draw(CDC*)
{
}

// Relies on Draw giving exactly the same pixels as the last time. A tool whose drawing does not
// undo itself must override this.
void CSketcher::Erase(CDC* dc)
{
    Draw(dc);
}

LongPoint CSketcher::ConstrainPoint(const LongPoint& point)
{
    return point;
}

void CSketcher::AddPoint(const LongPoint&)
{
}

void CSketcher::Update(const LongPoint&)
{
}

void CSketcher::PushCreationUndo()
{
    m_pView->RecordUndoStep(kUndoCreation);
}

// Without withDocumentPen the shape keeps the pen and fill its tool gave it. An open shape gets no
// fill in either case. The shape is added to the document before it is selected.
void CSketcher::AddCreatedShape(CVQShape* shape, bool withDocumentPen)
{
    CSolvaneDoc* doc = m_pView->GetDocument();
    if (withDocumentPen) {
        shape->SetPenModel(doc->DefaultPen());
        if (shape->IsClosed())
            shape->SetFillModel(doc->DefaultFill());
    }
    shape->UpdateExtents();
    shape->SetDatumCode(kDefaultDatum);
    doc->AddShape(shape, nullptr);
    m_pView->SelectShape(shape, false, false);
}
