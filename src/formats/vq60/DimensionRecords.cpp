/*
 * Reads or writes the dimension records with the same calls for both directions, so the order of
 * the statements is the file layout. A method first runs its base class's serialize, and its own
 * fields follow directly; moving, adding or dropping a call shifts everything behind it in the
 * record.
 */
#include "formats/vq60/DimensionRecords.h"

#include "formats/vq60/VQ60Archive.h"

namespace formatVQ60 {

void PhVQDim::serialize(VQ60Archive& ar)
{
    PhVQLine::serialize(ar);
    ar.SerializeShort(m_dimFlags);
    ar.SerializeDouble(m_reserved248);
    ar.SerializeInt64(m_labelId);
    ar.SerializeInt64(m_reserved264);
}

void PhVQDimension::serialize(VQ60Archive& ar)
{
    PhVQFillShape::serialize(ar);
    ar.SerializeShort(m_dimFlags);
    ar.SerializeLong(m_fontId);
    ar.SerializeLong(m_textSize);
}

void PhVQAssocDim::serialize(VQ60Archive& ar)
{
    PhVQDimension::serialize(ar);
    ar.SerializeDouble(m_measured);
    ar.SerializeDimFormat(m_format);
    ar.SerializeDimStandard(m_standard);
    // Sixteen scaled floats of 4 bytes fill offsets 348 to 411, so m_value starts at 412.
    for (float& v : m_reserved348)
        ar.SerializeScaledFloat(v);
    ar.SerializeString(m_value);
    ar.SerializeString(m_tolerance1);
    ar.SerializeString(m_tolerance2);
    ar.SerializeInt64(m_reservedE0);
    ar.SerializeLong(m_reservedE8);
    ar.SerializeString(m_label);
}

void PhVQLineDim::serialize(VQ60Archive& ar)
{
    PhVQAssocDim::serialize(ar);
    // Thirteen points of 32 bytes take 416 bytes, hence m_reserved416: these names count from the
    // end of the associative part, whose length varies with its texts.
    for (DDBPoint& p : m_points)
        ar.SerializeDDBPoint(p);
    ar.SerializeLong(m_reserved416);
    ar.SerializeDouble(m_reserved420);
    ar.SerializeDouble(m_reserved428);
    ar.SerializeInt64(m_reserved436);
}

void PhVQCenterDim::serialize(VQ60Archive& ar)
{
    PhVQAssocDim::serialize(ar);
    ar.SerializeDDBPoint(m_centre);
    ar.SerializeScaledPoint(m_radii);
    ar.SerializeInt64(m_reserved56);
}

void PhVQAngularDim::serialize(VQ60Archive& ar)
{
    PhVQAssocDim::serialize(ar);
    // Eleven points take 352 bytes and the three doubles 24, which puts m_value376 at 376 behind
    // the associative part.
    for (DDBPoint& p : m_points)
        ar.SerializeDDBPoint(p);
    ar.SerializeScaledDouble(m_radius);
    ar.SerializeDouble(m_startAngle);
    ar.SerializeDouble(m_sweep);
    ar.SerializeShort(m_value376);
    ar.SerializeDouble(m_reserved378);
    ar.SerializeDouble(m_reserved386);
    ar.SerializeShort(m_reserved394);
    ar.SerializeDouble(m_reserved396);
    ar.SerializeInt64(m_reserved404);
}

void PhVQDimStr::serialize(VQ60Archive& ar)
{
    PhVQDimension::serialize(ar);
    ar.SerializeDDBPoint(m_position);
    ar.SerializeDDBPoint(m_offset);
    ar.SerializeInt64(m_ownerId);
    ar.SerializeString(m_text);
    ar.SerializeInt64(m_reserved);
}

void PhVQArea::serialize(VQ60Archive& ar)
{
    PhVQDimension::serialize(ar);
    ar.SerializeDouble(m_area);
    ar.SerializeInt64(m_ownerId);
    ar.SerializeDDBPoint(m_point);
    ar.SerializeString(m_text);
    // The text's length varies, so the last four names count from its end: 0, 2, 6 and 14.
    ar.SerializeShort(m_reserved0);
    ar.SerializeLong(m_reserved2);
    ar.SerializeInt64(m_reserved6);
    ar.SerializeInt64(m_reserved14);
}

} // namespace formatVQ60
