// The page grid: how many pages across and down the drawing area holds, and
// its growth as the drawing grows.

#include "document/SolvaneDoc.h"

#include <algorithm>
#include <cstdint>

namespace {

// A 16.16 value in whole points: 0x7FFF added away from zero, then shifted.
std::int64_t wholePoints(Fixed v)
{
    // An exact half goes toward zero: 1.5 gives 1. The shift rounds down, so a negative value,
    // however small, gives -1 or less and fails the tests against 0 below. The sum is 64-bit so
    // that it cannot overflow.
    return (std::int64_t(v) + (v < 0 ? -0x7FFF : 0x7FFF)) >> 16;
}

// A page side that can divide: damaged files may hold 0 or less.
std::int64_t side(int pageSide)
{
    return std::max(pageSide, 1);
}

} // namespace

void CSolvaneDoc::ExtendPagesToFit(const LongRect& r)
{
    const int across = m_pagesAcross;
    const int down = m_pagesDown;
    const std::int64_t right = wholePoints(r.right);
    const std::int64_t bottom = wholePoints(r.bottom);
    // With pages 576 wide and one across, a right edge at 1200 gives 1200 / 576 + 1 = 3 pages. An
    // edge exactly on the grid's border asks for no more.
    if (right > std::int64_t(m_pagesAcross) * m_pageWidth)
        m_pagesAcross = int(std::min<std::int64_t>(right, kMaxDrawingWidth) / side(m_pageWidth) + 1);
    if (bottom > std::int64_t(m_pagesDown) * m_pageHeight)
        m_pagesDown = int(std::min<std::int64_t>(bottom, kMaxDrawingHeight) / side(m_pageHeight) + 1);
    if (across != m_pagesAcross || down != m_pagesDown) {
        LimitZoomToDrawingSize();
        UpdateAllViews(nullptr, kHintPageGrid, nullptr);
        SetModifiedFlag();
    }
}

// With grow set it extends the grid and returns true, even for a drawing that reaches left of or
// above 0, where no pages are added. Otherwise it only tests all four edges.
bool CSolvaneDoc::RecalcPages(bool grow)
{
    LongRect extents;
    GetExtents(extents, false);
    if (grow) {
        ExtendPagesToFit(extents);
        return true;
    }
    return wholePoints(extents.left) >= 0 && wholePoints(extents.top) >= 0 &&
           wholePoints(extents.right) <= std::int64_t(m_pagesAcross) * m_pageWidth &&
           wholePoints(extents.bottom) <= std::int64_t(m_pagesDown) * m_pageHeight;
}

// The same tests as in ExtendPagesToFit, with nothing changed.
bool CSolvaneDoc::PagesWouldGrow() const
{
    LongRect extents;
    GetExtents(extents, false);
    return wholePoints(extents.right) > std::int64_t(m_pagesAcross) * m_pageWidth ||
           wholePoints(extents.bottom) > std::int64_t(m_pagesDown) * m_pageHeight;
}

// Takes the extents from before an edit and tells whether the edit left the drawing within bounds.
// With a grid 600 wide and an old right edge at 650, 650 is still accepted and 651 is not.
bool CSolvaneDoc::KeptInsidePages(const LongRect& before) const
{
    LongRect after;
    GetExtents(after, false);
    if (after.right < after.left && after.bottom < after.top)
        return true;
    const std::int64_t width = std::int64_t(m_pagesAcross) * m_pageWidth;
    const std::int64_t height = std::int64_t(m_pagesDown) * m_pageHeight;
    const bool hadAny = !(before.right < before.left && before.bottom < before.top);
    // How far each edge may be reached: the page grid's, or where the
    // drawing already reached beyond it.
    const std::int64_t left = hadAny ? std::min<std::int64_t>(0, wholePoints(before.left)) : 0;
    const std::int64_t top = hadAny ? std::min<std::int64_t>(0, wholePoints(before.top)) : 0;
    const std::int64_t right = hadAny ? std::max(width, wholePoints(before.right)) : width;
    const std::int64_t bottom = hadAny ? std::max(height, wholePoints(before.bottom)) : height;
    return wholePoints(after.left) >= left && wholePoints(after.top) >= top && wholePoints(after.right) <= right &&
           wholePoints(after.bottom) <= bottom;
}

bool CSolvaneDoc::FitsDrawingArea(const LongPoint& size) const
{
    // Counts pages as ExtendPagesToFit does. With pages 576 wide, a size of 4031 takes 7 pages,
    // 4032 in all, and fits; 4032 takes 8 pages, 4608, and does not.
    const std::int64_t width = side(m_pageWidth) * (wholePoints(size.x) / side(m_pageWidth) + 1);
    const std::int64_t height = side(m_pageHeight) * (wholePoints(size.y) / side(m_pageHeight) + 1);
    return width <= 4095 && height <= 4095;
}

void CSolvaneDoc::GetPrintablePageSize(int& width, int& height) const
{
    const SIZE mm = m_printerSettings.GetPrintableSizeMM();
    const int scale = m_printerSettings.GetScale();
    if (mm.cx <= 0 || mm.cy <= 0 || scale <= 0) {
        width = kDefaultPageWidth;
        height = kDefaultPageHeight;
        return;
    }
    // Millimetres to points with the scale in percent: 210 mm gives 595 at 100 and 1191 at 50.
    width = MulDiv(mm.cx, 72000, scale * 254);
    height = MulDiv(mm.cy, 72000, scale * 254);
}
