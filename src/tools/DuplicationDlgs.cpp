/*
 * Two dialogs that collect the settings of a linear and a circular duplication. Each constructor
 * fills its widgets from the member defaults, connects the handlers and then calls one of them by
 * hand, so that the enabled state is right from the start. While a dialog is open the toggles
 * enable fields or, in the linear one, convert typed values between distance with angle and X with
 * Y. On OK, accept checks the counts first and stores settings in the members only when they pass;
 * a failed count leaves the dialog open.
 */
#include "tools/DuplicationDlgs.h"

#include "widgets/NumberEdit.h"
#include "ids/StringIds.h"
#include "platform/Resources.h"
#include "tools/Duplication.h"
#include "tools/FigureToolDlgs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// OnMode shows these two in offset mode; the captions for distance and angle are loaded as string
// resources instead.
const QString kOffsetXLabel = QStringLiteral("d X:");
const QString kOffsetYLabel = QStringLiteral("d Y:");
// Angles are degrees with 16 fraction bits: 0x168 is 360, so this is one whole turn.
constexpr Fixed kFullTurn = 0x1680000;

// trunc(v + 0.5) held to the int range.
Fixed PlusHalfToFixed(double v)
{
    // 2.4 becomes 2 and 2.5 becomes 3. The negated comparisons below also catch a NaN, which gives
    // 0, and hold values beyond the range at its ends.
    const double t = std::trunc(v + 0.5);
    if (!(t < 2147483647.0))
        return t != t ? 0 : std::numeric_limits<std::int32_t>::max();
    if (!(t > -2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    return Fixed(t);
}

// Makes a field already holding a value; kind tells whether that Fixed is a length or an angle.
// The parent widget owns the field, so callers keep a plain pointer.
CNumberEdit* NewUnitEdit(QWidget* parent, CSolvaneDoc* doc, int kind, Fixed value)
{
    auto* edit = new CNumberEdit(parent);
    edit->SetDocument(doc);
    edit->SetUnitValue(kind, value);
    return edit;
}

QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // accept is virtual, so OK reaches the override of the dialog passed in. The dialog closes
    // only if that override goes on to QDialog::accept.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// A count field read as the framework's ranged integer exchange reads it;
// false with the focus kept on the field when it fails.
bool ExchangeCount(QLineEdit* edit, int& value, int high)
{
    // The accepted range is 1 to high. A count of 1 is the original alone, since the original is
    // included in the number.
    if (ExchangeInteger(edit->text(), value, true, 1, high))
        return true;
    // With the whole text selected, the next typing replaces the rejected entry.
    edit->setFocus();
    edit->selectAll();
    return false;
}

}  // namespace

// ---- Linear Duplication -----------------------------------------------------------------------

CLinearDupDlg::CLinearDupDlg(CSolvaneDoc* doc, QWidget* parent) : QDialog(parent), m_pDoc(doc)
{
    setWindowTitle(LoadQString(kTextLinearDuplication));
    m_pDirections[0] = new QRadioButton(LoadQString(kTextOneDirection), this);
    m_pDirections[1] = new QRadioButton(LoadQString(kTextTwoDirections), this);
    auto* directions = new QButtonGroup(this);
    directions->addButton(m_pDirections[0], 0);
    directions->addButton(m_pDirections[1], 1);
    // Checked before the toggled signals are connected, so no handler runs while the fields it
    // would enable do not exist yet.
    m_pDirections[m_nDirections]->setChecked(true);
    m_pCount1 = new QLineEdit(QString::number(m_nCount1), this);
    m_pCount2 = new QLineEdit(QString::number(m_nCount2), this);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_pDirections[0]);
    top->addWidget(m_pDirections[1]);
    layout->addLayout(top);
    for (int d = 0; d < 2; ++d) {
        auto* box = new QGroupBox(d == 0 ? LoadQString(kTextDirection1) : LoadQString(kTextDirection2), this);
        auto* grid = new QGridLayout(box);
        m_pModes[d][0] = new QRadioButton(LoadQString(kTextDistanceAndAngle), box);
        m_pModes[d][1] = new QRadioButton(LoadQString(kTextXAndYOffset), box);
        auto* modes = new QButtonGroup(box);
        modes->addButton(m_pModes[d][0], 0);
        modes->addButton(m_pModes[d][1], 1);
        // Each direction starts as distance and angle, which is why the fields below are made as
        // one length and one angle. OnMode has to change the kinds together with the mode.
        m_pModes[d][0]->setChecked(true);
        m_pValues[d][0] = NewUnitEdit(box, doc, CNumberEdit::kLength, 0);
        m_pValues[d][1] = NewUnitEdit(box, doc, CNumberEdit::kAngle, 0);
        m_pLabels[d][0] = new QLabel(LoadQString(kTextDistance), box);
        m_pLabels[d][1] = new QLabel(LoadQString(kTextAngle), box);
        grid->addWidget(new QLabel(LoadQString(kTextNumberOfCopiesIncludingOriginal), box), 0, 0);
        // The count fields were made as children of the dialog; adding them to this grid hands
        // them over to the group box.
        grid->addWidget(d == 0 ? m_pCount1 : m_pCount2, 0, 1);
        grid->addWidget(m_pModes[d][0], 1, 0);
        grid->addWidget(m_pModes[d][1], 1, 1);
        grid->addWidget(m_pLabels[d][0], 2, 0);
        grid->addWidget(m_pValues[d][0], 2, 1);
        grid->addWidget(m_pLabels[d][1], 3, 0);
        grid->addWidget(m_pValues[d][1], 3, 1);
        layout->addWidget(box);
        for (int m = 0; m < 2; ++m)
            connect(m_pModes[d][m], &QRadioButton::toggled, this, [this, d, m](bool on) {
                // One click toggles two buttons of the group, one off and one on; only the one
                // going on acts, so a change is handled once. d and m are captured by value
                // because the loop variables are gone by then.
                if (on)
                    OnMode(d, m == 1);
            });
    }
    for (int v = 0; v < 2; ++v)
        connect(m_pDirections[v], &QRadioButton::toggled, this, [this, v](bool on) {
            if (on)
                OnDirections(v);
        });
    layout->addWidget(OkCancel(this));
    // The initial check was made before the connections, so this call sets the enabled state of
    // the second direction.
    OnDirections(m_nDirections);
}

// Maps a control id to its field: the first index is the direction, the second the value A or B.
// An unknown id gives null, which the caller has to check for.
CNumberEdit* CLinearDupDlg::Edit(int id) const
{
    switch (id) {
    case kValue1A:
        return m_pValues[0][0];
    case kValue1B:
        return m_pValues[0][1];
    case kValue2A:
        return m_pValues[1][0];
    case kValue2B:
        return m_pValues[1][1];
    default:
        return nullptr;
    }
}

// Follows the same indices as Edit, so that label and field of one id pair belong to the same grid
// row.
QLabel* CLinearDupDlg::Label(int id) const
{
    switch (id) {
    case kLabel1A:
        return m_pLabels[0][0];
    case kLabel1B:
        return m_pLabels[0][1];
    case kLabel2A:
        return m_pLabels[1][0];
    case kLabel2B:
        return m_pLabels[1][1];
    default:
        return nullptr;
    }
}

Fixed CLinearDupDlg::GetValueA(int direction) const
{
    CNumberEdit* edit = m_pValues[direction ? 1 : 0][0];
    // Runs the field's loss-of-focus handling first, so that a value still being typed goes
    // through it before it is read. OnMode relies on this when it converts the fields.
    edit->OnKillFocus();
    return edit->GetUnitValue();
}

Fixed CLinearDupDlg::GetValueB(int direction) const
{
    // The second field holds an angle or a Y offset, depending on the direction's mode; the caller
    // needs the mode to interpret the result.
    CNumberEdit* edit = m_pValues[direction ? 1 : 0][1];
    edit->OnKillFocus();
    return edit->GetUnitValue();
}

// Turns the second direction's fields, labels and mode buttons on or off together. Their values
// are left alone, so switching back to two directions finds them as they were.
void CLinearDupDlg::OnDirections(int directions)
{
    m_nDirections = directions ? 1 : 0;
    const bool two = m_nDirections == 1;
    m_pCount2->setEnabled(two);
    for (int i = 0; i < 2; ++i) {
        m_pValues[1][i]->setEnabled(two);
        m_pLabels[1][i]->setEnabled(two);
        m_pModes[1][i]->setEnabled(two);
    }
}

// Converts the two fields of one direction so that they describe the same step in the other mode:
// 10 at 0 degrees becomes X 10, Y 0, and X 3, Y 4 becomes the distance 5 with the angle of that
// vector.
void CLinearDupDlg::OnMode(int direction, bool offsetMode)
{
    const int d = direction ? 1 : 0;
    int& mode = d == 0 ? m_nMode1 : m_nMode2;
    // Without this return a repeated call would convert values that are already converted, taking
    // an X offset for a distance. It also ends the nested call that setChecked causes at the
    // bottom.
    if ((mode == 1) == offsetMode)
        return;
    // Both values are read before either field is written, since each new value depends on both
    // old ones.
    const Fixed a = GetValueA(d);
    const Fixed b = GetValueB(d);
    if (offsetMode) {
        m_pValues[d][0]->SetUnitValue(CNumberEdit::kLength, PlusHalfToFixed(double(a) * FixedCos(b)));
        // The second field changes its kind from angle to length here, and back to angle in the
        // other branch.
        m_pValues[d][1]->SetUnitValue(CNumberEdit::kLength, PlusHalfToFixed(double(a) * FixedSin(b)));
        m_pLabels[d][0]->setText(kOffsetXLabel);
        m_pLabels[d][1]->setText(kOffsetYLabel);
    } else {
        m_pValues[d][0]->SetUnitValue(CNumberEdit::kLength, FixedVectorLength(LongPoint{a, b}));
        m_pValues[d][1]->SetUnitValue(CNumberEdit::kAngle, VectorToFixedAngle(LongPoint{a, b}));
        m_pLabels[d][0]->setText(LoadQString(kTextDistance));
        m_pLabels[d][1]->setText(LoadQString(kTextAngle));
    }
    // Stored before the button is checked: setChecked emits toggled, which calls this method
    // again, and the nested call must find the mode already matching.
    mode = offsetMode ? 1 : 0;
    if (!m_pModes[d][mode]->isChecked())
        m_pModes[d][mode]->setChecked(true);
}

void CLinearDupDlg::accept()
{
    // Read into locals, so that a failure of either count leaves both members at their previous
    // values.
    int count1 = 0;
    int count2 = 0;
    if (!ExchangeCount(m_pCount1, count1, kMaxDuplicationCount))
        return;
    if (!ExchangeCount(m_pCount2, count2, kMaxDuplicationCount))
        return;
    m_nCount1 = count1;
    m_nCount2 = count2;
    m_nDirections = m_pDirections[1]->isChecked() ? 1 : 0;
    // OK can be triggered from the keyboard while a field still has the focus, so each field is
    // made to finish its entry before the dialog closes.
    for (int d = 0; d < 2; ++d)
        for (int i = 0; i < 2; ++i)
            m_pValues[d][i]->OnKillFocus();
    QDialog::accept();
}

// ---- Circular Duplication ---------------------------------------------------------------------

CCircleDupDlg::CCircleDupDlg(CSolvaneDoc* doc, QWidget* parent) : QDialog(parent), m_pDoc(doc)
{
    setWindowTitle(LoadQString(kTextCircularDuplication));
    m_pRotateCopies = new QCheckBox(LoadQString(kTextRotateCopies), this);
    m_pRotateCopies->setChecked(m_bRotateCopies != 0);
    m_pNextClick = new QCheckBox(LoadQString(kTextNextMouseClick), this);
    m_pNextClick->setChecked(m_bNextClick != 0);
    m_pDistribute[0] = new QRadioButton(LoadQString(kTextProportionally), this);
    m_pDistribute[1] = new QRadioButton(LoadQString(kTextIncremental), this);
    m_pBy[0] = new QRadioButton(LoadQString(kTextCenter), this);
    m_pBy[1] = new QRadioButton(LoadQString(kTextDatum), this);
    // The groups are needed because all four radio buttons are children of the dialog at this
    // point. Without them Qt would treat the four as one exclusive set, and checking a m_pBy
    // button below would clear the m_pDistribute choice just made.
    auto* distribute = new QButtonGroup(this);
    distribute->addButton(m_pDistribute[0], 0);
    distribute->addButton(m_pDistribute[1], 1);
    auto* by = new QButtonGroup(this);
    by->addButton(m_pBy[0], 0);
    by->addButton(m_pBy[1], 1);
    m_pDistribute[m_nDistribute]->setChecked(true);
    m_pBy[m_nBy]->setChecked(true);
    m_pRings = new QLineEdit(QString::number(m_nRings), this);
    m_pCopies = new QLineEdit(QString::number(m_nCopies), this);
    // The arc starts as a full turn, the same default that CircularDupParams has.
    m_pAngle = NewUnitEdit(this, doc, CNumberEdit::kAngle, kFullTurn);
    m_pRadius = NewUnitEdit(this, doc, CNumberEdit::kLength, 0);
    m_pShift = NewUnitEdit(this, doc, CNumberEdit::kAngle, 0);
    m_pCenterX = NewUnitEdit(this, doc, CNumberEdit::kLength, 0);
    m_pCenterY = NewUnitEdit(this, doc, CNumberEdit::kLength, 0);

    auto* layout = new QVBoxLayout(this);
    auto* first = new QGroupBox(LoadQString(kTextFirstCircleArc), this);
    auto* firstGrid = new QGridLayout(first);
    firstGrid->addWidget(new QLabel(LoadQString(kTextNumberOfCopiesIncludingOriginal), first), 0, 0);
    firstGrid->addWidget(m_pCopies, 0, 1);
    firstGrid->addWidget(new QLabel(LoadQString(kTextAngle), first), 1, 0);
    firstGrid->addWidget(m_pAngle, 1, 1);
    firstGrid->addWidget(m_pDistribute[0], 2, 0);
    firstGrid->addWidget(m_pDistribute[1], 2, 1);
    firstGrid->addWidget(m_pRotateCopies, 3, 0);
    layout->addWidget(first);
    auto* rings = new QGroupBox(LoadQString(kTextConcentricCirclesArcs), this);
    auto* ringGrid = new QGridLayout(rings);
    ringGrid->addWidget(new QLabel(LoadQString(kTextTotalNumber), rings), 0, 0);
    ringGrid->addWidget(m_pRings, 0, 1);
    ringGrid->addWidget(new QLabel(LoadQString(kTextRadius), rings), 1, 0);
    ringGrid->addWidget(m_pRadius, 1, 1);
    ringGrid->addWidget(new QLabel(LoadQString(kTextShiftCopies), rings), 2, 0);
    ringGrid->addWidget(m_pShift, 2, 1);
    layout->addWidget(rings);
    auto* centre = new QGroupBox(LoadQString(kTextCircleCenter), this);
    auto* centreGrid = new QGridLayout(centre);
    centreGrid->addWidget(m_pNextClick, 0, 0, 1, 2);
    centreGrid->addWidget(new QLabel(QStringLiteral("X:"), centre), 1, 0);
    centreGrid->addWidget(m_pCenterX, 1, 1);
    centreGrid->addWidget(new QLabel(QStringLiteral("Y:"), centre), 2, 0);
    centreGrid->addWidget(m_pCenterY, 2, 1);
    layout->addWidget(centre);
    auto* byBox = new QGroupBox(LoadQString(kTextByObjectS), this);
    auto* byLayout = new QHBoxLayout(byBox);
    byLayout->addWidget(m_pBy[0]);
    byLayout->addWidget(m_pBy[1]);
    layout->addWidget(byBox);
    layout->addWidget(OkCancel(this));
    connect(m_pNextClick, &QCheckBox::toggled, this, [this](bool) { OnNextClick(); });
    // Sets the enabled state of the centre fields for the initial check mark, which was set before
    // the connection was made.
    OnNextClick();
}

CNumberEdit* CCircleDupDlg::Edit(int id) const
{
    switch (id) {
    case kAngle:
        return m_pAngle;
    case kRadius:
        return m_pRadius;
    case kShift:
        return m_pShift;
    case kCenterX:
        return m_pCenterX;
    case kCenterY:
        return m_pCenterY;
    default:
        return nullptr;
    }
}

// An unknown id gives 0, which cannot be told from a field that holds 0. The arc angle comes back
// here as entered; only ReadArcAngle replaces a zero.
Fixed CCircleDupDlg::GetUnitValue(int id) const
{
    CNumberEdit* edit = Edit(id);
    if (!edit)
        return 0;
    edit->OnKillFocus();
    return edit->GetUnitValue();
}

// An arc of zero counts as a whole turn, so the result is never 0. The value returned for it is
// exactly the one CircularAngleStep compares with when it divides by the number of copies.
Fixed CCircleDupDlg::ReadArcAngle()
{
    m_pAngle->OnKillFocus();
    const Fixed angle = m_pAngle->GetUnitValue();
    return angle == 0 ? kFullTurn : angle;
}

// The typed centre applies only while the box is unchecked; its fields are disabled, but keep
// their values, while the centre is to come from the next click.
void CCircleDupDlg::OnNextClick()
{
    const bool typed = !m_pNextClick->isChecked();
    m_pCenterX->setEnabled(typed);
    m_pCenterY->setEnabled(typed);
}

void CCircleDupDlg::accept()
{
    int copies = 0;
    int rings = 0;
    // The copies have to be read first: their check guarantees at least 1, so the division below
    // cannot be by zero.
    if (!ExchangeCount(m_pCopies, copies, kMaxDuplicationCount))
        return;
    // Every ring holds all the copies: the rings are bounded so that one
    // object never gives more copies than a single run allows.
    if (!ExchangeCount(m_pRings, rings, kMaxDuplicationCount / copies))
        return;
    // Members change only from here on, after both counts have passed.
    m_nCopies = copies;
    m_nRings = rings;
    m_bRotateCopies = m_pRotateCopies->isChecked() ? 1 : 0;
    m_bNextClick = m_pNextClick->isChecked() ? 1 : 0;
    m_nDistribute = m_pDistribute[1]->isChecked() ? 1 : 0;
    m_nBy = m_pBy[1]->isChecked() ? 1 : 0;
    m_arcAngle = ReadArcAngle();
    // The angle is missing from this list because ReadArcAngle has already finished its entry.
    for (CNumberEdit* edit : {m_pRadius, m_pShift, m_pCenterX, m_pCenterY})
        edit->OnKillFocus();
    QDialog::accept();
}
