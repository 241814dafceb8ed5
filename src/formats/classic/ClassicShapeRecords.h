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

#include "formats/classic/ByteSwapCursor.h"
#include "formats/classic/ClassicBytes.h"
#include "model/FixedMath.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CVQShape;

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
    // The object's fill, in memory order, right after the head.
    virtual void PutFill(const CVQShape& shape, RecordImage& record) = 0;
    // Turns the head to file order; the cursor is left after it.
    virtual void SwapHead(ByteSwapCursor& cursor) = 0;
    // Writes the record, now in file order, and the blocks that follow it.
    virtual void Finish(const CVQShape& shape, const RecordImage& record) = 0;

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
} // namespace ClassicShapes
