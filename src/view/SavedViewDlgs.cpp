/*
 * Builds the two dialogs that name a new saved view and pick an existing one. Both read the
 * document only while they are constructed and keep OK disabled until there is something to
 * accept. They change nothing in the document: the caller fetches the name, shortcut or row
 * through the getters once the dialog is accepted.
 */
#include "view/SavedViewDlgs.h"

#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "platform/CodePage.h"
#include "platform/Resources.h"
#include "document/SavedView.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Hands the OK button back through ok, because both dialogs switch it on and off later. The dialog
// owns the box and its buttons.
QDialogButtonBox* OkCancel(QDialog* dialog, QPushButton*& ok)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    ok = buttons->button(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

CSaveViewDlg::CSaveViewDlg(const CSolvaneDoc& doc, QWidget* parent)
    : QDialog(parent), m_offered(FreeShortcut(doc))
{
    setWindowTitle(LoadQString(kTextSaveView));
    m_pName = new QLineEdit(this);
    m_pUseShortcut = new QCheckBox(this);
    auto* form = new QFormLayout;
    form->addRow(LoadQString(kTextViewName), m_pName);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_pUseShortcut);
    // Sets m_pOk, so it has to come before follow() runs and before the name edit is connected to
    // it.
    layout->addWidget(OkCancel(this, m_pOk));
    if (m_offered != 0) {
        QString label = LoadQString(kLabelUseCtrlShortcut);
        // The label shows the number plus 4: shortcut 1 is offered as 5, shortcut 3 as 7.
        label.replace(QStringLiteral("%d"), QString::number(m_offered + 4));
        m_pUseShortcut->setText(label);
        m_pUseShortcut->setChecked(true);
    } else {
        m_pUseShortcut->hide();
    }
    // Nothing to save without a name.
    auto follow = [this] {
        const bool named = !m_pName->text().isEmpty();
        m_pOk->setEnabled(named);
        m_pUseShortcut->setEnabled(named);
    };
    connect(m_pName, &QLineEdit::textChanged, this, follow);
    // No textChanged has come yet, so the first state is set by hand: the name is empty and OK
    // starts disabled.
    follow();
}

int CSaveViewDlg::FreeShortcut(const CSolvaneDoc& doc)
{
    for (int number = 1; number <= CSavedView::kMaxShortcut; ++number) {
        bool used = false;
        // With shortcuts 1, 2 and 4 in use, the pass for 3 finds no match and 3 is returned. Null
        // entries use no number.
        for (const CSavedView* view : doc.SavedViews())
            used = used || (view && view->m_shortcut == number);
        if (!used)
            return number;
    }
    return 0;
}

QString CSaveViewDlg::GetName() const
{
    return m_pName->text();
}

int CSaveViewDlg::GetShortcut() const
{
    return m_offered != 0 && m_pUseShortcut->isChecked() ? m_offered : 0;
}

CSelectViewDlg::CSelectViewDlg(const CSolvaneDoc& doc, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadQString(kTextSelectView));
    m_pList = new QListWidget(this);
    // A null view still gets an empty row, so that a row number stays the view's index in
    // SavedViews(), which is what GetSelected() returns.
    for (const CSavedView* view : doc.SavedViews())
        m_pList->addItem(view ? CodePage::ToQString(view->m_name) : QString());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList);
    layout->addWidget(OkCancel(this, m_pOk));
    m_pOk->setEnabled(false);
    connect(m_pList, &QListWidget::currentRowChanged, this, [this](int row) { m_pOk->setEnabled(row >= 0); });
    // Accepts directly, without going through OK; a double click on an item means there is one to
    // choose.
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

int CSelectViewDlg::GetSelected() const
{
    return m_pList->currentRow();
}
