/*
 * Lets the user pick how many pages a drawing covers by dragging over a grid, and shows the
 * resulting size as text. A press or drag goes through SetPagesFromPoint, which limits the choice
 * and emits PagesChanged, and the dialog answers by rewriting its two size labels. Setting the
 * page or the counts from code only repaints, so LoadControls has to come after those calls to
 * bring the labels up to date. The numbering and print options reach the public members only on
 * OK, while the page counts live in the grid and change at once.
 */
#include "app/DrawingSizeDlg.h"

#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "platform/DC.h"
#include "platform/Resources.h"
#include "platform/Win32.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>

#include <algorithm>

namespace {

constexpr int kMaxWidth = CSolvaneDoc::kMaxDrawingWidth;
constexpr int kMaxHeight = CSolvaneDoc::kMaxDrawingHeight;
// The grid leaves this many pixels of the window free.
constexpr int kMargin = 10;

int CeilDiv(int a, int b)
{
    // Rounds up for positive a and b: 7 over 3 gives (7 + 2) / 3 = 3.
    return (a + b - 1) / b;
}

}  // namespace

QString DrawingSizeInches(int pagesAcross, int pageWidth, int pagesDown, int pageHeight)
{
    // The last row or column of pages can reach past the largest drawing, so the size is cut to
    // that limit. The product is taken in double, where large counts cannot overflow an int. A
    // width of 612 points within the limit gives 612 / 72 = 8.50.
    const double w = std::min(double(pagesAcross) * pageWidth, double(kMaxWidth));
    const double h = std::min(double(pagesDown) * pageHeight, double(kMaxHeight));
    return QString::asprintf("%.2f x %.2f ", w * (1.0 / 72), h * (1.0 / 72)) + LoadQString(kInches);
}

QString DrawingSizeCentimetres(int pagesAcross, int pageWidth, int pagesDown, int pageHeight)
{
    const double w = std::min(double(pagesAcross) * pageWidth, double(kMaxWidth));
    const double h = std::min(double(pagesDown) * pageHeight, double(kMaxHeight));
    // Points become inches and then centimetres: 612 points give 612 x 2.54 / 72 = 21.59.
    return QString::asprintf("%.2f x %.2f cm", w * 2.54 * (1.0 / 72), h * 2.54 * (1.0 / 72));
}

CDrawingSizeWnd::CDrawingSizeWnd(QWidget* parent) : CBackBufferWnd(parent)
{
}

void CDrawingSizeWnd::SetPage(int width, int height)
{
    // A page is at least a point each way (the drawing's values are
    // brought into range, but the division must never meet 0).
    m_pageWidth = std::max(1, width);
    m_pageHeight = std::max(1, height);
    Layout(this->width(), this->height());
}

void CDrawingSizeWnd::SetPages(int across, int down)
{
    m_pagesAcross = across;
    m_pagesDown = down;
    Invalidate();
}

void CDrawingSizeWnd::SetMinimumPages(int across, int down)
{
    m_minAcross = across;
    m_minDown = down;
}

void CDrawingSizeWnd::Layout(int width, int height)
{
    // A resize can come before SetPage has given a page, and CeilDiv below would then divide by 0.
    if (m_pageWidth <= 0 || m_pageHeight <= 0)
        return;
    // A cell is at least one pixel, so that a point always names a cell.
    m_cellWidth = std::max(1, MulDiv(width - kMargin, m_pageWidth, kMaxWidth));
    m_cellHeight = std::max(1, MulDiv(height - kMargin, m_pageHeight, kMaxHeight));
    // Rounded up, so that a strip at the far edge narrower than a page still gets a cell.
    m_columns = CeilDiv(kMaxWidth, m_pageWidth);
    m_rows = CeilDiv(kMaxHeight, m_pageHeight);
    Invalidate();
}

void CDrawingSizeWnd::resizeEvent(QResizeEvent* event)
{
    CBackBufferWnd::resizeEvent(event);
    Layout(width(), height());
}

void CDrawingSizeWnd::SetPagesFromPoint(int x, int y)
{
    if (m_cellWidth <= 0 || m_cellHeight <= 0)
        return;
    // With cells 20 pixels wide, x = 45 gives 45 / 20 + 1 = 3 pages. The grid's limit is applied
    // last, so it wins over a larger minimum.
    const int across = std::min(std::max(x / m_cellWidth + 1, m_minAcross), m_columns);
    const int down = std::min(std::max(y / m_cellHeight + 1, m_minDown), m_rows);
    if (across == m_pagesAcross && down == m_pagesDown)
        return;
    m_pagesAcross = across;
    m_pagesDown = down;
    Invalidate();
    emit PagesChanged();
}

void CDrawingSizeWnd::OnPaint(CDC& dc)
{
    dc.FillSolidRect(GetClientRect(), RGB(192, 192, 192));
    const int gridWidth = m_columns * m_cellWidth;
    const int gridHeight = m_rows * m_cellHeight;
    dc.FillSolidRect(RECT{0, 0, gridWidth, gridHeight}, RGB(255, 255, 255));
    // The page borders with the DC's own pen (black, one pixel).
    for (int k = 1; k <= m_columns; ++k) {
        dc.MoveTo(k * m_cellWidth, 0);
        dc.LineTo(k * m_cellWidth, gridHeight);
    }
    for (int k = 1; k <= m_rows; ++k) {
        dc.MoveTo(0, k * m_cellHeight);
        dc.LineTo(gridWidth, k * m_cellHeight);
    }
    // The chosen pages show dark.
    dc.InvertRect(RECT{0, 0, m_pagesAcross * m_cellWidth, m_pagesDown * m_cellHeight});
}

void CDrawingSizeWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    SetPagesFromPoint(at.x(), at.y());
    m_bTracking = true;
}

void CDrawingSizeWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bTracking)
        return;
    const QPoint at = event->position().toPoint();
    // The drag may run one cell past the right and bottom edges, or two pixels when cells are
    // smaller than three, since rounding the cell size can leave the last cells outside the
    // window. Further out, or left of or above the grid, the last choice stays.
    const int growX = m_cellWidth < 3 ? 2 : m_cellWidth;
    const int growY = m_cellHeight < 3 ? 2 : m_cellHeight;
    if (at.x() >= 0 && at.y() >= 0 && at.x() < width() + growX && at.y() < height() + growY)
        SetPagesFromPoint(at.x(), at.y());
}

void CDrawingSizeWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bTracking = false;
}

CDrawingSizeDlg::CDrawingSizeDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadQString(kTextDrawingSize));
    // The sizes are written as the grid is laid out.
    m_pInches = new QLabel(this);
    m_pCentimetres = new QLabel(this);
    m_pDownFirst = new QRadioButton(QStringLiteral("1 3 / 2 4"), this);
    m_pAcrossFirst = new QRadioButton(QStringLiteral("1 2 / 3 4"), this);
    m_pLastPageFirst = new QCheckBox(LoadQString(kTextPrintLastPageFirst), this);
    m_pRegistrationMarks = new QCheckBox(LoadQString(kTextPrintRegistrationMarks), this);
    m_pGrid = new CDrawingSizeWnd(this);
    m_pGrid->setFixedSize(170, 158);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDrawingSizeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_pInches, 0, 0);
    grid->addWidget(m_pCentimetres, 1, 0);
    // The label's letter takes the keyboard to the numbering choices.
    auto* numbering = new QLabel(LoadQString(kTextPageNumbering), this);
    numbering->setBuddy(m_pDownFirst);
    grid->addWidget(numbering, 2, 0);
    grid->addWidget(m_pDownFirst, 3, 0);
    grid->addWidget(m_pAcrossFirst, 4, 0);
    grid->addWidget(m_pLastPageFirst, 5, 0);
    grid->addWidget(m_pRegistrationMarks, 6, 0);
    grid->addWidget(m_pGrid, 0, 1, 7, 1);
    grid->addWidget(buttons, 7, 0, 1, 2);
    connect(m_pGrid, &CDrawingSizeWnd::PagesChanged, this, &CDrawingSizeDlg::UpdateSizeTexts);
}

void CDrawingSizeDlg::LoadControls()
{
    (m_pageNumberingOrder == 1 ? m_pAcrossFirst : m_pDownFirst)->setChecked(true);
    m_pLastPageFirst->setChecked(m_printLastPageFirst != 0);
    m_pRegistrationMarks->setChecked(m_printRegistrationMarks != 0);
    // Qt can hold back the resize event of a hidden widget until it is shown, so the grid is
    // measured here.
    m_pGrid->Layout(m_pGrid->width(), m_pGrid->height());
    // SetPages sends no signal, so the labels are written here.
    UpdateSizeTexts();
}

void CDrawingSizeDlg::UpdateSizeTexts()
{
    const CDrawingSizeWnd& g = *m_pGrid;
    m_pInches->setText(DrawingSizeInches(g.PagesAcross(), g.PageWidth(), g.PagesDown(), g.PageHeight()));
    m_pCentimetres->setText(DrawingSizeCentimetres(g.PagesAcross(), g.PageWidth(), g.PagesDown(), g.PageHeight()));
}

void CDrawingSizeDlg::accept()
{
    // Cancel does not come here, so the three values keep what they had. The grid still holds the
    // dragged page counts then, and a caller must look at the dialog's result before using them.
    m_pageNumberingOrder = m_pAcrossFirst->isChecked() ? 1 : 0;
    m_printLastPageFirst = m_pLastPageFirst->isChecked() ? 1 : 0;
    m_printRegistrationMarks = m_pRegistrationMarks->isChecked() ? 1 : 0;
    QDialog::accept();
}
