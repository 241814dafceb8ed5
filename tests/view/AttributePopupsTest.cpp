// The attribute controls' buttons through the view's command map: each opens
// its menu with the items' checks taken from the selection, the item chosen
// changes the selection (or the drawing's current attributes) as one undo
// step; the opacity percentages open the opacity slider at the shown value;
// the view's own fill swatch and line style sample open the menus their
// keys choose.

#include "CommandTestSupport.h"

#include "ids/StringIds.h"
#include "kernel/FillModel.h"
#include "kernel/ParallelAttr.h"
#include "kernel/PenModel.h"
#include "model/VQParallelLine.h"
#include "platform/Bitmap.h"
#include "platform/OwnerDrawMenu.h"
#include "undo/UndoHistory.h"
#include "view/AttributeOperations.h"
#include "view/TransparencyBar.h"
#include "widgets/AttribSettingsWnd.h"
#include "widgets/LineWidthWnd.h"

#include <QSlider>
#include <QTest>

#include <array>
#include <functional>
#include <set>

namespace {

// Run on a button's id brings up a popup, and the hook installed by MenuAnswer plays the user: it
// notes the items and their states, then clicks one or presses Escape. The tests then look at the
// shape or the document's defaults, the undo history and the bytes after Undo. Held keys decide
// which menu a button opens, so they are set before Run. Samples and percentage texts take the
// other path: a control is placed in CCmdUI::m_pOther, an Update is sent through OnCmdMsg, and the
// control is read afterwards.
constexpr std::int32_t kPalette = 0x01000000;
// These ids serve two purposes: Run on one opens the swatch's menu, and an Update for the same id
// fills the swatch's sample.
constexpr UINT kRibbonFillSwatch = 1217;
constexpr UINT kRibbonBandSwatch = 1218;
constexpr UINT kRibbonPenSwatch = 1219;

// What a popup showed: its item ids and which were checked and greyed.
struct ShownMenu {
    // Sets, because the tests ask whether an id was seen; an id carried by several items is
    // entered once.
    std::set<UINT> ids;
    std::set<UINT> checked;
    std::set<UINT> greyed;
};

// Answers each popup: notes what it shows, then clicks the item of the id
// (or dismisses it when the id is 0 or not there).
class MenuAnswer {
public:
    // Installs the hook at once and keeps the former one for the destructor. The hook captures
    // this, so the object has to stay in place and in scope while popups are opened.
    explicit MenuAnswer(UINT choose) : m_choose(choose)
    {
        m_previous = SetOwnerDrawMenuHook([this](QWidget* popup, COwnerDrawMenu& menu) {
            // Counted before anything else, so a dismissed popup counts as well and a test can
            // tell one opening from none or two.
            ++runs;
            int chosen = -1;
            for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
                const UINT id = menu.GetMenuItemID(i);
                shown.ids.insert(id);
                if (menu.GetMenuState(i) & MF_CHECKED)
                    shown.checked.insert(id);
                if (menu.GetMenuState(i) & MF_GRAYED)
                    shown.greyed.insert(id);
                // An id of 0 means choose nothing, so items that themselves have id 0 must not
                // match it.
                if (id == m_choose && m_choose != 0)
                    chosen = i;
            }
            // An id that is not in the menu ends like a dismissal; the test's own checks on the
            // shown ids or the changed value then report it.
            if (chosen < 0) {
                QTest::keyClick(popup, Qt::Key_Escape);
                return;
            }
            // Item rectangles do not include the popup's border, so kBorder is added to the
            // centre: an item from 0 to 20 across is clicked at 10 + kBorder.
            const RECT r = menu.GetItemRect(chosen);
            const QPoint at((r.left + r.right) / 2 + COwnerDrawMenu::kBorder,
                            (r.top + r.bottom) / 2 + COwnerDrawMenu::kBorder);
            // The pointer is moved onto the item before the click, as a real mouse would arrive
            // there.
            QTest::mouseMove(popup, at);
            QTest::mouseClick(popup, Qt::LeftButton, {}, at);
        });
    }
    // Puts back the former hook, so answers in successive blocks do not act on one another's
    // popups.
    ~MenuAnswer() { SetOwnerDrawMenuHook(m_previous); }

    int runs = 0;
    ShownMenu shown;

private:
    UINT m_choose;
    OwnerDrawMenuHook m_previous;
};

class AttributePopups : public CommandFixture {
protected:
    CVQParallelLine* AddParallel(double x, double y, double width = 9)
    {
        ParallelAttr attr(1);
        attr.m_width = Pt(width);
        auto* line = new CVQParallelLine(LongPoint{Pt(x), Pt(y)}, LongPoint{Pt(x + 100), Pt(y)}, attr);
        line->UpdateExtents();
        m_doc.AddShape(line);
        return line;
    }
    // A key stays in the given state until it is set again, so it also applies to the popups
    // opened later in a test.
    void Hold(UINT vk, bool down) { KeyState().SetDown(vk, down); }
};

TEST_F(AttributePopups, EachButtonOpensItsMenuAndTheChoiceIsOneUndoStep)
{
    struct Row {
        const char* name;
        UINT button;
        bool alt;
        // Picks which of the two shapes becomes the target, since band paint can be read back only
        // from the parallel line.
        bool band;          // the parallel line is selected, not the rectangle
        UINT chosen;
        std::function<bool(const CVQShape&)> changed;
        int undo;
    };
    // Builds predicates that compare kind and value together. The inner lambda copies both
    // arguments, as it is called long after this one has returned.
    auto fillIs = [](BYTE kind, std::int32_t value) {
        return [=](const CVQShape& s) { return s.GetFillModel().m_kind == kind && s.GetFillModel().m_value == value; };
    };
    // Reads the band's own fill inside the parallel attributes, which is separate from the shape's
    // general fill.
    auto bandIs = [](BYTE kind, std::int32_t value) {
        return [=](const CVQShape& s) {
            const FillModel& f = s.GetParallelAttr().m_fill;
            return f.m_kind == kind && f.m_value == value;
        };
    };
    auto penIs = [](BYTE kind, std::int32_t value) {
        return [=](const CVQShape& s) { return s.GetPenModel().m_kind == kind && s.GetPenModel().m_value == value; };
    };
    // The id chosen and the value expected differ by one, since the base item is none: fill colour
    // base + 3 gives kPalette + 2 and band pattern base + 1 gives pattern 0. The Alt rows use the
    // same button as the plain ones but expect the band's menu and kUndoParallelFill.
    const Row rows[] = {
        {"fill colour", kCmdFillColorButton, false, false, kCmdFillColorBase + 3, fillIs(kPaintColor, kPalette + 2),
         kUndoFillChange},
        {"fill colour, Alt: band colour", kCmdFillColorButton, true, true, kCmdBandColorBase + 4,
         bandIs(kPaintColor, kPalette + 3), kUndoParallelFill},
        {"fill pattern", kCmdFillPatternButton, false, false, kCmdFillPatternBase + 2, fillIs(kPaintPattern, 1),
         kUndoFillChange},
        {"fill pattern, Alt: band pattern", kCmdFillPatternButton, true, true, kCmdBandPatternBase + 2,
         bandIs(kPaintPattern, 1), kUndoParallelFill},
        {"band colour", kCmdBandColorButton, false, true, kCmdBandColorBase + 6, bandIs(kPaintColor, kPalette + 5),
         kUndoParallelFill},
        {"band pattern", kCmdBandPatternButton, false, true, kCmdBandPatternBase + 1, bandIs(kPaintPattern, 0),
         kUndoParallelFill},
        {"pen colour", kCmdPenColorButton, false, false, kCmdPenColorBase + 5, penIs(kPaintColor, kPalette + 4),
         kUndoPenChange},
        {"pen pattern", kCmdPenPatternButton, false, false, kCmdPenPatternBase + 3, penIs(kPaintPattern, 2),
         kUndoPenChange},
        {"no pen", kCmdPenColorButton, false, false, kCmdPenColorBase, penIs(kPaintNone, 0), kUndoPenChange},
        {"line weight", kCmdLineWeightMenu, false, false, kCmdLineWeightFirst + 6,
         [](const CVQShape& s) { return s.GetPenModel().m_widthCode == 5; }, kUndoPenChange},
        {"line style", kCmdLineStyleMenu, false, false, kCmdLineStyleFirst + 4,
         [](const CVQShape& s) { return s.GetPenModel().DashStyle() == 4; }, kUndoLineStyle},
        // The ribbon properties window's swatches: one menu of colours and
        // patterns each.
        {"ribbon fill swatch: colour", kRibbonFillSwatch, false, false, kCmdFillColorBase + 3,
         fillIs(kPaintColor, kPalette + 2), kUndoFillChange},
        {"ribbon fill swatch: pattern", kRibbonFillSwatch, false, false, kCmdFillPatternBase + 2,
         fillIs(kPaintPattern, 1), kUndoFillChange},
        {"ribbon fill swatch, Alt: band colour", kRibbonFillSwatch, true, true, kCmdBandColorBase + 4,
         bandIs(kPaintColor, kPalette + 3), kUndoParallelFill},
        {"ribbon band swatch: pattern", kRibbonBandSwatch, false, true, kCmdBandPatternBase + 1,
         bandIs(kPaintPattern, 0), kUndoParallelFill},
        {"ribbon pen swatch: colour", kRibbonPenSwatch, false, false, kCmdPenColorBase + 5,
         penIs(kPaintColor, kPalette + 4), kUndoPenChange},
        {"ribbon pen swatch: pattern", kRibbonPenSwatch, false, false, kCmdPenPatternBase + 3,
         penIs(kPaintPattern, 2), kUndoPenChange},
    };
    // The highest pattern value in the rows is 2, from kCmdPenPatternBase + 3, which takes three
    // entries counted from 0.
    ASSERT_GE(m_doc.Tables().m_packedItems.size(), 3u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_view->Selecting().ClearSelectionList();
        Layer()->DeleteAllShapes();
        // Both shapes exist in each row and just one is selected, so the band rows also run with
        // an ordinary rectangle in the drawing.
        CVQShape* rect = AddRect(100, 100, 140, 120);
        CVQShape* parallel = AddParallel(100, 200);
        CVQShape* target = row.band ? parallel : rect;
        Select({target});
        const QByteArray before = DocBytes();
        // The fresh shape must not have the value yet; otherwise the check after the choice would
        // hold without any command having worked.
        ASSERT_FALSE(row.changed(*target));
        // Held through both openings of the menu. Released in between, the Alt rows would open the
        // fill menu the second time and find no band item checked.
        Hold(VK_MENU, row.alt);
        ASSERT_TRUE(Enabled(row.button));
        {
            // The block ends this answer before the second one is made, so the hooks are put back
            // in the right order.
            MenuAnswer answer(row.chosen);
            Run(row.button);
            // An assertion and not an expectation: with no popup the shown sets are empty and the
            // checks below would mean nothing.
            ASSERT_EQ(answer.runs, 1);
            // The menu of the row's range, with the chosen item not yet checked.
            EXPECT_TRUE(answer.shown.ids.count(row.chosen));
            EXPECT_FALSE(answer.shown.checked.count(row.chosen));
        }
        EXPECT_TRUE(row.changed(*target));
        EXPECT_EQ(LastUndoId(), row.undo);
        {
            // Opened again, the menu checks the object's new value.
            MenuAnswer look(0);
            Run(row.button);
            EXPECT_TRUE(look.shown.checked.count(row.chosen));
            // Exactly one check mark in the whole menu, which matters for the ribbon swatches,
            // where colours and patterns share a menu.
            EXPECT_EQ(look.shown.checked.size(), 1u);
        }
        Hold(VK_MENU, false);
        // The second opening was dismissed and recorded nothing, so this one Undo takes back the
        // choice itself.
        m_view->UndoHistory().UndoAction();
        EXPECT_EQ(DocBytes(), before);
    }
}

TEST_F(AttributePopups, ADismissedMenuChangesNothingAndRecordsNoStep)
{
    CVQShape* rect = AddRect(100, 100, 140, 120);
    Select({rect});
    // Adding the rectangle may have marked the document as modified, so the flag is cleared to
    // make the last check speak for the menus alone.
    m_doc.SetModifiedFlag(false);
    const QByteArray before = DocBytes();
    const int steps = m_view->UndoHistory().GetUndoPosition();
    for (UINT button : {kCmdFillColorButton, kCmdPenPatternButton, kCmdLineWeightMenu, kCmdLineStyleMenu}) {
        SCOPED_TRACE(button);
        // A new answer per button, so the count of 1 is for this popup and does not add up over
        // the loop.
        MenuAnswer none(0);
        Run(button);
        EXPECT_EQ(none.runs, 1);
    }
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), steps);
    EXPECT_EQ(DocBytes(), before);
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(AttributePopups, WithNothingSelectedTheChoiceSetsTheDrawingsCurrentAttributes)
{
    m_view->Selecting().DeselectAll();
    {
        // Item 8 of the colours stands for palette entry 7, since the base item is none.
        MenuAnswer answer(kCmdFillColorBase + 8);
        Run(kCmdFillColorButton);
        // Colours past the drawing's palette cannot be chosen.
        EXPECT_TRUE(answer.shown.greyed.count(kCmdFillColorBase + 1 + UINT(m_doc.Tables().m_palette.GetEntryCount())));
    }
    EXPECT_EQ(m_doc.DefaultFill().m_kind, kPaintColor);
    EXPECT_EQ(m_doc.DefaultFill().m_value, kPalette + 7);
    {
        MenuAnswer answer(kCmdLineWeightFirst + 10);
        Run(kCmdLineWeightMenu);
    }
    // Weight codes do not run in step with the items: item 6 gives code 5, as in the table above,
    // while item 10 gives 13.
    EXPECT_EQ(m_doc.DefaultPen().m_widthCode, 13);
}

TEST_F(AttributePopups, TheOpacityPercentagesOpenTheSliderAtTheShownValue)
{
    struct Row {
        const char* name;
        UINT command;
        // Compared with the bar's own target, so a bar that opened for the pen when the fill was
        // asked for is caught.
        int target;
        std::function<int(const CVQShape&)> opacity;
        int undo;
    };
    const Row rows[] = {
        {"fill", kCmdFillOpacity, CTransparencyBar::kFillOpacity,
         [](const CVQShape& s) { return s.GetFillModel().m_opacity; }, kUndoFillChange},
        {"band", kCmdBandOpacity, CTransparencyBar::kParallelFillOpacity,
         [](const CVQShape& s) { return s.GetParallelAttr().m_fill.m_opacity; }, kUndoParallelFill},
        {"pen", kCmdPenOpacity, CTransparencyBar::kPenOpacity,
         [](const CVQShape& s) { return s.GetPenModel().m_opacity; }, kUndoPenChange},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_view->Selecting().ClearSelectionList();
        Layer()->DeleteAllShapes();
        // A closed object for the fill and the pen, a parallel line for the band.
        CVQShape* line = row.target == CTransparencyBar::kParallelFillOpacity
                             ? static_cast<CVQShape*>(AddParallel(100, 200))
                             : AddRect(100, 100, 140, 120);
        // Fill, band and pen at 51 of 255: the percentage shows 20.
        FillModel fill;
        fill.m_kind = kPaintColor;
        fill.m_value = kPalette + 1;
        // 51 of 255 is exactly 20 percent, so the expected text does not depend on rounding.
        fill.m_opacity = 51;
        line->SetFillModel(fill);
        // The band's opacity is stored apart from the shape's fill, so it has to be set
        // separately, and only a parallel line has one.
        if (line->IsParallel()) {
            ParallelAttr attr = line->GetParallelAttr();
            attr.m_fill.m_opacity = 51;
            line->SetParallelAttr(attr);
        }
        PenModel pen = line->GetPenModel();
        pen.m_opacity = 51;
        line->SetPenModel(pen);
        Select({line});
        const QByteArray before = DocBytes();

        // Stands for the control that shows the percentage; the Update below writes its text from
        // the selection.
        CAttribSettingsWnd percent(5103, 5103, 5102, 5102, RGB(250, 250, 250), true);
        CCmdUI ui(row.command);
        // The update handler reaches the control through m_pOther, so without this there would be
        // nothing to write the text to.
        ui.m_pOther = &percent;
        ASSERT_TRUE(m_view->OnCmdMsg(row.command, CCmdTarget::Code::Update, &ui));
        EXPECT_EQ(percent.GetPercentText(), QStringLiteral("20"));

        Run(row.command);
        CTransparencyBar* bar = m_view->Attributes().GetOpacityBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetTarget(), row.target);
        // The slider starts at the value shown, 20, and not at an end of its range, so opening it
        // does not alter the object.
        EXPECT_EQ(bar->GetPosition(), 20);
        // Setting the slider's value sends the same change signal as a drag. 50 percent of 255 is
        // 127.5, which is stored as 128.
        bar->GetSlider()->setValue(50);
        EXPECT_EQ(row.opacity(*line), 128);
        EXPECT_EQ(LastUndoId(), row.undo);
        // The bar is put away before Undo, and before the next row deletes the shape it was opened
        // for.
        bar->hide();
        m_view->UndoHistory().UndoAction();
        EXPECT_EQ(DocBytes(), before);
    }
}

TEST_F(AttributePopups, ThePercentageShowsMixedWhenTheSelectionDisagrees)
{
    CVQShape* a = AddRect(100, 100, 140, 120);
    CVQShape* b = AddRect(200, 100, 240, 120);
    FillModel fill;
    fill.m_kind = kPaintColor;
    fill.m_value = kPalette + 1;
    fill.m_opacity = 255;
    a->SetFillModel(fill);
    // Only the opacity differs between the two fills, so the mixed result cannot come from kind or
    // colour.
    fill.m_opacity = 100;
    b->SetFillModel(fill);
    Select({a, b});
    // -1 stands for no single value to show.
    EXPECT_EQ(m_view->Attributes().GetShownOpacity(CTransparencyBar::kFillOpacity), -1);
    Run(kCmdFillOpacity);
    ASSERT_NE(m_view->Attributes().GetOpacityBar(), nullptr);
    // With no common value to start from, the slider still opens and stands at 0.
    EXPECT_EQ(m_view->Attributes().GetOpacityBar()->GetPosition(), 0);
    m_view->Attributes().GetOpacityBar()->hide();
    // A fill of no paint shows no percentage either.
    fill.m_kind = kPaintNone;
    // The opacity is a full 255 and one object is selected, so -1 can only come from the missing
    // paint.
    fill.m_opacity = 255;
    a->SetFillModel(fill);
    Select({a});
    EXPECT_EQ(m_view->Attributes().GetShownOpacity(CTransparencyBar::kFillOpacity), -1);
}

// The samples show the paint the selection shares: a bitmap of it (a
// pattern of the pen in the second mode), nothing when the objects differ
// or the paint is none; with nothing selected, the drawing's current paint.
TEST_F(AttributePopups, TheSwatchesShowThePaintTheSelectionShares)
{
    CVQShape* a = AddRect(100, 100, 140, 120);
    CVQShape* b = AddRect(200, 100, 240, 120);
    // Replaces kind and value and keeps the other fields, so opacity, width and dash stay as the
    // shape had them.
    auto paint = [](CVQShape* s, BYTE fillKind, std::int32_t fillValue, BYTE penKind, std::int32_t penValue) {
        FillModel fill = s->GetFillModel();
        fill.m_kind = fillKind;
        fill.m_value = fillValue;
        s->SetFillModel(fill);
        PenModel pen = s->GetPenModel();
        pen.m_kind = penKind;
        pen.m_value = penValue;
        s->SetPenModel(pen);
    };
    struct Row {
        const char* name;
        UINT id;
        // Wider than the kind needs so that kind and value fit in one array; the kinds are
        // narrowed to BYTE where paint is called.
        std::array<std::int32_t, 4> a, b;   // fill kind, value, pen kind, value
        bool both;                          // b selected too
        bool shows;
        int mode;
        QRgb centre;                        // of the sample, when shown
    };
    // Values are COLORREFs, so 0xFF0000 is blue and 0xFF is red. In the row where the fills agree
    // the pens differ on purpose: the fill swatch must compare fills alone. The pen pattern row
    // expects mode 2, and its centre colour is not compared.
    const Row rows[] = {
        {"fill colour", kRibbonFillSwatch, {kPaintColor, 0xFF0000, kPaintColor, 0}, {}, false, true, 1, qRgb(0, 0, 255)},
        {"fill colour, palette sample", kCmdFillSample, {kPaintColor, 0x00FF00, kPaintColor, 0}, {}, false, true, 1,
         qRgb(0, 255, 0)},
        {"fills agree", kRibbonFillSwatch, {kPaintColor, 0xFF, kPaintColor, 0}, {kPaintColor, 0xFF, kPaintNone, 0},
         true, true, 1, qRgb(255, 0, 0)},
        {"fills differ", kRibbonFillSwatch, {kPaintColor, 0xFF, kPaintColor, 0}, {kPaintColor, 0xFF00, kPaintColor, 0},
         true, false, 0, 0},
        {"no fill", kRibbonFillSwatch, {kPaintNone, 0, kPaintColor, 0}, {}, false, false, 0, 0},
        {"pen colour", kRibbonPenSwatch, {kPaintNone, 0, kPaintColor, 0xFF}, {}, false, true, 1, qRgb(255, 0, 0)},
        {"pen pattern", kRibbonPenSwatch, {kPaintNone, 0, kPaintPattern, 0}, {}, false, true, 2, 0},
        {"no pen", kRibbonPenSwatch, {kPaintColor, 0xFF, kPaintNone, 0}, {}, false, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        paint(a, BYTE(row.a[0]), row.a[1], BYTE(row.a[2]), row.a[3]);
        if (row.both)
            paint(b, BYTE(row.b[0]), row.b[1], BYTE(row.b[2]), row.b[3]);
        // Emptied before each new choice, so a row with a alone does not inherit b from an earlier
        // row.
        m_view->Selecting().ClearSelectionList();
        if (row.both)
            Select({a, b});
        else
            Select({a});
        CAttribSettingsWnd swatch;
        // The sample is a bitmap whose centre is read below, so the control needs a real size
        // first.
        swatch.resize(30, 20);
        // Any earlier sample must go when none is shown.
        CBitmap earlier;
        ASSERT_TRUE(earlier.CreateBitmap(4, 4, 1, 32, nullptr));
        // Detach hands the bitmap's handle to the swatch; otherwise the local CBitmap would delete
        // it at the end of the row.
        swatch.SetSample(1, earlier.Detach());
        ASSERT_TRUE(swatch.HasSample());
        CCmdUI ui(row.id);
        ui.m_pOther = &swatch;
        ASSERT_TRUE(m_view->OnCmdMsg(row.id, CCmdTarget::Code::Update, &ui));
        EXPECT_EQ(swatch.HasSample(), row.shows);
        // Without a sample there is neither a mode nor a bitmap to look at.
        if (!row.shows)
            continue;
        EXPECT_EQ(swatch.GetCompositeMode(), row.mode);
        if (row.mode == 1) {
            // Colours are COLORREF (blue in the high byte).
            const QImage image = swatch.GetSampleBitmap().ToImage();
            ASSERT_FALSE(image.isNull());
            // The middle pixel keeps clear of the edges, and the mask drops alpha so that only
            // red, green and blue are compared.
            EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF, row.centre & 0xFFFFFF);
        }
    }
    // Nothing selected: the drawing's current fill.
    m_view->Selecting().ClearSelectionList();
    FillModel fill = m_doc.DefaultFill();
    fill.m_kind = kPaintColor;
    // Red again as a COLORREF. The shapes still in the drawing are not selected, so their paint
    // must not matter.
    fill.m_value = 0xFF;
    m_doc.SetDefaultFill(fill);
    CAttribSettingsWnd swatch;
    swatch.resize(30, 20);
    CCmdUI ui(kRibbonFillSwatch);
    ui.m_pOther = &swatch;
    ASSERT_TRUE(m_view->OnCmdMsg(kRibbonFillSwatch, CCmdTarget::Code::Update, &ui));
    EXPECT_TRUE(swatch.HasSample());
}

TEST_F(AttributePopups, TheLineWeightSampleFollowsTheSelection)
{
    CVQShape* rect = AddRect(100, 100, 140, 120);
    PenModel pen = rect->GetPenModel();
    // The code is set straight on the pen, so the sample is tested without going through the
    // weight menu.
    pen.m_widthCode = 7;
    rect->SetPenModel(pen);
    Select({rect});
    CLineWidthWnd sample;
    CCmdUI ui(kCmdLineWeightMenu);
    ui.m_pOther = &sample;
    ASSERT_TRUE(m_view->OnCmdMsg(kCmdLineWeightMenu, CCmdTarget::Code::Update, &ui));
    EXPECT_EQ(sample.GetWidthCode(), 7);
    // A width code alone could accompany an empty sample, so it is also checked that the control
    // does not show none.
    EXPECT_FALSE(sample.IsNone());
}

TEST_F(AttributePopups, TheViewsSamplesOpenTheMenusTheirKeysChoose)
{
    struct Row {
        UINT sample;
        bool ctrl;
        bool shift;
        bool alt;
        // One id is enough to tell the menus apart, as the ranges of fill, band, pen, weight and
        // style have different first items.
        UINT menuBase;   // the none item, or the first item, of the menu opened
    };
    // For the fill swatch, Ctrl turns colours into patterns, Alt turns the fill into the band and
    // Shift turns it into the pen; Ctrl with Shift gives pen patterns. For the line sample, Alt
    // turns weights into styles.
    const Row rows[] = {
        {CSolvaneView::kFillSwatchId, false, false, false, kCmdFillColorBase},
        {CSolvaneView::kFillSwatchId, false, false, true, kCmdBandColorBase},
        {CSolvaneView::kFillSwatchId, true, false, false, kCmdFillPatternBase},
        {CSolvaneView::kFillSwatchId, true, false, true, kCmdBandPatternBase},
        {CSolvaneView::kFillSwatchId, false, true, false, kCmdPenColorBase},
        {CSolvaneView::kFillSwatchId, true, true, false, kCmdPenPatternBase},
        {CSolvaneView::kLineStyleSampleId, false, false, false, kCmdLineWeightFirst},
        {CSolvaneView::kLineStyleSampleId, false, false, true, kCmdLineStyleFirst},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.sample << " ctrl " << row.ctrl << " shift " << row.shift << " alt "
                                          << row.alt);
        // All three keys are set in each row, up as well as down, so a key held for the row before
        // does not change this menu.
        Hold(VK_CONTROL, row.ctrl);
        Hold(VK_SHIFT, row.shift);
        Hold(VK_MENU, row.alt);
        // Only looks and dismisses, so the drawing keeps its attributes and the rows do not depend
        // on one another.
        MenuAnswer look(0);
        Run(row.sample);
        EXPECT_EQ(look.runs, 1);
        EXPECT_TRUE(look.shown.ids.count(row.menuBase));
    }
}

}  // namespace
