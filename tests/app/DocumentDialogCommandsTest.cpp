// The drawing's dialog commands as the running program routes them: what
// OK applies (and the one undo step where there is one), what Cancel
// leaves, and the refusals with their messages.

#include "AppTestSupport.h"

#include "app/ChildFrame.h"
#include "widgets/DialogText.h"
#include "app/DrawingSizeDlg.h"
#include "app/EditLineStyleDlg.h"
#include "app/LayerFrame.h"
#include "app/LayerSetupDlg.h"
#include "app/MainFrame.h"
#include "widgets/NumberEdit.h"
#include "app/PositionDlg.h"
#include "app/PreferenceDlgs.h"
#include "app/ScaleUnitsDlg.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/VQLineShape.h"
#include "platform/Archive.h"
#include "platform/CmdUI.h"
#include "platform/CodePage.h"
#include "platform/File.h"
#include "support/InterfaceScope.h"
#include "view/SolvaneView.h"
#include "undo/UndoHistory.h"
#include "platform/ModalDialog.h"
#include "support/ViewCommandRoute.h"

#include <QLineEdit>
#include <QRadioButton>

namespace {

// Coordinates carry 16 fractional bits: 144 becomes 144 * 65536 = 9437184, the left edge that the
// position test expects back after its undo.
LongPoint Pt(double x, double y)
{
    return LongPoint{Fixed(x * 65536), Fixed(y * 65536)};
}

// The drawing's archive bytes: equal bytes, equal drawings.
QByteArray Bytes(CSolvaneDoc& doc)
{
    CMemFile file(4096);
    {
        // The archive buffers what it writes, so it is closed, and gone with this scope, before
        // the file's bytes are detached; otherwise the tail could be missing from the comparison.
        CArchive ar(&file, CArchive::store, 4096);
        doc.Serialize(ar);
        ar.Close();
    }
    return file.Detach();
}

// Commands run through the application's router and their dialogs through the modal dialog runner,
// so a test answers a dialog in code: it installs an answer with Answer, then calls Run.
class DocumentDialogCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = StartApp();
        ASSERT_TRUE(m_app);
        m_doc = m_app->NewDrawing();
        ASSERT_NE(m_doc, nullptr);
        m_view = m_app->GetMainFrame()->GetActiveDrawingView();
        ASSERT_NE(m_view, nullptr);
        // Setting a runner hands back the one it replaces, which is kept for TearDown. The empty
        // one stays in place until a test calls Answer.
        m_previous = SetModalDialogRunner({});
    }
    // The runner is shared beyond the fixture, and the one Answer installs captures this, so it
    // must be replaced before the fixture is destroyed.
    void TearDown() override { SetModalDialogRunner(m_previous); }
    void AddLine()
    {
        auto* line = new CVQLineShape(Pt(144, 72), Pt(288, 216), 0);
        // The extents are brought up to date before the drawing gets the line; the position test
        // measures the drawing through them.
        line->UpdateExtents();
        m_doc->AddShape(line);
    }
    bool Run(UINT command) { return m_app->GetRouter().Execute(command); }
    bool Enabled(UINT command)
    {
        CCmdUI ui(command);
        // The state is asked for as a menu would ask, through the router; the true argument
        // disables a command that finds no handler.
        ui.DoUpdate(m_app->GetRouter(), true);
        return ui.m_bEnabled;
    }
    // Every dialog that comes is answered by act; the count of dialogs seen.
    template <class D>
    void Answer(std::function<int(D&)> act)
    {
        // The callback is copied into the runner, which stays installed after Answer returns. What
        // a callback captures by reference must still exist when the command runs.
        SetModalDialogRunner([this, act](QDialog& d) {
            ++m_dialogs;
            auto* dialog = dynamic_cast<D*>(&d);
            EXPECT_NE(dialog, nullptr);
            // A dialog of another type fails the test and is then cancelled, so the command can
            // still finish.
            return dialog ? act(*dialog) : int(QDialog::Rejected);
        });
    }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    std::unique_ptr<CSolvaneApp> m_app;
    CSolvaneDoc* m_doc = nullptr;
    CSolvaneView* m_view = nullptr;
    ModalDialogRunner m_previous;
    int m_dialogs = 0;
};

TEST_F(DocumentDialogCommands, ScaleUnitsCancelRollsBackAndOkCannotBeUndone)
{
    AddLine();
    // Gives the added line its own undo step, so that the history has something to lose when OK
    // clears it.
    m_view->UndoHistory().PushUndo(kUndoCreation);
    const QByteArray before = Bytes(*m_doc);
    Answer<CScaleUnitsDlg>([](CScaleUnitsDlg& d) {
        // The switch to metric is made before cancelling, so the equal bytes below show that
        // Cancel takes back a choice already made in the dialog.
        d.OnMetric();
        d.reject();
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(Run(kCmdSetScaleUnits));
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_EQ(Bytes(*m_doc), before);
    EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());

    SendCommand(*m_view, kCmdEditUndo);   // a redo step to lose
    // Position 0 confirms that the single step has been undone and now waits as a redo.
    ASSERT_EQ(m_view->UndoHistory().GetUndoPosition(), 0);
    Answer<CScaleUnitsDlg>([](CScaleUnitsDlg& d) {
        d.OnMetric();
        d.accept();
        // The result comes from the dialog itself, so an accept that it refused would not be
        // reported as OK.
        return d.result();
    });
    // Adding and undoing the line may have set the flag; cleared here, it can be set again just by
    // the command.
    m_doc->SetModifiedFlag(false);
    ASSERT_TRUE(Run(kCmdSetScaleUnits));
    EXPECT_EQ(m_doc->EnglishUnits(), 0);
    EXPECT_TRUE(m_doc->IsModified());
    // OK empties the whole history, the waiting redo step included.
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
    EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());
}

TEST_F(DocumentDialogCommands, PositionIsOneUndoStepAndDisabledWhenEmpty)
{
    EXPECT_FALSE(Enabled(kCmdPosition));
    AddLine();
    EXPECT_TRUE(Enabled(kCmdPosition));
    // Cancelled without touching a field; neither the bytes nor the undo count may change.
    Answer<CPositionDlg>([](CPositionDlg& d) { return int(QDialog::Rejected); });
    const QByteArray before = Bytes(*m_doc);
    ASSERT_TRUE(Run(kCmdPosition));
    EXPECT_EQ(Bytes(*m_doc), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);

    Answer<CPositionDlg>([](CPositionDlg& d) {
        d.m_pLeft->setText(QStringLiteral("0"));
        d.m_pTop->setText(QStringLiteral("0"));
        d.accept();
        return d.result();
    });
    ASSERT_TRUE(Run(kCmdPosition));
    LongRect extents;
    m_doc->GetExtents(extents, true);
    EXPECT_EQ(extents.left, 0);
    EXPECT_EQ(extents.top, 0);
    ASSERT_EQ(m_view->UndoHistory().GetUndoCount(), 1);
    EXPECT_EQ(m_view->UndoHistory().GetUndoItem(0).m_actionStringId, 547);
    SendCommand(*m_view, kCmdEditUndo);
    m_doc->GetExtents(extents, true);
    // Undo must bring the line back to where it was drawn: left goes from 144 to 0 by the dialog
    // and to 144 again here.
    EXPECT_EQ(extents.left, 144 * 65536);
}

TEST_F(DocumentDialogCommands, DrawingSizeStoresThePagesAndOptions)
{
    Answer<CDrawingSizeDlg>([](CDrawingSizeDlg& d) {
        CDrawingSizeWnd* grid = d.GetGrid();
        EXPECT_EQ(grid->PagesAcross(), 1);
        grid->SetPagesFromPoint(0, 0);   // an empty drawing needs 1 x 1
        EXPECT_EQ(grid->PagesAcross(), 1);
        // One pixel past the first column and past the second row lands in column 2 and row 3,
        // hence the 2 by 3 pages expected after OK.
        grid->SetPagesFromPoint(grid->CellWidth() + 1, grid->CellHeight() * 2 + 1);
        d.m_pAcrossFirst->setChecked(true);
        d.accept();
        return d.result();
    });
    // Sets the grid that the dialog starts from; the callback above runs later, inside Run, and
    // expects one page across.
    m_doc->SetPageGrid(1, 1);
    ASSERT_TRUE(Run(kCmdDrawingSize));
    EXPECT_EQ(m_doc->PagesAcross(), 2);
    EXPECT_EQ(m_doc->PagesDown(), 3);
    EXPECT_EQ(m_doc->PageNumberingOrder(), 1);
    EXPECT_TRUE(m_doc->IsModified());
}

TEST_F(DocumentDialogCommands, ColoursAndDashStyles)
{
    Run(kCmdEditColors + 1);   // the white entry
    EXPECT_TRUE(m_messages.Shown(kMsgMayNotModifyFill));
    EXPECT_EQ(m_dialogs, 0);

    const int count = m_doc->Tables().m_palette.GetEntryCount();
    Answer<CChooseColorDlg>([](CChooseColorDlg& d) {
        EXPECT_EQ(d.GetInitialColor(), RGB(0x80, 0x80, 0x80));
        d.setCurrentColor(QColor(10, 20, 30));
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(Run(kCmdNewColor));
    ASSERT_EQ(m_doc->Tables().m_palette.GetEntryCount(), count + 1);
    // A colour reference with 0x01000000 set names a palette entry by index. The new colour is
    // appended, so with 83 entries before, its index is 83 and its reference 0x01000053.
    EXPECT_EQ(m_doc->Tables().m_palette.ResolveColor(0x01000000 | COLORREF(count)), RGB(10, 20, 30));

    Answer<CChooseColorDlg>([](CChooseColorDlg& d) {
        d.setCurrentColor(QColor(1, 2, 3));
        return int(QDialog::Accepted);
    });
    // Entry n is edited by kCmdEditColors + 1 + n, so this command changes entry 5, which
    // 0x01000005 refers to.
    ASSERT_TRUE(Run(kCmdEditColors + 1 + 5));
    EXPECT_EQ(m_doc->Tables().m_palette.ResolveColor(0x01000005), RGB(1, 2, 3));

    Answer<CEditLineStyleDlg>([](CEditLineStyleDlg& d) {
        // A drag from 3 to 9 at the same height alters the dash pattern; the check below asks that
        // the style differs, not what it became.
        d.GetEditor()->PointerAt(3, 60);
        d.GetEditor()->Press();
        d.GetEditor()->PointerAt(9, 60);
        d.GetEditor()->Release();
        d.accept();
        return d.result();
    });
    // Held by value, so that it keeps the old pattern while the command changes the table.
    const DashStyle before = m_doc->Tables().m_dashTable[3];
    m_doc->SetModifiedFlag(false);
    ASSERT_TRUE(Run(kCmdEditLineStyles + 3));
    EXPECT_FALSE(m_doc->Tables().m_dashTable[3] == before);
    EXPECT_TRUE(m_doc->IsModified());
}

TEST_F(DocumentDialogCommands, FieldNamesOnOkOnly)
{
    Answer<CFieldNamesDlg>([](CFieldNamesDlg& d) {
        // The dialog's first edit stands for field 1, not field 0, as the checks on
        // FieldNames()[1] show.
        d.m_pEdits[0]->setText(QStringLiteral("Maker"));
        return int(QDialog::Rejected);
    });
    const CString before = m_doc->FieldNames()[1];
    ASSERT_TRUE(Run(kCmdEditFieldNames));
    EXPECT_EQ(m_doc->FieldNames()[1], before);
    Answer<CFieldNamesDlg>([](CFieldNamesDlg& d) {
        d.m_pEdits[0]->setText(QStringLiteral("Maker"));
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(Run(kCmdEditFieldNames));
    EXPECT_EQ(m_doc->FieldNames()[1], "Maker");
}

// Field names hold the drawing's code page: a name it holds is kept as typed,
// Western or Japanese; OK with a character it cannot hold says which and
// leaves the dialog open, and no name takes a '?' for it.
TEST_F(DocumentDialogCommands, FieldNamesKeepWhatTheCodePageHoldsAndSayWhatItCannot)
{
    // An empty notHeld means that OK must succeed; otherwise it lists the characters that the
    // message has to name, together and in the order typed.
    const struct {
        UiLanguage language;
        int codePage;
        const char* typed;
        const char* notHeld;
    } cases[] = {
        {UiLanguage::English, CodePage::Western, "\u90E8\u5C4B Room", "\u90E8\u5C4B"},
        {UiLanguage::English, CodePage::Western, "Pi\u00E8ce", ""},
        {UiLanguage::Japanese, CodePage::Japanese, "\u90E8\u5C4B Room", ""},
        {UiLanguage::Japanese, CodePage::Japanese, "Pi\u00E8ce", "\u00E8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const InterfaceScope scope(c.language, c.codePage);
        // A known name to start each case from: a refused entry must leave exactly this behind.
        m_doc->SetFieldName(1, CString("Maker"));
        m_messages.texts.clear();
        const QString typed = QString::fromUtf8(c.typed);
        bool accepted = false;
        Answer<CFieldNamesDlg>([&](CFieldNamesDlg& d) {
            d.m_pEdits[0]->setText(typed);
            d.accept();
            // The runner reports Accepted whatever happened, so whether the dialog really accepted
            // the name is read here, while it still exists.
            accepted = d.result() == QDialog::Accepted;
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(Run(kCmdEditFieldNames));
        const QString notHeld = QString::fromUtf8(c.notHeld);
        EXPECT_EQ(accepted, notHeld.isEmpty());
        if (notHeld.isEmpty()) {
            EXPECT_TRUE(m_messages.texts.empty());
            // Converting the stored bytes back must give the typed text, which a replaced
            // character would break.
            EXPECT_EQ(CodePage::ToQString(m_doc->FieldNames()[1]), typed);
        } else {
            // Comparing the whole list also shows that a single message came, however many
            // characters were refused.
            EXPECT_EQ(m_messages.texts, (std::vector<QString>{LoadQString(kFieldNameCharactersNotHeld).arg(notHeld)}));
            EXPECT_EQ(m_doc->FieldNames()[1], "Maker");
        }
    }
}

TEST_F(DocumentDialogCommands, LayerSetupAndTheLayersWindowFollowTheDrawing)
{
    // No Answer is installed: this dialog is not modal and is still visible after the command has
    // returned.
    ASSERT_TRUE(Run(kCmdLayerSetup));
    CLayerSetupDlg* setup = m_app->GetMainFrame()->GetLayerSetupDlg();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetDrawing(), m_doc);
    EXPECT_TRUE(setup->isVisible());

    CLayerFrame* layers = m_app->GetMainFrame()->GetLayerFrame();
    ASSERT_NE(layers, nullptr);
    EXPECT_FALSE(layers->isVisible());
    ASSERT_TRUE(Run(kCmdLayersPalette));
    EXPECT_TRUE(layers->isVisible());
    EXPECT_EQ(layers->GetLayerDoc().GetDrawing(), m_doc);
    layers->close();   // hidden, not destroyed
    EXPECT_FALSE(layers->isVisible());
    // The same object must survive closing, so the palette command can show it again.
    EXPECT_EQ(m_app->GetMainFrame()->GetLayerFrame(), layers);
}

}  // namespace
