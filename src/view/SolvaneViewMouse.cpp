// The presses in a drawing view: the order in which a left press is offered
// to the rulers, the layer buttons, a mode tool and the current tool; the
// picks of the tools that start from a clicked object, with their counted
// refusals; the tool commands; the right button and the double click.

#include "view/SolvaneView.h"
#include "model/ShapeKinds.h"
#include "view/SolvaneViewImpl.h"
#include "view/commands/ToolCommands.h"
#include "view/commands/TransformCommands.h"
#include "view/ViewSettings.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "model/Edge.h"
#include "model/PointSnap.h"
#include "model/VQArcShape.h"
#include "model/VQCircle.h"
#include "model/VQShape.h"
#include "platform/CommandRouter.h"
#include "platform/DC.h"
#include "platform/DispatchGuard.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/PopupMenu.h"
#include "platform/Resources.h"
#include "tools/ExtrudeBreakUpDlg.h"
#include "tools/ToolTable.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QStatusTipEvent>

#include <cmath>

namespace {

// Turns Qt mouse events into presses with key flags and client pixels, then hands a left press
// down a chain in which the first taker ends it. The scroll origin is added to get page pixels,
// and the mapper turns those into the drawing point a tool receives. A press for the current tool
// goes through the tool's table row, then if needed a pick under the pointer, then the tool
// runner. Tool and mode changes share the current tool, mode tool, hint and snap mode, and do
// their work between BeginToolChange and EndToolChange.
constexpr int kRulerBox = 16;
constexpr int kButtonCell = 13;

// The right-click menu of the arrow tool: command and the string of its text.
struct ContextItem {
    UINT command;
    UINT text;
};
// OnRButtonDown uses the command as the menu item's id and takes an answer of 0 as nothing chosen,
// so an entry needs a command other than 0.
constexpr ContextItem kContextMenu[] = {{kCmdEditCut, 29900}, {kCmdEditCopy, 29901}, {kCmdEditPaste, 29902}};

// The tools of this build.
class ProgramTools : public CSolvaneView::ToolRunner {
public:
    bool IsTool(UINT toolId) override { return IsSketcherTool(toolId); }
    bool Run(UINT toolId, CSolvaneView& view, const ToolTarget& target, POINT pressed, const RECT* clip,
             int flags) override
    {
        return RunSketcherTool(toolId, view.Services(), target, pressed, clip, flags);
    }
};

bool AltHeld()
{
    return KeyState().IsDown(VK_MENU);
}

// A radial object whose two radii are the same: a circle or a circular arc.
bool IsCircular(const CVQShape& shape)
{
    if (!shape.IsRadial())
        return false;
    // The radii are asked for only after the radial test, and compared exactly: 50 by 50 is
    // circular, 50 by 51 is not.
    const LongPoint radii = shape.GetRadii();
    return radii.x == radii.y;
}

// Qt's buttons() holds every button down at the time of the event, not just the one that caused
// it, so a left press with the right button held gives MK_LBUTTON and MK_RBUTTON together.
UINT MouseFlags(const QMouseEvent& event)
{
    UINT flags = 0;
    const Qt::MouseButtons buttons = event.buttons();
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (event.modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (event.modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

POINT ClientPoint(const QMouseEvent& event)
{
    // Qt gives the position in fractions of a pixel relative to the widget; toPoint rounds it, so
    // 10.6 becomes 11.
    const QPoint p = event.position().toPoint();
    return POINT{p.x(), p.y()};
}

}  // namespace

// ---- Qt's mouse events ---------------------------------------------------------------------

void CSolvaneView::mousePressEvent(QMouseEvent* event)
{
    RunGuarded(DispatchKind::Event, static_cast<const QObject*>(this), [&] {
        // The key state sees the event before the handlers run, because they ask KeyState() for
        // Alt and Control rather than reading the flags passed to them.
        KeyState().Observe(event);
        if (event->button() == Qt::LeftButton)
            OnLButtonDown(MouseFlags(*event), ClientPoint(*event));
        else if (event->button() == Qt::RightButton)
            OnRButtonDown(MouseFlags(*event), ClientPoint(*event));
    });
}

// The second press of a double click comes as the double click alone, as
// the window class's double-click style delivers it.
void CSolvaneView::mouseDoubleClickEvent(QMouseEvent* event)
{
    RunGuarded(DispatchKind::Event, static_cast<const QObject*>(this), [&] {
        KeyState().Observe(event);
        // A quick second left press never reaches the tools, only the text editor's word
        // selection. A quick second right press is handled like a first one, so it is not lost.
        if (event->button() == Qt::LeftButton)
            m_impl->OnLButtonDblClk(MouseFlags(*event), ClientPoint(*event));
        else if (event->button() == Qt::RightButton)
            OnRButtonDown(MouseFlags(*event), ClientPoint(*event));
    });
}

void CSolvaneView::mouseMoveEvent(QMouseEvent* event)
{
    RunGuarded(DispatchKind::Event, static_cast<const QObject*>(this), [&] {
        KeyState().Observe(event);
        OnMouseMove(MouseFlags(*event), ClientPoint(*event));
    });
}

void CSolvaneView::leaveEvent(QEvent* event)
{
    RunGuarded(DispatchKind::Event, static_cast<const QObject*>(this), [&] {
        CBackBufferWnd::leaveEvent(event);
        OnMouseLeave();
    });
}

// ---- the left button --------------------------------------------------------------------------

CSolvaneView::ToolRunner& CSolvaneView::Impl::Tools()
{
    // The runner set on the view goes before the program's own. The static one is shared by all
    // views, which works because it has no state and is handed the view with each call.
    static ProgramTools program;
    return m_view.m_pToolRunner ? *m_view.m_pToolRunner : program;
}

// The order of the tests decides who gets the press: text being edited, rulers, layer buttons,
// mode tool, current tool. Rulers and layer buttons come before the drawing area test, which drops
// whatever lies outside the drawing.
void CSolvaneView::OnLButtonDown(UINT flags, POINT client)
{
    if (!m_pDocument || !m_bDrawingEnabled)
        return;
    const POINT origin = GetScrollOrigin(true);
    // Page pixels count from the scrolled drawing's origin: with a scroll origin of 300, a press
    // at client x 40 is at page x 340. The text bounds and the tools work in page pixels, the
    // rulers and layer buttons in client pixels.
    const POINT page{client.x + origin.x, client.y + origin.y};
    if (m_bEditing) {
        // A press inside the text selects in it; anywhere else ends the edit.
        if (PtInRect(m_edit.GetBounds(), page)) {
            std::unique_ptr<TrackSource> source = CaptureMouse();
            m_edit.TrackSelection(page, *source);
            return;
        }
        // Ending the edit does not use up the press: it goes on down the chain and can still start
        // a tool or move a ruler origin.
        EndTextEdit();
    }
    if (m_pDocument->RulersShown() && m_impl->OnRulerClick(client))
        return;
    // The comparison is strict because the column at width minus bar width is the dividing line,
    // not a button: with a width of 800 and a bar of 17, the buttons begin at x 784.
    if (client.y < kLayerButtonsHeight && client.x > width() - m_viewport.BarWidth()) {
        m_impl->OnLayerButtonPress(client);
        return;
    }
    if (!PtInRect(GetDrawingAreaRect(), client))
        return;
    // A mode tool hides the current tool for as long as it lasts, and its presses leave the paste
    // point alone.
    if (m_modeTool != 0) {
        m_impl->OnModeToolPress(flags, page);
        return;
    }
    // Paste puts the clipboard where the snapped cursor was last.
    POINT pastePoint{0, 0};
    m_viewport.Mapper().LPtoDPPoint(pastePoint, m_cursorPoint);
    m_clipboard->SetPastePoint(pastePoint);
    m_impl->OnCurrentToolPress(flags, page);
}

void CSolvaneView::Impl::OnLButtonDblClk(UINT, POINT client)
{
    // Only the in-place text editor takes double clicks (word selection);
    // elsewhere the two presses already did what they do.
    if (!m_view.m_bEditing)
        return;
    const POINT origin = m_view.GetScrollOrigin(true);
    const POINT page{client.x + origin.x, client.y + origin.y};
    if (!PtInRect(m_view.m_edit.GetBounds(), page))
        return;
    std::unique_ptr<TrackSource> source = m_view.CaptureMouse();
    m_view.m_edit.TrackWordSelection(page, *source);
}

// Works in two stages. The view's own handler from the table may take the press; if there is none,
// or it answers false, a sketcher tool gets its target filled in, picks an object when its row
// asks for one, and runs.
void CSolvaneView::Impl::OnCurrentToolPress(UINT pressFlags, POINT page)
{
    const UINT tool = m_view.m_currentTool;
    const ToolInfo& info = FindToolInfo(tool);
    // The view's part in a press, as the tool's row names it: true when it
    // took the press.
    using Press = bool (*)(CSolvaneView& view, UINT tool, UINT flags, POINT page);
    // Indexed by ViewPress, so the entries must stand in the order of its enumerators. The
    // static_assert below catches a missing entry but not two that are swapped.
    static constexpr Press kPresses[] = {
        // None
        nullptr,
        // Arrow
        [](CSolvaneView& v, UINT, UINT flags, POINT page) {
            v.m_impl->OnArrowPress(flags, page);
            return true;
        },
        // Marquee
        [](CSolvaneView& v, UINT tool, UINT, POINT page) {
            v.m_impl->TrackMarquee(page, tool == kToolTouchMarquee, false);
            return true;
        },
        // Marker
        [](CSolvaneView& v, UINT, UINT, POINT) {
            if (AltHeld())
                v.SelectArrowTool();
            else
                v.m_impl->OnMarkerPress();
            return true;
        },
        // Hand
        [](CSolvaneView& v, UINT, UINT, POINT page) {
            // The hand tool is given client pixels, so the scroll origin added in OnLButtonDown is
            // taken off again: page x 340 with an origin of 300 is 40.
            const POINT origin = v.GetScrollOrigin(true);
            v.m_impl->TrackHandTool(POINT{page.x - origin.x, page.y - origin.y});
            return true;
        },
        // ApplyAttributes
        [](CSolvaneView& v, UINT, UINT, POINT page) {
            v.m_impl->OnApplyAttributesPress(page);
            return true;
        },
        // CentreMark
        [](CSolvaneView& v, UINT, UINT, POINT page) {
            v.m_impl->OnCentreMarkPress(page);
            return true;
        },
        // EditHandles
        [](CSolvaneView& v, UINT, UINT, POINT page) {
            v.m_impl->OnEditHandlesPress(page);
            return true;
        },
        // RepeatedPaste
        [](CSolvaneView& v, UINT, UINT, POINT page) {
            if (AltHeld())
                v.SelectArrowTool();
            else
                v.Clipboard().PasteFromClipboard(false, &page);
            return true;
        },
        // PlaceSymbol
        [](CSolvaneView& v, UINT, UINT, POINT page) {
            v.m_impl->OnPlaceSymbolPress(page);
            return true;
        },
        // DatumEdit
        [](CSolvaneView& v, UINT, UINT, POINT) {
            // The datum tool works on an object already selected; with nothing selected the press
            // goes back to the arrow, as it does with Alt held.
            if (AltHeld() || v.m_selection.Empty())
                v.SelectArrowTool();
            else
                v.m_impl->OnDatumEditPress();
            return true;
        },
        // Zoom
        [](CSolvaneView& v, UINT, UINT, POINT page) {
            // Control leaves the zoom tool, where the marker, repeated paste and datum rows use
            // Alt.
            if (KeyState().IsDown(VK_CONTROL))
                v.SelectArrowTool();
            else
                v.m_impl->OnZoomToolPress(page);
            return true;
        },
        // Text
        [](CSolvaneView& v, UINT, UINT, POINT page) {
            if (v.m_pDocument->HideText()) {
                v.SelectArrowTool();
                return true;
            }
            // A text under the press is edited where it stands.
            if (CLayer* layer = v.m_impl->GetActiveLayer()) {
                CVQShape* shape = layer->FindShapeAt(page, v.m_viewport.Mapper(), false, false, nullptr);
                // A locked text or an object of another kind is passed over, and the false answer
                // at the end lets the sketcher tool run at this place.
                if (shape && !shape->m_locked && IsShapeKind<CVQText>(*shape)) {
                    v.SelectShape(shape, false, false);
                    v.BeginTextEdit(shape);
                    // BeginTextEdit may leave the view not editing, so the mouse is captured for
                    // selecting only when an edit is really open. The press counts as taken either
                    // way.
                    if (v.m_bEditing) {
                        std::unique_ptr<TrackSource> source = v.CaptureMouse();
                        v.m_edit.TrackSelection(page, *source);
                    }
                    return true;
                }
            }
            return false;
        },
        // DimensionChain: the view runs the tool after the pick (below)
        nullptr,
    };
    static_assert(std::size(kPresses) == size_t(ViewPress::Count));
    if (const Press press = kPresses[size_t(info.press)]; press && press(m_view, tool, pressFlags, page))
        return;
    if (info.kind != ToolKind::Sketcher || !Tools().IsTool(tool))
        return;

    ToolTarget target;
    m_view.m_viewport.Mapper().DPtoLPPoint(target.point, page);
    target.mistakes = &m_view.m_mistakes;
    target.polygonSides = m_view.m_toolCommands->PolygonSides();
    target.starPoints = m_view.m_toolCommands->StarPoints();
    target.starThickness = m_view.m_toolCommands->StarSecond();
    target.parallelAttr = &m_view.m_pDocument->DefaultParallel();
    target.dimStandard = &m_view.m_pDocument->DefaultDimStandard();
    target.dimFormats = m_view.m_pDocument->DefaultDimFormats().data();
    target.dimChainMode = m_view.m_dimChainType;
    // Owns the edge that target.edge merely points to, so it must outlive the tool's run; after
    // the reset below, target.edge may no longer be read.
    std::unique_ptr<CEdge> edge;
    // A refused pick returns before any change of tool, so the tool stays current and the user can
    // press again on another object.
    if (info.pick != ToolPick::None && !PickToolTarget(tool, page, target, edge))
        return;
    // The view runs dimension chains itself only while no other runner is set; with one set, they
    // go through RunTool like the other sketcher tools.
    if (info.press == ViewPress::DimensionChain && !m_view.m_pToolRunner) {
        RunLineDimensionTool(tool, target, page);
        return;
    }
    RECT clip = m_view.GetDrawingAreaRect();
    const RECT* clipRect = &clip;
    const int flags = info.trackFlags;
    // Snapping is on just while the tool tracks. Afterwards the mode is set to Off, not to the
    // value it had before the press.
    if (info.snapsWhileTracking)
        m_view.m_pointSnapMode = PointSnapMode::ObjectsOrGrid;
    const bool done = RunTool(tool, target, page, clipRect, flags);
    edge.reset();
    if (info.snapsWhileTracking)
        m_view.m_pointSnapMode = PointSnapMode::Off;
    if (done)
        m_view.m_pResizeShape = nullptr;
    // The next press asks for an object again.
    if (info.hintAfter != 0)
        m_view.SetCursorHint(info.hintAfter);
    // A finished tool stays current for the next press. A cancelled one gives way to the arrow
    // unless its row says it is kept.
    if (!done && !info.keptWhenCancelled)
        RevertToArrowTool();
}

bool CSolvaneView::Impl::RunTool(UINT toolId, const ToolTarget& target, POINT page, const RECT* clip, int flags)
{
    return Tools().Run(toolId, m_view, target, page, clip, flags);
}

// On true, target holds the shape and, for picks that need one, an edge owned by the caller's
// pointer; a Selection pick fills only target.rotate. On false, target.shape and target.edge are
// left as they came, though the caller's edge may already hold something.
bool CSolvaneView::Impl::PickToolTarget(UINT toolId, POINT page, ToolTarget& target, std::unique_ptr<CEdge>& edge)
{
    const ToolInfo& info = FindToolInfo(toolId);
    // A tool that acts on the selection picks nothing under the press.
    if (info.pick == ToolPick::Selection) {
        PickRotateTarget(target.rotate);
        return true;
    }
    CLayer* layer = GetActiveLayer();
    CVQShape* shape =
        layer ? layer->FindShapeAt(page, m_view.m_viewport.Mapper(), m_view.m_pDocument->HideText() != 0, info.intoGroups, nullptr) : nullptr;
    // Counts the mistake under its message and answers false, so that a case can refuse in one
    // return statement. Without an active layer the shape is null and is refused like a press on
    // empty ground.
    auto refuse = [this](UINT message) {
        m_view.m_mistakes.CountMistake(message);
        return false;
    };
    auto edgeAt = [&](const CVQShape& s) { return s.FindEdgeAt(page, m_view.m_viewport.Mapper()); };

    switch (info.pick) {
    case ToolPick::None:
    case ToolPick::Selection: // answered above, before anything is looked for
        break;
    case ToolPick::AnyObject:
        if (!shape)
            return false;
        break;
    case ToolPick::LineOrArcEdge:
        if (!shape)
            return refuse(info.noObjectMessage);
        // An object with a single edge needs no search: that edge is taken wherever the object was
        // hit.
        edge = shape->GetNumEdges() == 1 ? shape->CreateEdge(0) : edgeAt(*shape);
        if (!edge)
            return refuse(info.edgeMessage);
        // An arc edge counts only on an object with equal radii: 50 by 50 passes, while 50 by 30
        // is refused as if no fitting object were there.
        if (!(edge->m_kind == CEdge::kStraight || (edge->m_kind == CEdge::kArc && IsCircular(*shape))))
            return refuse(info.noObjectMessage);
        break;
    case ToolPick::NonCurveEdge:
        if (!shape)
            return refuse(info.noObjectMessage);
        edge = edgeAt(*shape);
        if (!edge) {
            // This refusal is shown at once in a message box and does not go through the mistake
            // counter.
            AfxMessageBox(info.edgeMessage, MB_OK);
            return false;
        }
        if (edge->m_kind == CEdge::kBezier)
            return refuse(info.noObjectMessage);
        break;
    case ToolPick::AnyEdge:
        if (!shape)
            return refuse(info.noObjectMessage);
        edge = edgeAt(*shape);
        if (!edge)
            return refuse(info.edgeMessage);
        break;
    case ToolPick::StraightEdge:
        if (!shape)
            return refuse(info.noObjectMessage);
        edge = edgeAt(*shape);
        if (!edge || edge->m_kind != CEdge::kStraight)
            return refuse(info.edgeMessage);
        break;
    case ToolPick::CircularObject:
        if (!shape || !IsCircular(*shape))
            return refuse(info.noObjectMessage);
        break;
    case ToolPick::RadialObject:
        if (!shape || !shape->IsRadial())
            return refuse(info.noObjectMessage);
        break;
    case ToolPick::Circle:
        if (!shape || !IsShapeKind<CVQCircle>(*shape))
            return refuse(info.noObjectMessage);
        break;
    case ToolPick::Arc:
        // The cast relies on the kind test before it: the || chain reaches it only for an arc
        // shape.
        if (!shape || !IsShapeKind<CVQArcShape>(*shape)
            || static_cast<const CVQArcShape*>(shape)->m_kind == CVQArcShape::kElliptic)
            return refuse(info.noObjectMessage);
        break;
    case ToolPick::ExtrudeEdge: {
        if (!shape || shape->IsRadial())
            return refuse(info.noObjectMessage);
        // A band cannot be pulled off a parallel-line object: the user is
        // offered to break it up into plain polylines instead.
        if (shape->IsParallel()) {
            if (AskToBreakUpParallel(&m_view)) {
                // The object is made the whole selection before OnSeparate, which takes no
                // argument. The press ends here whatever the user answers, and the tool does not
                // run on it.
                m_view.Selecting().DeselectAll();
                m_view.SelectShape(shape, false, false);
                m_view.m_transformCommands->OnSeparate();
            }
            return false;
        }
        edge = edgeAt(*shape);
        if (!edge || edge->m_kind != CEdge::kStraight)
            return refuse(info.edgeMessage);
        // A copy is snapped, for the checks below only; target.point keeps the place that was
        // pressed. Control turns snapping off, and the grid is tried only when no object point was
        // found and the snap mode allows it.
        LongPoint p = target.point;
        if (!KeyState().IsDown(VK_CONTROL)) {
            if (!(m_view.m_pDocument->SnapToObject() && m_view.SnapToObjectPoint(p)) && m_view.m_pointSnapMode == PointSnapMode::ObjectsOrGrid)
                m_view.SnapToGrid(p);
        }
        LongPoint foot;
        if (!edge->ProjectPoint(p, foot))
            return refuse(6107);
        auto distance = [](const LongPoint& a, const LongPoint& b) {
            // The coordinates become double before they are subtracted, so points far apart cannot
            // overflow the integer range.
            return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
        };
        const double half = double(m_view.m_pDocument->DefaultParallel().m_width) / 2.0;
        // The foot of the press must lie at least half the default width from both ends of the
        // edge. With a width of 20 on an edge from 0 to 100, a foot at 10 passes and one at 9 is
        // refused; an edge shorter than 20 never passes.
        if (half > distance(foot, edge->m_start) || half > distance(foot, edge->m_end))
            return refuse(6107);
        break;
    }
    }
    if (info.resetsMistakes)
        m_view.m_mistakes.Reset();
    target.shape = shape;
    // The caller's unique_ptr keeps ownership; target only borrows the edge, and gets null for
    // picks that look for an object alone.
    target.edge = edge.get();
    return true;
}

// ---- rulers and layer buttons ---------------------------------------------------------------

bool CSolvaneView::Impl::OnRulerClick(POINT client)
{
    const int band = CSolvaneDoc::kRulerSize;
    const int W = m_view.width() - m_view.m_viewport.BarWidth() - band;
    const int H = m_view.height() - m_view.m_viewport.BarHeight() - band;
    // The right and bottom sides of a rectangle are outside it, so the three areas do not overlap:
    // (16, 5) is on the horizontal ruler, (5, 16) on the vertical one and (15, 15) in the corner.
    const RECT corner{0, 0, kRulerBox, kRulerBox};
    const RECT horizontal{kRulerBox, 0, W + kRulerBox, kRulerBox};
    const RECT vertical{0, kRulerBox, kRulerBox, H + kRulerBox};
    const bool onCorner = PtInRect(corner, client);
    const bool onHorizontal = PtInRect(horizontal, client);
    if (!onCorner && !onHorizontal && !PtInRect(vertical, client))
        return false;
    LongPoint origin = m_view.m_pDocument->Origin();
    if (onCorner) {
        // A cancelled drag of the origin still answers true, so the press does not fall through to
        // the tool under the rulers.
        if (!TrackOriginTool(client, origin))
            return true;
    } else {
        // Refers to the one coordinate this ruler sets: x for the horizontal, y for the vertical.
        // The other keeps its value. Control puts it back to 0; otherwise it becomes the pressed
        // place snapped to the grid.
        Fixed& coordinate = onHorizontal ? origin.x : origin.y;
        if (KeyState().IsDown(VK_CONTROL)) {
            coordinate = 0;
        } else {
            const POINT o = m_view.GetScrollOrigin(true);
            LongPoint p;
            m_view.m_viewport.Mapper().DPtoLPPoint(p, POINT{client.x + o.x, client.y + o.y});
            m_view.SnapToGrid(p);
            coordinate = onHorizontal ? p.x : p.y;
        }
    }
    // A press that leaves the origin where it was does not mark the document modified or repaint
    // anything.
    if (!(origin == m_view.m_pDocument->Origin())) {
        m_view.m_pDocument->SetOrigin(origin);
        m_view.m_pDocument->SetModifiedFlag();
        // The grid runs through the origin.
        if (CLayer* layer = GetActiveLayer())
            m_view.SetGridForLayer(layer->m_gridIndex);
        m_view.Invalidate();
        m_view.UpdateWindow();
    }
    return true;
}

// The height of the press picks the button: 0 to 9 the next layer, 10 to 19 the previous one, 20
// to 37 the list of layers, and from 38 down the layer pick mode.
void CSolvaneView::Impl::OnLayerButtonPress(POINT client)
{
    CSolvaneDoc& doc = *m_view.m_pDocument;
    const int cw = m_view.width();
    const RECT column{cw - m_view.m_viewport.BarWidth() + 1, 0, cw, kLayerButtonsHeight};
    const int y = client.y;
    if (y < 10) {
        // At the last visible layer the button does not even follow the pointer, since there is
        // nowhere to go; the button below does the same at the first.
        if (doc.ActiveLayerIndex() != doc.GetLastVisibleLayer()
            && TrackImageButton(4, RECT{column.left, 0, column.right, 10}, kButtonCell, 9, 9)) {
            doc.SelectNextLayer();
            doc.OnLayersChanged();
        }
        return;
    }
    if (y < 20) {
        if (doc.ActiveLayerIndex() != doc.GetFirstVisibleLayer()
            && TrackImageButton(6, RECT{column.left, 10, column.right, 20}, kButtonCell, 9, 9)) {
            doc.SelectPreviousLayer();
            doc.OnLayersChanged();
        }
        return;
    }
    // With one visible layer or none, neither the list nor the layer pick button below it
    // responds.
    if (doc.CountVisibleLayers() <= 1)
        return;
    if (y < 38) {
        const RECT button{column.left, 21, column.right, 37};
        {
            std::unique_ptr<CDC> dc = m_view.GetFeedbackDC();
            // Inverting the same rectangle twice restores it, so the second inversion after the
            // menu takes the pressed look away. Each DC is let go before the code goes on.
            dc->InvertRect(button);
            m_view.FlushFeedback();
        }
        std::vector<PopupMenuItem> items;
        for (int i = 0; i < doc.GetLayerCount(); ++i) {
            const CLayer* layer = doc.GetLayer(i);
            if (layer->m_hidden)
                continue;
            PopupMenuItem item;
            // Ids are the layer's index plus one because the menu answers 0 when nothing is
            // chosen: layer 0 has id 1, and an answer of 3 means layer 2. Hidden layers are
            // skipped without shifting the ids of the others.
            item.id = UINT(i) + 1;
            item.text = QString::fromUtf8(layer->m_name.data(), qsizetype(layer->m_name.size()));
            item.checked = i == doc.ActiveLayerIndex();
            item.columnBreak = i != 0 && i % 20 == 0;
            items.push_back(item);
        }
        const QPoint at = m_view.mapToGlobal(QPoint(column.left, 21));
        const UINT chosen = TrackPopupMenu(items, at, PopupAlign::Right, &m_view);
        {
            std::unique_ptr<CDC> dc = m_view.GetFeedbackDC();
            dc->InvertRect(button);
            m_view.FlushFeedback();
        }
        if (chosen != 0 && int(chosen) - 1 < doc.GetLayerCount()) {
            doc.SetActiveLayer(int(chosen) - 1);
            doc.OnLayersChanged();
        }
        m_view.InvalidateRect(&button);
        return;
    }
    if (TrackImageButton(0, RECT{column.left, 38, column.right, kLayerButtonsHeight}, kButtonCell, 18, 0)) {
        // The button is a switch: pressing it while the layer pick mode is on ends the mode.
        if (m_view.m_modeTool == kModeToolLayerPick)
            m_view.EndModeTool();
        else
            m_view.BeginModeTool(kModeToolLayerPick, 0, PointSnapMode::Off);
    }
}

bool CSolvaneView::Impl::TrackImageButton(int, const RECT& rect, int, int, int)
{
    // The pressed look is the button inverted; it follows the pointer in
    // and out of the button until the release.
    bool pressed = false;
    auto show = [&](bool down) {
        // Inverting is its own undo, so a repeat of the same state must draw nothing; otherwise
        // each move inside the button would flip it.
        if (down == pressed)
            return;
        pressed = down;
        std::unique_ptr<CDC> dc = m_view.GetFeedbackDC();
        dc->InvertRect(rect);
        m_view.FlushFeedback();
    };
    std::unique_ptr<TrackSource> source = m_view.CaptureMouse();
    show(true);
    for (;;) {
        const TrackEvent event = source->Next();
        switch (event.type) {
        case TrackEventType::MouseMove:
            show(PtInRect(rect, event.point));
            break;
        case TrackEventType::MouseUp:
            if (event.button != MK_LBUTTON)
                break;
            show(false);
            // True only when the left button is let go inside the rectangle. Sliding off before
            // the release, or losing the capture, cancels the press, and both ways the button has
            // its normal look again.
            return PtInRect(rect, event.point);
        case TrackEventType::CaptureLost:
            show(false);
            return false;
        default:
            break;
        }
    }
}

// ---- right button -----------------------------------------------------------------------------

void CSolvaneView::OnRButtonDown(UINT, POINT client)
{
    // The first right press with another tool or a mode on only goes back to the arrow; the menu
    // takes a second press.
    if (m_currentTool != kToolArrow || m_modeTool != 0) {
        SelectArrowTool();
        return;
    }
    std::vector<PopupMenuItem> items;
    for (const ContextItem& entry : kContextMenu) {
        PopupMenuItem item;
        item.id = entry.command;
        item.text = LoadQString(entry.text);
        items.push_back(item);
    }
    const UINT chosen = TrackPopupMenu(items, mapToGlobal(QPoint(client.x, client.y)), PopupAlign::Center, this);
    if (chosen != 0)
        m_impl->RunCommand(chosen);
}

void CSolvaneView::Impl::RunCommand(UINT id)
{
    if (m_view.m_pSettings)
        m_view.m_pSettings->Router().Execute(id);
    else
        m_view.OnCmdMsg(id, Code::Command, nullptr);
}

// ---- choosing tools -----------------------------------------------------------------------------

void CSolvaneView::Impl::ForgetDatumEditShape()
{
    if (m_view.m_selection.Empty())
        return;
    // The datum cross is drawn on the first selected object while the datum tool is current, so
    // that object is repainted to remove it.
    m_view.InvalidateShape(m_view.m_selection.Front(), true);
    m_view.m_pResizeShape = nullptr;
}

// Takes down the hint and guides while the old tool's state still holds; EndToolChange brings them
// back for the new one. Each call needs its partner, or they stay hidden.
void CSolvaneView::Impl::BeginToolChange(bool endEditing)
{
    m_view.ShowCursorHint(false);
    m_view.ShowCursorGuides(false, true);
    if (endEditing)
        m_view.EndTextEdit();
}

namespace {

std::function<void(UINT)>& ToolPaletteShow()
{
    static std::function<void(UINT)> show;
    return show;
}

} // namespace

void CSolvaneView::SetToolPaletteShow(std::function<void(UINT toolId)> show)
{
    ToolPaletteShow() = std::move(show);
}

void CSolvaneView::Impl::EndToolChange()
{
    m_view.ShowCursorGuides(true, true);
    m_view.ShowCursorHint(true);
    ApplyCursor();
    // One callback serves all views, and an empty one is skipped. Symbol placing is reported as
    // repeated paste, so the palette never hears its own id.
    if (ToolPaletteShow())
        ToolPaletteShow()(m_view.m_currentTool == kToolPlaceSymbol ? kToolRepeatedPaste : m_view.m_currentTool);
}

bool CSolvaneView::IsToolAvailable(UINT toolId)
{
    switch (toolId) {
    case kToolArrow:
    case kToolMarquee:
    case kToolTouchMarquee:
    case kToolDatumEdit:
    case kToolRepeatedPaste:
    case kToolMarker:
    case kToolHand:
    case kToolApplyAttributes:
    case kToolZoom:
    case kToolCentreMark:
    case kToolEditHandles:
        return true;
    case kToolPlaceSymbol:
        return !m_impl->m_placeSymbol.isEmpty();
    default:
        break;
    }
    // Other tools need both a sketcher row in the tool table and a runner that knows them, the
    // same two conditions a press checks.
    return FindToolInfo(toolId).kind == ToolKind::Sketcher && m_impl->Tools().IsTool(toolId);
}

void CSolvaneView::Impl::MakeToolCurrent(UINT toolId, bool endEditing)
{
    BeginToolChange(endEditing);
    if (m_view.m_currentTool == kToolDatumEdit)
        ForgetDatumEditShape();
    // Must come before the lines below: ending a mode restores the hint and snap mode saved when
    // it began, which would overwrite those of the new tool. The datum check above comes earlier
    // still, as it needs the old tool id.
    m_view.EndModeTool();
    m_view.m_currentTool = toolId;
    m_view.m_pointSnapMode = PointSnapMode::ObjectsOrGrid;
    m_view.SetCursorHint(0);
    EndToolChange();
}

void CSolvaneView::SelectArrowTool()
{
    m_impl->MakeToolCurrent(kToolArrow, true);
}

void CSolvaneView::BeginModeTool(UINT toolId, UINT hintId, PointSnapMode::Value snapMode)
{
    m_impl->BeginToolChange(true);
    // An earlier mode is ended before anything is saved, so that what is saved belongs to the
    // current tool. If hint 10 was showing when mode A began, starting mode B first restores 10
    // and then saves 10, not A's hint.
    EndModeTool();
    m_impl->m_savedHintId = m_cursorHintId;
    m_impl->m_savedSnapMode = m_pointSnapMode;
    m_modeTool = toolId;
    // The layer pick button is drawn inverted while its mode is on, so its column is repainted at
    // both ends of the mode.
    if (toolId == kModeToolLayerPick) {
        const RECT column{width() - m_viewport.BarWidth(), 0, width(), kLayerButtonsHeight};
        InvalidateRect(&column);
    }
    SetCursorHint(hintId);
    m_pointSnapMode = snapMode;
    m_impl->EndToolChange();
}

// Does nothing when no mode is on, so callers need not check first. It clears what each mode left
// behind, then restores the hint and snap mode that BeginModeTool saved; the current tool was
// never changed.
void CSolvaneView::EndModeTool()
{
    if (m_modeTool == 0)
        return;
    if (m_modeTool == kModeToolObjectPick) {
        m_impl->m_pPickNotify = nullptr;
        m_impl->m_pickReceiverWindow = nullptr;
        m_impl->m_bPickGuarded = false;
    }
    m_impl->BeginToolChange(false);
    EndCursorFeedback(false);
    if (m_modeTool == kModeToolFillet) {
        // The candidates were drawn over the drawing, so the whole view is repainted once they are
        // gone.
        m_impl->m_filletContext.ClearCandidates();
        Invalidate();
    }
    // However an align mode ends, the one-shot align buttons leave the
    // user's alignment choices as they were.
    if (m_modeTool == kModeToolAlignObject || m_modeTool == kModeToolAlignPoint)
        CSelectionOperations::Alignment().RestoreSaved();
    if (m_modeTool == kModeToolLayerPick) {
        const RECT column{width() - m_viewport.BarWidth(), 0, width(), kLayerButtonsHeight};
        InvalidateRect(&column);
    }
    // However a dimension chain ends, its next press starts a new dimension.
    if (m_modeTool == kModeToolDimensionChain)
        m_pChainTool.reset();
    // Cleared only here because the branches above still read it to know which mode is ending.
    m_modeTool = 0;
    SetCursorHint(m_impl->m_savedHintId);
    m_pointSnapMode = m_impl->m_savedSnapMode;
    m_impl->EndToolChange();
}
