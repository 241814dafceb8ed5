// The owner-drawn popups: how each lays out its grid or list and numbers its
// items, what a script of keys and clicks chooses from it, the checks and
// greying that a tracked popup takes from the command handlers, and a few
// telling pixels of its cells.

#include "app/PatternOnlyMenu.h"
#include "app/ToolMenu.h"
#include "document/FactoryTables.h"
#include "document/SolvaneDoc.h"
#include "kernel/DashStyle.h"
#include "platform/BackBufferWnd.h"
#include "platform/Bitmap.h"
#include "platform/CmdTarget.h"
#include "platform/CommandRouter.h"
#include "platform/Language.h"
#include "platform/Palette.h"
#include "platform/SystemMetrics.h"
#include "widgets/AttributeStrips.h"
#include "widgets/BitmapMenu.h"
#include "widgets/ColorMenu.h"
#include "widgets/ColorPatternGradientMenu.h"
#include "widgets/EndmarksMenu.h"
#include "widgets/LineStyleMenu.h"
#include "widgets/PatternMenu.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// While it lives, every popup runs the script once it is shown; a popup the
// script leaves open is dismissed, so no test waits for a user.
class MenuScript {
public:
    using Script = std::function<void(CBackBufferWnd& popup, COwnerDrawMenu& menu)>;
    // The hook captures this, so the object has to stay where it was built and outlive the popups
    // it drives; the tests keep it as a local around the Choose or Track call.
    explicit MenuScript(Script script) : m_script(std::move(script))
    {
        // Setting a hook returns the one it replaces, which is kept so that the destructor can put
        // it back.
        m_previous = SetOwnerDrawMenuHook([this](QWidget* popup, COwnerDrawMenu& menu) {
            ++runs;
            auto& window = static_cast<CBackBufferWnd&>(*popup);
            // Paints the popup before the script runs, so that a script which starts by reading
            // pixels finds the cells drawn in the back buffer.
            window.UpdateWindow();
            m_script(window, menu);
            if (popup->isVisible())
                QTest::keyClick(popup, Qt::Key_Escape);
        });
    }
    // Restoring the old hook lets scripts follow one another in nested blocks of one test, each
    // replacing the hook only within its own block.
    ~MenuScript() { SetOwnerDrawMenuHook(m_previous); }
    // Counts the popups shown, so a test can tell a popup that was dismissed from one that never
    // appeared.
    int runs = 0;

private:
    Script m_script;
    OwnerDrawMenuHook m_previous;
};

// Finds the position of the first item with this id, or -1. Positions do not follow ids, because a
// grid's items are stored column by column, and headers share one id, so the tests look cells up
// by their command id.
int PositionOf(const COwnerDrawMenu& menu, UINT id)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (menu.GetMenuItemID(i) == id)
            return i;
    }
    return -1;
}

// The centre of an item in the popup's own coordinates.
QPoint CentreOf(const COwnerDrawMenu& menu, UINT id)
{
    // The id must be in the menu: a missing one would pass -1 on as a position. Item rectangles
    // are measured from inside the popup's border, so kBorder is added to reach widget
    // coordinates.
    const RECT r = menu.GetItemRect(PositionOf(menu, id));
    return QPoint((r.left + r.right) / 2 + COwnerDrawMenu::kBorder, (r.top + r.bottom) / 2 + COwnerDrawMenu::kBorder);
}

void Keys(QWidget& popup, std::initializer_list<Qt::Key> keys)
{
    for (Qt::Key key : keys)
        QTest::keyClick(&popup, key);
}

// Moves before pressing, so that the popup sees the pointer arrive on the cell as it would with a
// real mouse.
void Click(QWidget& popup, QPoint at)
{
    QTest::mouseMove(&popup, at);
    QTest::mouseClick(&popup, Qt::LeftButton, {}, at);
}

// QRgb and COLORREF keep red and blue at opposite ends of the word, so the channels are taken
// apart and put together again instead of comparing the raw numbers.
COLORREF PixelOf(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// A popup pixel at a point of an item's rectangle.
COLORREF ItemPixel(CBackBufferWnd& popup, const COwnerDrawMenu& menu, UINT id, int dx, int dy)
{
    // The same border offset as in CentreOf; the pixel comes from the back buffer, not from the
    // screen.
    const RECT r = menu.GetItemRect(PositionOf(menu, id));
    return PixelOf(popup.BackBuffer(), r.left + dx + COwnerDrawMenu::kBorder, r.top + dy + COwnerDrawMenu::kBorder);
}

class PopupMenuTest : public ::testing::Test {
protected:
    // The popups keep a pointer to m_palette, which the fixture owns, so the palette is filled
    // here before a test creates its menu.
    void SetUp() override
    {
        SetInterfaceLanguage(UiLanguage::English);
        m_palette.CreatePalette(FactoryPalette().data(), kFactoryPaletteSize);
    }
    CPalette m_palette;
};

// The none cell and 83 colours make 84 cells. At 8 a row that is ten and a half rows, rounded up
// to 11, so the grid has 88 cells, of which the last 4 are fillers.
TEST_F(PopupMenuTest, EightyThreeColoursMakeEightColumnsOfElevenRows)
{
    CColorMenu menu;
    menu.Create(&m_palette, 1105, 49000);
    ASSERT_EQ(m_palette.GetEntryCount(), 83);
    EXPECT_EQ(menu.GetRows(), 11);
    // One header for each of the 8 columns, then the 88 cells, fillers included.
    EXPECT_EQ(menu.GetMenuItemCount(), 8 + 88);
    // Item rectangles are read only after Layout has placed the items.
    menu.Layout();
    // Read row by row: the none cell, then the palette in order, 8 a row.
    const RECT none = menu.GetItemRect(PositionOf(menu, 49000));
    for (int k = 0; k < 88; ++k) {
        SCOPED_TRACE(k);
        // Cell k has the id 49000 + k: 0 is the none cell, 1 to 83 are the colours and 84 to 87
        // the fillers, which have ids of their own.
        const int position = PositionOf(menu, 49000 + UINT(k));
        ASSERT_GE(position, 0);
        const RECT r = menu.GetItemRect(position);
        // Cell 17, for example, is in row 17 / 8 = 2 and column 17 % 8 = 1, so it lies 32 pixels
        // below the none cell and one column to its right.
        EXPECT_EQ(r.top - none.top, 16 * (k / 8));
        EXPECT_EQ(r.left - none.left, (14 + COwnerDrawMenu::kColumnGap) * (k % 8));
        // The last column is 3 pixels wider than the other seven.
        EXPECT_EQ(r.Width(), k % 8 == 7 ? 17 : 14);
        // The four cells past the palette cannot be chosen.
        EXPECT_EQ((menu.GetMenuState(position) & MF_GRAYED) != 0, k > 83);
    }
    EXPECT_EQ(none.top, 14);   // below the header row
}

TEST_F(PopupMenuTest, AnEmptyItemListGivesEightHeadersAndTheNoneCell)
{
    // An empty list may come with a null pointer. The none cell is still added, and unlike the
    // colour grid this one gets no filler cells.
    CPatternMenu menu;
    menu.Create(nullptr, 0, 1108, 44000);
    ASSERT_EQ(menu.GetMenuItemCount(), 9);
    // The order shows how the grid is stored: the first column's header, its cells, then the next
    // column's header. With a single cell in the first column, positions 2 to 8 are the remaining
    // headers.
    EXPECT_EQ(menu.GetMenuItemID(0), 1u);
    EXPECT_EQ(menu.GetMenuItemID(1), 44000u);
    for (int i = 2; i < 9; ++i)
        EXPECT_EQ(menu.GetMenuItemID(i), 1u);
    // A header carries -1 as its item data, which sets it apart from a pattern cell, whose data is
    // a pointer.
    EXPECT_EQ(menu.GetItemData(8), -1);
}

TEST_F(PopupMenuTest, APatternGridReadsRowByRowFromItsItemList)
{
    CSolvaneDoc doc;
    doc.SetFactoryTables();
    const int count = int(doc.Tables().m_packedItems.size());
    // More than 16 items guarantees that the grid reaches a third row, so the row arithmetic below
    // is really exercised.
    ASSERT_GT(count, 16);
    CPatternMenu menu;
    menu.Create(doc.Tables().m_packedItems.data(), count, 1108, 44000);
    EXPECT_EQ(menu.GetColumns(), 8);
    menu.Layout();
    // Starts at 1 because cell 0 is the none cell; cell k stands for list entry k - 1.
    for (int k = 1; k <= count; ++k) {
        const int position = PositionOf(menu, 44000 + UINT(k));
        ASSERT_GE(position, 0) << k;
        // The item data is the address of the entry in the document's own table, not of a copy, so
        // the table must stay in place for as long as the menu uses it.
        EXPECT_EQ(menu.GetItemData(position), LONG_PTR(&doc.Tables().m_packedItems[size_t(k - 1)]));
        // A header of 14 pixels and rows of 20: cell 9 is in row 1, so its top is 14 + 20 = 34.
        EXPECT_EQ(menu.GetItemRect(position).top, 14 + 20 * (k / 8)) << k;
    }
    // The ids end with the last pattern; the rest of the last row is left without items.
    EXPECT_EQ(PositionOf(menu, 44000 + UINT(count) + 1), -1);
}

TEST_F(PopupMenuTest, KeysWalkTheGridAndEnterChooses)
{
    // The first Down selects the none cell, not the header above it. A second Down reaches cell 8
    // and Right cell 9. Left from the none cell wraps to the last column of the same row, cell 7.
    // Up with nothing selected starts from the end and passes over the greyed cell 87, so it lands
    // on 79.
    const struct {
        std::vector<Qt::Key> keys;
        int chosen;
    } cases[] = {
        {{Qt::Key_Down, Qt::Key_Return}, 0},
        {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Return}, 9},
        {{Qt::Key_Down, Qt::Key_Left, Qt::Key_Return}, 7},
        {{Qt::Key_Up, Qt::Key_Return}, 79},   // the last cell that can be chosen in the last column
        {{Qt::Key_Down, Qt::Key_Escape}, -1},
        {{Qt::Key_Return}, -1},                // nothing selected yet: Enter keeps the popup
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        CColorMenu menu;
        menu.Create(&m_palette, 1105, 49000);
        // Where the keys leave the popup open, as a lone Enter does, MenuScript's Escape closes it
        // and the answer is -1.
        MenuScript script([&](CBackBufferWnd& popup, COwnerDrawMenu&) {
            for (Qt::Key key : c.keys)
                QTest::keyClick(&popup, key);
        });
        // ChooseAtCursor answers with the distance from the menu's first id, so 0 means the none
        // cell and -1 means nothing was chosen.
        EXPECT_EQ(menu.ChooseAtCursor(nullptr), c.chosen);
        EXPECT_EQ(script.runs, 1);
    }
}

// One menu object is shown three times here, so this also holds that a popup can be used again
// after a choice.
TEST_F(PopupMenuTest, ClicksChooseEnabledCellsOnly)
{
    CColorMenu menu;
    menu.Create(&m_palette, 1105, 49000);
    {
        MenuScript script([&](CBackBufferWnd& popup, COwnerDrawMenu& m) { Click(popup, CentreOf(m, 49000)); });
        EXPECT_EQ(menu.ChooseAtCursor(nullptr), 0);
    }
    {
        // Cell 42 has the id 49042, and the answer is the 42 alone.
        MenuScript script([&](CBackBufferWnd& popup, COwnerDrawMenu& m) { Click(popup, CentreOf(m, 49000 + 42)); });
        EXPECT_EQ(menu.ChooseAtCursor(nullptr), 42);
    }
    {
        // A filler cell and a header keep the popup open; a press outside
        // dismisses it.
        MenuScript script([&](CBackBufferWnd& popup, COwnerDrawMenu& m) {
            // Cell 85 is one of the four fillers, 84 to 87, behind the last colour.
            Click(popup, CentreOf(m, 49000 + 85));
            EXPECT_TRUE(popup.isVisible());
            // Three pixels inside the border is within the first column's header, which takes the
            // top 14 pixels.
            Click(popup, QPoint(COwnerDrawMenu::kBorder + 3, COwnerDrawMenu::kBorder + 3));
            EXPECT_TRUE(popup.isVisible());
            // Only a press is sent, without a release: the press alone has to close the popup.
            QTest::mousePress(&popup, Qt::LeftButton, {}, QPoint(-20, -20));
            EXPECT_FALSE(popup.isVisible());
        });
        EXPECT_EQ(menu.ChooseAtCursor(nullptr), -1);
    }
}

// A command target that handles a range of colour commands, checks one of
// them and records what runs.
class ColourHandler : public CCmdTarget {
public:
    void OnColour(UINT id) { ran.push_back(id); }
    void OnUpdateColour(CCmdUI* ui)
    {
        // Enables 49000 to 49010 and greys the rest of the range, so that a tracked popup has
        // cells of both kinds.
        ui->Enable(ui->m_nID <= 49010);
        ui->SetCheck(ui->m_nID == 49003 ? 1 : 0);
    }
    std::vector<UINT> ran;

protected:
    const CCommandMap* GetCommandMap() const override
    {
        // The map is built once and shared by the class. It holds member functions, not an object,
        // so each handler still records into its own ran.
        static const CCommandMap map = CCommandMap()
                                           .CommandRange(49000, 49200, &ColourHandler::OnColour)
                                           .UpdateRange(49000, 49200, &ColourHandler::OnUpdateColour);
        return &map;
    }
};

// Handles and enables every command of the attribute ranges.
class AnyHandler : public CCmdTarget {
public:
    void OnCommand(UINT id) { ran.push_back(id); }
    void OnUpdate(CCmdUI* ui) { ui->Enable(true); }
    std::vector<UINT> ran;

protected:
    const CCommandMap* GetCommandMap() const override
    {
        // This range takes in both the colour ids from 49000 and the pattern ids from 44000, so
        // one handler can serve the combined popup.
        static const CCommandMap map = CCommandMap()
                                           .CommandRange(40000, 50999, &AnyHandler::OnCommand)
                                           .UpdateRange(40000, 50999, &AnyHandler::OnUpdate);
        return &map;
    }
};

TEST_F(PopupMenuTest, ATrackedPopupTakesItsStatesFromTheHandlersAndRunsTheChoice)
{
    ColourHandler handler;
    CCommandRouter router;
    // The handler is reached through the router as its application target; the popup itself knows
    // nothing of it.
    router.SetApplication(&handler);
    CColorMenu menu;
    menu.Create(&m_palette, 1105, 49000);
    // The two frame colours are read while the popup is up and compared after it has closed.
    COLORREF checkedFrame = 0;
    COLORREF plainFrame = 0;
    MenuScript script([&](CBackBufferWnd& popup, COwnerDrawMenu& m) {
        // Cell 3 is checked: white frame and a black ring outside it.
        checkedFrame = ItemPixel(popup, m, 49003, 5, 1);
        plainFrame = ItemPixel(popup, m, 49004, 5, 1);
        // Row 1 of a cell is its frame and row 0 the ring outside it, so a checked cell reads
        // black then white from the top.
        EXPECT_EQ(ItemPixel(popup, m, 49003, 5, 0), RGB(0, 0, 0));
        // Cell 20 is disabled by its handler and cannot be clicked.
        Click(popup, CentreOf(m, 49020));
        EXPECT_TRUE(popup.isVisible());
        Click(popup, CentreOf(m, 49010));
    });
    // TrackAtCursor answers with the whole command id, where ChooseAtCursor would have given 10.
    EXPECT_EQ(menu.TrackAtCursor(nullptr, router), 49010u);
    EXPECT_EQ(checkedFrame, RGB(255, 255, 255));
    EXPECT_EQ(plainFrame, RGB(0, 0, 0));
    // Exactly one command has run: the click on the greyed cell sent nothing, and the choice was
    // not sent twice.
    ASSERT_EQ(handler.ran.size(), 1u);
    EXPECT_EQ(handler.ran[0], 49010u);
}

TEST_F(PopupMenuTest, SwatchesShowTheirColoursAndTheHoveredOneALightFrame)
{
    CColorMenu menu;
    menu.Create(&m_palette, 1105, 49000);
    MenuScript script([&](CBackBufferWnd& popup, COwnerDrawMenu& m) {
        // The first two colours, one from the middle and the last one. Cell k shows palette entry
        // k - 1, because the none cell comes first.
        for (int k : {1, 2, 40, 83}) {
            SCOPED_TRACE(k);
            const PALETTEENTRY e = FactoryPalette()[size_t(k - 1)];
            EXPECT_EQ(ItemPixel(popup, m, 49000 + UINT(k), 6, 8), RGB(e.peRed, e.peGreen, e.peBlue));
            EXPECT_EQ(ItemPixel(popup, m, 49000 + UINT(k), 6, 1), RGB(0, 0, 0));
        }
        // The none cell is white with a dark "N".
        int dark = 0;
        // Counts dark pixels over the cell instead of testing fixed points, so the check does not
        // hang on the exact shape of the letter.
        for (int y = 2; y < 14; ++y)
            for (int x = 0; x < 13; ++x)
                dark += GetRValue(ItemPixel(popup, m, 49000, x, y)) < 100 ? 1 : 0;
        EXPECT_GT(dark, 5);
        EXPECT_EQ(ItemPixel(popup, m, 49000, 1, 3), RGB(255, 255, 255));
        // A filler cell stays the menu's colour.
        EXPECT_EQ(ItemPixel(popup, m, 49000 + 86, 6, 8), GetSysColor(COLOR_MENU));
        QTest::mouseMove(&popup, CentreOf(m, 49000 + 2));
        // The hovered cell turns its frame from black to white. Moving on has to repaint both
        // cells, the one left and the one entered, which the next three checks hold.
        EXPECT_EQ(ItemPixel(popup, m, 49000 + 2, 6, 1), RGB(255, 255, 255));
        QTest::mouseMove(&popup, CentreOf(m, 49000 + 3));
        EXPECT_EQ(ItemPixel(popup, m, 49000 + 2, 6, 1), RGB(0, 0, 0));
        EXPECT_EQ(ItemPixel(popup, m, 49000 + 3, 6, 1), RGB(255, 255, 255));
    });
    // The script chooses nothing, so the popup ends by MenuScript's Escape and the answer is of no
    // interest.
    menu.ChooseAtCursor(nullptr);
}

TEST_F(PopupMenuTest, TheCombinedPopupPutsPatternsUnderTheColours)
{
    CSolvaneDoc doc;
    doc.SetFactoryTables();
    const int count = int(doc.Tables().m_packedItems.size());
    CColorPatternGradientMenu menu;
    menu.Create(&m_palette, 1105, 49000, doc.Tables().m_packedItems.data(), count, 1108, 44000);
    // The number of columns is the menu's own choice, at least 8, so the expected places are
    // worked out from it.
    const int columns = menu.GetColumns();
    ASSERT_GE(columns, 8);
    menu.Layout();
    // Rounds the 84 cells, none cell included, up to whole rows: 8 columns give 83 / 8 + 1 = 11
    // rows and 12 columns give 83 / 12 + 1 = 7.
    const int colourRows = 83 / columns + 1;
    // Every colour and pattern cell is there once, the patterns below the
    // last colour row of their column.
    for (int k = 0; k <= 83; ++k)
        EXPECT_GE(PositionOf(menu, 49000 + UINT(k)), 0) << k;
    for (int k = 0; k <= count; ++k) {
        SCOPED_TRACE(k);
        const int position = PositionOf(menu, 44000 + UINT(k));
        ASSERT_GE(position, 0);
        const RECT r = menu.GetItemRect(position);
        // Both parts have a header of 22 pixels and rows of 17. With 8 columns, pattern cell 9 is
        // in the second pattern row: 22 + 187 + 22 + 17 = 248.
        EXPECT_EQ(r.top, 22 + 17 * colourRows + 22 + 17 * (k / columns));
    }
    MenuScript script([&](CBackBufferWnd& popup, COwnerDrawMenu& m) {
        // Entry 4 belongs to cell 5, as the none cell takes number 0.
        const PALETTEENTRY e = FactoryPalette()[4];
        EXPECT_EQ(ItemPixel(popup, m, 49005, 6, 8), RGB(e.peRed, e.peGreen, e.peBlue));
        Click(popup, CentreOf(m, 44000 + 3));
    });
    AnyHandler handler;
    CCommandRouter router;
    router.SetApplication(&handler);
    EXPECT_EQ(menu.TrackAtCursor(nullptr, router), 44003u);
    // The pattern choice is sent under its own id range, although colours and patterns share one
    // popup.
    EXPECT_EQ(handler.ran, std::vector<UINT>{44003});
}

TEST_F(PopupMenuTest, WithoutHandlersATrackedPopupOffersNothing)
{
    CColorMenu menu;
    menu.Create(&m_palette, 1105, 49000);
    bool stayed = false;
    MenuScript script([&](CBackBufferWnd& popup, COwnerDrawMenu& m) {
        // A colour cell that could be chosen from an untracked popup. Here no handler answers for
        // its command, so it is greyed.
        Click(popup, CentreOf(m, 49004));
        // Noted inside the script, because MenuScript closes the popup as soon as the script
        // returns.
        stayed = popup.isVisible();
    });
    CCommandRouter router;
    EXPECT_EQ(menu.TrackAtCursor(nullptr, router), 0u);
    EXPECT_TRUE(stayed);
}

TEST_F(PopupMenuTest, ThePatternOnlyPopupTilesItsPatterns)
{
    CSolvaneDoc doc;
    doc.SetFactoryTables();
    CPatternOnlyMenu menu;
    menu.Create(doc.Tables().m_patterns.data(), doc.Tables().m_patternCount, 1108, 42000);
    MenuScript script([&](CBackBufferWnd& popup, COwnerDrawMenu& m) {
        // Pattern 24 of the factory table is the checkerboard: its tile
        // alternates over the cell's inside, from the inside's corner.
        const UINT id = 42000 + 25;
        // Each point differs from its neighbour to the right and from the one below. The loop
        // stops at 14 because it also reads x + 1.
        for (int x = 0; x < 15; ++x) {
            EXPECT_NE(ItemPixel(popup, m, id, x, 5), ItemPixel(popup, m, id, x + 1, 5)) << x;
            EXPECT_NE(ItemPixel(popup, m, id, x, 5), ItemPixel(popup, m, id, x, 6)) << x;
        }
        // Fixes the phase of the tile; with black and white swapped, the loop above would still
        // pass.
        EXPECT_EQ(ItemPixel(popup, m, id, 0, 2), RGB(0, 0, 0));
        // Pattern 1 is solid black, pattern 0 solid white.
        EXPECT_EQ(ItemPixel(popup, m, 42000 + 2, 8, 10), RGB(0, 0, 0));
        EXPECT_EQ(ItemPixel(popup, m, 42000 + 1, 8, 10), RGB(255, 255, 255));
        Click(popup, CentreOf(m, 42000 + 2));
    });
    // Cell 2 is pattern 1: the cells count from 1 and the table from 0.
    EXPECT_EQ(menu.ChooseAtCursor(nullptr), 2);
}

// Row ids are the first id plus the index in the table, so 33001 to 33003 show the three entries
// changed here.
TEST_F(PopupMenuTest, DashRowsShowTheirLengthsRepeated)
{
    DashTable table = BuiltInDashTable();
    table[1] = DashStyle{};                                   // count 0: solid
    table[2].count = 2;
    // 3 pixels of line and 2 of gap, repeating every 5. The count of 2 ends the pattern; the
    // entries after it play no part.
    table[2].lengths = {3, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    table[3].count = 2;                                       // lengths all 0: must still end
    // Lengths that add up to 0 never move the pen forward, so a loop that only walks the lengths
    // would not finish. The row is expected as a solid line.
    table[3].lengths = {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    CLineStyleMenu menu;
    menu.Create(table.data(), 33000, true);
    ASSERT_EQ(menu.GetMenuItemCount(), 16);
    MenuScript script([&](CBackBufferWnd& popup, COwnerDrawMenu& m) {
        const int check = GetSystemMetrics(SM_CXMENUCHECK);
        // The first row's height and width serve for the other rows too.
        const RECT r = m.GetItemRect(0);
        const int y = r.Height() / 2;
        // The line begins 20 pixels after the check mark column and stops 7 before the right edge;
        // to is the first point not tested.
        const int from = check + 20;
        const int to = r.Width() - 7;
        // Ink is the menu's text colour, so this holds only for rows that are not selected.
        auto ink = [&](UINT id, int x) { return ItemPixel(popup, m, id, x, y) == GetSysColor(COLOR_MENUTEXT); };
        for (int x = from; x < to; ++x) {
            EXPECT_TRUE(ink(33001, x)) << x;
            EXPECT_TRUE(ink(33003, x)) << x;
            // Offsets 0 to 2 from the start are ink, 3 and 4 gap, and 5 is ink again.
            EXPECT_EQ(ink(33002, x), (x - from) % 5 < 3) << x;
        }
        EXPECT_FALSE(ink(33001, to + 1));
        EXPECT_FALSE(ink(33001, from - 1));
        // The first Down selects row 0, so three of them reach 33002.
        Keys(popup, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down});
        // The selected row is drawn in the highlight colours.
        EXPECT_EQ(ItemPixel(popup, m, 33002, from, y), GetSysColor(COLOR_HIGHLIGHTTEXT));
        // Three pixels in is the first gap of the 3 and 2 pattern, so the highlight background
        // shows through.
        EXPECT_EQ(ItemPixel(popup, m, 33002, from + 3, y), GetSysColor(COLOR_HIGHLIGHT));
        Keys(popup, {Qt::Key_Return});
    });
    EXPECT_EQ(menu.ChooseAtCursor(nullptr), 2);

    CLineStyleMenu withoutSolid;
    withoutSolid.Create(table.data(), 33020, false);
    ASSERT_EQ(withoutSolid.GetMenuItemCount(), 15);
    // Without the solid row the menu starts at table index 1, and the ids keep the index: the
    // first is 33021, not 33020.
    EXPECT_EQ(withoutSolid.GetMenuItemID(0), 33021u);
}

TEST_F(PopupMenuTest, TheLineWeightPopupHasOneRowPerBand)
{
    CBitmapMenu menu(kLineWeightStrip, kLineWeightBands, 33730);
    ASSERT_EQ(menu.GetMenuItemCount(), 11);
    EXPECT_EQ(menu.GetItemHeight(), 16);
    EXPECT_EQ(menu.GetItemWidth(), 70);
    menu.Layout();
    EXPECT_EQ(menu.GetItemRect(10).top, 160);
    // The check mark column is added to the 70 pixels of the band itself.
    EXPECT_EQ(menu.GetItemRect(0).Width(), 70 + GetSystemMetrics(SM_CXMENUCHECK));
    MenuScript script([&](CBackBufferWnd& popup, COwnerDrawMenu& m) {
        // The 13-point band's line is thick; the hairline band's thin.
        const int check = GetSystemMetrics(SM_CXMENUCHECK);
        // Counts the black pixels down one column of a 16-pixel row, which gives the thickness of
        // the line; 45 is measured from the end of the check mark column.
        int thick = 0, thin = 0;
        for (int y = 0; y < 16; ++y) {
            thick += ItemPixel(popup, m, 33740, check + 45, y) == RGB(0, 0, 0) ? 1 : 0;
            thin += ItemPixel(popup, m, 33730, check + 45, y) == RGB(0, 0, 0) ? 1 : 0;
        }
        EXPECT_EQ(thick, 13);
        EXPECT_EQ(thin, 1);
        // Three Downs from no selection give row 2, which is also the answer.
        Keys(popup, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
    });
    EXPECT_EQ(menu.ChooseAtCursor(nullptr), 2);
}

TEST_F(PopupMenuTest, EndMarksAreChosenByStyleAndPlacement)
{
    CEndmarksMenu menu;
    // Three columns of 16 styles, and one more item at the end with the id 0.
    ASSERT_EQ(menu.GetMenuItemCount(), 49);
    EXPECT_EQ(menu.GetMenuItemID(0), 33680u);
    // Items are stored by column but numbered across the row, id = first + column + 3 * style.
    // Position 16 opens the second column and so has the second id.
    EXPECT_EQ(menu.GetMenuItemID(16), 33681u);
    // Position 21 is style 5 in column 1; the data holds the style in the high word and the column
    // in the low one.
    EXPECT_EQ(menu.GetItemData(16 + 5), (5 << 16) | 1);
    EXPECT_EQ(menu.GetMenuItemID(48), 0u);
    const struct {
        int column;
        int style;
    } cases[] = {{0, 0}, {2, 5}, {1, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        MenuScript script([&](CBackBufferWnd& popup, COwnerDrawMenu& m) {
            Click(popup, CentreOf(m, CEndmarksMenu::kFirstId + UINT(c.column + 3 * c.style)));
        });
        // The answer packs both parts: column 2 of style 5 is 2 + 3 * 5 = 17, and 17 / 3 and 17 %
        // 3 give them back.
        const int chosen = menu.ChooseAtCursor(nullptr);
        EXPECT_EQ(chosen / 3, c.style);
        EXPECT_EQ(chosen % 3, c.column);
    }
}

TEST_F(PopupMenuTest, HoveringTheMiddleEndMarkCellLightsTheWholeRow)
{
    CEndmarksMenu menu;
    MenuScript script([&](CBackBufferWnd& popup, COwnerDrawMenu& m) {
        // The first cell of style 4's row; adding 1 or 2 gives the middle and last cell of the
        // same row, adding 3 the next row.
        const UINT start = CEndmarksMenu::kFirstId + 3 * 4;
        // The row's background in all three columns, away from the line.
        auto background = [&](UINT id) { return ItemPixel(popup, m, id, 6, 11); };
        EXPECT_EQ(background(start), GetSysColor(COLOR_MENU));
        QTest::mouseMove(&popup, CentreOf(m, start + 1));
        EXPECT_EQ(background(start), GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_EQ(background(start + 1), GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_EQ(background(start + 2), GetSysColor(COLOR_HIGHLIGHT));
        // Another row: the first goes back to the menu's colour.
        QTest::mouseMove(&popup, CentreOf(m, start + 3 + 1));
        EXPECT_EQ(background(start), GetSysColor(COLOR_MENU));
        EXPECT_EQ(background(start + 2), GetSysColor(COLOR_MENU));
        // A start cell lights only itself.
        QTest::mouseMove(&popup, CentreOf(m, start));
        // The row was plain before this move, so the highlight comes from the start cell alone and
        // the last column stays in the menu's colour.
        EXPECT_EQ(background(start), GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_EQ(background(start + 2), GetSysColor(COLOR_MENU));
    });
    EXPECT_EQ(menu.ChooseAtCursor(nullptr), -1);
}

TEST_F(PopupMenuTest, ToolVariantsStandInOneRow)
{
    CBitmap strip;
    // The menu takes its number of variants from the strip's size: 60 by 18 gives three. The
    // picture's contents do not matter here.
    ASSERT_TRUE(strip.CreateBitmap(60, 18, 1, 32, nullptr));
    CToolMenu menu(&strip);
    ASSERT_EQ(menu.GetMenuItemCount(), 3);
    menu.Layout();
    EXPECT_EQ(menu.GetItemRect(1).top, 0);
    EXPECT_GT(menu.GetItemRect(1).left, menu.GetItemRect(0).left);
    {
        MenuScript script([&](CBackBufferWnd& popup, COwnerDrawMenu&) {
            // With nothing selected the first Right takes variant 0 and the second variant 1.
            Keys(popup, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Return});
        });
        EXPECT_EQ(menu.ChooseAt(QPoint(100, 100), nullptr), 1);
    }
    {
        MenuScript script([&](CBackBufferWnd& popup, COwnerDrawMenu&) { Keys(popup, {Qt::Key_Escape}); });
        // A dismissed tool popup answers -33800, not the -1 of ChooseAtCursor, so a caller has to
        // test for a negative number and not for -1.
        EXPECT_EQ(menu.ChooseAt(QPoint(100, 100), nullptr), -33800);
    }
}

}  // namespace
