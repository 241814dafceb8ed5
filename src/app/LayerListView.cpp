/*
 * Draws the layer list into the viewport's back buffer and turns mouse input into calls on the
 * layer document. Painting and hit testing share one geometry: row r starts at r * kRowHeight -
 * ScrollY(), and the columns follow from NameColumnWidth(). A left press either acts at once on
 * the mark columns or records a clicked row or a pending drag, and the release decides between
 * selecting, moving and editing in place. One line edit and one combo box, children of the
 * viewport, are moved over whichever row is being edited. RefreshRows brings scroll range and
 * picture up to date when the document has changed.
 */
#include "app/LayerListView.h"

#include "app/LayerDoc.h"
#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"
#include "platform/DC.h"
#include "platform/GdiPlus.h"
#include "platform/Resources.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

// The repeat limit is shorter than the timer interval, so a tick that comes a full 300 ms after
// the last restart passes the 250 ms test, while the mouse moves in between cannot scroll faster
// than that.
constexpr int kScrollTimerMs = 300;
constexpr int kScrollRepeatMs = 250;
// The background of the two mark columns.
constexpr ARGB kMarkBackground = 0xFFF3F3F4;

// The alpha byte is forced to 0xFF, so a palette colour with transparency still covers what was
// drawn before: 0x80102030 becomes 0xFF102030.
ARGB ArgbOf(const QColor& color)
{
    return ARGB(color.rgba()) | 0xFF000000u;
}

// The marks are drawn as figures with soft edges, with pens whose ends are
// square and whose corners are bevelled.
Gdiplus::Pen MarkPen(ARGB color, float width)
{
    return Gdiplus::Pen{color, width, Gdiplus::LineCap::Square, Gdiplus::LineJoin::Bevel};
}

// The middle of a cell: a pixel's centre, or between two.
POINTF CentreOf(const RECT& cell)
{
    // The -1 measures from the first pixel to the last. A mark cell is 25 wide and 22 high, which
    // puts the centre 12 pixels from its left (on a pixel) and 10.5 from its top (between two).
    return POINTF{cell.left + (cell.right - cell.left - 1) / 2.0f, cell.top + (cell.bottom - cell.top - 1) / 2.0f};
}

POINTF At(POINTF c, float dx, float dy)
{
    return POINTF{c.x + dx, c.y + dy};
}

void DrawLineF(Gdiplus::Graphics& g, const Gdiplus::Pen& pen, POINTF from, POINTF to)
{
    Gdiplus::GraphicsPath line;
    line.AddLine(from, to);
    g.DrawPath(pen, line);
}

// A quadratic curve from start to end pulled towards the control, as the
// cubic curve that traces it.
void AddQuadratic(Gdiplus::GraphicsPath& path, POINTF start, POINTF control, POINTF end)
{
    // A cubic traces a quadratic exactly when its two controls lie two thirds of the way from each
    // end to the quadratic control. From (-8, 0) towards (0, -8) that is about (-2.67, -5.33).
    const auto third = [](POINTF from, POINTF towards) {
        return POINTF{from.x + 2 * (towards.x - from.x) / 3, from.y + 2 * (towards.y - from.y) / 3};
    };
    path.AddBezier(start, third(start, control), third(end, control), end);
}

// The marks of the first two columns, drawn in a 21-pixel cell: a green
// tick for the active layer, a padlock for the others.
void DrawActiveMark(Gdiplus::Graphics& g, const RECT& cell, bool active)
{
    const POINTF c = CentreOf(cell);
    if (active) {
        Gdiplus::GraphicsPath tick;
        // Both lines meet at (-2, 4) in one path, so the corner is joined with the pen's bevel
        // instead of showing two separate ends.
        tick.AddLine(At(c, -6, 0), At(c, -2, 4));
        tick.AddLine(At(c, -2, 4), At(c, 6, -5));
        g.DrawPath(MarkPen(0xFF28A03C, 2.5f), tick);
    } else {
        // Shackle and body.
        const ARGB grey = 0xFF6E6E6E;
        const Gdiplus::Pen pen = MarkPen(grey, 1.5f);
        Gdiplus::GraphicsPath shackle;
        // The negative sweep runs from the right end over the top to the left. The arc's ends lie
        // at the middle of its box, c.y - 3.5, half a pixel above the body's top edge at c.y - 3,
        // so the two touch.
        shackle.AddArc(Gdiplus::RectF{c.x - 4, c.y - 8, 8, 9}, 0, -180);
        g.DrawPath(pen, shackle);
        Gdiplus::GraphicsPath body;
        body.AddRectangle(Gdiplus::RectF{c.x - 5.5f, c.y - 3, 11, 9});
        g.FillPath(Gdiplus::SolidBrush(grey), body);
        g.DrawPath(pen, body);
    }
}

// An eye, dark for a normal layer and grey for a grayed one; nothing for a
// hidden one.
void DrawStateMark(Gdiplus::Graphics& g, const RECT& cell, CLayerDoc::LayerDisplayState state)
{
    if (state == CLayerDoc::kHidden)
        return;
    const ARGB ink = state == CLayerDoc::kNormal ? 0xFF282828 : 0xFFAAAAAA;
    const Gdiplus::Pen pen = MarkPen(ink, 1.5f);
    const POINTF c = CentreOf(cell);
    Gdiplus::GraphicsPath eye;
    // A quadratic reaches only halfway to its control, so controls 8 pixels above and below give
    // lids that bulge 4 pixels. The second curve returns to the start of the first and completes
    // the outline.
    AddQuadratic(eye, At(c, -8, 0), At(c, 0, -8), At(c, 8, 0));
    AddQuadratic(eye, At(c, 8, 0), At(c, 0, 8), At(c, -8, 0));
    g.DrawPath(pen, eye);
    Gdiplus::GraphicsPath pupil;
    pupil.AddEllipse(Gdiplus::RectF{c.x - 2.5f, c.y - 2.5f, 5, 5});
    g.FillPath(Gdiplus::SolidBrush(ink), pupil);
    g.DrawPath(pen, pupil);
}

// The drop-down mark near the scale cell's bottom-right corner.
void DrawChevron(Gdiplus::Graphics& g, const RECT& cell)
{
    const Gdiplus::Pen pen = MarkPen(0xFF5A5A5A, 1.5f);
    const POINTF c{cell.right - 9.5f, cell.bottom - 9.5f};
    DrawLineF(g, pen, At(c, -4, -2), At(c, 0, 2));
    DrawLineF(g, pen, At(c, 0, 2), At(c, 4, -2));
}

}  // namespace

// The viewport is created without a parent; setViewport in the list's constructor gives it one,
// and ownership goes with it.
CLayerListViewport::CLayerListViewport(CLayerListView& list) : CBackBufferWnd(nullptr), m_list(list) {}

void CLayerListViewport::OnPaint(CDC& dc)
{
    m_list.OnDraw(dc);
}

CLayerListView::CLayerListView(CLayerDoc& doc, QWidget* parent) : QAbstractScrollArea(parent), m_doc(doc)
{
    m_pViewport = new CLayerListViewport(*this);
    // This has to come before the edit box and the combo are made, because both take viewport() as
    // their parent and would otherwise land on the default viewport.
    setViewport(m_pViewport);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar always present, the viewport's width, and so the name column, stays the same
    // however many layers there are.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(11);
    m_pEdit = new QLineEdit(viewport());
    m_pEdit->setFont(font);
    m_pEdit->hide();
    m_pEdit->installEventFilter(this);
    m_pCombo = new QComboBox(viewport());
    m_pCombo->setFont(font);
    m_pCombo->hide();
    m_pCombo->installEventFilter(this);
    // activated comes only from a choice by the user, so filling the combo and setting its index
    // in BeginScaleEdit does not commit anything.
    connect(m_pCombo, &QComboBox::activated, this, [this] { CommitScaleEdit(); });
    m_scrollTimer.setInterval(kScrollTimerMs);
    connect(&m_scrollTimer, &QTimer::timeout, this, &CLayerListView::OnScrollTick);
    // DragTo may read the elapsed time before it has restarted this timer, when a drag begins on a
    // row that is already at an edge, so it must be running from the start.
    m_lastScroll.start();
}

int CLayerListView::ScrollY() const
{
    return verticalScrollBar()->value();
}

int CLayerListView::NameColumnWidth() const
{
    // The fixed columns take 2 * 25 + 80 + 45 = 175 pixels. A viewport 300 wide leaves 125 for the
    // name; one narrower than 175 leaves 0, never a negative width.
    return std::max(0, viewport()->width() - 2 * kMarkColumn - kScaleColumn - kCountColumn);
}

void CLayerListView::UpdateScrollSizes()
{
    const int total = m_doc.GetLayerCount() * kRowHeight;
    const int page = viewport()->height();
    // The range ends where the last row touches the viewport's bottom: 20 layers need 460 pixels,
    // so a page of 300 gives 0 to 160. When all rows fit, the range is empty and scrolling has no
    // effect.
    verticalScrollBar()->setRange(0, std::max(0, total - page));
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(std::max(1, page / 3));
}

// The selection is clipped first, and the listener told, so that the later steps and the buttons
// do not work with rows that are gone. m_lastCount starts at -1, so the first call sets the scroll
// range even for no layers. Anything a row key leaves out is not noticed here and needs its own
// Repaint.
void CLayerListView::RefreshRows()
{
    const int count = m_doc.GetLayerCount();
    if (m_doc.ClipSelection() && m_onSelectionChanged)
        m_onSelectionChanged();
    if (count != m_lastCount) {
        m_lastCount = count;
        UpdateScrollSizes();
    }
    QStringList rows;
    rows.reserve(count);
    for (int r = 0; r < count; ++r)
        rows.append(m_doc.GetLayerRowKey(r));
    if (rows != m_shownRows) {
        m_shownRows = std::move(rows);
        Repaint();
    }
}

void CLayerListView::Repaint()
{
    m_pViewport->Invalidate();
}

// Returning false hands the event on to the viewport's own handler, which is how the paint reaches
// OnPaint and then OnDraw. A resize needs both sides: the scroll area's layout first, then the
// viewport's handling.
bool CLayerListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
        // The viewport shows its own picture.
        return false;
    case QEvent::Resize:
        // The list lays itself out and the viewport sizes its picture.
        QAbstractScrollArea::viewportEvent(event);
        return false;
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

// OnDraw reads the scroll position itself, so a new bar value needs nothing but a fresh picture.
void CLayerListView::scrollContentsBy(int, int)
{
    Repaint();
}

void CLayerListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollSizes();
}

// With a scroll of 46, a point at 10 gives 56 / 23 = band 2. Negative positions are rejected
// before the division, since -5 / 23 would round to 0 and hit the first row. With 3 layers, band 3
// is still valid as a drop place and band 4 gives -1.
int CLayerListView::BandAt(int viewportY) const
{
    const int y = viewportY + ScrollY();
    if (y < 0)
        return -1;
    const int band = y / kRowHeight;
    return band <= m_doc.GetLayerCount() ? band : -1;
}

void CLayerListView::OnDraw(CDC& dc)
{
    Gdiplus::Graphics g(&dc);
    if (!g.IsValid())
        return;
    const QPalette& pal = palette();
    const int width = viewport()->width();
    const int height = viewport()->height();
    const int count = m_doc.GetLayerCount();
    const int scroll = ScrollY();
    const int nameWidth = NameColumnWidth();
    const int scaleLeft = 2 * kMarkColumn + nameWidth;
    const int countLeft = scaleLeft + kScaleColumn;
    const Gdiplus::Font font("Segoe UI", float(kRowHeight - 8));
    // Text sits on the bottom of its cell, cut short with an ellipsis.
    Gdiplus::StringFormat near;
    near.lineAlignment = Gdiplus::StringAlignment::Far;
    near.trimming = Gdiplus::StringTrimming::EllipsisCharacter;
    near.noWrap = true;
    // Copying near keeps the bottom alignment, the ellipsis and the single line; only the
    // horizontal side changes.
    Gdiplus::StringFormat far = near;
    far.alignment = Gdiplus::StringAlignment::Far;
    // The rows leave the line above the first one alone: it shows the
    // rows' ground rather than what an earlier picture left there.
    if (scroll == 0)
        g.FillRectangle(Gdiplus::SolidBrush(ArgbOf(pal.color(QPalette::Base))), 0, 0, width, 1);
    for (int r = 0; r < count; ++r) {
        const int y = r * kRowHeight - scroll;
        if (y + kRowHeight < 0 || y > height)
            continue;
        const bool selected = m_doc.IsSelected(r);
        // The fill starts one pixel down because line y carries the grid line of the row above.
        g.FillRectangle(Gdiplus::SolidBrush(ArgbOf(selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base))),
                        0, y + 1, width, kRowHeight - 1);
        const RECT markCell{0, y + 1, kMarkColumn, y + kRowHeight};
        // The mark columns are filled over the row's ground, so a selected row's highlight begins
        // only at the name.
        g.FillRectangle(Gdiplus::SolidBrush(kMarkBackground), 0, y + 1, kMarkColumn, kRowHeight - 1);
        const RECT stateCell{kMarkColumn, y + 1, 2 * kMarkColumn, y + kRowHeight};
        g.FillRectangle(Gdiplus::SolidBrush(kMarkBackground), kMarkColumn, y + 1, kMarkColumn, kRowHeight - 1);
        g.SetSmoothingMode(Gdiplus::SmoothingMode::HighQuality);
        DrawActiveMark(g, markCell, !m_doc.IsInactiveLayer(r));
        DrawStateMark(g, stateCell, m_doc.GetLayerState(r));
        // Smoothing is switched on just around the marks and the chevron, and is off again by the
        // time the grid is drawn, which keeps its lines sharp.
        g.SetSmoothingMode(Gdiplus::SmoothingMode::None);
        const ARGB ink = selected ? ArgbOf(pal.color(QPalette::HighlightedText)) : 0xFF000000u;
        // Each text two pixels in from its cell's sides and above its bottom.
        const auto text = [&](int left, int cellWidth, const QString& s, const Gdiplus::StringFormat& format) {
            g.DrawString(s, font, Gdiplus::RectF{float(left + 2), float(y), float(std::max(0, cellWidth - 4)), float(kRowHeight - 2)},
                         &format, ink);
        };
        text(2 * kMarkColumn, nameWidth, m_doc.GetLayerName(r), near);
        // The 12 pixels taken off end the text box at 66 of the column's 80 pixels; the chevron's
        // left arm starts at 66.5, so a long scale name is cut before it.
        text(scaleLeft, kScaleColumn - 12, m_doc.GetLayerScaleName(r), near);
        g.SetSmoothingMode(Gdiplus::SmoothingMode::HighQuality);
        DrawChevron(g, RECT{scaleLeft, y, scaleLeft + kScaleColumn, y + kRowHeight});
        g.SetSmoothingMode(Gdiplus::SmoothingMode::None);
        text(countLeft, kCountColumn, m_doc.GetLayerObjectCountText(r), far);
    }
    const int bottom = std::max(0, count * kRowHeight - scroll);
    if (bottom < height)
        g.FillRectangle(Gdiplus::SolidBrush(ArgbOf(pal.color(QPalette::Button))), 0, bottom, width, height - bottom);
    const Gdiplus::Pen gridPen{ArgbOf(pal.color(QPalette::Midlight)), 1.0f};
    // The grid comes after the fills, which would cover it. The loop runs one past the last row so
    // that the drop line can also appear below it. Drawn in its own row's turn, the drop line lies
    // on top of the grid line already put at the same height.
    for (int r = 0; r <= count; ++r) {
        const int y = r * kRowHeight - scroll;
        if (r < count) {
            for (int x : {kMarkColumn, 2 * kMarkColumn, scaleLeft, countLeft})
                g.DrawLine(gridPen, POINT{x - 1, y}, POINT{x - 1, y + kRowHeight});
            g.DrawLine(gridPen, POINT{0, y + kRowHeight}, POINT{width, y + kRowHeight});
        }
        if (m_bDragPending && r == m_dropTarget)
            g.DrawLine(Gdiplus::Pen{ArgbOf(pal.color(QPalette::Highlight)), 1.0f}, POINT{0, y}, POINT{width, y});
    }
}

void CLayerListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // Cleared before anything else, so that the release after a press on a mark column or below
    // the rows does not select a row from an earlier click.
    m_clickedRow = -1;
    const int band = BandAt(at.y());
    if (band >= 0 && band < m_doc.GetLayerCount()) {
        if (at.x() < kMarkColumn) {
            m_doc.ActivateLayer(band);
            Repaint();
            return;
        }
        if (at.x() < 2 * kMarkColumn) {
            m_doc.CycleLayerState(band);
            Repaint();
            return;
        }
        m_clickedRow = band;
    }
    // An open rename is finished before the press can start a drag or change the selection; with
    // no edit open this does nothing.
    CommitRename();
    if (m_clickedRow >= 0 && m_doc.IsSelected(m_clickedRow)) {
        // A press on a selected row does not yet say whether a click or a drag follows. The target
        // starts at the row itself, and clearing m_clickedRow keeps the release from treating it
        // as a plain selection.
        m_dropTarget = m_clickedRow;
        m_clickedRow = -1;
        m_bDragPending = true;
        m_pressTime.start();
    }
}

// Called from mouse moves and timer ticks alike. On an edge band the first call only marks the
// target and starts the timer; a later one scrolls by a row. That step puts a new band under a
// still pointer, so the next call marks again and scrolling waits for the one after. Band 0 and -1
// never count as an edge, so nothing scrolls when the first row is on top or the rows end above
// the bottom.
void CLayerListView::DragTo(const QPoint& at)
{
    const int pointer = BandAt(at.y());
    const int top = BandAt(0);
    const int bottom = BandAt(viewport()->height() - 1);
    const bool atTop = pointer == top && pointer > 0;
    const bool atBottom = !atTop && pointer == bottom && pointer > 0;
    if (atTop || atBottom) {
        if (pointer != m_dropTarget) {
            m_dropTarget = pointer;
            m_lastScroll.restart();
            m_scrollTimer.start();
            Repaint();
        } else if (m_lastScroll.elapsed() > kScrollRepeatMs) {
            QScrollBar* bar = verticalScrollBar();
            bar->setValue(bar->value() + (atTop ? -kRowHeight : kRowHeight));
            m_lastScroll.restart();
            Repaint();
        }
        return;
    }
    if (pointer != m_dropTarget) {
        m_scrollTimer.stop();
        m_dropTarget = pointer;
        Repaint();
    }
}

// A pointer held still sends no move events, so the tick reads the cursor position itself. Once no
// drag is pending the timer stops itself.
void CLayerListView::OnScrollTick()
{
    if (m_bDragPending)
        DragTo(viewport()->mapFromGlobal(QCursor::pos()));
    else
        m_scrollTimer.stop();
}

void CLayerListView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragPending)
        DragTo(event->position().toPoint());
}

void CLayerListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_scrollTimer.stop();
    const QPoint at = event->position().toPoint();
    if (m_bDragPending) {
        const int row = m_dropTarget;
        // A click means a release within 200 ms with target and pointer on one band. The drag
        // state is cleared before either editor opens, since these paths return without reaching
        // the clean-up below.
        if (m_pressTime.elapsed() < kClickMilliseconds && row >= 0 && row == BandAt(at.y())) {
            const int nameLeft = 2 * kMarkColumn;
            const int scaleLeft = nameLeft + NameColumnWidth();
            if (at.x() >= nameLeft && at.x() < scaleLeft) {
                m_bDragPending = false;
                m_dropTarget = -1;
                BeginRename(row);
                return;
            }
            if (at.x() >= scaleLeft && at.x() < scaleLeft + kScaleColumn) {
                m_bDragPending = false;
                m_dropTarget = -1;
                BeginScaleEdit(row);
                return;
            }
        }
        m_bDragPending = false;
        if (m_dropTarget >= 0)
            m_doc.MoveSelection(m_dropTarget);
        m_dropTarget = -1;
        // m_clickedRow is -1 after a press on a selected row, so a drag drops the anchor and the
        // next Shift click selects just its own row.
        m_anchor = m_clickedRow;
    } else if (m_clickedRow >= 0) {
        const Qt::KeyboardModifiers mods = event->modifiers();
        if (!(mods & Qt::ControlModifier))
            m_doc.ClearSelection();
        // The range works in both directions, and the anchor then moves to the clicked row: a
        // click on 2 and a Shift click on 5 select 2 to 5, and a further Shift click on 7 selects
        // 5 to 7.
        if ((mods & Qt::ShiftModifier) && m_anchor >= 0) {
            for (int r = std::min(m_anchor, m_clickedRow); r <= std::max(m_anchor, m_clickedRow); ++r)
                m_doc.AddToSelection(r);
        } else {
            m_doc.AddToSelection(m_clickedRow);
        }
        m_anchor = m_clickedRow;
    } else {
        m_anchor = -1;
    }
    if (m_onSelectionChanged)
        m_onSelectionChanged();
    Repaint();
}

void CLayerListView::BeginRename(int row)
{
    m_renameRow = row;
    m_pEdit->setGeometry(2 * kMarkColumn, row * kRowHeight - ScrollY(), NameColumnWidth(), kRowHeight);
    m_pEdit->setText(m_doc.GetLayerName(row));
    m_pEdit->show();
    m_pEdit->setFocus();
    m_pEdit->selectAll();
}

void CLayerListView::CommitRename()
{
    if (m_renameRow < 0 || !m_pEdit->isVisible())
        return;
    const int row = m_renameRow;
    const QString text = m_pEdit->text();
    // The row is forgotten before the box is hidden, because hiding it takes the focus away and
    // the event filter then calls this method again; that inner call must stop at the check above.
    m_renameRow = -1;
    m_pEdit->hide();
    if (row >= m_doc.GetLayerCount())
        return;
    // A refused name opens the editor again on the same row, filled with the layer's stored name
    // rather than the typed one.
    if (!m_doc.RenameLayer(row, text)) {
        BeginRename(row);
        return;
    }
    Repaint();
}

void CLayerListView::BeginScaleEdit(int row)
{
    CSolvaneDoc* drawing = m_doc.GetDrawing();
    if (!drawing)
        return;
    m_scaleRow = row;
    const bool english = drawing->EnglishUnits() != 0;
    m_pCombo->clear();
    // Scale indices start at 1 and combo items at 0, so index 4 is item 3. The list is refilled at
    // each edit because the table depends on the drawing's units. A scale index of 0 would leave
    // no item chosen.
    for (int index = 1; index < ScaleTableLast(english); ++index)
        m_pCombo->addItem(LoadQString(ScaleNameId(english, index)));
    m_pCombo->setGeometry(2 * kMarkColumn + NameColumnWidth(), row * kRowHeight - ScrollY(), kScaleColumn, kRowHeight);
    m_pCombo->setCurrentIndex(m_doc.GetLayerScaleIndex(row) - 1);
    m_pCombo->show();
    m_pCombo->setFocus();
    if (isVisible())
        m_pCombo->showPopup();
}

void CLayerListView::CommitScaleEdit()
{
    if (m_scaleRow < 0 || !m_pCombo->isVisible())
        return;
    const int row = m_scaleRow;
    // Reset first for the same reason as in CommitRename: hiding the combo can bring a focus loss,
    // which must not commit a second time.
    m_scaleRow = -1;
    const int item = m_pCombo->currentIndex();
    m_pCombo->hidePopup();
    m_pCombo->hide();
    if (row >= m_doc.GetLayerCount())
        return;
    // An unchanged or empty choice does not reach SetLayerScale.
    if (item >= 0 && item + 1 != m_doc.GetLayerScaleIndex(row))
        m_doc.SetLayerScale(row, item + 1);
    Repaint();
}

bool CLayerListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pEdit) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                CommitRename();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            CommitRename();
        }
    } else if (watched == m_pCombo && event->type() == QEvent::FocusOut && !m_pCombo->view()->isVisible()) {
        // Opening the drop-down takes the focus from the combo too, so the edit ends only if the
        // focus goes while the drop-down is closed.
        CommitScaleEdit();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}
