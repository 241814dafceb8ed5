/*
 * Moves the fields of rectangle, circle, ellipse and arc records through an archive in file order.
 * Each class lets its base handle the leading fields and then adds its own, so the order of the
 * calls is the record layout and must not change. Reserved fields are carried along too, which
 * keeps the fields after them at their offsets.
 */
#include "formats/vq60/RectangleRecords.h"

#include "formats/vq60/VQ60Archive.h"

namespace formatVQ60 {

void PhVQRectangle::serialize(VQ60Archive& ar)
{
    PhVQFillShape::serialize(ar);
    for (DDBPoint& p : m_corners)
        ar.SerializeDDBPoint(p);
    ar.SerializeInt64(m_reserved330);
}

void PhVQRndRectangle::serialize(VQ60Archive& ar)
{
    PhVQRectangle::serialize(ar);
    ar.SerializeLong(m_cornerMode);
    ar.SerializeDDBPoint(m_cornerSize);
    ar.SerializeLong(m_reserved374);
    ar.SerializeByte(m_reserved378);
    ar.SerializeShort(m_reserved379);
}

std::uint32_t PhVQCircle::PointCount(std::uint32_t kind)
{
    // Kinds 0, 1 and 2 give 2, 3 and 4 points; a larger kind gives none, so an unexpected value
    // cannot ask for a huge list.
    return kind <= 2 ? kind + 2 : 0;
}

void PhVQCircle::serialize(VQ60Archive& ar)
{
    PhVQFillShape::serialize(ar);
    ar.SerializeLong(m_kind);
    ar.SerializeScaledDouble(m_radius);
    // The count comes from m_kind, which therefore has to be serialized first. Kind 2 carries 4
    // points of 32 bytes, making the record 229 + 128 = 357 bytes long.
    ar.SerializeDDBPoints(m_points, PointCount(m_kind));
    ar.SerializeInt64(m_reserved0);
    ar.SerializeByte(m_reserved8);
    ar.SerializeShort(m_reserved9);
    ar.SerializeLong(m_reserved11);
}

void PhVQEllipse::serialize(VQ60Archive& ar)
{
    PhVQFillShape::serialize(ar);
    ar.SerializeLong(m_kind);
    ar.SerializeDDBPoint(m_centre);
    ar.SerializeScaledFloat(m_radiusV);
    ar.SerializeScaledFloat(m_radiusH);
    ar.SerializeInt64(m_reserved246);
    ar.SerializeByte(m_reserved254);
    ar.SerializeShort(m_reserved255);
    ar.SerializeLong(m_reserved257);
}

void PhVQProtoArc::serialize(VQ60Archive& ar)
{
    PhVQFillShape::serialize(ar);
    ar.SerializeScaledPoint(m_radii);
    ar.SerializeDouble(m_startAngle);
    ar.SerializeDouble(m_endAngle);
    ar.SerializeByte(m_reverse);
    ar.SerializeDDBPoint(m_start);
    ar.SerializeDDBPoint(m_end);
    ar.SerializeDDBPoint(m_third);
    ar.SerializeLong(m_arcKind);
    ar.SerializeDDBPoint(m_centre);
    ar.SerializeInt64(m_reserved375);
    ar.SerializeShort(m_reserved383);
    ar.SerializeLong(m_reserved385);
}

void PhVQArc::serialize(VQ60Archive& ar)
{
    PhVQProtoArc::serialize(ar);
    ar.SerializeInt64(m_reserved389);
}

} // namespace formatVQ60
