/*
 * Sets up the default settings of a parallel band and streams them, with both operators using the
 * same fixed field order, the fill in its own form before the width.
 */
#include "kernel/ParallelAttr.h"

#include "platform/Archive.h"

#include <utility>

ParallelAttr::ParallelAttr(int fillKind)
    : m_alignment(kAlignCentred), m_endCaps(kCapStart | kCapEnd), m_lineJoints(0), m_width(9 * kFixedOne)
{
    m_fill.m_kind = BYTE(fillKind);
    m_fill.m_value = std::int32_t(PaletteColor(0));
    m_fill.m_opacity = kOpaque;
}

CArchive& operator<<(CArchive& ar, const ParallelAttr& attr)
{
    return ar << attr.m_alignment << attr.m_endCaps << attr.m_lineJoints << attr.m_fill << attr.m_width;
}

CArchive& operator>>(CArchive& ar, ParallelAttr& attr)
{
    std::int16_t alignment = 0, endCaps = 0, lineJoints = 0;
    FillModel fill;
    Fixed width = 0;
    // Everything is read into locals first, so a read that throws part way leaves the caller's
    // record as it was.
    ar >> alignment >> endCaps >> lineJoints >> fill >> width;
    attr.m_alignment = alignment;
    attr.m_endCaps = endCaps;
    attr.m_lineJoints = lineJoints;
    attr.m_fill = std::move(fill);
    attr.m_width = width;
    return ar;
}
