#include "formats/vq60/VQ60Stream.h"

#include <bit>
#include <cstring>

void VQ60Stream::SetRange(const std::uint8_t* begin, std::size_t length)
{
    m_cur = begin;
    m_end = begin ? begin + length : begin;
}

void VQ60Stream::Require(std::size_t size) const
{
    if (size > Remaining())
        throw VQ60Error("error", m_cur);
}

// Decodes one value of 1, 2, 4 or 8 bytes at the cursor and moves past it.
// A drawing holds tens of thousands of values: one copy and at most one byte
// reversal each, not a loop over its bytes.
std::uint64_t VQ60Stream::Take(std::size_t size)
{
    Require(size);
    std::uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, m_cur, size);
        if (m_bSwap && size > 0)
            v = __builtin_bswap64(v) >> (64 - 8 * size);
    } else if (m_bSwap) {
        for (std::size_t i = 0; i < size; ++i)
            v = (v << 8) | m_cur[i];
    } else {
        for (std::size_t i = 0; i < size; ++i)
            v |= std::uint64_t(m_cur[i]) << (8 * i);
    }
    m_cur += size;
    return v;
}

std::uint8_t VQ60Stream::ReadByte()
{
    Require(1);
    return *m_cur++;
}

std::uint16_t VQ60Stream::ReadShort() { return std::uint16_t(Take(2)); }
std::uint32_t VQ60Stream::ReadLong() { return std::uint32_t(Take(4)); }
std::uint64_t VQ60Stream::ReadQuad() { return Take(8); }

float VQ60Stream::ReadFloat()
{
    const std::uint32_t bits = ReadLong();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

double VQ60Stream::ReadDouble()
{
    const std::uint64_t bits = ReadQuad();
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

void VQ60Stream::ReadShorts(std::uint16_t* p, std::size_t n)
{
    if constexpr (std::endian::native == std::endian::little) {
        // All at once when the bytes are there; else value by value, which
        // keeps what was read before the failure.
        if (n <= std::size_t(m_end - m_cur) / 2) {
            if (n)
                std::memcpy(p, m_cur, n * 2);
            if (m_bSwap) {
                for (std::size_t i = 0; i < n; ++i)
                    p[i] = __builtin_bswap16(p[i]);
            }
            m_cur += n * 2;
            return;
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        p[i] = ReadShort();
}

void VQ60Stream::ReadLongs(std::uint32_t* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        p[i] = ReadLong();
}

void VQ60Stream::ReadQuads(std::uint64_t* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        p[i] = ReadQuad();
}

void VQ60Stream::ReadBytes(std::uint8_t* p, std::size_t n)
{
    Require(n);
    if (n)
        std::memcpy(p, m_cur, n);
    m_cur += n;
}

CString VQ60Stream::ReadString(std::size_t length)
{
    Require(length);
    if (length == 0)
        return {};
    CString s(reinterpret_cast<const char*>(m_cur), length);
    m_cur += length;
    return s;
}

void VQ60Stream::Skip(std::size_t n)
{
    Require(n);
    m_cur += n;
}
