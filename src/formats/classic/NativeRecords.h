#pragma once
// The object records of .s55 drawings: a 16-bit length, then the record,
// whose first 42 bytes are the head every kind shares, then the blocks
// that may follow (a dimension's label, the information strings, the
// properties, a text's body).
//
// Each kind of object is one row in each of two tables: the writer row
// names the object's class and the function that writes its records, the
// reader row names a record kind and the function that makes the object
// again. A kind that joins the program adds its two rows here and its two
// functions, nothing else.

#include "formats/classic/ByteSwapCursor.h"
#include "formats/classic/ClassicBytes.h"
#include "kernel/FixedMath.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

class ClassicReadContext;
class ClassicWriteContext;
class CVQAssocDim;
class CVQDimStr;
class CVQGroupShape;
class CVQMetaPolyShape;
class CVQShape;

// Record kinds.
namespace NativeKind {
constexpr std::uint16_t kPolyline = 3;
constexpr std::uint16_t kPolygon = 4;
constexpr std::uint16_t kRectangleCentred = 9;
constexpr std::uint16_t kRectangle = 10;
constexpr std::uint16_t kRoundedRectangle = 11;
constexpr std::uint16_t kFreeSpline = 13;
constexpr std::uint16_t kPolySpline = 14;
constexpr std::uint16_t kCircle = 20;
constexpr std::uint16_t kArc = 21;
constexpr std::uint16_t kEllipticArc = 22;
constexpr std::uint16_t kThreePointArc = 23;
constexpr std::uint16_t kEllipse = 24;
constexpr std::uint16_t kBezier = 30;
constexpr std::uint16_t kCubicSpline = 31;
constexpr std::uint16_t kText = 40;
constexpr std::uint16_t kBitmap = 48;
constexpr std::uint16_t kCompoundOutline = 53;
constexpr std::uint16_t kDimensionText = 99;
constexpr std::uint16_t kParallelPolygon = 101;
constexpr std::uint16_t kLine = 0x8001;
constexpr std::uint16_t kGroup = 0x8033;
constexpr std::uint16_t kLinearDimension = 0x8051;   // + the dimension's kind, 0 to 3
constexpr std::uint16_t kRadiusDimension = 0x8055;
constexpr std::uint16_t kDiameterDimension = 0x8056;
constexpr std::uint16_t kCentreMark = 0x8057;
constexpr std::uint16_t kAngularDimension = 0x8058;
constexpr std::uint16_t kDimensionLine = 0x805A;
constexpr std::uint16_t kAreaLabel = 0x805E;
constexpr std::uint16_t kParallelLine = 0x8064;
} // namespace NativeKind

// Flags of the head's word at offset 36.
namespace NativeHeadFlag {
constexpr std::uint16_t kLocked = 0x0008;
constexpr std::uint16_t kDatumCentre = 0x0020;
constexpr std::uint16_t kDatumCustom = 0x0040;
constexpr std::uint16_t kCompoundPart = 0x0100;
constexpr std::uint16_t kPenStyle6 = 0x0400;
constexpr std::uint16_t kPenStyle7 = 0x0800;
} // namespace NativeHeadFlag

// A head as read (after conversion).
struct NativeShapeHead {
    std::uint32_t id = 0;
    std::uint16_t kind = 0;
    std::uint32_t enclosingId = 0;
    Fixed rotation = 0;
    std::uint32_t areaLabelWord = 0;
    LongPoint datum;
    std::uint16_t flags = 0;
    std::uint32_t infoWord = 0;

    static NativeShapeHead From(const RecordImage& record);
};

// ---- writing

// The records of one object through its kind's writer row; answers the
// number of records written. A class without a row cannot be written: it
// raises NativeKindUnknown, so that no drawing is saved without it.
int ExportNativeRecords(const CVQShape& shape, ClassicWriteContext& context);

class NativeKindUnknown : public UnwritableContent {
public:
    explicit NativeKindUnknown(const std::string& className)
        : UnwritableContent("no .s55 record for " + className, className + " objects"), m_className(className)
    {
    }
    std::string m_className;
};

// ---- reading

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
    // Groups in file order, waiting for their members: the records before
    // a group's that name it as their container.
    struct Group {
        CVQGroupShape* group = nullptr;
        std::uint32_t id = 0;
    };
    std::vector<Group> groups;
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
class NativeRecordReader {
public:
    NativeRecordReader(RecordImage& record, const NativeShapeHead& head, const ClassicReadContext& context,
                       NativeLayerState& layer, std::int32_t shapeNumber)
        : m_record(record), m_head(head), m_context(context), m_layer(layer), m_cursor(record, 42),
          m_shapeNumber(shapeNumber)
    {
    }

    RecordImage& Record() { return m_record; }
    const NativeShapeHead& Head() const { return m_head; }
    const ClassicReadContext& Context() const { return m_context; }
    NativeLayerState& Layer() { return m_layer; }
    // Converts the rest of the record, from offset 42 on.
    ByteSwapCursor& Cursor() { return m_cursor; }
    std::int32_t ShapeNumber() const { return m_shapeNumber; }

    // Set by a reader whose object's links were written under another
    // record's number (an area label: its first record's).
    std::int32_t m_linkNumber = -1;

private:
    RecordImage& m_record;
    const NativeShapeHead& m_head;
    const ClassicReadContext& m_context;
    NativeLayerState& m_layer;
    ByteSwapCursor m_cursor;
    std::int32_t m_shapeNumber;
};

// What a reader row says of its kind.
struct NativeReaderRow {
    std::uint16_t kind;
    // Makes the object, or none (the record stands for no object of its
    // own, or names an owner that is not there).
    std::unique_ptr<CVQShape> (*read)(NativeRecordReader& reader);
    // Whether the head's flags 0x0400 and 0x0800 are the pen's style (a
    // text keeps its vertical justification there).
    bool penStyleInHead = true;
    // Whether the head's flag 0x0100 marks a part of a compound outline (a
    // dimension keeps its format's round-off in those bits).
    bool outlinePartInHead = true;
    // Whether a label block may follow the record (dimensions whose format
    // shows a label of its own).
    bool labelBlock = false;
    // Whether a text body follows the record's blocks (and its property
    // block carries the runs' character sets).
    bool textBody = false;
};

// The row of a record kind; null for kinds this program does not read
// (their records are passed over).
const NativeReaderRow* FindNativeReader(std::uint16_t kind);
