// The Move Object dialog (absolute and relative moves, Apply, Apply
// Reverse, the layer menu) and the Contract/Expand dialog (linked factors,
// what OK keeps and what Cancel leaves alone).

#include "LineOpTestSupport.h"

#include "widgets/NumberEdit.h"
#include "ids/EditToolIds.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"
#include "tools/ContractExpandDlg.h"
#include "tools/MoveObjectDlg.h"
#include "view/ViewTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Drives two modal dialogs through their widgets and checks both what the widgets show and what
// leaves the dialog. The move dialog reaches its surroundings through two callbacks, which the
// fixture answers from a stored reference position and a log of requested moves, so the tests read
// offsets, copy flags and layers from that log. The contract/expand dialog instead exchanges its
// factors through ContractExpandSettings(), which outlives each dialog and therefore has to be
// reset around every test. Message boxes are collected by the shared base fixture, whose SetUp and
// TearDown the derived ones call.
class MoveObjectDialog : public MessageCatcher {
protected:
    void SetUp() override
    {
        MessageCatcher::SetUp();
        SetInterfaceLanguage(UiLanguage::English);
        MakeInchDrawing(m_doc);
    }
    // A selection standing for the view's: its reference position moves
    // with every move the dialog asks for.
    CMoveObjectDlg::Actions Actions()
    {
        // Both callbacks capture the fixture, so a dialog built from them must not outlive the
        // test body's fixture object.
        CMoveObjectDlg::Actions actions;
        actions.getSelectionDatum = [this](LongPoint& out) {
            out = m_datum;
            return true;
        };
        actions.moveSelection = [this](const LongPoint& offset, bool copy, int layer) {
            m_moves.push_back({offset, copy, layer});
            // Advancing the position here lets a later read through getSelectionDatum see the
            // result of the move; with a fixed position, repeated moves could not add up.
            m_datum = m_datum + offset;
        };
        return actions;
    }
    struct Move {
        LongPoint offset;
        bool copy;
        int layer;
    };

    CSolvaneDoc m_doc;
    // Not a round number of the document's units.
    LongPoint m_datum = P(72.3, 144.7);
    std::vector<Move> m_moves;
};

TEST_F(MoveObjectDialog, AbsoluteModeMovesToTheTypedCoordinates)
{
    CMoveObjectDlg dialog(&m_doc, m_datum, Actions());
    EXPECT_TRUE(dialog.ModeButton(0)->isChecked());
    EXPECT_EQ(dialog.XLabel()->text(), LoadQString(kLabelAbsoluteX));
    EXPECT_FALSE(dialog.ApplyReverseButton()->isEnabled());
    EXPECT_EQ(dialog.XEdit()->GetUnitValue(), m_datum.x);
    EXPECT_EQ(dialog.YEdit()->GetUnitValue(), m_datum.y);
    // The same numbers: no move.
    dialog.OnApply();
    ASSERT_EQ(m_moves.size(), 1u);
    // An exact zero is expected although 72.3 units is about 1.004167 inches: an untouched field
    // has to give back its stored value, since a reparsed rounded text could shift the selection
    // slightly.
    EXPECT_EQ(m_moves[0].offset, P(0, 0));
    // X plus one inch.
    dialog.XEdit()->setText(QStringLiteral("%1").arg((72.3 + 72) / 72.0, 0, 'f', 6));
    dialog.OnApply();
    ASSERT_EQ(m_moves.size(), 2u);
    EXPECT_NEAR(m_moves[1].offset.x / 65536.0, 72, 1e-3);
    EXPECT_EQ(m_moves[1].offset.y, 0);
    // In absolute mode m_offset ends up as the moved reference position, about (144.3, 144.7), and
    // not as the distance of (72, 0) that was passed to the callback.
    EXPECT_EQ(dialog.m_offset, m_datum);
    EXPECT_FALSE(m_moves[1].copy);
    EXPECT_EQ(m_moves[1].layer, m_doc.ActiveLayerIndex());
}

TEST_F(MoveObjectDialog, RelativeModeRepeatsItsOffsetAndReverseTakesItBack)
{
    CMoveObjectDlg dialog(&m_doc, m_datum, Actions());
    dialog.ModeButton(1)->click();
    EXPECT_EQ(dialog.m_nMode, 1);
    EXPECT_EQ(dialog.XLabel()->text(), LoadQString(kLabelRelativeX));
    EXPECT_EQ(dialog.YLabel()->text(), LoadQString(kLabelRelativeY));
    EXPECT_TRUE(dialog.ApplyReverseButton()->isEnabled());
    // Switching to relative mode replaces the coordinates with a zero offset, so typing only X
    // below leaves Y at 0.
    EXPECT_EQ(dialog.XEdit()->GetUnitValue(), 0);
    dialog.XEdit()->setText(QStringLiteral("1"));
    dialog.CopyBox()->setChecked(true);
    const LongPoint start = m_datum;
    for (int i = 0; i < 3; ++i)
        dialog.ApplyButton()->click();
    dialog.ApplyReverseButton()->click();
    ASSERT_EQ(m_moves.size(), 4u);
    // Three moves of 72 units forward and one back leave 3 * 72 - 72 = 144 units.
    EXPECT_EQ(m_datum.x - start.x, IntToFixed(144));
    EXPECT_EQ(m_moves[0].offset, P(72, 0));
    EXPECT_EQ(m_datum.y, start.y);
    EXPECT_TRUE(m_moves[0].copy);
    EXPECT_EQ(m_moves[3].offset.x, -m_moves[0].offset.x);
    // Back in absolute mode the edits show the moved reference position.
    dialog.ModeButton(0)->click();
    EXPECT_EQ(dialog.XEdit()->GetUnitValue(), m_datum.x);
}

TEST_F(MoveObjectDialog, OnlyShownLayersOfTheActiveScaleCanBeChosen)
{
    auto add = [this] {
        EXPECT_NE(m_doc.AddLayer(), nullptr);
        // The new layer is taken to be the last one, so its index is one less than the count.
        return m_doc.GetLayerCount() - 1;
    };
    const int second = add();
    const int third = add();
    const int hidden = add();
    m_doc.SetActiveLayer(0);
    const int scale = m_doc.GetLayer(0)->m_scaleIndex;
    // The scales are set explicitly so that the expected list does not depend on what AddLayer
    // assigns: second and hidden share the active layer's scale, third differs.
    m_doc.GetLayer(second)->m_scaleIndex = scale;
    m_doc.GetLayer(hidden)->m_scaleIndex = scale;
    m_doc.GetLayer(third)->m_scaleIndex = scale + 1;
    m_doc.GetLayer(hidden)->m_hidden = 1;
    CMoveObjectDlg dialog(&m_doc, m_datum, Actions());
    std::vector<int> indices;
    std::vector<bool> enabled;
    for (const CMoveObjectDlg::LayerEntry& entry : dialog.LayerEntries()) {
        indices.push_back(entry.index);
        enabled.push_back(entry.enabled);
    }
    // A hidden layer is left out of the list even with a matching scale, while a visible layer of
    // another scale is listed but disabled.
    EXPECT_EQ(indices, (std::vector<int>{0, second, third}));
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(dialog.LayerName()->isEnabled());
    dialog.ChooseLayer(third);   // grayed: not taken
    EXPECT_EQ(dialog.m_nLayer, 0);
    dialog.ChooseLayer(second);
    EXPECT_EQ(dialog.m_nLayer, second);
    EXPECT_EQ(dialog.LayerName()->text(), QString::fromUtf8(m_doc.GetLayer(second)->m_name.c_str()));
    // Apply & Close reads the offset for the view and moves nothing itself.
    dialog.accept();
    EXPECT_TRUE(m_moves.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

class ContractExpandDialog : public MessageCatcher {
protected:
    void SetUp() override
    {
        MessageCatcher::SetUp();
        SetInterfaceLanguage(UiLanguage::English);
        ContractExpandSettings() = ContractExpandFactors();
    }
    void TearDown() override
    {
        // The settings are shared beyond this fixture's lifetime, so factors accepted in one test
        // would otherwise show up in whatever runs next.
        ContractExpandSettings() = ContractExpandFactors();
        MessageCatcher::TearDown();
    }
};

TEST_F(ContractExpandDialog, TheFirstOpeningShowsOneAndAHalfLinked)
{
    // Neither dialog is accepted, so the second pass still starts from the default factors.
    for (const bool contract : {true, false}) {
        CContractExpandDlg dialog(contract);
        EXPECT_EQ(dialog.windowTitle(), LoadQString(contract ? kContractTitle : kExpandTitle));
        EXPECT_EQ(dialog.Prompt()->text(), LoadQString(contract ? kContractPrompt : kExpandPrompt));
        EXPECT_EQ(dialog.XEdit()->text().toDouble(), 1.5);
        EXPECT_EQ(dialog.YEdit()->text().toDouble(), 1.5);
        EXPECT_TRUE(dialog.LinkedBox()->isChecked());
        EXPECT_FALSE(dialog.LinkPicture()->isHidden());
    }
}

TEST_F(ContractExpandDialog, LinkedFieldsFollowEachOtherAndUnlinkedOnesStayApart)
{
    CContractExpandDlg dialog(true);
    dialog.XEdit()->setText(QStringLiteral("2"));
    EXPECT_EQ(dialog.YEdit()->text(), QStringLiteral("2"));
    dialog.LinkedBox()->setChecked(false);
    EXPECT_TRUE(dialog.LinkPicture()->isHidden());
    dialog.YEdit()->setText(QStringLiteral("3"));
    EXPECT_EQ(dialog.XEdit()->text(), QStringLiteral("2"));
    // Setting the text from code counts as an edit, and this flag decides which field wins when
    // the link is restored.
    EXPECT_FALSE(dialog.m_bLastEditedX);
    // Linking again copies the field edited last into the other.
    dialog.LinkedBox()->setChecked(true);
    EXPECT_EQ(dialog.XEdit()->text(), QStringLiteral("3"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ContractExpandSettings().x, 3.0);
    EXPECT_EQ(ContractExpandSettings().y, 3.0);
    EXPECT_EQ(ContractExpandSettings().linked, 1);
}

TEST_F(ContractExpandDialog, OkTakesFactorsAboveZeroAndCancelKeepsThePreviousOnes)
{
    // keptX and keptY are the stored factors expected after accept(), whether it took the typed
    // values or refused them.
    struct Row {
        const char* name;
        const char* x;
        const char* y;
        bool accepted;
        double keptX, keptY;
    };
    const Row rows[] = {
        {"plain", "2", "4", true, 2, 4},
        {"zero becomes one", "0", "4", true, 1, 4},
        {"negative becomes one", "2", "-3", true, 2, 1},
        {"not a number", "abc", "2", false, 1.5, 1.5},
        {"too large", "1e9", "2", false, 1.5, 1.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this reset the refused rows would be compared with the factors of the row before
        // them, for example 2 and 1 instead of 1.5 and 1.5.
        ContractExpandSettings() = ContractExpandFactors();
        m_boxes.clear();
        CContractExpandDlg dialog(false);
        // The link has to go first; otherwise typing Y would overwrite X, and the first row would
        // end as 4 and 4 instead of 2 and 4.
        dialog.LinkedBox()->setChecked(false);
        dialog.XEdit()->setText(row.x);
        dialog.YEdit()->setText(row.y);
        dialog.accept();
        // A refused accept() leaves the result at its initial value, which is not Accepted, and
        // reports through exactly one message box. Zero and negative factors are replaced by 1
        // without a box.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, row.accepted);
        EXPECT_EQ(m_boxes.size(), row.accepted ? 0u : 1u);
        EXPECT_EQ(ContractExpandSettings().x, row.keptX);
        EXPECT_EQ(ContractExpandSettings().y, row.keptY);
    }
    // Typed and cancelled: the next opening shows the factors as they were.
    ContractExpandSettings() = ContractExpandFactors();
    {
        CContractExpandDlg dialog(true);
        dialog.LinkedBox()->setChecked(false);
        dialog.XEdit()->setText(QStringLiteral("7"));
        dialog.reject();
    }
    EXPECT_EQ(ContractExpandSettings().x, 1.5);
    // Clearing the link box is discarded along with the typed 7, so the link state follows the
    // same rule as the factors.
    EXPECT_EQ(ContractExpandSettings().linked, 1);
    CContractExpandDlg next(true);
    EXPECT_EQ(next.XEdit()->text().toDouble(), 1.5);
    EXPECT_TRUE(next.LinkedBox()->isChecked());
}

}  // namespace
