/*
 * Builds a modal dialog from a title, a message, a list of choices and two button texts, and
 * reports the chosen position. The base class does all the work; the derived dialogs only supply
 * texts and a starting choice. A button's id in the group is its position in the list, so the
 * order of the texts decides what GetChoice returns. Qt's parent ownership deletes the widgets
 * with the dialog.
 */
#include "reports/ReportChoiceDlg.h"

#include "platform/Resources.h"
#include "ids/StringIds.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CReportChoiceDlg::CReportChoiceDlg(const QString& title, const QString& text, const QStringList& choices,
                                   const QString& okText, const QString& cancelText, int initialChoice,
                                   QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    m_pMessage = new QLabel(text, this);
    m_pMessage->setWordWrap(true);
    // An empty label is hidden so that it takes no room in the layout. It already has its parent
    // here; showing a label without one would open a window of its own.
    m_pMessage->setVisible(!text.isEmpty());
    column->addWidget(m_pMessage);
    m_pGroup = new QButtonGroup(this);
    // Unchecking needs a group that allows no checked button for a moment.
    m_pGroup->setExclusive(true);
    for (int i = 0; i < choices.size(); ++i) {
        auto* button = new QRadioButton(choices[i], this);
        m_pGroup->addButton(button, i);
        column->addWidget(button);
    }
    auto* buttons = new QDialogButtonBox(this);
    m_pOk = buttons->addButton(okText, QDialogButtonBox::AcceptRole);
    m_pOk->setDefault(true);
    buttons->addButton(cancelText, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    // Comes last because it looks the button up in the group. With -1 no button is found and none
    // is checked.
    SetChoice(initialChoice);
}

int CReportChoiceDlg::GetChoice() const
{
    // OK also accepts while nothing is checked, so a caller that starts with no choice has to
    // expect -1.
    return m_pGroup->checkedId();
}

void CReportChoiceDlg::SetChoice(int choice)
{
    // A position without a button, such as 3 in a list of three, unchecks everything just as -1
    // does.
    if (QAbstractButton* button = m_pGroup->button(choice)) {
        button->setChecked(true);
        return;
    }
    if (QAbstractButton* checked = m_pGroup->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so the rule is lifted for this
        // one step and then restored.
        m_pGroup->setExclusive(false);
        checked->setChecked(false);
        m_pGroup->setExclusive(true);
    }
}

void CReportChoiceDlg::SetMessage(const QString& text)
{
    m_pMessage->setText(text);
    m_pMessage->setVisible(!text.isEmpty());
}

CCloneUnitsDlg::CCloneUnitsDlg(QWidget* parent)
    : CReportChoiceDlg(LoadQString(kTextClone), LoadQString(kTextTheDocumentYouAreCloningHas),
                       {LoadQString(kTextUseFractionalUnitsForClone), LoadQString(kTextUseDecimalUnitsForClone)},
                       LoadQString(kTextOk), LoadQString(kTextReportChoiceCancel), 0, parent)
{
}

CCloneFtInUnitDlg::CCloneFtInUnitDlg(QWidget* parent)
    : CReportChoiceDlg(LoadQString(kTextClone), LoadQString(kTextTheDocumentYouAreCloningHas),
                       {LoadQString(kTextUseFractionalFeetInchUnits), LoadQString(kTextUseDecimalInchUnits),
                        LoadQString(kTextUseDecimalFeetUnits)},
                       LoadQString(kTextOk), LoadQString(kTextReportChoiceCancel), 0, parent)
{
}

// CloneReport passes the chosen position on as the export mode, so reordering these texts would
// change what each choice does.
CCloneOptionsDlg::CCloneOptionsDlg(QWidget* parent)
    : CReportChoiceDlg(LoadQString(kTextClone), QString(),
                       {LoadQString(kTextCopyOnly), LoadQString(kTextCopyAndLinkResults),
                        LoadQString(kTextCopyAndLinkAll)},
                       LoadQString(kTextClone), LoadQString(kTextReportChoiceCancel), -1, parent)
{
}

// Built without a message, so the label stays hidden until SetMessage supplies one. CloneReport
// takes position 1 as updating the linked copy and goes on to a new clone otherwise.
CCloneAgainDlg::CCloneAgainDlg(QWidget* parent)
    : CReportChoiceDlg(LoadQString(kTextClone), QString(),
                       {LoadQString(kTextBreakLinkAndCloneAgain),
                        LoadQString(kTextRetainCurrentLinkButUpdateEntire)},
                       LoadQString(kTextOk), LoadQString(kTextReportChoiceCancel), -1, parent)
{
}
