// Layer Setup and Rename: the controls follow the selection, the commands
// act on the drawing with their messages, and a taken name is asked for
// again with the Rename dialog's texts.

#include "AppTestSupport.h"

#include "app/AppPrompts.h"
#include "widgets/DialogText.h"
#include "app/LayerSetupDlg.h"
#include "app/LoadLayerDlg.h"
#include "app/RenameDlg.h"
#include "document/Layer.h"
#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "platform/ModalDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Drives CLayerSetupDlg, CRenameDlg and CLoadLayerDlg without a user, by calling their handlers or
// sending keys, and checks both the controls and the drawing behind them. The fixture's dialog
// reaches its drawing through a callback; Refresh() fills the controls, and Select() sets the rows
// and then updates the controls before a command is called. Message boxes are answered from
// MessageRecorder's list, and the rename dialogs that AddLayer() opens by a runner that stands in
// for the modal loop. Row numbers are layer indices, and the highest index is the front.
class LayerSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_drawing.OnNewDocument(nullptr));
        m_drawing.SetTitle(QStringLiteral("Plan"));
        while (m_drawing.GetLayerCount() < 4)
            m_drawing.AddLayer();
        m_drawing.SetActiveLayer(0);
        // The callback reads m_bound each time it is called, so the dialog follows whatever
        // drawing the pointer names at that moment.
        m_dialog = std::make_unique<CLayerSetupDlg>([this] { return m_bound; }, [](CSolvaneDoc*) { return true; });
        m_dialog->Refresh();
    }
    void Select(std::initializer_list<int> rows)
    {
        QListWidget* list = m_dialog->GetList();
        list->clearSelection();
        for (int r : rows) {
            // The Select flag adds the row to the selection instead of replacing it. The last row
            // in the list also becomes the current one, which OnArrange() moves.
            list->setCurrentRow(r, QItemSelectionModel::Select);
        }
        m_dialog->UpdateControls();
    }
    // Names in index order, from the back layer to the front one, taken from the drawing and not
    // from the list, so a test can tell the two apart.
    std::vector<QString> Names() const
    {
        std::vector<QString> names;
        for (int i = 0; i < m_drawing.GetLayerCount(); ++i)
            names.push_back(QString::fromUtf8(m_drawing.GetLayer(i)->m_name.c_str()));
        return names;
    }

    MessageRecorder m_messages;
    CSolvaneDoc m_drawing;
    CSolvaneDoc* m_bound = &m_drawing;
    std::unique_ptr<CLayerSetupDlg> m_dialog;
};

TEST_F(LayerSetup, FilledFromTheDrawing)
{
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("Plan Layer Setup"));
    EXPECT_EQ(m_dialog->GetList()->count(), 4);
    EXPECT_EQ(m_dialog->GetList()->currentRow(), 0);
    EXPECT_EQ(m_dialog->GetNameEdit()->text(), QStringLiteral("Layer-1"));
    // The number of scales offered depends on the drawing's units, so the test asks the drawing
    // and does not assume a default.
    const bool english = m_drawing.EnglishUnits() != 0;
    EXPECT_EQ(m_dialog->GetScale()->count(), english ? 25 : 22);   // the system's names
    EXPECT_EQ(m_dialog->GetScale()->currentText(),
              LoadQString(ScaleNameId(english, m_drawing.GetLayer(0)->m_scaleIndex)));
    EXPECT_FALSE(m_dialog->GetHidden()->isEnabled());   // the active layer
    EXPECT_FALSE(m_dialog->GetButton(CLayerSetupDlg::kMerge)->isEnabled());
}

TEST_F(LayerSetup, WithoutADrawingEverythingIsOff)
{
    // The checks below use a second dialog that has had no drawing from the start; this also takes
    // the drawing from the fixture's own.
    m_bound = nullptr;
    CSolvaneDoc* gone = nullptr;
    CLayerSetupDlg dialog([&gone] { return gone; }, [](CSolvaneDoc*) { return false; });
    dialog.Refresh();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Layer Setup"));
    EXPECT_EQ(dialog.GetList()->count(), 0);
    // The element type is spelled out because the getters return different widget classes, from
    // which no common type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.GetList(), dialog.GetNameEdit(), dialog.GetHidden(),
                                                      dialog.GetGrayed(), dialog.GetScale(),
                                                      dialog.GetButton(CLayerSetupDlg::kAdd),
                                                      dialog.GetButton(CLayerSetupDlg::kDelete)})
        EXPECT_FALSE(w->isEnabled());
}

TEST_F(LayerSetup, MixedBoxesAndTheActiveLayerInTheSelection)
{
    // One hidden layer of the two selected makes the box mixed; neither is the active one, so the
    // box can be used.
    m_drawing.GetLayer(2)->m_hidden = 1;
    Select({1, 2});
    EXPECT_EQ(m_dialog->GetHidden()->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(m_dialog->GetHidden()->isEnabled());
    EXPECT_TRUE(m_dialog->GetButton(CLayerSetupDlg::kMerge)->isEnabled());
    EXPECT_FALSE(m_dialog->GetNameEdit()->isEnabled());
    // A mixed box clicked becomes unchecked: both layers are shown.
    m_dialog->OnHidden();
    EXPECT_EQ(m_drawing.GetLayer(1)->m_hidden, 0);
    EXPECT_EQ(m_drawing.GetLayer(2)->m_hidden, 0);

    // With active layer 0 among the rows the Hidden box is off. Layer 2 was shown again above, so
    // the box is plainly unchecked and not mixed.
    Select({0, 2});
    EXPECT_FALSE(m_dialog->GetHidden()->isEnabled());
    EXPECT_EQ(m_dialog->GetHidden()->checkState(), Qt::Unchecked);
    EXPECT_EQ(m_dialog->GetGrayed()->checkState(), Qt::Unchecked);
}

TEST_F(LayerSetup, ArrangeMovesTheCaretRowOnly)
{
    struct Case {
        int caret;
        int choice;   // 0 front, 1 back, 2 forward, 3 back one
        int landsAt;  // -1: nothing moves
    };
    // The cases run on one drawing and their moves add up, which is why before is read afresh in
    // each. The first takes Layer-2 from row 1 to row 3, giving 1, 3, 4, 2; the second then takes
    // Layer-4 from row 2 to row 0.
    for (const Case& c : {Case{1, 0, 3}, Case{2, 1, 0}, Case{3, 2, -1}, Case{0, 3, -1}, Case{1, 2, 2}, Case{2, 3, 1}}) {
        const std::vector<QString> before = Names();
        Select({c.caret});
        m_dialog->OnArrange(c.choice);
        const std::vector<QString> after = Names();
        if (c.landsAt < 0) {
            EXPECT_EQ(after, before) << c.caret << " " << c.choice;
            continue;
        }
        EXPECT_EQ(after[size_t(c.landsAt)], before[size_t(c.caret)]) << c.caret << " " << c.choice;
        // The current row goes with the layer, so a repeated command would move the same one
        // again.
        EXPECT_EQ(m_dialog->GetList()->currentRow(), c.landsAt);
    }
}

TEST_F(LayerSetup, DeleteKeepsALayerAndSelectsTheFirstRow)
{
    // Deleting all four rows would leave no layer, so the command is refused as a whole and none
    // of them goes.
    Select({0, 1, 2, 3});
    m_dialog->OnDelete();
    EXPECT_TRUE(m_messages.Shown(kMsgLastLayer));
    EXPECT_EQ(m_drawing.GetLayerCount(), 4);

    // The active layer is put outside the rows to be deleted. It ends up at index 1, so selecting
    // row 0 cannot be mistaken for following the active layer.
    m_drawing.SetActiveLayer(3);
    m_dialog->Refresh();
    Select({1, 2});
    m_dialog->OnDelete();
    EXPECT_EQ(Names(), (std::vector<QString>{"Layer-1", "Layer-4"}));
    EXPECT_EQ(m_dialog->GetList()->count(), 2);
    EXPECT_EQ(m_dialog->GetList()->currentRow(), 0);   // even though layer 1 is active
}

TEST_F(LayerSetup, UpAndDownWrapRound)
{
    Select({0});
    QTest::keyClick(m_dialog->GetList(), Qt::Key_Up);
    EXPECT_EQ(m_dialog->GetList()->currentRow(), 3);
    // The name box passes Up and Down on to the list, so the rows can be stepped through while the
    // focus is in it.
    QTest::keyClick(m_dialog->GetNameEdit(), Qt::Key_Down);
    EXPECT_EQ(m_dialog->GetList()->currentRow(), 0);
    EXPECT_EQ(m_dialog->GetNameEdit()->text(), QStringLiteral("Layer-1"));
}

TEST_F(LayerSetup, RenameAddAndScale)
{
    Select({1});
    // Layer 2 already has this name: the rename is refused with a message and layer 1 keeps its
    // old one.
    m_dialog->GetNameEdit()->setText(QStringLiteral("Layer-3"));
    m_dialog->OnRename();
    EXPECT_TRUE(m_messages.Shown(kMsgNameTaken));
    EXPECT_EQ(Names()[1], QStringLiteral("Layer-2"));
    m_dialog->GetNameEdit()->setText(QStringLiteral("Doors"));
    m_dialog->OnRename();
    EXPECT_EQ(Names()[1], QStringLiteral("Doors"));
    EXPECT_EQ(m_dialog->GetList()->item(1)->text(), QStringLiteral("Doors"));

    m_dialog->OnAdd();
    EXPECT_EQ(m_drawing.GetLayerCount(), 5);
    EXPECT_EQ(m_dialog->GetList()->currentRow(), 4);
    EXPECT_EQ(m_drawing.ActiveLayerIndex(), 4);

    Select({1});
    m_dialog->OnScale(4);   // item 4 is index 5, "1 : 2"
    EXPECT_EQ(m_drawing.GetLayer(1)->m_scaleIndex, 5);
}

TEST_F(LayerSetup, MergeAsksFirst)
{
    Select({1, 2});
    m_messages.answers = {IDCANCEL};
    m_dialog->OnMerge();
    EXPECT_EQ(m_drawing.GetLayerCount(), 4);
    // The refused merge left the selection alone, so the same two layers are merged now without
    // selecting them again.
    m_messages.answers = {IDOK};
    m_dialog->OnMerge();
    EXPECT_EQ(m_drawing.GetLayerCount(), 3);
    EXPECT_EQ(m_dialog->GetList()->count(), 3);
}

TEST(RenameDialog, AsksForAnotherNameWithTheKindInItsTexts)
{
    CRenameDlg dialog(QStringLiteral("Walls"), kLayerWord);
    EXPECT_EQ(dialog.GetMessage()->text(),
              QStringLiteral("The name \"Walls\" belongs to an existing layer. Please rename the layer to be loaded."));
    EXPECT_EQ(dialog.GetLabel()->text(), QStringLiteral("Layer name:"));
    EXPECT_EQ(dialog.GetEdit()->text(), QStringLiteral("Walls"));
}

TEST(RenameDialog, AddingATakenNameAsksUntilItIsFree)
{
    CSolvaneDoc drawing;
    ASSERT_TRUE(drawing.OnNewDocument(nullptr));
    drawing.AddLayer("Walls");
    CAppPrompts prompts;
    DocumentPrompts* previous = DocumentPrompts::Install(&prompts);
    std::vector<QString> offered;
    // The first answer is the taken name once more and forces a second round; the second is free
    // and ends the asking.
    std::deque<QString> typed = {QStringLiteral("Walls"), QStringLiteral("Walls 2")};
    // Stands in for the modal loop, which would wait for a user. It notes the name offered, types
    // the next answer and accepts.
    ModalDialogRunner old = SetModalDialogRunner([&](QDialog& d) {
        auto& rename = static_cast<CRenameDlg&>(d);
        offered.push_back(rename.GetEdit()->text());
        rename.GetEdit()->setText(typed.front());
        typed.pop_front();
        return int(QDialog::Accepted);
    });
    CLayer* added = drawing.AddLayer("Walls");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->m_name, "Walls 2");
    EXPECT_EQ(offered, (std::vector<QString>{"Walls", "Walls"}));

    // Cancelling the rename gives up the whole addition: AddLayer() returns null and the count
    // stays as it was.
    SetModalDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    const int count = drawing.GetLayerCount();
    EXPECT_EQ(drawing.AddLayer("Walls"), nullptr);
    EXPECT_EQ(drawing.GetLayerCount(), count);
    // Both settings outlive this test. The runner has to be put back, and prompts must not stay
    // installed, since it is a local object about to be destroyed.
    SetModalDialogRunner(old);
    DocumentPrompts::Install(previous);
}

}  // namespace

namespace {

TEST(LoadLayerDialog, ListsTheSourceLayersAndLoadsOnlyAChosenRow)
{
    CSolvaneDoc source;
    ASSERT_TRUE(source.OnNewDocument(nullptr));
    source.SetTitle(QStringLiteral("Site"));
    // The three escaped bytes are the UTF-8 form of U+6728, so the list has to decode the name and
    // not show it byte by byte.
    source.AddLayer("Trees \xE6\x9C\xA8");
    CLoadLayerDlg dialog(source);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Site Layers"));
    // A new drawing has one layer already, which puts the added one in row 1.
    ASSERT_EQ(dialog.GetList()->count(), 2);
    EXPECT_EQ(dialog.GetList()->item(1)->text(), QStringLiteral("Trees \u6728"));
    EXPECT_FALSE(dialog.GetLoad()->isEnabled());
    EXPECT_EQ(dialog.GetChosenRow(), -1);
    dialog.GetList()->setCurrentRow(1);
    EXPECT_TRUE(dialog.GetLoad()->isEnabled());
    EXPECT_EQ(dialog.GetChosenRow(), 1);
    // Clearing the selection must turn Load off again even though a row was chosen before.
    dialog.GetList()->clearSelection();
    EXPECT_FALSE(dialog.GetLoad()->isEnabled());
}

}  // namespace
