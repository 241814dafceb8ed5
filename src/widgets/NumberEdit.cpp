/*
 * Reads, filters and rewrites the text of a numeric field. The kind set by SetValue, SetIntValue
 * or SetUnitValue decides how the end of an entry is handled: a plain number is parsed from the
 * text itself, while an angle or length goes through the document's unit formatter into
 * m_unitValue. Focus loss and Enter both lead to OnKillFocus, which parses, applies the range and
 * writes the result back. Angles and lengths need SetDocument first; without a document their text
 * is neither shown nor read.
 */
#include "widgets/NumberEdit.h"

#include "document/SolvaneDoc.h"
#include "kernel/ScalePair.h"
#include "platform/CString.h"
#include "platform/CodePage.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Skips the blanks a C number reader skips.
size_t SkipBlanks(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    return i;
}

}  // namespace

CNumberEdit::CNumberEdit(QWidget* parent) : QLineEdit(parent) {}

CNumberEdit::~CNumberEdit() = default;

double CNumberEdit::LeadingNumber(std::string_view text)
{
    // [blanks] [sign] digits [. digits] [e [sign] digits], decimal only.
    size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The mantissa starts after the sign because std::from_chars refuses a leading plus; the sign
    // is applied to the result at the end.
    const size_t mantissa = i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    // A sign or point alone is no number, so "-." gives 0, while ".5" and "5." both have a digit
    // and are read.
    if (digits == 0)
        return 0.0;
    bool exponentUp = true;
    // The exponent is taken only when a digit follows it. "2e+" therefore reads as 2, and "2e3" as
    // 2000.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            exponentUp = text[j++] != '-';
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(text.data() + mantissa, text.data() + i, value);
    // On a range error from_chars leaves value untouched, so the exponent's sign picks the result:
    // "1e999" gives the largest double and "1e-999" gives 0.
    if (result.ec == std::errc::result_out_of_range)
        value = exponentUp ? std::numeric_limits<double>::max() : 0.0;
    return negative ? -value : value;
}

int CNumberEdit::LeadingInteger(std::string_view text)
{
    size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at 2147483648 after each digit keeps a long run of digits from overflowing the
        // long long. The final clamp turns the cap into 2147483647, or leaves -2147483648 when
        // negative.
        if (value > 1LL + INT_MAX)
            value = 1LL + INT_MAX;   // enough to saturate either sign
    }
    if (negative)
        value = -value;
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool CNumberEdit::AcceptsCharacter(char32_t c)
{
    // Digits, signs, blanks and ASCII punctuation pass, and so do control characters such as
    // Backspace, which QLineEdit still has to receive. The letter e is refused here although
    // LeadingNumber understands exponents, so typing cannot produce one.
    if (c > 127)
        return false;
    return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

void CNumberEdit::SetTextIfChanged(const QString& value, bool keepSelection)
{
    // setText drops the selection and the undo history and moves the cursor, so equal text is left
    // alone.
    if (text() == value)
        return;
    const int selectedFrom = selectionStart();
    const int selectionLength = int(selectedText().size());
    const int cursor = cursorPosition();
    setText(value);
    if (!keepSelection)
        return;
    const int length = int(value.size());
    // The old selection is cut to the new length: three characters from position 3 of "12.345"
    // become two when the text turns into "12.35". With no selection, only the cursor is put back.
    if (selectedFrom >= 0 && selectionLength > 0) {
        const int start = std::min(selectedFrom, length);
        setSelection(start, std::min(selectionLength, length - start));
    } else {
        setCursorPosition(std::min(cursor, length));
    }
}

void CNumberEdit::FormatValue(double value)
{
    CString formatted;
    formatted.Format("%.*f", m_precision, value);
    SetTextIfChanged(QString::fromLatin1(formatted.c_str()), true);
}

void CNumberEdit::SetValue(double value)
{
    // Switching the kind makes the next OnKillFocus read the text as a number, even if the field
    // held an angle or length before.
    m_kind = kNumber;
    if (m_bClampReal) {
        if (value < m_minimum)
            value = m_minimum;
        else if (value > m_maximum)
            value = m_maximum;
    }
    FormatValue(value);
}

void CNumberEdit::SetIntValue(int value)
{
    m_kind = kNumber;
    // The precision stays 0 afterwards, so a later SetValue also shows no decimals until
    // SetPrecision is called.
    m_precision = 0;
    double v = value;
    if (m_bClampReal) {
        if (v < m_minimum)
            v = m_minimum;
        else if (v > m_maximum)
            v = m_maximum;
    }
    FormatValue(v);
}

double CNumberEdit::GetValue() const
{
    return LeadingNumber(text().toStdString());
}

int CNumberEdit::GetIntValue() const
{
    return LeadingInteger(text().toStdString());
}

void CNumberEdit::SetUnitValue(int kind, Fixed value)
{
    m_kind = kind;
    m_unitValue = value;
    ShowUnitValue();
}

void CNumberEdit::SetRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    m_bClampReal = true;
}

// Applied when OnKillFocus reads an angle or length; the held value is not touched here. The
// bounds may come in either order, since they are sorted before std::clamp, which requires the
// lower one first.
void CNumberEdit::SetIntRange(int minimum, int maximum)
{
    m_intMinimum = minimum;
    m_intMaximum = maximum;
    m_bClampInt = true;
}

void CNumberEdit::ShowUnitValue()
{
    if (!m_pDoc || (m_kind != kAngle && m_kind != kLength))
        return;
    const CDimUnit& unit = m_pDoc->DimUnit();
    CString shown;
    if (m_kind == kAngle) {
        shown = unit.FormatAngleDMS(m_unitValue);
    } else {
        // The active layer's scale is fetched on each call, so the same held length can show as a
        // different number once another layer is active. OnKillFocus converts back with the ratio
        // of the layer active at that time.
        ScalePair scale;
        m_pDoc->GetActiveLayerScale(scale);
        const int ratio[2] = {scale.numerator, scale.denominator};
        shown = unit.FormatValue(unit.LengthToValue(ratio, m_unitValue), false);
    }
    SetTextIfChanged(CodePage::ToQString(shown), false);
}

void CNumberEdit::OnKillFocus()
{
    if (m_kind == kNumber) {
        // The text is the only store of a plain number. An empty field reads as 0, is raised to
        // the minimum if that is higher, and is written back with the precision.
        double value = GetValue();
        if (m_bClampReal) {
            if (value < m_minimum)
                value = m_minimum;
            else if (value > m_maximum)
                value = m_maximum;
        }
        FormatValue(value);
        return;
    }
    if (!m_pDoc || (m_kind != kAngle && m_kind != kLength))
        return;
    const CDimUnit& unit = m_pDoc->DimUnit();
    const std::string typed = CodePage::FromQString(text());
    bool parsed = false;
    // Parsing goes into a local, so a failed parse leaves m_unitValue as it was.
    Fixed value = 0;
    if (m_kind == kAngle) {
        parsed = unit.ParseAngle(typed, value);
    } else {
        double length = 0;
        parsed = unit.ParseLength(typed, length);
        if (parsed) {
            ScalePair scale;
            m_pDoc->GetActiveLayerScale(scale);
            const int ratio[2] = {scale.numerator, scale.denominator};
            unit.ValueToLength(value, ratio, length);
        }
    }
    // Text that does not read gives the previous value back.
    if (parsed)
        m_unitValue = m_bClampInt ? std::clamp(value, Fixed(std::min(m_intMinimum, m_intMaximum)),
                                               Fixed(std::max(m_intMinimum, m_intMaximum)))
                                  : value;
    // Runs whether or not the text was read, so accepted entries are also rewritten in the
    // formatter's own form.
    ShowUnitValue();
}

void CNumberEdit::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // The value is brought up to date before the key travels on, so a default button triggered by
    // Enter finds the finished entry.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The entry ends here; the key still reaches the dialog.
        OnKillFocus();
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Keys held with Ctrl, Alt or Meta skip the filter, otherwise shortcuts such as Ctrl+C could
    // be refused for their letter. For other keys, one refused character drops the whole key
    // press.
    if (!(event->modifiers() & commands)) {
        for (const char32_t c : event->text().toUcs4()) {
            if (!AcceptsCharacter(c)) {
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

// Input methods deliver text without key presses, so the character filter is repeated here. An
// event whose commit string is empty or wholly acceptable passes unchanged, which keeps
// composition working; otherwise a new event carries only the accepted characters.
void CNumberEdit::inputMethodEvent(QInputMethodEvent* event)
{
    QString kept;
    for (const char32_t c : event->commitString().toUcs4()) {
        if (AcceptsCharacter(c))
            kept += QString::fromUcs4(&c, 1);
    }
    if (kept == event->commitString()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent filtered;
    filtered.setCommitString(kept);
    QLineEdit::inputMethodEvent(&filtered);
}

void CNumberEdit::focusOutEvent(QFocusEvent* event)
{
    OnKillFocus();
    QLineEdit::focusOutEvent(event);
}
