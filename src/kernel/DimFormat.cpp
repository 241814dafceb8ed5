/*
 * Sets a dimension format's defaults, compares two formats, copies one onto another and archives
 * them. Differences returns 0 when nothing but the type differs, and CopyFrom does nothing on a
 * mask of 0. Both leave the type out, while Init sets it and the archive carries it.
 */
#include "kernel/DimFormat.h"

#include "platform/Archive.h"

void DimFormat::Init(short type, short metric)
{
    m_dimensionType = type;
    m_textCentered = false;
    m_textFramed = false;
    m_showLabel = false;
    m_arrowsInside = true;
    m_witnessLines = true;
    // Metric unit systems put linear and radial text at kAbove; angular text stays horizontal in
    // both. Init(kRadial, 0) gives kHorizontal with kLeaderLeft.
    m_textDisplay = metric && type != kAngular ? kAbove : kHorizontal;
    m_leader = type == kRadial && !metric ? kLeaderLeft : kNoLeader;
    m_radiusSymbol = type == kRadial ? kSymbolLeading : kNoSymbol;
    m_toleranceKind = kNoTolerance;
    m_tolerance1 = 0.5;
    m_tolerance2 = 0.5;
    m_label.Empty();
    m_roundOff = 0;
}

void DimFormat::CopyFrom(const DimFormat& source, std::uint16_t mask)
{
    if (mask == 0)
        return;
    // The assignment overwrites the whole struct, so the type is saved first and put back. Single
    // mask bits select nothing.
    const short type = m_dimensionType;
    *this = source;
    m_dimensionType = type;
}

std::uint16_t DimFormat::Differences(const DimFormat& o) const
{
    // A framing difference alone yields 0x000C, which includes the centring bit. Tolerances are
    // compared exactly, with no margin.
    const struct {
        bool differs;
        std::uint16_t bits;
    } fields[] = {
        {m_textCentered != o.m_textCentered, kTextCenteredBit},
        {m_textFramed != o.m_textFramed, kTextFramedBits},
        {m_arrowsInside != o.m_arrowsInside, kArrowsInsideBit},
        {m_showLabel != o.m_showLabel, kShowLabelBit},
        {m_witnessLines != o.m_witnessLines, kWitnessLinesBit},
        {m_textDisplay != o.m_textDisplay, kTextDisplayBit},
        {m_leader != o.m_leader, kLeaderBit},
        {m_radiusSymbol != o.m_radiusSymbol, kRadiusSymbolBit},
        {m_toleranceKind != o.m_toleranceKind, kToleranceKindBit},
        {m_tolerance1 != o.m_tolerance1, kTolerance1Bits},
        {m_tolerance2 != o.m_tolerance2, kTolerance2Bit},
        {m_label != o.m_label, kLabelBit},
        {m_roundOff != o.m_roundOff, kRoundOffBit},
    };
    std::uint16_t mask = 0;
    for (const auto& field : fields)
        if (field.differs)
            mask |= field.bits;
    return mask;
}

CArchive& operator<<(CArchive& ar, const DimFormat& f)
{
    return ar << f.m_dimensionType << f.m_textCentered << f.m_textFramed << f.m_arrowsInside << f.m_showLabel
              << f.m_witnessLines << f.m_textDisplay << f.m_leader << f.m_radiusSymbol << f.m_toleranceKind
              << f.m_tolerance1 << f.m_tolerance2 << f.m_label << f.m_roundOff;
}

// Must read the same fields in the same order as operator<< writes them, or every later value
// shifts.
CArchive& operator>>(CArchive& ar, DimFormat& f)
{
    return ar >> f.m_dimensionType >> f.m_textCentered >> f.m_textFramed >> f.m_arrowsInside >> f.m_showLabel
              >> f.m_witnessLines >> f.m_textDisplay >> f.m_leader >> f.m_radiusSymbol >> f.m_toleranceKind
              >> f.m_tolerance1 >> f.m_tolerance2 >> f.m_label >> f.m_roundOff;
}
