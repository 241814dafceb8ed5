/*
 * Moves the shape head, its fill part, text runs and property-list elements field by field, one
 * list of calls serving both directions. The order of the calls is the byte layout, so a field
 * moved out of turn shifts what follows it.
 */
#include "formats/vq60/ShapeRecords.h"

#include "formats/vq60/VQ60Archive.h"

namespace formatVQ60 {

void PhVQShape::serialize(VQ60Archive& ar)
{
    serializable::serialize(ar);
    if (ar.IsStoring()) {
        // Taken before the head words go out, so the position is that of the record's first byte.
        ar.m_recordStart = ar.GetPosition();
        ar.SerializeLong(m_type);
        ar.SerializeLong(m_length);
        ar.SerializeLong(m_zero);
    }
    ar.SerializeScaledPoint(m_datum);
    ar.SerializeInt64(m_id);
    ar.SerializeInt64(m_parentId);
    ar.SerializeInt64(m_propertyFlag);
    ar.SerializeLong(m_propListForm);
    ar.SerializeInt64(m_infoFlag);
    ar.SerializeDouble(m_rotation);
    ar.SerializePen(m_pen);
    ar.SerializeLong(m_flags);
    ar.SerializeLong(m_reserved146);
    ar.SerializeInt64(m_reserved150);
    ar.SerializeLong(m_reserved158);
    ar.SerializeLong(m_reserved162);
}

void PhVQFillShape::serialize(VQ60Archive& ar)
{
    PhVQShape::serialize(ar);
    ar.SerializeColor(m_fill);
    ar.SerializeByte(m_reserved194);
    ar.SerializeLong(m_reserved195);
    ar.SerializeByte(m_reserved199);
    ar.SerializeShort(m_reserved200);
}

void PhVQTextScript::serialize(VQ60Archive& ar)
{
    ar.SerializeLong(m_firstChar);
    ar.SerializeShort(m_height);
    ar.SerializeShort(m_size);
    ar.SerializeShort(m_fontId);
    ar.SerializeByte(m_style);
    ar.SerializeByte(m_reserved11);
    ar.SerializeShort(m_size2);
    ar.SerializeRGB16(m_color);
}

void PhPropListElem::serialize(VQ60Archive& ar)
{
    ar.SerializeLong(m_code);
    ar.SerializeInt64(m_zero);
    ar.SerializeInt64(m_id);
    ar.SerializeLong(m_dataLength);
    // The length has just been moved, so on loading it holds the file's value by the time the
    // vector is sized. On storing it must not exceed the size of m_data, or the call throws.
    ar.SerializeBytes(m_data, m_dataLength);
}

} // namespace formatVQ60
