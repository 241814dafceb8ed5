/*
 * Builds the scale and units dialog and keeps the choices in members until OK passes them to the
 * document. The unit handlers and Apply all end in ShowUnitCode, which reads the ratio edits,
 * looks the ratio up in the scale table and refills both lists, so the edits must hold the current
 * ratio before it runs. m_scaleIndex, m_ratio and m_custom together describe the scale, and
 * m_unitCode tells which table the index belongs to. Choosing a scale changes only the index and
 * the edits. accept checks the typed numbers, applies a ratio still pending and hands over one
 * settings struct.
 */
#include "app/ScaleUnitsDlg.h"

#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "kernel/FixedMath.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"
#include "tools/FigureToolDlgs.h"
#include "widgets/DimFormatDlgs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdlib>

namespace {

constexpr int kUserUnitsDefault = 16;
// Upper limit for either number of a ratio. The pair 65535:65535 in m_ratio also marks Automatic.
constexpr int kMaxRatio = 65535;
constexpr int kMaxUnitsToCircle = 30000;
// The English units in list order.
constexpr int kEnglishCodes[] = {0x4000, 0x4001, 0x4002, 0x403, 0x404};
// Metric codes are 0 to 3 and equal their list positions; an English code carries its position in
// the low byte.
constexpr int kMetricCodeCount = 4;
constexpr int kFractionalInches = 0x403;
constexpr int kFractionalFeetInches = 0x404;
constexpr int kCentimeters = 1;

bool IsFractional(int code)
{
    return code == kFractionalInches || code == kFractionalFeetInches;
}

// The metric standard goes with codes that have neither 0x4000 nor 0x400.
bool IsMetricStandardCode(int code)
{
    // 0x4001 fails the first test and 0x403 the second, while 1 passes both.
    return (code & 0x4000) == 0 && (code & 0x400) == 0;
}

// The C library's atoi, below 1 (or no number) taken as 1.
int ReadRatioPart(const QString& text)
{
    // Parsing stops at the first character that is not a digit, so "12.5" gives 12, while "abc"
    // and "-3" end up as 1.
    const int v = std::atoi(text.toLatin1().constData());
    return v < 1 ? 1 : v;
}

}  // namespace

CScaleUnitsDlg::CScaleUnitsDlg(CSolvaneDoc& doc, bool importMode, QWidget* parent)
    : QDialog(parent),
      m_doc(doc),
      m_importMode(importMode),
      m_unitCode(doc.UnitCode()),
      m_angleFormat(doc.GetAngleFormat()),
      m_standard(doc.DefaultDimStandard())
{
    setWindowTitle(LoadQString(kTextDocumentScaleUnits));
    // In import mode the dialog opens on Automatic, the last index of the table for the drawing's
    // unit system. The index must be set before the ratio is fetched for it and before
    // RefreshCustomEdits asks IsAutomatic.
    m_scaleIndex = importMode ? (doc.EnglishUnits() ? kEnglishScaleLast : kMetricScaleLast) : doc.DefaultLayerScale();
    doc.GetScaleRatioFor(doc.EnglishUnits() != 0, m_scaleIndex, m_ratio);

    auto* units = new QGroupBox(LoadQString(kTextUnits), this);
    m_pEnglish = new QRadioButton(LoadQString(kTextEnglish), units);
    m_pMetric = new QRadioButton(LoadQString(kTextMetric), units);
    m_pUnits = new QComboBox(units);
    m_pHideMetric = new QCheckBox(LoadQString(kTextHideMetricUnits), units);
    m_pHideMetric->setChecked(doc.HideMetric() != 0);
    m_pPlacesLabel = new QLabel(LoadQString(kTextPlaces), units);
    m_pPlaces = new QComboBox(units);
    // The names have consecutive string ids, so a list position is the precision itself: position
    // 2 shows kPlacesFirst + 2 and is saved as 2.
    for (int i = 0; i <= CSolvaneDoc::kMaxLengthPrecision; ++i)
        m_pPlaces->addItem(LoadQString(kPlacesFirst + UINT(i)));
    m_pPlaces->setCurrentIndex(doc.LengthPrecision());
    auto* unitGrid = new QGridLayout(units);
    unitGrid->addWidget(m_pEnglish, 0, 0);
    unitGrid->addWidget(m_pMetric, 1, 0);
    unitGrid->addWidget(m_pUnits, 0, 1);
    unitGrid->addWidget(m_pHideMetric, 1, 1);
    unitGrid->addWidget(m_pPlacesLabel, 2, 0);
    unitGrid->addWidget(m_pPlaces, 2, 1);

    auto* scales = new QGroupBox(LoadQString(kTextScales), this);
    m_pScales = new QComboBox(scales);
    m_pFirst = new QLineEdit(scales);
    m_pSecond = new QLineEdit(scales);
    m_pApply = new QPushButton(LoadQString(kTextApply), scales);
    auto* scaleGrid = new QGridLayout(scales);
    scaleGrid->addWidget(new QLabel(LoadQString(kTextDefaultScale), scales), 0, 0);
    scaleGrid->addWidget(m_pScales, 0, 1, 1, 3);
    scaleGrid->addWidget(new QLabel(LoadQString(kTextCustomScale), scales), 1, 0);
    scaleGrid->addWidget(m_pFirst, 1, 1);
    scaleGrid->addWidget(new QLabel(QStringLiteral(":"), scales), 1, 2);
    scaleGrid->addWidget(m_pSecond, 1, 3);
    scaleGrid->addWidget(m_pApply, 1, 4);

    auto* standard = new QGroupBox(LoadQString(kTextDimensionStandard), this);
    m_pSystemName = new QLabel(standard);
    m_pCustomStandard = new QPushButton(LoadQString(kTextCustom), standard);
    m_pStatus = new QLabel(standard);
    auto* standardGrid = new QGridLayout(standard);
    standardGrid->addWidget(m_pSystemName, 0, 0);
    standardGrid->addWidget(m_pCustomStandard, 0, 1);
    standardGrid->addWidget(new QLabel(LoadQString(kTextStatus), standard), 1, 0);
    standardGrid->addWidget(m_pStatus, 1, 1);

    auto* angles = new QGroupBox(LoadQString(kTextAngularDisplay), this);
    const UINT angleTexts[] = {kTextDecimalDegrees, kTextDegreesAndMin, kTextDegreesMinAndSec, kTextUserDefinedUnits};
    auto* angleGrid = new QGridLayout(angles);
    auto* angleGroup = new QButtonGroup(this);
    // Button ids 0 to 2 are the angle formats themselves. Id 3 stands for user-defined units,
    // whose format is negative, so the idClicked handler maps it to -1.
    for (int i = 0; i < 4; ++i) {
        m_pAngle[i] = new QRadioButton(LoadQString(angleTexts[i]), angles);
        angleGroup->addButton(m_pAngle[i], i);
        angleGrid->addWidget(m_pAngle[i], i, 0, 1, 2);
    }
    m_pUnitsToCircle = new QLineEdit(angles);
    m_pUnitsToCircleLabel = new QLabel(LoadQString(kTextUnitsToACircle), angles);
    m_pAnglePlacesLabel = new QLabel(LoadQString(kTextPlaces), angles);
    m_pAnglePlaces = new QComboBox(angles);
    for (int i = 0; i <= CSolvaneDoc::kMaxAnglePrecision; ++i)
        m_pAnglePlaces->addItem(LoadQString(kPlacesFirst + UINT(i)));
    m_pAnglePlaces->setCurrentIndex(doc.AnglePrecision());
    angleGrid->addWidget(m_pUnitsToCircle, 4, 0);
    angleGrid->addWidget(m_pUnitsToCircleLabel, 4, 1);
    angleGrid->addWidget(m_pAnglePlacesLabel, 5, 0);
    angleGrid->addWidget(m_pAnglePlaces, 5, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CScaleUnitsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(units, 0, 0);
    grid->addWidget(scales, 1, 0);
    grid->addWidget(standard, 0, 1);
    grid->addWidget(angles, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);

    // Qt sends clicked and activated for user actions but not for setChecked or setCurrentIndex,
    // so ShowUnitCode can set these controls without being called again by them.
    connect(m_pEnglish, &QRadioButton::clicked, this, &CScaleUnitsDlg::OnEnglish);
    connect(m_pMetric, &QRadioButton::clicked, this, &CScaleUnitsDlg::OnMetric);
    connect(m_pUnits, &QComboBox::activated, this, &CScaleUnitsDlg::OnUnitChosen);
    connect(m_pScales, &QComboBox::activated, this, &CScaleUnitsDlg::OnScaleChosen);
    connect(m_pApply, &QPushButton::clicked, this, &CScaleUnitsDlg::OnApply);
    connect(m_pCustomStandard, &QPushButton::clicked, this, &CScaleUnitsDlg::OnCustomStandard);
    connect(angleGroup, &QButtonGroup::idClicked, this, [this](int id) { OnAngleFormat(id == 3 ? -1 : id); });

    // Opening: the ratio in the edits, then the unit shown.
    RefreshCustomEdits();
    (IsEnglishUnitCode(m_unitCode) ? m_pEnglish : m_pMetric)->setChecked(true);
    // User-defined units are kept as minus the units in a circle: -16 is shown as 16 and selects
    // button 3.
    if (m_angleFormat < 0)
        m_pUnitsToCircle->setText(QString::number(-m_angleFormat));
    m_pAngle[m_angleFormat < 0 ? 3 : std::min(m_angleFormat, 2)]->setChecked(true);
    RefreshAngleControls();
    // This has to follow RefreshCustomEdits: unless Automatic is set, it reads the ratio back from
    // the edits, and empty ones would count as 1:1.
    ShowUnitCode(m_unitCode);
}

bool CScaleUnitsDlg::IsAutomatic() const
{
    // Automatic has no flag of its own; it is a last table index that gets this meaning only in
    // import mode.
    return m_importMode && m_scaleIndex == (m_doc.EnglishUnits() ? kEnglishScaleLast : kMetricScaleLast);
}

void CScaleUnitsDlg::FillUnitList()
{
    m_bFilling = true;
    m_pUnits->clear();
    if (IsEnglishUnitCode(m_unitCode)) {
        for (int i = 0; i < int(std::size(kEnglishCodes)); ++i)
            m_pUnits->addItem(LoadQString(kEnglishUnitNames + UINT(i)));
    } else {
        for (int i = 0; i < kMetricCodeCount; ++i)
            m_pUnits->addItem(LoadQString(kMetricUnitNames + UINT(i)));
    }
    // The low byte is the position in both systems: 0x4002 % 256 is 2, 0x403 % 256 is 3, and
    // metric codes are below 256 already.
    m_pUnits->setCurrentIndex(m_unitCode % 256);
    m_bFilling = false;
}

void CScaleUnitsDlg::FillScaleList()
{
    const bool english = IsEnglishUnitCode(m_unitCode);
    m_pScales->clear();
    // Each item carries its table index as data, because positions start at 0 and indexes at 1.
    // The table's last index is left out here and is added below as Automatic in import mode.
    for (int index = 1; index < ScaleTableLast(english); ++index)
        m_pScales->addItem(LoadQString(ScaleNameId(english, index)), index);
    if (m_custom) {
        m_pScales->addItem(QStringLiteral("%1 : %2 %3").arg(m_ratio.numerator).arg(m_ratio.denominator)
                               .arg(LoadQString(kCustomSuffix)),
                           kCustomScale);
    }
    if (m_importMode)
        m_pScales->addItem(LoadQString(kScaleUnitsAutomatic), ScaleTableLast(english));
}

void CScaleUnitsDlg::ShowUnitCode(int code)
{
    // 1: the ratio typed, or the fit entry's in import mode with Automatic.
    if (!IsAutomatic())
        m_ratio = ScalePair{ReadRatioPart(m_pFirst->text()), ReadRatioPart(m_pSecond->text())};
    else
        m_ratio = ScalePair{kMaxRatio, kMaxRatio};
    // 2: reduced and looked up in the table of the unit shown so far.
    m_custom = false;
    // The marker pair of Automatic is skipped, since reducing 65535:65535 would turn it into 1:1.
    if (!(m_ratio.numerator == kMaxRatio && m_ratio.denominator == kMaxRatio)) {
        // Reducing lets equal scales meet the same table entry: a typed 2:4 has the divisor 2 and
        // is looked up as 1:2.
        const int divisor = GreatestCommonDivisor(m_ratio.numerator, m_ratio.denominator);
        if (divisor > 1) {
            m_ratio.numerator /= divisor;
            m_ratio.denominator /= divisor;
        }
        // m_unitCode still holds the old code here, so a hit is an index in the old table, as the
        // conversion in step 4 expects. Without a hit the ratio becomes a custom scale.
        int found = 0;
        if (FindScaleIndex(found, m_unitCode, m_ratio))
            m_scaleIndex = found;
        else
            m_custom = true;
    }
    // 3: the system's controls and lists.
    const int oldCode = m_unitCode;
    // The fill and refresh helpers below read m_unitCode and not the parameter, so it must change
    // before they run, but not before the lookup above.
    m_unitCode = code;
    const bool english = IsEnglishUnitCode(code);
    m_pHideMetric->setVisible(!english);
    m_pSystemName->setText(LoadQString(english ? kAnsiName : kMetricName));
    m_pEnglish->setChecked(english);
    m_pMetric->setChecked(!english);
    FillUnitList();
    FillScaleList();
    // 4: the scale carried over to the new table, or the custom entry.
    if (!m_custom) {
        // The selection goes by item data and so has to follow the conversion. findData gives -1
        // for an index that is not listed, which leaves the list without a selection.
        ConvertScaleIndex(m_scaleIndex, code, oldCode);
        m_pScales->setCurrentIndex(m_pScales->findData(m_scaleIndex));
    } else {
        m_scaleIndex = kCustomScale;
        m_pScales->setCurrentIndex(m_pScales->findData(kCustomScale));
    }
    // 5
    m_pPlacesLabel->setVisible(!IsFractional(code));
    m_pPlaces->setVisible(!IsFractional(code));
    RefreshStatus();
    // Also records the new texts as shown, so that accept does not take them for a freshly typed
    // ratio.
    RefreshCustomEdits();
}

void CScaleUnitsDlg::OnEnglish()
{
    int code = m_unitCode;
    // Only a real change of system resets the dimension standard and picks a starting unit. A
    // click on the button already selected keeps both, yet still runs ShowUnitCode, which takes in
    // a typed ratio.
    if (!IsEnglishUnitCode(m_unitCode)) {
        m_standard.Init(0);
        code = kFractionalFeetInches;
    }
    ShowUnitCode(code);
}

void CScaleUnitsDlg::OnMetric()
{
    int code = m_unitCode;
    if (IsEnglishUnitCode(m_unitCode)) {
        m_standard.Init(1);
        code = kCentimeters;
    }
    ShowUnitCode(code);
}

void CScaleUnitsDlg::OnUnitChosen(int position)
{
    if (m_bFilling || position < 0)
        return;
    int code = position;
    // The reverse of FillUnitList: English position 2 gives 0x4002, position 3 gives 0x403, and a
    // metric position is the code itself.
    if (IsEnglishUnitCode(m_unitCode))
        code = position >= 3 ? 0x400 + position : 0x4000 + position;
    ShowUnitCode(code);
}

void CScaleUnitsDlg::OnScaleChosen(int position)
{
    if (position < 0)
        return;
    // m_ratio is left alone, so a custom entry in the list shows its own ratio again when it is
    // chosen later.
    m_scaleIndex = m_pScales->itemData(position).toInt();
    RefreshCustomEdits();
}

void CScaleUnitsDlg::OnApply()
{
    // A number in either edit ends Automatic, because ShowUnitCode ignores the edits while it is
    // on. With both blank or zero, Automatic stays, and any other scale becomes 1:1.
    if (std::atoi(m_pFirst->text().toLatin1().constData()) != 0 ||
        std::atoi(m_pSecond->text().toLatin1().constData()) != 0)
        m_scaleIndex = kCustomScale;
    ShowUnitCode(m_unitCode);
}

void CScaleUnitsDlg::RefreshCustomEdits()
{
    if (IsAutomatic()) {
        m_pFirst->clear();
        m_pSecond->clear();
    } else {
        ScalePair ratio = m_ratio;
        if (m_scaleIndex != kCustomScale)
            ratio = ScaleTableEntry(IsEnglishUnitCode(m_unitCode), m_scaleIndex);
        m_pFirst->setText(QString::number(ratio.numerator));
        m_pSecond->setText(QString::number(ratio.denominator));
    }
    m_shownFirst = m_pFirst->text();
    m_shownSecond = m_pSecond->text();
}

void CScaleUnitsDlg::OnCustomStandard()
{
    CDimStandardDlg dialog(&m_standard, this);
    if (RunModalDialog(dialog) == QDialog::Accepted)
        RefreshStatus();
}

void CScaleUnitsDlg::RefreshStatus()
{
    DimStandard defaults;
    // The status is found by comparison and not stored, so a custom standard edited back to the
    // default values reads as standard again.
    defaults.Init(IsMetricStandardCode(m_unitCode) ? 1 : 0);
    m_pStatus->setText(LoadQString(m_standard == defaults ? kStandardStatus : kCustomStatus));
}

void CScaleUnitsDlg::OnAngleFormat(int format)
{
    // Choosing user-defined units keeps a count already in m_angleFormat and otherwise starts at
    // 16. A degree format overwrites the count, so going from -24 to degrees and back gives -16.
    if (format >= 0)
        m_angleFormat = format;
    else if (m_angleFormat >= 0)
        m_angleFormat = -kUserUnitsDefault;
    if (m_angleFormat < 0)
        m_pUnitsToCircle->setText(QString::number(-m_angleFormat));
    RefreshAngleControls();
}

void CScaleUnitsDlg::RefreshAngleControls()
{
    const bool user = m_angleFormat < 0;
    m_pUnitsToCircle->setVisible(user);
    m_pUnitsToCircleLabel->setVisible(user);
    m_pAnglePlacesLabel->setVisible(m_angleFormat < 1);
    m_pAnglePlaces->setVisible(m_angleFormat < 1);
}

void CScaleUnitsDlg::accept()
{
    // A ratio typed without Apply counts as applied: OK never confirms a
    // scale other than the one the edits show.
    if (!IsAutomatic() && (m_pFirst->text() != m_shownFirst || m_pSecond->text() != m_shownSecond)) {
        int first = 0;
        int second = 0;
        // Checked before OnApply, because ReadRatioPart would silently turn a bad entry into 1. On
        // failure the dialog stays open and nothing is applied.
        if (!ExchangeInteger(m_pFirst->text(), first, true, 1, kMaxRatio) ||
            !ExchangeInteger(m_pSecond->text(), second, true, 1, kMaxRatio))
            return;
        OnApply();
    }
    if (!IsAutomatic()) {
        int first = 0;
        int second = 0;
        if (!ExchangeInteger(m_pFirst->text(), first, true, 1, kMaxRatio) ||
            !ExchangeInteger(m_pSecond->text(), second, true, 1, kMaxRatio))
            return;
    }
    // A local copy, so a refused count leaves m_angleFormat as it was. A typed 360 is passed on as
    // -360.
    int angleFormat = m_angleFormat;
    if (angleFormat < 0) {
        int units = 0;
        if (!ExchangeInteger(m_pUnitsToCircle->text(), units, true, 1, kMaxUnitsToCircle))
            return;
        angleFormat = -units;
    }
    const int ratio[2] = {m_ratio.numerator, m_ratio.denominator};
    ScaleUnitsSettings settings;
    settings.unitCode = m_unitCode;
    settings.hideMetric = m_pHideMetric->isChecked() ? 1 : 0;
    settings.angleFormat = angleFormat;
    // currentIndex is -1 when nothing is selected, as when the document's precision lies beyond
    // the list; it is then saved as 0.
    settings.lengthPrecision = std::max(0, m_pPlaces->currentIndex());
    settings.anglePrecision = std::max(0, m_pAnglePlaces->currentIndex());
    settings.defaultScale = m_scaleIndex;
    // The settings refer to m_standard and the local ratio array, so both must live until
    // ApplyScaleAndUnits returns.
    settings.standard = &m_standard;
    settings.messageId = kMsgUnitsNotChanged;
    settings.customRatio = ratio;
    if (!m_doc.ApplyScaleAndUnits(settings)) {
        QDialog::reject();
        return;
    }
    m_doc.RecalcPages(true);
    // The base class is named because a plain accept() would enter this function again.
    QDialog::accept();
}
