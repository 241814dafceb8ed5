#include "formats/vq60/DocumentRecords.h"

#include "formats/vq60/VQ60Archive.h"

namespace formatVQ60 {

void LayerStruct::serialize(VQ60Archive& ar)
{
    ar.SerializeInt64(m_recordCount);
    ar.SerializeInt64(m_blockOffset);
    ar.SerializeInt64(m_blockLength);
    ar.SerializeLongs(m_reserved24.data(), m_reserved24.size());
    ar.SerializeLong(m_active);
    ar.SerializeLong(m_value56);
    ar.SerializeLongPair(m_scale);
    ar.SerializeLong(m_grid);
    ar.SerializeShort(m_flags);
    ar.SerializeString(m_name);
}

namespace {

void SerializeFlat(VQ60Archive& ar, std::uint32_t& present, std::uint32_t& count, std::vector<std::uint8_t>& data)
{
    ar.SerializeLong(present);
    if (present == 0)
        return;
    ar.SerializeLong(count);
    ar.SerializeBytes(data, count);
}

} // namespace

void FlatPageFormat::serialize(VQ60Archive& ar)
{
    SerializeFlat(ar, m_present, m_count, m_data);
}

void FlatPrintSettings::serialize(VQ60Archive& ar)
{
    SerializeFlat(ar, m_present, m_count, m_data);
}

void PhPaletteEntry::serialize(VQ60Archive& ar)
{
    ar.SerializeRGB16(m_color);
    ar.SerializeShort(m_value6);
    ar.SerializeShort(m_value8);
    ar.SerializeShorts(m_reserved10.data(), m_reserved10.size());
}

} // namespace formatVQ60
