/*
 * Edits dimension formats and dimension standards in modal dialogs that work on copies and write
 * to the caller's objects when accepted, so Cancel changes nothing. CDimFormatPanelDlg holds the
 * controls that two format dialogs share: one edits a format for each dimension type, the other a
 * single format together with its standard. ShowFormat and StoreFormat carry values between a
 * format and the controls. The flag m_filling marks changes made by code, and the handlers ignore
 * those. m_type must be set before ShowFormat, since it decides units, decimals and which controls
 * are enabled.
 */
#include "widgets/DimFormatDlgs.h"

#include "widgets/NumberEdit.h"
#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "platform/CodePage.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace {

// Takes count strings with consecutive ids. The position in the box is also the value stored in
// the format, so the order of the strings in the table matters.
void Fill(QComboBox* box, UINT first, int count)
{
    for (int i = 0; i < count; ++i)
        box->addItem(LoadQString(first + UINT(i)));
}

// A unit text for a label: the table's degree mark carries a control
// character in front of it, which a label would show as a box.
QString UnitText(UINT id)
{
    QString text = LoadQString(id);
    // Removes U+0080 to U+009F; the degree sign itself is U+00B0 and stays.
    text.removeIf([](QChar c) { return c.unicode() >= 0x80 && c.unicode() < 0xA0; });
    return text;
}

// A combo's position within the choices of a field, out-of-range values
// shown as the first.
int Position(QComboBox* box, short value)
{
    // With 4 choices, 3 stays 3, while 4 and -1 become 0. StoreFormat later writes the shown
    // position back, so an out-of-range value is replaced once the dialog is accepted.
    return value >= 0 && value < box->count() ? value : 0;
}

QDialogButtonBox* AddButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // QDialog::accept is virtual, so the button runs the accept of the derived dialog, where the
    // copies are written back.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// The value of a number edit as a finished entry gives it: read, kept in
// its range.
double ReadField(CNumberEdit* edit)
{
    // A field that still has the focus may hold typed text that has not been taken over yet, so
    // the entry is finished before the value is read.
    edit->OnKillFocus();
    return edit->GetValue();
}

}  // namespace

// ==== the shared format controls ================================================================

CDimFormatPanelDlg::CDimFormatPanelDlg(short metric, QWidget* parent) : QDialog(parent), m_metric(metric)
{
    // The boxes are filled before their signals are connected, because adding the first item to an
    // empty combo box already changes its index.
    m_pTextDisplay = new QComboBox(this);
    Fill(m_pTextDisplay, kTextDisplayNames, 4);
    m_pCentered = new QCheckBox(LoadQString(kTextTextCentered), this);
    m_pFramed = new QCheckBox(LoadQString(kTextTextFramed), this);
    m_pWitness = new QCheckBox(LoadQString(kTextWitnessLines), this);
    m_pArrowsInside = new QCheckBox(LoadQString(kTextArrowsInside), this);
    m_pLeader = new QComboBox(this);
    Fill(m_pLeader, kLeaderNames, 3);
    m_pRadiusSymbol = new QComboBox(this);
    Fill(m_pRadiusSymbol, kSymbolNames, 3);
    m_pTolerance = new QComboBox(this);
    Fill(m_pTolerance, kToleranceNames, 4);
    m_pTolerance1 = new CNumberEdit(this);
    m_pTolerance2 = new CNumberEdit(this);
    m_pToleranceUnit1 = new QLabel(this);
    m_pToleranceUnit2 = new QLabel(this);

    // The common end of the handlers below. It reports a change by the user once, after any
    // dependent controls have been brought into line.
    auto changed = [this] {
        if (!m_filling)
            OnFieldChanged();
    };
    for (QCheckBox* box : {m_pCentered, m_pFramed, m_pWitness, m_pArrowsInside})
        connect(box, &QCheckBox::toggled, this, changed);
    connect(m_pRadiusSymbol, &QComboBox::currentIndexChanged, this, changed);
    // These handlers test m_filling themselves, since their first step must also be skipped while
    // a format is being shown. The enabling follows the tolerance kind, so it is updated before
    // the change is reported.
    connect(m_pTolerance, &QComboBox::currentIndexChanged, this, [this, changed] {
        if (m_filling)
            return;
        ApplyEnabling();
        changed();
    });
    connect(m_pLeader, &QComboBox::currentIndexChanged, this, [this, changed] {
        if (m_filling)
            return;
        OnLeaderChosen();
        changed();
    });
    connect(m_pTextDisplay, &QComboBox::currentIndexChanged, this, [this, changed] {
        if (m_filling)
            return;
        OnTextDisplayChosen();
        changed();
    });
    // The tolerances report a change when the entry is finished, not at each key.
    connect(m_pTolerance1, &QLineEdit::editingFinished, this, changed);
    connect(m_pTolerance2, &QLineEdit::editingFinished, this, changed);
}

// Lays out the shared controls under the given type control, a combo box in one dialog and a plain
// label in the other. The counter row moves on with the last widget of a row.
void CDimFormatPanelDlg::BuildPanel(QWidget* typeControl)
{
    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(LoadQString(kTextDimensionType), this), row, 0);
    grid->addWidget(typeControl, row++, 1, 1, 2);
    grid->addWidget(new QLabel(LoadQString(kTextTextDisplay), this), row, 0);
    grid->addWidget(m_pTextDisplay, row++, 1, 1, 2);
    grid->addWidget(m_pCentered, row, 0);
    grid->addWidget(m_pFramed, row++, 1);
    grid->addWidget(m_pWitness, row, 0);
    grid->addWidget(m_pArrowsInside, row++, 1);
    grid->addWidget(new QLabel(LoadQString(kTextLeader), this), row, 0);
    grid->addWidget(m_pLeader, row++, 1, 1, 2);
    grid->addWidget(new QLabel(LoadQString(kTextRDSymbol), this), row, 0);
    grid->addWidget(m_pRadiusSymbol, row++, 1, 1, 2);
    grid->addWidget(new QLabel(LoadQString(kTextTolerance), this), row, 0);
    grid->addWidget(m_pTolerance, row++, 1, 1, 2);
    grid->addWidget(new QLabel(LoadQString(kTextTol1), this), row, 0);
    grid->addWidget(m_pTolerance1, row, 1);
    grid->addWidget(m_pToleranceUnit1, row++, 2);
    grid->addWidget(new QLabel(LoadQString(kTextTol2), this), row, 0);
    grid->addWidget(m_pTolerance2, row, 1);
    grid->addWidget(m_pToleranceUnit2, row++, 2);
    // Derived constructors cast layout() to QVBoxLayout to add their own rows and buttons, so the
    // outer layout must stay of this type and BuildPanel must run before they do.
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
}

void CDimFormatPanelDlg::ShowFormat(const DimFormat& format)
{
    // The earlier state is put back at the end instead of false, because constructors call this
    // while they are still filling and must not have their guard lifted early.
    const bool filling = m_filling;
    m_filling = true;
    m_pTextDisplay->setCurrentIndex(Position(m_pTextDisplay, format.m_textDisplay));
    m_pCentered->setChecked(format.m_textCentered);
    m_pFramed->setChecked(format.m_textFramed);
    m_pWitness->setChecked(format.m_witnessLines);
    m_pArrowsInside->setChecked(format.m_arrowsInside);
    m_pLeader->setCurrentIndex(Position(m_pLeader, format.m_leader));
    m_pRadiusSymbol->setCurrentIndex(Position(m_pRadiusSymbol, format.m_radiusSymbol));
    m_pTolerance->setCurrentIndex(Position(m_pTolerance, format.m_toleranceKind));
    // Comes after the tolerance kind, which it reads, and before the tolerance values, so that
    // these are set with the decimals that suit the type.
    ApplyEnabling();
    m_pTolerance1->SetValue(format.m_tolerance1);
    m_pTolerance2->SetValue(format.m_tolerance2);
    m_filling = filling;
}

// Reads the shared controls into the format, disabled ones included. The dimension type, round-off
// and label are left as they were; the callers look after those.
void CDimFormatPanelDlg::StoreFormat(DimFormat& format)
{
    format.m_textDisplay = short(m_pTextDisplay->currentIndex());
    format.m_textCentered = m_pCentered->isChecked();
    format.m_textFramed = m_pFramed->isChecked();
    format.m_witnessLines = m_pWitness->isChecked();
    format.m_arrowsInside = m_pArrowsInside->isChecked();
    format.m_leader = short(m_pLeader->currentIndex());
    format.m_radiusSymbol = short(m_pRadiusSymbol->currentIndex());
    format.m_toleranceKind = short(m_pTolerance->currentIndex());
    format.m_tolerance1 = ReadField(m_pTolerance1);
    format.m_tolerance2 = ReadField(m_pTolerance2);
}

void CDimFormatPanelDlg::ApplyEnabling()
{
    const bool radial = m_type == DimFormat::kRadial;
    const bool angular = m_type == DimFormat::kAngular;
    // Witness lines do not apply to radial dimensions, and the radius symbol applies to them
    // alone. Angular dimensions have neither a choice of text display nor a leader.
    m_pWitness->setEnabled(!radial);
    m_pTextDisplay->setEnabled(!angular);
    m_pLeader->setEnabled(!angular);
    m_pRadiusSymbol->setEnabled(radial);
    const int kind = m_pTolerance->currentIndex();
    // Relies on the order of the tolerance kinds: from kToleranceOne on the first value is used,
    // from kToleranceTwo on the second as well.
    m_pTolerance1->setEnabled(kind >= DimFormat::kToleranceOne);
    m_pTolerance2->setEnabled(kind >= DimFormat::kToleranceTwo);
    // Angles in plain degrees with one decimal; lengths in the standard's unit.
    const int precision = angular ? 1 : 4;
    // The angular test comes first, so angles get the degree mark in metric and inch drawings
    // alike.
    const QString unit = UnitText(angular ? kDegreeString : m_metric ? kMillimetreMark : kDimFormatInchMark);
    for (CNumberEdit* edit : {m_pTolerance1, m_pTolerance2}) {
        if (edit->GetPrecision() != precision) {
            // The value is read before the precision changes and set again afterwards, so that the
            // field shows it with the new number of decimals.
            const double value = edit->GetValue();
            edit->SetPrecision(precision);
            edit->SetValue(value);
        }
    }
    m_pToleranceUnit1->setText(unit);
    m_pToleranceUnit2->setText(unit);
}

void CDimFormatPanelDlg::OnLeaderChosen()
{
    // A leader goes with horizontal text only. Choosing a leader switches the text to horizontal,
    // and OnTextDisplayChosen removes the leader when other text is chosen, so the latest choice
    // wins.
    if (m_pLeader->currentIndex() != DimFormat::kNoLeader && m_pTextDisplay->currentIndex() != DimFormat::kHorizontal) {
        const bool filling = m_filling;
        // Keeps the other box's handler quiet; otherwise one choice by the user would be reported
        // twice.
        m_filling = true;
        m_pTextDisplay->setCurrentIndex(DimFormat::kHorizontal);
        m_filling = filling;
    }
}

void CDimFormatPanelDlg::OnTextDisplayChosen()
{
    if (m_pTextDisplay->currentIndex() != DimFormat::kHorizontal && m_pLeader->currentIndex() != DimFormat::kNoLeader) {
        const bool filling = m_filling;
        m_filling = true;
        m_pLeader->setCurrentIndex(DimFormat::kNoLeader);
        m_filling = filling;
    }
}

// ==== the defaults of new dimensions ============================================================

CDimFormatDlg::CDimFormatDlg(short metric, int type, DimFormat* formats, QWidget* parent)
    : CDimFormatPanelDlg(metric, parent), m_pFormats(formats)
{
    setWindowTitle(LoadQString(kTextDimensionFormat));
    // The caller's array must have an entry for each copy; with a null array the copies keep their
    // default values. The type is set from the index in either case, so a copy's position and its
    // type agree.
    for (size_t i = 0; i < m_copies.size(); ++i) {
        if (formats)
            m_copies[i] = formats[i];
        m_copies[i].m_dimensionType = short(i);
    }
    // A type outside linear to angular opens the dialog on linear, which also keeps the index into
    // m_copies in range.
    m_type = short(type >= DimFormat::kLinear && type <= DimFormat::kAngular ? type : DimFormat::kLinear);
    m_pType = new QComboBox(this);
    Fill(m_pType, kDimFormatTypeNames, 3);
    m_pRevert = new QCheckBox(LoadQString(kTextRevertToStandard), this);
    BuildPanel(m_pType);
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addWidget(m_pRevert);
    column->addWidget(AddButtons(this));

    m_filling = true;
    m_pType->setCurrentIndex(m_type);
    ShowFormat(m_copies[size_t(m_type)]);
    m_filling = false;
    // Must wait until m_filling is false, since RefreshRevert returns at once while it is set.
    RefreshRevert();

    // Connected after the first selection, so that setting the starting type does not count as a
    // choice.
    connect(m_pType, &QComboBox::currentIndexChanged, this, [this](int index) { OnTypeChosen(index); });
    connect(m_pRevert, &QCheckBox::toggled, this, [this](bool on) { OnRevert(on); });
}

void CDimFormatDlg::OnTypeChosen(int type)
{
    if (m_filling || type < DimFormat::kLinear || type > DimFormat::kAngular || type == m_type)
        return;
    // The controls still show the old type, so they are stored under the old m_type before it
    // changes. In the other order, the old values would overwrite the format of the new type.
    StoreFormat(m_copies[size_t(m_type)]);
    m_type = short(type);
    ShowFormat(m_copies[size_t(m_type)]);
    RefreshRevert();
}

void CDimFormatDlg::OnFieldChanged()
{
    RefreshRevert();
}

// Stores the controls in the current copy and compares it with the standard's defaults. When they
// agree, the box is ticked and disabled; when they differ, it is clear and can be ticked. The user
// can therefore ask for the defaults, but not untick the box.
void CDimFormatDlg::RefreshRevert()
{
    if (m_filling)
        return;
    DimFormat& copy = m_copies[size_t(m_type)];
    StoreFormat(copy);
    DimFormat defaults;
    defaults.Init(m_type, m_metric);
    const bool same = defaults.Differences(copy) == 0;
    // Stops setChecked from starting OnRevert. A plain false afterwards is enough, because the
    // function has already returned if the flag was set on entry.
    m_filling = true;
    m_pRevert->setChecked(same);
    m_pRevert->setEnabled(!same);
    m_filling = false;
}

void CDimFormatDlg::OnRevert(bool checked)
{
    if (m_filling || !checked)
        return;
    DimFormat& copy = m_copies[size_t(m_type)];
    StoreFormat(m_backup);
    copy.Init(m_type, m_metric);
    // The defaults must reach the controls before RefreshRevert, which reads the controls back
    // into the copy; otherwise the old entries would replace the defaults again.
    ShowFormat(copy);
    RefreshRevert();
}

void CDimFormatDlg::accept()
{
    // Just the type on show needs storing, as OnTypeChosen stored the others when the user left
    // them.
    StoreFormat(m_copies[size_t(m_type)]);
    if (m_pFormats) {
        for (size_t i = 0; i < m_copies.size(); ++i)
            m_pFormats[i] = m_copies[i];
    }
    QDialog::accept();
}

// ==== one selected dimension ====================================================================

CEditDimFormatDlg::CEditDimFormatDlg(DimFormat* format, DimStandard* standard, CSolvaneDoc* doc, QWidget* parent)
    : CDimFormatPanelDlg(standard ? standard->m_metric : 0, parent), m_pFormat(format), m_pStandard(standard)
{
    setWindowTitle(LoadQString(kTextDimensionFormat));
    // Either pointer may be null: the dialog then works on a default format or standard, and
    // accept writes nothing back for it.
    if (format)
        m_copy = *format;
    if (standard)
        m_standardCopy = *standard;
    m_type = m_copy.m_dimensionType >= DimFormat::kLinear && m_copy.m_dimensionType <= DimFormat::kAngular
                 ? m_copy.m_dimensionType
                 : short(DimFormat::kLinear);
    m_pTypeName = new QLabel(LoadQString(kDimFormatTypeNames + UINT(m_type)), this);
    m_pRoundOff = new QComboBox(this);
    // Position 0 means no rounding, and position i the document's grid choice i - 1. Without a
    // document, this is the one entry.
    m_pRoundOff->addItem(LoadQString(kRoundOffNone));
    std::vector<CString> spacings;
    if (doc)
        doc->GetGridChoices(spacings);
    for (const CString& name : spacings)
        m_pRoundOff->addItem(CodePage::ToQString(name));
    m_pShowLabel = new QCheckBox(LoadQString(kTextDimensionLabel), this);
    m_pLabel = new QLineEdit(this);
    m_pStandards = new QPushButton(LoadQString(kTextStandards), this);
    BuildPanel(m_pTypeName);
    auto* rows = new QGridLayout;
    rows->addWidget(new QLabel(LoadQString(kTextDimRoundOff), this), 0, 0);
    rows->addWidget(m_pRoundOff, 0, 1);
    rows->addWidget(m_pShowLabel, 1, 0);
    rows->addWidget(m_pLabel, 1, 1);
    rows->addWidget(m_pStandards, 2, 0);
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addLayout(rows);
    column->addWidget(AddButtons(this));

    m_filling = true;
    // An index beyond the list, for example 6 when there are just 4 entries, is shown as no
    // rounding, and accepting the dialog stores 0.
    m_pRoundOff->setCurrentIndex(m_copy.m_roundOff >= 0 && m_copy.m_roundOff < m_pRoundOff->count() ? m_copy.m_roundOff
                                                                                                    : 0);
    m_pShowLabel->setChecked(m_copy.m_showLabel);
    m_pLabel->setText(CodePage::ToQString(m_copy.m_label));
    ShowFormat(m_copy);
    m_filling = false;

    connect(m_pStandards, &QPushButton::clicked, this, [this] { OnStandards(); });
}

void CEditDimFormatDlg::ApplyEnabling()
{
    CDimFormatPanelDlg::ApplyEnabling();
    // Round-off is offered for lengths, and only while the tolerance kind comes before
    // kToleranceLimits. The shared rules run first; this one is added to them.
    m_pRoundOff->setEnabled(m_type != DimFormat::kAngular
                            && m_pTolerance->currentIndex() < DimFormat::kToleranceLimits);
}

void CEditDimFormatDlg::OnStandards()
{
    // The inner dialog edits this dialog's copy of the standard. Its Ok changes the copy, and the
    // caller's standard follows when this dialog is accepted too.
    CEditDimStandardDlg dialog(&m_standardCopy, this);
    RunModalDialog(dialog);
}

void CEditDimFormatDlg::accept()
{
    StoreFormat(m_copy);
    m_copy.m_roundOff = short(m_pRoundOff->currentIndex());
    m_copy.m_showLabel = m_pShowLabel->isChecked();
    m_copy.m_label = CString(CodePage::FromQString(m_pLabel->text()));
    m_changeMask = 0;
    if (m_pFormat) {
        // The mask must be taken before the caller's format is overwritten, since afterwards the
        // two would be equal. It stays 0 when nothing changed.
        m_changeMask = m_pFormat->Differences(m_copy);
        // The type is not edited here. This matters for an out-of-range type, which is shown as
        // linear but keeps its own value.
        m_copy.m_dimensionType = m_pFormat->m_dimensionType;
        *m_pFormat = m_copy;
    }
    // The standard is written, and its flag added to the mask, only if it really differs; opening
    // the inner dialog and changing nothing leaves no trace.
    if (m_pStandard && !(m_standardCopy == *m_pStandard)) {
        m_changeMask |= DimFormat::kStandardChanged;
        *m_pStandard = m_standardCopy;
    }
    QDialog::accept();
}

// ==== standards =================================================================================

CDimStandardDlg::CDimStandardDlg(DimStandard* standard, QWidget* parent) : CDimStandardDlg(standard, false, parent)
{
}

CDimStandardDlg::CDimStandardDlg(DimStandard* standard, bool editing, QWidget* parent)
    : QDialog(parent), m_pStandard(standard)
{
    if (standard)
        m_working = *standard;
    // Gives OnRevert something to bring back from the start; ticking the box later replaces it
    // with the current entries.
    m_backup = m_working;
    Build(editing);
}

void CDimStandardDlg::Build(bool editing)
{
    setWindowTitle(editing ? LoadQString(kTextFormatDimensionStandard) : LoadQString(kTextDimFormatDimensionStandard));
    const bool metric = m_working.m_metric != 0;
    m_pName = new QLabel(LoadQString(metric ? kMetricName : kAnsiName), this);
    m_pUnit = new QLabel(LoadQString(metric ? kMillimetresName : kInchesName), this);
    // Must have the same order as Lengths below, since name, edit field and value are matched by
    // index.
    static const UINT kLengthNames[] = {
        kTextWitnessExtension,    kTextWitnessLineGap,  kTextDimensionTextGap, kTextLeaderLength,
        kTextOutsideLineLength, kTextCircleCenterLength, kTextCircleCenterGap, kTextCircleCenterExtension,
    };
    auto* grid = new QGridLayout;
    grid->addWidget(m_pName, 0, 0);
    grid->addWidget(m_pUnit, 0, 1);
    int row = 1;
    // Metric lengths get 2 decimals, or 1 when editing is set, and inches get 4. The range follows
    // the unit as well: up to 100 in metric and 4 in inches.
    const int precision = metric ? (editing ? 1 : 2) : 4;
    for (size_t i = 0; i < m_pLengths.size(); ++i) {
        auto* edit = new CNumberEdit(this);
        edit->SetPrecision(precision);
        edit->SetRange(0.0, metric ? 100.0 : 4.0);
        m_pLengths[i] = edit;
        grid->addWidget(new QLabel(LoadQString(kLengthNames[i]), this), row, 0);
        grid->addWidget(edit, row++, 1);
    }
    m_pToleranceTextScale = new CNumberEdit(this);
    m_pToleranceSpaceScale = new CNumberEdit(this);
    for (CNumberEdit* edit : {m_pToleranceTextScale, m_pToleranceSpaceScale}) {
        edit->SetPrecision(0);
        edit->SetRange(25.0, 200.0);
    }
    grid->addWidget(new QLabel(LoadQString(kTextToleranceTextScale), this), row, 0);
    grid->addWidget(m_pToleranceTextScale, row++, 1);
    grid->addWidget(new QLabel(LoadQString(kTextToleranceSpaceScale), this), row, 0);
    grid->addWidget(m_pToleranceSpaceScale, row++, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    // The revert box belongs to the non-editing form, so OnRevert is connected there alone.
    if (!editing) {
        m_pRevert = new QCheckBox(LoadQString(kTextRevertToStandard), this);
        column->addWidget(m_pRevert);
        connect(m_pRevert, &QCheckBox::toggled, this, [this](bool on) { OnRevert(on); });
    }
    column->addWidget(AddButtons(this));
    // Comes last, after the fields exist and have their precision and range.
    ShowStandard(m_working);
}

// The lengths of a standard, in the order of the dialog's fields.
static std::array<double*, 8> Lengths(DimStandard& s)
{
    // The pointers lead into s, so they can be used for reading and writing, but not after s is
    // gone.
    return {&s.m_witnessExtension,  &s.m_witnessLineGap,     &s.m_dimensionTextGap, &s.m_leaderLength,
            &s.m_outsideLineLength, &s.m_circleCenterLength, &s.m_circleCenterGap,  &s.m_circleCenterExtension};
}

void CDimStandardDlg::ShowStandard(const DimStandard& standard)
{
    // Lengths needs a standard it may change, so a local copy stands in for the const argument.
    DimStandard shown = standard;
    const std::array<double*, 8> lengths = Lengths(shown);
    for (size_t i = 0; i < lengths.size(); ++i)
        m_pLengths[i]->SetValue(*lengths[i]);
    m_pToleranceTextScale->SetIntValue(shown.m_toleranceTextScale);
    m_pToleranceSpaceScale->SetIntValue(shown.m_toleranceSpaceScale);
}

void CDimStandardDlg::StoreStandard(DimStandard& standard)
{
    const std::array<double*, 8> lengths = Lengths(standard);
    for (size_t i = 0; i < lengths.size(); ++i)
        *lengths[i] = ReadField(m_pLengths[i]);
    // The scales are read as whole numbers and so do not go through ReadField; their entries have
    // to be finished here in the same way.
    m_pToleranceTextScale->OnKillFocus();
    m_pToleranceSpaceScale->OnKillFocus();
    standard.m_toleranceTextScale = m_pToleranceTextScale->GetIntValue();
    standard.m_toleranceSpaceScale = m_pToleranceSpaceScale->GetIntValue();
}

void CDimStandardDlg::OnRevert(bool checked)
{
    // Ticking saves the present entries and shows the defaults; unticking brings the saved entries
    // back. A gap of 0.1 survives ticking and unticking, while anything typed in between is lost.
    // Only the fields change here; m_working waits for accept.
    if (checked) {
        StoreStandard(m_backup);
        DimStandard defaults;
        defaults.Init(m_working.m_metric);
        ShowStandard(defaults);
    } else {
        ShowStandard(m_backup);
    }
}

void CDimStandardDlg::accept()
{
    // Takes what the fields show at this moment, whether typed or filled in by the revert box.
    StoreStandard(m_working);
    if (m_pStandard) {
        // The unit system is the drawing's; this dialog never changes it.
        m_working.m_metric = m_pStandard->m_metric;
        *m_pStandard = m_working;
    }
    QDialog::accept();
}

// Passes true for editing, which gives a different title, one decimal for metric lengths and no
// revert box; storing and accepting are shared with the base.
CEditDimStandardDlg::CEditDimStandardDlg(DimStandard* standard, QWidget* parent)
    : CDimStandardDlg(standard, true, parent)
{
}
