/*
 * Shows where the drawing's top-left corner lies and turns the position typed into an offset. The
 * constructor fills the fields from the document's extents; accept reads the extents again and
 * leaves the difference in m_offsetX and m_offsetY. The document itself is not moved here, so the
 * caller has to apply the offset.
 */
#include "app/PositionDlg.h"

#include "widgets/NumberEdit.h"
#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "platform/Resources.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Rounded half away from zero and held to an int32.
std::int32_t ToFixed(double value)
{
    // Casting a double outside the int32 range is undefined, so the limits are tested first. The
    // tests are negated so that a NaN, which fails each comparison, takes the first return.
    const double rounded = std::round(value);
    if (!(rounded > double(std::numeric_limits<std::int32_t>::min())))
        return std::numeric_limits<std::int32_t>::min();
    if (!(rounded < double(std::numeric_limits<std::int32_t>::max())))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(rounded);
}

}  // namespace

// Drawing units per inch (72) or per centimetre (28), used for both showing and reading the
// values.
CPositionDlg::CPositionDlg(CSolvaneDoc& doc, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_unitsPerUnit(doc.EnglishUnits() ? 72 : 28)
{
    setWindowTitle(LoadQString(kTextPositionDocument));
    const QString unit = LoadQString(doc.EnglishUnits() ? kInches : kCentimetres);
    m_pLeft = new CNumberEdit(this);
    m_pTop = new CNumberEdit(this);
    m_pLeftUnit = new QLabel(unit, this);
    m_pTopUnit = new QLabel(unit, this);
    LongRect extents;
    doc.GetExtents(extents, true);
    // Extents are 16.16 fixed point: 9437184 / 65536 = 144 units, shown as 2 inches.
    m_pLeft->SetValue(extents.left / 65536.0 / m_unitsPerUnit);
    m_pTop->SetValue(extents.top / 65536.0 / m_unitsPerUnit);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(LoadQString(kTextPosition), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPositionDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    // Each label's letter takes the keyboard to its field.
    auto* left = new QLabel(LoadQString(kTextLeftX), this);
    left->setBuddy(m_pLeft);
    grid->addWidget(left, 0, 0);
    grid->addWidget(m_pLeft, 0, 1);
    grid->addWidget(m_pLeftUnit, 0, 2);
    auto* top = new QLabel(LoadQString(kTextTopY), this);
    top->setBuddy(m_pTop);
    grid->addWidget(top, 1, 0);
    grid->addWidget(m_pTop, 1, 1);
    grid->addWidget(m_pTopUnit, 1, 2);
    grid->addWidget(buttons, 2, 0, 1, 3);
}

void CPositionDlg::accept()
{
    QDialog::accept();
    LongRect extents;
    m_doc.GetExtents(extents, true);
    // Text that is no number reads as 0, as the C library reads it.
    const double left = std::atof(m_pLeft->text().toLatin1().constData());
    const double top = std::atof(m_pTop->text().toLatin1().constData());
    // With the left edge at 144 units, typing 3 inches gives (3 * 72 - 144) * 65536 = 4718592, a
    // move of 72 units to the right.
    m_offsetX = ToFixed((left * m_unitsPerUnit - extents.left / 65536.0) * 65536.0);
    m_offsetY = ToFixed((top * m_unitsPerUnit - extents.top / 65536.0) * 65536.0);
}
