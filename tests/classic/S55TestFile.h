#pragma once
// Builds .s55 drawings byte by byte from the layouts (the 42-byte record
// head, the pen with its opacity, the 520-byte file header, layers and the
// field names), on the container's layouts both classic formats share
// (support/ClassicTestFile.h).

#include "document/SolvaneDoc.h"
#include "formats/classic/S55File.h"
#include "support/ClassicTestFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

// The pen of a record head: width, position + 1, kind 1 (colour), flags,
// palette number, opacity.
inline Bytes ColorPen(unsigned width, unsigned paletteNumber, unsigned opacity = 255, unsigned flags = 0)
{
    return ByteWriter().be16(width).u8(2).u8(1).be16(flags).be16(paletteNumber).be16(opacity).b;
}

// The 42-byte head: identifier, kind, enclosing 0, rotation, area-label
// word, pen, datum, flags, information word.
inline Bytes Head(std::uint32_t id, unsigned kind, const Bytes& pen, std::int32_t datumX, std::int32_t datumY,
                  unsigned flags = 0, std::int32_t rotation = 0, std::uint32_t areaWord = 0, std::uint32_t info = 0)
{
    ByteWriter w;
    w.be32(id).be16(kind).be32(0).be32(std::uint32_t(rotation)).be32(areaWord).bytes(pen).point(datumX, datumY);
    w.be16(flags).be32(info);
    return w.b;
}

// The written bytes of a document.
inline Bytes WriteToBytes(CSolvaneDoc& doc)
{
    return classictest::WrittenBytes(&WriteS55, doc);
}

// ---- building a file

// A drawing of the given layer blocks (each the records, framed, and its
// count) around the header of a written factory drawing; the field-name
// block holds the given names; the resources are LAYI and extra ones.
struct LayerBlock {
    Bytes records;
    std::uint32_t count;
    std::string name = "Layer-1";
};

inline Bytes FactoryHeader()
{
    return classictest::FactoryHeaderOf(&WriteS55, 520);
}

inline Bytes BuildDrawing(const std::vector<LayerBlock>& layers, const std::vector<ExtraResource>& extra = {},
                          const std::vector<std::string>& fieldNames = {})
{
    ByteWriter file;
    file.bytes(FactoryHeader());
    ByteWriter list = LayerListHead(layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i)
        AppendLayer(file, list, layers[i].records, layers[i].count, layers[i].name, i == 0);
    for (std::size_t i = 0; i < 4; ++i)
        file.pascal(i < fieldNames.size() ? fieldNames[i] : std::string(), 32);
    AppendResources(file, list, extra);
    return file.b;
}

// Reads the bytes into a fresh document.
inline bool ReadBytes(CSolvaneDoc& doc, const Bytes& bytes, FileProblem& problem)
{
    return ReadS55(doc, std::span<const BYTE>(bytes.data(), bytes.size()), false, problem);
}
