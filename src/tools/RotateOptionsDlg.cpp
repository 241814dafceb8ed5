/*
 * Spreads a 16.16 angle over the number fields when the dialog opens and joins them again when it
 * is accepted. The constructor and accept() both branch on the document's GetAngleFormat(), so
 * their branches must stay matched: above 1 three whole-number fields count, at 1 the seconds drop
 * out, at 0 and below the degrees field alone holds a decimal number. A null document counts as
 * format 0. The results are left in m_angle, m_bClockwise and m_nRotateAbout for the caller, and
 * Cancel leaves them untouched.
 */
#include "tools/RotateOptionsDlg.h"

#include "widgets/NumberEdit.h"
#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "platform/Resources.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kFullTurnDegrees = 360.0;

}  // namespace

CRotateOptionsDlg::CRotateOptionsDlg(Fixed angle, CSolvaneDoc* doc, QWidget* parent)
    : QDialog(parent), m_angle(angle), m_pDoc(doc)
{
    setWindowTitle(LoadQString(kTextRotateOptions));
    m_pDegrees = new CNumberEdit(this);
    m_pMinutes = new CNumberEdit(this);
    m_pSeconds = new CNumberEdit(this);
    m_pMinutesSign = new QLabel(QStringLiteral("'"), this);
    m_pSecondsSign = new QLabel(QStringLiteral("\""), this);
    m_pClockwise = new QCheckBox(LoadQString(kTextClockwise), this);
    m_pAbout[0] = new QRadioButton(LoadQString(kTextCenterOfObjectS), this);
    m_pAbout[1] = new QRadioButton(LoadQString(kTextDatumOfObjectS), this);
    m_pAbout[2] = new QRadioButton(LoadQString(kTextAReferencePoint), this);
    auto* group = new QButtonGroup(this);
    // The button id equals the array index, which is also the value kept in m_nRotateAbout. The
    // group is exclusive by default, so one choice replaces another.
    for (int i = 0; i < 3; ++i)
        group->addButton(m_pAbout[i], i);
    // The member defaults are set before this body runs, so the dialog opens on button 0 with the
    // clockwise box clear.
    m_pAbout[m_nRotateAbout]->setChecked(true);
    m_pClockwise->setChecked(m_bClockwise != 0);

    auto* fields = new QGridLayout;
    fields->addWidget(m_pDegrees, 0, 0);
    fields->addWidget(new QLabel(QStringLiteral("°"), this), 0, 1);
    fields->addWidget(m_pMinutes, 0, 2);
    fields->addWidget(m_pMinutesSign, 0, 3);
    fields->addWidget(m_pSeconds, 0, 4);
    fields->addWidget(m_pSecondsSign, 0, 5);
    auto* about = new QGroupBox(LoadQString(kTextRotateAbout), this);
    auto* aboutLayout = new QVBoxLayout(about);
    for (QRadioButton* button : m_pAbout)
        aboutLayout->addWidget(button);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(LoadQString(kTextRotate), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRotateOptionsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_pClockwise);
    layout->addWidget(about);
    layout->addWidget(buttons);

    // The fields the drawing's angle format shows.
    const int format = doc ? doc->GetAngleFormat() : 0;
    const DegreesMinutesSeconds dms = FixedAngleToDMS(angle);
    for (CNumberEdit* edit : {m_pDegrees, m_pMinutes, m_pSeconds})
        edit->SetDocument(doc);
    if (format > 1) {
        m_pSeconds->SetIntValue(dms.seconds);
    } else {
        // Hidden fields are set to 0, so they hold no remainder of the angle that the user cannot
        // see.
        m_pSeconds->SetIntValue(0);
        m_pSeconds->hide();
        m_pSecondsSign->hide();
    }
    if (format > 0) {
        m_pMinutes->SetIntValue(dms.minutes);
        m_pDegrees->SetIntValue(dms.degrees);
    } else {
        m_pMinutes->SetIntValue(0);
        m_pMinutes->hide();
        m_pMinutesSign->hide();
        m_pDegrees->SetPrecision(doc ? doc->AnglePrecision() : 1);
        // 65536 is one degree in 16.16 form. A negative format gives the units in a full turn:
        // with -400, 90 degrees shows as 90 * 400 / 360 = 100.
        double degrees = double(angle) / 65536.0;
        if (format < 0)
            degrees = degrees * std::fabs(double(format)) / kFullTurnDegrees;
        m_pDegrees->SetValue(degrees);
    }
}

CNumberEdit* CRotateOptionsDlg::Edit(int id) const
{
    switch (id) {
    case kDegreesEdit:
        return m_pDegrees;
    case kMinutesEdit:
        return m_pMinutes;
    case kSecondsEdit:
        return m_pSeconds;
    default:
        return nullptr;
    }
}

QLabel* CRotateOptionsDlg::Sign(int id) const
{
    return id == kMinutesSign ? m_pMinutesSign : id == kSecondsSign ? m_pSecondsSign : nullptr;
}

// Cuts off anything finer than 1/65536 degree: 45.5 becomes 2981888. Infinities and NaN give 0, as
// converting them to an integer would be undefined.
Fixed CRotateOptionsDlg::DegreesToFixedAngle(double degrees)
{
    // A typed angle of any size is the same turn as its remainder, which
    // always fits the 16.16 form.
    if (!std::isfinite(degrees))
        return 0;
    // fmod keeps the sign of its input, so 450 gives 90, but -90 stays -90 and needs the added
    // turn to become 270.
    double turn = std::fmod(degrees, kFullTurnDegrees);
    if (turn < 0)
        turn += kFullTurnDegrees;
    const double fixed = std::trunc(turn * 65536.0);
    // A tiny negative remainder plus 360 can round to exactly 360.0, which must count as 0 to stay
    // below a full turn.
    return fixed >= kFullTurnDegrees * 65536.0 ? 0 : Fixed(fixed);
}

void CRotateOptionsDlg::accept()
{
    // The format is read again here, so it must be the one the constructor laid the fields out
    // for.
    const int format = m_pDoc ? m_pDoc->GetAngleFormat() : 0;
    if (format > 0) {
        // Each part is first brought within its own turn, as joining them
        // does, so that a large typed number cannot overflow the joining.
        const int degrees = m_pDegrees->GetIntValue() % 360;
        const int minutes = m_pMinutes->GetIntValue() % 60;
        const int seconds = format > 1 ? m_pSeconds->GetIntValue() % 60 : 0;
        // After the remainders the parts are below 360 and 60, so the casts to 16 bits lose
        // nothing.
        m_angle = DMSToFixedAngle(std::int16_t(degrees), std::int16_t(minutes), std::int16_t(seconds));
    } else {
        double degrees = m_pDegrees->GetValue();
        // Reverses the constructor's scaling: with format -400, a typed 100 becomes 100 * 360 /
        // 400 = 90 degrees.
        if (format < 0)
            degrees = degrees * kFullTurnDegrees / std::fabs(double(format));
        m_angle = DegreesToFixedAngle(degrees);
    }
    m_bClockwise = m_pClockwise->isChecked() ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        if (m_pAbout[i]->isChecked())
            m_nRotateAbout = i;
    // Comes last because it ends the dialog, and the caller may read the members as soon as that
    // happens.
    QDialog::accept();
}
