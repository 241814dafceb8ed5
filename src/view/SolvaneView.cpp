// The drawing view's life cycle: its child controls and their layout, the
// initial update, the document's hints, the grid and link services and the
// selection primitives that the drawing objects use.

#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"
#include "view/commands/ArrangeCommands.h"
#include "view/commands/AttributeCommands.h"
#include "view/commands/DataCommands.h"
#include "view/commands/DimensionCommands.h"
#include "view/commands/EditCommands.h"
#include "view/commands/OutputCommands.h"
#include "view/commands/SavedViewCommands.h"
#include "view/commands/SizeFieldCommands.h"
#include "view/commands/TextCommands.h"
#include "view/commands/ToolCommands.h"
#include "view/commands/TransformCommands.h"
#include "view/commands/ViewOptionCommands.h"
#include "view/commands/ViewEditor.h"
#include "view/commands/ZoomCommands.h"
#include "view/ViewSettings.h"
#include "undo/UndoHistory.h"

#include "widgets/FillWnd.h"
#include "widgets/LineStyleWnd.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/LinkVertexList.h"
#include "model/PointSnap.h"
#include "model/StepSnap.h"
#include "model/VQShape.h"
#include "platform/CommandRouter.h"
#include "platform/DC.h"
#include "platform/DispatchGuard.h"
#include "platform/KeyState.h"
#include "platform/SystemMetrics.h"
#include "tools/RotateSketcher.h"

#include <QFocusEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

// A static text that reports a click, as a static control with the notify
// style sends its click to its parent as a command.
class ClickField : public QLabel {
public:
    // Takes over the callback and fixes the look: boxed, centred, black on white. The fill must be
    // switched on, as a label otherwise lets its parent show through and the white would never
    // appear.
    ClickField(QWidget* parent, std::function<void()> onClick) : QLabel(parent), m_onClick(std::move(onClick))
    {
        setFrameShape(QFrame::Box);
        setLineWidth(1);
        setAlignment(Qt::AlignCenter);
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        setPalette(palette);
    }

protected:
    // Acts on the press itself, not on the release. The base is not called, so the event stays
    // accepted and the press does not travel on to the view as a click on the drawing.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

// A plain box that fills its place with a colour.
QWidget* MakeBox(QWidget* parent, COLORREF color, bool framed)
{
    // The parent owns the box through the widget tree; callers keep a plain pointer and never
    // delete it.
    auto* box = new QLabel(parent);
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    box->setPalette(palette);
    if (framed)
        box->setFrameShape(QFrame::Box);
    return box;
}

// A view without settings counts as having the option off, so callers need no null test of their
// own.
bool ShowCursorPositionIsOn(const IViewSettings* settings)
{
    return settings && settings->ShowCursorPosition();
}

bool OpenAtCenterIsOn(const IViewSettings* settings)
{
    return settings && settings->OpenAtCenter();
}

// A 16.16 step of n / d points, rounded half away from zero.
Fixed StepAsFixed(const ScalePair& step)
{
    // A zero denominator means no step and gives 0 instead of a division by zero. Otherwise 9 / 2
    // points becomes 4.5 * 65536 = 294912.
    if (step.denominator == 0)
        return 0;
    return Fixed(std::llround(double(step.numerator) / double(step.denominator) * 65536.0));
}

}  // namespace

// Members are built in the order the header declares them, not the order written here. The command
// groups hold a reference to the editor, so m_editor must stay declared before them; it then also
// outlives them on destruction.
CSolvaneView::CSolvaneView(CSolvaneDoc* document, QWidget* parent, IViewSettings* settings)
    : CBackBufferWnd(parent),
      m_pDocument(document),
      m_pSettings(settings),
      m_impl(std::make_unique<Impl>(*this)),
      m_selecting(std::make_unique<CSelectionOperations>(*this)),
      m_clipboard(std::make_unique<CClipboardOperations>(*this)),
      m_attributes(std::make_unique<CAttributeOperations>(*this)),
      m_viewport(*this, document),
      m_undo(std::make_unique<CUndoHistory>(static_cast<IUndoHost&>(*this), m_pDocument)),
      m_editor(MakeEditor(*this)),
      m_editCommands(std::make_unique<CEditCommands>(*m_editor)),
      m_transformCommands(std::make_unique<CTransformCommands>(*m_editor)),
      m_arrangeCommands(std::make_unique<CArrangeCommands>(*m_editor)),
      m_attributeCommands(std::make_unique<CAttributeCommands>(*m_editor)),
      m_textCommands(std::make_unique<CTextCommands>(*m_editor)),
      m_zoomCommands(std::make_unique<CZoomCommands>(*m_editor)),
      m_viewOptionCommands(std::make_unique<CViewOptionCommands>(*m_editor)),
      m_dimensionCommands(std::make_unique<CDimensionCommands>(*m_editor)),
      m_dataCommands(std::make_unique<CDataCommands>(*m_editor)),
      m_outputCommands(std::make_unique<COutputCommands>(*m_editor)),
      m_savedViewCommands(std::make_unique<CSavedViewCommands>(*m_editor)),
      m_sizeFieldCommands(std::make_unique<CSizeFieldCommands>(*m_editor)),
      m_toolCommands(std::make_unique<CToolCommands>(*m_editor))
{
    setFocusPolicy(Qt::StrongFocus);
    // Moves arrive without a button held too, which the cursor feedback depends on.
    setMouseTracking(true);
    // Committed text of the input method (Japanese typing) reaches the editor.
    setAttribute(Qt::WA_InputMethodEnabled, true);
    // Pictures dropped from the file manager land where they are dropped.
    setAcceptDrops(true);
    // Selecting and deselecting repaint the handles over the drawing's kept
    // picture, not every object under them.
    KeepPicture(true);
    // The controls come before the document is joined: OnUpdate writes to the zoom field and the
    // fill swatch, so they must exist once hints can arrive.
    CreateChildControls();
    if (document) {
        // Without a document the view joins no list and offers no services; many methods below
        // test for that case.
        document->AddView(this);
        document->AttachViewServices(this, this);
    }
}

CSolvaneView::Impl::Impl(CSolvaneView& view) : m_view(view) {}

CSolvaneView::Impl::~Impl() = default;

// The view leaves its document's list as a view (CView); the services it
// signed on with go first, unless the document went before the view.
CSolvaneView::~CSolvaneView()
{
    // m_pDocument keeps its value when the document goes first, so it alone proves nothing. The
    // base's own record of the document must still match before the pointer is used.
    if (m_pDocument && CView::GetDocument() == m_pDocument)
        m_pDocument->DetachViewServices(this);
}

// ---- the command route ----------------------------------------------------------------

std::array<CViewCommands*, 13> CSolvaneView::CommandGroups() const
{
    // The order is the order of offering: the first group that handles a command keeps it from
    // those after it. A new group needs a place here, a larger array size and an entry in
    // HandlesCommand.
    return {m_editCommands.get(), m_transformCommands.get(), m_arrangeCommands.get(), m_attributeCommands.get(), m_textCommands.get(), m_zoomCommands.get(), m_viewOptionCommands.get(), m_dimensionCommands.get(), m_dataCommands.get(), m_outputCommands.get(), m_savedViewCommands.get(), m_sizeFieldCommands.get(), m_toolCommands.get()};
}

bool CSolvaneView::OnCmdMsg(UINT id, Code code, CCmdUI* ui)
{
    // The base is named explicitly to search the view's own map; an unqualified call would come
    // back to this override.
    if (CCmdTarget::OnCmdMsg(id, code, ui))
        return true;
    for (CViewCommands* group : CommandGroups()) {
        if (group->OnCmdMsg(id, code, ui))
            return true;
    }
    // False tells the caller that nobody here took the command, so the route can go on past the
    // view.
    return false;
}

bool CSolvaneView::HandlesCommand(UINT id)
{
    // The method is static, so it reads the groups' class-wide maps instead of asking live groups.
    // This list is separate from CommandGroups and must be kept in step with it by hand.
    for (const CCommandMap* map : {&CommandMap(), &CEditCommands::CommandMap(),
                                   &CTransformCommands::CommandMap(),
                                   &CArrangeCommands::CommandMap(),
                                   &CAttributeCommands::CommandMap(),
                                   &CTextCommands::CommandMap(),
                                   &CZoomCommands::CommandMap(),
                                   &CViewOptionCommands::CommandMap(),
                                   &CDimensionCommands::CommandMap(),
                                   &CDataCommands::CommandMap(),
                                   &COutputCommands::CommandMap(),
                                   &CSavedViewCommands::CommandMap(),
                                   &CSizeFieldCommands::CommandMap(),
                                   &CToolCommands::CommandMap()}) {
        if (map->Find(id, false))
            return true;
    }
    return false;
}

// ---- child controls -------------------------------------------------------------------

void CSolvaneView::CreateChildControls()
{
    auto* vertical = new QScrollBar(Qt::Vertical, this);
    auto* horizontal = new QScrollBar(Qt::Horizontal, this);
    // LayoutChildControls measures the whole bottom row in multiples of these sizes, so they are
    // held at 1 or more; a width of 0 would collapse every field.
    m_viewport.SetBars(horizontal, vertical, std::max(1, GetSystemMetrics(SM_CXVSCROLL)),
                       std::max(1, GetSystemMetrics(SM_CYHSCROLL)));
    for (QScrollBar* bar : {vertical, horizontal}) {
        // An empty range until the drawing's extent is known.
        bar->setRange(0, 0);
        // A click on a bar must not take the keyboard away from the view.
        bar->setFocusPolicy(Qt::NoFocus);
        // This signal reports the user's actions on the bar, not values set by the program, so
        // scrolling from code does not come back through the handler.
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) { m_impl->OnScrollBarAction(bar, action); });
    }

    // A click on either sample asks the view for its popup.
    m_pFillSwatch = new CFillWnd(this);
    m_pLineStyleSample = new CLineStyleWnd(this);
    // The click goes through OnCmdMsg like any other command, so whichever group has the handler
    // opens the popup. With the view as context, the connection ends when the view goes.
    connect(m_pFillSwatch, &CFillWnd::clicked, this, [this] { OnCmdMsg(kFillSwatchId, Code::Command, nullptr); });
    connect(m_pLineStyleSample, &CLineStyleWnd::clicked, this,
            [this] { OnCmdMsg(kLineStyleSampleId, Code::Command, nullptr); });
    // The router calls back into the idle update, which is what keeps the sample on the
    // selection's pen. A view without settings has no router to register with.
    if (m_pSettings)
        m_pSettings->Router().AddControl(m_pLineStyleSample, [this](const CCommandRouter&) { OnIdleUpdateCmdUI(); });

    m_pTitleField = new ClickField(this, [this] { OnCmdMsg(kTitleFieldId, Code::Command, nullptr); });
    m_impl->m_pZoomField = new ClickField(this, [this] { OnCmdMsg(kZoomFieldId, Code::Command, nullptr); });
    // Blank until OnInitialUpdate writes the zoom.
    m_impl->m_pZoomField->setText(QString());
    m_impl->m_pCornerBox = MakeBox(this, GetSysColor(COLOR_BTNFACE), false);
}

void CSolvaneView::Impl::LayoutChildControls()
{
    // With a window of 800 by 600 and bars of 17, the title field spans x 51 to 222, the zoom
    // field 221 to 255, the horizontal bar 255 to 783 and the vertical bar y 57 to 583.
    const int cx = m_view.width();
    const int cy = m_view.height();
    const int sx = m_view.m_viewport.BarWidth();
    const int sy = m_view.m_viewport.BarHeight();
    // In a window smaller than the row the right edge can fall left of the left one; the size is
    // then held at 0 instead of going negative.
    auto place = [](QWidget* w, int left, int top, int right, int bottom) {
        w->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
    };
    place(m_view.m_viewport.VerticalBar(), cx - sx, kLayerButtonsHeight, cx, cy - sy);
    place(m_view.m_viewport.HorizontalBar(), 15 * sx, cy - sy, cx - sx, cy);
    // The fields overlap their right neighbours by one pixel so that two frames share one line.
    // The start at -1 and the bottom at cy + 1 push the outer frame lines out of the window.
    place(m_view.m_pFillSwatch, -1, cy - sy, sx + 1, cy + 1);
    place(m_view.m_pLineStyleSample, sx, cy - sy, 3 * sx + 1, cy + 1);
    place(m_view.m_pTitleField, 3 * sx, cy - sy, 13 * sx + 1, cy + 1);
    place(m_pZoomField, 13 * sx, cy - sy, 15 * sx, cy + 1);
    place(m_pCornerBox, cx - sx, cy - sy, cx, cy);
}

void CSolvaneView::resizeEvent(QResizeEvent* event)
{
    RunGuarded(DispatchKind::Event, static_cast<const QObject*>(this), [&] {
        CBackBufferWnd::resizeEvent(event);
        m_impl->LayoutChildControls();
        m_impl->UpdateScrollBars();
    });
}

// ---- life cycle ---------------------------------------------------------------------

void CSolvaneView::OnInitialUpdate()
{
    // The steps depend on each other: the scroll sizes give the extent used for centring below,
    // and the grid must be set before the Duplicate offset is derived from it.
    m_viewport.BindMapper();
    m_pFillSwatch->SetDocument(m_pDocument);
    m_pLineStyleSample->SetDocument(m_pDocument);
    m_impl->RecalcScrollSizes();
    // Without an active layer the grid step stays as it was, 0 / 1 in a new view, which the
    // snapping methods take as no grid.
    if (CLayer* layer = m_impl->GetActiveLayer())
        SetGridForLayer(layer->m_gridIndex);
    ResetDuplicateOffset();
    m_pEditedText = nullptr;
    m_bEditing = false;
    m_impl->UpdateZoomField();
    // The field has two uses: with the cursor position setting on it is left alone here, otherwise
    // it shows the drawing's title.
    if (!ShowCursorPositionIsOn(m_pSettings))
        m_pTitleField->setText(m_pDocument ? m_pDocument->GetTitle() : QString());
    // The drawing is named after its file only once it has been read (a
    // foreign drawing) or saved under a new name, and its window's title
    // follows: the field follows that title too, not the next mouse move.
    if (QWidget* frame = parentWidget()) {
        // An earlier initial update may have connected already; dropping that connection first
        // keeps one title change from being handled several times.
        disconnect(frame, &QWidget::windowTitleChanged, this, nullptr);
        connect(frame, &QWidget::windowTitleChanged, this, [this] {
            // The setting is read at each change of the title, so switching it later takes effect
            // without connecting again.
            if (m_pDocument && !ShowCursorPositionIsOn(m_pSettings))
                m_pTitleField->setText(m_pDocument->GetTitle());
        });
    }
    // Only a drawing that has no file yet is centred, and holding Alt while it opens leaves it at
    // the corner.
    if (m_pDocument && m_pDocument->GetPathName().isEmpty() && OpenAtCenterIsOn(m_pSettings) && !KeyState().IsDown(VK_MENU)) {
        const POINT view = GetViewportSize();
        // Half of what does not fit is scrolled away: an extent of 1000 in a window of 600 scrolls
        // to 200. A smaller drawing gives a negative value, held at 0.
        ScrollTo(std::max(0, (m_viewport.Extent().cx - view.x) >> 1), std::max(0, (m_viewport.Extent().cy - view.y) >> 1));
    }
    // Comes after the set-up above, because painting draws the drawing itself once this is set.
    m_bDrawingEnabled = true;
    Invalidate();
}

void CSolvaneView::OnUpdate(CView* sender, long hint, void* object)
{
    // Counted for every hint, handled below or not: SharedAnswersServe compares this number, so
    // any news from the document discards the remembered answers about the selection.
    ++m_impl->m_objectChanges;
    switch (hint) {
    case kHintLayout:
        m_impl->UpdateScrollBars();
        Invalidate();
        break;
    case kHintZoom:
        m_impl->UpdateZoomField();
        [[fallthrough]];
    case kHintPageGrid:
        m_impl->RecalcScrollSizes();
        // The point is optional. With one, the view scrolls there, after the new scroll sizes are
        // in place; without one it asks for no scroll of its own.
        if (object) {
            // What object points to depends on the hint alone and is not checked: a point here, a
            // layer, a shape or a list of shapes in other cases. Senders must pass the matching
            // type.
            const POINT p = *static_cast<const POINT*>(object);
            ScrollTo(p.x, p.y);
        }
        break;
    case kHintAttributes:
        Invalidate();
        if (m_pDocument)
            m_pFillSwatch->SetFillModel(m_pDocument->DefaultFill());
        // Makes the Resize palette choose its object again at its next update.
        m_pResizeShape = nullptr;
        if (CLayer* layer = m_impl->GetActiveLayer())
            SetGridForLayer(layer->m_gridIndex);
        break;
    case kHintActiveLayer:
        // The selected objects belong to the layer that was active before, so none may stay
        // selected.
        m_selection.Clear();
        if (object)
            SetGridForLayer(static_cast<CLayer*>(object)->m_gridIndex);
        Invalidate();
        // The layers have changed already: nothing a level holds may be
        // written from them now.
        m_pDocument->NoteChange();
        PushUndo(0, nullptr);
        break;
    case kHintAfterRestore:
        // Another view of the drawing restored a snapshot: the shapes this
        // one pointed at are gone.
        if (sender != this) {
            m_selection.Clear();
            m_pResizeShape = nullptr;
            // The whole window is repainted, since objects that no longer exist cannot be asked
            // for their areas.
            Invalidate();
        }
        break;
    case kHintDropSelection:
        m_selection.Clear();
        break;
    case kHintEndTextEdit:
        // Before a save, a close or a change of layers: the text typed so
        // far becomes part of the drawing, as a click outside makes it.
        EndTextEdit();
        break;
    case kHintShape:
        if (object)
            InvalidateShape(static_cast<CVQShape*>(object), true);
        break;
    case kHintShapeList:
        if (object) {
            for (CVQShape* shape : *static_cast<const std::vector<CVQShape*>*>(object))
                InvalidateShape(shape, true);
        }
        break;
    case kHintApplyNewestItem:
        // A gradient just added with Apply to selected: the selection (or,
        // with none, the current fill) takes the newest item of the menus.
        if (m_pDocument && !m_pDocument->Tables().m_packedItems.empty()) {
            FillModel fill;
            fill.m_kind = BYTE(kPaintPattern);
            // The index of the last item: with 5 items the value is 4. The test for an empty list
            // above keeps it from becoming -1.
            fill.m_value = std::int32_t(m_pDocument->Tables().m_packedItems.size()) - 1;
            // Only the paint changes; the opacity stays that of the current fill.
            fill.m_opacity = m_pDocument->DefaultFill().m_opacity;
            m_impl->ApplyFillAttributes(fill, false);
        }
        break;
    default:
        break;
    }
}

CLayer* CSolvaneView::Impl::GetActiveLayer() const
{
    return m_view.m_pDocument ? m_view.m_pDocument->GetActiveLayer() : nullptr;
}

// ---- grid -----------------------------------------------------------------------------

void CSolvaneView::SetGridForLayer(int gridIndex)
{
    if (!m_pDocument)
        return;
    m_pDocument->GetGridSpacing(gridIndex, m_gridStep);
    // SnapToGrid counts from this origin, so a value left from the previous grid would shift the
    // result below.
    m_gridOrigin = LongPoint{0, 0};
    // Snapped in place next: to a nearby object point when the document asks for that, else to the
    // zero-based grid if the mode allows. With neither, p stays the drawing origin and the offset
    // becomes 0.
    LongPoint p = m_pDocument->Origin();
    if (!(m_pDocument->SnapToObject() && SnapToObjectPoint(p)) && m_pointSnapMode == PointSnapMode::ObjectsOrGrid)
        SnapToGrid(p);
    const Fixed step = StepAsFixed(m_gridStep);
    // The offset makes the grid pass through the drawing origin. With a step of 10 points, an
    // origin at 23 snaps to 20 and gives 3; one at 27 snaps to 30, gives -3, and a step is added
    // for 7.
    m_gridOrigin.x = Fixed(std::int64_t(m_pDocument->Origin().x) - p.x);
    if (m_gridOrigin.x < 0)
        m_gridOrigin.x += step;
    m_gridOrigin.y = Fixed(std::int64_t(m_pDocument->Origin().y) - p.y);
    if (m_gridOrigin.y < 0)
        m_gridOrigin.y += step;
}

void CSolvaneView::ResetDuplicateOffset()
{
    // Forgets that an offset was set, so the next duplicate starts from the grid's again.
    m_impl->m_duplicateOffsetSet = 0;
    const std::int32_t n = m_gridStep.numerator;
    const std::int32_t d = m_gridStep.denominator;
    // Whole points only: a step of 9 / 2 gives an offset of 4 points. Without a grid it is 1
    // point.
    const std::int32_t points = (n == 0 || d == 0) ? 1 : n / d;
    m_duplicateOffset = LongPoint{IntToFixed(points), IntToFixed(points)};
}

// The value rounded to the nearest multiple of the grid step counted
// from 0, a half step upward; false, unchanged, without a grid.
bool CSolvaneView::SnapValueToGrid(Fixed& value)
{
    const std::int64_t n = m_gridStep.numerator;
    const std::int64_t d = m_gridStep.denominator;
    if (n == 0)
        return false;
    if (d <= 0 || n < 0)
        return false;
    // Half a grid step in 16.16; for a step of 10 points this is 5 points.
    const std::int64_t half = MulDiv(0x8000, int(n), int(d));
    // Adding half a step turns the cut to whole steps below into rounding. With a step of 10, 27
    // becomes 32, 3 whole steps, so 30. The mask also rounds down below zero: -27 becomes -22,
    // then -3 steps, so -30.
    const std::int64_t w = std::int64_t(value) + half;
    // The number of whole steps, in 64 bits with the multiplication
    // first: dividing first would drop a remainder that can carry into the
    // step count, landing large values a whole step off.
    const std::int64_t v = std::min<std::int64_t>((((d * w) / n) & ~std::int64_t(0xFFFF)) * n / d, INT_MAX);
    // Held at INT_MAX above, so a large value cannot wrap to a negative one here.
    value = Fixed(v);
    return true;
}

// The point moved along its direction from the start so that the
// length becomes a multiple of the grid step.
void CSolvaneView::SnapLengthToGrid(const LongPoint& from, LongPoint& to)
{
    // The direction is taken before the length changes, so the end moves along its own line.
    const Fixed angle = VectorToFixedAngle(LongPoint{to.x - from.x, to.y - from.y});
    Fixed length = FixedVectorLength(LongPoint{from.x - to.x, from.y - to.y});
    // From (0, 0) to (30, 40) the length is 50; with a step of 20 it becomes 60 and the end moves
    // to (36, 48). Without a grid the length is unchanged and the end is rebuilt from the same
    // length and angle.
    SnapValueToGrid(length);
    to.x = TruncateToInt(length * FixedCos(angle) + from.x + 0.5);
    to.y = TruncateToInt(length * FixedSin(angle) + from.y + 0.5);
}

void CSolvaneView::SnapToGrid(LongPoint& point) const
{
    // Unsigned 32-bit arithmetic throughout, as the grid has always snapped:
    // a negative coordinate snaps as its magnitude, and a half step rounds
    // away from the grid origin.
    const std::uint32_t n = std::uint32_t(m_gridStep.numerator);
    const std::uint32_t d = std::uint32_t(m_gridStep.denominator);
    // No grid: the point stays as it is, and the divisions below cannot meet a zero.
    if (n == 0 || d == 0)
        return;
    const std::uint32_t half = (n * 32768u) / d;
    const std::uint32_t step = (n * 65536u) / d;
    auto snap = [&](Fixed& c, Fixed origin) {
        const bool negative = c < 0;
        // Negating in unsigned arithmetic also works for the lowest 32-bit value, which has no
        // positive counterpart.
        const std::uint32_t magnitude = negative ? 0u - std::uint32_t(c) : std::uint32_t(c);
        // The distance from the grid origin plus half a step. It is negative when the point lies
        // more than half a step before the origin.
        const std::int32_t v = std::int32_t(magnitude + half - std::uint32_t(origin));
        // Before the origin the answer is one step back: with step 10 and origin 7, 1 gives -1 and
        // lands on -3. Otherwise whole steps are counted, multiplying first while the product
        // fits, and dividing first for large distances to keep it smaller.
        std::uint32_t k = 0;
        if (v < 0)
            k = 0u - step;
        else if (std::uint32_t(v) < 0x7FFFFFFFu / d)
            k = (((std::uint32_t(v) * d) / n) & 0xFFFF0000u) * n / d;
        else
            k = (((std::uint32_t(v) / n) * d) & 0xFFFF0000u) / d * n;
        // With step 10 and origin 3, 27 gives 27 + 5 - 3 = 29, two whole steps, so 20 + 3 = 23.
        // The sign taken off earlier is put back, so -27 gives -23.
        const std::uint32_t result = k + std::uint32_t(origin);
        c = Fixed(negative ? 0u - result : result);
    };
    snap(point.x, m_gridOrigin.x);
    snap(point.y, m_gridOrigin.y);
}

bool CSolvaneView::SnapToObjectPoint(LongPoint& point)
{
    CLayer* layer = m_impl->GetActiveLayer();
    if (!layer || layer->m_shapes.GetSize() == 0)
        return false;
    Fixed before = 0;
    Fixed after = 0;
    // The reach is fixed in pixels and converted at the current zoom, so it feels the same on
    // screen however far the drawing is zoomed.
    m_viewport.Mapper().DPtoLPLength(before, 4);
    m_viewport.Mapper().DPtoLPLength(after, 5);
    // Held at the coordinates' limits for a point at their edge.
    const auto add = [](Fixed v, std::int64_t d) {
        return Fixed(std::clamp<std::int64_t>(v + d, INT32_MIN, INT32_MAX));
    };
    const LongRect box{add(point.x, -std::int64_t(before)), add(point.y, -std::int64_t(before)), add(point.x, after),
                       add(point.y, after)};
    // Declared outside the search because the returned list may lie in it and must last through
    // the loop. A null list means no narrowing was possible, and every object of the layer is
    // tried.
    std::vector<CVQShape*> buffer;
    const std::vector<CVQShape*>* near = layer->ShapesNear(box, buffer);
    for (CVQShape* shape : near ? *near : layer->m_shapes.Objects()) {
        LongPoint found{};
        // The first object that has a point in the box wins, in list order, even if a later one
        // has a nearer point. A negative answer means none; the caller's point changes only on
        // success.
        if (shape->FindShapePointInRect(found, box, 1) >= 0) {
            point = found;
            return true;
        }
    }
    return false;
}

// Whether the point, rounded to whole points, lies on the pages.
bool CSolvaneView::IsInDrawing(const LongPoint& point)
{
    if (!m_pDocument)
        return false;
    // In 64 bits, so many large pages cannot overflow. Two pages of 612 points across give 1224.
    const std::int64_t width = std::int64_t(m_pDocument->PagesAcross()) * m_pDocument->PageWidth();
    const std::int64_t height = std::int64_t(m_pDocument->PagesDown()) * m_pDocument->PageHeight();
    // Both edges belong to the drawing. An exact half rounds down, so with a width of 1224 a point
    // at 1224.5 is still inside and anything beyond it is not. Negative coordinates are refused
    // before any rounding.
    return point.x >= 0 && ((std::int64_t(point.x) + 0x7FFF) >> 16) <= width && point.y >= 0
           && ((std::int64_t(point.y) + 0x7FFF) >> 16) <= height;
}

// ---- links ---------------------------------------------------------------------------

CLinkVertexList* CSolvaneView::GetActiveLinkList()
{
    // The list is part of the layer, which keeps it; null when no layer is active.
    CLayer* layer = m_impl->GetActiveLayer();
    return layer ? &layer->m_links : nullptr;
}

bool CSolvaneView::Impl::FindActiveLayerLink(CVQShape* shape, int vertex, CVQShape*& partner)
{
    CLinkVertexList* links = m_view.GetActiveLinkList();
    // Cleared first, so the caller has no stale partner when there is no list to search.
    partner = nullptr;
    return links && links->FindLinkOf(shape, vertex, &partner);
}

// ---- selection -------------------------------------------------------------------------

bool CSolvaneView::CSelectionOperations::IsShapeSelected(const CVQShape* shape) const
{
    return m_view.m_selection.Contains(shape);
}

void CSolvaneView::SelectShape(CVQShape* shape, bool extend, bool withoutLabel)
{
    if (!shape)
        return;
    if (!extend) {
        // TakeAll empties the selection and hands back what was in it, so the old handles can be
        // repainted away. An object that was already selected is then added again as the only one.
        Selecting().InvalidateShapes(m_selection.TakeAll(), true);
    } else if (Selecting().IsShapeSelected(shape)) {
        // Nothing changes in this case: the label is not added and the Duplicate offset keeps its
        // value.
        return;
    }
    if (!Selecting().IsShapeSelected(shape)) {
        m_selection.Add(shape);
        InvalidateShape(shape, true);
    }
    if (!withoutLabel) {
        // An object's shown area label joins the selection with it, so that both are acted on
        // together, unless the caller opts out.
        CVQShape* label = shape->GetShownAreaLabel();
        if (label && !Selecting().IsShapeSelected(label)) {
            m_selection.Add(label);
            InvalidateShape(label, true);
        }
    }
    // A new selection starts its duplicates from the grid's offset, not from one set for the
    // previous selection.
    ResetDuplicateOffset();
}

bool CSolvaneView::DeselectShape(CVQShape* shape, bool withLabel)
{
    // An object that was not selected leaves everything as it is, the Duplicate offset included.
    if (!m_selection.Remove(shape))
        return false;
    InvalidateShape(shape, true);
    if (withLabel) {
        // The recursion ends by itself, since a label that is not selected stops at the test
        // above.
        if (CVQShape* label = shape->GetShownAreaLabel())
            DeselectShape(label, true);
    }
    ResetDuplicateOffset();
    return true;
}

void CSolvaneView::OnIdleUpdateCmdUI()
{
    // GetSelectionPen falls back on the document's pen, so it may only be asked when there is a
    // document.
    if (m_pDocument)
        m_pLineStyleSample->SetPenModel(Selecting().GetSelectionPen());
}

const PenModel& CSolvaneView::CSelectionOperations::GetSelectionPen() const
{
    std::int64_t width = 0;
    // Only agreement on the width matters; the number itself is not used. When the widths differ
    // the document's default pen is shown, otherwise the whole pen of the last selected object,
    // even if colours or end marks differ.
    if (m_view.m_selection.Empty() || !SelectionShares(Shared::kPenWidth, width))
        return m_view.m_pDocument->DefaultPen();
    return m_view.m_selection.Back()->GetPenModel();
}

namespace {

std::int64_t PaintValue(int kind, std::int32_t value)
{
    // The kind takes the upper 32 bits and the value the lower, so one comparison covers both:
    // kind 2 with value 5 gives 0x0000000200000005. The value goes through an unsigned type, or a
    // negative one would overwrite the kind with its sign bits.
    return std::int64_t(std::uint64_t(std::uint32_t(kind)) << 32 | std::uint32_t(value));
}

std::int64_t SharedValueOf(CSelectionOperations::Shared what, const CVQShape& shape)
{
    using Shared = CSelectionOperations::Shared;
    // Each attribute is reduced to one 64-bit number so that SelectionShares can compare them all
    // in the same way.
    switch (what) {
    case Shared::kPenWidth: return shape.GetPenModel().m_widthCode;
    case Shared::kEndMarks: return shape.GetPenModel().m_endMarks;
    case Shared::kPenPaint: return PaintValue(shape.GetPenModel().m_kind, shape.GetPenModel().m_value);
    case Shared::kFillPaint: return PaintValue(shape.GetFillModel().m_kind, shape.GetFillModel().m_value);
    case Shared::kBandPaint:
        return PaintValue(shape.GetParallelAttr().m_fill.m_kind, shape.GetParallelAttr().m_fill.m_value);
    case Shared::kPenOpacity: return shape.GetPenModel().m_opacity;
    case Shared::kFillOpacity: return shape.GetFillModel().m_opacity;
    case Shared::kBandOpacity: return shape.GetParallelAttr().m_fill.m_opacity;
    case Shared::kPenPosition: return std::int64_t(shape.GetPenModel().Position());
    case Shared::kPenRound: return shape.GetPenModel().IsRoundPen() ? 1 : 0;
    case Shared::kCount: break;
    }
    return 0;
}

}  // namespace

bool CSolvaneView::CSelectionOperations::SelectionShares(Shared what, std::int64_t& value) const
{
    const std::vector<CVQShape*>& selection = m_view.m_selection.Items();
    // An empty selection shares nothing, and the caller's value is left untouched.
    if (selection.empty())
        return false;
    const auto walk = [&] {
        // The last selected object is the reference. The first object that differs ends the walk,
        // and the value is then 0.
        const std::int64_t last = SharedValueOf(what, *selection.back());
        for (const CVQShape* shape : selection)
            if (SharedValueOf(what, *shape) != last)
                return std::pair<bool, std::int64_t>(false, 0);
        return std::pair<bool, std::int64_t>(true, last);
    };
    if (!SharedAnswersServe()) {
        const auto [agree, last] = walk();
        value = last;
        return agree;
    }
    const std::size_t slot = std::size_t(what);
    // A negative mark means not asked yet, 0 that the objects differ, 1 that they agree. Only the
    // first question after a change walks the selection.
    if (m_shared.known[slot] < 0) {
        const auto [agree, last] = walk();
        m_shared.known[slot] = agree ? 1 : 0;
        m_shared.value[slot] = last;
    }
    value = m_shared.value[slot];
    return m_shared.known[slot] == 1;
}

bool CSolvaneView::CSelectionOperations::SharedAnswersServe() const
{
    // An object edited in place, or moved by a tracking loop, changes before
    // the view hears of it: asked afresh.
    if (m_view.m_bEditing || m_view.m_impl->m_trackingLoops > 0)
        return false;
    // Three counters cover what an answer depends on: which objects are selected, the document,
    // and the hints OnUpdate received. If any of them moved, all the answers are dropped together.
    const std::uint64_t selectionStamp = m_view.m_selection.ChangeStamp();
    const std::uint64_t documentStamp = m_view.m_pDocument->ChangeStamp();
    const std::uint64_t objects = m_view.m_impl->m_objectChanges;
    if (!m_shared.valid || m_shared.selection != selectionStamp || m_shared.document != documentStamp ||
        m_shared.objects != objects) {
        m_shared = SharedAnswers{};
        m_shared.selection = selectionStamp;
        m_shared.document = documentStamp;
        m_shared.objects = objects;
        m_shared.valid = true;
        // A fresh record would start with zeros, which would read as a known disagreement, so each
        // slot is marked as not asked.
        std::fill(std::begin(m_shared.known), std::end(m_shared.known), static_cast<signed char>(-1));
    }
    return true;
}

bool CSolvaneView::CSelectionOperations::AnySelected(ShapeTest test) const
{
    const auto walk = [&] {
        const std::vector<CVQShape*>& selection = m_view.m_selection.Items();
        return std::any_of(selection.begin(), selection.end(), test);
    };
    if (!SharedAnswersServe())
        return walk();
    // Answers are found again by the test itself, so a test may depend only on the object it is
    // given. One that reads other state would get an old answer until a counter changes.
    for (const auto& [asked, answer] : m_shared.any)
        if (asked == test)
            return answer;
    const bool answer = walk();
    m_shared.any.emplace_back(test, answer);
    return answer;
}

bool CSolvaneView::CSelectionOperations::SelectionPasses(SelectionTest test) const
{
    // The layer is part of the question, so an answer for one layer is never given for another. It
    // may be null, which the test must allow for.
    const CLayer* layer = m_view.m_pDocument ? m_view.m_pDocument->GetActiveLayer() : nullptr;
    if (!SharedAnswersServe())
        return test(m_view.m_selection, layer);
    for (const SharedAnswers::Passed& passed : m_shared.passes)
        if (passed.test == test && passed.layer == layer)
            return passed.answer;
    const bool answer = test(m_view.m_selection, layer);
    m_shared.passes.push_back(SharedAnswers::Passed{test, layer, answer});
    return answer;
}

// ---- services of the document the view shows ---------------------------------------------

std::unique_ptr<CDC> CSolvaneView::GetClientDC()
{
    // Drawing through this context goes into the back buffer, not straight to the screen. The
    // caller owns the context.
    return std::make_unique<CDC>(BackBuffer());
}

ScalePair CSolvaneView::GetActiveLayerScale()
{
    // Without a document or an active layer the caller gets a default-constructed scale.
    ScalePair out;
    if (m_pDocument && m_pDocument->GetActiveLayer())
        m_pDocument->GetActiveLayerScale(out);
    return out;
}

DrawingTables* CSolvaneView::GetDrawingTables()
{
    return TablesOf(m_pDocument);
}

std::optional<bool> CSolvaneView::GetEnglishUnits()
{
    if (!m_pDocument)
        return std::nullopt;
    return m_pDocument->EnglishUnits() != 0;
}

bool CSolvaneView::GetGridSpacing(int choice, ScalePair& out)
{
    // Without a document out keeps what the caller had in it.
    if (!m_pDocument)
        return false;
    m_pDocument->GetGridSpacing(choice, out);
    return true;
}

const CDimUnit& CSolvaneView::GetDimUnit()
{
    // Refers to the document's own unit, so this may only be called on a view that has a document.
    return m_pDocument->DimUnit();
}

const TextParams& CSolvaneView::GetCurrentTextParams()
{
    return m_pDocument->DefaultText();
}

void CSolvaneView::AddShape(CVQShape* shape)
{
    m_pDocument->AddShape(shape);
}

void CSolvaneView::DeleteShape(CVQShape* shape)
{
    // The view's own pointers to the object go first, so that neither the selection nor the Resize
    // palette is left pointing at a deleted one.
    m_selection.Remove(shape);
    if (m_pResizeShape == shape)
        m_pResizeShape = nullptr;
    // While a list for deferred deletes is set, the object is only noted there and still exists
    // when this returns, though it is no longer selected.
    if (m_impl->m_pDeferredDeletes)
        m_impl->m_pDeferredDeletes->push_back(shape);
    else
        m_pDocument->DeleteShape(shape);
}
