#pragma once
// Builds .vqd files byte by byte from their layouts (40-byte record heads,
// the 8-byte pen, the 506-byte file header), on the container's layouts
// both classic formats share (support/ClassicTestFile.h); the .osv tests
// build their little-endian files with the same writer.

#include "document/SolvaneDoc.h"
#include "formats/vqd/VqdFile.h"
#include "support/ClassicTestFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vqdtest {

using classictest::AppendLayer;
using classictest::AppendResources;
using classictest::BE16;
using classictest::BE32;
using classictest::Bytes;
using classictest::ByteWriter;
using classictest::Code;
using classictest::ExpectSameBytes;
using classictest::ExtraResource;
using classictest::FindResource;
using classictest::Framed;
using classictest::kOne;
using classictest::LayerEntry;
using classictest::LayerListHead;
using classictest::LayerRecords;
using classictest::Layers;
using classictest::NewDrawing;
using classictest::ResourceEntry;
using classictest::ResourceEntryBytes;
using classictest::Resources;
using classictest::Trailer;

// The 8-byte classic pen: width, position + 1, kind 1 (colour), flags,
// palette number.
inline Bytes ColorPen(unsigned width, unsigned paletteNumber, unsigned flags = 0)
{
    return ByteWriter().be16(width).u8(2).u8(1).be16(flags).be16(paletteNumber).b;
}

// The 40-byte head.
inline Bytes Head(std::uint32_t id, unsigned kind, const Bytes& pen, std::int32_t datumX, std::int32_t datumY,
                  unsigned flags = 0, std::uint32_t enclosing = 0, std::int32_t rotation = 0, std::uint32_t info = 0)
{
    ByteWriter w;
    w.be32(id).be16(kind).be32(enclosing).be32(std::uint32_t(rotation)).be32(0).bytes(pen).point(datumX, datumY);
    w.be16(flags).be32(info);
    return w.b;
}

inline Bytes WriteToBytes(CSolvaneDoc& doc)
{
    return classictest::WrittenBytes(&WriteVQD, doc);
}

inline bool ReadBytes(CSolvaneDoc& doc, const Bytes& bytes, FileProblem& problem)
{
    return ReadVQD(doc, std::span<const BYTE>(bytes.data(), bytes.size()), false, problem);
}

// ---- building a file

inline Bytes FactoryHeader()
{
    return classictest::FactoryHeaderOf(&WriteVQD, 506);
}

// A drawing of one layer holding the given framed records (count of them)
// after the factory header, with LAYI and the extra resources; the data
// area may carry more bytes after the field names (bitmap blocks).
inline Bytes BuildDrawing(const Bytes& records, std::uint32_t count, const std::vector<ExtraResource>& extra = {},
                          const Bytes& afterNames = {})
{
    ByteWriter file;
    file.bytes(FactoryHeader());
    ByteWriter list = LayerListHead(1);
    AppendLayer(file, list, records, count, "Plan", true);
    file.zeros(128).bytes(afterNames);
    AppendResources(file, list, extra);
    return file.b;
}

} // namespace vqdtest
