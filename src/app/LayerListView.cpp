#include "app/LayerListView.h"

#include "app/LayerDoc.h"
#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"
#include "platform/Resources.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kScrollTimerMs = 300;
constexpr int kScrollRepeatMs = 250;
// The background of the two mark columns.
const QColor kMarkBackground(243, 243, 244);

// The marks of the first two columns, drawn in a 21-pixel cell.
void DrawActiveMark(QPainter& p, const QRect& cell, bool active)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(cell).center();
    if (active) {
        QPen pen(QColor(40, 160, 60), 2.5);
        p.setPen(pen);
        QPainterPath tick;
        tick.moveTo(c.x() - 6, c.y());
        tick.lineTo(c.x() - 2, c.y() + 4);
        tick.lineTo(c.x() + 6, c.y() - 5);
        p.drawPath(tick);
    } else {
        // A padlock: shackle and body.
        p.setPen(QPen(QColor(110, 110, 110), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() - 4, c.y() - 8, 8, 9), 0, 180 * 16);
        p.setBrush(QColor(110, 110, 110));
        p.drawRect(QRectF(c.x() - 5.5, c.y() - 3, 11, 9));
    }
    p.restore();
}

void DrawStateMark(QPainter& p, const QRect& cell, CLayerDoc::LayerDisplayState state)
{
    if (state == CLayerDoc::kHidden)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = state == CLayerDoc::kNormal ? QColor(40, 40, 40) : QColor(170, 170, 170);
    const QPointF c = QRectF(cell).center();
    QPainterPath eye;
    eye.moveTo(c.x() - 8, c.y());
    eye.quadTo(c.x(), c.y() - 8, c.x() + 8, c.y());
    eye.quadTo(c.x(), c.y() + 8, c.x() - 8, c.y());
    p.setPen(QPen(ink, 1.5));
    p.drawPath(eye);
    p.setBrush(ink);
    p.drawEllipse(c, 2.5, 2.5);
    p.restore();
}

void DrawChevron(QPainter& p, const QRect& cell)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    const QPointF c(cell.right() - 8, cell.bottom() - 8);
    p.drawLine(QPointF(c.x() - 4, c.y() - 2), c + QPointF(0, 2));
    p.drawLine(c + QPointF(0, 2), QPointF(c.x() + 4, c.y() - 2));
    p.restore();
}

}  // namespace

CLayerListView::CLayerListView(CLayerDoc& doc, QWidget* parent) : QAbstractScrollArea(parent), m_doc(doc)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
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
    connect(m_pCombo, &QComboBox::activated, this, [this] { CommitScaleEdit(); });
    m_scrollTimer.setInterval(kScrollTimerMs);
    connect(&m_scrollTimer, &QTimer::timeout, this, &CLayerListView::OnScrollTick);
    m_lastScroll.start();
}

int CLayerListView::ScrollY() const
{
    return verticalScrollBar()->value();
}

int CLayerListView::NameColumnWidth() const
{
    return std::max(0, viewport()->width() - 2 * kMarkColumn - kScaleColumn - kCountColumn);
}

void CLayerListView::UpdateScrollSizes()
{
    const int total = m_doc.GetLayerCount() * kRowHeight;
    const int page = viewport()->height();
    verticalScrollBar()->setRange(0, std::max(0, total - page));
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(std::max(1, page / 3));
}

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
        viewport()->update();
    }
}

void CLayerListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollSizes();
}

int CLayerListView::BandAt(int viewportY) const
{
    const int y = viewportY + ScrollY();
    if (y < 0)
        return -1;
    const int band = y / kRowHeight;
    return band <= m_doc.GetLayerCount() ? band : -1;
}

void CLayerListView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QPalette& pal = palette();
    const int width = viewport()->width();
    const int count = m_doc.GetLayerCount();
    const int scroll = ScrollY();
    const int nameWidth = NameColumnWidth();
    const int scaleLeft = 2 * kMarkColumn + nameWidth;
    const int countLeft = scaleLeft + kScaleColumn;
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(kRowHeight - 8);
    p.setFont(font);
    const QPen gridPen(pal.color(QPalette::Midlight), 1);
    for (int r = 0; r < count; ++r) {
        const int y = r * kRowHeight - scroll;
        if (y + kRowHeight < 0 || y > viewport()->height())
            continue;
        const bool selected = m_doc.IsSelected(r);
        p.fillRect(0, y + 1, width, kRowHeight - 1, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
        p.setPen(selected ? pal.color(QPalette::HighlightedText) : QColor(Qt::black));
        const QRect markCell(0, y + 1, kMarkColumn, kRowHeight - 1);
        p.fillRect(markCell, kMarkBackground);
        DrawActiveMark(p, markCell, !m_doc.IsInactiveLayer(r));
        const QRect stateCell(kMarkColumn, y + 1, kMarkColumn, kRowHeight - 1);
        p.fillRect(stateCell, kMarkBackground);
        DrawStateMark(p, stateCell, m_doc.GetLayerState(r));
        p.setPen(selected ? pal.color(QPalette::HighlightedText) : QColor(Qt::black));
        const auto text = [&](const QRect& cell, const QString& s, Qt::Alignment align) {
            p.drawText(cell.adjusted(2, 0, -2, -2), int(align | Qt::AlignBottom),
                       p.fontMetrics().elidedText(s, Qt::ElideRight, std::max(0, cell.width() - 4)));
        };
        text(QRect(2 * kMarkColumn, y, nameWidth, kRowHeight), m_doc.GetLayerName(r), Qt::AlignLeft);
        const QRect scaleCell(scaleLeft, y, kScaleColumn, kRowHeight);
        text(scaleCell.adjusted(0, 0, -12, 0), m_doc.GetLayerScaleName(r), Qt::AlignLeft);
        DrawChevron(p, scaleCell);
        text(QRect(countLeft, y, kCountColumn, kRowHeight), m_doc.GetLayerObjectCountText(r), Qt::AlignRight);
    }
    const int bottom = count * kRowHeight - scroll;
    if (bottom < viewport()->height())
        p.fillRect(0, std::max(0, bottom), width, viewport()->height() - std::max(0, bottom), pal.color(QPalette::Button));
    for (int r = 0; r <= count; ++r) {
        const int y = r * kRowHeight - scroll;
        if (r < count) {
            p.setPen(gridPen);
            for (int x : {kMarkColumn, 2 * kMarkColumn, scaleLeft, countLeft})
                p.drawLine(x - 1, y, x - 1, y + kRowHeight);
            p.drawLine(0, y + kRowHeight, width, y + kRowHeight);
        }
        if (m_bDragPending && r == m_dropTarget) {
            p.setPen(QPen(pal.color(QPalette::Highlight), 1));
            p.drawLine(0, y, width, y);
        }
    }
}

void CLayerListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    m_clickedRow = -1;
    const int band = BandAt(at.y());
    if (band >= 0 && band < m_doc.GetLayerCount()) {
        if (at.x() < kMarkColumn) {
            m_doc.ActivateLayer(band);
            viewport()->update();
            return;
        }
        if (at.x() < 2 * kMarkColumn) {
            m_doc.CycleLayerState(band);
            viewport()->update();
            return;
        }
        m_clickedRow = band;
    }
    CommitRename();
    if (m_clickedRow >= 0 && m_doc.IsSelected(m_clickedRow)) {
        m_dropTarget = m_clickedRow;
        m_clickedRow = -1;
        m_bDragPending = true;
        m_pressTime.start();
    }
}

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
            viewport()->update();
        } else if (m_lastScroll.elapsed() > kScrollRepeatMs) {
            QScrollBar* bar = verticalScrollBar();
            bar->setValue(bar->value() + (atTop ? -kRowHeight : kRowHeight));
            m_lastScroll.restart();
            viewport()->update();
        }
        return;
    }
    if (pointer != m_dropTarget) {
        m_scrollTimer.stop();
        m_dropTarget = pointer;
        viewport()->update();
    }
}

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
        m_anchor = m_clickedRow;
    } else if (m_clickedRow >= 0) {
        const Qt::KeyboardModifiers mods = event->modifiers();
        if (!(mods & Qt::ControlModifier))
            m_doc.ClearSelection();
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
    viewport()->update();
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
    m_renameRow = -1;
    m_pEdit->hide();
    if (row >= m_doc.GetLayerCount())
        return;
    if (!m_doc.RenameLayer(row, text)) {
        BeginRename(row);
        return;
    }
    viewport()->update();
}

void CLayerListView::BeginScaleEdit(int row)
{
    CSolvaneDoc* drawing = m_doc.GetDrawing();
    if (!drawing)
        return;
    m_scaleRow = row;
    const bool english = drawing->m_englishUnits != 0;
    m_pCombo->clear();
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
    m_scaleRow = -1;
    const int item = m_pCombo->currentIndex();
    m_pCombo->hidePopup();
    m_pCombo->hide();
    if (row >= m_doc.GetLayerCount())
        return;
    if (item >= 0 && item + 1 != m_doc.GetLayerScaleIndex(row))
        m_doc.SetLayerScale(row, item + 1);
    viewport()->update();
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
        CommitScaleEdit();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}
