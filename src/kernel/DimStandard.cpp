/*
 * Fills a dimensioning standard with the defaults of one unit system, rescales it in place when
 * the system changes, and archives it field by field. A length is a bare number whose unit is
 * given only by m_metric, so the flag and the eight lengths must change together.
 */
#include "kernel/DimStandard.h"

#include "platform/Archive.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kInchesPerMillimetre = 0.03937007874015748;

// The eight lengths that change with the unit system.
template <class Standard, class F>
void ForEachLength(Standard& s, F&& f)
{
    f(s.m_witnessExtension);
    f(s.m_witnessLineGap);
    f(s.m_dimensionTextGap);
    f(s.m_leaderLength);
    f(s.m_outsideLineLength);
    f(s.m_circleCenterLength);
    f(s.m_circleCenterGap);
    f(s.m_circleCenterExtension);
}

} // namespace

// The metric defaults are round figures, not conversions: the witness extension is 3 here, while
// SetMetric turns 0.125 inches into 3.175.
void DimStandard::Init(short metric)
{
    m_metric = metric;
    if (metric) {
        m_witnessExtension = 3;
        m_witnessLineGap = 2;
        m_dimensionTextGap = 1;
        m_leaderLength = 3;
        m_outsideLineLength = 6;
        m_circleCenterLength = 6;
        m_circleCenterGap = 2;
        m_circleCenterExtension = 3;
    } else {
        m_witnessExtension = 0.125;
        m_witnessLineGap = 0.0625;
        m_dimensionTextGap = 0.0625;
        m_leaderLength = 0.125;
        m_outsideLineLength = 0.25;
        m_circleCenterLength = 0.25;
        m_circleCenterGap = 0.0625;
        m_circleCenterExtension = 0.125;
    }
    m_toleranceTextScale = 100;
    m_toleranceSpaceScale = 100;
}

void DimStandard::SetMetric(short metric)
{
    // Without this return, lengths already in the requested unit would be scaled again, 3.175
    // becoming 80.645.
    if (metric == m_metric)
        return;
    const double factor = metric ? kMillimetresPerInch : kInchesPerMillimetre;
    ForEachLength(*this, [factor](double& length) { length *= factor; });
    m_metric = metric;
}

CArchive& operator<<(CArchive& ar, const DimStandard& s)
{
    // The field order is the archive format: the two percentages sit between the fifth and sixth
    // lengths, unlike in ForEachLength, and the reader below must match.
    return ar << s.m_metric << s.m_witnessExtension << s.m_witnessLineGap << s.m_dimensionTextGap
              << s.m_leaderLength << s.m_outsideLineLength << s.m_toleranceTextScale
              << s.m_toleranceSpaceScale << s.m_circleCenterLength << s.m_circleCenterGap
              << s.m_circleCenterExtension;
}

CArchive& operator>>(CArchive& ar, DimStandard& s)
{
    return ar >> s.m_metric >> s.m_witnessExtension >> s.m_witnessLineGap >> s.m_dimensionTextGap
              >> s.m_leaderLength >> s.m_outsideLineLength >> s.m_toleranceTextScale
              >> s.m_toleranceSpaceScale >> s.m_circleCenterLength >> s.m_circleCenterGap
              >> s.m_circleCenterExtension;
}
