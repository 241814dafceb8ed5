#pragma once
// The object records that .s55 and .vqd drawings lay out alike. A record of
// one of these kinds holds the same fields in the same order in both
// formats; what differs is what comes before them: the head every kind
// shares (42 bytes in .s55, 40 in .vqd) and, in objects with a fill, the
// fill block after the head (three 16-bit fields in .s55, two in .vqd).
//
// Each kind lists its fields once, one line per field, in the Visit member
// of its field set (ClassicShapeRecords.cpp); the writer walks the list to
// measure the record and then to put each value and turn it to file order,
// the reader walks the same list to turn each field back and take its value.
// The format is the layout it is given and, for writing, the object that
// puts its head and fill.
//
// The kinds each format once laid out its own way (parallel lines and
// polygons, groups, placed bitmaps) are here too: their fields stand alike
// after the head and fill, and where the two formats truly differ (the
// longer band block of .s55, a count's limit, the checks on a bitmap's
// pixel rectangle) the layout names the difference.

#include "formats/classic/ByteSwapCursor.h"
#include "formats/classic/ClassicBytes.h"
#include "kernel/FixedMath.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class CString;
class CVQDimStr;
class CVQShape;
class ClassicReadContext;
class ClassicWriteContext;
struct CRuntimeClass;
class ParallelAttr;

// The record kinds; both layouts number them alike.
namespace ClassicKind {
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
} // namespace ClassicKind

// Whether a record's kind word is a number a classic writer gives a kind:
// the plain kinds below 256, the others 0x8001 to 0x80FF. Kinds this version
// does not know but a later one may write lie among them; a word outside
// them is a damaged one.
constexpr bool IsClassicKindNumber(std::uint16_t kind)
{
    return (kind >= 1 && kind <= 0xFF) || (kind >= 0x8001 && kind <= 0x80FF);
}

// What one classic format puts before the fields and how it flags the
// points of a smoothed polygon's outline.
struct ClassicLayout {
    // Bytes of the head every kind shares.
    std::size_t headSize;
    // Bytes of the fill block that follows the head in objects with a fill
    // (16-bit fields).
    std::size_t fillSize;
    // The flag of point i of a smoothed polygon's chain of count points (its
    // segments' points, before its vertices).
    BYTE (*smoothedChainFlag)(bool free, bool closed, std::size_t i, std::size_t count);
    // The conversion steps of the parallel records are laid for a band
    // block whose fill is two 16-bit fields (.vqd's, 10 bytes). .s55 keeps
    // the same steps over its band block of 12 bytes, so that they run this
    // many bytes ahead of its fields and end by passing over as many bytes
    // at the record's end.
    std::size_t bandStepsLag;
    // Whether a parallel polygon's vertex count is taken where it stands
    // before anything is converted (.s55: its steps pass over the count,
    // which the file keeps in memory order); otherwise it is converted by
    // the steps before it.
    bool bandCountInPlace;
    // A count too large for its 16-bit field is refused by what it counts
    // (.s55: group members, bitmaps) or as an object too large for its
    // record that names the count (.vqd).
    bool namedCountLimits;
    // Whether a bitmap's pixel rectangle must fit the record's 16-bit fields
    // (.vqd refuses a larger one; .s55 keeps their low 16 bits).
    bool checkedBitmapSource;
    // Whether some runs of fields are checked against the record as a whole
    // before they are converted (.vqd: a compound outline's list of parts as
    // soon as its count is read, a bitmap's source rectangle together with
    // its number), so that a record cut short names the run's first byte;
    // otherwise each field is checked as it is converted (.s55).
    bool runsCheckedAhead;
    // Where the head keeps its flags word (a text's vertical alignment is
    // there).
    std::size_t headFlagsAt;
};

extern const ClassicLayout kS55Layout;
extern const ClassicLayout kVqdLayout;

// A format's side of writing one record.
class ClassicRecordOut {
public:
    explicit ClassicRecordOut(const ClassicLayout& layout) : m_layout(layout) {}
    virtual ~ClassicRecordOut() = default;
    ClassicRecordOut(const ClassicRecordOut&) = delete;
    ClassicRecordOut& operator=(const ClassicRecordOut&) = delete;

    const ClassicLayout& Layout() const { return m_layout; }

    // The head (which numbers the record), in memory order.
    virtual void PutHead(const CVQShape& shape, RecordImage& record, std::uint16_t kind) = 0;
    // The head of a further record of the object under the identifier given
    // (an area label's text record), in the format's way.
    virtual void PutHeadAs(const CVQShape& shape, RecordImage& record, std::uint16_t kind, std::uint32_t id) = 0;
    // The object's fill, in memory order, right after the head.
    virtual void PutFill(const CVQShape& shape, RecordImage& record) = 0;
    // Turns the head to file order; the cursor is left after it.
    virtual void SwapHead(ByteSwapCursor& cursor) = 0;
    // Writes the record, now in file order, and the blocks that follow it.
    virtual void Finish(const CVQShape& shape, const RecordImage& record) = 0;
    // A parallel object's band (its fill, width and flags), in memory order.
    virtual void PutBand(const ParallelAttr& band, RecordImage& record, std::size_t at) = 0;
    // The records of one member of a group, through the format's tables.
    virtual int WriteMember(const CVQShape& member) = 0;
    virtual ClassicWriteContext& Context() = 0;

private:
    const ClassicLayout& m_layout;
};

// A record being read: its head converted and taken apart, the cursor
// right after the head.
struct ClassicRecordIn {
    const ClassicLayout& layout;
    RecordImage& record;
    ByteSwapCursor& cursor;
    std::uint16_t kind;
    Fixed rotation;
    // The read's context: the drawing's fonts, for the texts of labels,
    // and the layout's paints, for a parallel object's band.
    const ClassicReadContext& classic;
};

// A dimension line's or an area label's text record as it stands: the
// text kind (its low bit: the text is attached), the owner's identifier,
// and the label's text; each format files it with its layer's labels.
struct ClassicLabelText {
    std::uint16_t textKind = 0;
    std::uint32_t owner = 0;
    // The font and size into the label, the position (the first stored
    // point plus the second) and the value.
    std::function<void(CVQDimStr& label, CString& value)> fill;
};

// A text's record as it stands: the frame's mode byte, the line spacing and
// justification in the file's codes, and the frame's corners. Each format
// makes the object its own way; the characters and their runs follow the
// record's blocks.
struct ClassicTextRecord {
    BYTE mode = 0;
    BYTE lineSpacing = 0;
    std::int16_t justification = 0;
    std::array<LongPoint, 4> corners{};
};

// An area label's own record: whether it is attached, and the identifier
// of the object it measures.
struct ClassicAreaLabel {
    bool attached = false;
    std::uint32_t owner = 0;
};

// A placed bitmap's record as it stands: the destination's corners, the
// source's pixel rectangle and the number of the bitmap block it shows.
// Each format makes the object its own way.
struct ClassicBitmapPlacement {
    std::array<LongPoint, 4> corners{};
    std::int16_t top = 0;
    std::int16_t left = 0;
    std::int16_t bottom = 0;
    std::int16_t right = 0;
    std::uint16_t number = 0;
    // Where the number stands in the record.
    std::size_t numberAt = 0;
};

// The kinds both formats lay out alike. Writers answer the number of
// records written (0 for an object with nothing to write); readers make the
// object, or none.
namespace ClassicShapes {
int WriteLine(const CVQShape& shape, ClassicRecordOut& out);
int WritePolygon(const CVQShape& shape, ClassicRecordOut& out);
int WriteBezier(const CVQShape& shape, ClassicRecordOut& out);
int WriteCubicSpline(const CVQShape& shape, ClassicRecordOut& out);
int WriteRectangle(const CVQShape& shape, ClassicRecordOut& out);
int WriteRoundedRectangle(const CVQShape& shape, ClassicRecordOut& out);
int WriteEllipse(const CVQShape& shape, ClassicRecordOut& out);
int WriteCircle(const CVQShape& shape, ClassicRecordOut& out);
int WriteArc(const CVQShape& shape, ClassicRecordOut& out);
int WriteParallelLine(const CVQShape& shape, ClassicRecordOut& out);
int WriteParallelPolygon(const CVQShape& shape, ClassicRecordOut& out);
// The members first, from the back to the front, each naming the group in
// its head, then the group's list of the members that wrote a record; a
// group of nothing written writes nothing.
int WriteGroup(const CVQShape& shape, ClassicRecordOut& out);
int WriteBitmap(const CVQShape& shape, ClassicRecordOut& out);
// The outline's record, then one part per edge (a line, an arc or a Bézier
// curve with the outline's pen), each naming the outline as its container.
int WriteCompoundOutline(const CVQShape& shape, ClassicRecordOut& out);
int WriteDimensionLine(const CVQShape& shape, ClassicRecordOut& out);
// A dimension line's text: one record naming its owner.
int WriteDimensionText(const CVQShape& shape, ClassicRecordOut& out);
// An area label: its own record naming the object it measures, then a text
// record whose identifier is the label's + 1 and which names the label.
int WriteAreaLabel(const CVQShape& shape, ClassicRecordOut& out);
// A text's record, the characters and runs left to the format: it writes
// them after the record and its blocks, and announces the runs' fonts and
// character sets before the record (its property block carries them).
void WriteTextRecord(const CVQShape& shape, ClassicRecordOut& out);

std::unique_ptr<CVQShape> ReadLine(ClassicRecordIn& in);
std::unique_ptr<CVQShape> ReadPolygon(ClassicRecordIn& in);
std::unique_ptr<CVQShape> ReadSmoothedPolygon(ClassicRecordIn& in);
std::unique_ptr<CVQShape> ReadBezier(ClassicRecordIn& in);
std::unique_ptr<CVQShape> ReadCubicSpline(ClassicRecordIn& in);
std::unique_ptr<CVQShape> ReadRectangle(ClassicRecordIn& in);
std::unique_ptr<CVQShape> ReadRoundedRectangle(ClassicRecordIn& in);
std::unique_ptr<CVQShape> ReadEllipse(ClassicRecordIn& in);
std::unique_ptr<CVQShape> ReadCircle(ClassicRecordIn& in);
std::unique_ptr<CVQShape> ReadArc(ClassicRecordIn& in);
std::unique_ptr<CVQShape> ReadEllipticArc(ClassicRecordIn& in);
// The side points follow from the vertices and the band.
std::unique_ptr<CVQShape> ReadParallelLine(ClassicRecordIn& in);
std::unique_ptr<CVQShape> ReadParallelPolygon(ClassicRecordIn& in);
// An empty group: its members name it as their enclosing object, and the
// list here says nothing more.
std::unique_ptr<CVQShape> ReadGroup(ClassicRecordIn& in);
ClassicBitmapPlacement ReadBitmap(ClassicRecordIn& in);
// An empty outline (its parts join it when the layer has been read) and
// the point its path starts from.
std::unique_ptr<CVQShape> ReadCompoundOutline(ClassicRecordIn& in, LongPoint& start);
std::unique_ptr<CVQShape> ReadDimensionLine(ClassicRecordIn& in);
ClassicLabelText ReadLabelText(ClassicRecordIn& in);
ClassicAreaLabel ReadAreaLabel(ClassicRecordIn& in);
ClassicTextRecord ReadTextRecord(ClassicRecordIn& in);
} // namespace ClassicShapes

// ---- the writers by kind

// A writer of the kinds both layouts write alike, through the layout's side.
using ClassicSharedWriter = int (*)(const CVQShape& shape, ClassicRecordOut& out);
// A writer of a kind a layout writes its own way.
using ClassicOwnWriter = int (*)(const CVQShape& shape, ClassicWriteContext& context);

// A layout's writers of the kinds it writes its own way.
struct ClassicOwnWriters {
    ClassicOwnWriter text;
    ClassicOwnWriter linearDimension;
    ClassicOwnWriter radialDimension;
    ClassicOwnWriter angularDimension;
    ClassicOwnWriter centreMark;
};

// The writer of an object's kind: one of the shared writers, or one of the
// layout's own. Both are null for a kind the layouts have no record for,
// which includes a class derived from a kind without being one of its own
// (it would be written short of what it holds). The bases of the object
// classes stand for no object and write nothing.
struct ClassicShapeWriter {
    ClassicSharedWriter shared = nullptr;
    ClassicOwnWriter own = nullptr;
};
ClassicShapeWriter FindClassicWriter(const CVQShape& shape, const ClassicOwnWriters& own);
