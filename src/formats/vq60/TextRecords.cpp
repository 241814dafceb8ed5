/*
 * Moves text objects, bitmaps, groups and compound outlines, each after the fields of its base
 * record. The variable parts come after their counts in the file, so loading knows a size before
 * it fills an array.
 */
#include "formats/vq60/TextRecords.h"

#include "formats/vq60/VQ60Archive.h"

namespace formatVQ60 {

void PhVQText::serialize(VQ60Archive& ar)
{
    PhVQFillShape::serialize(ar);
    ar.SerializeLong(m_reserved202);
    ar.SerializeScaledRect(m_rect206);
    ar.SerializeByte(m_mode);
    ar.SerializeByte(m_reserved239);
    ar.SerializeDouble(m_reserved240);
    ar.SerializeLong(m_lineSpacing);
    ar.SerializeShort(m_justification);
    ar.SerializeScaledRect(m_frame);
    ar.SerializeScaledRect(m_frame2);
    ar.SerializeInt64(m_textLength);
    for (DDBPoint& p : m_corners)
        ar.SerializeDDBPoint(p);
    // The whole 64-bit length counts here, unlike the masked run count below. Loading refuses a
    // length beyond the bytes left.
    ar.SerializeText(m_text, m_textLength);
    ar.SerializeInt64(m_runCount);
    // The low 32 bits give the number of runs: 0x100000002 moves two. The field itself keeps all
    // 64 bits, so a record read and stored again writes the same count.
    ar.SerializeTextScripts(m_runs, m_runCount & 0xFFFFFFFF);
    ar.SerializeInt64(m_reserved0);
    ar.SerializeShort(m_reserved8);
}

void PhVQBitmap::serialize(VQ60Archive& ar)
{
    PhVQFillShape::serialize(ar);
    for (DDBPoint& p : m_corners)
        ar.SerializeDDBPoint(p);
    ar.SerializeShortRect(m_source);
    ar.SerializeLong(m_bitmapIndex);
    ar.SerializeFloat(m_reserved342);
    ar.SerializeInt64(m_reserved346);
}

void PhVQGroup::serialize(VQ60Archive& ar)
{
    PhVQShape::serialize(ar);
    ar.SerializeInt64(m_count);
    ar.SerializeInt64s(m_memberIds, m_count & 0xFFFFFFFF);
    ar.SerializeInt64(m_reserved);
}

void PhVQMetaPoly::serialize(VQ60Archive& ar)
{
    PhVQFillShape::serialize(ar);
    ar.SerializeScaledPoint(m_start);
    ar.SerializeByte(m_closed);
    ar.SerializeLong(m_edgeRecords);
    ar.SerializeLong(m_reserved231);
    ar.SerializeInt64(m_count);
    ar.SerializeInt64s(m_edgeIds, m_count & 0xFFFFFFFF);
    ar.SerializeInt64(m_reserved0);
    ar.SerializeByte(m_reserved8);
    ar.SerializeShort(m_reserved9);
}

} // namespace formatVQ60
