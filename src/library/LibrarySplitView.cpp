/*
 * Builds the folder tree and the item grid in a vertical splitter, puts the footer under it and
 * links the three to each other. The constructor makes and connects everything once. After that a
 * resize places just the splitter and the footer, and the splitter shares its height between its
 * two panes.
 */
#include "library/LibrarySplitView.h"

#include "library/ChildView.h"
#include "library/LibraryDoc.h"
#include "library/LibraryFooter.h"
#include "library/LibraryListView.h"
#include "library/LibraryTreeView.h"
#include "platform/Win32.h"

#include <QPainter>
#include <QSplitter>

namespace {

constexpr int kFirstPaneId = 0xE900;
constexpr int kFooterId = 3;
constexpr int kTreeHeight = 120;
constexpr int kListHeight = 100;

}  // namespace

CLibrarySplitView::CLibrarySplitView(CLibraryDoc& doc, QWidget* parent) : QWidget(parent)
{
    m_pSplitter = new QSplitter(Qt::Vertical, this);
    m_pSplitter->setObjectName(QString::number(kFirstPaneId));
    m_pSplitter->setChildrenCollapsible(false);
    m_pTree = static_cast<CLibraryTreeView*>(CreateChildView(
        [&doc](QWidget* p) { return new CLibraryTreeView(doc, p); }, kFirstPaneId, m_pSplitter, &doc));
    m_pList = static_cast<CLibraryListView*>(CreateChildView(
        [&doc](QWidget* p) { return new CLibraryListView(doc, p); }, kFirstPaneId + 16, m_pSplitter, &doc));
    m_pSplitter->addWidget(m_pTree);
    m_pSplitter->addWidget(m_pList);
    // With stretch 0 against 1, height gained by the window goes to the grid and the tree keeps
    // its own.
    m_pSplitter->setStretchFactor(0, 0);
    m_pSplitter->setStretchFactor(1, 1);
    m_pSplitter->setSizes({kTreeHeight, kListHeight});

    m_pFooter = new CLibraryFooter(this);
    m_pFooter->setObjectName(QString::number(kFooterId));
    // The links come last because each needs both of its ends to exist.
    m_pFooter->SetTargetView(m_pList);
    m_pList->SetFooter(m_pFooter);
    m_pTree->SetListView(m_pList);
}

int CLibrarySplitView::FooterHeightFor(int dotsPerInch)
{
    return MulDiv(CLibraryFooter::kHeight, dotsPerInch, 96);
}

void CLibrarySplitView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int footer = FooterHeightFor(logicalDpiY());
    const QRect client = rect();
    m_pSplitter->setGeometry(client.adjusted(kMargin, kMargin, -kMargin, -(footer + kMargin)));
    // QRect's bottom is its last row, hence the 1. In a client 200 high with a footer of 20, the
    // footer covers rows 180 to 199 and the splitter ends at row 171, which leaves 8 rows between
    // them.
    m_pFooter->setGeometry(client.left() + kMargin, client.bottom() + 1 - footer, client.width() - 2 * kMargin, footer);
}

void CLibrarySplitView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
}
