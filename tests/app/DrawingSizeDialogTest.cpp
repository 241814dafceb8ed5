// Drawing Size and Position: the page grid's choices and limits, the size
// texts, and the offsets Position gives back.

#include "AppTestSupport.h"

#include "app/DrawingSizeDlg.h"
#include "widgets/NumberEdit.h"
#include "app/PositionDlg.h"
#include "document/SolvaneDoc.h"
#include "model/VQLineShape.h"

#include <QLabel>
#include <QTest>

namespace {

// Points are given in whole or fractional units and stored as fixed-point numbers with 16 fraction
// bits, so 144 becomes 144 * 65536.
LongPoint Pt(double x, double y)
{
    return LongPoint{Fixed(x * 65536), Fixed(y * 65536)};
}

// All cases run on one grid, in order, so each starts from the choice the case before it left. The
// last one starts from 21 by 17 and shows that the choice can shrink again, though only down to
// the minimum of 2 across.
TEST(DrawingSizeGrid, ColumnsRowsAndChoicesStayWithinTheirLimits)
{
    CDrawingSizeWnd grid;
    grid.resize(170, 158);
    grid.SetPage(612, 792);
    EXPECT_EQ(grid.Columns(), 21);
    EXPECT_EQ(grid.Rows(), 17);
    grid.SetMinimumPages(2, 3);
    grid.SetPages(2, 3);

    struct Case {
        int x, y;
        int across, down;
    };
    const int cw = grid.CellWidth();
    const int ch = grid.CellHeight();
    for (const Case& c : {Case{0, 0, 2, 3},                        // the first cell: the minimum
                          Case{cw * 4 + 1, ch * 5 + 1, 5, 6},
                          Case{cw * 40, ch * 40, 21, 17},           // beyond the grid: its last column and row
                          Case{0, ch * 5 + 1, 2, 6}}) {              // back left: never below the minimum
        grid.SetPagesFromPoint(c.x, c.y);
        EXPECT_EQ(grid.PagesAcross(), c.across) << c.x << "," << c.y;
        EXPECT_EQ(grid.PagesDown(), c.down) << c.x << "," << c.y;
    }
}

TEST(DrawingSizeGrid, TinyCellsStillNameACell)
{
    CDrawingSizeWnd grid;
    grid.resize(12, 12);   // cells would come out 0 pixels
    grid.SetPage(10, 10);
    EXPECT_GE(grid.CellWidth(), 1);
    EXPECT_GE(grid.CellHeight(), 1);
    grid.SetMinimumPages(1, 1);
    grid.SetPagesFromPoint(5, 5);
    EXPECT_GE(grid.PagesAcross(), 1);
}

// The sizes are pages times page size at 72 units to the inch: 612 x 792 is 8.50 x 11.00 inches,
// and 3 by 2 such pages are 25.50 x 22.00.
TEST(DrawingSizeGrid, DraggingChangesTheChoiceAndTheTexts)
{
    CDrawingSizeDlg dialog;
    CDrawingSizeWnd* grid = dialog.GetGrid();
    grid->SetPage(612, 792);
    grid->SetMinimumPages(1, 1);
    grid->SetPages(1, 1);
    dialog.LoadControls();
    EXPECT_EQ(dialog.m_pInches->text(), QStringLiteral("8.50 x 11.00 inches"));
    EXPECT_EQ(dialog.m_pCentimetres->text(), QStringLiteral("21.59 x 27.94 cm"));
    QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(grid->CellWidth() * 2 + 1, 1));
    // The press was in the first row; the move goes one row down in the same column, taking the
    // choice from 3 by 1 to 3 by 2. LoadControls is not called again, so the text checked below
    // must have followed the grid by itself.
    QTest::mouseMove(grid, QPoint(grid->CellWidth() * 2 + 1, grid->CellHeight() + 1));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(grid->CellWidth() * 2 + 1, grid->CellHeight() + 1));
    EXPECT_EQ(grid->PagesAcross(), 3);
    EXPECT_EQ(grid->PagesDown(), 2);
    EXPECT_EQ(dialog.m_pInches->text(), QStringLiteral("25.50 x 22.00 inches"));
}

TEST(DrawingSizeTexts, CappedToTheDrawingArea)
{
    // Uncapped, 10 pages of 1440 units would be 200 inches and one of 20000 about 277.78, so both
    // sides meet the cap.
    EXPECT_TRUE(DrawingSizeInches(10, 1440, 1, 20000).startsWith(QStringLiteral("178.42 x 178.53")));
    EXPECT_EQ(DrawingSizeCentimetres(1, 72, 1, 36), QStringLiteral("2.54 x 1.27 cm"));
}

class Position : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_doc.OnNewDocument(nullptr));
        m_doc.SetEnglishUnits(1);   // inches: 72 units each
        auto* line = new CVQLineShape(Pt(144, 72), Pt(288, 216), 0);
        line->UpdateExtents();
        m_doc.AddShape(line);
    }
    CSolvaneDoc m_doc;
};

// An offset is the typed corner minus the line's present one, in fixed point: 3 inches is 216
// units, less 144 gives 72. Text that is no number counts as 0, hence -72 for "abc".
TEST_F(Position, OffsetsFromTheTypedCorner)
{
    struct Case {
        const char* left;
        const char* top;
        std::int32_t dx, dy;
    };
    for (const Case& c : {Case{"2.00", "1.00", 0, 0}, Case{"0", "0", -144 * 65536, -72 * 65536},
                          Case{"3", "abc", 72 * 65536, -72 * 65536}}) {
        // Each case opens a new dialog on the same document; its texts reading 2.00 and 1.00 again
        // shows that accepting the one before did not move the line.
        CPositionDlg dialog(m_doc);
        EXPECT_EQ(dialog.m_pLeft->text(), QStringLiteral("2.00"));
        EXPECT_EQ(dialog.m_pTop->text(), QStringLiteral("1.00"));
        EXPECT_EQ(dialog.m_pLeftUnit->text(), QStringLiteral("inches"));
        dialog.m_pLeft->setText(QString::fromLatin1(c.left));
        dialog.m_pTop->setText(QString::fromLatin1(c.top));
        dialog.accept();
        EXPECT_EQ(dialog.m_offsetX, c.dx) << c.left << " " << c.top;
        EXPECT_EQ(dialog.m_offsetY, c.dy) << c.left << " " << c.top;
    }
}

TEST_F(Position, MetricDrawingsUseCentimetres)
{
    m_doc.SetEnglishUnits(0);
    CPositionDlg dialog(m_doc);
    EXPECT_EQ(dialog.m_pLeftUnit->text(), QStringLiteral("cm"));
    EXPECT_EQ(dialog.m_pTopUnit->text(), QStringLiteral("cm"));
    // A centimetre counts as 28 whole units here, so the result is 5.14 and not the 5.08 that two
    // inches measure exactly.
    EXPECT_EQ(dialog.m_pLeft->text(), QStringLiteral("5.14"));   // 144 / 28
}

}  // namespace
