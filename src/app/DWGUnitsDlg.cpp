/*
 * Asks for a count of drawing units and whether it is per foot or per metre. The constructor
 * settles the starting count and the two presets, and the radio buttons exchange one preset for
 * the other while the edit still holds it. After that only SaveData, which OK runs through accept,
 * changes the stored answer, so the getters give the starting values until an entry passes both
 * checks.
 */
#include "app/DWGUnitsDlg.h"

#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <charconv>
#include <cmath>
#include <string>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The number at the start of the text after blanks and tabs (a prefix, as
// the C library's parse takes it), and whether only blanks follow it.
bool LeadingNumber(const QString& text, double& out, bool& whole)
{
    const std::string s = text.toStdString();
    std::size_t at = 0;
    while (at < s.size() && IsBlank(s[at]))
        ++at;
    const char* first = s.data() + at;
    const char* last = s.data() + s.size();
    // from_chars refuses a leading plus, so it is stepped over. It also ignores the locale: "1,5"
    // reads as 1 with text left over.
    if (first != last && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, out);
    // from_chars accepts "inf" and "nan", which the finite test turns away. The output is set to 0
    // on every failure.
    if (error != std::errc() || !std::isfinite(out)) {
        out = 0.0;
        whole = false;
        return false;
    }
    const char* rest = end;
    while (rest != last && IsBlank(*rest))
        ++rest;
    whole = rest == last;
    return true;
}

QString NumberText(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

bool ParseDialogNumber(const QString& text, double& out)
{
    // The output may change even when the answer is false: "12 ft" leaves 12 in it.
    bool whole = false;
    return LeadingNumber(text, out, whole) && whole;
}

CDWGUnitsDlg::CDWGUnitsDlg(const CSolvaneDoc& doc, QWidget* parent, const std::optional<Preset>& declared)
    : QDialog(parent), m_unitCount(doc.EnglishUnits() ? 12.0 : 1000.0), m_choice(doc.EnglishUnits() ? 0 : 1)
{
    // A zero, negative, infinite or NaN count is ignored, and the defaults stand.
    if (declared && declared->count > 0.0 && std::isfinite(declared->count)) {
        // The declared unit in both presets: a foot is 0.3048 metres.
        m_perMetre = declared->metric ? declared->count : declared->count / 0.3048;
        // 1000 per metre gives 304.8 per foot; 12 per foot gives about 39.37 per metre.
        m_perFoot = declared->metric ? declared->count * 0.3048 : declared->count;
        m_unitCount = declared->count;
        m_choice = declared->metric ? 1 : 0;
    }
    setWindowTitle(LoadQString(kDWGUnitsTitle));
    auto* explanation = new QLabel(LoadQString(kExplanation), this);
    m_pCount = new QLineEdit(NumberText(m_unitCount), this);
    m_pPerFoot = new QRadioButton(LoadQString(kPerFoot), this);
    m_pPerMetre = new QRadioButton(LoadQString(kPerMetre), this);
    auto* group = new QButtonGroup(this);
    group->addButton(m_pPerFoot, 0);
    group->addButton(m_pPerMetre, 1);
    (m_choice == 0 ? m_pPerFoot : m_pPerMetre)->setChecked(true);
    // Connected to clicked, which setChecked does not emit, so choosing the starting button never
    // swaps the count.
    connect(m_pPerFoot, &QRadioButton::clicked, this, &CDWGUnitsDlg::OnPerFoot);
    connect(m_pPerMetre, &QRadioButton::clicked, this, &CDWGUnitsDlg::OnPerMetre);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDWGUnitsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(explanation, 0, 0, 1, 3);
    grid->addWidget(new QLabel(LoadQString(kCountLabel), this), 1, 0, 2, 1);
    grid->addWidget(m_pCount, 1, 1, 2, 1);
    grid->addWidget(m_pPerFoot, 1, 2);
    grid->addWidget(m_pPerMetre, 2, 2);
    grid->addWidget(buttons, 3, 0, 1, 3);
}

bool CDWGUnitsDlg::SaveData()
{
    double count = 0.0;
    if (!ParseDialogNumber(m_pCount->text(), count)) {
        AfxMessageBox(kEnterANumber, MB_OK | MB_ICONWARNING);
        m_pCount->setFocus();
        return false;
    }
    const int choice = m_pPerMetre->isChecked() ? 1 : 0;
    if (count <= 0.0) {
        AfxMessageBox(kGreaterThanZero, MB_OK | MB_ICONWARNING);
        m_pCount->setFocus();
        return false;
    }
    // Stored only once both checks have passed, so a refused entry leaves the earlier answer
    // whole.
    m_unitCount = count;
    m_choice = choice;
    return true;
}

void CDWGUnitsDlg::accept()
{
    if (SaveData())
        QDialog::accept();
}

void CDWGUnitsDlg::Swap(double from, double to)
{
    double value = 0.0;
    bool whole = false;
    // Only the leading number counts, so "1000 mm" is also replaced as a preset. Unreadable text
    // gives 0, which matches no positive preset.
    LeadingNumber(m_pCount->text().trimmed(), value, whole);
    // The edit shows a preset to 15 digits.
    if (value == from || std::fabs(value - from) <= std::fabs(from) * 1e-12)
        m_pCount->setText(NumberText(to));
}

void CDWGUnitsDlg::OnPerFoot()
{
    Swap(m_perMetre, m_perFoot);
}

void CDWGUnitsDlg::OnPerMetre()
{
    Swap(m_perFoot, m_perMetre);
}
