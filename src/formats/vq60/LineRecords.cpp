/*
 * Reads or writes the line, polygon and curve records, base part first, then the fields in file
 * order. Classes with a variable number of points leave them to PhPointList and pass the factors
 * that turn the stored count into a number of points.
 */
#include "formats/vq60/LineRecords.h"

#include "formats/vq60/VQ60Archive.h"

namespace formatVQ60 {

void PhVQLine::serialize(VQ60Archive& ar)
{
    PhVQShape::serialize(ar);
    ar.SerializeShort(m_angleLock);
    ar.SerializeDouble(m_reserved168);
    ar.SerializeDDBPoint(m_start);
    ar.SerializeDDBPoint(m_end);
    ar.SerializeShort(m_reserved240);
    ar.SerializeLong(m_reserved242);
}

void PhPointList::serialize(VQ60Archive& ar, std::uint64_t perCount, std::uint64_t extra)
{
    ar.SerializeByte(closed);
    ar.SerializeInt64(count);
    // Only the low 32 bits of count size the list, though all 64 are kept; with factors of at most
    // 3 and 1 the 64-bit product cannot overflow.
    ar.SerializeDDBPoints(points, perCount * (count & 0xFFFFFFFF) + extra);
}

void PhVQPolygon::serialize(VQ60Archive& ar)
{
    PhVQFillShape::serialize(ar);
    m_list.serialize(ar, 1, 0);
    ar.SerializeInt64(m_reserved0);
    ar.SerializeByte(m_reserved8);
    ar.SerializeShort(m_reserved9);
    ar.SerializeLong(m_reserved11);
}

void PhVQFreeSpline::serialize(VQ60Archive& ar)
{
    PhVQFillShape::serialize(ar);
    m_list.serialize(ar, 1, 0);
}

void PhVQPolySpline::serialize(VQ60Archive& ar)
{
    PhVQFillShape::serialize(ar);
    m_list.serialize(ar, 1, 0);
}

void PhVQSpecificBezier::serialize(VQ60Archive& ar)
{
    PhVQFillShape::serialize(ar);
    // Neighbouring segments share an end point, so 2 segments take 3 * 2 + 1 = 7 points.
    m_list.serialize(ar, 3, 1);
}

void PhVQCubic::serialize(VQ60Archive& ar)
{
    PhVQFillShape::serialize(ar);
    m_list.serialize(ar, 3, 1);
}

void PhVQParallelPolygon::serialize(VQ60Archive& ar)
{
    PhVQFillShape::serialize(ar);
    m_list.serialize(ar, 3, 0);
    ar.SerializeParallelAttr(m_parallel);
    ar.SerializeInt64(m_reserved);
}

void PhVQParallelLine::serialize(VQ60Archive& ar)
{
    PhVQShape::serialize(ar);
    ar.SerializeParallelAttr(m_parallel);
    ar.SerializeInt64(m_reserved210);
    ar.SerializeShort(m_reserved218);
    for (DDBPoint& p : m_points)
        ar.SerializeDDBPoint(p);
    ar.SerializeLong(m_reserved412);
    ar.SerializeShort(m_reserved416);
}

} // namespace formatVQ60
