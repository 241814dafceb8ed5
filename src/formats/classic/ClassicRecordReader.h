#pragma once
// Reading the object records of a classic drawing, .s55 or .vqd: a 16-bit
// length, then the record, whose head every kind shares (42 bytes in .s55,
// 40 in .vqd: the layout says), then the blocks that may follow it (a
// dimension's label, the information strings, the properties, a text's
// body).
//
// A table of reader rows lists the kinds both layouts read alike, and each
// layout lists the kinds it reads its own way: a row names a kind and the
// function that makes the object again from the record being read. What a record leaves for after its layer has been read goes
// into the layer's state, which both layouts use alike.

#include "formats/classic/ByteSwapCursor.h"
#include "formats/classic/ClassicBytes.h"
#include "formats/classic/ClassicShapeRecords.h"
#include "kernel/FixedMath.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class ClassicReadContext;
class CVQAssocDim;
class CVQDimStr;
class CVQGroupShape;
class CVQMetaPolyShape;
class CVQShape;

// Flags of the head's flags word (ClassicLayout::headFlagsAt).
namespace ClassicHeadFlag {
constexpr std::uint16_t kLocked = 0x0008;
constexpr std::uint16_t kDatumCentre = 0x0020;
constexpr std::uint16_t kDatumCustom = 0x0040;
constexpr std::uint16_t kCompoundPart = 0x0100;
constexpr std::uint16_t kPenStyle6 = 0x0400;
constexpr std::uint16_t kPenStyle7 = 0x0800;
} // namespace ClassicHeadFlag

// A head as read (after conversion). Both layouts keep the identifier, the
// kind, the enclosing object, the rotation and the area-label word in
// their first 18 bytes, and the pen from there on; the datum stands right
// before the flags word and the information word right after it.
struct ClassicShapeHead {
    std::uint32_t id = 0;
    std::uint16_t kind = 0;
    std::uint32_t enclosingId = 0;
    Fixed rotation = 0;
    std::uint32_t areaLabelWord = 0;
    LongPoint datum;
    std::uint16_t flags = 0;
    std::uint32_t infoWord = 0;

    static ClassicShapeHead From(const RecordImage& record, const ClassicLayout& layout);
};

// What one layer's records leave for after the layer has been read: every
// object by its record's identifier, and the labels waiting for their
// owners (an area label, or a text whose record came before its owner's,
// finds its owner only then).
struct NativeLayerState {
    struct PendingLabel {
        CVQDimStr* label = nullptr;
        std::uint32_t ownerId = 0;
        bool area = false;            // measures its owner; else a dimension line's text
        std::uint32_t labelId = 0;    // the area label's own identifier
        std::int32_t firstNumber = -1;   // the shape number of its first record
        CString value;                // the text, laid out when the document is there
    };
    std::unordered_map<std::uint32_t, CVQShape*> byId;
    // Area labels made from their first record, by identifier, until their
    // text record comes.
    std::unordered_map<std::uint32_t, std::size_t> waitingAreas;
    std::unordered_map<std::uint32_t, std::unique_ptr<CVQShape>> waitingAreaObjects;
    std::vector<PendingLabel> labels;
    // Compound outlines, waiting for their parts: the records after an
    // outline's that name it as their container, flagged as its parts.
    struct Outline {
        CVQMetaPolyShape* outline = nullptr;
        std::uint32_t id = 0;
        std::uint16_t flags = 0;   // its head's
        LongPoint start;           // where its path starts, as written
    };
    std::vector<Outline> outlines;
    std::unordered_map<std::uint32_t, std::vector<CVQShape*>> parts;
    // Dimensions whose texts are laid out, and geometry worked out, once
    // the drawing is in its document.
    struct PendingDimension {
        CVQAssocDim* dimension = nullptr;
        CString value;
        CString tolerance1;
        CString tolerance2;
    };
    std::vector<PendingDimension> dimensions;
};

// A text record of the label kinds, as .s55 and .vqd both store it: the text
// of the area label waiting for owner, which then takes the area's place
// (with the link number the writer gave the label's first record), or else
// a dimension line's text, held until its owner is found. alongFlag is the
// text's own flag bit; readFields fills a label's text from the record.
std::unique_ptr<CVQShape> TakeClassicLabelText(NativeLayerState& layer, std::uint32_t owner, bool alongFlag,
                                               std::int32_t& linkNumber,
                                               const std::function<void(CVQDimStr&, CString&)>& readFields);

// The record being read, for the kind's reader.
class ClassicRecordReader {
public:
    ClassicRecordReader(RecordImage& record, const ClassicShapeHead& head, const ClassicLayout& layout,
                        const ClassicReadContext& context, NativeLayerState& layer, std::int32_t shapeNumber)
        : m_record(record), m_head(head), m_layout(layout), m_context(context), m_layer(layer),
          m_cursor(record, layout.headSize), m_shapeNumber(shapeNumber)
    {
    }

    RecordImage& Record() { return m_record; }
    const ClassicShapeHead& Head() const { return m_head; }
    const ClassicLayout& Layout() const { return m_layout; }
    // The layout's context: its paints are the layout's.
    const ClassicReadContext& Context() const { return m_context; }
    NativeLayerState& Layer() { return m_layer; }
    // Converts the rest of the record, from the end of the head on.
    ByteSwapCursor& Cursor() { return m_cursor; }
    std::int32_t ShapeNumber() const { return m_shapeNumber; }

    // Set by a reader whose object's links were written under another
    // record's number (an area label: its first record's).
    std::int32_t m_linkNumber = -1;

private:
    RecordImage& m_record;
    const ClassicShapeHead& m_head;
    const ClassicLayout& m_layout;
    const ClassicReadContext& m_context;
    NativeLayerState& m_layer;
    ByteSwapCursor m_cursor;
    std::int32_t m_shapeNumber;
};

// What a reader row says of its kind.
struct ClassicReaderRow {
    std::uint16_t kind;
    // Makes the object, or none (the record stands for no object of its
    // own, or names an owner that is not there).
    std::unique_ptr<CVQShape> (*read)(ClassicRecordReader& reader);
    // Whether the head's flags 0x0400 and 0x0800 are the pen's style (a
    // text keeps its vertical justification there).
    bool penStyleInHead = true;
    // Whether the head's flag 0x0100 marks a part of a compound outline (a
    // dimension keeps other things in those bits).
    bool outlinePartInHead = true;
    // Whether a label block may follow the record (dimensions whose format
    // shows a label of its own).
    bool labelBlock = false;
    // Whether a text body follows the record's blocks (and its property
    // block carries the runs' character sets).
    bool textBody = false;
};

// The row of a record kind: among the kinds both layouts read alike, or
// else among the layout's own rows; null for kinds neither has (their
// records are passed over).
const ClassicReaderRow* FindClassicReader(std::span<const ClassicReaderRow> ownRows, std::uint16_t kind);

// A record being read, as the shared kinds' readers take it.
ClassicRecordIn SharedRecordIn(ClassicRecordReader& reader);

// A reader row's function for a kind both layouts lay out alike.
template <std::unique_ptr<CVQShape> (*Read)(ClassicRecordIn&)>
std::unique_ptr<CVQShape> ReadShared(ClassicRecordReader& reader)
{
    ClassicRecordIn in = SharedRecordIn(reader);
    return Read(in);
}

// The same for the shared kinds whose objects wait in the layer's state
// (ClassicLayerFiling.h).
template <std::unique_ptr<CVQShape> (*File)(ClassicRecordReader&, ClassicRecordIn&)>
std::unique_ptr<CVQShape> ReadFiled(ClassicRecordReader& reader)
{
    ClassicRecordIn in = SharedRecordIn(reader);
    return File(reader, in);
}
