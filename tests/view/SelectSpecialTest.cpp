// Select Special: which objects each criterion takes, counted by hand on a
// small set of objects of every kind, and the command as the view runs it.

#include "CommandTestSupport.h"

#include "dims/VQAngularDim.h"
#include "dims/VQCenterDim.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "kernel/Paint.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQCircle.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "model/VQPolygonShape.h"
#include "model/VQRndRectangle.h"
#include "model/VQText.h"
#include "platform/ModalDialog.h"
#include "platform/CodePage.h"
#include "platform/OwnerDrawMenu.h"
#include "support/InterfaceScope.h"
#include "view/SelectSpecial.h"
#include "view/SelectSpecialDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

using C = SelectSpecialCriteria;

// Tests which objects a set of Select Special criteria takes, first with the matcher alone and
// then through the command and its dialogs. The criteria are what joins the parts: a test or a
// dialog fills them in, and SelectSpecialMatcher reads them against one shape at a time. The
// matcher tests run over a fixed set of named sample shapes and compare the names taken with lists
// worked out by hand. The command tests answer the dialog through a modal dialog runner and look
// at the view's selection, while the last ones work on the dialogs' controls directly.
PenModel Pen(int kind, std::int32_t value, int width = 1, int style = 0)
{
    PenModel pen;
    pen.m_kind = BYTE(kind);
    pen.m_value = value;
    pen.m_widthCode = BYTE(width);
    // The line style sits in the low four bits of m_flags. The mask keeps the upper bits a new
    // PenModel starts with, so style has to stay within 0 to 15.
    pen.m_flags = BYTE((pen.m_flags & 0xF0) | style);
    return pen;
}

// A pen or fill stores a palette colour as the flag plus the index, while the criteria hold the
// bare index: Palette(5) is what a penValue of 5 has to find.
std::int32_t Palette(int index)
{
    return std::int32_t(kPaletteIndexFlag + COLORREF(index));
}

// One object of each kind the criteria tell apart, named, with pens,
// fills and fields set so that each criterion takes a known few.
class SampleObjects {
public:
    // The keys given here are the names used in the expected sets below. Shapes that get no pen,
    // fill or name keep what their constructors set, and the expected sets count on those defaults
    // too, so a new sample or a changed default can alter many rows.
    SampleObjects()
    {
        auto line = Add("line", std::make_unique<CVQLineShape>());
        line->CopyPenModelFrom(Pen(kPaintColor, Palette(5), 1, 0));
        SetName(*line, "Door", "");
        // Differs from the first line in everything the criteria look at: colour 3, weight 2,
        // style 2 and a name in lower case.
        auto line2 = Add("line2", std::make_unique<CVQLineShape>());
        line2->CopyPenModelFrom(Pen(kPaintColor, Palette(3), 2, 2));
        SetName(*line2, "door", "");
        auto rect = Add("rect", std::make_unique<CVQRectangle>(CVQRectangle::kCornerDrawn));
        // A pen without paint that still has weight 2, so the rectangle is found both by "no pen
        // colour" and by weight 2.
        rect->CopyPenModelFrom(Pen(kPaintNone, 0, 2));
        // Starts from the shape's own fill so that only the kind and value change. The same copy
        // is changed again for the rounded rectangle below.
        FillModel fill = rect->GetFillModel();
        fill.m_kind = kPaintColor;
        fill.m_value = Palette(5);
        rect->SetFillModel(fill);
        SetName(*rect, "", "A");
        auto round = Add("round", std::make_unique<CVQRndRectangle>(1));
        // Number 4 is used as a pattern and nowhere as a palette colour, which lets the tests tell
        // a search for colour 4 from one for pattern 4.
        round->CopyPenModelFrom(Pen(kPaintPattern, 4));
        fill.m_kind = kPaintPattern;
        fill.m_value = 4;
        round->SetFillModel(fill);
        Add("circle", std::make_unique<CVQCircle>());
        Add("oval", std::make_unique<CVQEllipse>(CVQRectangle::kCornerDrawn));
        // The radial and the three-point arc both count as circular arcs; only the elliptic one
        // counts as elliptical.
        Add("arc", std::make_unique<CVQArcShape>(CVQArcShape::kRadial));
        Add("arc3", std::make_unique<CVQArcShape>(CVQArcShape::kThreePoint));
        Add("earc", std::make_unique<CVQArcShape>(CVQArcShape::kElliptic));
        // The first argument parts straight shapes from curves: 0 and 1 give polygons or
        // polylines, 2 and 5 give splines. The last one parts polygons (true) from polylines
        // (false). For splines it makes no difference, so spline2 is made with false and spline5
        // with true.
        auto polygon = Add("polygon", std::make_unique<CVQPolygonShape>(1, 3, true));
        polygon->CopyPenModelFrom(Pen(kPaintColor, Palette(5)));
        SetName(*polygon, "Door", "A");
        auto polygon3 = Add("polygon3", std::make_unique<CVQPolygonShape>(1, 3, true));
        polygon3->CopyPenModelFrom(Pen(kPaintColor, Palette(3)));
        Add("polyline", std::make_unique<CVQPolygonShape>(1, 3, false));
        Add("polyline0", std::make_unique<CVQPolygonShape>(0, 3, false));
        Add("spline2", std::make_unique<CVQPolygonShape>(2, 3, false));
        Add("spline5", std::make_unique<CVQPolygonShape>(5, 3, true));
        Add("bezier", std::make_unique<CVQBezierShape>(4));
        Add("pline", std::make_unique<CVQParallelLine>());
        Add("ppolygon", std::make_unique<CVQParallelPolygon>(3, true, ParallelAttr(kPaintNone)));
        Add("ppolyline", std::make_unique<CVQParallelPolygon>(3, false, ParallelAttr(kPaintNone)));
        auto text = Add("text", std::make_unique<CVQText>(1));
        SetName(*text, "Door", "");
        // The group has a name of its own, and the line inside it has none. Only the group is
        // entered in the map, so the inner line cannot turn up in a result.
        auto group = Add("group", std::make_unique<CVQGroupShape>(new CVQLineShape()));
        SetName(*group, "Door", "");
        auto horizontal = Add("hdim", std::make_unique<CVQLineDim>());
        // Kind 0 is taken as horizontal and kind 2, below, as slope. No vertical dimension is
        // made, so that criterion has to give an empty set.
        static_cast<CVQLineDim&>(*horizontal).m_kind = 0;
        auto slope = Add("sdim", std::make_unique<CVQLineDim>());
        static_cast<CVQLineDim&>(*slope).m_kind = 2;
        auto diameter = Add("ddim", std::make_unique<CVQRadialDim>());
        static_cast<CVQRadialDim&>(*diameter).m_kind = CVQRadialDim::kDiameter;
        // Left at the kind its constructor sets, which the radius criterion takes.
        Add("rdim", std::make_unique<CVQRadialDim>());
        Add("cdim", std::make_unique<CVQCenterDim>());
        Add("adim", std::make_unique<CVQAngularDim>());
    }

    // Returns the names of the shapes taken. They come in a sorted set, so the expected names may
    // be listed in any order. Hidden text is told to the matcher; the shapes themselves stay
    // unchanged.
    std::set<std::string> Matching(const C& criteria, bool textHidden = false) const
    {
        const SelectSpecialMatcher matcher(criteria, textHidden);
        std::set<std::string> out;
        for (const auto& [name, shape] : m_shapes)
            if (matcher.Matches(*shape))
                out.insert(name);
        return out;
    }
    std::size_t Count() const { return m_shapes.size(); }

private:
    // The plain pointer is read before the move empties the unique_ptr, and it stays good as long
    // as the map holds the shape. Names must differ: emplace adds nothing for a key that is
    // already there, and the pointer returned would then not belong to the map.
    CVQShape* Add(const char* name, std::unique_ptr<CVQShape> shape)
    {
        CVQShape* raw = shape.get();
        m_shapes.emplace(name, std::move(shape));
        return raw;
    }
    // Fills the first two of the five information fields, which the criteria reach as fieldText[0]
    // and fieldText[1].
    static void SetName(CVQShape& shape, const char* name, const char* f2)
    {
        shape.SetInfo(CString(name), CString(f2), CString(), CString(), CString());
    }

    std::map<std::string, std::unique_ptr<CVQShape>> m_shapes;
};

// Criteria on type alone, with every other criterion left off. Subtype -1 is for types without
// subtypes, and 0 takes all subtypes of a general shape or dimension.
C Kind(int type, int subtype = -1)
{
    C c;
    c.type = type;
    c.subtype = subtype;
    return c;
}

// (The parallel polygons' class is registered as a fill shape, not as a
// polygon: run-time class tests do not count them among the general shapes'
// "All", though their own subtypes take them.)
TEST(SelectSpecialMatcherTest, EachTypeAndSubtypeTakesItsObjects)
{
    const SampleObjects objects;
    // The rows can be checked against each other. From lines to parallel lines the subtypes take 2
    // + 1 + 1 + 1 + 2 + 1 + 1 + 1 + 2 + 2 + 2 + 1 = 17 shapes, as many as the row for all general
    // shapes. A rounded rectangle is thus not also a rectangle, nor a circle also an oval.
    const struct {
        const char* what;
        C criteria;
        std::set<std::string> expected;
    } cases[] = {
        {"text", Kind(C::kText), {"text"}},
        {"general shapes", Kind(C::kGeneralShape, 0),
         {"line", "line2", "rect", "round", "circle", "oval", "arc", "arc3", "earc", "polygon", "polygon3", "polyline",
          "polyline0", "spline2", "spline5", "bezier", "pline"}},
        {"lines", Kind(C::kGeneralShape, C::kLines), {"line", "line2"}},
        {"rectangles", Kind(C::kGeneralShape, C::kRectangles), {"rect"}},
        {"rounded", Kind(C::kGeneralShape, C::kRoundedRects), {"round"}},
        {"circles", Kind(C::kGeneralShape, C::kCircles), {"circle"}},
        {"circular arcs", Kind(C::kGeneralShape, C::kCircularArcs), {"arc", "arc3"}},
        {"elliptical arcs", Kind(C::kGeneralShape, C::kEllipticalArcs), {"earc"}},
        {"ovals", Kind(C::kGeneralShape, C::kOvals), {"oval"}},
        {"beziers", Kind(C::kGeneralShape, C::kBezierCurves), {"bezier"}},
        {"splines", Kind(C::kGeneralShape, C::kSplineCurves), {"spline2", "spline5"}},
        {"polygons", Kind(C::kGeneralShape, C::kPolygons), {"polygon", "polygon3"}},
        {"polylines", Kind(C::kGeneralShape, C::kPolylines), {"polyline", "polyline0"}},
        {"parallel lines", Kind(C::kGeneralShape, C::kParallelLines), {"pline"}},
        {"parallel polygons", Kind(C::kGeneralShape, C::kParallelPolygons), {"ppolygon"}},
        {"parallel polylines", Kind(C::kGeneralShape, C::kParallelPolylines), {"ppolyline"}},
        {"dimensions", Kind(C::kDimension, 0), {"hdim", "sdim", "ddim", "rdim", "cdim", "adim"}},
        {"horizontal", Kind(C::kDimension, C::kHorizontal), {"hdim"}},
        {"vertical", Kind(C::kDimension, C::kVertical), {}},
        {"slope", Kind(C::kDimension, C::kSlope), {"sdim"}},
        {"diameter", Kind(C::kDimension, C::kDiameter), {"ddim"}},
        {"radius", Kind(C::kDimension, C::kRadius), {"rdim"}},
        {"centre", Kind(C::kDimension, C::kCircleCenter), {"cdim"}},
        {"angular", Kind(C::kDimension, C::kAngular), {"adim"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(objects.Matching(c.criteria), c.expected) << c.what;
    // All takes the group as well, which none of the rows above does: 17 general shapes, 2
    // parallel polygons, 6 dimensions, the text and the group make 27.
    EXPECT_EQ(objects.Matching(Kind(C::kAll)).size(), objects.Count());
    // While text is hidden no text object is a candidate.
    EXPECT_TRUE(objects.Matching(Kind(C::kText), true).empty());
    EXPECT_EQ(objects.Matching(Kind(C::kAll), true).count("text"), 0u);
}

TEST(SelectSpecialMatcherTest, AttributeAndFieldCriteriaAndTheirCombinations)
{
    const SampleObjects objects;
    // Changes a copy of the criteria and returns it, so that each row of the table can be written
    // as one expression.
    auto with = [](C c, auto set) {
        set(c);
        return c;
    };
    // A value is a palette index or a pattern number depending on penBy or fillBy, which start out
    // as by colour; -1 stands for no colour. Criteria that are switched on must all hold. The row
    // with the group leaves weightValue at its starting 1: of the four shapes named Door, the
    // line, polygon and text have that weight, and the group drops out.
    const struct {
        const char* what;
        C criteria;
        std::set<std::string> expected;
    } cases[] = {
        {"pen colour 5", with(Kind(C::kAll), [](C& c) { c.penOn = true; c.penValue = 5; }), {"line", "polygon"}},
        {"pen colour none", with(Kind(C::kAll), [](C& c) { c.penOn = true; c.penValue = -1; }), {"rect"}},
        {"pen colour 4 is no pattern 4", with(Kind(C::kAll), [](C& c) { c.penOn = true; c.penValue = 4; }), {}},
        {"pen pattern 4", with(Kind(C::kAll), [](C& c) { c.penOn = true; c.penBy = C::kByPattern; c.penValue = 4; }),
         {"round"}},
        {"pen pattern 5 is no colour 5",
         with(Kind(C::kAll), [](C& c) { c.penOn = true; c.penBy = C::kByPattern; c.penValue = 5; }), {}},
        {"fill colour 5", with(Kind(C::kAll), [](C& c) { c.fillOn = true; c.fillValue = 5; }), {"rect"}},
        {"fill pattern 4", with(Kind(C::kAll), [](C& c) { c.fillOn = true; c.fillBy = C::kByPattern; c.fillValue = 4; }),
         {"round"}},
        {"weight 2", with(Kind(C::kAll), [](C& c) { c.weightOn = true; c.weightValue = 2; }), {"line2", "rect"}},
        {"style 2", with(Kind(C::kAll), [](C& c) { c.styleOn = true; c.styleValue = 2; }), {"line2"}},
        {"name Door, exactly and with case",
         with(Kind(C::kAll), [](C& c) { c.fieldOn[0] = true; c.fieldText[0] = CString("Door"); }),
         {"line", "polygon", "text", "group"}},
        {"name door", with(Kind(C::kAll), [](C& c) { c.fieldOn[0] = true; c.fieldText[0] = CString("door"); }), {"line2"}},
        {"name Doo is no prefix", with(Kind(C::kAll), [](C& c) { c.fieldOn[0] = true; c.fieldText[0] = CString("Doo"); }),
         {}},
        {"Door and F2 A", with(Kind(C::kAll), [](C& c) {
             // Door alone takes line, polygon, text and group, and A alone takes rect and polygon;
             // only the polygon is in both.
             c.fieldOn[0] = c.fieldOn[1] = true;
             c.fieldText[0] = CString("Door");
             c.fieldText[1] = CString("A");
         }),
         {"polygon"}},
        {"an unchecked field's text counts for nothing",
         with(Kind(C::kAll), [](C& c) { c.fieldOn[1] = true; c.fieldText[1] = CString("A"); c.fieldText[0] = CString("x"); }),
         {"rect", "polygon"}},
        {"an empty F2 criterion matches an empty F2",
         with(Kind(C::kText), [](C& c) { c.fieldOn[1] = true; }), {"text"}},
        {"polygons drawn in colour 5",
         with(Kind(C::kGeneralShape, C::kPolygons), [](C& c) { c.penOn = true; c.penValue = 5; }), {"polygon"}},
        {"a group has no pen to match, but its fields count",
         with(Kind(C::kAll), [](C& c) { c.fieldOn[0] = true; c.fieldText[0] = CString("Door"); c.weightOn = true; }),
         {"line", "polygon", "text"}},
        {"text named Door with colour 5 pen", with(Kind(C::kText), [](C& c) { c.penOn = true; c.penValue = 5; }), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(objects.Matching(c.criteria), c.expected) << c.what;
}

class SelectSpecialCommand : public CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        // Each modal dialog a command opens arrives here and is counted. It is cancelled unless it
        // is the Select Special dialog and the test has set m_choose. The dialog does not run its
        // own event loop, so accept() is called directly, as OK would do, before the result is
        // returned.
        m_oldRunner = SetModalDialogRunner([this](QDialog& dialog) {
            ++m_dialogs;
            auto* select = dynamic_cast<CSelectSpecialDlg*>(&dialog);
            if (!select || !m_choose)
                return int(QDialog::Rejected);
            m_choose(*select);
            select->accept();
            return int(QDialog::Accepted);
        });
    }
    // The runner refers to this fixture, so it is taken out before the fixture is torn down.
    void TearDown() override
    {
        SetModalDialogRunner(m_oldRunner);
        CommandFixture::TearDown();
    }

    // Sets the dialog's controls in place of the user; while it is empty the dialog is cancelled.
    std::function<void(CSelectSpecialDlg&)> m_choose;
    int m_dialogs = 0;
    ModalDialogRunner m_oldRunner;
};

TEST_F(SelectSpecialCommand, SelectsTheMatchingObjectsFrontToBackOrBeeps)
{
    // Shapes added later lie in front, so the expected selection names the last rectangle first.
    // All three get the same pen colour, which leaves the subtype as the only thing that keeps the
    // line out.
    CVQRectangle* back = AddRect(1, 1, 2, 2);
    CVQLineShape* line = AddLine(0, 0, 1, 1);
    CVQRectangle* front = AddRect(3, 3, 4, 4);
    back->CopyPenModelFrom(Pen(kPaintColor, Palette(5)));
    front->CopyPenModelFrom(Pen(kPaintColor, Palette(5)));
    line->CopyPenModelFrom(Pen(kPaintColor, Palette(5)));
    // Selected beforehand to show that the command replaces the selection and does not add to it.
    Select({line});
    EXPECT_TRUE(Enabled(kCmdSelectSpecial));

    // Rectangles of pen colour 5, chosen in the dialog's controls.
    m_choose = [](CSelectSpecialDlg& dialog) {
        dialog.SetType(C::kGeneralShape);
        dialog.SetSubtype(C::kRectangles);
        dialog.PenCheck()->setChecked(true);
        dialog.SetPenValue(5);
    };
    Run(kCmdSelectSpecial);
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_EQ(m_view->GetSelection(), (std::vector<CVQShape*>{front, back}));
    EXPECT_EQ(m_beeps, 0);

    // Nothing matching: nothing selected and a beep.
    m_choose = [](CSelectSpecialDlg& dialog) {
        dialog.SetType(C::kText);
    };
    Run(kCmdSelectSpecial);
    EXPECT_TRUE(m_view->GetSelection().empty());
    EXPECT_EQ(m_beeps, 1);

    // Cancel leaves the selection as it is.
    Select({line});
    // With no m_choose the runner answers Rejected.
    m_choose = nullptr;
    Run(kCmdSelectSpecial);
    EXPECT_EQ(m_view->GetSelection(), std::vector<CVQShape*>{line});
}

TEST_F(SelectSpecialCommand, IsDisabledOnAnEmptyLayer)
{
    EXPECT_FALSE(Enabled(kCmdSelectSpecial));
    AddLine(0, 0, 1, 1);
    EXPECT_TRUE(Enabled(kCmdSelectSpecial));
}

TEST_F(SelectSpecialCommand, TheDialogOffersSubtypesForShapesAndDimensionsAndEnablesWhatIsChecked)
{
    // The dialog is never shown, so isVisible() would be false for every control. isVisibleTo()
    // tells whether a control would appear if the dialog were.
    CSelectSpecialDlg dialog(m_doc, C());
    EXPECT_FALSE(dialog.SubtypeBox()->isVisibleTo(&dialog));
    dialog.SetType(C::kGeneralShape);
    EXPECT_TRUE(dialog.SubtypeBox()->isVisibleTo(&dialog));
    // The entry for all shapes at 0 and the fourteen subtypes after it. The position in the list
    // is the subtype's number, so the order of the entries matters: polygons have to be at 10.
    EXPECT_EQ(dialog.SubtypeBox()->count(), 15);
    EXPECT_EQ(dialog.SubtypeBox()->itemText(10), QStringLiteral("Polygons"));
    dialog.SetType(C::kDimension);
    EXPECT_EQ(dialog.SubtypeBox()->count(), 9);
    EXPECT_EQ(dialog.SubtypeBox()->currentIndex(), 0);
    dialog.SetType(C::kText);
    EXPECT_FALSE(dialog.SubtypeBox()->isVisibleTo(&dialog));

    // A swatch needs two things to be enabled: its criterion checked and, for pens, its own radio
    // button chosen. Colour is chosen at first, so checking the pen enables the colour swatch and
    // leaves the pattern swatch disabled until the radio button changes.
    EXPECT_FALSE(dialog.PenColorSwatch()->isEnabled());
    dialog.PenCheck()->setChecked(true);
    EXPECT_TRUE(dialog.PenColorSwatch()->isEnabled());
    EXPECT_FALSE(dialog.PenPatternSwatch()->isEnabled());
    dialog.PenPatternRadio()->setChecked(true);
    EXPECT_FALSE(dialog.PenColorSwatch()->isEnabled());
    EXPECT_TRUE(dialog.PenPatternSwatch()->isEnabled());
    EXPECT_FALSE(dialog.WeightSwatch()->isEnabled());
    dialog.WeightCheck()->setChecked(true);
    EXPECT_TRUE(dialog.WeightSwatch()->isEnabled());

    dialog.accept();
    const C& c = dialog.Criteria();
    EXPECT_EQ(c.type, C::kText);
    // Text has no subtypes, so -1 comes back although the list had stood at an entry for
    // dimensions before.
    EXPECT_EQ(c.subtype, -1);
    EXPECT_TRUE(c.penOn);
    EXPECT_EQ(c.penBy, C::kByPattern);
    EXPECT_TRUE(c.weightOn);
    EXPECT_FALSE(c.fillOn);
    // The values a fresh dialog starts with.
    EXPECT_EQ(c.penValue, 1);
    EXPECT_EQ(c.fillValue, 0);
    EXPECT_EQ(c.weightValue, 1);
    EXPECT_EQ(c.styleValue, 0);
}

// The swatches open the drawing's popups; a choice made with the mouse in
// a popup is the value the dialog selects by.
TEST_F(SelectSpecialCommand, TheSwatchPopupsGiveTheEntryClicked)
{
    UINT choose = 0;
    std::set<UINT> shown;
    // Called with each popup as it opens. It notes the ids of all entries and looks for the one
    // the test wants. When that is not there, Escape closes the popup, which would otherwise go on
    // waiting for a choice.
    const OwnerDrawMenuHook previous = SetOwnerDrawMenuHook([&](QWidget* popup, COwnerDrawMenu& menu) {
        int chosen = -1;
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            shown.insert(menu.GetMenuItemID(i));
            if (menu.GetMenuItemID(i) == choose)
                chosen = i;
        }
        if (chosen < 0) {
            QTest::keyClick(popup, Qt::Key_Escape);
            return;
        }
        const RECT r = menu.GetItemRect(chosen);
        // Entry rectangles do not count the popup's border, so it is added on both axes to turn
        // the middle of the entry into a position in the widget.
        const QPoint at((r.left + r.right) / 2 + COwnerDrawMenu::kBorder, (r.top + r.bottom) / 2 + COwnerDrawMenu::kBorder);
        QTest::mouseMove(popup, at);
        QTest::mouseClick(popup, Qt::LeftButton, {}, at);
    });
    CSelectSpecialDlg dialog(m_doc, C());
    // Checked first because the swatches of unchecked criteria are disabled, and click() does
    // nothing on a disabled button.
    dialog.PenCheck()->setChecked(true);
    dialog.FillCheck()->setChecked(true);
    dialog.StyleCheck()->setChecked(true);
    // Palette entry i has the id 47001 + i, so colour 5 is 47006 and colour 0 is 47001, next to
    // the none cell at 47000. Line style 3 is 33003. The value functions read the criteria when
    // they are called, after the click, not when the table is built.
    const struct {
        const char* what;
        QToolButton* swatch;
        UINT id;
        std::function<int()> value;
        int expected;
    } cases[] = {
        // Colour popups: the none cell first, then palette entry i.
        {"pen colour 5", dialog.PenColorSwatch(), 47000 + 1 + 5, [&] { return dialog.Criteria().penValue; }, 5},
        {"fill colour 0", dialog.FillColorSwatch(), 47000 + 1 + 0, [&] { return dialog.Criteria().fillValue; }, 0},
        {"pen colour none", dialog.PenColorSwatch(), 47000, [&] { return dialog.Criteria().penValue; }, -1},
        {"line style 3", dialog.StyleSwatch(), 33000 + 3, [&] { return dialog.Criteria().styleValue; }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        choose = c.id;
        // Emptied for each case, so that the check below proves that this popup offers the entry
        // and not an earlier one.
        shown.clear();
        c.swatch->click();
        ASSERT_TRUE(shown.count(c.id));
        EXPECT_EQ(c.value(), c.expected);
    }
    // Dismissed, the popup changes nothing.
    choose = 0;
    dialog.PenColorSwatch()->click();
    // The last pen colour chosen in the table was none, so -1 is the value that has to remain.
    EXPECT_EQ(dialog.Criteria().penValue, -1);
    // The hook refers to choose and shown, so the earlier hook is put back before they go out of
    // scope.
    SetOwnerDrawMenuHook(previous);
}

// The dialog shows what it selects by: the subtype's label only with the
// subtype list, and the line style as its picture.
TEST_F(SelectSpecialCommand, TheDialogShowsTheSubtypeLabelWithItsListAndTheStyleAsAPicture)
{
    CSelectSpecialDlg dialog(m_doc, C());
    EXPECT_FALSE(dialog.SubtypeLabel()->isVisibleTo(&dialog));
    dialog.SetType(C::kDimension);
    EXPECT_TRUE(dialog.SubtypeLabel()->isVisibleTo(&dialog));
    dialog.SetType(C::kText);
    EXPECT_FALSE(dialog.SubtypeLabel()->isVisibleTo(&dialog));

    QImage pictures[2];
    for (int style : {0, 4}) {
        dialog.SetStyleValue(style);
        EXPECT_TRUE(dialog.StyleSwatch()->text().isEmpty()) << style;
        const QIcon icon = dialog.StyleSwatch()->icon();
        ASSERT_FALSE(icon.isNull()) << style;
        // Style 0 goes to the first place and style 4 to the second. They are kept as images
        // because those can be compared by content.
        pictures[style ? 1 : 0] = icon.pixmap(dialog.StyleSwatch()->iconSize()).toImage();
    }
    // Two styles, two pictures.
    EXPECT_NE(pictures[0], pictures[1]);
}

TEST_F(SelectSpecialCommand, FieldCriteriaComeFromTheObjectInformationDialog)
{
    // Field 2 comes in through the starting criteria and field 0 is set in the controls. Both must
    // come out in taken, which starts empty, so TakeFields has to read the controls for each of
    // them. Field 1 is touched by neither and stays off.
    C start;
    start.fieldOn[2] = true;
    start.fieldText[2] = CString("Oak");
    CSelectObjectInfoDlg dialog(m_doc, start);
    EXPECT_TRUE(dialog.UseBox(2)->isChecked());
    EXPECT_EQ(dialog.TextEdit(2)->text(), QStringLiteral("Oak"));
    dialog.UseBox(0)->setChecked(true);
    dialog.TextEdit(0)->setText(QStringLiteral("Door"));
    C taken;
    dialog.TakeFields(taken);
    EXPECT_TRUE(taken.fieldOn[0]);
    EXPECT_EQ(taken.fieldText[0], CString("Door"));
    EXPECT_TRUE(taken.fieldOn[2]);
    EXPECT_FALSE(taken.fieldOn[1]);
}

// A name typed under one interface is kept in its code page; a term the code
// page cannot hold selects nothing, where before it went through the code
// page and matched the '?' or likeness another lost character had become.
TEST_F(SelectSpecialCommand, ATermTheFieldsCannotHoldSelectsOnlyWhatTrulyHoldsIt)
{
    // In the first row both names lose their two leading characters in the Western code page, so
    // comparing the converted bytes could make them equal. The second row fails even with the same
    // term, because the stored name no longer holds those characters. In the last row the stored
    // name is plain letters from the start, and the accented term must not be reduced to them.
    // Rows match where the code page holds every character.
    const struct {
        UiLanguage language;
        int codePage;
        const char* storedAsTyped;  // went through the code page when typed
        const char* term;
        bool matches;
    } cases[] = {
        {UiLanguage::English, CodePage::Western, "\u5BDD\u5BA4 Bedroom", "\u53F0\u6240 Bedroom", false},
        {UiLanguage::English, CodePage::Western, "\u5BDD\u5BA4 Bedroom", "\u5BDD\u5BA4 Bedroom", false},
        {UiLanguage::English, CodePage::Western, "Caf\u00E9 \u00D8", "Caf\u00E9 \u00D8", true},
        {UiLanguage::Japanese, CodePage::Japanese, "\u53F0\u6240 Bedroom", "\u53F0\u6240 Bedroom", true},
        {UiLanguage::Japanese, CodePage::Japanese, "\u53F0\u6240 Bedroom", "\u5BDD\u5BA4 Bedroom", false},
        {UiLanguage::Japanese, CodePage::Japanese, "W\u00E4nde \u00D8", "W\u00E4nde \u00D8", false},
        {UiLanguage::Japanese, CodePage::Japanese, "Wande O", "W\u00E4nde \u00D8", false},
    };
    for (const auto& c : cases) {
        // Set up before the line is made, because FromUtf8 takes no code page and converts to the
        // one in force. It ends with each row, so no row sees the code page of another.
        const InterfaceScope scope(c.language, c.codePage);
        auto line = std::make_unique<CVQLineShape>();
        line->SetInfo(CString(CodePage::FromUtf8(c.storedAsTyped)), CString(), CString(), CString(), CString());
        C start;
        CSelectObjectInfoDlg dialog(m_doc, start);
        dialog.UseBox(0)->setChecked(true);
        dialog.TextEdit(0)->setText(QString::fromUtf8(c.term));
        C taken;
        dialog.TakeFields(taken);
        // The matcher is run directly on a shape that is in no drawing, so the result depends on
        // the name and the term alone.
        EXPECT_EQ(SelectSpecialMatcher(taken, false).Matches(*line), c.matches) << c.storedAsTyped << " / " << c.term;
        // The dialog opens again on the term as it was typed.
        CSelectObjectInfoDlg again(m_doc, taken);
        // This is checked for the rows that match nothing as well: the criteria have to carry the
        // typed term undamaged out of one dialog and into the next, even when the code page cannot
        // hold it.
        EXPECT_EQ(again.TextEdit(0)->text(), QString::fromUtf8(c.term));
    }
}

} // namespace
