#pragma once
// Archive records of drawing objects built field by field from the byte
// layouts, independent of the objects' own writers: the object tags with
// their shared index counter, the shape's common part, the fill, lines,
// placed bitmaps, groups and layers. Every field is a parameter, so that a
// test can build any record or damage one field.

#include "platform/Dib.h"
#include "support/ArchiveBytes.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// Bytes with the archive's object numbering: classes and objects share one
// counter from 1, a class is written in full the first time and by its
// index afterwards.
class RecordBytes : public Bytes {
public:
    // The tag of a new object of the class; answers the object's index.
    DWORD Object(std::string_view className, WORD schema = 1)
    {
        const auto it = m_classes.find(std::string(className));
        if (it == m_classes.end()) {
            newClass(className, schema);
            m_classes.emplace(std::string(className), m_next++);
        } else {
            w(WORD(0x8000 | it->second));
        }
        return m_next++;
    }
    // A back-reference to an object already written (0 is null).
    RecordBytes& Ref(DWORD index)
    {
        w(WORD(index));
        return *this;
    }
    // A short string.
    RecordBytes& Str(std::string_view s)
    {
        str(s);
        return *this;
    }

private:
    std::map<std::string, DWORD> m_classes;
    DWORD m_next = 1;
};

// The common part of every shape.
struct ShapeFields {
    BYTE penKind = 1;
    BYTE penFlags = 0x10;
    BYTE endMarks = 0;
    BYTE widthCode = 1;
    std::int32_t penValue = 0x01000001;
    std::int32_t penOpacity = 255;
    std::int32_t rotation = 0;
    std::int16_t datumCode = -2;
    std::int32_t datumX = 0, datumY = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    BYTE locked = 0;
    std::array<std::string, 5> info;
    DWORD label = 0;   // the label's object index, 0 for none
};

inline void ShapePart(RecordBytes& b, const ShapeFields& s)
{
    b.b(s.penKind).b(s.penFlags).b(s.endMarks).b(s.widthCode).d(DWORD(s.penValue)).d(DWORD(s.penOpacity));
    b.d(DWORD(s.rotation)).w(WORD(s.datumCode)).d(DWORD(s.datumX)).d(DWORD(s.datumY));
    b.d(DWORD(s.left)).d(DWORD(s.top)).d(DWORD(s.right)).d(DWORD(s.bottom));
    b.b(s.locked);
    for (const std::string& field : s.info)
        b.Str(field);
    b.Ref(s.label);
}

inline void FillPart(RecordBytes& b, BYTE kind, std::int32_t value, std::int32_t opacity = 255)
{
    b.b(kind).d(DWORD(value)).d(DWORD(opacity));
}

// A line: the shape's part, both ends, the angle lock.
inline DWORD LineRecord(RecordBytes& b, const ShapeFields& s, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                        std::int32_t y1)
{
    const DWORD index = b.Object("CVQLineShape");
    ShapePart(b, s);
    b.d(DWORD(x0)).d(DWORD(y0)).d(DWORD(x1)).d(DWORD(y1)).d(0);
    return index;
}

// The bitmap block: the header as given (biSize 52 and the masks when
// masks are given), the rows, then the colours.
inline void DibBlock(RecordBytes& b, const BITMAPINFOHEADER& header, const std::array<DWORD, 3>* masks,
                     const QByteArray& rows, const std::vector<RGBQUAD>& colours)
{
    BITMAPINFOHEADER stored = header;
    if (masks)
        stored.biSize = 52;
    b.raw(&stored, sizeof stored);
    if (masks)
        b.d((*masks)[0]).d((*masks)[1]).d((*masks)[2]);
    b.raw(rows.constData(), size_t(rows.size()));
    for (const RGBQUAD& c : colours)
        b.raw(&c, sizeof c);
}

// A placed bitmap: the shape's part, the fill, the source rectangle in
// pixels, the destination rectangle, then the bitmap block that block
// writes.
template <class Block>
DWORD BitmapRecord(RecordBytes& b, const ShapeFields& s, BYTE fillKind, std::int32_t fillValue,
                   const std::array<std::int32_t, 4>& source, const std::array<std::int32_t, 4>& destination,
                   Block&& block)
{
    const DWORD index = b.Object("CVQBitmap");
    ShapePart(b, s);
    FillPart(b, fillKind, fillValue);
    for (std::int32_t v : source)
        b.d(DWORD(v));
    for (std::int32_t v : destination)
        b.d(DWORD(v));
    block(b);
    return index;
}

// A group: the shape's part, then the member count and the members, which
// members writes head first.
template <class Members>
DWORD GroupRecord(RecordBytes& b, const ShapeFields& s, WORD count, Members&& members)
{
    const DWORD index = b.Object("CVQGroupShape");
    ShapePart(b, s);
    b.w(count);
    members(b);
    return index;
}

// A layer (schema 2): its settings, its objects (which shapes writes,
// front first), its links (which links writes) and the last link key.
template <class Shapes, class Links>
DWORD LayerRecord(RecordBytes& b, std::string_view name, WORD shapeCount, Shapes&& shapes, WORD linkCount,
                  Links&& links, std::int32_t lastKey)
{
    const DWORD index = b.Object("CLayer", 2);
    b.b(0).b(0);
    b.Str(name);
    b.d(4).d(3);
    b.w(shapeCount);
    shapes(b);
    b.w(linkCount);
    links(b);
    b.d(DWORD(lastKey));
    return index;
}

// A vertex link: key, the shape's object reference, the vertex.
inline DWORD LinkRecord(RecordBytes& b, std::int32_t key, DWORD shape, std::int32_t vertex)
{
    const DWORD index = b.Object("CLinkVertex");
    b.d(DWORD(key));
    b.Ref(shape);
    b.d(DWORD(vertex));
    return index;
}
