#include "document/AngleSnapList.h"

#include "document/ScaleTables.h"
#include "ids/StringIds.h"
#include "platform/Resources.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

constexpr int kPowerOfTwoChoices = 9;
constexpr int kPowerOfTenChoices = 11;
constexpr int kDivisorChoices = 20;

bool isPowerOf(std::int64_t u, int base)
{
    if (u < 1)
        return false;
    while (u % base == 0)
        u /= base;
    return u == 1;
}

// The leading decimal digit.
int leadingDigit(std::int64_t v)
{
    while (v >= 10)
        v /= 10;
    return int(v);
}

CString number(std::int64_t v)
{
    CString s;
    s.Format("%lld", static_cast<long long>(v));
    return s;
}

CString fraction(std::int64_t denominator)
{
    return "1/" + number(denominator);
}

} // namespace

std::int64_t AngleSnapList::UnitsToCircle() const
{
    return m_angleFormat >= 0 ? 360 : -std::int64_t(m_angleFormat);
}

void AngleSnapList::Build()
{
    m_choices.clear();
    const std::int64_t u = UnitsToCircle();
    const std::int64_t d = m_divisions;
    // The step of the divisions, whole or as a fraction of a unit.
    const std::int64_t step = d > 0 ? u / d : 0;
    const std::int64_t fractionStep = d > 0 && step == 0 ? d / u : 0;

    std::int64_t n = u;
    for (int k = 8; k >= 2; --k) {
        if (u % k == 0) {
            n = u / k;
            break;
        }
    }

    // Values: whole choices as they are, fractions 1/k as -k.
    std::vector<std::int64_t> values;
    if (isPowerOf(u, 2)) {
        std::int64_t v = n;
        for (; v >= 1 && int(values.size()) < kPowerOfTwoChoices; v /= 2)
            values.push_back(v);
        for (std::int64_t k = 2; int(values.size()) < kPowerOfTwoChoices; k *= 2)
            values.push_back(-k);
    } else if (isPowerOf(u, 10)) {
        // Leading digits 2, 1, 5, 2 ...: halve from a 2 or a 1, two fifths
        // from a 5, in whole units.
        std::int64_t v = n;
        while (v >= 1 && int(values.size()) < kPowerOfTenChoices) {
            values.push_back(v);
            v = leadingDigit(v) == 5 ? v * 2 / 5 : v / 2;
        }
        for (std::int64_t k = 2; int(values.size()) < kPowerOfTenChoices; k *= 2)
            values.push_back(-k);
    } else {
        // The divisors of u from n down, found as u / k for growing k up to
        // the square root and then as the small divisors themselves, so that
        // a large prime costs no more than its root.
        std::int64_t k = u / n;
        for (; k * k <= u && int(values.size()) < kDivisorChoices; ++k) {
            if (u % k == 0)
                values.push_back(u / k);
        }
        for (std::int64_t small = u / k; small >= 1 && int(values.size()) < kDivisorChoices; --small) {
            if (u % small == 0 && (values.empty() || small < values.back()))
                values.push_back(small);
        }
    }

    const CString degree = m_angleFormat >= 0 ? LoadString(kDegreeString) : CString();
    m_selection = -1;
    for (std::int64_t v : values) {
        if (v > 0) {
            m_choices.push_back(number(v) + degree);
            if (step != 0 && v == step && m_selection < 0)
                m_selection = int(m_choices.size()) - 1;
        } else {
            m_choices.push_back(fraction(-v));
            if (fractionStep != 0 && -v == fractionStep && m_selection < 0)
                m_selection = int(m_choices.size()) - 1;
        }
    }
}

AngleSnapList::AngleSnapList()
{
    // Every drawing starts from the same choices (degrees, snapping off):
    // built once for the degree sign of the interface language and copied.
    static std::mutex mutex;
    static CString builtFor;
    static std::vector<CString> built;
    const CString degree = LoadString(kDegreeString);
    const std::lock_guard lock(mutex);
    if (built.empty() || builtFor != degree) {
        Build();
        built = m_choices;
        builtFor = degree;
    } else {
        m_choices = built;
    }
}

bool AngleSnapList::Select(int index)
{
    if (index == m_selection)
        return true;
    if (index == -1) {
        m_selection = -1;
        m_divisions = 0;
        return true;
    }
    if (index < 0 || size_t(index) >= m_choices.size())
        return false;
    const CString& choice = m_choices[size_t(index)];
    double value;
    if (choice.GetLength() > 2 && choice.compare(0, 2, "1/") == 0)
        value = 1.0 / std::atof(choice.c_str() + 2);
    else
        value = std::atof(choice.c_str());
    // Kept in 16 bits as the list stores it; absurd formats wrap rather than
    // overflow.
    const double divisions = RoundHalfUp(double(UnitsToCircle()) / value);
    m_selection = index;
    m_divisions = std::isfinite(divisions) && std::fabs(divisions) < 9.0e18
                      ? std::int16_t(std::int64_t(divisions))
                      : std::int16_t(0);
    return true;
}

void AngleSnapList::SetDivisions(std::int16_t divisions)
{
    if (divisions == m_divisions)
        return;
    m_divisions = divisions;
    m_selection = -1;
    Build();
}

void AngleSnapList::SetAngleFormat(int format)
{
    if (format == m_angleFormat)
        return;
    m_angleFormat = format;
    m_selection = -1;
    m_divisions = 0;
    Build();
}
