#pragma once
// What the tests of both classic formats (.s55 and .vqd) share: building
// files byte by byte from the container's layouts (big-endian numbers,
// points vertical half first, framed records, the layer list and the
// resource trailer), taking written files apart again by the same layouts
// without the program's own readers, and comparing bytes. Each format's
// header (classic/S55TestFile.h, vqd/VqdTestFile.h) adds its head, pen and
// file header.

#include "document/SolvaneDoc.h"
#include "platform/File.h"
#include "platform/FileProblem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace classictest {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kOne = 0x10000;   // 1.0 in 16.16

struct ByteWriter {
    Bytes b;
    ByteWriter& u8(unsigned v)
    {
        b.push_back(std::uint8_t(v));
        return *this;
    }
    ByteWriter& be16(unsigned v)
    {
        b.push_back(std::uint8_t(v >> 8));
        b.push_back(std::uint8_t(v));
        return *this;
    }
    ByteWriter& be32(std::uint32_t v)
    {
        be16(v >> 16);
        return be16(v & 0xFFFF);
    }
    ByteWriter& le16(unsigned v)
    {
        b.push_back(std::uint8_t(v));
        b.push_back(std::uint8_t(v >> 8));
        return *this;
    }
    ByteWriter& le32(std::uint32_t v)
    {
        le16(v & 0xFFFF);
        return le16(v >> 16);
    }
    // A classic LongPoint: vertical half first.
    ByteWriter& point(std::int32_t x, std::int32_t y)
    {
        be32(std::uint32_t(y));
        return be32(std::uint32_t(x));
    }
    // A flagged point: 0, the flag, the point.
    ByteWriter& fpt(unsigned flag, std::int32_t x, std::int32_t y)
    {
        u8(0).u8(flag);
        return point(x, y);
    }
    // An .osv point: x, then y, little-endian.
    ByteWriter& lept(std::int32_t x, std::int32_t y)
    {
        le32(std::uint32_t(x));
        return le32(std::uint32_t(y));
    }
    ByteWriter& zeros(std::size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
    ByteWriter& bytes(const Bytes& more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    ByteWriter& text(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // A length byte, the text, zeros to the end of the slot.
    ByteWriter& pascal(const std::string& s, std::size_t slot)
    {
        u8(unsigned(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return zeros(slot - 1 - s.size());
    }
};

inline std::uint16_t BE16(const Bytes& b, std::size_t at)
{
    return std::uint16_t((b.at(at) << 8) | b.at(at + 1));
}
inline std::uint32_t BE32(const Bytes& b, std::size_t at)
{
    return (std::uint32_t(BE16(b, at)) << 16) | BE16(b, at + 2);
}

constexpr std::uint32_t Code(const char (&c)[5])
{
    return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16)
           | (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3]));
}

// A record with its 16-bit length in front.
inline Bytes Framed(const Bytes& record)
{
    return ByteWriter().be16(unsigned(record.size())).bytes(record).b;
}

// A factory drawing with one empty layer.
inline void NewDrawing(CSolvaneDoc& doc)
{
    ASSERT_TRUE(doc.OnNewDocument(nullptr));
    ASSERT_EQ(doc.GetLayerCount(), 1);
}

// The bytes a format's writer makes of a document.
inline Bytes WrittenBytes(void (*write)(CSolvaneDoc&, CFile&), CSolvaneDoc& doc)
{
    CMemFile file;
    write(doc, file);
    const QByteArray bytes = file.Detach();
    return Bytes(bytes.begin(), bytes.end());
}

// The first size bytes a format writes of a factory drawing: its file
// header.
inline Bytes FactoryHeaderOf(void (*write)(CSolvaneDoc&, CFile&), std::size_t size)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    const Bytes file = WrittenBytes(write, doc);
    return Bytes(file.begin(), file.begin() + std::ptrdiff_t(size));
}

// Equal bytes, or the first offset at which they differ.
inline void ExpectSameBytes(const Bytes& actual, const Bytes& expected)
{
    EXPECT_EQ(actual.size(), expected.size());
    const std::size_t n = std::min(actual.size(), expected.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (actual[i] != expected[i]) {
            ADD_FAILURE() << "bytes differ first at " << i << ": " << int(actual[i]) << " for " << int(expected[i]);
            return;
        }
    }
}

// ---- taking a written file apart

struct ResourceEntry {
    std::uint32_t type;
    std::int16_t id;
    std::size_t dataOffset;
    std::size_t dataSize;
};

// The resources by the trailer's block length.
inline std::vector<ResourceEntry> Resources(const Bytes& file)
{
    std::vector<ResourceEntry> out;
    const std::size_t trailer = file.size() - 28;
    const std::uint32_t length = BE32(file, trailer + 4);
    std::size_t at = trailer - length;
    while (at < trailer) {
        const std::uint32_t entry = BE32(file, at);
        out.push_back({BE32(file, at + 8), std::int16_t(BE16(file, at + 12)), at + 16 + file.at(at + 15),
                       BE32(file, at + 4)});
        if (entry == 0)
            break;
        at += entry;
    }
    return out;
}

inline const ResourceEntry* FindResource(const std::vector<ResourceEntry>& all, std::uint32_t type, std::int16_t id)
{
    for (const ResourceEntry& e : all) {
        if (e.type == type && e.id == id)
            return &e;
    }
    return nullptr;
}

struct LayerEntry {
    std::string name;
    std::uint16_t flags;
    std::int16_t scale;
    std::int16_t gridLess1;
    std::uint32_t count;
    std::uint32_t offset;
    std::uint32_t length;
};

inline std::vector<LayerEntry> Layers(const Bytes& file)
{
    const auto all = Resources(file);
    const ResourceEntry* list = FindResource(all, Code("LAYI"), 0);
    std::vector<LayerEntry> out;
    if (!list)
        return out;
    const unsigned count = BE16(file, list->dataOffset + 6);
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t e = list->dataOffset + 30 + 34 * i;
        LayerEntry layer;
        layer.name = std::string(reinterpret_cast<const char*>(&file[e]));
        layer.flags = BE16(file, e + 16);
        layer.scale = std::int16_t(BE16(file, e + 18));
        layer.gridLess1 = std::int16_t(BE16(file, e + 20));
        layer.count = BE32(file, e + 22);
        layer.offset = BE32(file, e + 26);
        layer.length = BE32(file, e + 30);
        out.push_back(layer);
    }
    return out;
}

// The bytes of a layer's block after its count.
inline Bytes LayerRecords(const Bytes& file, std::size_t layer)
{
    const LayerEntry e = Layers(file).at(layer);
    return Bytes(file.begin() + e.offset + 4, file.begin() + e.offset + e.length);
}

// ---- building a file

struct ExtraResource {
    std::uint32_t type;
    std::int16_t id;
    Bytes data;
};

inline Bytes ResourceEntryBytes(std::uint32_t type, std::int16_t id, const Bytes& data)
{
    ByteWriter w;
    w.be32(std::uint32_t(data.size() + 16)).be32(std::uint32_t(data.size())).be32(type).be16(std::uint16_t(id));
    w.u8(0).u8(0).bytes(data);
    return w.b;
}

inline Bytes Trailer(std::uint32_t blockLength)
{
    ByteWriter w;
    w.be32(blockLength + 28).be32(blockLength).be32(Code("RSRC")).be32(0x00010000).be32(28);
    w.be32(Code("RBAL")).be32(Code("RPH "));
    return w.b;
}

// The layer list resource's head for so many layers, each entry 34 bytes.
inline ByteWriter LayerListHead(std::size_t layers)
{
    ByteWriter list;
    list.be16(0).be32(0).be16(unsigned(layers)).be32(34).be32(0).be32(34).be16(0).be16(16).be16(0).be32(0);
    return list;
}

// One layer's block (its count, then its framed records) appended to the
// file, and its entry to the list: shown, the first one active.
inline void AppendLayer(ByteWriter& file, ByteWriter& list, const Bytes& records, std::uint32_t count,
                        const std::string& name, bool first)
{
    const std::uint32_t offset = std::uint32_t(file.b.size());
    file.be32(count).bytes(records);
    Bytes entryName(16, 0);
    std::copy(name.begin(), name.end(), entryName.begin());
    list.bytes(entryName).be16(0x2C | 0x10 | 0x02 | (first ? 1 : 0)).be16(4).be16(0);
    list.be32(count).be32(offset).be32(std::uint32_t(file.b.size()) - offset);
}

// The resource block (LAYI, then the extra resources) and the trailer.
inline void AppendResources(ByteWriter& file, const ByteWriter& list, const std::vector<ExtraResource>& extra)
{
    ByteWriter block;
    block.bytes(ResourceEntryBytes(Code("LAYI"), 0, list.b));
    for (const ExtraResource& r : extra)
        block.bytes(ResourceEntryBytes(r.type, r.id, r.data));
    file.bytes(block.b).bytes(Trailer(std::uint32_t(block.b.size())));
}

} // namespace classictest
