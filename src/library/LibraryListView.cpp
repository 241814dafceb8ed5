/*
 * Shows one library folder as a scrolling grid of thumbnails with names, and handles selecting,
 * renaming, deleting and dragging its items. SetLibrary starts a load whose result comes back as a
 * posted event; until then CanUseLibrary is false and the methods that touch items hold back.
 * RecalcLayout stores rectangles in scrolled pixels in the items, and painting and hit testing
 * subtract or add the scroll position. Painting also asks the loader for missing thumbnails, whose
 * arrival triggers another paint. Selection and rename are kept as positions, so an open rename
 * must be committed before the selection, filter or library changes.
 */
#include "library/LibraryListView.h"

#include "ids/LibraryIds.h"
#include "library/Library.h"
#include "library/LibraryDoc.h"
#include "library/LibraryDragDrop.h"
#include "library/LibraryItem.h"
#include "library/LibraryStorage.h"
#include "library/LibraryError.h"
#include "library/LibraryFooter.h"
#include "library/LibraryLoader.h"
#include "library/ListEditBox.h"
#include "platform/Font.h"
#include "platform/FontQt.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// A font of the desktop's for a Windows face at a pixel height.
QFont FaceFont(const char* face, int pixels)
{
    LOGFONTA logFont;
    // A negative height asks for the height of the characters themselves, without the internal
    // leading a positive one would include.
    logFont.lfHeight = -pixels;
    logFont.lfWeight = FW_NORMAL;
    SetFaceName(logFont, face);
    return QFontForLogFont(logFont);
}

QRect ToQRect(const RECT& r, int dy)
{
    // Turns scrolled pixels into viewport pixels: a top of 250 with the view scrolled by 200 lands
    // at 50. The right and bottom edges of a RECT lie outside it, so the plain differences are the
    // width and height.
    return QRect(r.left, r.top - dy, r.right - r.left, r.bottom - r.top);
}

// The library's failures, shown without ending what the user did.
template <class Action>
bool RunShowingFailure(Action&& action)
{
    // Nothing thrown by the action gets past here, so callers can go on to bring the grid back in
    // line with the library. The result tells them whether the action ran to its end.
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        AfxMessageBox(LibraryFailureText(e), MB_OK | MB_ICONWARNING);
    } catch (...) {
        AfxMessageBox(LoadQString(kStrLibraryNotChanged), MB_OK | MB_ICONWARNING);
    }
    return false;
}

}  // namespace

CLibraryListView::CLibraryListView(CLibraryDoc& doc, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(doc), m_pLoader(std::make_unique<CLibraryLoader>(this))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar permanently shown, the viewport's width does not depend on the height of the
    // content, so setting the range in RecalcLayout cannot change the column count it has just
    // worked out.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    // Spares Qt from clearing the background first; in return paintEvent has to fill the whole
    // exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // Library items dragged from a drawing or another library.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);

    // A child of the viewport, so its geometry is in viewport pixels and has to follow the
    // scrolling by hand; scrollContentsBy and RecalcLayout do that.
    m_pEdit = new CListEditBox(viewport());
    m_pEdit->setObjectName(QStringLiteral("50000"));
    m_pEdit->setFont(FaceFont("Segoe UI", MulDiv(10, 96, 72)));
    m_pEdit->setFrame(true);
    m_pEdit->setMaxLength(kMaxNameLength);
    m_pEdit->hide();
    m_pEdit->installEventFilter(this);
    connect(m_pEdit, &CListEditBox::editDone, this, [this] { CommitRename(); });
    SetCellScale(0, false);
}

CLibraryListView::~CLibraryListView()
{
    // The worker ends before the grid goes, so nothing is posted to it
    // afterwards; what was posted goes with the grid.
    m_pLoader.reset();
    CLibrary::Release(std::move(m_pLibrary));
}

// ---- the folder shown

void CLibraryListView::SetLibrary(const std::string& folder)
{
    // Two cases need no new load: the folder is already shown, or a load of it is under way.
    // Restarting the latter would only throw away work.
    if (m_pLibrary && m_pLibrary->GetFolder() == folder)
        return;
    if (m_bBusy && m_requestedFolder == folder)
        return;
    // Comes before the library is released, because the commit writes to an item the old library
    // still holds.
    CommitRename();
    m_pEdit->hide();
    CLibrary::Release(std::move(m_pLibrary));
    m_selection.clear();
    m_selected.clear();
    m_anchor = -1;
    m_bLaidOut = false;
    ClearDecodedThumbnails();
    m_requestedFolder = folder;
    m_bBusy = true;
    // This number becomes the current one. Libraries and thumbnails that arrive with an earlier
    // number belong to a folder left behind and are ignored.
    m_request = m_pLoader->RequestLoad(folder);
    viewport()->update();
}

bool CLibraryListView::CanUseLibrary() const
{
    return !m_bBusy && m_pLibrary && m_pLibrary->m_loaded;
}

bool CLibraryListView::event(QEvent* event)
{
    // The loader's results arrive as events, so they are handled in the grid's own thread, between
    // paints and key presses and not in the middle of them.
    if (event->type() == CLibraryLoadedEvent::EventType()) {
        OnLibraryLoaded(*static_cast<CLibraryLoadedEvent*>(event));
        return true;
    }
    if (event->type() == CThumbnailsDecodedEvent::EventType()) {
        OnThumbnailsDecoded(*static_cast<CThumbnailsDecodedEvent*>(event));
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void CLibraryListView::OnLibraryLoaded(CLibraryLoadedEvent& loaded)
{
    if (loaded.m_request != m_request)
        return;   // a load that was superseded
    // Cleared before the layout below, which does nothing while CanUseLibrary is false.
    m_bBusy = false;
    QString failure;
    if (loaded.m_library) {
        m_pLibrary = std::move(loaded.m_library);
    } else {
        failure = loaded.m_error ? LibraryErrorText(*loaded.m_error)
                                 : LoadQString(kStrLibraryNotLoaded) + QLatin1Char('\n') +
                                       QString::fromStdString(loaded.m_folder);
        // The grid shows the folder empty.
        m_pLibrary = std::make_unique<CLibrary>();
        m_pLibrary->SetFolder(loaded.m_folder);
        m_pLibrary->m_loaded = true;
    }
    // The search box keeps its text across folders; the new items are
    // filtered by it too.
    if (m_pFooter)
        m_pLibrary->RebuildFilter(m_pFooter->GetSearchText().toStdString());
    verticalScrollBar()->setValue(0);
    RecalcLayout();
    viewport()->update();
    // Shown last: the message box lets events through, and by now the library, the filter and the
    // layout agree with one another.
    if (!failure.isEmpty())
        AfxMessageBox(failure, MB_OK | MB_ICONWARNING);
}

// ---- layout

void CLibraryListView::SetCellScale(double t, bool relayout)
{
    // Cell sizes run linearly between the two limits and are cut to whole pixels. With widths from
    // 80 to 280, for instance, t = 0.25 gives 130.
    t = std::clamp(t, 0.0, 1.0);
    m_cellSize.cx = LONG(kMinCellWidth + (kMaxCellWidth - kMinCellWidth) * t);
    m_cellSize.cy = LONG(kMinCellHeight + (kMaxCellHeight - kMinCellHeight) * t);
    if (relayout) {
        RecalcLayout();
        viewport()->update();
    }
}

bool CLibraryListView::IsLaidOut() const
{
    return m_bLaidOut;
}

void CLibraryListView::RecalcLayout()
{
    if (!CanUseLibrary())
        return;
    const int w = viewport()->width();
    const int cw = int(m_cellSize.cx);
    const int ch = int(m_cellSize.cy);
    // Whole cells that fit between the margins. With a width of 350, a margin of 10 and cells of
    // 100 that is 330 / 100 = 3. A view too narrow for one cell keeps its former layout.
    int n = (w - 2 * kMargin) / cw;
    if (n <= 0)
        return;
    const int count = m_pLibrary->GetCount();
    // Fewer items than places make one row of just that many columns. An empty library gets zero
    // columns, which painting and PositionAt take as nothing to show.
    if (count < n)
        n = count;
    // The space left over is shared between the columns, so the last one ends near the right
    // margin: (350 - 300 - 20) / 2 = 15 in the example above. A single column has no gap, which
    // also avoids dividing by zero.
    const int gap = n > 1 ? (w - n * cw - 2 * kMargin) / (n - 1) : 0;
    int x = kMargin;
    int y = kMargin;
    int column = 0;
    int bottom = 0;
    for (int i = 0; i < count; ++i) {
        CLibraryItem* item = m_pLibrary->GetItem(i);
        SetRect(item->m_cellRect, x, y, x + cw, y + ch);
        SetRect(item->m_labelRect, x, y + ch, x + cw, y + ch + kLabelHeight);
        // May open the thumbnail file for its header the first time; later layouts use the item's
        // cached answer, which keeps resizing quick.
        const SIZE size = item->GetThumbnailSize();
        if (size.cx > 0 && size.cy > 0) {
            // The smaller ratio makes the whole picture fit with its proportions kept, enlarging
            // small ones too. A 400 x 200 picture in a 100 x 100 cell takes 0.25, becomes 100 x 50
            // and starts 25 pixels down.
            const double t = std::min(double(ch) / size.cy, double(cw) / size.cx);
            const int iw = int(size.cx * t);
            const int ih = int(size.cy * t);
            const int left = x + (cw - iw) / 2;
            const int top = y + (ch - ih) / 2;
            SetRect(item->m_imageRect, left, top, left + iw, top + ih);
        } else {
            // No size known: nothing to draw, centred in the cell.
            SetRect(item->m_imageRect, x + cw / 2, y + ch / 2, x + cw / 2, y + ch / 2);
        }
        bottom = std::max(bottom, int(item->m_labelRect.bottom));
        x += cw + gap;
        if (++column == n) {
            x = kMargin;
            column = 0;
            y += ch + kLabelHeight;
        }
    }
    m_columns = n;
    m_gap = gap;
    m_totalHeight = bottom;
    m_bLaidOut = true;
    const int page = viewport()->height();
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(std::max(1, page / 3));
    // The last scroll position puts the lowest label at the foot of the view: content of 1000 in a
    // page of 400 scrolls to 600. Content shorter than the page gives a range of zero.
    verticalScrollBar()->setRange(0, std::max(0, bottom - page));
    if (m_pFooter)
        m_pFooter->SetItemCount(count);
    // Placed after the range is set, since a shorter range can pull the scroll position back and
    // ScrollY must give the final value.
    if (m_pEdit->isVisible() && m_renamed >= 0 && m_renamed < count) {
        const RECT& label = m_pLibrary->GetItem(m_renamed)->m_labelRect;
        m_pEdit->setGeometry(ToQRect(label, ScrollY()));
    }
}

int CLibraryListView::ScrollY() const
{
    return verticalScrollBar()->value();
}

// Takes a point in scrolled pixels and works out row and column by division, without searching the
// items. The result is -1 for margins, gaps and places past the last item; label is set to true
// only for a hit on the name strip.
int CLibraryListView::PositionAt(POINT p, bool* label) const
{
    if (label)
        *label = false;
    if (!CanUseLibrary() || !m_bLaidOut || m_columns <= 0)
        return -1;
    const int rowHeight = int(m_cellSize.cy) + kLabelHeight;
    const int stride = int(m_cellSize.cx) + m_gap;
    if (p.x < kMargin || p.y < kMargin || stride <= 0)
        return -1;
    const int row = (p.y - kMargin) / rowHeight;
    const int column = (p.x - kMargin) / stride;
    // The free space right of the last column would otherwise count as an item of the next row.
    if (column >= m_columns)
        return -1;
    const long long position = (long long)row * m_columns + column;
    if (position >= m_pLibrary->GetCount())
        return -1;
    const CLibraryItem* item = m_pLibrary->GetItem(int(position));
    // The division credits a gap to the column on its left, so the rectangles have the last word.
    // The cell's bottom edge is outside it and is the label's top, so no pixel belongs to both.
    if (PtInRect(item->m_cellRect, p))
        return int(position);
    if (PtInRect(item->m_labelRect, p)) {
        if (label)
            *label = true;
        return int(position);
    }
    return -1;
}

void CLibraryListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    RecalcLayout();
}

void CLibraryListView::scrollContentsBy(int dx, int dy)
{
    // The edit box is not part of the painted content; it is shifted by the same amount to stay
    // over its label.
    if (m_pEdit->isVisible())
        m_pEdit->move(m_pEdit->pos() + QPoint(dx, dy));
    viewport()->update();
}

// ---- painting

void CLibraryListView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, Qt::white);
    if (!CanUseLibrary()) {
        painter.setPen(Qt::black);
        painter.setFont(font());
        painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextSingleLine, LoadQString(kStrLibraryLoading));
        return;
    }
    if (!m_bLaidOut || m_columns <= 0)
        return;
    // Serves as the clock for the thumbnail cache and has to advance before ThumbnailFor stamps
    // entries with it: EvictThumbnails spares entries that carry the current count.
    ++m_paintCount;
    const int dy = ScrollY();
    const int rowHeight = int(m_cellSize.cy) + kLabelHeight;
    const int count = m_pLibrary->GetCount();
    // Only rows touching the exposed area are painted. With rows of 120, a margin of 10, a scroll
    // of 250 and an area from 0 to 299, they run from 240 / 120 = 2 to 539 / 120 = 4.
    const int firstRow = std::max(0, (area.top() + dy - kMargin) / rowHeight);
    const int lastRow = std::max(0, (area.bottom() + dy - kMargin) / rowHeight);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QFont nameFont = FaceFont("Segoe UI", 12);
    painter.setFont(nameFont);
    const QFontMetrics metrics(nameFont);
    const QColor highlight = palette().color(QPalette::Highlight);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            const long long position = (long long)row * m_columns + column;
            if (position >= count)
                break;
            CLibraryItem* item = m_pLibrary->GetItem(int(position));
            const QRect image = ToQRect(item->m_imageRect, dy);
            bool wanted = false;
            if (const QImage* thumbnail = ThumbnailFor(*item, wanted); thumbnail && !image.isEmpty()) {
                // A picture decoded to the exact size is copied as it is; one of another size is
                // scaled, so an older decode can stand in after the cells have grown.
                if (thumbnail->size() == image.size())
                    painter.drawImage(image.topLeft(), *thumbnail);
                else
                    painter.drawImage(image, *thumbnail);
            }
            if (IsSelected(int(position))) {
                painter.setPen(QPen(highlight, 3));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(image);
            }
            const RECT& cell = item->m_cellRect;
            const QRect name(cell.left, cell.bottom - dy, cell.right - cell.left, kLabelHeight);
            painter.setPen(Qt::black);
            const QString text = QString::fromStdString(item->GetName());
            painter.drawText(name, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                             metrics.elidedText(text, Qt::ElideRight, name.width()));
        }
    }
    // Kept out of the loop above so that a whole batch goes to the loader at once, in order of
    // urgency.
    AskForThumbnails(firstRow, lastRow);
}

// Looks up what can be drawn now and sets wanted when a decode is needed, reading no file itself.
// A bitmap the item already holds comes first, then the decoded cache. The pointer is into the
// item or the cache and must not be kept across a change to either.
const QImage* CLibraryListView::ThumbnailFor(CLibraryItem& item, bool& wanted)
{
    wanted = false;
    if (item.HasThumbnail())
        return &item.GetThumbnail()->Image();
    const RECT& r = item.m_imageRect;
    const QSize needed(int(r.right - r.left), int(r.bottom - r.top));
    const auto it = m_decoded.find(item.m_id);
    if (it == m_decoded.end()) {
        wanted = !needed.isEmpty();
        return nullptr;
    }
    DecodedEntry& entry = it->second;
    // AskForThumbnails comes through here for the neighbouring pages too, so their pictures count
    // as used by this paint and are spared by eviction as well.
    entry.lastUse = m_paintCount;
    const SIZE stored = item.GetCachedThumbnailSize();
    const bool whole = entry.image.width() >= stored.cx && entry.image.height() >= stored.cy;
    // A new decode is worth asking for when the cached one was made for a smaller space and the
    // file has more pixels to give. A 400 x 400 file decoded for 100 x 100 is wanted again at 200
    // x 200. An entry with a null image is not asked for again while it stays in the cache.
    wanted = !entry.image.isNull() && !whole && (entry.fit.width() < needed.width() || entry.fit.height() < needed.height());
    return entry.image.isNull() ? nullptr : &entry.image;
}

void CLibraryListView::AskForThumbnails(int firstRow, int lastRow)
{
    // What is in view first, then a page below and a page above, so that
    // scrolling finds them ready.
    const int rows = lastRow - firstRow + 1;
    const int total = m_pLibrary->GetCount();
    // With rows 2 to 4 in view these are 2 to 4, 5 to 7 and 0 to 1. At the very top the last range
    // is 0 to -1, which is empty, and rows past the end are cut off by the total below.
    std::vector<std::pair<int, int>> ranges = {{firstRow, lastRow},
                                               {lastRow + 1, lastRow + rows},
                                               {std::max(0, firstRow - rows), firstRow - 1}};
    std::vector<ThumbnailRequest> requests;
    std::vector<std::string> asked;
    for (const auto& [from, to] : ranges) {
        for (int row = from; row <= to; ++row) {
            for (int column = 0; column < m_columns; ++column) {
                const long long position = (long long)row * m_columns + column;
                if (position >= total)
                    break;
                CLibraryItem* item = m_pLibrary->GetItem(int(position));
                bool wanted = false;
                ThumbnailFor(*item, wanted);
                if (!wanted)
                    continue;
                const RECT& r = item->m_imageRect;
                const QSize fit(int(r.right - r.left), int(r.bottom - r.top));
                // The size is part of the key, so the same items at another cell scale make a
                // different list and are asked for afresh.
                asked.push_back(item->m_id + '@' + std::to_string(fit.width()) + 'x' + std::to_string(fit.height()));
                requests.push_back(ThumbnailRequest{item->m_id, item->ThumbnailFilePath(), fit});
            }
        }
    }
    // Repaints are frequent; the same list is not sent again while the loader is still working.
    // Once it is idle, whatever is still wanted is asked for again.
    if (asked == m_lastAsked && m_pLoader->HasThumbnailWork())
        return;
    m_lastAsked = std::move(asked);
    m_pLoader->RequestThumbnails(m_request, std::move(requests));
}

void CLibraryListView::OnThumbnailsDecoded(CThumbnailsDecodedEvent& decoded)
{
    // Pictures for an earlier folder are dropped, as they would fill the cache with ids this
    // library does not show.
    if (decoded.m_request != m_request || !m_pLibrary)
        return;
    for (DecodedThumbnail& thumbnail : decoded.m_thumbnails) {
        DecodedEntry& entry = m_decoded[thumbnail.id];
        // The old picture's bytes come off before it is replaced, so the running total stays equal
        // to what the cache holds. A new entry has a null image and takes off nothing.
        m_thumbnailBytes -= entry.image.sizeInBytes();
        entry.image = std::move(thumbnail.image);
        entry.fit = thumbnail.fit;
        entry.lastUse = m_paintCount;
        m_thumbnailBytes += entry.image.sizeInBytes();
    }
    EvictThumbnails();
    viewport()->update();
}

void CLibraryListView::EvictThumbnails()
{
    if (m_thumbnailBytes <= kThumbnailBudget)
        return;
    // The longest unused go first, down to three quarters of the budget;
    // what the last paint used stays.
    std::vector<std::pair<std::uint64_t, std::string>> byUse;
    byUse.reserve(m_decoded.size());
    for (const auto& [id, entry] : m_decoded)
        byUse.emplace_back(entry.lastUse, id);
    std::sort(byUse.begin(), byUse.end());
    for (const auto& [lastUse, id] : byUse) {
        // Going well below the budget keeps the next few arrivals from starting another round. As
        // the list is sorted by last use, the first entry with the current count ends it, even if
        // the total is then still over the budget.
        if (m_thumbnailBytes <= kThumbnailBudget / 4 * 3 || lastUse >= m_paintCount)
            break;
        const auto it = m_decoded.find(id);
        m_thumbnailBytes -= it->second.image.sizeInBytes();
        m_decoded.erase(it);
    }
}

void CLibraryListView::ClearDecodedThumbnails()
{
    m_decoded.clear();
    m_thumbnailBytes = 0;
    m_lastAsked.clear();
}

const QImage* CLibraryListView::FindDecodedThumbnail(const std::string& id) const
{
    const auto it = m_decoded.find(id);
    return it == m_decoded.end() ? nullptr : &it->second.image;
}

// ---- selection

bool CLibraryListView::IsSelected(int position) const
{
    return m_selected.count(position) != 0;
}

void CLibraryListView::SetSelection(std::vector<int> positions)
{
    // Two forms of the same selection: the vector keeps the order, whose front is the item a drag
    // takes, and the set answers IsSelected quickly. Changing them here together keeps them in
    // agreement.
    m_selection = std::move(positions);
    m_selected = std::unordered_set<int>(m_selection.begin(), m_selection.end());
}

int CLibraryListView::GetSingleSelection() const
{
    if (!CanUseLibrary() || m_selected.size() != 1)
        return -1;
    const int position = *m_selected.begin();
    // The position is checked against the present count, so callers can use the result as an index
    // without a further test.
    return position >= 0 && position < m_pLibrary->GetCount() ? position : -1;
}

void CLibraryListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !CanUseLibrary()) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    // The scroll offset is added because the items' rectangles and the drag start are in scrolled
    // pixels.
    const POINT p{at.x(), at.y() + ScrollY()};
    bool onLabel = false;
    const int hit = PositionAt(p, &onLabel);
    if (hit >= 0 && onLabel) {
        if (m_pEdit->isVisible() && GetSingleSelection() == hit)
            return;
        // CommitRename compares the single selection with m_renamed, so it has to run before
        // SetSelection; afterwards the typed name would be discarded.
        CommitRename();
        SetSelection({hit});
        m_anchor = hit;
        BeginRename();
        viewport()->update();
        return;
    }
    const int clicked = onLabel ? -1 : hit;
    CommitRename();
    std::vector<int> selection = m_selection;
    const Qt::KeyboardModifiers keys = event->modifiers();
    if (!(keys & Qt::ControlModifier))
        selection.clear();
    if (keys & Qt::ShiftModifier) {
        if (m_anchor >= 0) {
            // Covers both directions: an anchor of 5 and a click on 2 add 2, 3, 4 and 5. The lower
            // bound of 0 keeps the -1 of a click on empty space out of the selection.
            for (int i = std::max(0, std::min(m_anchor, clicked)); i <= std::max(m_anchor, clicked); ++i)
                selection.push_back(i);
        }
    } else if (clicked >= 0) {
        selection.push_back(clicked);
    }
    SetSelection(std::move(selection));
    m_anchor = clicked;
    // A move away from here drags the first selected item out.
    m_bDragArmed = clicked >= 0 && !m_selection.empty();
    m_dragStart = QPoint(p.x, p.y);
    viewport()->update();
}

void CLibraryListView::mouseReleaseEvent(QMouseEvent* event)
{
    // The press did all there is to do.
    m_bDragArmed = false;
    event->accept();
}

void CLibraryListView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragArmed || !(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    // In scrolled pixels like m_dragStart, so scrolling with the button held counts towards the
    // drag distance.
    const QPoint at = event->position().toPoint() + QPoint(0, ScrollY());
    if ((at - m_dragStart).manhattanLength() < QApplication::startDragDistance())
        return;
    m_bDragArmed = false;
    std::unique_ptr<CLibraryItem> item = DetachSelectedForDrag();
    if (!item)
        return;
    // The grip point inside the picture, taken before the rectangle is moved to the origin below.
    // A picture at (110, 40) pressed at (150, 60) gives (40, 20).
    const QPoint spot(m_dragStart.x() - item->m_imageRect.left, m_dragStart.y() - item->m_imageRect.top);
    item->m_imageRect = RECT{0, 0, item->m_imageRect.right - item->m_imageRect.left,
                             item->m_imageRect.bottom - item->m_imageRect.top};
    CLibraryDragDrop::DragItem(this, std::move(item), spot);
    viewport()->update();
}

// ---- drag and drop of items

std::unique_ptr<CLibraryItem> CLibraryListView::DetachSelectedForDrag()
{
    if (!CanUseLibrary() || m_selection.empty() || m_selection.front() < 0 ||
        m_selection.front() >= m_pLibrary->GetCount())
        return nullptr;
    CLibraryItem* shown = m_pLibrary->GetItem(m_selection.front());
    // The drag takes a copy; the item shown stays where it is.
    auto copy = std::make_unique<CLibraryItem>();
    copy->m_id = shown->m_id;
    copy->m_folder = shown->m_folder;
    copy->m_imageRect = shown->m_imageRect;
    // Name and drawing are read from the copy's own folder, so a missing folder or a damaged
    // drawing is reported here, before a drag has begun.
    try {
        copy->LoadName();
        copy->LoadDocument();
    } catch (const CLibraryError& error) {
        AfxMessageBox(LibraryErrorText(error), MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    const Gdiplus::Bitmap* thumbnail = shown->GetThumbnail();
    if (thumbnail && thumbnail->IsOk())
        copy->SetThumbnail(std::make_unique<Gdiplus::Bitmap>(thumbnail->Image()));
    return copy;
}

bool CLibraryListView::TakesDroppedItems() const
{
    return CanUseLibrary() && IsLibraryFolder(m_pLibrary->GetFolder());
}

bool CLibraryListView::AddDroppedItem(std::unique_ptr<CLibraryItem> item)
{
    if (!item || !TakesDroppedItems())
        return false;
    try {
        // Save skips the drawing of an item that has none loaded, so it must be in memory before
        // the item is added and written.
        if (!item->GetDrawing())
            item->LoadDocument();
        // Ownership passes to the library here; from now on the item is reached through the
        // returned pointer.
        CLibraryItem* added = m_pLibrary->AddItem(std::move(item));
        // Only the new item is written; one that cannot be leaves the grid
        // as the disk has it.
        try {
            m_pLibrary->SaveOne(*added);
        } catch (...) {
            // The list holds its own copy of the id, which stays valid while the item it came from
            // is deleted. Rethrowing leads to the handler below, which lays out the grid again and
            // reports the cause.
            m_pLibrary->DeleteItems({added->m_id});
            throw;
        }
        RecalcLayout();
        viewport()->update();
    } catch (const CLibraryError& error) {
        RecalcLayout();
        viewport()->update();
        AfxMessageBox(LibraryErrorText(error), MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

bool CLibraryListView::TakesDrop(const QMimeData* data, const QObject* source) const
{
    // Never back onto the grid it came from.
    return source != this && TakesDroppedItems() && CLibraryDragDrop::IsOwnItem(data, source);
}

bool CLibraryListView::RefusesForWantOfFolder(const QMimeData* data, const QObject* source) const
{
    return source != this && CanUseLibrary() && !IsLibraryFolder(m_pLibrary->GetFolder()) &&
           CLibraryDragDrop::IsOwnItem(data, source);
}

bool CLibraryListView::DropItem(const QMimeData* data, const QObject* source)
{
    if (!TakesDrop(data, source)) {
        if (RefusesForWantOfFolder(data, source))
            AfxMessageBox(kLibraryDropNeedsFolder, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return AddDroppedItem(CLibraryDragDrop::TakeItem(data, source));
}

void CLibraryListView::dragEnterEvent(QDragEnterEvent* event)
{
    const QObject* source = CLibraryDragDrop::SourceOf(*event);
    // The refused case is accepted as well: Qt sends no drop event for a drag that was ignored,
    // and the explanation is given on the drop.
    if (TakesDrop(event->mimeData(), source) || RefusesForWantOfFolder(event->mimeData(), source))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CLibraryListView::dragMoveEvent(QDragMoveEvent* event)
{
    const QObject* source = CLibraryDragDrop::SourceOf(*event);
    if (TakesDrop(event->mimeData(), source) || RefusesForWantOfFolder(event->mimeData(), source))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CLibraryListView::dropEvent(QDropEvent* event)
{
    const QObject* source = CLibraryDragDrop::SourceOf(*event);
    // The answer to the drag source is settled before DropItem, which may put up a message box.
    if (TakesDrop(event->mimeData(), source))
        event->acceptProposedAction();
    else
        event->ignore();
    // A drop refused for want of a library folder says so.
    DropItem(event->mimeData(), source);
}

// ---- keys

void CLibraryListView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && CanUseLibrary() && !m_selection.empty()) {
        DeleteSelectedItems();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CLibraryListView::DeleteSelectedItems()
{
    if (AfxMessageBox(kStrDeleteItemsQuestion, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    // The question let events through: the library may have changed.
    if (!CanUseLibrary())
        return;
    // Hidden without a commit, since the item being renamed may be among those deleted.
    // CommitRename does nothing while the box is hidden.
    m_pEdit->hide();
    m_renamed = -1;
    std::vector<std::string> kept;
    RunShowingFailure([&] {
        std::vector<std::string> ids;
        std::vector<int> valid;
        for (int position : m_selection)
            if (position >= 0 && position < m_pLibrary->GetCount())
                valid.push_back(position);
        // Positions are turned into ids before anything is removed, because each removal shifts
        // those behind it: with 1 and 3 gone, the item at 4 is found at 2.
        m_pLibrary->GetIdsOf(valid, ids);
        kept = m_pLibrary->DeleteItems(ids);
    });
    // The positions moved: the selection is gone with the items.
    SetSelection({});
    m_anchor = -1;
    RecalcLayout();
    viewport()->update();
    // Lists the items the library could not delete and still holds. If the call above threw, the
    // list is empty and no second message follows.
    if (!kept.empty()) {
        QString names;
        for (const std::string& id : kept) {
            if (const CLibraryItem* item = m_pLibrary->FindItemById(id))
                names += QLatin1Char('\n') + QString::fromStdString(item->GetName());
        }
        AfxMessageBox(LoadQString(kStrItemsNotDeleted) + names, MB_OK | MB_ICONWARNING);
    }
}

// ---- renaming

void CLibraryListView::BeginRename()
{
    const int position = GetSingleSelection();
    if (position < 0)
        return;
    CLibraryItem* item = m_pLibrary->GetItem(position);
    // Remembers which item the box belongs to, so that CommitRename can tell whether the selection
    // has moved on since.
    m_renamed = position;
    m_pEdit->setGeometry(ToQRect(item->m_labelRect, ScrollY()));
    m_pEdit->raise();
    m_pEdit->setText(QString::fromStdString(item->GetName()));
    m_pEdit->show();
    m_pEdit->setFocus(Qt::OtherFocusReason);
    m_pEdit->selectAll();
    m_pEdit->end(true);
}

void CLibraryListView::CommitRename()
{
    if (!m_pEdit->isVisible())
        return;
    // Hidden first: a message below takes the focus, which would commit
    // again.
    m_pEdit->hide();
    const int position = GetSingleSelection();
    // A typed name is applied only to the item the box was opened for. If the selection has
    // changed in between, the text is dropped and not given to another item.
    if (position < 0 || position != m_renamed) {
        m_renamed = -1;
        return;
    }
    m_renamed = -1;
    CLibraryItem* item = m_pLibrary->GetItem(position);
    // Kept for the failure case, as SetName replaces the name in memory before Save has tried the
    // disk.
    const std::string previous = item->GetName();
    item->SetName(m_pEdit->text().left(kMaxNameLength).toStdString());
    // A name that could not be written is not shown: the grid keeps what
    // the disk has.
    if (!RunShowingFailure([item] { item->Save(); }))
        item->RestoreName(previous);
    RecalcLayout();
    viewport()->update();
}

bool CLibraryListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CommitRename();
            setFocus(Qt::OtherFocusReason);
            // Reports the key as handled, so the edit box does not process it a second time. The
            // focus goes back to the grid, where Delete works on the selection again.
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// ---- the footer

void CLibraryListView::OnSearchTextChanged()
{
    if (!CanUseLibrary() || !m_pFooter)
        return;
    // The commit needs the old selection and the old positions, so it precedes the two lines
    // below; after the new filter the same position may stand for another item.
    CommitRename();
    SetSelection({});
    m_pLibrary->RebuildFilter(m_pFooter->GetSearchText().toStdString());
    verticalScrollBar()->setValue(0);
    RecalcLayout();
    viewport()->update();
}

void CLibraryListView::OnCellScaleChanged(int position)
{
    // The slider's hundredths become a fraction, so 25 gives 0.25; values outside 0 to 100 are
    // clamped by SetCellScale.
    SetCellScale(position * 0.01, true);
}
