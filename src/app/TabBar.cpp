/*
 * Keeps a strip of tabs in step with the open drawing windows and turns clicks into activating,
 * closing or scrolling. OnUpdateCmdUI drives it: it collects the frames, merges them into
 * m_tabOrder and holds their titles in m_titles under the same indices, so an entry removed from
 * one has to leave the other too. Painting and hit testing both take their geometry from
 * GetTabRect, which also sets the scroll position and the arrows and is therefore more than a
 * query.
 */
#include "app/TabBar.h"

#include "app/ArrowButton.h"
#include "app/ChildFrame.h"
#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/Gdi.h"
#include "platform/Pen.h"
#include "platform/Rgn.h"
#include "platform/SystemMetrics.h"
#include "platform/View.h"
#include "render/GDIBitmapDC.h"

#include <QMdiArea>
#include <QMouseEvent>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Margins round a title: left and right text margins, and the half margin
// added on either side of a title.
constexpr int kTextMargin = 20;
constexpr int kHalfMargin = (kTextMargin + kTextMargin) / 2;
constexpr int kTopMargin = 2;
constexpr int kBottomMargin = 5;
constexpr int kSideInset = 12;
constexpr int kFirstTabLeft = 25;
constexpr int kArrowWidth = 10;
// Where a tab's title begins, right of its close cross.
constexpr int kTitleOffset = 30;

constexpr COLORREF kInactiveFill = RGB(0xC8, 0xC8, 0xC8);
constexpr COLORREF kActiveFill = RGB(0xFA, 0xFA, 0xFA);
constexpr COLORREF kInactiveText = RGB(0x50, 0x50, 0x50);
constexpr COLORREF kActiveText = RGB(0, 0, 0);

}  // namespace

CChildFrame* CChildFrameList::FindMDIChildFrame(QWidget* window)
{
    // The search starts at the window itself and climbs through its parents; a null window gives
    // null.
    for (QWidget* w = window; w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CChildFrame*>(w))
            return frame;
    }
    return nullptr;
}

int CChildFrameList::Refresh(const std::vector<CDocTemplate*>& templates)
{
    m_frames.clear();
    for (CDocTemplate* t : templates) {
        if (!t)
            continue;
        for (CDocument* document : t->GetDocuments()) {
            for (CView* view : document->GetViews()) {
                // A view that is no widget, or has no CChildFrame above it, gets no tab. A frame
                // holding several views is entered once.
                auto* window = dynamic_cast<QWidget*>(view);
                CChildFrame* frame = window ? FindMDIChildFrame(window) : nullptr;
                if (frame && !Contains(frame))
                    Append(frame);
            }
        }
    }
    return GetCount();
}

int CChildFrameList::Find(const CChildFrame* frame) const
{
    for (size_t i = 0; i < m_frames.size(); ++i) {
        // Null entries are passed over, so a search for null answers -1.
        if (m_frames[i] && m_frames[i] == frame)
            return int(i);
    }
    return -1;
}

CTabBar::CTabBar(TemplateSource templates, ActiveSource active, QWidget* parent)
    : CBackBufferWnd(parent), m_templates(std::move(templates)), m_active(std::move(active))
{
    setFixedHeight(kHeight);
    // Clicking a tab must not take the keyboard from the drawing.
    setFocusPolicy(Qt::NoFocus);
    LOGFONTA font;
    // A negative height asks for a character height of 13, not a cell height.
    font.lfHeight = -13;
    font.lfWeight = FW_NORMAL;
    std::strncpy(font.lfFaceName, "Segoe UI", LF_FACESIZE - 1);
    m_font.CreateFontIndirect(&font);
    m_pLeft = new CArrowButton(this);
    m_pLeft->SetDirection(0);
    // Holding an arrow down scrolls by one tab only.
    m_pLeft->SetAutoRepeat(false);
    m_pLeft->hide();
    m_pRight = new CArrowButton(this);
    m_pRight->SetDirection(1);
    m_pRight->SetAutoRepeat(false);
    m_pRight->hide();
    connect(m_pLeft, &CArrowButton::clicked, this, [this] { OnScroll(kScrollLeft); });
    connect(m_pRight, &CArrowButton::clicked, this, [this] { OnScroll(kScrollRight); });
}

CTabBar::~CTabBar() = default;

void CTabBar::OnUpdateCmdUI()
{
    m_currentFrames.Refresh(m_templates ? m_templates() : std::vector<CDocTemplate*>());
    // New windows join at the right end in enumeration order; closed ones
    // leave; the others keep their order.
    for (bool changed = true; changed;) {
        // Each pass makes at most one change and starts over, because adding or removing shifts
        // what the indices mean. The loop ends with a pass that finds the two lists in agreement.
        changed = false;
        for (int i = 0; i < m_currentFrames.GetCount(); ++i) {
            if (!m_tabOrder.Contains(m_currentFrames.GetAt(i))) {
                m_tabOrder.Append(m_currentFrames.GetAt(i));
                m_bLayoutPending = changed = true;
                break;
            }
        }
        if (changed)
            continue;
        for (int i = 0; i < m_tabOrder.GetCount(); ++i) {
            CChildFrame* frame = m_tabOrder.GetAt(i);
            if (!frame || !m_currentFrames.Contains(frame)) {
                m_tabOrder.RemoveAt(i);
                // The title goes with its frame, so that the titles behind it keep matching their
                // tabs. A frame just appended may have no title yet, hence the size check.
                if (size_t(i) < m_titles.size())
                    m_titles.erase(m_titles.begin() + i);
                m_bLayoutPending = changed = true;
                break;
            }
        }
    }
    std::vector<QString> titles;
    // No entry can be null here, as the loop above has removed those.
    for (int i = 0; i < m_tabOrder.GetCount(); ++i)
        titles.push_back(m_tabOrder.GetAt(i)->windowTitle());
    CChildFrame* active = m_active ? m_active() : nullptr;
    const int activeIndex = active ? m_tabOrder.Find(active) : -1;
    const bool titlesChanged = titles != m_titles;
    if (titlesChanged)
        m_titles = std::move(titles);
    // Without a change nothing is repainted, so this can be called often at little cost. An index
    // of -1 means that no tab is active.
    if (m_bLayoutPending || activeIndex != m_activeIndex || titlesChanged) {
        m_activeIndex = activeIndex;
        RedrawNow();
    }
}

SIZE CTabBar::MeasureTitle(const QString& title) const
{
    // Measuring uses a context of its own and so works outside painting. Font and code page have
    // to be the ones DrawTab uses, or the tabs would not fit their text.
    CGDIBitmapDC dc(nullptr, nullptr);
    dc.SelectObject(const_cast<CFont*>(&m_font));
    // Titles are drawn from their Unicode form, as the window's title bar
    // shows them: a name of any script, whatever the interface's code page.
    dc.SetTextCodePage(CDC::kUtf8Text);
    const QByteArray bytes = title.toUtf8();
    return dc.GetTextExtent(bytes.constData(), int(bytes.size()));
}

// Finds where a tab lies and, on success, brings the arrows up to date. It answers false for a tab
// scrolled off to the left or lying past the right limit. The rectangle is written only for an
// index that has a title, so a caller must check its index first. All titles are measured anew on
// each call that gets past the first test.
bool CTabBar::GetTabRect(int index, RECT& rect)
{
    if (index < m_firstVisible)
        return false;
    const RECT client = GetClientRect();
    const int limit = client.right - kSideInset;
    const int count = int(m_titles.size());
    std::vector<int> widths(size_t(count), 0);
    int total = 0;
    int tallest = 0;
    for (int i = 0; i < count; ++i) {
        const SIZE size = MeasureTitle(m_titles[size_t(i)]);
        // A title 60 wide makes a tab 100 wide.
        widths[size_t(i)] = size.cx + 2 * kTextMargin;
        total += widths[size_t(i)];
        tallest = std::max(tallest, int(size.cy));
    }
    // In a strip 600 wide the tabs may take 512 together: five of 100 fit, six overflow.
    const bool overflow = (client.right - client.left) - 88 < total;
    // The jump that puts the active tab second happens only when an overflowing strip reaches a
    // new highest number of tabs. Done on every call, it would undo the user's scrolling. With tab
    // 5 active the strip then starts at tab 4.
    if (overflow && count > m_largestOverflowCount) {
        m_largestOverflowCount = count;
        m_firstVisible = std::max(m_activeIndex - 1, 0);
    }
    int left = kFirstTabLeft;
    for (int i = m_firstVisible; i < index && i < count; ++i) {
        const int next = left + widths[size_t(i)];
        if (next + widths[size_t(i)] > limit)
            return false;
        left = next;
    }
    m_bandHeight = tallest + kTopMargin + kBottomMargin;
    if (index >= 0 && index < count) {
        rect.left = left;
        rect.top = client.top;
        // The two margin terms cancel out, so the tab ends where the next begins: a first tab with
        // a title 60 wide runs from 25 to 125.
        rect.right = left + widths[size_t(index)] - 2 * kTextMargin + 2 * kHalfMargin;
        rect.bottom = client.top + tallest + 4;
    }
    // Once all tabs fit there is nothing to scroll, so an earlier scroll position is dropped.
    if (!overflow) {
        m_firstVisible = 0;
        m_pLeft->hide();
        m_pRight->hide();
    } else {
        if (m_firstVisible > 0) {
            m_pLeft->setGeometry(0, 0, kArrowWidth, m_bandHeight);
            m_pLeft->show();
        } else {
            m_pLeft->hide();
        }
        if (m_firstVisible < count) {
            m_pRight->setGeometry(client.right - 22, 0, kArrowWidth, m_bandHeight);
            m_pRight->show();
        } else {
            m_pRight->hide();
        }
    }
    return true;
}

void CTabBar::ActivateTab(int index)
{
    if (index < 0 || index >= m_tabOrder.GetCount())
        return;
    CChildFrame* frame = m_tabOrder.GetAt(index);
    // m_activeIndex is not set here; OnUpdateCmdUI picks up the new active window and moves the
    // highlight.
    if (frame && frame->mdiArea())
        frame->mdiArea()->setActiveSubWindow(frame);
    RECT r;
    GetTabRect(index, r);
    m_bLayoutPending = true;
    RedrawNow();
}

void CTabBar::OnScroll(UINT command)
{
    if (command == kScrollLeft)
        m_firstVisible = std::max(m_firstVisible - 1, 0);
    else if (command == kScrollRight)
        m_firstVisible = std::max(std::min(m_firstVisible + 1, m_tabOrder.GetCount() - 1), 0);
    RedrawNow();
}

void CTabBar::RedrawNow()
{
    Invalidate();
    UpdateWindow();
}

void CTabBar::OnPaint(CDC& dc)
{
    if (m_bLayoutPending) {
        // Cleared before the work, so that a request arriving later is not lost.
        m_bLayoutPending = false;
        RECT r;
        if (width() > 0 && height() > 0)
            GetTabRect(0, r);
    }
    RECT r;
    GetTabRect(0, r);
    dc.FillSolidRect(GetClientRect(), GetSysColor(COLOR_BTNFACE));
    dc.SetBkMode(TRANSPARENT);
    const int count = m_tabOrder.GetCount();
    // Left of the active tab in increasing order, right of it in
    // decreasing order, the active one last: the slanted sides overlap
    // their neighbours and the active tab lies on top.
    for (int i = m_firstVisible; i < m_activeIndex; ++i)
        DrawTab(dc, i, false);
    // With no active tab the index is -1: the loop above draws nothing and this one covers the
    // whole strip from right to left. Tabs that are not visible are dropped in DrawTab.
    for (int i = count - 1; i > m_activeIndex; --i)
        DrawTab(dc, i, false);
    if (m_activeIndex >= 0 && m_activeIndex < count)
        DrawTab(dc, m_activeIndex, true);
}

void CTabBar::DrawTab(CDC& dc, int index, bool active)
{
    RECT r;
    if (!GetTabRect(index, r))
        return;
    const COLORREF fill = active ? kActiveFill : kInactiveFill;
    // The sides slant by 10: a tab from 25 to 125 is 20 to 130 at its foot and 30 to 120 at its
    // top. Neighbours thus share 10 pixels at the foot, which is why the drawing order matters.
    const POINT shape[] = {{r.left - 5, r.bottom}, {r.left + 5, r.top}, {r.right - 5, r.top}, {r.right + 5, r.bottom}};
    // The polygon's edge takes the fill colour, so that it does not show; the black line drawn
    // afterwards covers three sides and leaves the foot open.
    CPen fillPen(PS_SOLID, 1, fill);
    CBrush brush(fill);
    dc.SelectObject(&fillPen);
    dc.SelectObject(&brush);
    dc.Polygon(shape, 4);
    CPen outline(PS_SOLID, 1, RGB(0, 0, 0));
    dc.SelectObject(&outline);
    dc.MoveTo(shape[0]);
    dc.LineTo(shape[1]);
    dc.LineTo(shape[2]);
    dc.LineTo(shape[3]);
    const COLORREF ink = active ? kActiveText : kInactiveText;
    CRgn clip;
    // The clip keeps the title off the close cross and inside the tab.
    clip.CreateRectRgn(r.left + kTitleOffset, r.top, r.right, r.bottom);
    dc.SelectClipRgn(&clip);
    dc.SelectObject(&m_font);
    dc.SetTextColor(ink);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    // The context belongs to the caller, so its code page is kept and put back after the text.
    const int codePage = dc.SetTextCodePage(CDC::kUtf8Text);
    const QByteArray bytes = ShownTitle(index, active, r).toUtf8();
    const SIZE size = dc.GetTextExtent(bytes.constData(), int(bytes.size()));
    dc.TextOut(r.left + kTitleOffset, r.top + (r.bottom - r.top - size.cy) / 2, bytes.constData(), int(bytes.size()));
    dc.SetTextCodePage(codePage);
    dc.SelectClipRgn(nullptr);
    // The close cross, in the close box at the tab's left end.
    CPen cross(PS_SOLID, 1, ink);
    dc.SelectObject(&cross);
    const int cx = r.left + 14;
    const int cy = (r.top + r.bottom) / 2 + 1;
    // The second pass, one pixel to the right, thickens the strokes. The lower ends are given one
    // pixel further out because GDI's LineTo leaves out its end point.
    for (int d = 0; d < 2; ++d) {
        dc.MoveTo(cx - 3 + d, cy - 3);
        dc.LineTo(cx + 4 + d, cy + 4);
        dc.MoveTo(cx + 3 + d, cy - 3);
        dc.LineTo(cx - 4 + d, cy + 4);
    }
    dc.SelectObject(&outline);
}

QString CTabBar::GetShownTitle(int index)
{
    RECT r;
    if (index < 0 || index >= m_tabOrder.GetCount() || !GetTabRect(index, r))
        return {};
    // Goes through the same function as DrawTab and so returns the text as painted, ellipsis
    // included; it is empty for a tab out of sight.
    return ShownTitle(index, index == m_activeIndex, r);
}

QString CTabBar::ShownTitle(int index, bool active, const RECT& tab) const
{
    QString title;
    if (active) {
        // The active tab shows the window's live title.
        CChildFrame* frame = m_tabOrder.GetAt(index);
        title = frame ? frame->windowTitle() : QString();
    } else if (size_t(index) < m_titles.size()) {
        // Other tabs show the titles stored at the last OnUpdateCmdUI.
        title = m_titles[size_t(index)];
    }
    // The title ends where the tab does, or where the strip's visible part
    // does (before the right arrow when it shows); a title cut there ends
    // in an ellipsis.
    const RECT client = GetClientRect();
    const int visibleRight = m_pRight->isVisible() ? client.right - 22 : client.right - kSideInset;
    // With the client's right edge at 600 and the arrow showing, the visible part ends at 578. A
    // tab from 500 to 620 starts its title at 530 and has room for 48 pixels. The room can be
    // negative, which FitTitle answers with an empty title.
    const int room = std::min(int(tab.right), visibleRight) - (tab.left + kTitleOffset);
    return FitTitle(title, room);
}

QString CTabBar::FitTitle(const QString& title, int width) const
{
    if (MeasureTitle(title).cx <= width)
        return title;
    const QString ellipsis(QChar(0x2026));
    // The longest start of the title that fits with the ellipsis after it,
    // found by halving (a longer start is never narrower); a surrogate pair
    // stays whole.
    auto cut = [&](qsizetype keep) {
        // If the first character dropped is the second half of a pair, the first half is dropped
        // with it.
        if (keep > 0 && keep < title.size() && title[keep].isLowSurrogate())
            --keep;
        return title.left(keep) + ellipsis;
    };
    if (MeasureTitle(ellipsis).cx > width)
        return {};
    // The halving relies on fits being a length that fits and tooLong one that does not: the
    // ellipsis alone has just passed, and the whole title failed even without it. If 4 of 10
    // characters fit, it tries 5, 2, 3 and 4 and stops with 4 and 5.
    qsizetype fits = 0;
    qsizetype tooLong = title.size();
    while (tooLong - fits > 1) {
        const qsizetype middle = (fits + tooLong) / 2;
        if (MeasureTitle(cut(middle)).cx <= width)
            fits = middle;
        else
            tooLong = middle;
    }
    return cut(fits);
}

void CTabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CBackBufferWnd::mousePressEvent(event);
        return;
    }
    const POINT p{event->position().toPoint().x(), event->position().toPoint().y()};
    for (int i = 0; i < m_tabOrder.GetCount(); ++i) {
        RECT r;
        if (!GetTabRect(i, r))
            continue;
        // The close box is tested before the tab as a whole, since it lies inside it. For a tab
        // starting at 25 it takes x from 30 to 47.
        if (p.x >= r.left + 5 && p.x < r.left + 23 && p.y >= r.top && p.y < r.bottom) {
            // The tab leaves the strip before the frame is asked to close. If the close is
            // refused, the next OnUpdateCmdUI finds the frame still open and adds its tab again at
            // the right end.
            QPointer<CChildFrame> frame = m_tabOrder.GetAt(i);
            m_tabOrder.RemoveAt(i);
            if (size_t(i) < m_titles.size())
                m_titles.erase(m_titles.begin() + i);
            m_bLayoutPending = true;
            if (frame)
                frame->close();
            // The indices have shifted, so the loop must not go on.
            break;
        }
        if (PtInRect(r, p)) {
            ActivateTab(i);
            break;
        }
    }
    Invalidate();
    update();
}

void CTabBar::leaveEvent(QEvent* event)
{
    Invalidate();
    update();
    CBackBufferWnd::leaveEvent(event);
}

void CTabBar::resizeEvent(QResizeEvent* event)
{
    // Only marks the layout as outdated; the next paint works it out with the new width.
    m_bLayoutPending = true;
    CBackBufferWnd::resizeEvent(event);
}
