// The setup dialogs of Trim, Chamfer and Fillet and the Extend dialog:
// what they show, what OK writes back and what it refuses, and that Cancel
// changes nothing.

#include "LineOpTestSupport.h"

#include "widgets/NumberEdit.h"
#include "platform/ModalDialog.h"
#include "tools/ChamferContext.h"
#include "tools/ChamferSetupDlg.h"
#include "tools/ExtendLineDlg.h"
#include "tools/FilletContext.h"
#include "tools/FilletSetupDlg.h"
#include "tools/TrimSetupDlg.h"
#include "view/ViewTestSupport.h"

#include <QRadioButton>

#include <functional>

namespace {

// Checks the setup dialogs on their own, without a view: a dialog is built on a context object, a
// scripted user changes its controls, and the context is read afterwards. Run installs that user
// as the modal runner and gives back the dialog's own result. Contexts outlive their dialogs, so a
// test can open a second dialog on the same one to see what was stored. The Extend dialog has no
// context and keeps its choice in itself. Beeps counted by the base class show that bad input was
// refused.
class LineOpDialogs : public MessageCatcher {
protected:
    void SetUp() override
    {
        MessageCatcher::SetUp();
        SetInterfaceLanguage(UiLanguage::English);
        // The document measures in inches, so a typed 1 is stored as 72 points and the default of
        // 18 points is a quarter inch.
        MakeInchDrawing(m_doc);
    }
    void TearDown() override
    {
        // The runner installed by Run refers to that call's dialog and user, which are gone once
        // the test ends, so it must not stay installed.
        SetModalDialogRunner(nullptr);
        MessageCatcher::TearDown();
    }
    // Shows the dialog through the modal runner, which plays the user.
    template <class Dialog>
    int Run(Dialog& dialog, const std::function<void(Dialog&)>& user)
    {
        // No event loop runs: the user function is called once and must itself accept or reject.
        // Returning the dialog's result, not a value from the user, means that an accept the
        // dialog refuses is not reported as accepted.
        SetModalDialogRunner([&](QDialog& shown) {
            EXPECT_EQ(&shown, &dialog);
            user(dialog);
            return shown.result();
        });
        return RunModalDialog(dialog);
    }

    CSolvaneDoc m_doc;
};

TEST_F(LineOpDialogs, TrimSetupWritesTheModeOnOkOnly)
{
    CTrimContext context;
    // Starts from 1, not 0, so that showing the stored mode, keeping it on Cancel and replacing it
    // on OK give results that can be told apart.
    context.m_mode = 1;
    {
        CTrimSetupDlg dialog(&context);
        EXPECT_TRUE(dialog.Button(1)->isChecked());
        EXPECT_EQ(Run<CTrimSetupDlg>(dialog, [](CTrimSetupDlg& d) {
                      d.Button(0)->setChecked(true);
                      d.reject();
                  }),
                  QDialog::Rejected);
        EXPECT_EQ(context.m_mode, 1);
    }
    CTrimSetupDlg dialog(&context);
    EXPECT_EQ(Run<CTrimSetupDlg>(dialog, [](CTrimSetupDlg& d) {
                  d.Button(0)->setChecked(true);
                  d.accept();
              }),
              QDialog::Accepted);
    EXPECT_EQ(context.m_mode, 0);
}

TEST_F(LineOpDialogs, ExtendOffersAReferenceLineFirst)
{
    CExtendLineDlg first;
    // The choice is readable before the dialog is ever shown and equals the index of the checked
    // button. After OK it is read from the dialog object itself.
    EXPECT_EQ(first.m_nChoice, 1);
    EXPECT_TRUE(first.Button(1)->isChecked());
    CExtendLineDlg dialog;
    EXPECT_EQ(Run<CExtendLineDlg>(dialog, [](CExtendLineDlg& d) {
                  d.Button(0)->setChecked(true);
                  d.accept();
              }),
              QDialog::Accepted);
    EXPECT_EQ(dialog.m_nChoice, 0);
}

TEST_F(LineOpDialogs, ChamferSetupTakesPositiveLengthsInTheDocumentsUnits)
{
    struct Row {
        const char* name;
        const char* typed1;
        const char* typed2;
        bool accepted;
        // What the context must hold afterwards, in fixed-point points: 0.5 inch is 36 and 2
        // inches are 144. Refused rows expect the defaults of 18.
        Fixed length1, length2;
    };
    const Row rows[] = {
        {"inches", "0.5", "2", true, IntToFixed(36), IntToFixed(144)},
        {"zero", "0", "2", false, IntToFixed(18), IntToFixed(18)},
        {"negative", "1", "-1", false, IntToFixed(18), IntToFixed(18)},
        // Past the coordinate range: refused, not wrapped.
        {"huge", "2000000000", "1", false, IntToFixed(18), IntToFixed(18)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_beeps = 0;
        CChamferContext context;
        CChamferSetupDlg dialog(&m_doc, &context);
        EXPECT_EQ(dialog.Length1Edit()->GetUnitValue(), IntToFixed(18));
        EXPECT_TRUE(dialog.Button(0)->isChecked());
        const int result = Run<CChamferSetupDlg>(dialog, [&](CChamferSetupDlg& d) {
            d.Length1Edit()->setText(row.typed1);
            d.Length2Edit()->setText(row.typed2);
            d.Button(2)->setChecked(true);
            d.accept();
            // A refused OK leaves the dialog open, so the user closes it with Cancel, as a real
            // one would have to.
            if (d.result() != QDialog::Accepted)
                d.reject();
        });
        EXPECT_EQ(result == QDialog::Accepted, row.accepted);
        EXPECT_EQ(m_beeps, row.accepted ? 0 : 1);
        // OK writes everything or nothing. In the negative row the first length is a valid 1 inch,
        // yet it must stay at 18 because the second is refused, and the mode stays 0 although
        // button 2 was chosen.
        EXPECT_EQ(context.m_length1, row.length1);
        EXPECT_EQ(context.m_length2, row.length2);
        EXPECT_EQ(context.m_mode, row.accepted ? 2 : 0);
    }
}

TEST_F(LineOpDialogs, FilletSetupRefusesARadiusOfZeroOrLessWithABeep)
{
    CFilletContext context;
    {
        CFilletSetupDlg dialog(&m_doc, &context);
        EXPECT_TRUE(dialog.ArcButton(0)->isChecked());
        EXPECT_TRUE(dialog.TrimButton(0)->isChecked());
        EXPECT_EQ(dialog.RadiusEdit()->GetUnitValue(), IntToFixed(18));
        // Text that is no number is refused just like zero and a negative radius. The same dialog
        // takes all three in turn, so a refusal must leave it usable.
        for (const char* typed : {"0", "-2", "abc"}) {
            SCOPED_TRACE(typed);
            m_beeps = 0;
            dialog.RadiusEdit()->setText(typed);
            dialog.accept();
            EXPECT_EQ(m_beeps, 1);
            EXPECT_NE(dialog.result(), QDialog::Accepted);
        }
        EXPECT_EQ(context.m_radius, IntToFixed(18));
    }
    CFilletSetupDlg dialog(&m_doc, &context);
    EXPECT_EQ(Run<CFilletSetupDlg>(dialog, [](CFilletSetupDlg& d) {
                  d.RadiusEdit()->setText("1");
                  d.ArcButton(1)->setChecked(true);
                  d.TrimButton(1)->setChecked(true);
                  d.accept();
              }),
              QDialog::Accepted);
    EXPECT_EQ(context.m_radius, IntToFixed(72));
    // The arc buttons and the flag run in opposite directions: button 1 stores 0. The trim buttons
    // store their own index.
    EXPECT_EQ(context.m_bSmallerArc, 0);
    EXPECT_EQ(context.m_mode, 1);
    // Opened again, the dialog shows what was chosen; Cancel keeps it.
    CFilletSetupDlg again(&m_doc, &context);
    EXPECT_TRUE(again.ArcButton(1)->isChecked());
    EXPECT_TRUE(again.TrimButton(1)->isChecked());
    EXPECT_EQ(Run<CFilletSetupDlg>(again, [](CFilletSetupDlg& d) {
                  d.RadiusEdit()->setText("3");
                  d.ArcButton(0)->setChecked(true);
                  d.reject();
              }),
              QDialog::Rejected);
    EXPECT_EQ(context.m_radius, IntToFixed(72));
    EXPECT_EQ(context.m_bSmallerArc, 0);
}

}  // namespace
