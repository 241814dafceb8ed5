/*
 * Moves fields in and out of a record's bytes, least significant byte first, by shifts, so the
 * layout does not depend on the machine. Each access goes through Require before it touches a
 * byte, either itself or through the calls it is built from.
 */
#include "formats/classic/ClassicBytes.h"

#include <algorithm>

void RecordImage::Reset(std::size_t size, ULONGLONG fileOffset)
{
    m_bytes.assign(size, 0);
    m_fileOffset = fileOffset;
}

void RecordImage::Assign(const BYTE* data, std::size_t size, ULONGLONG fileOffset)
{
    m_bytes.assign(data, data + size);
    m_fileOffset = fileOffset;
}

// Comparing size with what is left, instead of adding offset and size, keeps a huge value from
// wrapping past the check. In a 10-byte image, 4 bytes at offset 8 fail because only 2 remain, and
// the error names byte 8 of the record; an offset beyond the end is reported as the end.
void RecordImage::Require(std::size_t offset, std::size_t size) const
{
    if (offset > m_bytes.size() || size > m_bytes.size() - offset)
        throw ClassicFileDamaged(m_fileOffset + std::min<ULONGLONG>(offset, m_bytes.size()));
}

void RecordImage::PutByte(std::size_t offset, BYTE v)
{
    Require(offset, 1);
    m_bytes[offset] = v;
}

void RecordImage::Put16(std::size_t offset, std::uint16_t v)
{
    Require(offset, 2);
    m_bytes[offset] = BYTE(v);
    m_bytes[offset + 1] = BYTE(v >> 8);
}

void RecordImage::Put32(std::size_t offset, std::uint32_t v)
{
    Require(offset, 4);
    for (int i = 0; i < 4; ++i)
        m_bytes[offset + size_t(i)] = BYTE(v >> (8 * i));
}

void RecordImage::PutPoint(std::size_t offset, const LongPoint& p)
{
    Put32(offset, std::uint32_t(p.x));
    Put32(offset + 4, std::uint32_t(p.y));
}

void RecordImage::PutFlaggedPoint(std::size_t offset, BYTE flag, const LongPoint& p)
{
    PutByte(offset, 0);
    PutByte(offset + 1, flag);
    PutPoint(offset + 2, p);
}

BYTE RecordImage::GetByte(std::size_t offset) const
{
    Require(offset, 1);
    return m_bytes[offset];
}

std::uint16_t RecordImage::Get16(std::size_t offset) const
{
    Require(offset, 2);
    return std::uint16_t(m_bytes[offset] | (unsigned(m_bytes[offset + 1]) << 8));
}

std::uint32_t RecordImage::Get32(std::size_t offset) const
{
    Require(offset, 4);
    std::uint32_t v = 0;
    // Starts from the highest byte, so that the byte at offset ends up lowest.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | m_bytes[offset + size_t(i)];
    return v;
}

LongPoint RecordImage::GetPoint(std::size_t offset) const
{
    return {Fixed(Get32(offset)), Fixed(Get32(offset + 4))};
}
