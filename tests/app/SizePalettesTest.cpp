// The accessory, alignment, Resize and Show Size palettes: their buttons
// and states from the command route, the Resize palette's collapsed layout,
// fields and Enter key over a real drawing view, the size read-out that the
// Show Size palette takes at each wait of a scripted drag (moves, handle
// drags, a drawing tool), the A/B markers of polygon vertex drags while it
// is shown, and the main window's palette commands.

#include "AppTestSupport.h"
#include "tools/ToolTestSupport.h"
#include "view/CommandTestSupport.h"

#include "app/AccPalette.h"
#include "app/AlignPalette.h"
#include "app/CustomMiniDockFrameWnd.h"
#include "app/MainFrame.h"
#include "app/ResizePalette.h"
#include "app/ShowSizePalette.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/VQGroupShape.h"
#include "model/VQPolygonShape.h"
#include "platform/CommandRouter.h"
#include "undo/UndoHistory.h"
#include "view/commands/ViewEditor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <set>
#include <vector>

namespace {

// Stands for the drawing view: handles the commands it is given, disables
// those it is told to and records what it runs.
class FakeView : public CCmdTarget {
public:
    void OnCommand(UINT id) { run.push_back(id); }
    void OnUpdate(CCmdUI* ui)
    {
        // Only the command equal to `pressed` is checked. The initial 0 lies outside the mapped
        // range, so no button starts out checked.
        ui->Enable(disabled.count(ui->m_nID) == 0);
        ui->SetCheck(ui->m_nID == pressed ? 1 : 0);
    }
    const CCommandMap* GetCommandMap() const override
    {
        // The map is a function-local static, built on the first call and shared by every
        // FakeView. Its one range spans the commands of both palettes, 41112 to 41161 and 41200 to
        // 41209, so a click on any button is recorded.
        static const CCommandMap map = CCommandMap()
                                           .CommandRange(41100, 41220, &FakeView::OnCommand)
                                           .UpdateRange(41100, 41220, &FakeView::OnUpdate);
        return &map;
    }
    std::vector<UINT> run;
    std::set<UINT> disabled;
    UINT pressed = 0;
};

// The route source reads m_pView at each query, not once at registration. A test can therefore go
// from no drawing to a drawing by assigning the pointer, with the palette and the router left as
// they are.
class ButtonPalettes : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetInterfaceLanguage(UiLanguage::English);
        m_router.SetActiveRouteSource([this] {
            ActiveRoute route;
            route.view = m_pView;
            return route;
        });
    }
    CCommandRouter m_router;
    FakeView m_view;
    // Null means that no drawing is active.
    CCmdTarget* m_pView = nullptr;
};

// Each palette goes through two phases: first with an empty route, where no command has a handler,
// then with the fake view answering. Layout is checked before either, because it does not depend
// on the route.
TEST_F(ButtonPalettes, EachButtonSendsItsCommandAndTakesItsStateFromTheRoute)
{
    struct Case {
        const char* what;
        // Returns a created palette that the caller owns, or null when Create fails; the test puts
        // the result straight into a unique_ptr.
        std::function<CPaletteToolBar*(const CCommandRouter&)> make;
        std::vector<UINT> commands;
        // Columns times rows equals the number of commands: 13 by 1 for the first case, 5 by 2 for
        // the second.
        int columns;
        int rows;
    } cases[] = {
        {"accessory",
         [](const CCommandRouter& r) {
             auto* p = new CAccPalette(r);
             return p->Create() ? p : nullptr;
         },
         {41112, 41150, 41151, 41152, 41153, 41154, 41155, 41156, 41157, 41158, 41159, 41160, 41161}, 13, 1},
        {"alignment",
         [](const CCommandRouter& r) {
             auto* p = new CAlignPalette(r);
             return p->Create() ? p : nullptr;
         },
         {41203, 41202, 41204, 41206, 41208, 41200, 41201, 41205, 41207, 41209}, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_pView = nullptr;
        std::unique_ptr<CPaletteToolBar> palette(c.make(m_router));
        ASSERT_NE(palette, nullptr);
        EXPECT_TRUE(palette->isHidden());
        ASSERT_EQ(palette->GetButtonCount(), int(c.commands.size()));
        EXPECT_EQ(palette->GetColumns(), c.columns);
        EXPECT_EQ(palette->GetRows(), c.rows);
        // Cells are 27 by 24 with a one-pixel border all round. The 13 by 1 palette is thus 353 by
        // 26 and the 5 by 2 palette 137 by 50.
        EXPECT_EQ(palette->sizeHint(), QSize(c.columns * 27 + 2, c.rows * 24 + 2));
        for (int i = 0; i < palette->GetButtonCount(); ++i) {
            EXPECT_EQ(palette->GetButtonCommand(i), c.commands[size_t(i)]) << i;
            // Buttons fill the grid row by row. In the five-column palette, button 7 is in column
            // 2 of row 1, so its corner is at (1 + 54, 1 + 24) = (55, 25).
            EXPECT_EQ(palette->GetButton(i)->geometry(), QRect(1 + (i % c.columns) * 27, 1 + (i / c.columns) * 24, 27, 24));
            EXPECT_FALSE(palette->GetButton(i)->toolTip().isEmpty()) << i;
            EXPECT_EQ(palette->GetButton(i)->iconSize(), QSize(20, 18));
        }

        // No drawing: every button is disabled.
        palette->UpdateButtons();
        for (int i = 0; i < palette->GetButtonCount(); ++i)
            EXPECT_FALSE(palette->GetButton(i)->isEnabled()) << i;

        m_pView = &m_view;
        // The fake view lives through both cases, so the clicks recorded for the previous palette
        // have to go before the exact comparison below.
        m_view.run.clear();
        // The first three buttons get one state each: the first is pressed, the second disabled,
        // the third enabled and not pressed.
        m_view.disabled = {c.commands[1]};
        m_view.pressed = c.commands[0];
        // The buttons have to ask again, since the view and its answers have changed since the
        // last update.
        palette->UpdateButtons();
        EXPECT_TRUE(palette->GetButton(0)->isEnabled());
        EXPECT_TRUE(palette->GetButton(0)->isChecked());
        EXPECT_FALSE(palette->GetButton(1)->isEnabled());
        EXPECT_FALSE(palette->GetButton(2)->isChecked());
        palette->GetButton(2)->click();
        // Comparing the whole vector also proves that a single click runs one command and no
        // other.
        EXPECT_EQ(m_view.run, std::vector<UINT>{c.commands[2]});
        // A click must not leave the button down by itself. The check mark comes from the route,
        // and the view still reports the first command as the pressed one.
        EXPECT_FALSE(palette->GetButton(2)->isChecked());
    }
}

// The texts are compared literally, which relies on the English setting made in SetUp. Spacing and
// line breaks count too, such as the double space in the alignment text.
TEST_F(ButtonPalettes, TheAccessoryTooltipsAreTheCommandsStrings)
{
    CAccPalette palette(m_router);
    ASSERT_TRUE(palette.Create());
    EXPECT_EQ(palette.GetButton(0)->toolTip(),
              "Use this tool to add or delete handles on the selected objects.\nHold down the Alt key to delete "
              "handles.");
    CAlignPalette align(m_router);
    ASSERT_TRUE(align.Create());
    // Index 5 is command 41200, the first button of the second row.
    EXPECT_EQ(align.GetButton(5)->toolTip(),
              "Use this tool to align  the selected objects to the left side\nof the object you click after selecting "
              "this tool.");
}

// The Resize palette over a drawing view in inches.
class ResizePaletteTest : public CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        // The flag is read at each query, so setting m_bNoView takes the drawing away from the
        // palette while m_view itself stays alive for the test's own checks.
        m_router.SetActiveRouteSource([this] {
            ActiveRoute route;
            route.view = m_bNoView ? nullptr : m_view.get();
            return route;
        });
        m_palette = std::make_unique<CResizePalette>(m_router);
        ASSERT_TRUE(m_palette->Create());
    }
    void TearDown() override
    {
        // The palette goes first, while the router and the view that its queries lead to are still
        // in place.
        m_palette.reset();
        CommandFixture::TearDown();
    }
    QWidget* Control(UINT id) { return m_palette->GetControl(id); }
    // The id must belong to an edit field: for any other control the cast gives null, and the
    // result is used without a check.
    QString Text(UINT id) { return qobject_cast<QLineEdit*>(Control(id))->text(); }
    void PressEnter(QWidget* target)
    {
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack and its effects can be checked as soon as the call returns.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &key);
    }

    CCommandRouter m_router;
    bool m_bNoView = false;
    // Declared after m_router, so that it is destroyed before the router it was built with, even
    // if TearDown had not reset it.
    std::unique_ptr<CResizePalette> m_palette;
};

TEST_F(ResizePaletteTest, ItIsCollapsedSoThePositionFieldsAreNeverShown)
{
    EXPECT_FALSE(m_palette->IsExpanded());
    for (UINT id : {CResizePalette::kPositionLabel, CResizePalette::kXLabel, CResizePalette::kYLabel,
                    kCmdResizePositionX, kCmdResizePositionY})
        EXPECT_TRUE(Control(id)->isHidden()) << id;
    // 114 dialog units down is 185 pixels; the collapse lifts the buttons 50.
    EXPECT_EQ(Control(kCmdResizeSelectPoint)->y(), 1 + 185 - 50);
    // Both buttons share one row: 1 + 185 - 50 = 136.
    EXPECT_EQ(Control(kCmdResizeApply)->y(), 1 + 185 - 50);
    EXPECT_EQ(Control(kCmdResizeApply)->x(), 1 + 66);
    // The collapse takes the same 50 pixels off the height that it takes off the buttons'
    // position: 210 becomes 160, while the width stays 116.
    EXPECT_EQ(m_palette->sizeHint(), QSize(114 + 2, 208 + 2 - 50));
    // Nothing is selected yet, so none of the six value fields has anything to show.
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(m_palette->GetField(k)->isHidden()) << k;
    EXPECT_TRUE(qobject_cast<QPushButton*>(Control(kCmdResizeApply))->isDefault());
    EXPECT_EQ(Control(kCmdResizeApply)->toolTip(), "Press this button to apply the above values.");

    // Expanding gives the 50 pixels back, which moves Apply from 136 down to 186.
    m_palette->ToggleLayout();
    EXPECT_TRUE(m_palette->IsExpanded());
    EXPECT_FALSE(Control(kCmdResizePositionX)->isHidden());
    EXPECT_EQ(Control(kCmdResizeApply)->y(), 1 + 185);
}

TEST_F(ResizePaletteTest, TheFieldsShowTheSelectedObjectsValues)
{
    auto* member = new CVQRectangle(CVQRectangle::kCornerDrawn);
    const LongRect r{Pt(100), Pt(100), Pt(172), Pt(136)};
    for (int i = 0; i < 4; ++i)
        member->SetShapePoint(i, r.GetCorner(i));
    // Extents are brought up to date from the inside out: the member's once its corners are set,
    // then the group's, since the fields are checked against the resulting size.
    member->UpdateExtents();
    auto* group = new CVQGroupShape(member);
    group->UpdateExtents();
    m_doc.AddShape(group);
    Select({group});
    // Selecting does not by itself refresh the palette in this test; the title, the fields and the
    // buttons are read after this explicit update.
    m_palette->UpdateControls();
    EXPECT_EQ(qobject_cast<QLabel*>(Control(kCmdResizeTitle))->text(), "Group:");
    // A group uses the first three of the six slots. Each label must be hidden exactly when its
    // field is, as the two are paired by index.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(m_palette->GetField(k)->isHidden(), k >= 3) << k;
        EXPECT_EQ(Control(kCmdResizeLabelFirst + UINT(k))->isHidden(), k >= 3) << k;
    }
    EXPECT_EQ(Text(kCmdResizeFieldFirst), "100");
    // Lengths are shown in inches at 72 units each: the width is 172 - 100 = 72, or 1.00", and the
    // height 136 - 100 = 36, or 0.50".
    EXPECT_EQ(Text(kCmdResizeFieldFirst + 1), "1.00\"");
    EXPECT_EQ(Text(kCmdResizeFieldFirst + 2), "0.50\"");
    EXPECT_TRUE(Control(kCmdResizeSelectPoint)->isEnabled());
    EXPECT_TRUE(Control(kCmdResizeApply)->isEnabled());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(Control(kCmdResizeAbsolute))->isChecked());

    // Rel switches the view's mode, which the fields then show.
    qobject_cast<QRadioButton*>(Control(kCmdResizeRelative))->click();
    // The click changes the mode in the view, and this update brings the new values back into the
    // fields.
    m_palette->UpdateControls();
    EXPECT_TRUE(m_view->Editor().IsRelativeMode());
    // In relative mode the field holds a change instead of a size, so an object not yet resized
    // reads 0.00" where absolute mode gave 1.00".
    EXPECT_EQ(Text(kCmdResizeFieldFirst + 1), "0.00\"");

    // Without a drawing the buttons are disabled and the switch stays.
    m_bNoView = true;
    m_palette->UpdateControls();
    EXPECT_FALSE(Control(kCmdResizeSelectPoint)->isEnabled());
    EXPECT_FALSE(Control(kCmdResizeApply)->isEnabled());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(Control(kCmdResizeRelative))->isChecked());
}

// Every label the palette shows holds its whole text, in either language,
// left of its field; the fields stay whole inside the palette.
TEST_F(ResizePaletteTest, EveryLabelShowsItsWholeTextBesideItsField)
{
    // Two kinds of shape are needed because their labels differ: the checks at the end look for
    // "Height" as well as "Length".
    CVQRectangle* rect = AddRect(100, 100, 172, 136);
    CVQLineShape* line = AddLine(10, 10, 80, 50);
    // Collects each label that was really measured. Hidden labels are skipped in the loop, so
    // without this list the test could pass having checked nothing.
    QStringList seen;
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Japanese}) {
        SetInterfaceLanguage(language);
        for (CVQShape* shape : std::initializer_list<CVQShape*>{rect, line}) {
            Select({shape});
            // The update runs twice on the same selection, so what is measured is the layout that
            // a repeated update leaves, not just the first one.
            m_palette->UpdateControls();
            m_palette->UpdateControls();
            for (int k = 0; k < 6; ++k) {
                auto* label = qobject_cast<QLabel*>(Control(kCmdResizeLabelFirst + UINT(k)));
                QWidget* field = m_palette->GetField(k);
                ASSERT_NE(label, nullptr);
                if (label->isHidden())
                    continue;
                SCOPED_TRACE(label->text().toStdString());
                seen.append(label->text());
                // The text's own width in the label's font, and the label's
                // alignment to the right of it.
                const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
                EXPECT_GE(label->contentsRect().width(), textWidth);
                // QRect::right() is the last column inside the rectangle. Strictly less than the
                // field's x therefore means that label and field share no pixel column.
                EXPECT_LT(label->geometry().right(), field->x());
                // With a palette width of 116 the last usable column is 115, so the field may end
                // there but not beyond.
                EXPECT_LE(field->geometry().right(), m_palette->sizeHint().width() - 1);
            }
        }
    }
    // The loop ends in Japanese and the language is not part of the fixture, so it is put back for
    // tests that compare English texts.
    SetInterfaceLanguage(UiLanguage::English);
    // "Height" and "Length", which the narrow column cut, are among those checked.
    EXPECT_TRUE(seen.contains("Height")) << seen.join(", ").toStdString();
    EXPECT_TRUE(seen.contains("Length")) << seen.join(", ").toStdString();
}

TEST_F(ResizePaletteTest, EnterAppliesTheFieldBeingTypedAndLeavesTheCaretThere)
{
    CVQShape* rect = AddRect(100, 100, 172, 136);
    Select({rect});
    // Keyboard focus needs a visible field in the active window. Hence the order: show and
    // activate the palette, let UpdateControls reveal the fields for the selection, and only then
    // call setFocus.
    m_palette->show();
    QApplication::setActiveWindow(m_palette.get());
    m_palette->UpdateControls();
    QLineEdit* width = m_palette->GetField(0);
    width->setFocus();
    ASSERT_TRUE(width->hasFocus());
    width->setText("2");
    PressEnter(width);
    // A number without a unit is read in inches: 2 is 144 units, so the right edge goes from 172
    // to 100 + 144 = 244 while the left edge stays.
    EXPECT_EQ(rect->GetExtents().right, Pt(244));
    EXPECT_EQ(LastUndoId(), kUndoResize);
    // One press of Enter makes one undo step; a second entry would mean that the values were
    // applied twice.
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 1);
    EXPECT_TRUE(width->hasFocus());
    // Applying also rewrites the typed "2" in the palette's own format.
    EXPECT_EQ(width->text(), "2.00\"");

    // With Apply disabled Enter does nothing of its own.
    m_bNoView = true;
    // This update is what disables Apply. Had Enter still worked, a width of 5 would have put the
    // right edge at 100 + 360 = 460.
    m_palette->UpdateControls();
    width->setText("5");
    PressEnter(width);
    EXPECT_EQ(rect->GetExtents().right, Pt(244));
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 1);
    // Nor while Apply is shown disabled, though the view could take the
    // values by now (the palette has not asked since).
    m_bNoView = false;
    PressEnter(width);
    EXPECT_EQ(rect->GetExtents().right, Pt(244));
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 1);
}

// A typed value has two stages: leaving the field stores it in the view's resize record, and
// applying changes the shape. This test stops after the first stage and checks that the shape is
// untouched.
TEST_F(ResizePaletteTest, LeavingAFieldReadsItButAppliesNothing)
{
    CVQShape* rect = AddRect(100, 100, 172, 136);
    Select({rect});
    m_palette->UpdateControls();
    m_palette->GetField(1)->setText("1");
    // Called directly, because the palette is not shown here and setText moves no focus.
    m_palette->OnFieldLeft(kCmdResizeFieldFirst + 1);
    EXPECT_EQ(rect->GetExtents().bottom, Pt(136));
    // The typed inch is held as 72, although the rectangle is still 36 high.
    EXPECT_EQ(m_view->Editor().ResizeRecord().m_slots[1].length, Pt(72));
    // Text that cannot be read as a length leaves the last good value in the record.
    m_palette->GetField(1)->setText("nonsense");
    m_palette->OnFieldLeft(kCmdResizeFieldFirst + 1);
    EXPECT_EQ(m_view->Editor().ResizeRecord().m_slots[1].length, Pt(72));
    m_palette->UpdateControls();
    // The update replaces the bad text from the record, which gives 1.00"; the rectangle's own
    // height would have read 0.50".
    EXPECT_EQ(Text(kCmdResizeFieldFirst + 1), "1.00\"");
}

// The Show Size palette during scripted drags: it takes the view's lines at
// each wait of the tracking loop, as the idle processing does.
class ShowSizeReadout : public ToolFixture {
public:
    void SetUp() override
    {
        ToolFixture::SetUp();
        m_router.SetActiveRouteSource([this] {
            ActiveRoute route;
            route.view = m_view.get();
            return route;
        });
        m_palette = std::make_unique<CShowSizePalette>(m_router);
        ASSERT_TRUE(m_palette->Create());
        // Runs inside the tracking loop, at each wait. The palette has to be updated before its
        // lines are copied, or each entry would show the step before.
        m_view->m_onWait = [this] {
            m_palette->UpdateLines();
            m_seen.push_back({m_palette->GetLine(0), m_palette->GetLine(1), m_palette->GetLine(2),
                              m_palette->GetLine(3)});
        };
    }
    void TearDown() override
    {
        // The query is static in the view class, so one set by a test would stay in force for
        // later tests if it were not removed here.
        CSolvaneView::SetSizeReadoutQuery(nullptr);
        ToolFixture::TearDown();
    }
    // Runs a whole drag: the moves and the release must already be in the script, since the
    // tracking takes them while OnLButtonDown is still running. The scripted cursor and the
    // message are given the same client point.
    void PressArrow(double x, double y)
    {
        const POINT c = ClientOf(x, y);
        m_script.SetCursorPos(c);
        m_view->OnLButtonDown(MK_LBUTTON, c);
    }
    // The lines seen at the wait after the k-th step.
    const std::array<QString, 4>& Seen(size_t k) const { return m_seen.at(k); }

    CCommandRouter m_router;
    std::unique_ptr<CShowSizePalette> m_palette;
    std::vector<std::array<QString, 4>> m_seen;
};

TEST_F(ShowSizeReadout, EveryDragShowsItsSizesWhileItRunsAndNoneAfter)
{
    struct Case {
        const char* what;
        // The cases take the fixture as an argument because the table's lambdas capture nothing.
        std::function<void(ShowSizeReadout&)> drag;
        std::array<QString, 4> during;
    } cases[] = {
        {"moving a line",
         [](ShowSizeReadout& t) {
             CVQLineShape* line = NewLine(100, 100, 200, 100);
             t.m_doc.AddShape(line);
             t.m_view->Services().SelectShape(line, false, false);
             t.MoveTo(130, 140, MK_LBUTTON);
             t.MoveTo(136, 148, MK_LBUTTON);
             t.ReleaseAt(136, 148);
             // The press is at (150, 100) and the last move at (136, 148), so the line is shifted
             // 14 left and 48 down. That distance is 50 units, or 0.69", and the direction,
             // counted anticlockwise from the right, is 180 + 73.7 = 253.7 degrees.
             t.PressArrow(100 + 50, 100);
         },
         {"X = 0.69\"", "A° = 253.7°", "", ""}},
        {"a polygon's vertex",
         [](ShowSizeReadout& t) {
             auto* poly = new CVQPolygonShape(CVQPolygonShape::kPolygon, 3, true);
             poly->SetShapePoint(0, P(100, 100));
             poly->SetShapePoint(1, P(244, 100));
             poly->SetShapePoint(2, P(100, 200));
             poly->UpdateExtents();
             t.m_doc.AddShape(poly);
             t.m_view->Services().SelectShape(poly, false, false);
             t.MoveTo(244, 130, MK_LBUTTON);
             t.MoveTo(244, 172, MK_LBUTTON);
             t.ReleaseAt(244, 172);
             // Vertex 1 ends at (244, 172). From (100, 100) that is 144 right and 72 down: 161
             // units, 2.24", at 333.4 degrees. From (100, 200) it is 144 right and 28 up: 146.7
             // units, 2.04", at 11.0 degrees. These are the A and B values.
             t.PressArrow(244, 100);
         },
         {"XA = 2.24\"", "XB = 2.04\"", "A° = 333.4°", "B° = 11.0°"}},
        {"drawing a line",
         [](ShowSizeReadout& t) {
             t.MoveTo(172, 100);
             t.MoveTo(172, 172);
             t.ReleaseAt(172, 172);
             // From (100, 100) to (172, 172) is 72 right and 72 down: 101.8 units, or 1.41", at
             // 315 degrees.
             t.Run(kToolLine, 100, 100);
         },
         {"X = 1.41\"", "A° = 315.0°", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The entries pile up across cases, and the checks below count back from the end, so each
        // case starts with an empty list and no selection.
        m_seen.clear();
        m_view->Selecting().DeselectAll();
        m_view->ClearResizeShape();
        c.drag(*this);
        // Each wait after a move sees that move's lines: the last one,
        // before the release, those of the second move.
        ASSERT_GE(m_seen.size(), 3u);
        EXPECT_NE(Seen(m_seen.size() - 2)[0], "");
        // The two moves of each case give different lengths, for instance 0.62" and then 0.69" for
        // the moved line. Equal lines would mean that the read-out was not following the drag.
        EXPECT_NE(Seen(m_seen.size() - 2)[0], m_seen.back()[0]);
        std::array<QString, 4> last = m_seen.back();
        // The unit formatter's degree mark carries a control character of
        // its own; the read-out takes the mark as the formatter gives it.
        for (QString& line : last)
            line.remove(QChar(0x81));
        EXPECT_EQ(last, c.during);
        // Done: the palette's next update shows empty lines.
        m_palette->UpdateLines();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(m_palette->GetLine(k), "") << k;
    }
}

// The A and B markers of a vertex drag are drawn only while the lines they
// label are on screen.
TEST_F(ShowSizeReadout, VertexDragMarkersWaitForTheShownPalette)
{
    // Builds the same polygon and runs the same drag each time, after deleting the shapes of the
    // previous run. The two pictures can then differ only through the query's answer.
    auto drag = [this](bool shown) {
        m_view->Selecting().DeselectAll();
        for (CVQShape* old : m_doc.GetActiveLayer()->m_shapes.Objects())
            m_view->Services().DeleteShape(old);
        // `shown` is captured by value because the view class keeps the query after this lambda
        // has returned.
        CSolvaneView::SetSizeReadoutQuery([shown] { return shown; });
        m_view->KeepPictures();
        m_view->m_pictures.clear();
        auto* poly = new CVQPolygonShape(CVQPolygonShape::kPolygon, 3, true);
        poly->SetShapePoint(0, P(100, 100));
        poly->SetShapePoint(1, P(244, 100));
        poly->SetShapePoint(2, P(100, 200));
        poly->UpdateExtents();
        m_doc.AddShape(poly);
        m_view->Services().SelectShape(poly, false, false);
        m_view->UpdateWindow();
        MoveTo(244, 172, MK_LBUTTON);
        ReleaseAt(244, 172);
        PressArrow(244, 100);
        EXPECT_TRUE(m_view->Services().IsSizeReadoutVisible() == shown);
        // Both runs return the picture at the same index, so the comparison is between equal
        // moments of the drag. at() throws if fewer than two pictures were kept.
        return m_view->m_pictures.at(1);
    };
    const QImage hidden = drag(false);
    const QImage shown = drag(true);
    // Sizes must match before the loop, which reads both images at the same coordinates.
    ASSERT_EQ(hidden.size(), shown.size());
    // The markers sit a quarter of the way along each edge from the vertex.
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differing += shown.pixel(x, y) != hidden.pixel(x, y) ? 1 : 0;
    // A margin above zero keeps a few stray pixels from passing as markers.
    EXPECT_GT(differing, 10);
}

TEST(PaletteCommands, TheMainWindowFloatsThePalettesHiddenAndTogglesThem)
{
    SetInterfaceLanguage(UiLanguage::English);
    ScopedProfile profile;
    // The profile is declared before the application, so it is destroyed after it and covers
    // shutdown too.
    std::unique_ptr<CSolvaneApp> app = StartApp();
    ASSERT_NE(app, nullptr);
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetAccPalette(), nullptr);
    ASSERT_NE(frame->GetAlignPalette(), nullptr);
    ASSERT_NE(frame->GetResizePalette(), nullptr);
    ASSERT_NE(frame->GetShowSizePalette(), nullptr);
    CCommandRouter& router = app->GetRouter();
    for (UINT command : {kCmdAccessoryPalette, kCmdShowSizePalette, kCmdResizePalette, kCmdAlignmentPalette}) {
        SCOPED_TRACE(command);
        CCustomMiniDockFrameWnd* palette = frame->GetPaletteFrame(command);
        ASSERT_NE(palette, nullptr);
        EXPECT_FALSE(palette->isVisible());
        // A fresh CCmdUI is used before and after the command, so the second check mark cannot be
        // left over from the first query.
        CCmdUI state(command);
        router.RouteUpdate(state);
        EXPECT_EQ(state.m_nCheck, 0);
        EXPECT_TRUE(router.Execute(command));
        EXPECT_TRUE(palette->isVisible());
        CCmdUI after(command);
        router.RouteUpdate(after);
        EXPECT_EQ(after.m_nCheck, 1);
        if (command == kCmdShowSizePalette) {
            // A view made on the spot, without a parent, must see the palette's state as well,
            // because the visibility query belongs to the view class and not to one view. It has
            // to exist while the palette is hidden again, so this branch runs the second toggle
            // itself.
            CSolvaneDoc doc;
            CSolvaneView view(&doc, nullptr, app->GetViewSettings());
            EXPECT_TRUE(view.Services().IsSizeReadoutVisible());
            router.Execute(command);
            EXPECT_FALSE(view.Services().IsSizeReadoutVisible());
        } else {
            router.Execute(command);
        }
        EXPECT_FALSE(palette->isVisible());
    }
    // F12 shows the others and leaves the Resize palette alone; again it
    // hides them.
    for (bool shown : {true, false}) {
        // The loop above left its four palettes hidden, so the first run shows and the second
        // hides.
        router.Execute(kCmdHideAllPalettes);
        EXPECT_EQ(frame->GetToolPaletteFrame()->isVisible(), shown);
        EXPECT_EQ(frame->GetDimPaletteFrame()->isVisible(), shown);
        for (UINT command : {kCmdAccessoryPalette, kCmdShowSizePalette, kCmdAlignmentPalette})
            EXPECT_EQ(frame->GetPaletteFrame(command)->isVisible(), shown) << command;
        EXPECT_FALSE(frame->GetPaletteFrame(kCmdResizePalette)->isVisible());
    }
    // Each frame must carry the bar id of its own palette, which would reveal two commands mapped
    // to each other's frames.
    EXPECT_EQ(frame->GetPaletteFrame(kCmdAccessoryPalette)->GetBarId(), CAccPalette::kBarId);
    EXPECT_EQ(frame->GetPaletteFrame(kCmdAlignmentPalette)->GetBarId(), CAlignPalette::kBarId);
    EXPECT_EQ(frame->GetPaletteFrame(kCmdResizePalette)->GetBarId(), CResizePalette::kBarId);
    EXPECT_EQ(frame->GetPaletteFrame(kCmdShowSizePalette)->GetBarId(), CShowSizePalette::kBarId);
}

}  // namespace
