#pragma once
// Whole .vq60 files built field by field from the layout: a 960-byte
// header, the 25-slot directory at 960, then section bodies and layer
// blocks appended in the order the test adds them. Nothing here goes
// through the program's records, archive or writer.

#include "VQ60Bytes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct VQ60FileBytes {
    VQ60Bytes file;

    // A header of a drawing in decimal inches with a page of 612 x 792,
    // one page, default layer scale 4; every other field 0.
    VQ60FileBytes()
    {
        file.raw("VQ60").u16(0x3230).u16(7).u32(0x79656B2F);
        file.i16(0).i16(0).i16(792).i16(612).i16(1).i16(1);   // page rectangle, pages down and across
        file.u16(0x4404).i16(2).i16(0).i16(1).i16(72).i16(72).i16(4).i16(4);
        file.zeros(960 - file.size());
        file.zeros(200);   // the directory
    }

    // Puts a header field at its offset.
    template <class F> void At(std::size_t offset, F&& write)
    {
        VQ60Bytes field;
        write(field);
        std::copy(field.data.begin(), field.data.end(), file.data.begin() + std::ptrdiff_t(offset));
    }

    void Descriptor(int slot, std::uint32_t offset, std::uint32_t length)
    {
        At(std::size_t(slot), [&](VQ60Bytes& b) { b.u32(offset).u32(length); });
    }

    // Appends a body and enters it in the slot; answers its offset.
    std::uint32_t Section(int slot, const VQ60Bytes& body)
    {
        const std::uint32_t offset = std::uint32_t(file.size());
        file.data.insert(file.data.end(), body.data.begin(), body.data.end());
        if (slot != 0)
            Descriptor(slot, offset, std::uint32_t(body.size()));
        return offset;
    }

    std::vector<std::uint8_t> Bytes() const { return file.data; }
};

// One layer-table entry: record count, block offset and length, the
// reserved words, active flag, 6, the scale ratio, grid index - 1, flags and
// the name.
inline VQ60Bytes& LayerEntry(VQ60Bytes& b, std::uint64_t records, std::uint64_t offset, std::uint64_t length,
                             bool active, std::uint32_t numerator, std::uint32_t denominator, std::uint16_t flags,
                             std::string_view name)
{
    b.u64(records).u64(offset).u64(length).zeros(28).u32(active ? 1 : 0).u32(6);
    return b.u32(numerator).u32(denominator).u32(0).u16(flags).str(name);
}

// A shape head (type, ids, datum, rotation in degrees, a black pen of
// width 1, flags) for a record built by hand.
inline VQ60Bytes& Head(VQ60Bytes& b, std::uint32_t type, std::uint64_t id, std::uint64_t parent, std::uint32_t flags,
                       bool info = false, std::uint32_t propListForm = 0, double rotation = 0)
{
    b.u32(type).u32(0).u32(0);
    b.point3(0, 0);
    b.u64(id).u64(parent).u64(0).u32(propListForm).u64(info ? 1 : 0);
    b.f64(rotation);
    b.color(0, 0, 0, 1, 1, 0).f64(1).u8(0).u8(0).u32(1).zeros(16).u32(0);
    return b.u32(flags).u32(0).u64(0).i32(0).i32(0);
}

// The fill part: a colour fill of red.
inline VQ60Bytes& Fill(VQ60Bytes& b)
{
    return b.color(1, 0, 0, 1, 1, 0).u8(0).u32(0).u8(0).u16(0);
}

// The trailer of a record with propListForm 0: no information strings, an
// empty property list.
inline VQ60Bytes& EmptyTrailer(VQ60Bytes& b)
{
    return b.u64(0);
}

// A line record from (x0, y0) to (x1, y1) in the file's unit.
inline VQ60Bytes& LineRecord(VQ60Bytes& b, std::uint64_t id, std::uint64_t parent, double x0, double y0, double x1,
                             double y1)
{
    Head(b, 1, id, parent, 0x20);
    b.u16(0).f64(0).ddb(y0, x0).ddb(y1, x1).u16(0).u32(0);
    return EmptyTrailer(b);
}
