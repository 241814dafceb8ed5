/*
 * Edits five text fields over a set of objects: the constructor picks the targets and fills the
 * edits, accept() keeps the dialog open while a typed character does not fit the code page, and
 * Apply() writes to the targets. OK alone stores nothing, so the caller has to call Apply()
 * afterwards. The targets are plain pointers, so the objects must live until Apply() has run.
 */
#include "view/ObjectInfoDlg.h"

#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "model/ShapeKinds.h"
#include "model/VQDimStr.h"
#include "model/VQShape.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CObjectInfoDlg::CObjectInfoDlg(CSolvaneDoc& document, const std::vector<CVQShape*>& selection, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(LoadQString(kObjectInfoCaption));
    // Null and locked entries drop out here; Apply() relies on that and follows the pointers
    // unchecked.
    for (CVQShape* shape : selection) {
        if (shape && !shape->m_locked)
            m_targets.push_back(shape);
    }
    auto* grid = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        m_values[size_t(i)] = new QLineEdit(this);
        // Counts the targets, not the selection: of two selected objects with one locked, the
        // other's fields are shown.
        if (m_targets.size() == 1)
            m_values[size_t(i)]->setText(CodePage::ToQString(m_targets.front()->GetInfoArray()[size_t(i)]));
        grid->addWidget(new QLabel(CodePage::ToQString(document.FieldNames()[size_t(i)]), this), i, 0);
        grid->addWidget(m_values[size_t(i)], i, 1);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

QString CObjectInfoDlg::NotHeld() const
{
    QString all;
    for (const QLineEdit* edit : m_values)
        all += edit->text();
    return CodePage::NotHeld(all);
}

void CObjectInfoDlg::accept()
{
    const QString notHeld = NotHeld();
    if (!notHeld.isEmpty()) {
        AfxMessageBox(LoadQString(kFieldCharactersNotHeld).arg(notHeld), MB_OK | MB_ICONWARNING);
        return;
    }
    QDialog::accept();
}

bool CObjectInfoDlg::Apply() const
{
    // A '?' standing for a typed character is never stored.
    if (!NotHeld().isEmpty())
        return false;
    std::array<CString, 5> typed;
    for (size_t i = 0; i < typed.size(); ++i)
        typed[i] = CString(CodePage::FromQString(m_values[i]->text()));
    const bool one = m_targets.size() == 1;
    bool changed = false;
    for (CVQShape* shape : m_targets) {
        // Dimension texts stay among the targets and are only passed over here, so they still
        // count in the size that sets one.
        if (IsShapeKind<CVQDimStr>(*shape))
            continue;
        CVQShape::InfoArray info = shape->GetInfoArray();
        bool differs = false;
        for (size_t i = 0; i < typed.size(); ++i) {
            // With one target an empty edit clears the field; with several it leaves each object's
            // own text. Equal text is no difference, so an unchanged object is not written and
            // does not make the result true.
            if ((one || !typed[i].empty()) && !(info[i] == typed[i])) {
                info[i] = typed[i];
                differs = true;
            }
        }
        if (differs) {
            shape->SetInfoArray(info);
            changed = true;
        }
    }
    return changed;
}
