// The Arrange commands through the view: stacking order, groups, locks,
// flips, alignment and distribution, each recorded as one undo step that
// gives the drawing back.

#include "CommandTestSupport.h"

#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/LinkVertex.h"
#include "model/VQDimStr.h"
#include "model/VQGroupShape.h"
#include "support/ViewCommandRoute.h"
#include "undo/UndoHistory.h"
#include "view/commands/ViewEditor.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

// Builds four named rectangles and reads the layer back as a string of their names, front to back,
// so a test can state a stacking order as four letters. The names hang on object pointers, so
// Names and SelectNames work only while the layer still holds the objects MakeFour added.
class Arrange : public CommandFixture {
protected:
    // Four rectangles named A to D, A frontmost (index 0).
    void MakeFour()
    {
        // New objects go to the front, so the names run backwards: D is added first and ends at
        // the back, A last and ends at index 0. Each rectangle is 40 wide with a gap of 20 (20 to
        // 60, 80 to 120 and so on), so none overlap.
        const char names[] = "DCBA";
        for (int i = 0; i < 4; ++i) {
            CVQShape* shape = AddRect(20 + 60 * i, 20, 60 + 60 * i, 60);
            m_names[shape] = names[i];
            m_byName[names[i]] = shape;
        }
    }
    std::string Names()
    {
        // A shape that is not in the map shows as '?'. The count check comes first because
        // operator[] would add an entry for the unknown shape.
        std::string out;
        for (CVQShape* shape : Order())
            out += m_names.count(shape) ? m_names[shape] : '?';
        return out;
    }
    void SelectNames(const std::string& names)
    {
        // The old selection goes first, so an empty string leaves nothing selected. The objects
        // are then added in the order of the letters, which lets a test select them against their
        // stacking order.
        m_view->Selecting().DeselectAll();
        for (char c : names)
            m_view->Services().SelectShape(m_byName[c], true, false);
    }

    // The two maps mirror each other and own nothing. Undo puts new objects in the layer, so the
    // pointers must not be used after it.
    std::map<const CVQShape*, char> m_names;
    std::map<char, CVQShape*> m_byName;
};

TEST_F(Arrange, StackingOrderCommands)
{
    // The expected order is for a start of ABCD, which each row builds afresh.
    struct Row {
        UINT command;
        const char* selected;
        const char* order;
        int undo;
    };
    // Selected objects keep their order among themselves, whatever order they were selected in: CA
    // to the front gives ACBD. Moving CD forward takes C past B and then D past B, giving ACDB. An
    // object already at the end stays there: with AC moved forward A stays and C passes B. D sent
    // to the back changes nothing, yet a step is still expected.
    const Row rows[] = {
        {kCmdBringToFront, "BD", "BDAC", kUndoBringToFront},
        {kCmdBringToFront, "CA", "ACBD", kUndoBringToFront},
        {kCmdSendToBack, "AC", "BDAC", kUndoSendToBack},
        {kCmdSendToBack, "D", "ABCD", kUndoSendToBack},
        {kCmdMoveForward, "CD", "ACDB", kUndoMoveForward},
        {kCmdMoveForward, "AC", "ACBD", kUndoMoveForward},
        {kCmdMoveBack, "AB", "CABD", kUndoMoveBack},
        {kCmdMoveBack, "BD", "ACBD", kUndoMoveBack},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.selected) + " " + std::to_string(row.command));
        // Emptied before the shapes are deleted, so the selection does not go on naming objects of
        // the previous row.
        m_view->Selecting().ClearSelectionList();
        m_doc.GetActiveLayer()->DeleteAllShapes();
        // The old pointers must go as well: a new rectangle may get the address of a deleted one.
        m_names.clear();
        m_byName.clear();
        MakeFour();
        SelectNames(row.selected);
        EXPECT_TRUE(Enabled(row.command));
        // Taken after selecting and just before the command, so the comparison after the undo
        // covers the command alone.
        const QByteArray before = DocBytes();
        Run(row.command);
        EXPECT_EQ(Names(), row.order);
        EXPECT_EQ(LastUndoId(), row.undo);
        EXPECT_EQ(m_view->GetSelection().size(), std::string(row.selected).size());
        m_view->UndoHistory().UndoAction();
        EXPECT_EQ(DocBytes(), before);
    }
}

TEST_F(Arrange, LockedObjectsKeepTheirPlaceAndLeaveTheSelection)
{
    MakeFour();
    // Set directly on the object, so locking adds no undo step of its own.
    m_byName['D']->m_locked = 1;
    SelectNames("BD");
    Run(kCmdBringToFront);
    // Unlocked, the same selection would give BDAC. Here B goes to the front alone, and D stays
    // last and drops out of the selection.
    EXPECT_EQ(Names(), "BACD");
    EXPECT_EQ(m_view->GetSelection(), std::vector<CVQShape*>{m_byName['B']});
}

TEST_F(Arrange, GroupTakesTheFrontmostMembersPlaceAndUngroupGivesThemBack)
{
    MakeFour();
    SelectNames("");
    EXPECT_FALSE(Enabled(kCmdGroup));
    // Selected as D then B, against the stacking order. The members are expected as B, D, so the
    // group lists them front to back and not as they were picked.
    SelectNames("DB");
    ASSERT_TRUE(Enabled(kCmdGroup));
    const QByteArray before = DocBytes();
    Run(kCmdGroup);
    // Four objects less two members plus the group makes three. The group stands at index 1, where
    // B was, between A and C.
    ASSERT_EQ(Layer()->m_shapes.GetSize(), 3);
    auto* group = dynamic_cast<CVQGroupShape*>(Order()[1]);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetMembers(), (std::vector<CVQShape*>{m_byName['B'], m_byName['D']}));
    EXPECT_EQ(Order()[0], m_byName['A']);
    EXPECT_EQ(Order()[2], m_byName['C']);
    EXPECT_EQ(m_view->GetSelection(), std::vector<CVQShape*>{group});
    EXPECT_EQ(LastUndoId(), kUndoGroup);
    // One group alone is not grouped again, but it can be ungrouped.
    EXPECT_FALSE(Enabled(kCmdGroup));
    EXPECT_TRUE(Enabled(kCmdUngroup));

    // A second reference state, with the group in place, for the first of the two undos below.
    const QByteArray grouped = DocBytes();
    Run(kCmdUngroup);
    // The members come out side by side where the group stood, so D now lies in front of C.
    // Ungrouping does not restore the old ABCD; undoing the Group step does.
    EXPECT_EQ(Names(), "ABDC");
    EXPECT_TRUE(m_view->GetSelection().empty());
    EXPECT_EQ(LastUndoId(), kUndoUngroup);
    // The first undo brings the group back, the second takes it apart again and returns D to its
    // old place behind C.
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), grouped);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

TEST_F(Arrange, UngroupOfSeveralGroupsKeepsEachInItsPlace)
{
    MakeFour();
    SelectNames("AB");
    Run(kCmdGroup);
    // A new group is the whole selection, so the front entry is the group. It has to be read
    // before SelectNames replaces the selection.
    CVQShape* first = m_view->GetSelection().front();
    SelectNames("CD");
    Run(kCmdGroup);
    CVQShape* second = m_view->GetSelection().front();
    ASSERT_EQ(Order(), (std::vector<CVQShape*>{first, second}));
    // Selected back to front on purpose: the result must follow the places of the groups in the
    // layer, not the order of selection.
    Select({second, first});
    Run(kCmdUngroup);
    EXPECT_EQ(Names(), "ABCD");
}

TEST_F(Arrange, UngroupLetsAnAreaLabelGoAndGroupTakesItBack)
{
    CVQShape* rect = AddRect(100, 100, 160, 140);
    Select({rect});
    SendCommand(*m_view, kCmdShowArea);
    auto* label = dynamic_cast<CVQDimStr*>(rect->GetShownAreaLabel());
    ASSERT_NE(label, nullptr);
    // The rectangle is no group; its shown area label alone is enough to enable Ungroup.
    ASSERT_TRUE(Enabled(kCmdUngroup));
    Run(kCmdUngroup);
    EXPECT_FALSE(label->m_attached);
    EXPECT_EQ(rect->GetShownAreaLabel(), nullptr);
    EXPECT_TRUE(m_view->GetSelection().empty());

    Select({label, rect});
    // The count, together with the loop below, shows that grouping a label with its own object
    // ties the two again and adds no group shape.
    const int count = Layer()->m_shapes.GetSize();
    Run(kCmdGroup);
    EXPECT_TRUE(label->m_attached);
    EXPECT_EQ(rect->GetShownAreaLabel(), label);
    EXPECT_EQ(Layer()->m_shapes.GetSize(), count);
    for (CVQShape* shape : Order())
        EXPECT_EQ(dynamic_cast<CVQGroupShape*>(shape), nullptr);
    // The step is still recorded as a Group, although no group was made.
    EXPECT_EQ(LastUndoId(), kUndoGroup);
}

// An area label grouped with another object but not its own: whichever of
// the label's object and the group goes first, neither is left pointing at
// the other (the drawing is written afterwards, which reads both pointers).
// Deleting is undone and redone; Hide Area records no step of its own.
enum class AfterLabelGrouped { kDeleteObject, kHideArea, kDeleteGroup };

// The parameter selects what happens after a setup that all cases share: a released label sits in
// a group while its object stays outside.
class ArrangeGroupedLabel : public Arrange, public ::testing::WithParamInterface<AfterLabelGrouped> {};

TEST_P(ArrangeGroupedLabel, NeitherTheLabelNorItsObjectIsLeftPointingAtTheOther)
{
    const AfterLabelGrouped then = GetParam();
    CVQShape* rect = AddRect(100, 100, 160, 140);
    CVQShape* other = AddRect(300, 100, 360, 140);
    Select({rect});
    SendCommand(*m_view, kCmdShowArea);
    auto* label = dynamic_cast<CVQDimStr*>(rect->GetShownAreaLabel());
    ASSERT_NE(label, nullptr);
    // Ungroup lets the label go from its object, which then can be grouped
    // with another.
    Select({rect});
    Run(kCmdUngroup);
    Select({label, other});
    Run(kCmdGroup);
    // Asserted and not just expected, since front() on an empty selection is undefined.
    ASSERT_EQ(m_view->GetSelection().size(), 1u);
    auto* group = dynamic_cast<CVQGroupShape*>(m_view->GetSelection().front());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetMembers().size(), 2u);
    // The rectangle is still a direct member of the layer, outside the group that holds its label.
    ASSERT_GE(Layer()->m_shapes.Find(rect), 0);
    // Releasing the label clears what GetShownAreaLabel returns, but the object still knows it
    // through GetAttachedLabel. This remaining pointer is the one the cases below must see
    // cleared.
    ASSERT_EQ(rect->GetAttachedLabel(), label);
    const QByteArray grouped = DocBytes();

    // Each case removes one side of the pair or the tie itself. The rectangle is checked only
    // where it survives; after its own deletion the label is checked instead.
    switch (then) {
    case AfterLabelGrouped::kDeleteObject:
        Select({rect});
        Run(kCmdEditClear);
        break;
    case AfterLabelGrouped::kHideArea:
        Select({rect});
        SendCommand(*m_view, kCmdHideArea);
        EXPECT_EQ(rect->GetAttachedLabel(), nullptr);
        break;
    case AfterLabelGrouped::kDeleteGroup:
        Select({group});
        Run(kCmdEditClear);
        EXPECT_EQ(rect->GetAttachedLabel(), nullptr);
        EXPECT_EQ(rect->GetShownAreaLabel(), nullptr);
        break;
    }
    // Deleting the group takes the label along, so neither pointer may be read in that case.
    if (then != AfterLabelGrouped::kDeleteGroup) {
        // The label stays in the group as text of no object.
        const auto& members = group->GetMembers();
        EXPECT_NE(std::find(members.begin(), members.end(), label), members.end());
        EXPECT_EQ(label->m_pOwner, nullptr);
        EXPECT_FALSE(label->m_attached);
    }
    const QByteArray after = DocBytes();
    // Without a real change here the comparisons after undo and redo would prove nothing.
    EXPECT_NE(after, grouped);
    // The last recorded step is still the Group, so an undo at this point would take back the
    // grouping and not the hidden label.
    if (then == AfterLabelGrouped::kHideArea)
        return;
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), grouped);
    m_view->UndoHistory().RedoAction();
    EXPECT_EQ(DocBytes(), after);
}

// Each value runs in a fresh fixture, which the cases need because they destroy different objects
// of the setup.
INSTANTIATE_TEST_SUITE_P(Cases, ArrangeGroupedLabel,
                         ::testing::Values(AfterLabelGrouped::kDeleteObject, AfterLabelGrouped::kHideArea,
                                           AfterLabelGrouped::kDeleteGroup));

TEST_F(Arrange, LockAndUnlockKeepTheSelection)
{
    MakeFour();
    // A mixed selection, A free and B locked, so both commands have something to do and both are
    // enabled. Once the two agree, the command that would change nothing is disabled.
    m_byName['B']->m_locked = 1;
    SelectNames("AB");
    EXPECT_TRUE(Enabled(kCmdLock));
    EXPECT_TRUE(Enabled(kCmdUnlock));
    const QByteArray before = DocBytes();
    Run(kCmdLock);
    EXPECT_TRUE(m_byName['A']->m_locked && m_byName['B']->m_locked);
    EXPECT_EQ(m_view->GetSelection().size(), 2u);
    EXPECT_EQ(LastUndoId(), kUndoLock);
    EXPECT_FALSE(Enabled(kCmdLock));
    Run(kCmdUnlock);
    EXPECT_FALSE(m_byName['A']->m_locked || m_byName['B']->m_locked);
    EXPECT_EQ(LastUndoId(), kUndoUnlock);
    EXPECT_FALSE(Enabled(kCmdUnlock));
    // The first undo returns to both locked, the second to A free and B locked. That mixed state
    // is what the saved bytes hold.
    m_view->UndoHistory().UndoAction();
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

TEST_F(Arrange, FlipTurnsEachObjectOverInItsOwnPlace)
{
    // The expected points 0 and 1 of each line after the flip. The point order matters: the
    // extents alone would look the same before and after.
    struct Row {
        UINT command;
        LongPoint first[2];
        LongPoint second[2];
    };
    // Each line mirrors about its own middle. The first runs from x 110 to 150, so 110 becomes 150
    // and the y values stay; the second has its middle at x 210, so 200 becomes 220. A flip about
    // the common box, x 110 to 220, would have carried the first line to the right side.
    const Row rows[] = {
        {kCmdFlipHorizontal, {{Pt(150), Pt(110)}, {Pt(110), Pt(130)}}, {{Pt(220), Pt(110)}, {Pt(200), Pt(150)}}},
        {kCmdFlipVertical, {{Pt(110), Pt(130)}, {Pt(150), Pt(110)}}, {{Pt(200), Pt(150)}, {Pt(220), Pt(110)}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        m_view->Selecting().ClearSelectionList();
        Layer()->DeleteAllShapes();
        CVQShape* a = AddLine(110, 110, 150, 130);
        CVQShape* b = AddLine(200, 110, 220, 150);
        Select({a, b});
        const QByteArray before = DocBytes();
        Run(row.command);
        EXPECT_EQ(a->GetShapePoint(0), row.first[0]);
        EXPECT_EQ(a->GetShapePoint(1), row.first[1]);
        EXPECT_EQ(b->GetShapePoint(0), row.second[0]);
        EXPECT_EQ(b->GetShapePoint(1), row.second[1]);
        EXPECT_EQ(LastUndoId(), kUndoFlip);
        m_view->UndoHistory().UndoAction();
        EXPECT_EQ(DocBytes(), before);
    }
}

TEST_F(Arrange, RotateToZeroTurnsBackUnlessTiedToAnotherSelectedObject)
{
    CVQShape* rect = AddRect(100, 100, 160, 140);
    rect->Rotate(0x1E0000, 0, LongPoint{0, 0});
    // Guards the test itself: with no rotation to begin with, the zero below would say nothing.
    ASSERT_NE(rect->m_rotation, 0);
    Select({rect});
    const QByteArray before = DocBytes();
    Run(kCmdRotateToZero);
    EXPECT_EQ(rect->m_rotation, 0);
    EXPECT_EQ(LastUndoId(), kUndoRotateToZero);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);

    // Undo replaced the object, so the old pointer is no longer good. The one fetched here is
    // turned again.
    rect = Layer()->m_shapes[0];
    CVQShape* line = AddLine(300, 300, 340, 300);
    // Two link entries with the same number tie vertex 0 of the rectangle to vertex 0 of the line.
    // Both objects are selected, which is the case the command refuses.
    Layer()->m_links.AddTail(new CLinkVertex(1, rect, 0));
    Layer()->m_links.AddTail(new CLinkVertex(1, line, 0));
    Select({rect, line});
    const Fixed turned = rect->m_rotation;
    const int steps = m_view->UndoHistory().GetUndoPosition();
    Run(kCmdRotateToZero);
    // One beep in the whole test: the refusal gives it, and the successful run above gave none.
    EXPECT_EQ(m_beeps, 1);
    // The line was added in front, so the rectangle is now at index 1. It is read from the layer
    // so as not to rely on the old pointer.
    EXPECT_EQ(Layer()->m_shapes[1]->m_rotation, turned);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), steps);
}

// The alignment options are reached through a static function and so outlive a single view. The
// fixture saves them, puts known user choices in their place and restores them at the end, or one
// test would leak its options into the next. Two rectangles are selected; the third is the
// reference that gets clicked.
class Align : public CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        m_saved = CSolvaneView::CSelectionOperations::Alignment();
        // The user's own choices, which the one-shot buttons must not change.
        CSolvaneView::CSelectionOperations::Alignment() = CSolvaneView::CSelectionOperations::AlignmentSettings{};
        // Differs from the mode 1 that a button sets while it waits, so options that were not put
        // back would show.
        CSolvaneView::CSelectionOperations::Alignment().mode = 2;
        CSolvaneView::CSelectionOperations::Alignment().selectedFlags = 4;
        CSolvaneView::CSelectionOperations::Alignment().referenceFlags = 16;
        m_first = AddRect(10, 10, 30, 30);
        m_second = AddRect(50, 40, 80, 60);
        m_reference = AddRect(200, 100, 260, 150);
        Select({m_first, m_second});
    }
    void TearDown() override
    {
        // Restored before the base class tears down, whatever the test did to the options.
        CSolvaneView::CSelectionOperations::Alignment() = m_saved;
        CommandFixture::TearDown();
    }
    // Besides the three values chosen in SetUp, the saved flag must be off again once a button's
    // mode has ended.
    void ExpectUserChoices()
    {
        const CSolvaneView::CSelectionOperations::AlignmentSettings& s = CSolvaneView::CSelectionOperations::Alignment();
        EXPECT_EQ(s.mode, 2);
        EXPECT_EQ(s.selectedFlags, 4);
        EXPECT_EQ(s.referenceFlags, 16);
        EXPECT_FALSE(s.saved);
    }
    POINT PageOf(double x, double y)
    {
        POINT p;
        m_view->Services().GetMapper().LPtoDPPoint(p, LongPoint{Pt(x), Pt(y)});
        return p;
    }

    // The options as they were before SetUp replaced them.
    CSolvaneView::CSelectionOperations::AlignmentSettings m_saved;
    CVQShape* m_first = nullptr;
    CVQShape* m_second = nullptr;
    CVQShape* m_reference = nullptr;
};

TEST_F(Align, ButtonsAlignOnTheClickedObjectAndLeaveTheOptions)
{
    // Which edge or middle lines up, and where the reference puts it.
    struct Row {
        UINT command;
        bool horizontal;
        double edge;   // left, right, top, bottom or the middle of the reference
    };
    // The edge is where both objects must end up. For Align Right the first, 20 wide, comes to 240
    // to 260 and the second, 30 wide, to 230 to 260. The middles are 100 + 50 / 2 = 125 and 200 +
    // 60 / 2 = 230.
    const Row rows[] = {
        {kCmdAlignLeft, true, 200},  {kCmdAlignRight, true, 260},          {kCmdAlignTop, false, 100},
        {kCmdAlignBottom, false, 150}, {kCmdAlignMiddleTopBottom, false, 125}, {kCmdAlignMiddleLeftRight, true, 230},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        const LongRect firstBefore = m_first->GetExtents();
        const LongRect secondBefore = m_second->GetExtents();
        const QByteArray before = DocBytes();
        ASSERT_TRUE(Enabled(row.command));
        Run(row.command);
        // The button itself moves nothing yet; it starts a mode that waits for a press on the
        // reference object.
        ASSERT_EQ(m_view->Editor().ModeTool(), kModeToolAlignObject);
        // The point lies on the left edge of the reference, halfway down.
        m_view->Selecting().OnAlignModePress(PageOf(200, 125), true);
        EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
        for (auto [shape, was] : {std::pair{m_first, firstBefore}, std::pair{m_second, secondBefore}}) {
            const LongRect e = shape->GetExtents();
            const Fixed value = row.command == kCmdAlignLeft         ? e.left
                                : row.command == kCmdAlignRight      ? e.right
                                : row.command == kCmdAlignTop        ? e.top
                                : row.command == kCmdAlignBottom     ? e.bottom
                                : row.command == kCmdAlignMiddleTopBottom ? Fixed(e.top + (e.bottom - e.top) / 2)
                                                                      : Fixed(e.left + (e.right - e.left) / 2);
            EXPECT_EQ(value, Pt(row.edge));
            // The other axis stays.
            if (row.horizontal)
                EXPECT_EQ(e.top, was.top);
            else
                EXPECT_EQ(e.left, was.left);
        }
        EXPECT_EQ(LastUndoId(), kUndoAlign);
        ExpectUserChoices();
        m_view->UndoHistory().UndoAction();
        EXPECT_EQ(DocBytes(), before);
        // Undo put new objects in the layer. The newest is in front, so the reference is at 0, the
        // second at 1 and the first at 2; the selection is made again from the new pointers.
        m_first = Layer()->m_shapes[2];
        m_second = Layer()->m_shapes[1];
        Select({m_first, m_second});
    }
}

TEST_F(Align, LeavingTheButtonsModeWithoutAClickLeavesTheOptions)
{
    struct Ending {
        const char* name;
        std::function<void(CSolvaneView&)> end;
    };
    // Four ways out of the mode without a press on an object. Each must put the user's options
    // back.
    const Ending endings[] = {
        {"Esc", [](CSolvaneView& v) { v.OnKeyDown(VK_ESCAPE, false); }},
        {"another tool", [](CSolvaneView& v) { v.OnCmdMsg(kToolMarquee, CCmdTarget::Code::Command, nullptr); }},
        {"the arrow tool", [](CSolvaneView& v) { v.Editor().SelectArrowTool(); }},
        {"another mode", [](CSolvaneView& v) { v.Editor().BeginModeTool(kModeToolLink, 0, PointSnapMode::Off); }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        const QByteArray before = DocBytes();
        Run(kCmdAlignBottom);
        ASSERT_EQ(m_view->Editor().ModeTool(), kModeToolAlignObject);
        // Shows that the button's own options are in force while it waits, so the check after the
        // ending really tests their return.
        EXPECT_EQ(CSolvaneView::CSelectionOperations::Alignment().mode, 1);
        ending.end(*m_view);
        ExpectUserChoices();
        EXPECT_EQ(DocBytes(), before);
        // The last ending starts another mode, which would otherwise still be running.
        m_view->Editor().EndModeTool();
    }
}

TEST_F(Align, APressOnEmptySpaceKeepsWaitingForTheReference)
{
    const QByteArray before = DocBytes();
    Run(kCmdAlignLeft);
    // This point lies outside all three rectangles, so there is no reference to align on and the
    // mode goes on.
    m_view->Selecting().OnAlignModePress(PageOf(400, 400), true);
    EXPECT_EQ(m_view->Editor().ModeTool(), kModeToolAlignObject);
    EXPECT_EQ(DocBytes(), before);
    m_view->Selecting().OnAlignModePress(PageOf(200, 125), true);
    EXPECT_EQ(m_first->GetExtents().left, Pt(200));
    ExpectUserChoices();
}

TEST_F(Align, AlignAgainToTheGridPutsEachDatumOnAGridPoint)
{
    // The grid starts at the origin with a step of 9 points. No corner or centre of the two
    // rectangles lies on a multiple of 9.
    m_view->SetGrid(ScalePair{9, 1}, LongPoint{0, 0});
    CSolvaneView::CSelectionOperations::Alignment().mode = 3;
    CSolvaneView::CSelectionOperations::Alignment().selectedFlags = 1;
    ASSERT_TRUE(Enabled(kCmdAlignAgain));
    // Aligning to the grid needs no reference, so the command acts at once without a press.
    Run(kCmdAlignAgain);
    for (CVQShape* shape : {m_first, m_second}) {
        const LongPoint d = shape->GetDatum();
        EXPECT_EQ(d.x % Pt(9), 0);
        EXPECT_EQ(d.y % Pt(9), 0);
    }
    EXPECT_EQ(LastUndoId(), kUndoAlign);
}

TEST_F(Align, DistributeSpacesTheObjectsInSelectionOrder)
{
    CVQShape* middle = AddRect(70, 80, 90, 100);   // centre (80, 90)
    // Centres: first (20, 20), second (65, 50), middle (80, 90).
    Select({m_first, middle, m_second});
    const QByteArray before = DocBytes();
    Run(kCmdDistributeHorizontally);
    // The box of the centres runs from x 20 to 80, its middle y is 55.
    const double xs[] = {20, 50, 80};
    // The object at (80, 90) was the rightmost but was selected second, so it gets x 50, and the
    // one from x 65 goes to 80. Sorting by position would swap these two.
    const CVQShape* order[] = {m_first, middle, m_second};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(order[i]->GetExtentsCenter(), (LongPoint{Pt(xs[i]), Pt(55)}));
    }
    EXPECT_EQ(LastUndoId(), kUndoDistribute);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

TEST_F(Align, DistributeNeedsTwoObjectsThatTakePart)
{
    EXPECT_TRUE(Enabled(kCmdDistributeVertically));
    // A locked object takes no part, which leaves one object and nothing to distribute.
    m_second->m_locked = 1;
    EXPECT_FALSE(Enabled(kCmdDistributeVertically));
    EXPECT_FALSE(Enabled(kCmdDistributeDatumsHorizontally));
}

}  // namespace
