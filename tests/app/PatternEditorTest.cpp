// The pattern editor: its pixel operations, its tools on the grid, its
// undo that toggles, and the drawing's pattern commands around it.

#include "AppTestSupport.h"

#include "widgets/DialogText.h"
#include "app/EditPatternDlg.h"
#include "app/MainFrame.h"
#include "app/PatternEdit.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "platform/ModalDialog.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;

// An 8 x 8 monochrome pattern with a black left column.
QImage LeftColumn()
{
    // A monochrome image takes a palette index in setPixel, not a colour, and index 0 is black
    // here. The rest of the pattern stays white as MakePattern made it.
    QImage p = MakePattern(8, true);
    for (int y = 0; y < 8; ++y)
        p.setPixel(0, y, 0u);
    return p;
}

// The alpha bits are set before comparing, so pixels stored without alpha still match. The colour
// passed in must be opaque for the same reason.
int CountOf(const QImage& p, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            n += (p.pixel(x, y) | kBlack) == colour;
    return n;
}

TEST(PatternOperations, ResizeRepeatsOrEnlarges)
{
    // Repeating puts the black column at x 0 and x 8, over 16 rows each: 2 * 16 = 32.
    const QImage tiled = ResizePattern(LeftColumn(), 16, false);
    EXPECT_TRUE(IsMonochromePattern(tiled));
    EXPECT_EQ(CountOf(tiled, kBlack), 32);   // two columns of 16
    EXPECT_EQ(tiled.pixel(8, 5), kBlack);

    // Enlarging gives a colour pattern. Its one column is stretched instead of repeated, so x 8,
    // which comes from the white middle, is white.
    const QImage scaled = ResizePattern(LeftColumn(), 16, true);
    EXPECT_FALSE(IsMonochromePattern(scaled));
    EXPECT_EQ(scaled.width(), 16);
    EXPECT_EQ(scaled.pixel(0, 5) | kBlack, kBlack);
    EXPECT_EQ(scaled.pixel(8, 5) | kBlack, kWhite);
}

TEST(PatternOperations, WholePatternChanges)
{
    // op is a plain function pointer, so the lambdas in the table must not capture anything.
    struct Case {
        const char* what;
        QImage (*op)(const QImage&);
        QPoint black;
    };
    // Each point is one the operation must turn or keep black. A shift wraps round: by -1, column
    // 0 comes out at column 7. The 3 rows down in that case change nothing, as the column is the
    // same in each row.
    const Case cases[] = {
        {"invert", InvertPattern, QPoint(3, 3)},
        {"flip left to right", [](const QImage& p) { return FlipPattern(p, true); }, QPoint(7, 2)},
        {"flip top to bottom", [](const QImage& p) { return FlipPattern(p, false); }, QPoint(0, 2)},
        {"shift right by two", [](const QImage& p) { return ShiftPattern(p, 2, 0); }, QPoint(2, 4)},
        {"shift left by one", [](const QImage& p) { return ShiftPattern(p, -1, 3); }, QPoint(7, 4)},
    };
    for (const Case& c : cases) {
        const QImage out = c.op(LeftColumn());
        EXPECT_TRUE(IsMonochromePattern(out)) << c.what;
        EXPECT_EQ(out.pixel(c.black), kBlack) << c.what;
    }
    EXPECT_EQ(CountOf(ClearPattern(LeftColumn()), kWhite), 64);
    // Because pixels wrap round and none are lost, the opposite shift restores the exact image.
    EXPECT_EQ(ShiftPattern(ShiftPattern(LeftColumn(), 3, 5), -3, -5), LeftColumn());
}

TEST(PatternOperations, ColourPromotesAndBlackAndWhiteReturns)
{
    QImage p = LeftColumn();
    // Promotion answers true only if the colour does not fit a monochrome pattern, and then
    // converts p in place without drawing anything.
    EXPECT_FALSE(PromotePattern(p, kBlack));
    EXPECT_FALSE(PromotePattern(p, kWhite));
    EXPECT_TRUE(PromotePattern(p, kRed));
    EXPECT_FALSE(IsMonochromePattern(p));
    p.setPixel(4, 4, qRgb(20, 20, 20));
    const QImage bw = PatternToBlackAndWhite(p);
    EXPECT_TRUE(IsMonochromePattern(bw));
    // The eight pixels of the column and the dark grey one at (4, 4), which turns black: 8 + 1 =
    // 9.
    EXPECT_EQ(CountOf(bw, kBlack), 9);
}

TEST(PatternOperations, FloodFillAndStamp)
{
    QImage p = LeftColumn();
    // The fill promotes the pattern itself before using red. It stops at the black column, so 64 -
    // 8 = 56 pixels change.
    FloodFillPattern(p, 4, 4, kRed);
    EXPECT_EQ(CountOf(p, kRed), 56);
    EXPECT_EQ(CountOf(p, kBlack), 8);

    QImage white = MakePattern(16, true);
    StampPattern(white, LeftColumn(), kRed);
    EXPECT_EQ(CountOf(white, kRed), 32);    // the stamp's black in the colour, repeated
    EXPECT_EQ(CountOf(white, kWhite), 224);  // the rest as it was
}

TEST(PatternOperations, DrawingBitmapsRoundTrip)
{
    const QImage mono = LeftColumn();
    const Dib dib = PatternToDib(mono);
    EXPECT_EQ(dib.BitCount(), 1);
    EXPECT_EQ(PatternFromDib(dib), mono);
    QImage colour = MakePattern(16, false);
    colour.setPixel(3, 9, kRed);
    // The left column looks the same upside down, so this pixel is what checks the row order: with
    // rows reversed, row 9 would come back as row 6.
    EXPECT_EQ(PatternFromDib(PatternToDib(colour)).pixel(3, 9), kRed);
    EXPECT_TRUE(PatternFromDib(Dib::Create(8, 12, 1)).isNull());   // not square
}

class PatternDialog : public ::testing::Test {
protected:
    QPoint Cell(int x, int y) const
    {
        // Cells are one pixel apart for the grid line, and the 2 added lands inside the cell. With
        // cells of 15 the pitch is 16, and cell (2, 1) gives (34, 18).
        const int pitch = m_dialog.GetEditor()->CellSize() + 1;
        return QPoint(x * pitch + 2, y * pitch + 2);
    }
    CEditPatternDlg m_dialog{MakePattern(8, true), nullptr};
};

TEST_F(PatternDialog, PencilStrokesAndTheirConstraint)
{
    CEditPatternWnd* grid = m_dialog.GetEditor();
    grid->Press(Cell(1, 1), Qt::ShiftModifier);
    grid->Move(Cell(2, 1), Qt::ShiftModifier);   // first move across: the row is held
    // With the row held at 1, a pointer over (3, 4) paints (3, 1) instead.
    grid->Move(Cell(3, 4), Qt::ShiftModifier);
    grid->Release();
    const QImage& p = m_dialog.GetPattern();
    EXPECT_EQ(p.pixel(3, 1), kBlack);
    EXPECT_EQ(p.pixel(3, 4), kWhite);

    // A stroke that starts on the current colour paints white.
    grid->Press(Cell(1, 1), {});
    // The press settles the colour for the whole stroke: (1, 1) is black from the first stroke, so
    // this one paints white, and (2, 1) is cleared as well. (3, 1) is not touched and stays black.
    grid->Move(Cell(2, 1), {});
    grid->Release();
    EXPECT_EQ(m_dialog.GetPattern().pixel(1, 1), kWhite);
    EXPECT_EQ(m_dialog.GetPattern().pixel(2, 1), kWhite);
    EXPECT_EQ(m_dialog.GetPattern().pixel(3, 1), kBlack);
}

TEST_F(PatternDialog, RedMakesItColourAndBlackAndWhiteTurnsItBack)
{
    EXPECT_FALSE(m_dialog.m_pBlackAndWhite->isEnabled());
    m_dialog.SetCurrentColour(kRed);
    // A single red pixel is enough to turn the pattern into a colour one, which is what enables
    // the button.
    m_dialog.GetEditor()->Press(Cell(2, 2), {});
    m_dialog.GetEditor()->Release();
    EXPECT_FALSE(IsMonochromePattern(m_dialog.GetPattern()));
    EXPECT_TRUE(m_dialog.m_pBlackAndWhite->isEnabled());
    m_dialog.OnBlackAndWhite();
    EXPECT_TRUE(IsMonochromePattern(m_dialog.GetPattern()));
    // Red cannot be kept in a monochrome pattern, so the current colour falls back to black.
    EXPECT_EQ(m_dialog.GetCurrentColour(), kBlack);
    EXPECT_FALSE(m_dialog.m_pBlackAndWhite->isEnabled());
}

TEST_F(PatternDialog, UndoTogglesAndRevertReturns)
{
    const QImage start = m_dialog.GetPattern();
    EXPECT_FALSE(m_dialog.m_pUndo->isEnabled());
    m_dialog.OnInvert();
    const QImage inverted = m_dialog.GetPattern();
    // Undo exchanges the pattern with the one before, so a second undo brings the inversion back
    // instead of going further.
    m_dialog.OnUndo();
    EXPECT_EQ(m_dialog.GetPattern(), start);
    m_dialog.OnUndo();
    EXPECT_EQ(m_dialog.GetPattern(), inverted);
    m_dialog.OnResize(16);
    EXPECT_TRUE(m_dialog.m_pSize[1]->isChecked());
    // Revert goes back to the pattern the dialog was opened with, its size of 8 included, and
    // leaves nothing to undo.
    m_dialog.OnRevert();
    EXPECT_EQ(m_dialog.GetPattern(), start);
    EXPECT_TRUE(m_dialog.m_pSize[0]->isChecked());
    EXPECT_FALSE(m_dialog.m_pUndo->isEnabled());
}

TEST_F(PatternDialog, FloodFillIsOnePressAndTheHandShiftsRound)
{
    m_dialog.Working() = LeftColumn();
    // Working() changes the pattern behind the dialog's back, so the dialog has to be told to read
    // it again.
    m_dialog.RefreshFromPattern();
    m_dialog.SetTool(CEditPatternWnd::kFloodFill);
    m_dialog.SetCurrentColour(kRed);
    m_dialog.GetEditor()->Press(Cell(5, 5), {});
    m_dialog.GetEditor()->Move(Cell(0, 0), {});   // no drag after a fill
    m_dialog.GetEditor()->Release();
    EXPECT_EQ(CountOf(m_dialog.GetPattern(), kRed), 56);

    m_dialog.Working() = LeftColumn();
    m_dialog.SetTool(CEditPatternWnd::kHand);
    m_dialog.GetEditor()->Press(Cell(2, 2), {});
    // Three cells to the right carries the black column from x 0 to x 3; going back to the
    // starting cell undoes it exactly.
    m_dialog.GetEditor()->Move(Cell(5, 2), {});
    EXPECT_EQ(m_dialog.GetPattern().pixel(3, 0), kBlack);
    m_dialog.GetEditor()->Move(Cell(2, 2), {});
    EXPECT_EQ(m_dialog.GetPattern(), LeftColumn());
    m_dialog.GetEditor()->Release();
}

TEST_F(PatternDialog, AltPicksAColour)
{
    m_dialog.Working() = LeftColumn();
    // Red is set first so that picking black, or not picking it, can be told apart.
    m_dialog.SetCurrentColour(kRed);
    m_dialog.SetTool(CEditPatternWnd::kFinger);
    m_dialog.GetEditor()->Press(Cell(0, 3), Qt::AltModifier);
    EXPECT_EQ(m_dialog.GetCurrentColour(), kRed);   // the finger only carries it
    EXPECT_EQ(m_dialog.GetEditor()->GetCarriedColour(), kBlack);
    m_dialog.SetTool(CEditPatternWnd::kPencil);
    m_dialog.GetEditor()->Press(Cell(0, 3), Qt::AltModifier);
    EXPECT_EQ(m_dialog.GetCurrentColour(), kBlack);
}

TEST(PatternCommands, NewPatternAddsOnOkOnly)
{
    ScopedProfile profile;
    MessageRecorder messages;
    auto app = StartApp();
    ASSERT_TRUE(app);
    CSolvaneDoc* doc = app->NewDrawing();
    ASSERT_NE(doc, nullptr);
    const int patterns = doc->Tables().m_patternCount;
    const size_t items = doc->Tables().m_packedItems.size();
    // The runner stands in for showing the dialog, and its return value is the user's answer. The
    // earlier runner is kept to be put back at the end.
    ModalDialogRunner previous = SetModalDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    app->GetRouter().Execute(kCmdNewPattern);
    EXPECT_EQ(doc->Tables().m_patternCount, patterns);
    EXPECT_EQ(doc->Tables().m_packedItems.size(), items);

    SetModalDialogRunner([](QDialog& d) {
        // The cast holds only because the command run below opens this dialog and no other.
        // Inverting the white pattern makes it black, which is checked at (3, 3) in the stored
        // copy.
        auto& dialog = static_cast<CEditPatternDlg&>(d);
        dialog.OnInvert();
        return int(QDialog::Accepted);
    });
    // Cleared first, so that the flag checked below can only come from the command.
    doc->SetModifiedFlag(false);
    app->GetRouter().Execute(kCmdNewPattern);
    EXPECT_EQ(doc->Tables().m_patternCount, patterns + 1);
    ASSERT_EQ(doc->Tables().m_packedItems.size(), items + 1);
    EXPECT_TRUE(doc->IsModified());
    Dib dib;
    // The count from before the command is the index of the pattern just added.
    ASSERT_TRUE(doc->Tables().m_patterns[size_t(patterns)].Unpack(dib));
    EXPECT_EQ(PatternFromDib(dib).pixel(3, 3), kBlack);

    app->GetRouter().Execute(kCmdEditPatterns + 2);   // the second item is not to be changed
    EXPECT_TRUE(messages.Shown(kMsgMayNotModifyFill));
    SetModalDialogRunner(previous);
}

}  // namespace
