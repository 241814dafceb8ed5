#pragma once
// DimStandard: the dimensioning standard of associative dimensions: lengths
// of witness-line extensions and gaps, text gaps, leaders and outside lines,
// the scales of tolerance text and the proportions of circle centre marks,
// either in inches (the ANSI standard) or in millimetres (metric).
//
// The document keeps one as the standard of new dimensions and every
// dimension keeps its own copy; both are archived in the form below.

class CArchive;

struct DimStandard {
    short m_metric = 0;                     // 0 inches ("ANSI"), 1 millimetres ("Metric")
    double m_witnessExtension = 0.125;
    double m_witnessLineGap = 0.0625;
    double m_dimensionTextGap = 0.0625;
    double m_leaderLength = 0.125;
    double m_outsideLineLength = 0.25;
    int m_toleranceTextScale = 100;         // percent
    int m_toleranceSpaceScale = 100;        // percent
    double m_circleCenterLength = 0.25;
    double m_circleCenterGap = 0.0625;
    double m_circleCenterExtension = 0.125;

    // The defaults of the unit system: English (as a new record holds) or,
    // when metric is set, millimetres.
    void Init(short metric);
    // Brings the eight lengths into the other unit system when metric
    // changes; the two percentages stay.
    void SetMetric(short metric);

    // Every field, the doubles exactly.
    friend bool operator==(const DimStandard&, const DimStandard&) = default;
};

// 74 bytes: int16 metric, five doubles, two int32 percentages, three doubles.
CArchive& operator<<(CArchive& ar, const DimStandard& standard);
CArchive& operator>>(CArchive& ar, DimStandard& standard);
