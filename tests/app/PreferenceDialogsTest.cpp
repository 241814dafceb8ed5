// The preference dialogs: what they show, when New Document Defaults can be
// confirmed, and Set Defaults through the running program, whose choices
// survive a restart.

#include "AppTestSupport.h"

#include "widgets/AttributeOptionsDlg.h"
#include "app/ChildFrame.h"
#include "widgets/FillWnd.h"
#include "widgets/LineStyleWnd.h"
#include "widgets/DialogText.h"
#include "app/MainFrame.h"
#include "app/PreferenceDlgs.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "platform/ModalDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

TEST(ApplicationDefaultsDialog, ShowsAndGivesBackTheNineValues)
{
    CApplicationDefaultsDlg dialog;
    ApplicationDefaults in;
    in.crossCursor = 0;
    in.windowAtStartUp = 1;
    in.removeLinks = 1;
    dialog.Load(in);
    // The radio buttons are indexed by the value of windowAtStartUp.
    EXPECT_TRUE(dialog.m_pStartUp[1]->isChecked());
    EXPECT_EQ(dialog.m_pStartUp[1]->text(), QStringLiteral("Display the &open file dialog"));
    EXPECT_FALSE(dialog.m_pCrossCursor->isChecked());
    // Checking button 2 also clears button 1, as the buttons exclude one another; Store has to
    // give 2.
    dialog.m_pStartUp[2]->setChecked(true);
    dialog.m_pZoomLineWeights->setChecked(true);
    ApplicationDefaults out;
    dialog.Store(out);
    // Starting from the loaded values means that the fields not touched in the dialog must come
    // back as they went in.
    ApplicationDefaults expected = in;
    expected.windowAtStartUp = 2;
    expected.zoomLineWeights = 1;
    EXPECT_EQ(out, expected);
}

TEST(DocumentDefaultsDialog, OkFollowsTheBoxes)
{
    // The dialog works on this object by reference, and the checks after accept() read the result
    // from it.
    CDefaultsDialogs::DocumentChoice choice;
    int applicationRuns = 0;
    bool applicationAnswer = false;
    // The callback stands for running the application defaults dialog; its answer tells whether
    // that was confirmed.
    CDocDefaultsDlg dialog(choice, [&] {
        ++applicationRuns;
        return applicationAnswer;
    });
    QPushButton* ok = dialog.GetOk();
    EXPECT_FALSE(ok->isEnabled());
    dialog.GetBox(DocDefault::FieldNames)->click();
    EXPECT_TRUE(ok->isEnabled());
    dialog.GetBox(DocDefault::FieldNames)->click();
    // With the last box cleared there is nothing to save, so OK goes grey again.
    EXPECT_FALSE(ok->isEnabled());
    dialog.GetApplicationButton()->click();   // cancelled: no change
    EXPECT_EQ(applicationRuns, 1);
    EXPECT_FALSE(ok->isEnabled());
    dialog.GetBox(DocDefault::ShowRulers)->click();   // for good
    EXPECT_TRUE(ok->isEnabled());
    // The second click puts the box back as it was, but OK stays enabled: any change to the rulers
    // counts, unlike the section boxes.
    dialog.GetBox(DocDefault::ShowRulers)->click();
    EXPECT_TRUE(ok->isEnabled());

    dialog.GetBox(DocDefault::TextSettings)->click();
    dialog.accept();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_TRUE(choice.checked[size_t(DocDefault::TextSettings)]);
    // This box was clicked twice and so ends unchecked.
    EXPECT_FALSE(choice.checked[size_t(DocDefault::FieldNames)]);
    EXPECT_EQ(choice.showRulers, 1);
}

// The first name appears as a label and cannot be edited; GetNames still has to return it in front
// of the others.
TEST(FieldNamesDialog, TheFirstNameStaysAsShown)
{
    CFieldNamesDlg dialog;
    dialog.SetNames({"Part", "Maker", "Price", "Size", "Note"});
    EXPECT_EQ(dialog.m_pFirst->text(), QStringLiteral("Part"));
    // The edits start at the second name, so edit 1 holds name 2, here "Price".
    dialog.m_pEdits[1]->setText(QStringLiteral("Cost"));
    const auto names = dialog.GetNames();
    EXPECT_EQ(std::vector<QString>(names.begin(), names.end()),
              (std::vector<QString>{"Part", "Maker", "Cost", "Size", "Note"}));
}

TEST(ColorPicker, ShowsTheOriginalColour)
{
    CChooseColorDlg dialog(RGB(0x80, 0x80, 0x80));
    // Changes the current colour only; the swatch has to keep the colour given to the constructor.
    dialog.setCurrentColor(Qt::red);
    auto* swatch = dialog.findChild<QLabel*>(QStringLiteral("original"));
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->palette().color(QPalette::Window), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(dialog.GetColor(), RGB(255, 0, 0));
}

class SetDefaults : public ::testing::Test {
protected:
    // The runner is global to the program and the scripts capture locals of a test, so it must not
    // outlive that test.
    void TearDown() override { SetModalDialogRunner(m_previous); }
    ScopedProfile m_profile;
    MessageRecorder m_messages;
    // Installs an empty runner as the fixture is built and keeps the earlier one for TearDown.
    ModalDialogRunner m_previous = SetModalDialogRunner({});
};

TEST_F(SetDefaults, WithoutADrawingApplicationDefaultsAreSetAndSurviveARestart)
{
    auto app = StartApp();
    ASSERT_TRUE(app);
    std::vector<QString> titles;
    SetModalDialogRunner([&](QDialog& d) {
        titles.push_back(d.windowTitle());
        // With no drawing open the command leads to this dialog class, which the title check after
        // the command confirms.
        auto& dialog = static_cast<CApplicationDefaultsDlg&>(d);
        dialog.m_pHideLineStyles->setChecked(true);
        dialog.m_pCrossCursor->setChecked(false);
        // The runner takes the place of the dialog's modal loop, so its return value is what the
        // command sees as the user's answer.
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(app->GetRouter().Execute(kCmdSetDefaults));
    EXPECT_EQ(titles, std::vector<QString>{"Application Defaults"});
    // The first program is gone before the second starts, so the values can only come from what
    // was stored. The fixture's profile spans both.
    app.reset();

    auto again = StartApp();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->m_appDefaults.hideLineStyles, 1);
    EXPECT_EQ(again->m_appDefaults.crossCursor, 0);
}

TEST_F(SetDefaults, WithADrawingTheCheckedSectionsAreSavedForNewDrawings)
{
    auto app = StartApp();
    ASSERT_TRUE(app);
    CSolvaneDoc* doc = app->NewDrawing();
    ASSERT_NE(doc, nullptr);
    doc->SetFieldName(2, "Supplier");
    doc->SetHideGridLines(1);
    std::vector<QString> titles;
    SetModalDialogRunner([&](QDialog& d) {
        titles.push_back(d.windowTitle());
        auto& dialog = static_cast<CDocDefaultsDlg&>(d);
        dialog.GetBox(DocDefault::FieldNames)->click();
        dialog.GetBox(DocDefault::HideGridLines)->click();
        // OK is clicked for real, so the dialog's own accept runs and result() reports it; a
        // greyed button would ignore the click and leave the test failing.
        dialog.GetOk()->click();
        return d.result();
    });
    ASSERT_TRUE(app->GetRouter().Execute(kCmdSetDefaults));
    EXPECT_EQ(titles, std::vector<QString>{"New Document Defaults"});
    app.reset();

    auto again = StartApp();
    ASSERT_TRUE(again);
    // First the stored section flags, then a new drawing, to show that the sections' contents were
    // saved as well.
    EXPECT_EQ(again->m_docDefaults[DocDefault::FieldNames], 1);
    EXPECT_EQ(again->m_docDefaults[DocDefault::HideGridLines], 1);
    CSolvaneDoc* fresh = again->NewDrawing();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->FieldNames()[2], "Supplier");
    EXPECT_EQ(fresh->HideGridLines(), 1);
}

}  // namespace

namespace {

TEST(AttributeOptionsDialog, MissingPartsAreOffAndStayMissing)
{
    CSolvaneDoc doc;
    ASSERT_TRUE(doc.OnNewDocument(nullptr));
    doc.SetFieldName(1, "Maker");
    AttributeSet set;
    // These fields have three states: -1 for a part the set does not have, 0 for off and 1 for on.
    set.m_applyFill = -1;   // copied from a group: no fill, no pen
    set.m_applyPen = -1;
    set.m_applyInfo = 0;
    set.m_applyParallelFill = 1;
    set.m_info[1] = "Acme";
    // The dialog keeps a reference to the set and writes to it on accept. The last argument picks
    // between applying (true) and setting (false), which changes the button's text.
    CAttributeOptionsDlg dialog(&doc, set, true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Apply Attributes"));
    EXPECT_EQ(dialog.m_pOk->text(), QStringLiteral("Apply"));
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.m_pFill, dialog.m_pFillSwatch, dialog.m_pPen,
                                                      dialog.m_pPenEnds, dialog.m_pPenSample})
        EXPECT_FALSE(w->isEnabled());
    // -1 must not pass for on merely because it is not zero.
    EXPECT_FALSE(dialog.m_pFill->isChecked());
    // The label comes from the document's field name with a colon added, the value from the set.
    EXPECT_EQ(dialog.m_pFieldLabels[1]->text(), QStringLiteral("Maker:"));
    EXPECT_EQ(dialog.m_pFieldValues[1]->text(), QStringLiteral("Acme"));
    dialog.m_pInfo->setChecked(true);
    dialog.m_pParallelFill->setChecked(false);
    dialog.accept();
    // An unchecked box would normally store 0, but a missing part has to stay -1, while the two
    // parts that exist take their new states.
    EXPECT_EQ(set.m_applyFill, -1);
    EXPECT_EQ(set.m_applyPen, -1);
    EXPECT_EQ(set.m_applyInfo, 1);
    EXPECT_EQ(set.m_applyParallelFill, 0);

    CAttributeOptionsDlg options(&doc, set, false);
    EXPECT_EQ(options.m_pOk->text(), QStringLiteral("Set"));
}

}  // namespace
