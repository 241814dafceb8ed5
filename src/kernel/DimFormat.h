#pragma once
// DimFormat: the presentation choices of one dimension: where its text goes,
// framing and centring, witness lines, arrows, leader, radius or diameter
// symbol, tolerances, a custom label and a rounding choice.
//
// The document keeps three, one per dimension type, as the formats of new
// dimensions; every dimension keeps its own copy.

#include "platform/CString.h"

#include <cstdint>

class CArchive;

struct DimFormat {
    enum DimensionType : short { kLinear = 0, kRadial = 1, kAngular = 2 };
    enum TextDisplay : short { kHorizontal = 0, kAlongLine = 1, kAbove = 2, kBelow = 3 };
    enum Leader : short { kNoLeader = 0, kLeaderLeft = 1, kLeaderRight = 2 };
    enum RadiusSymbol : short { kNoSymbol = 0, kSymbolLeading = 1, kSymbolTrailing = 2 };
    enum ToleranceKind : short { kNoTolerance = 0, kToleranceOne = 1, kToleranceTwo = 2, kToleranceLimits = 3 };

    // Bits of Differences, one set per field; the Edit Selected Dimension
    // dialog adds kStandardChanged.
    static constexpr std::uint16_t kRoundOffBit = 0x0001;
    static constexpr std::uint16_t kWitnessLinesBit = 0x0002;
    static constexpr std::uint16_t kArrowsInsideBit = 0x0004;
    static constexpr std::uint16_t kTextCenteredBit = 0x0008;
    static constexpr std::uint16_t kTextFramedBits = 0x000C;
    static constexpr std::uint16_t kTextDisplayBit = 0x0010;
    static constexpr std::uint16_t kLeaderBit = 0x0020;
    static constexpr std::uint16_t kRadiusSymbolBit = 0x0040;
    static constexpr std::uint16_t kToleranceKindBit = 0x0080;
    static constexpr std::uint16_t kTolerance2Bit = 0x0100;
    static constexpr std::uint16_t kLabelBit = 0x0200;
    static constexpr std::uint16_t kShowLabelBit = 0x0400;
    static constexpr std::uint16_t kTolerance1Bits = 0x0C80;
    static constexpr std::uint16_t kStandardChanged = 0x8000;

    short m_dimensionType = kLinear;         // given by the owner
    bool m_textCentered = false;
    bool m_textFramed = false;
    bool m_arrowsInside = true;
    bool m_showLabel = false;                // the label replaces the measured value
    bool m_witnessLines = true;
    short m_textDisplay = kHorizontal;
    short m_leader = kNoLeader;
    short m_radiusSymbol = kSymbolLeading;
    short m_toleranceKind = kNoTolerance;
    double m_tolerance1 = 0.5;               // in the standard's unit; degrees when angular
    double m_tolerance2 = 0.5;
    CString m_label;
    // 0 no rounding; n > 0 rounds the measured value to the n-th grid
    // spacing of the active layer's scale.
    short m_roundOff = 0;

    // The defaults of a dimension type in a unit system (metric is the
    // document standard's metric field).
    void Init(short type, short metric);
    // Every field but the type, when mask is not 0.
    void CopyFrom(const DimFormat& source, std::uint16_t mask);
    // The bits of the fields that differ; the type has none.
    std::uint16_t Differences(const DimFormat& other) const;
};

// int16 type; five flag bytes; four int16; two doubles; the label string;
// int16 round-off.
CArchive& operator<<(CArchive& ar, const DimFormat& format);
CArchive& operator>>(CArchive& ar, DimFormat& format);
