// The Layers window: its list follows the drawing through add, rename,
// reorder and delete; its commands refuse what they must with their
// messages; clicks on the marks and drags in the list act on the layers.

#include "AppTestSupport.h"

#include "app/LayerDoc.h"
#include "app/LayerFrame.h"
#include "app/LayerListView.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/VQLineShape.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

// Tests the layer commands at two levels: directly on a CLayerDoc bound to a drawing, and through
// a shown CLayerFrame by mouse and keyboard. The commands work on the current selection, so a test
// selects rows first, queues answers in MessageRecorder for the questions to come, calls the
// command and then looks at the drawing, the selection and the messages. The modified flag is
// cleared after the preparations, so that a set flag can only come from the step under test.
// Changes made behind the window's back need a Refresh() before its rows are used.
LongPoint Pt(double x, double y)
{
    // Coordinates are fixed point with 16 bits of fraction: 10 becomes 10 * 65536 = 655360.
    return LongPoint{Fixed(x * 65536), Fixed(y * 65536)};
}

class LayersWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_drawing.OnNewDocument(nullptr));
        m_drawing.SetModifiedFlag(false);
        m_doc.Bind(&m_drawing);
    }
    // The drawing with count layers in all, layer 0 active.
    void Layers(int count)
    {
        while (m_drawing.GetLayerCount() < count)
            m_doc.OnNewLayer();
        // Each new layer becomes the active one, so the active layer has to be set back after the
        // loop, and the flag cleared last of all.
        m_drawing.SetActiveLayer(0);
        m_drawing.SetModifiedFlag(false);
    }
    void AddLine(int layer)
    {
        auto* line = new CVQLineShape(Pt(10, 10), Pt(50, 20), 0);
        line->UpdateExtents();
        // Goes straight into the layer's shape list, past the drawing's commands; it serves to
        // make the layer count as not empty.
        m_drawing.GetLayer(layer)->m_shapes.Add(line);
    }
    std::vector<QString> Names() const
    {
        std::vector<QString> names;
        for (int r = 0; r < m_doc.GetLayerCount(); ++r)
            names.push_back(m_doc.GetLayerName(r));
        return names;
    }
    void Select(std::initializer_list<int> rows)
    {
        m_doc.ClearSelection();
        for (int r : rows)
            m_doc.AddToSelection(r);
    }

    MessageRecorder m_messages;
    // Declared before m_doc, so the drawing outlives the object that is bound to it.
    CSolvaneDoc m_drawing;
    CLayerDoc m_doc;
};

TEST_F(LayersWindow, ListFollowsAddRenameReorderAndDelete)
{
    // The first layer's name is read and not assumed; only the names of the added ones are spelled
    // out.
    const QString first = m_doc.GetLayerName(0);
    m_doc.OnNewLayer();
    m_doc.OnNewLayer();
    EXPECT_EQ(Names(), (std::vector<QString>{first, "Layer-2", "Layer-3"}));
    EXPECT_EQ(m_drawing.ActiveLayerIndex(), 2);

    EXPECT_TRUE(m_doc.RenameLayer(1, QStringLiteral("Walls \u00E9")));
    EXPECT_EQ(m_drawing.GetLayer(1)->m_name, "Walls \xC3\xA9");   // kept as UTF-8

    // The last layer, dragged before the first, takes the selection along.
    Select({2});
    // Row 2 goes to place 0 and the others move down one. Selection and active index both named
    // row 2 and must name row 0 afterwards.
    m_doc.MoveSelection(0);
    EXPECT_EQ(Names(), (std::vector<QString>{"Layer-3", first, "Walls \u00E9"}));
    EXPECT_EQ(m_doc.GetSelection(), std::vector<int>{0});
    EXPECT_EQ(m_drawing.ActiveLayerIndex(), 0);   // the active layer moved with it

    // This layer is empty, not active and not the last, so it goes without a question and the
    // selection is emptied.
    Select({1});
    m_doc.OnDeleteLayers();
    EXPECT_EQ(Names(), (std::vector<QString>{"Layer-3", "Walls \u00E9"}));
    EXPECT_TRUE(m_doc.GetSelection().empty());
    EXPECT_TRUE(m_messages.texts.empty());
}

TEST_F(LayersWindow, DeleteRefusesTheLastLayerAndAsksAboutShapes)
{
    Select({0});
    m_doc.OnDeleteLayers();
    EXPECT_TRUE(m_messages.Shown(kMsgLastLayer));
    EXPECT_EQ(m_drawing.GetLayerCount(), 1);

    Layers(3);
    AddLine(1);
    // All three rows may be selected here: the No keeps Layer-2, so one layer remains although
    // active layer 0 goes. The question is the second message, after the refusal above.
    Select({0, 1, 2});
    m_messages.answers = {IDNO};
    m_doc.OnDeleteLayers();
    // The layer with the line was asked about and kept; the two empty ones
    // went.
    ASSERT_EQ(m_messages.texts.size(), 2u);
    EXPECT_TRUE(m_messages.texts[1].startsWith(QStringLiteral("The layer \"Layer-2\" contains shapes.")));
    EXPECT_EQ(m_drawing.GetLayerCount(), 1);
    EXPECT_EQ(m_drawing.GetLayer(0)->CountShapes(false), 1);
    EXPECT_TRUE(m_drawing.IsModified());
}

TEST_F(LayersWindow, MergeChecksScalesAndAsksFirst)
{
    Layers(3);
    // A scale unlike layer 0's makes the merge impossible; it is refused with a message and no
    // answer is needed.
    m_drawing.GetLayer(2)->m_scaleIndex = 7;
    Select({2, 0});
    m_doc.OnMergeLayers();
    EXPECT_TRUE(m_messages.Shown(kMsgMergeScales));
    EXPECT_EQ(m_drawing.GetLayerCount(), 3);

    Select({0, 1});
    m_messages.answers = {IDCANCEL};
    m_doc.OnMergeLayers();
    EXPECT_TRUE(m_messages.Shown(kMsgNotUndoable));
    EXPECT_EQ(m_drawing.GetLayerCount(), 3);

    // The line is put in layer 1 so that the count in layer 0 after the merge shows its shapes
    // were carried over.
    AddLine(1);
    m_messages.answers = {IDOK};
    m_doc.OnMergeLayers();
    EXPECT_EQ(m_drawing.GetLayerCount(), 2);
    EXPECT_EQ(m_drawing.GetLayer(0)->CountShapes(false), 1);
    EXPECT_TRUE(m_doc.GetSelection().empty());
}

TEST_F(LayersWindow, RenameToATakenNameIsRefused)
{
    Layers(2);
    const CString before = m_drawing.GetLayer(1)->m_name;
    // Success is returned for the unchanged name, but the drawing must not be marked modified by
    // it.
    EXPECT_TRUE(m_doc.RenameLayer(1, m_doc.GetLayerName(1)));   // its own name: nothing
    EXPECT_FALSE(m_drawing.IsModified());
    EXPECT_FALSE(m_doc.RenameLayer(1, m_doc.GetLayerName(0)));
    EXPECT_TRUE(m_messages.Shown(kMsgNameTaken));
    EXPECT_EQ(m_drawing.GetLayer(1)->m_name, before);
}

TEST_F(LayersWindow, StatesCycleAndMarkTheDrawingChanged)
{
    Layers(2);
    using S = CLayerDoc::LayerDisplayState;
    std::vector<S> seen;
    // Three steps go once round: normal to grayed, grayed to hidden, hidden back to normal.
    for (int i = 0; i < 3; ++i) {
        m_doc.CycleLayerState(1);
        seen.push_back(m_doc.GetLayerState(1));
    }
    EXPECT_EQ(seen, (std::vector<S>{CLayerDoc::kGrayed, CLayerDoc::kHidden, CLayerDoc::kNormal}));
    m_drawing.GetLayer(0)->m_grayed = 1;
    m_doc.CycleLayerState(0);   // the active layer always comes back normal
    EXPECT_EQ(m_doc.GetLayerState(0), CLayerDoc::kNormal);

    // Show, Hide and Gray change what is saved: the drawing is marked.
    struct Case {
        void (CLayerDoc::*command)();
        S expected;
    };
    for (const Case& c : {Case{&CLayerDoc::OnHideLayers, CLayerDoc::kHidden}, Case{&CLayerDoc::OnGrayLayers, CLayerDoc::kGrayed},
                          Case{&CLayerDoc::OnShowLayers, CLayerDoc::kNormal}}) {
        // Cleared in each round, so every command has to mark the drawing itself and cannot rely
        // on the one before.
        m_drawing.SetModifiedFlag(false);
        // The active layer is selected too: Hide and Gray must pass over it while they change
        // layer 1.
        Select({0, 1});
        (m_doc.*c.command)();
        EXPECT_EQ(m_doc.GetLayerState(1), c.expected);
        EXPECT_EQ(m_doc.GetLayerState(0), CLayerDoc::kNormal);   // the active one stays
        EXPECT_TRUE(m_drawing.IsModified());
    }
}

TEST_F(LayersWindow, AnotherDrawingOrFewerLayersNeverLeaveStaleRows)
{
    Layers(4);
    Select({1, 3});
    CSolvaneDoc other;
    ASSERT_TRUE(other.OnNewDocument(nullptr));
    // The selection is a list of row numbers and means nothing in another drawing; kept, it would
    // name rows that other does not have.
    m_doc.Bind(&other);
    EXPECT_TRUE(m_doc.GetSelection().empty());
    EXPECT_FALSE(m_doc.CanDelete());
    EXPECT_FALSE(m_doc.CanShow());

    // Also lets go of other, which is destroyed at the end of this test, before m_doc.
    m_doc.Bind(&m_drawing);
    Select({1, 3});
    m_drawing.DeleteLayer(3);   // deleted elsewhere
    // Three layers are left, so row 3 is dropped and row 1 stays; true reports that something was
    // removed.
    EXPECT_TRUE(m_doc.ClipSelection());
    EXPECT_EQ(m_doc.GetSelection(), std::vector<int>{1});
    m_doc.OnHideLayers();
    EXPECT_EQ(m_doc.GetLayerState(1), CLayerDoc::kHidden);
}

TEST_F(LayersWindow, CustomScaleShowsTheRatio)
{
    m_drawing.SetCustomScale(3, 7);
    // An index of -1 stands for the drawing's custom scale, so the name is made from its two
    // numbers and not looked up.
    m_drawing.GetLayer(0)->m_scaleIndex = -1;
    EXPECT_EQ(m_doc.GetLayerScaleName(0), QStringLiteral("3 : 7"));
    m_drawing.SetEnglishUnits(1);
    m_drawing.GetLayer(0)->m_scaleIndex = 4;
    EXPECT_EQ(m_doc.GetLayerScaleName(0), QStringLiteral("1 : 1"));
    // The index stays at 4, but the name now comes from the other unit system's scales.
    m_drawing.SetEnglishUnits(0);
    EXPECT_EQ(m_doc.GetLayerScaleName(0), LoadQString(164 + 3));
    // A row beyond the last layer is an error that throws, not an empty name.
    EXPECT_THROW(m_doc.GetLayerName(5), CInvalidArgException);
}

// The window itself: marks, selection clicks, a drag and in-place renaming.
class LayersWindowWidget : public LayersWindow {
protected:
    void SetUp() override
    {
        LayersWindow::SetUp();
        m_frame = std::make_unique<CLayerFrame>([this] { return &m_drawing; }, [](CSolvaneDoc*) { return true; });
        m_frame->resize(300, 400);
        m_frame->show();
        m_frame->Refresh();
        m_list = m_frame->GetListView();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
    }
    QPoint RowPoint(int row, int x) const { return QPoint(x, row * CLayerListView::kRowHeight + 10); }
    // The window's own CLayerDoc, apart from the inherited m_doc. Both work on m_drawing, but each
    // has its own selection, so Select() does not select rows in the window.
    CLayerDoc& Doc() { return m_frame->GetLayerDoc(); }

    std::unique_ptr<CLayerFrame> m_frame;
    CLayerListView* m_list = nullptr;
};

TEST_F(LayersWindowWidget, ClicksActivateCycleAndSelect)
{
    QTest::mouseClick(m_frame->GetButton(kCmdNewLayer), Qt::LeftButton);
    QTest::mouseClick(m_frame->GetButton(kCmdNewLayer), Qt::LeftButton);
    ASSERT_EQ(m_drawing.GetLayerCount(), 3);
    EXPECT_FALSE(m_frame->GetButton(kCmdDeleteLayer)->isEnabled());   // nothing selected

    QWidget* port = m_list->viewport();
    QTest::mouseClick(port, Qt::LeftButton, {}, RowPoint(0, 5));       // the active mark
    EXPECT_EQ(m_drawing.ActiveLayerIndex(), 0);
    QTest::mouseClick(port, Qt::LeftButton, {}, RowPoint(1, 30));      // the state mark
    EXPECT_EQ(Doc().GetLayerState(1), CLayerDoc::kGrayed);

    QTest::mouseClick(port, Qt::LeftButton, {}, RowPoint(0, 80));
    // Shift extends the selection from the row clicked before, 0, to this one and takes row 1 with
    // it.
    QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, RowPoint(2, 80));
    EXPECT_EQ(Doc().GetSelection(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(m_frame->GetButton(kCmdDeleteLayer)->isEnabled());
    EXPECT_TRUE(m_frame->GetButton(kCmdMergeLayers)->isEnabled());
}

TEST_F(LayersWindowWidget, DraggingTheSelectionMovesItsLayers)
{
    Layers(3);
    // Layers() adds through m_doc, not through the window's document, so the window has to catch
    // up before its rows are clicked.
    m_frame->Refresh();
    const QString moved = Doc().GetLayerName(0);
    QWidget* port = m_list->viewport();
    QTest::mouseClick(port, Qt::LeftButton, {}, RowPoint(0, 80));
    // The click before only selects the row; it is a press on a row already selected that starts
    // the drag.
    QTest::mousePress(port, Qt::LeftButton, {}, RowPoint(0, 80));
    QTest::mouseMove(port, RowPoint(3, 10));   // the band after the last row
    QTest::mouseRelease(port, Qt::LeftButton, {}, RowPoint(3, 10));
    // Dropped at place 3, after the last row, the layer ends at index 2, because its own removal
    // moves the others up.
    EXPECT_EQ(Doc().GetLayerName(2), moved);
    EXPECT_EQ(Doc().GetSelection(), std::vector<int>{2});
}

TEST_F(LayersWindowWidget, InPlaceRenameReopensOnATakenName)
{
    Layers(2);
    m_frame->Refresh();
    m_list->BeginRename(1);
    QLineEdit* edit = m_list->GetEditBox();
    ASSERT_TRUE(edit->isVisible());
    edit->setText(Doc().GetLayerName(0));
    // A refused name leaves the edit box open for another try; Return below commits the free name
    // and closes it.
    m_list->CommitRename();
    EXPECT_TRUE(m_messages.Shown(kMsgNameTaken));
    EXPECT_TRUE(edit->isVisible());
    edit->setText(QStringLiteral("Doors"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(Doc().GetLayerName(1), QStringLiteral("Doors"));
}

}  // namespace

namespace {

// Without a drawing the window's buttons do nothing, and none of them is
// offered: "+" included. With one, "+" is.
TEST_F(LayersWindow, NoButtonIsOfferedWithoutADrawing)
{
    // The frame's callback holds this pointer by reference, so setting it and calling Refresh() is
    // enough to give the open window a drawing.
    CSolvaneDoc* shown = nullptr;
    CLayerFrame frame([&shown] { return shown; }, [](CSolvaneDoc*) { return false; });
    frame.Refresh();
    for (const UINT command : {kCmdNewLayer, kCmdDeleteLayer, kCmdMergeLayers})
        EXPECT_FALSE(frame.GetButton(command)->isEnabled()) << command;
    shown = &m_drawing;
    frame.Refresh();
    EXPECT_TRUE(frame.GetButton(kCmdNewLayer)->isEnabled());
}

}  // namespace
