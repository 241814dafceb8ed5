#include "kernel/DimUnit.h"

#include "platform/CodePage.h"
#include "ids/StringIds.h"
#include "platform/Resources.h"

#include <array>
#include <cmath>
#include <initializer_list>

namespace {

// The string of each symbol-table entry. Entries 22-30 are strings 720-728;
// string 728 does not exist, so entry 30 stays empty.
constexpr std::array<UINT, CDimUnit::kSymbolCount> kSymbolIds = {
    661, 662, 663,            // foot marks: written one first
    664, 665, 666,            // inch marks
    667, 668, 669, 670,       // unit words mm, cm, dm, m
    653, 656,                 // degree marks
    654, 657, 658,            // minute marks
    655, 659, 660,            // second marks
    730,                      // fraction bar
    731, 732, 733,            // minus signs and whole-fraction separators
    720, 721, 722, 723, 724, 725, 726, 727, 728,
};

// The square mark after every area: the superscript two where the system
// code page has one (the byte 0xB2 of the Western page), else a plain 2, as
// the Japanese page has no such character and its byte 0xB2 is a katakana.
CString SquaredMark()
{
    const std::u16string squared = u"\u00B2";
    const std::string bytes = CodePage::FromUtf16(squared);
    return CodePage::ToUtf16(bytes) == squared ? CString(bytes) : CString("2");
}

std::array<CString, CDimUnit::kSymbolCount>& Symbols()
{
    static std::array<CString, CDimUnit::kSymbolCount> symbols;
    return symbols;
}

bool IsMetricKind(int kind)
{
    return kind >= CDimUnit::kMeters && kind <= CDimUnit::kMillimeters;
}

// ---------------------------------------------------------------------------
// Parsing: a cursor over the typed text. Readers advance it; the caller puts
// it back before trying another reader.

constexpr double kMaxWhole = 2147483647.0;

// A blank: the C locale's white space, or the byte 0xCA (a non-breaking
// space in the Mac character set, which typed text may still carry).
bool IsBlank(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0xCA;
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

unsigned char ToLower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

struct Cursor {
    std::string_view text;
    size_t pos = 0;

    bool AtEnd() const { return pos >= text.size(); }
    unsigned char Peek() const { return AtEnd() ? 0 : (unsigned char)text[pos]; }
    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(Peek()))
            ++pos;
    }
};

// Skips blanks, then tries the entries in order against the text, its
// letters lower-cased. On the first complete match steps past it and the
// blanks after it and answers its 1-based position in the list; otherwise 0
// with the cursor after the leading blanks.
int MatchToken(Cursor& c, std::initializer_list<int> entries)
{
    c.SkipBlanks();
    int position = 0;
    for (int entry : entries) {
        ++position;
        const CString& symbol = CDimUnit::Symbol(entry);
        // An entry the string table lacks matches nothing.
        if (symbol.empty() || symbol.size() > c.text.size() - c.pos)
            continue;
        bool match = true;
        for (size_t i = 0; i < symbol.size() && match; ++i)
            match = (unsigned char)symbol[i] == ToLower((unsigned char)c.text[c.pos + i]);
        if (match) {
            c.pos += symbol.size();
            c.SkipBlanks();
            return position;
        }
    }
    return 0;
}

// Angles written by earlier versions of the Western table carry the control
// character U+0081 (the byte 0x81) before the degree sign: the pair still
// reads as the degree mark. In the Japanese code page 0x81 starts a
// character of its own and is left alone.
void SkipOldDegreePrefix(Cursor& c)
{
    c.SkipBlanks();
    if (c.Peek() != 0x81 || CodePage::IsLeadByte(0x81) || c.pos + 1 >= c.text.size())
        return;
    if ((unsigned char)c.text[c.pos + 1] == 0xB0)
        ++c.pos;
}

const std::initializer_list<int> kFootMarks = {0, 1, 2};
const std::initializer_list<int> kInchMarks = {3, 4, 5};
const std::initializer_list<int> kDashes = {19, 20, 21};
const std::initializer_list<int> kFractionBars = {18};
const std::initializer_list<int> kAngleMarks = {10, 11, 12, 13, 14, 15, 16, 17};

// One or more digits, no blanks skipped.
bool ReadDigits(Cursor& c, double& value)
{
    if (!IsDigit(c.Peek()))
        return false;
    value = 0;
    while (IsDigit(c.Peek()))
        value = value * 10 + (c.text[c.pos++] - '0');
    return true;
}

enum class Whole { None, TooLarge, Read };

// Digits that must stay within a 32-bit integer.
Whole ReadWhole(Cursor& c, double& value)
{
    if (!ReadDigits(c, value))
        return Whole::None;
    return value > kMaxWhole ? Whole::TooLarge : Whole::Read;
}

// Optional digits, optionally a point and optional digits; at least one digit.
bool ReadDecimal(Cursor& c, double& value)
{
    const size_t start = c.pos;
    bool any = false;
    value = 0;
    while (IsDigit(c.Peek())) {
        value = value * 10 + (c.text[c.pos++] - '0');
        any = true;
    }
    if (c.Peek() == '.') {
        ++c.pos;
        double scale = 0.1;
        while (IsDigit(c.Peek())) {
            value += (c.text[c.pos++] - '0') * scale;
            scale *= 0.1;
            any = true;
        }
    }
    if (!any)
        c.pos = start;
    return any;
}

// n / d with whole n and d, d not 0.
bool ReadSimpleFraction(Cursor& c, double& value)
{
    double n = 0, d = 0;
    if (ReadWhole(c, n) != Whole::Read || MatchToken(c, kFractionBars) == 0)
        return false;
    if (ReadWhole(c, d) != Whole::Read || d == 0)
        return false;
    value = n / d;
    return true;
}

// 3/8, 5, 5-3/8, 5 3/8 or 5 in, each with an optional inch mark, ending the
// text.
bool ReadInchFraction(Cursor& c, double& value)
{
    const size_t start = c.pos;
    if (!ReadSimpleFraction(c, value)) {
        c.pos = start;
        double whole = 0;
        if (ReadWhole(c, whole) != Whole::Read)
            return false;
        MatchToken(c, kDashes);
        const size_t beforeFraction = c.pos;
        double fraction = 0;
        if (!ReadSimpleFraction(c, fraction)) {
            c.pos = beforeFraction;
            fraction = 0;
        }
        value = whole + fraction;
    }
    MatchToken(c, kInchMarks);
    return c.AtEnd();
}

// A decimal with an optional inch mark, ending the text.
bool ReadDecimalInches(Cursor& c, double& value)
{
    if (!ReadDecimal(c, value))
        return false;
    MatchToken(c, kInchMarks);
    return c.AtEnd();
}

// Whole feet and fractional inches, in inches. Below the feet scale index a
// bare number is inches.
bool ReadFeetInchFraction(Cursor& c, int scaleIndex, double& value)
{
    const size_t start = c.pos;
    if (scaleIndex < CDimUnit::kFeetScaleIndex) {
        if (ReadInchFraction(c, value))
            return true;
        c.pos = start;
    }
    double feet = 0;
    switch (ReadWhole(c, feet)) {
    case Whole::TooLarge:
        return false;
    case Whole::None:
        c.pos = start;
        feet = 0;
        break;
    case Whole::Read:
        break;
    }
    MatchToken(c, kFootMarks);
    const size_t beforeInches = c.pos;
    double inches = 0;
    if (!ReadInchFraction(c, inches)) {
        c.pos = beforeInches;
        inches = 0;
    }
    if (!c.AtEnd()) {
        feet = 0;
        c.pos = start;
        if (!ReadInchFraction(c, inches))
            return false;
    }
    value = feet * 12 + inches;
    return c.AtEnd();
}

// Feet and decimal inches, in inches. Below the feet scale index a bare
// number is inches.
bool ReadFeetDecimalInches(Cursor& c, int scaleIndex, double& value)
{
    const size_t start = c.pos;
    if (scaleIndex < CDimUnit::kFeetScaleIndex) {
        if (ReadDecimal(c, value)) {
            MatchToken(c, kInchMarks);
            if (c.AtEnd())
                return true;
        }
        c.pos = start;
    }
    double feet = 0;
    if (!ReadDecimal(c, feet))
        feet = 0;
    const size_t afterFeet = c.pos;
    const bool blankFollows = !c.AtEnd() && IsBlank(c.Peek());
    double inches = 0;
    if (MatchToken(c, kFootMarks) == 0 && !blankFollows) {
        c.pos = afterFeet;          // the number alone is feet
    } else {
        const size_t beforeInches = c.pos;
        bool read = false;
        if (ReadDecimal(c, inches)) {
            MatchToken(c, kInchMarks);
            read = c.AtEnd();
        }
        if (!read) {
            inches = 0;
            c.pos = beforeInches;
        }
    }
    if (!c.AtEnd()) {
        feet = 0;
        c.pos = start;
        if (!ReadDecimalInches(c, inches))
            return false;
    }
    value = feet * 12 + inches;
    return c.AtEnd();
}

// A decimal in the current unit, or followed by a metric unit word. After
// the words dm, cm and mm the rest of the text is not looked at.
bool ReadMetric(Cursor& c, int kind, double& value)
{
    if (!ReadDecimal(c, value))
        return false;
    if (c.AtEnd())
        return true;
    double factor = 39.37;          // inches per metre
    switch (kind) {
    case CDimUnit::kMeters: factor = 1; break;
    case CDimUnit::kDecimeters: factor = 10; break;
    case CDimUnit::kCentimeters: factor = 100; break;
    case CDimUnit::kMillimeters: factor = 1000; break;
    default: break;
    }
    const size_t afterNumber = c.pos;
    if (MatchToken(c, {9}) != 0 && c.AtEnd()) {
        value *= factor;
        return true;
    }
    c.pos = afterNumber;
    for (int entry : {8, 7, 6}) {
        factor /= 10;
        if (MatchToken(c, {entry}) != 0) {
            value *= factor;
            return true;
        }
        c.pos = afterNumber;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------

CDimUnit::CDimUnit()
{
    if (Symbols()[0].empty())
        LoadSymbols();
}

CDimUnit::~CDimUnit() = default;

bool CDimUnit::IsKnownCode(short code)
{
    switch (code) {
    case kCodeMillimeters:
    case kCodeCentimeters:
    case kCodeDecimeters:
    case kCodeMeters:
    case kCodeFractionalInches:
    case kCodeFeetFractionalInches:
    case kCodeDecimalInches:
    case kCodeFeetDecimalInches:
    case kCodeDecimalFeet:
        return true;
    default:
        return false;
    }
}

const CString& CDimUnit::Symbol(int entry)
{
    static const CString none;
    return entry >= 0 && entry < kSymbolCount ? Symbols()[size_t(entry)] : none;
}

void CDimUnit::LoadSymbols()
{
    auto& symbols = Symbols();
    for (size_t i = 0; i < symbols.size(); ++i)
        symbols[i] = LoadString(kSymbolIds[i]);
}

void CDimUnit::SetUnits(short unitCode, bool hideMetricSymbols, short lengthPrecision, int resolution,
                        short angleFormat, short anglePrecision)
{
    m_hideMetricSymbols = hideMetricSymbols;
    m_lengthPrecision = lengthPrecision;
    m_angleFormat = angleFormat;
    m_anglePrecision = anglePrecision;

    struct UnitCodeEntry {
        short code;
        int kind;
        short divisor;
    };
    static constexpr UnitCodeEntry kCodes[] = {
        {kCodeMillimeters, kMillimeters, 1},
        {kCodeCentimeters, kCentimeters, 1},
        {kCodeDecimeters, kDecimeters, 1},
        {kCodeMeters, kMeters, 1},
        {kCodeFractionalInches, kFractionalInches, 64},
        {kCodeFeetFractionalInches, kFeetFractionalInches, 64},
        {kCodeDecimalInches, kDecimalInches, 1},
        {kCodeFeetDecimalInches, kFeetDecimalInches, 1},
        {kCodeDecimalFeet, kDecimalFeet, 1},
    };
    for (const UnitCodeEntry& entry : kCodes) {
        if (entry.code != unitCode)
            continue;
        m_unitKind = entry.kind;
        m_fractionDivisor = entry.divisor;
        switch (entry.kind) {
        // Metric units do not depend on the resolution: a millimetre is
        // always 2.8 drawing units.
        case kMillimeters: m_unitsPerUnit = 2.8; break;
        case kCentimeters: m_unitsPerUnit = 28.0; break;
        case kDecimeters: m_unitsPerUnit = 280.0; break;
        case kMeters: m_unitsPerUnit = 2800.0; break;
        case kFractionalInches:
        case kFeetFractionalInches: m_unitsPerUnit = resolution / 64.0; break;
        case kDecimalFeet: m_unitsPerUnit = resolution == 72 ? 12.0 * resolution : 10.0 * resolution; break;
        default: m_unitsPerUnit = resolution; break;
        }
        return;
    }
}

void CDimUnit::ChangeUnits(short unitCode, short resolution)
{
    SetUnits(unitCode, m_hideMetricSymbols, m_lengthPrecision, resolution, m_angleFormat, m_anglePrecision);
}

double CDimUnit::LengthToValue(const int ratio[2], Fixed length) const
{
    return length / 65536.0 * ratio[1] / ratio[0] / (m_fractionDivisor * m_unitsPerUnit);
}

void CDimUnit::ValueToLength(Fixed& length, const int ratio[2], double value) const
{
    // Saturates where a value does not fit, so typed nonsense cannot wrap.
    length = RoundPlusHalf(m_fractionDivisor * m_unitsPerUnit * value * ratio[0] / ratio[1] * 65536.0);
}

CString CDimUnit::FormatValue(double value, bool noSymbol) const
{
    return FormatLength(m_fractionDivisor * m_unitsPerUnit * value, noSymbol);
}

CString CDimUnit::FormatDecimal(double value, int symbol) const
{
    CString text;
    if (symbol < 0)
        text.Format("%.*f", int(m_lengthPrecision), value);
    else
        text.Format("%.*f%s", int(m_lengthPrecision), value, Symbol(symbol).c_str());
    return text;
}

namespace {

// Whole inches and a reduced fraction of the fractional kinds. A fraction
// that rounds to 64/64, or at precision 0 one of half an inch or more,
// becomes the next whole inch; precision 0 writes whole inches only.
struct InchFraction {
    std::int32_t whole = 0;
    std::int32_t sixtyFourths = 0;
    std::int32_t denominator = 64;
};

InchFraction SplitInches(double inches, int divisor, int precision)
{
    InchFraction f;
    f.whole = TruncateToInt(inches);
    f.sixtyFourths = TruncateToInt((inches - f.whole) * divisor + 0.5);
    f.denominator = divisor;
    if (precision == 0) {
        // Whole inches round the length itself: the fraction already
        // rounded to 64ths would round twice (83.4936 is 83 32/64, yet
        // nearer 83 than 84).
        if (inches - f.whole >= 0.5)
            ++f.whole;
        f.sixtyFourths = 0;
    } else if (divisor != 0 && f.sixtyFourths / divisor != 0) {
        ++f.whole;
        f.sixtyFourths = 0;
    }
    if (f.sixtyFourths != 0) {
        while ((f.sixtyFourths & 1) == 0) {
            f.sixtyFourths /= 2;
            f.denominator /= 2;
        }
    }
    return f;
}

} // namespace

CString CDimUnit::FormatLength(double length, bool noSymbol) const
{
    const bool negative = length < 0;
    const double x = std::fabs(length);
    const char* footMark = Symbol(kFootMark).c_str();
    const char* inchMark = Symbol(kInchMark).c_str();
    const int divisor = m_fractionDivisor;
    CString text;

    switch (m_unitKind) {
    case kMeters:
    case kDecimeters:
    case kCentimeters:
    case kMillimeters:
    case kDecimalFeet:
    case kDecimalInches: {
        const bool bare = noSymbol || (IsMetricKind(m_unitKind) && m_hideMetricSymbols);
        text = FormatDecimal(x / m_unitsPerUnit, bare ? -1 : kDecimalSymbols + m_unitKind);
        break;
    }
    case kFractionalInches: {
        const InchFraction f = SplitInches(x / (m_unitsPerUnit * divisor), divisor, m_lengthPrecision);
        if (f.sixtyFourths == 0)
            text.Format("%ld%s", long(f.whole), inchMark);
        else if (f.whole == 0)
            text.Format("%ld/%d%s", long(f.sixtyFourths), int(f.denominator), inchMark);
        else
            text.Format("%ld-%ld/%d%s", long(f.whole), long(f.sixtyFourths), int(f.denominator), inchMark);
        break;
    }
    case kFeetFractionalInches: {
        const InchFraction f = SplitInches(x / (m_unitsPerUnit * divisor), divisor, m_lengthPrecision);
        const long feet = f.whole / 12;
        const long inches = f.whole % 12;
        const long n = f.sixtyFourths;
        const int d = f.denominator;
        if (feet == 0) {
            if (inches == 0 && n == 0)
                text.Format("0%s", inchMark);
            else if (inches == 0)
                text.Format("%ld/%d%s", n, d, inchMark);
            else if (n == 0)
                text.Format("%ld%s", inches, inchMark);
            else
                text.Format("%ld-%ld/%d%s", inches, n, d, inchMark);
        } else {
            if (inches == 0 && n == 0)
                text.Format("%ld%s", feet, footMark);
            else if (inches == 0)
                text.Format("%ld%s %ld/%d%s", feet, footMark, n, d, inchMark);
            else if (n == 0)
                text.Format("%ld%s %ld%s", feet, footMark, inches, inchMark);
            else
                text.Format("%ld%s %ld-%ld/%d%s", feet, footMark, inches, n, d, inchMark);
        }
        break;
    }
    case kFeetDecimalInches: {
        const double inches = x / m_unitsPerUnit;
        long feet = TruncateToInt(inches / 12);
        double rest = std::fmod(inches, 12.0);
        // A remainder that would be written as 12 inches is the next foot.
        if ((12 - rest) * std::pow(10.0, m_lengthPrecision) <= 0.5) {
            ++feet;
            rest = 0;
        }
        if (feet == 0) {
            text = FormatDecimal(inches, kDecimalSymbols + kDecimalInches);
        } else {
            text.Format("%ld%s ", feet, Symbol(kDecimalSymbols + kDecimalFeet).c_str());
            text += FormatDecimal(rest, kDecimalSymbols + kDecimalInches);
        }
        break;
    }
    default:
        break;
    }

    // Also a negative length that rounds to zero keeps its sign.
    if (negative && !text.empty() && IsDigit((unsigned char)text[0]))
        text.insert(text.begin(), '-');
    if (noSymbol) {
        while (!text.empty()) {
            const unsigned char last = (unsigned char)text.back();
            if (IsDigit(last) || last == '/' || last == '.' || last == '-' || IsBlank(last))
                break;
            text.pop_back();
        }
    }
    return text;
}

CString CDimUnit::FormatArea(double area) const
{
    constexpr int kSquareInches = kDecimalSymbols;          // " in"
    constexpr int kSquareFeet = kDecimalSymbols + 1;        // " ft"
    const double squareUnits = area / (m_unitsPerUnit * m_unitsPerUnit);
    const double divisorSquared = double(m_fractionDivisor) * m_fractionDivisor;
    CString text;
    switch (m_unitKind) {
    case kMeters:
    case kDecimeters:
    case kCentimeters:
    case kMillimeters:
        // Areas keep their symbol even when metric symbols are hidden.
        text = FormatDecimal(squareUnits, kDecimalSymbols + m_unitKind);
        break;
    case kDecimalInches:
        text = FormatDecimal(squareUnits, kSquareInches);
        break;
    case kFractionalInches:
        text = FormatDecimal(squareUnits / divisorSquared, kSquareInches);
        break;
    case kDecimalFeet:
        text = FormatDecimal(squareUnits, kSquareFeet);
        break;
    case kFeetFractionalInches:
    case kFeetDecimalInches: {
        double inches = squareUnits;
        if (m_unitKind == kFeetFractionalInches)
            inches /= divisorSquared;
        text = inches < 144 ? FormatDecimal(inches, kSquareInches) : FormatDecimal(inches / 144, kSquareFeet);
        break;
    }
    default:
        break;
    }
    text += SquaredMark();
    return text;
}

CString CDimUnit::FormatAngle(Fixed angle, bool wholeDegrees) const
{
    const int precision = wholeDegrees ? 0 : m_anglePrecision;
    CString text;
    if (m_angleFormat < 0) {
        const double units = angle / 65536.0 * std::abs(int(m_angleFormat)) / 360.0;
        if (precision == 0)
            text.Format("%d", int(std::int16_t(TruncateToInt(units + 0.5))));
        else
            text.Format("%3.*f", precision, units);
        return text;
    }
    switch (m_angleFormat) {
    case 0:
        text.Format("%3.*f%s", precision, angle / 65536.0, Symbol(kDegreeMark).c_str());
        break;
    case 1: {
        const DegreesMinutesSeconds dms = FixedAngleToDMS(angle);
        int degrees = dms.degrees;
        int minutes = dms.minutes;
        if (dms.seconds >= 30)
            ++minutes;
        if (minutes == 60) {
            minutes = 0;
            ++degrees;
        }
        if (degrees == 360)
            degrees = 0;
        text.Format("%3d%s %2d%s", degrees, Symbol(kDegreeMark).c_str(), minutes, Symbol(kMinuteMark).c_str());
        break;
    }
    case 2: {
        const DegreesMinutesSeconds dms = FixedAngleToDMS(angle);
        text.Format("%3d%s %2d%s %2d%s", int(dms.degrees), Symbol(kDegreeMark).c_str(), int(dms.minutes),
                    Symbol(kMinuteMark).c_str(), int(dms.seconds), Symbol(kSecondMark).c_str());
        break;
    }
    default:
        break;
    }
    return text;
}

CString CDimUnit::FormatAngleDMS(Fixed angle) const
{
    CString text;
    if (angle < 0) {
        angle = Fixed(0u - std::uint32_t(angle));
        text = "-";
    }
    const DegreesMinutesSeconds dms = FixedAngleToDMS(angle);
    const int d = dms.degrees, m = dms.minutes, s = dms.seconds;
    CString part;
    if (d != 0 || (m == 0 && s == 0)) {
        part.Format("%d", d);
        text += part + LoadString(kDegreeString);
    }
    if (m != 0 || (d != 0 && s != 0)) {
        part.Format(" %d", m);
        text += part + LoadString(kMinuteString);
    }
    if (s != 0) {
        part.Format(" %d", s);
        text += part + LoadString(kSecondString);
    }
    return text;
}

bool CDimUnit::ParseLength(std::string_view text, double& value) const
{
    if (text.empty())
        return false;
    Cursor c{text};
    const bool negative = MatchToken(c, kDashes) != 0;
    const size_t start = c.pos;
    double factor = 1;
    double v = 0;
    bool ok = false;

    auto feetDecimal = [&] { c.pos = start; return ok = ReadFeetDecimalInches(c, m_scaleIndex, v); };
    auto feetFraction = [&] { c.pos = start; return ok = ReadFeetInchFraction(c, m_scaleIndex, v); };
    auto inchFraction = [&] { c.pos = start; return ok = ReadInchFraction(c, v); };
    auto decimalInches = [&] { c.pos = start; return ok = ReadDecimalInches(c, v); };
    auto metric = [&] { c.pos = start; return ok = ReadMetric(c, m_unitKind, v); };

    switch (m_unitKind) {
    case kMeters:
    case kDecimeters:
    case kCentimeters:
    case kMillimeters:
        if (!metric()) {
            static constexpr double kPerInch[] = {0.0254, 0.254, 2.54, 25.4};
            factor = kPerInch[m_unitKind - kMeters];
            feetDecimal() || feetFraction();
        }
        break;
    case kDecimalFeet:
        c.pos = start;
        if (ReadDecimal(c, v)) {
            MatchToken(c, kFootMarks);
            ok = c.AtEnd();
        }
        if (!ok) {
            factor = 1.0 / 12.0;
            feetDecimal() || feetFraction() || metric();
        }
        break;
    case kDecimalInches:
        decimalInches() || feetDecimal() || feetFraction() || metric();
        break;
    case kFeetFractionalInches:
        feetFraction() || feetDecimal() || metric();
        break;
    case kFeetDecimalInches:
        feetDecimal() || feetFraction() || metric();
        break;
    case kFractionalInches:
        inchFraction() || feetFraction() || feetDecimal() || metric();
        break;
    default:
        metric();
        break;
    }
    value = v * factor;
    if (negative)
        value = -value;
    return ok;
}

bool CDimUnit::ParseAngle(std::string_view text, Fixed& angle) const
{
    if (text.empty())
        return false;
    Cursor c{text};
    const bool negative = MatchToken(c, kDashes) != 0;

    enum { kDegrees, kMinutes, kSeconds, kPast };
    double parts[3] = {0, 0, 0};
    int position = kDegrees;
    for (int numbers = 0; numbers < 3 && position < kPast; ++numbers) {
        // Digits with an optional point and fraction digits.
        double number = 0;
        if (!ReadDigits(c, number))
            break;
        if (c.Peek() == '.') {
            ++c.pos;
            double scale = 0.1;
            while (IsDigit(c.Peek())) {
                number += (c.text[c.pos++] - '0') * scale;
                scale *= 0.1;
            }
        }
        SkipOldDegreePrefix(c);
        const int mark = MatchToken(c, kAngleMarks);
        if (mark == 1 || mark == 2) {            // degree marks
            if (position != kDegrees)
                return false;
        } else if (mark >= 3 && mark <= 5) {     // minute marks
            if (position >= kSeconds)
                return false;
            position = kMinutes;
        } else if (mark >= 6) {                  // second marks
            position = kSeconds;
        }
        parts[position++] = number;
    }

    const double degrees = (parts[kSeconds] / 60 + parts[kMinutes]) / 60 + parts[kDegrees];
    const double whole = std::trunc(degrees);
    angle = TruncateToInt((std::fmod(whole, 360.0) + (degrees - whole)) * 65536.0);
    if (negative)
        angle = Fixed(0u - std::uint32_t(angle));
    return c.AtEnd();
}
