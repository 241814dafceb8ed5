/*
 * Moves the layer table entry, the two flat settings records and the palette entry to or from the
 * archive, whose direction decides between reading and writing. The calls follow the byte order of
 * the file. Both flat records share one helper, which keeps their contents as uninterpreted bytes.
 */
#include "formats/vq60/DocumentRecords.h"

#include "formats/vq60/VQ60Archive.h"

#include <algorithm>
#include <array>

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
    // An absent record is the presence word alone, 4 bytes; count and data are then neither moved
    // nor changed.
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

// Eight u16 in a row, moved as one run: a drawing's palette holds hundreds
// of entries.
void PhPaletteEntry::serialize(VQ60Archive& ar)
{
    std::array<std::uint16_t, 8> values{m_color.red, m_color.green, m_color.blue, m_value6,
                                        m_value8,    m_reserved10[0], m_reserved10[1], m_reserved10[2]};
    ar.SerializeShorts(values.data(), values.size());
    // The array is a copy, so only loading has to carry the values back into the members.
    if (ar.IsStoring())
        return;
    m_color = PhRGB{values[0], values[1], values[2]};
    m_value6 = values[3];
    m_value8 = values[4];
    std::copy(values.begin() + 5, values.end(), m_reserved10.begin());
}

} // namespace formatVQ60
