#pragma once
// The object records of .vqd drawings: a 16-bit length, then the record,
// whose first 40 bytes are the head every kind shares (its flags word at
// 34), then the blocks that may follow (a dimension's label, the
// information strings, the properties, a text's body).
//
// Each kind of object is one row in each of two tables (VqdRecords.cpp):
// the writer row names the object's class and the function that writes its
// records, the reader row (ClassicRecordReader.h) names a record kind and
// the function that makes the object again.

#include "formats/classic/ByteSwapCursor.h"
#include "formats/classic/ClassicBytes.h"
#include "formats/classic/ClassicReadContext.h"
#include "formats/classic/NativeRecords.h"
#include "kernel/FillModel.h"
#include "kernel/FixedMath.h"
#include "kernel/LongRect.h"
#include "kernel/ParallelAttr.h"
#include "kernel/PenModel.h"
#include "platform/Dib.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

class ClassicWriteContext;
class CSolvaneDoc;
class CVersionDoc;
class CVQShape;
class CVQText;

constexpr std::size_t kVqdHeadSize = 40;
constexpr std::size_t kVqdFileHeaderSize = 506;


// Pattern numbers up to this one name the document's own first patterns.
constexpr int kVqdDocumentPatternNumbers = 71;

// ---- writing

// What a .vqd write keeps beside the classic write context (which collects
// the objects' own pattern bitmaps): the document's item list, through
// which a fill of a list position becomes a pattern number.
class VqdWriteState {
public:
    VqdWriteState(ClassicWriteContext& context, const CSolvaneDoc& doc);
    ~VqdWriteState();
    VqdWriteState(const VqdWriteState&) = delete;
    VqdWriteState& operator=(const VqdWriteState&) = delete;

    // The state of the write the context belongs to; a context of another
    // kind of write has none (logic_error).
    static VqdWriteState& Of(ClassicWriteContext& context);

    ClassicWriteContext& Context() { return m_context; }

    // The head: identifier, kind, enclosing object, rotation, area-label
    // word, pen, datum, flags and information word; numbers the record and
    // gives the number to the object's links.
    void PutHead(const CVQShape& shape, RecordImage& record, std::uint16_t kind);
    void PutFill(const FillModel& fill, RecordImage& record, std::size_t offset);
    void PutPen(const PenModel& pen, RecordImage& record, std::size_t offset);
    void PutParallel(const ParallelAttr& attr, RecordImage& record, std::size_t offset);

private:
    // The pattern number of a paint of kind 2 or 3; 0 when it has none the
    // format can carry (the caller then writes a solid colour instead).
    std::uint16_t PatternNumber(BYTE kind, std::int32_t value);

    ClassicWriteContext& m_context;
    const CSolvaneDoc& m_doc;
    VqdWriteState* m_previous = nullptr;
};

// The records of one object through its class's writer row. A class
// without a row cannot be written: it raises VqdKindUnknown, so that no
// drawing is saved short of an object.
int ExportVqdRecords(const CVQShape& shape, ClassicWriteContext& context);

// What follows every .vqd record: the information block and the property
// block, each when the record's head announced it.
void WriteVqdExtraData(const CVQShape& shape, ClassicWriteContext& context);

class VqdKindUnknown : public UnwritableContent {
public:
    explicit VqdKindUnknown(const std::string& className)
        : UnwritableContent("no .vqd record for " + className, className + " objects"), m_className(className)
    {
    }
    std::string m_className;
};

// ---- reading

// The values of a .vqd read: palette numbers and pattern numbers through
// the file's pattern list, beside what every classic read keeps (fonts,
// palette, placed bitmaps).
class VqdReadContext final : public ClassicReadContext {
public:
    // The picture of each pattern number, null for none: the file's element
    // of that number. The file's elements outlive the read's records.
    std::vector<const Dib*> m_patterns;
    // The numbers up to 71 that name a pattern: the file's element of that
    // number, or the document's pattern (one the file leaves without a
    // picture, or holds as the document does).
    std::bitset<kVqdDocumentPatternNumbers + 1> m_named;
    // The document being read into. A number up to 71 names its pattern of
    // that number (the file's element replaces it), and a paint takes the
    // position of the first fill item that names that pattern. Patterns
    // that no item names get one, appended in the order of m_newItems when
    // the drawing is given to the document.
    const CVersionDoc* m_doc = nullptr;
    mutable std::vector<int> m_newItems;

    VqdReadContext() { m_opacities = false; }

private:
    // Palette numbers below 200 stay references to the palette; from 200
    // on they are the colour of that entry (black past the palette).
    COLORREF ImportColor(std::uint16_t number, ULONGLONG at) const override;
    // A number up to 71: the fill item of the document's pattern. A larger
    // one: the file's element of that number as an own bitmap of the paint
    // (the objects' own bitmaps are numbered there); one the file's list
    // does not hold refuses the file.
    void ImportPatternNumber(const RecordImage& record, std::size_t offset, std::uint16_t number, BYTE& kind,
                             std::int32_t& value) const override;
    // The item position for the document's pattern of that index.
    std::int32_t ItemOfPattern(int index) const;
    mutable std::vector<std::int32_t> m_itemOfPattern;
};

// The .vqd reader table's row of a record kind; null for kinds the format
// does not have (their records are passed over).
const ClassicReaderRow* FindVqdReader(std::uint16_t kind);

