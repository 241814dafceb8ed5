// The report editor's window: its grid's geometry and picture, and what a
// press on the header, a row button, a row label or a cell does.

#include "ReportEditorSupport.h"

#include "widgets/MacButton.h"
#include "platform/WidgetTrackSource.h"
#include "ids/StringIds.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "platform/Resources.h"
#include "support/InterfaceScope.h"
#include "platform/Font.h"
#include "reports/ReportCells.h"
#include "reports/ReportEditFrame.h"
#include "reports/ReportFrameClient.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>

namespace {

using J = ReportCellJustification;
using C = ReportColumnCode;

TEST_F(ReportEditorTest, GridGeometryFollowsTheWidthsAndTheCellFont)
{
    const int rowHeight = m_view->GetRowHeight();
    EXPECT_GT(rowHeight, 1);
    EXPECT_EQ(m_view->CellRect(0, 0).left, 100);
    EXPECT_EQ(m_view->CellRect(0, 0).top, 16);
    EXPECT_EQ(m_view->CellRect(2, 1).left, 180);
    EXPECT_EQ(m_view->CellRect(2, 1).top, 16 + 2 * rowHeight);
    EXPECT_EQ(m_view->GetScrollSize().cx, 100 + 6 * 80);
    EXPECT_EQ(m_view->GetScrollSize().cy, 16 + 6 * rowHeight);
    // The cell font is the report's, scaled by 72/96.
    m_report->m_font.lfHeight = -40;
    m_view->OnInitialUpdate();
    EXPECT_GT(m_view->GetRowHeight(), rowHeight);
}

// Capitals with accents show whole at the report's default font, in the
// grid and in the cell being edited: as many pixel rows of "ÉÉÉÉ" show in
// the cell as the same text drawn with room to spare.
TEST_F(ReportEditorTest, AccentsOnCapitalsAreNotCutOff)
{
    // The pixel rows of the rectangle with any ink.
    auto inkRows = [](const QImage& image, const QRect& r) {
        int rows = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            bool ink = false;
            for (int x = r.left(); x <= r.right() && !ink; ++x)
                ink = qGray(image.pixel(x, y)) < 0xF0;
            rows += ink;
        }
        return rows;
    };
    const char* accented = "\xc9\xc9\xc9\xc9";   // ÉÉÉÉ
    // The text in the cells' font with room around it.
    QImage free(120, 80, QImage::Format_RGB32);
    free.fill(Qt::white);
    {
        CDC dc(free);
        const LOGFONTA lf = ReportCells::CellLogFont(m_report->m_font);
        CFont font;
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        dc.TextOut(20, 30, accented, 4);
    }
    const int whole = inkRows(free, free.rect());
    ASSERT_GT(whole, 0);

    Row(0).m_cells[0] = accented;
    const QImage& picture = Picture();
    const RECT cell = m_view->CellRect(0, 0);
    // Above the row's dotted line.
    EXPECT_EQ(inkRows(picture, QRect(QPoint(cell.left + 2, cell.top), QPoint(cell.right - 3, cell.bottom - 2))), whole);

    // The edit control, in its own font.
    m_view->m_editRow = 0;
    m_view->m_editColumn = 0;
    m_view->StartCellEdit();
    auto* edit = m_view->findChild<QLineEdit*>(QStringLiteral("cellEdit"));
    ASSERT_NE(edit, nullptr);
    edit->deselect();
    QImage freeEdit(120, 80, QImage::Format_RGB32);
    freeEdit.fill(Qt::white);
    {
        QPainter painter(&freeEdit);
        painter.setFont(edit->font());
        painter.setPen(Qt::black);
        painter.drawText(20, 40, edit->text());
    }
    const QImage shown = edit->grab().toImage();
    EXPECT_EQ(inkRows(shown, shown.rect()), inkRows(freeEdit, freeEdit.rect()));
    m_view->EndCellEdit();
}

// A cell holds the interface's code page: characters it holds are kept as
// typed, Western or Japanese; a key whose character it cannot hold is not
// taken, and the status bar says which, so the spreadsheet never gets a '?'
// in their place.
TEST_F(ReportEditorTest, ACellKeepsWhatTheCodePageHoldsAndSaysWhatItCannot)
{
    class StatusTips : public QObject {
    public:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::StatusTip)
                tips.push_back(static_cast<QStatusTipEvent*>(event)->tip());
            return false;
        }
        std::vector<QString> tips;
    } status;
    m_view->installEventFilter(&status);
    const struct {
        UiLanguage language;
        int codePage;
        const char* keys;   // one character a key
        const char* kept;
        const char* notHeld;
    } cases[] = {
        {UiLanguage::English, CodePage::Western, "\u5BDD\u5BA4 B\u00E9d", " B\u00E9d", "\u5BDD\u5BA4"},
        {UiLanguage::Japanese, CodePage::Japanese, "\u5BDD\u5BA4 Bed", "\u5BDD\u5BA4 Bed", ""},
        {UiLanguage::Japanese, CodePage::Japanese, "\u5BDD\u00E9", "\u5BDD", "\u00E9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const InterfaceScope scope(c.language, c.codePage);
        status.tips.clear();
        Row(0).m_cells[0].clear();
        m_view->m_editRow = 0;
        m_view->m_editColumn = 0;
        m_view->StartCellEdit();
        auto* edit = m_view->findChild<QLineEdit*>(QStringLiteral("cellEdit"));
        ASSERT_NE(edit, nullptr);
        const QString keys = QString::fromUtf8(c.keys);
        for (const QChar key : keys) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
            QCoreApplication::sendEvent(edit, &press);
        }
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.kept));
        EXPECT_EQ(CodePage::ToQString(Row(0).m_cells[0]), QString::fromUtf8(c.kept));
        std::vector<QString> expected;
        for (const QChar character : QString::fromUtf8(c.notHeld))
            expected.push_back(LoadQString(kReportCellCharactersNotHeld).arg(character));
        EXPECT_EQ(status.tips, expected);
        m_view->EndCellEdit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ReportEditorTest, PaintsHeadersRowSelectionAndResultCells)
{
    MakeCriteria(0, {C::Undefined, C::Undefined, C::Undefined, C::Undefined, C::Undefined, C::Results});
    MakeFunction(1, ReportFunction::Count);
    Row(1).m_cells[5] = "WWWWWWWW";   // a result cell shows no text
    Row(2).m_cells[0] = "WWWWWWWW";
    const POINT result = CellPoint(1, 5);
    {
        const QImage& image = Picture();
        // The corner and the header are raised buttons: light at the top left.
        EXPECT_EQ(image.pixel(140, 8), Sys(COLOR_BTNFACE));
        EXPECT_NE(image.pixel(101, 0), Sys(COLOR_BTNSHADOW));
        // A text row's label is the window colour while it is not selected.
        EXPECT_EQ(image.pixel(RowLabelPoint(2).x, RowLabelPoint(2).y), Sys(COLOR_WINDOW));
        // The result cell: the grid's dots, and nothing as dark as text.
        int dots = 0;
        int dark = 0;
        for (int x = result.x - 20; x < result.x + 20; ++x) {
            const QRgb p = image.pixel(x, result.y);
            dots += p == qRgb(0x80, 0x80, 0x80);
            dark += qGray(p) < 0x60;
        }
        EXPECT_GT(dots, 10);
        EXPECT_EQ(dark, 0);
        // A text cell shows its text.
        int ink = 0;
        const RECT text = m_view->CellRect(2, 0);
        for (int y = text.top; y < text.bottom; ++y)
            for (int x = text.left; x < text.right; ++x)
                ink += qGray(image.pixel(x, y)) < 0x60;
        EXPECT_GT(ink, 10);
    }
    // Selecting row 2 by its label highlights it; selecting column 0 presses its header.
    Tap(RowLabelPoint(2));
    EXPECT_EQ(Picture().pixel(RowLabelPoint(2).x, RowLabelPoint(2).y), Sys(COLOR_HIGHLIGHT));
    Tap(HeaderPoint(0));
    EXPECT_EQ(Picture().pixel(101, 0), Sys(COLOR_BTNSHADOW));
    // Only the selected column shows selected: column 1's cells keep the window colour.
    const QImage& image = Picture();
    EXPECT_EQ(image.pixel(CellPoint(3, 0).x, CellPoint(3, 0).y), Sys(COLOR_HIGHLIGHT));
    EXPECT_EQ(image.pixel(CellPoint(3, 1).x, CellPoint(3, 1).y), Sys(COLOR_WINDOW));
}

// How far a cell's text may flow over its neighbours.
TEST(ReportCellSpan, TextFlowsIntoEmptyNeighboursOnly)
{
    CVQReport report;
    const auto edges = ReportCells::ColumnEdges(report, 0);   // 0, 80, 160, ... 480
    CVQReportRow criteria;
    criteria.m_kind = ReportRowKind::Criteria;
    criteria.m_columnCodes = {C::Undefined, C::Undefined, C::Undefined, C::Undefined, C::Results, C::Undefined};
    struct Case {
        J justification;
        int column;
        std::array<const char*, 6> cells;
        bool function;   // the row is a function row under the criteria row
        int left, right;
    } cases[] = {
        {J::Left, 0, {"x", "", "", "", "", ""}, false, 0, 480},
        {J::Left, 0, {"x", "", "y", "", "", ""}, false, 0, 160},     // stops at a non-empty cell
        {J::Left, 0, {"x", "", "", "", "", ""}, true, 0, 320},       // and at a result cell
        {J::Right, 2, {"", "", "x", "", "", ""}, false, 0, 240},
        {J::Centered, 2, {"", "y", "x", "", "", ""}, false, 160, 480},
        {J::Centered, 5, {"", "", "", "", "", "x"}, true, 400, 480},
        {J::Left, 4, {"", "", "", "", "x", ""}, true, 320, 400},     // a result cell keeps its own
    };
    for (const Case& c : cases) {
        CVQReportRow row;
        row.m_kind = c.function ? ReportRowKind::Function : ReportRowKind::Text;
        for (int i = 0; i < 6; ++i)
            row.m_cells[size_t(i)] = c.cells[size_t(i)];
        row.m_justifications[size_t(c.column)] = c.justification;
        int left = 0;
        int right = 0;
        ReportCells::TextSpan(row, &criteria, edges, c.column, left, right);
        EXPECT_EQ(left, c.left) << int(c.justification) << " column " << c.column;
        EXPECT_EQ(right, c.right) << int(c.justification) << " column " << c.column;
    }
}

TEST_F(ReportEditorTest, DraggingABoundaryResizesHidesAndReopensAColumn)
{
    struct Case {
        int column;          // whose right boundary is pressed
        int releaseX;
        std::array<int, 6> widths;
    } cases[] = {
        {0, 179 + 30, {110, 80, 80, 80, 80, 80}},
        {1, 209 + 60, {110, 60, 80, 80, 80, 80}},
        // Left of the column's left edge: the width stops at 0.
        {1, 100, {110, 0, 80, 80, 80, 80}},
        // The same boundary again now belongs to the hidden column, which reopens.
        {1, 209 + 50, {110, 50, 80, 80, 80, 80}},
    };
    for (const Case& c : cases) {
        m_doc.SetModifiedFlag(false);
        const auto edges = ReportCells::ColumnEdges(*m_report, 100);
        const int boundary = edges[size_t(c.column + 1)] - 1;
        Click(POINT{boundary, 8}, {TrackEvent::Move((boundary + c.releaseX) / 2, 8),
                                   TrackEvent::Release(MK_LBUTTON, c.releaseX, 8)});
        EXPECT_EQ(m_report->m_columnWidths, c.widths) << "release at " << c.releaseX;
        EXPECT_TRUE(m_doc.IsModified());
    }
    EXPECT_EQ(m_view->GetScrollSize().cx, 100 + 110 + 50 + 4 * 80);
}

TEST_F(ReportEditorTest, ResizingThatLosesTheMouseChangesNothing)
{
    Click(POINT{179, 8}, {TrackEvent::Move(250, 8), TrackEvent::Lost()});
    EXPECT_EQ(m_report->m_columnWidths[0], 80);
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(ReportEditorTest, HeaderClicksSelectColumnsWithShiftExtending)
{
    struct Step {
        int column;
        bool shift;
        int dragTo;   // -1: no move
        int first, last;
    } steps[] = {
        {3, true, -1, 3, 3},    // Shift without a previous selection: that column alone
        {1, false, -1, 1, 1},
        {4, true, -1, 1, 4},    // after the previous first column: from it
        {0, true, -1, 0, 4},    // before it: up to the previous last column
        {2, false, 5, 2, 5},    // dragging over the headers
        {4, false, 1, 1, 4},
    };
    for (const Step& s : steps) {
        const POINT at = HeaderPoint(s.column);
        const UINT keys = s.shift ? MK_SHIFT : 0;
        std::vector<TrackEvent> loop;
        POINT end = at;
        if (s.dragTo >= 0) {
            end = HeaderPoint(s.dragTo);
            loop.push_back(TrackEvent::Move(end.x, end.y, MK_LBUTTON | keys));
        }
        loop.push_back(TrackEvent::Release(MK_LBUTTON, end.x, end.y, keys));
        Click(at, loop, keys);
        EXPECT_EQ(m_view->m_firstColumn, s.first) << "column " << s.column;
        EXPECT_EQ(m_view->m_lastColumn, s.last) << "column " << s.column;
        EXPECT_EQ(m_view->m_firstRow, -1);
    }
}

TEST_F(ReportEditorTest, RowLabelsSelectRowsClampedToTheReport)
{
    Click(RowLabelPoint(1), {TrackEvent::Move(50, 5000), TrackEvent::Release(MK_LBUTTON, 50, 5000)});
    EXPECT_EQ(m_view->m_firstRow, 1);
    EXPECT_EQ(m_view->m_lastRow, 5);
    Click(RowLabelPoint(3), {TrackEvent::Move(50, 2), TrackEvent::Release(MK_LBUTTON, 50, 2)});
    EXPECT_EQ(m_view->m_firstRow, 0);
    EXPECT_EQ(m_view->m_lastRow, 3);
    // Shift anchors at the previous first row; so does a Shift press on a row button.
    Tap(RowLabelPoint(2));
    Tap(RowButtonPoint(4), MK_SHIFT);
    EXPECT_EQ(m_view->m_firstRow, 2);
    EXPECT_EQ(m_view->m_lastRow, 4);
    EXPECT_TRUE(m_menus.empty());
}

TEST_F(ReportEditorTest, RowButtonMenuSetsTheRowStyle)
{
    Row(0).m_cells = {"a", "b", "c", "d", "e", "f"};
    Row(0).m_justifications[2] = J::Right;
    m_choices = {4466};
    Tap(RowButtonPoint(0));
    ASSERT_EQ(m_menus.size(), 1u);
    ASSERT_EQ(m_menus[0].size(), 15u);
    EXPECT_TRUE(m_menus[0][0].checked);                        // a text row
    EXPECT_EQ(m_menus[0][10].text, QStringLiteral("Total (Name)"));
    EXPECT_EQ(Row(0).m_kind, ReportRowKind::Criteria);
    EXPECT_EQ(Row(0).m_columnCodes, (std::array<C, 6>{C::Undefined, C::Undefined, C::Undefined, C::Undefined,
                                                       C::Undefined, C::Results}));
    EXPECT_EQ(Row(0).m_cells, (std::array<CString, 6>{}));
    EXPECT_EQ(Row(0).m_justifications[2], J::Left);
    EXPECT_TRUE(m_doc.IsModified());

    // Back to a text row: six empty cells.
    m_choices = {4465};
    Tap(RowButtonPoint(0));
    EXPECT_TRUE(m_menus[1][1].checked);
    EXPECT_EQ(Row(0).m_kind, ReportRowKind::Text);
    EXPECT_EQ(Row(0).m_cells, (std::array<CString, 6>{}));

    // Released outside the button: no menu.
    Click(RowButtonPoint(0), {TrackEvent::Release(MK_LBUTTON, 300, 200)});
    EXPECT_EQ(m_menus.size(), 2u);
    // The same style again is no change.
    m_doc.SetModifiedFlag(false);
    m_choices = {4465};
    Tap(RowButtonPoint(0));
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(ReportEditorTest, FxNameFillsTheFunctionRowsBelowUpToTheNextCriteriaRow)
{
    MakeCriteria(0, {C::Undefined, C::Undefined, C::Undefined, C::Undefined, C::Undefined, C::Results});
    MakeFunction(1, ReportFunction::Count);
    MakeFunction(2, ReportFunction::Area);
    MakeCriteria(3, {C::Undefined, C::Undefined, C::Undefined, C::Undefined, C::Undefined, C::Results});
    MakeFunction(4, ReportFunction::Width);
    m_choices = {4572};
    Tap(CellPoint(0, 2));
    ASSERT_EQ(m_menus.size(), 1u);
    EXPECT_TRUE(m_menus[0][0].checked);   // Undefined
    EXPECT_EQ(Row(0).m_columnCodes[2], C::FxName);
    EXPECT_EQ(Row(1).m_cells[2], "COUNT");
    EXPECT_EQ(Row(2).m_cells[2], "AREA");
    EXPECT_EQ(Row(4).m_cells[2], "");
    EXPECT_TRUE(m_doc.IsModified());
    // A function row made below a Fx Name column gets its label there.
    m_choices = {4467 + 5};   // Width
    Tap(RowButtonPoint(2));
    EXPECT_EQ(Row(2).m_cells[2], "WIDTH");
}

TEST_F(ReportEditorTest, AResultCellIsSelectedButNotEdited)
{
    MakeCriteria(0, {C::Undefined, C::Undefined, C::Undefined, C::Undefined, C::Undefined, C::Results});
    MakeFunction(1, ReportFunction::Count);
    Row(1).m_cells[4] = "door";
    Tap(CellPoint(1, 5));
    EXPECT_FALSE(m_view->IsEditing());
    EXPECT_EQ(m_view->m_editRow, 1);
    EXPECT_EQ(m_view->m_editColumn, 5);
    Tap(CellPoint(1, 4));
    ASSERT_TRUE(m_view->IsEditing());
    EXPECT_EQ(m_view->GetEditControl()->text(), QStringLiteral("door"));
    EXPECT_EQ(m_view->m_firstRow, -1);
}

TEST_F(ReportEditorTest, DraggingOverCellsSelectsABlockAndOpensNoEditor)
{
    const POINT to = CellPoint(3, 2);
    Click(CellPoint(1, 0), {TrackEvent::Move(to.x, to.y), TrackEvent::Release(MK_LBUTTON, to.x, to.y)});
    EXPECT_FALSE(m_view->IsEditing());
    EXPECT_EQ(m_view->m_firstRow, 1);
    EXPECT_EQ(m_view->m_lastRow, 3);
    EXPECT_EQ(m_view->m_firstColumn, 0);
    EXPECT_EQ(m_view->m_lastColumn, 2);
    // Shift extends from the previous first row and column.
    Tap(CellPoint(4, 3), MK_SHIFT);
    EXPECT_EQ(m_view->m_lastRow, 4);
    EXPECT_EQ(m_view->m_lastColumn, 3);
    EXPECT_EQ(m_view->m_firstRow, 1);
}

TEST_F(ReportEditorTest, HintsRetitleCloseAndFindTheReportAgain)
{
    m_report->m_name = "Windows";
    m_view->OnUpdate(nullptr, kHintReportRenamed, nullptr);
    EXPECT_EQ(m_title, QStringLiteral("Windows"));

    // Undo rebuilds the reports: the window follows its report by id.
    const int id = m_report->m_uniqueId;
    m_view->OnUpdate(nullptr, kHintBeforeRestore, nullptr);
    auto* rebuilt = new CVQReport(true);
    rebuilt->m_uniqueId = id;
    m_doc.AppendReport(rebuilt);
    m_doc.RemoveReport(0);
    m_view->OnUpdate(nullptr, kHintAfterRestore, nullptr);
    EXPECT_EQ(m_view->GetReport(), rebuilt);
    EXPECT_EQ(m_closed, 0);

    // Removing the report closes the window.
    m_doc.RemoveReport(0);
    EXPECT_EQ(m_closed, 1);
    EXPECT_EQ(m_view->GetReport(), nullptr);
}

TEST_F(ReportEditorTest, AReportGoneAfterUndoClosesTheWindow)
{
    m_view->OnUpdate(nullptr, kHintBeforeRestore, nullptr);
    m_doc.RemoveReport(0);
    m_view->OnUpdate(nullptr, kHintAfterRestore, nullptr);
    EXPECT_EQ(m_closed, 1);
}

// The window's loops run a nested event loop: what is posted meanwhile (a
// timer, work of another window, quitting) is delivered, not thrown away.
TEST(ReportEditorLoops, PostedWorkRunsWhileAButtonIsHeld)
{
    CSolvaneDoc doc;
    doc.SetCurrentReport(doc.AddReport("Doors"));
    CReportEditView view(&doc);
    view.setGeometry(100, 100, 600, 300);
    view.show();
    view.activateWindow();
    QApplication::setActiveWindow(&view);
    view.setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    view.OnInitialUpdate();

    bool posted = false;
    const QPoint header(140, 8);
    // The press starts a column selection; while it runs, posted work arrives
    // first, then the release that ends it.
    QTimer::singleShot(0, qApp, [&] {
        QTimer::singleShot(0, qApp, [&] {
            posted = true;
            QTimer::singleShot(0, qApp, [&] { QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, header); });
        });
    });
    view.OnLButtonDown(POINT{140, 8}, MK_LBUTTON);
    EXPECT_TRUE(posted);
    EXPECT_EQ(view.m_firstColumn, 0);
    EXPECT_EQ(view.m_lastColumn, 0);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST(ReportEditFrame, LaysOutTheViewBarsAndButton)
{
    CSolvaneDoc doc;
    doc.SetCurrentReport(doc.AddReport("Doors"));
    CReportEditFrame frame(&doc);
    CReportFrameClient* client = frame.GetClient();
    const int cx = GetSystemMetrics(SM_CXVSCROLL);
    const int cy = GetSystemMetrics(SM_CYHSCROLL);
    client->resize(400, 200);
    client->LayoutControls();
    const int r = 400 - cx + 1;
    const int b = 200 - cy + 1;
    EXPECT_EQ(frame.GetView()->geometry(), QRect(0, 0, r, b));
    EXPECT_EQ(client->VerticalBar()->geometry(), QRect(r - 2, 0, cx + 1, b - 1));
    EXPECT_EQ(client->HorizontalBar()->geometry(), QRect(100, b - 2, r - 1 - 100, cy + 1));
    ASSERT_EQ(client->Buttons().size(), 1u);
    EXPECT_EQ(client->Buttons()[0]->geometry(), QRect(0, b - 2, 100, cy + 1));
    // Narrower than four scroll-bar widths: only the view.
    client->resize(4 * cx - 1, 150);
    client->LayoutControls();
    EXPECT_EQ(frame.GetView()->geometry(), QRect(0, 0, 4 * cx - 1, 150));
}

}  // namespace
