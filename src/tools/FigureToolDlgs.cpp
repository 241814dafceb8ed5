/*
 * Builds two small option forms and lets OK close one only after its typed text has passed the
 * integer checks. The OK button leads to the form's own accept(), which reads each field through
 * ExchangeInteger and then stores the numbers in the public members for the caller to read.
 * Showing a form goes through the general modal runner, which can be replaced.
 */
#include "tools/FigureToolDlgs.h"

#include "platform/MessageBox.h"
#include "ids/StringIds.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // QDialog::accept is virtual, so this connection reaches the derived class's override and its
    // checks; Cancel goes to reject and leaves the members as they were.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

ToolOptionsDialogRunner SetToolOptionsDialogRunner(ToolOptionsDialogRunner runner)
{
    return SetModalDialogRunner(std::move(runner));
}

int RunToolOptionsDialog(QDialog& dialog)
{
    return RunModalDialog(dialog);
}

// Surrounding blanks are dropped, so " 7 " reads as 7, while an empty text, 7.5 or a number too
// large for int gets the first message. Both limits are themselves allowed, and value is written
// only on success.
bool ExchangeInteger(const QString& text, int& value, bool ranged, int low, int high)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) {
        AfxMessageBox(LoadQString(kTextPleaseEnterAnInteger), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (ranged && (v < low || v > high)) {
        AfxMessageBox(LoadQString(kTextPleaseEnterAnIntegerBetween1).arg(low).arg(high),
                      MB_OK | MB_ICONWARNING);
        return false;
    }
    value = v;
    return true;
}

CRegularPolyDlg::CRegularPolyDlg(int sides, QWidget* parent)
    : QDialog(parent), m_sides(sides), m_pSides(new QLineEdit(QString::number(sides), this))
{
    setWindowTitle(LoadQString(kTextRegularPolygonTool));
    auto* form = new QFormLayout;
    form->addRow(LoadQString(kTextNoOfSides), m_pSides);
    form->addRow(new QLabel(LoadQString(kTextRange3To16Sides), this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
}

void CRegularPolyDlg::accept()
{
    int sides = 0;
    if (!ExchangeInteger(m_pSides->text(), sides, true, 3, 16)) {
        m_pSides->setFocus();
        m_pSides->selectAll();
        return;
    }
    m_sides = sides;
    // The base version closes the dialog; an unqualified call would run this override again.
    QDialog::accept();
}

CStarDialog::CStarDialog(int points, int thickness, QWidget* parent)
    : QDialog(parent), m_points(points), m_thickness(thickness),
      m_pPoints(new QLineEdit(QString::number(points), this)),
      m_pThickness(new QLineEdit(QString::number(thickness), this))
{
    setWindowTitle(LoadQString(kTextStarTool));
    auto* form = new QFormLayout;
    form->addRow(LoadQString(kTextNumberOfSides), m_pPoints);
    form->addRow(new QLabel(LoadQString(kTextRange3To64Sides), this));
    form->addRow(LoadQString(kTextStarThickness), m_pThickness);
    form->addRow(new QLabel(QStringLiteral("%"), this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
}

void CStarDialog::accept()
{
    // Both numbers wait in locals until both checks have passed: with 5 points and a thickness of
    // abc, neither member changes.
    int points = 0;
    int thickness = 0;
    if (!ExchangeInteger(m_pPoints->text(), points, true, 3, 64)) {
        m_pPoints->setFocus();
        return;
    }
    if (!ExchangeInteger(m_pThickness->text(), thickness, false)) {
        m_pThickness->setFocus();
        return;
    }
    m_points = points;
    m_thickness = thickness;
    QDialog::accept();
}
