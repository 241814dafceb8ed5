#pragma once
// A byte packer for building .vq60 test input field by field from the
// format's layouts: every value big-endian, packed, nothing between them.
// It knows the layouts only as the tests spell them out, never through the
// records or the archive under test.

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

struct VQ60Bytes {
    std::vector<std::uint8_t> data;

    std::size_t size() const { return data.size(); }

    VQ60Bytes& u8(std::uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    VQ60Bytes& be(std::uint64_t v, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i)
            data.push_back(std::uint8_t(v >> (8 * i)));
        return *this;
    }
    VQ60Bytes& u16(std::uint16_t v) { return be(v, 2); }
    VQ60Bytes& i16(std::int16_t v) { return be(std::uint16_t(v), 2); }
    VQ60Bytes& u32(std::uint32_t v) { return be(v, 4); }
    VQ60Bytes& i32(std::int32_t v) { return be(std::uint32_t(v), 4); }
    VQ60Bytes& u64(std::uint64_t v) { return be(v, 8); }
    VQ60Bytes& f32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return be(bits, 4);
    }
    VQ60Bytes& f64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return be(bits, 8);
    }
    VQ60Bytes& zeros(std::size_t n)
    {
        data.insert(data.end(), n, 0);
        return *this;
    }
    VQ60Bytes& raw(std::string_view bytes)
    {
        for (char c : bytes)
            data.push_back(std::uint8_t(c));
        return *this;
    }
    // A counted string: u32 length, then the bytes.
    VQ60Bytes& str(std::string_view s)
    {
        u32(std::uint32_t(s.size()));
        return raw(s);
    }
    // PhPoint3: y, x, third value.
    VQ60Bytes& point3(double y, double x, double z = 0) { return f64(y).f64(x).f64(z); }
    // DDBPoint: the point, u32 0, kind byte, byte 0, u16 0.
    VQ60Bytes& ddb(double y, double x, std::uint8_t kind = 0x81) { return point3(y, x).u32(0).u8(kind).u8(0).u16(0); }
    // PhColor: four f32 components, kind, index, 0.
    VQ60Bytes& color(float r, float g, float b, float a, std::uint32_t kind, std::uint32_t index)
    {
        return f32(r).f32(g).f32(b).f32(a).u32(kind).u32(index).u32(0);
    }
    // The 166 bytes of a shape record's head with a recognisable datum, id,
    // parent, rotation and pen width.
    VQ60Bytes& shapeHead(std::uint32_t type, std::uint64_t id, std::uint64_t parent = 0)
    {
        u32(type).u32(0).u32(0);
        point3(7, 5);
        u64(id).u64(parent).u64(0).u32(0).u64(0);
        f64(30.0);                            // rotation
        color(1, 0, 0, 1, 1, 0);              // pen colour
        f64(0.5).u8(0x06).u8(0x60).u32(1);    // width, marks, position
        zeros(16).u32(0);                     // dash, 0
        u32(0x408).u32(0).u64(0).i32(0).i32(0);
        return *this;
    }

    QByteArray bytes() const { return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())); }
};

inline std::string Hex(const std::vector<std::uint8_t>& bytes, std::size_t from = 0, std::size_t count = std::string::npos)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = from; i < bytes.size() && i - from < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}
