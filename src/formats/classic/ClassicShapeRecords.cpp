// The records both classic formats lay out alike: lines, polygons and
// smoothed polygons, Bézier curves, cubic splines, rectangles, rounded
// rectangles, ellipses, circles and arcs, groups and placed bitmaps. Each
// kind's field set lists the fields after the head (and the fill) in file
// order, one line per field. Parallel lines and polygons place their fields
// by the layout and convert them with one list of steps for both formats.

#include "formats/classic/ClassicShapeRecords.h"

#include "model/VQArea.h"
#include "dims/VQDimLine.h"
#include "model/VQDimStr.h"
#include "formats/classic/ClassicCurveChains.h"
#include "formats/classic/ClassicEncodings.h"
#include "formats/classic/ClassicReadContext.h"
#include "formats/classic/ClassicWriteContext.h"
#include "formats/classic/NativeRecords.h"
#include "model/Edge.h"
#include "model/ParallelBand.h"
#include "model/VQArcShape.h"
#include "model/VQBitmap.h"
#include "model/VQBezierShape.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "model/VQText.h"
#include "dims/VQAngularDim.h"
#include "dims/VQAssocDim.h"
#include "dims/VQCenterDim.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "model/ShapeVisitor.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace {

// Flags of the flagged points.
constexpr BYTE kVertex = 0x81;
constexpr BYTE kOnCurve = 0x01;
constexpr BYTE kNoVertex = 0x00;
constexpr BYTE kSidePoint = 0x90;

// .s55 flags a smoothed polygon's chain by position: each segment's start
// a vertex, its controls 0x01.
BYTE S55ChainFlag(bool, bool, std::size_t i, std::size_t)
{
    return i % 3 == 0 ? kVertex : kOnCurve;
}

// .vqd flags the points on the curve 0x01 and the controls 0x00, but an
// open free spline starts with its first vertex twice (the start and its
// first control) and ends with its last twice, each a vertex.
BYTE VqdChainFlag(bool free, bool closed, std::size_t i, std::size_t count)
{
    if (free && !closed && (i < 2 || i + 2 >= count))
        return kVertex;
    return i % 3 == 0 ? kOnCurve : kNoVertex;
}

} // namespace

const ClassicLayout kS55Layout{42, 6, &S55ChainFlag, 2, true, true, false, false, 36};
const ClassicLayout kVqdLayout{40, 4, &VqdChainFlag, 0, false, false, true, true, 34};

namespace {

// ---- walking the fields

// Every point of a run flagged alike.
struct Flag {
    BYTE flag;
    BYTE operator()(std::size_t) const { return flag; }
};

// A run of points whose length a field before it counts: the object's own
// points (or points made for the record) while writing, taken from the
// record in place while reading.
struct PointRun {
    std::vector<LongPoint> made;
    std::span<const LongPoint> items;
    const RecordImage* record = nullptr;
    std::size_t at = 0;

    LongPoint operator[](std::size_t i) const { return record ? record->GetFlaggedPoint(at + 10 * i) : items[i]; }
};

// A count the record's 16-bit field can hold; a larger object cannot be
// written.
std::uint16_t Count16(std::size_t count)
{
    if (count > 0xFFFF)
        throw ClassicWriteLimit("an object too large for its record (" + std::to_string(count) + " points)",
                                ClassicLimit::kObjectSize);
    return std::uint16_t(count);
}

// A count the record's 16-bit field can hold, refused in the layout's way
// when it is larger: by what it counts, or as Count16 does.
std::uint16_t CountFor(const ClassicLayout& layout, std::size_t count, const char* what, ClassicLimit limit)
{
    if (count > 0xFFFF && layout.namedCountLimits)
        throw ClassicWriteLimit(what, limit);
    return Count16(count);
}

// The record size of fixed bytes and points, checked before anything is
// built: the 16-bit length cannot hold more.
std::size_t RecordSize(std::size_t size)
{
    if (size > 0xFFFF)
        throw ClassicWriteLimit("an object too large for its record (" + std::to_string(size) + " bytes)",
                                ClassicLimit::kObjectSize);
    return size;
}

// Measures the fields, before anything is put.
class FieldSizer {
public:
    std::size_t Size() const { return m_size; }
    std::size_t Offset() const { return m_size; }

    void Byte(BYTE&, std::size_t pad = 0) { m_size += 1 + pad; }
    template <class T>
    void Short(T&)
    {
        m_size += 2;
    }
    void Shorts(std::span<std::int16_t> values) { m_size += 2 * values.size(); }
    void Longs(std::span<std::int32_t> values) { m_size += 4 * values.size(); }
    void Point(LongPoint&) { m_size += 8; }
    void Skip(std::size_t n) { m_size += n; }
    void Text(CString&, std::size_t slot) { m_size += slot; }
    void CheckRun(std::size_t, std::size_t) {}
    template <class F>
    void FlaggedPoints(std::span<LongPoint> points, F&&)
    {
        m_size += 10 * points.size();
    }
    template <class F>
    void FlaggedPoints(PointRun&, std::size_t count, F&&)
    {
        m_size += 10 * count;
    }

private:
    std::size_t m_size = 0;
};

// Puts each field in memory order and turns it to file order.
class FieldWriter {
public:
    FieldWriter(RecordImage& record, ByteSwapCursor& cursor) : m_record(record), m_cursor(cursor) {}
    std::size_t Offset() const { return m_cursor.Offset(); }

    void Byte(BYTE& v, std::size_t pad = 0)
    {
        m_record.PutByte(Offset(), v);
        m_cursor.Skip(1 + pad);
    }
    template <class T>
    void Short(T& v)
    {
        m_record.Put16(Offset(), std::uint16_t(v));
        m_cursor.SwapShorts(1);
    }
    void Shorts(std::span<std::int16_t> values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            m_record.Put16(Offset() + 2 * i, std::uint16_t(values[i]));
        m_cursor.SwapShorts(int(values.size()));
    }
    void Longs(std::span<std::int32_t> values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            m_record.Put32(Offset() + 4 * i, std::uint32_t(values[i]));
        m_cursor.SwapLongs(int(values.size()));
    }
    void Point(LongPoint& p)
    {
        m_record.PutPoint(Offset(), p);
        m_cursor.SwapLongPoints(1);
    }
    void Skip(std::size_t n) { m_cursor.Skip(n); }
    // A text in its Pascal-string slot, which stays as it is.
    void Text(CString& value, std::size_t slot)
    {
        PutPascalString(m_record, Offset(), slot, value);
        m_cursor.Skip(slot);
    }
    void CheckRun(std::size_t, std::size_t) {}
    template <class F>
    void FlaggedPoints(std::span<LongPoint> points, F&& flag)
    {
        Put(points, flag);
    }
    template <class F>
    void FlaggedPoints(PointRun& run, std::size_t count, F&& flag)
    {
        Put(run.items.first(count), flag);
    }

private:
    template <class F>
    void Put(std::span<const LongPoint> points, F& flag)
    {
        for (std::size_t i = 0; i < points.size(); ++i)
            m_record.PutFlaggedPoint(Offset() + 10 * i, flag(i), points[i]);
        m_cursor.SwapFlaggedPoints(int(points.size()));
    }

    RecordImage& m_record;
    ByteSwapCursor& m_cursor;
};

// Turns each field back to memory order and takes its value. A field past
// the record's end raises the damage error.
class FieldReader {
public:
    FieldReader(RecordImage& record, ByteSwapCursor& cursor) : m_record(record), m_cursor(cursor) {}
    std::size_t Offset() const { return m_cursor.Offset(); }

    void Byte(BYTE& v, std::size_t pad = 0)
    {
        const std::size_t at = Offset();
        m_cursor.Skip(1 + pad);
        v = m_record.GetByte(at);
    }
    template <class T>
    void Short(T& v)
    {
        v = T(m_cursor.SwapShort());
    }
    void Shorts(std::span<std::int16_t> values)
    {
        const std::size_t at = Offset();
        m_cursor.SwapShorts(int(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = m_record.GetS16(at + 2 * i);
    }
    void Longs(std::span<std::int32_t> values)
    {
        const std::size_t at = Offset();
        m_cursor.SwapLongs(int(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = m_record.GetS32(at + 4 * i);
    }
    void Point(LongPoint& p)
    {
        const std::size_t at = Offset();
        m_cursor.SwapLongPoints(1);
        p = m_record.GetPoint(at);
    }
    void Skip(std::size_t n) { m_cursor.Skip(n); }
    void Text(CString& value, std::size_t slot)
    {
        const std::size_t at = Offset();
        m_cursor.Skip(slot);
        value = GetPascalString(m_record, at, slot);
    }
    // Checks that the record holds size bytes from at, before the fields up
    // to there are converted.
    void CheckRun(std::size_t at, std::size_t size) { m_record.Require(at, size); }
    template <class F>
    void FlaggedPoints(std::span<LongPoint> points, F&&)
    {
        Take(points);
    }
    // The count is checked against the record before anything is made of it.
    template <class F>
    void FlaggedPoints(PointRun& run, std::size_t count, F&&)
    {
        run.record = &m_record;
        run.at = Offset();
        m_record.Require(run.at, 10 * count);
        m_cursor.SwapFlaggedPoints(int(count));
    }

private:
    void Take(std::span<LongPoint> points)
    {
        const std::size_t at = Offset();
        m_cursor.SwapFlaggedPoints(int(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i] = m_record.GetFlaggedPoint(at + 10 * i);
    }

    RecordImage& m_record;
    ByteSwapCursor& m_cursor;
};

// One record of the fields after the head (and, with fill, the fill).
template <class Fields>
int WriteFields(ClassicRecordOut& out, const CVQShape& shape, std::uint16_t kind, bool fill, Fields& fields,
                const std::uint32_t* id = nullptr)
{
    const ClassicLayout& layout = out.Layout();
    FieldSizer sizer;
    fields.Visit(sizer);
    const std::size_t size = layout.headSize + (fill ? layout.fillSize : 0) + sizer.Size();
    if (size > 0xFFFF)
        throw ClassicWriteLimit("an object too large for its record (" + std::to_string(size) + " bytes)",
                                ClassicLimit::kObjectSize);
    RecordImage record(size);
    if (id)
        out.PutHeadAs(shape, record, kind, *id);
    else
        out.PutHead(shape, record, kind);
    if constexpr (requires { fields.AdjustHead(record, layout); })
        fields.AdjustHead(record, layout);
    if (fill)
        out.PutFill(shape, record);
    ByteSwapCursor cursor(record);
    out.SwapHead(cursor);
    if (fill)
        cursor.SwapShorts(int(layout.fillSize / 2));
    FieldWriter writer(record, cursor);
    fields.Visit(writer);
    out.Finish(shape, record);
    return 1;
}

// The fields of a record whose head has been converted; the fill, when the
// kind has one, is converted here and left for the format to take.
template <class Fields>
void ReadFields(ClassicRecordIn& in, bool fill, Fields& fields)
{
    if (fill)
        in.cursor.SwapShorts(int(in.layout.fillSize / 2));
    FieldReader reader(in.record, in.cursor);
    fields.Visit(reader);
}

// The file's angle of a point about a centre: clockwise from straight up.
Fixed FileAngle(const LongPoint& point, const LongPoint& centre)
{
    return NormalizeFixedAngle(kAngle90 - VectorToFixedAngle(point - centre));
}

// ---- the field sets

struct LineFields {
    std::int16_t angleLock = 0;
    std::array<LongPoint, 2> ends{};

    template <class Io>
    void Visit(Io& io)
    {
        io.Short(angleLock);
        io.FlaggedPoints(ends, Flag{kVertex});
    }
};

// Polylines and polygons (kinds 3 and 4), Bézier curves and cubic splines:
// closed, a count, then the points. What the count counts is the kind's:
// points, segments of three points (plus the end), or anchors.
struct PointListFields {
    enum class Counts { Points, Segments };
    Counts counts = Counts::Points;
    BYTE closed = 0;
    std::uint16_t count = 0;
    PointRun points;

    std::size_t PointCount() const { return counts == Counts::Points ? count : 3 * std::size_t(count) + 1; }

    template <class Io>
    void Visit(Io& io)
    {
        io.Byte(closed, 1);
        io.Short(count);
        io.FlaggedPoints(points, PointCount(), Flag{kVertex});
    }
};

// A smoothed polygon: closed, the number of Bézier segments of its outline,
// their chain, then its vertices (as many as the segments give: as many
// closed, one more for an open free spline, two more for an open poly
// spline).
struct SmoothedFields {
    const ClassicLayout* layout = nullptr;
    bool free = false;
    BYTE closed = 0;
    std::uint16_t segments = 0;
    PointRun points;   // the chain, then the vertices

    std::size_t ChainCount() const { return 3 * std::size_t(segments) + 1; }
    std::size_t VertexCount() const
    {
        return closed ? segments : free ? std::size_t(segments) + 1 : std::size_t(segments) + 2;
    }

    template <class Io>
    void Visit(Io& io)
    {
        io.Byte(closed, 1);
        io.Short(segments);
        const std::size_t chain = ChainCount();
        io.FlaggedPoints(points, chain + VertexCount(), [&](std::size_t i) {
            return i < chain ? layout->smoothedChainFlag(free, closed != 0, i, chain) : kVertex;
        });
    }
};

struct RectangleFields {
    std::array<LongPoint, 4> corners{};

    template <class Io>
    void Visit(Io& io)
    {
        io.FlaggedPoints(corners, Flag{kVertex});
    }
};

// The corners as the rectangle stands unturned (the turn is the head's),
// the corner mode (3 - the object's) and the corners' oval, twice the radii.
struct RoundedRectangleFields {
    std::array<LongPoint, 4> corners{};
    BYTE mode = 0;
    std::size_t modeAt = 0;
    LongPoint oval;

    template <class Io>
    void Visit(Io& io)
    {
        io.FlaggedPoints(corners, Flag{kVertex});
        modeAt = io.Offset();
        io.Byte(mode, 3);
        io.Point(oval);
    }
};

// The centre and radii of an ellipse unturned (the turn is the head's).
struct EllipseFields {
    BYTE cornerDrawn = 0;
    std::array<LongPoint, 1> centre{};
    std::array<std::int32_t, 2> radii{};

    template <class Io>
    void Visit(Io& io)
    {
        io.Byte(cornerDrawn, 1);
        io.FlaggedPoints(centre, Flag{kVertex});
        io.Longs(radii);
    }
};

// The mode (0 centre and a point, 1 two points of a diameter, 2 three
// points), the centre and the radius, which reading does not use, and the
// points the mode uses.
struct CircleFields {
    BYTE mode = 0;
    std::size_t modeAt = 0;
    std::array<LongPoint, 1> centre{};
    std::array<std::int32_t, 1> radius{};
    std::array<LongPoint, 3> points{};
    std::size_t used = 0;

    template <class Io>
    void Visit(Io& io)
    {
        modeAt = io.Offset();
        io.Byte(mode, 1);
        io.FlaggedPoints(centre, Flag{kVertex});
        io.Longs(radius);
        io.FlaggedPoints(points, [&](std::size_t i) { return i < used ? kVertex : kNoVertex; });
    }
};

// A circular arc: the mode (0 centre and two points, 2 three points), the
// centre, the radius, the start and end angles and the two ends, then the
// middle point of a three-point arc.
struct ArcFields {
    BYTE mode = 0;
    std::size_t modeAt = 0;
    std::array<LongPoint, 1> centre{};
    std::array<std::int32_t, 3> radiusAndAngles{};
    std::array<LongPoint, 3> points{};

    template <class Io>
    void Visit(Io& io)
    {
        modeAt = io.Offset();
        io.Byte(mode, 1);
        io.FlaggedPoints(centre, Flag{kVertex});
        io.Longs(radiusAndAngles);
        io.FlaggedPoints(points, [&](std::size_t i) { return i < 2 || mode == 2 ? kVertex : kNoVertex; });
    }
};

// An elliptic arc: mode 3, the centre, both radii, the start and end
// angles, the ends from the start to the end, and the arc's middle point.
struct EllipticArcFields {
    BYTE mode = 3;
    std::array<LongPoint, 1> centre{};
    std::array<std::int32_t, 4> radiiAndAngles{};
    std::array<LongPoint, 3> points{};

    template <class Io>
    void Visit(Io& io)
    {
        io.Byte(mode, 1);
        io.FlaggedPoints(centre, Flag{kVertex});
        io.Longs(radiiAndAngles);
        io.FlaggedPoints(points, Flag{kVertex});
    }
};

// A group: the number of members listed, then the id of each.
struct GroupFields {
    std::uint16_t count = 0;
    std::vector<std::int32_t> ids;

    template <class Io>
    void Visit(Io& io)
    {
        io.Short(count);
        ids.resize(count);
        io.Longs(ids);
    }
};

// A placed bitmap: the destination's corners (from the top left, clockwise),
// the source's pixel rectangle (top, left, bottom, right) and the number of
// the bitmap block.
struct BitmapFields {
    bool checkAhead = false;
    std::array<LongPoint, 4> corners{};
    std::array<std::int16_t, 4> source{};
    std::uint16_t number = 0;
    std::size_t numberAt = 0;

    template <class Io>
    void Visit(Io& io)
    {
        io.FlaggedPoints(corners, Flag{kNoVertex});
        if (checkAhead)
            io.CheckRun(io.Offset(), 10);
        io.Shorts(source);
        numberAt = io.Offset();
        io.Short(number);
    }
};

// A compound outline: the point its path starts from, closed (and a
// byte), the number of parts, a word left 0, the number again and the id of
// each part.
struct OutlineFields {
    bool checkAtCount = false;
    LongPoint start;
    BYTE closed = 0;
    std::uint16_t count = 0;
    std::array<std::int16_t, 2> zeroAndCount{};
    std::vector<std::int32_t> ids;

    template <class Io>
    void Visit(Io& io)
    {
        io.Point(start);
        io.Byte(closed, 1);
        io.Short(count);
        if (checkAtCount)
            io.CheckRun(io.Offset() + 4, 4 * std::size_t(count));
        io.Shorts(zeroAndCount);
        ids.resize(count);
        io.Longs(ids);
    }
};

// A dimension line: the angle lock, the ends, the flags word (whether the
// line shows an area label, and its text's style), 12 bytes left as they
// are, and the id of its text.
struct DimensionLineFields {
    std::int16_t angleLock = 0;
    std::array<LongPoint, 2> ends{};
    std::uint16_t flags = 0;
    std::array<std::int32_t, 1> text{};

    template <class Io>
    void Visit(Io& io)
    {
        io.Short(angleLock);
        io.FlaggedPoints(ends, Flag{kVertex});
        io.Short(flags);
        io.Skip(12);
        io.Longs(text);
    }
};

// The bits of a dimension line's flags word.
constexpr std::uint16_t kDimLineShownLabel = 0x01;
constexpr std::uint16_t kDimLineAlways = 0x02;
constexpr std::uint16_t kDimLineStyleMask = 0x18;
constexpr std::uint16_t kDimLineStyleAlong = 0x10;
constexpr std::uint16_t kDimLineStyleAbove = 0x18;

// A label's text record (after its fill): the text kind, the font number
// and size, the position as two points to add, the owner's id and the
// value in a slot of 24 bytes. Text kinds: 2 (+ attached) for a dimension
// line's text, 6 (+ attached) for an area label's.
constexpr std::uint16_t kDimensionTextKind = 2;
constexpr std::uint16_t kAreaTextKind = 6;
constexpr std::size_t kValueSlot = 24;

struct LabelTextFields {
    // The text kind, the font number and the size.
    std::array<std::int16_t, 3> kindFontSize{};
    std::array<LongPoint, 2> position{};
    std::array<std::int32_t, 1> owner{};
    CString value;

    template <class Io>
    void Visit(Io& io)
    {
        io.Shorts(kindFontSize);
        io.FlaggedPoints(position, Flag{kVertex});
        io.Longs(owner);
        io.Text(value, kValueSlot);
    }
};

// An area label's own record: its attached flag in the fill's place, 12
// bytes left as they are, the id of the object it measures and that of its
// text record.
struct AreaLabelFields {
    std::int16_t attached = 0;
    std::array<std::int32_t, 2> ownerAndText{};

    template <class Io>
    void Visit(Io& io)
    {
        io.Short(attached);
        io.Skip(12);
        io.Longs(ownerAndText);
    }
};

// A text: the head announces the property block (its runs' character
// sets) and keeps the vertical alignment in its flags 0x0400 (middle) and
// 0x0800 (bottom), where other kinds keep the pen's style; after the fill
// come the frame's mode, 8 bytes and a word left 0, the line spacing, the
// justification and the frame's corners.
constexpr std::uint16_t kAlignMiddle = 0x0400;
constexpr std::uint16_t kAlignBottom = 0x0800;

struct TextFields {
    std::int16_t vJustify = TextParams::kJustifyTop;
    BYTE mode = 0;
    std::array<std::int32_t, 2> unused{};
    std::int16_t unusedWord = 0;
    BYTE lineSpacing = 0;
    std::int16_t justification = 0;
    std::array<LongPoint, 4> corners{};

    void AdjustHead(RecordImage& record, const ClassicLayout& layout) const
    {
        record.Put32(14, 1);
        std::uint16_t flags = std::uint16_t(record.Get16(layout.headFlagsAt) & ~(kAlignMiddle | kAlignBottom));
        if (vJustify == TextParams::kJustifyMiddle)
            flags |= kAlignMiddle;
        else if (vJustify == TextParams::kJustifyBottom)
            flags |= kAlignBottom;
        record.Put16(layout.headFlagsAt, flags);
    }

    template <class Io>
    void Visit(Io& io)
    {
        io.Byte(mode, 1);
        io.Longs(unused);
        io.Short(unusedWord);
        io.Byte(lineSpacing, 1);
        io.Short(justification);
        io.FlaggedPoints(corners, Flag{kNoVertex});
    }
};

// The text record of a label under the given identifier, owned by owner.
void WriteLabelText(ClassicRecordOut& out, const CVQDimStr& text, std::uint32_t id, std::uint16_t textKind,
                    std::uint32_t owner)
{
    LabelTextFields f;
    const ClassicTextStyle style = out.Context().ExportTextStyle(text.m_font);
    f.kindFontSize = {std::int16_t(textKind + (text.m_attached ? 1 : 0)), std::int16_t(style.fontNumber),
                      std::int16_t(style.size)};
    f.position = {text.m_anchor, LongPoint{}};
    f.owner[0] = std::int32_t(owner);
    f.value = text.m_value;
    WriteFields(out, text, ClassicKind::kDimensionText, true, f, &id);
}

// ---- parallel lines and polygons

// The band block: the band's fill, its width and its flags.
std::size_t BandSize(const ClassicLayout& layout)
{
    return layout.fillSize + 6;
}

// Where a parallel line's points stand: after the band and two bytes.
std::size_t ParallelLinePointsAt(const ClassicLayout& layout)
{
    return layout.headSize + BandSize(layout) + 2;
}

// Where a parallel polygon's fields stand: the fill, the band, closed (and
// a byte), the vertex count, then the vertices, the side points of side A
// and those of side B.
struct ParallelPolygonPlaces {
    std::size_t band, closed, count, points;

    explicit ParallelPolygonPlaces(const ClassicLayout& layout)
        : band(layout.headSize + layout.fillSize), closed(band + BandSize(layout)), count(closed + 2),
          points(count + 2)
    {
    }
};

// In .s55 these steps do not line up with all the fields (the band's width
// straddles a 32-bit and a 16-bit step, the points lie two bytes off their
// steps): its files hold what the steps make of the memory layout, and
// reading applies the same steps before it takes the fields at their
// memory offsets.

// The steps of a parallel line's record after its head.
void SwapParallelLine(ByteSwapCursor& c, const ClassicLayout& layout)
{
    c.SwapShorts(2);
    c.SwapLongs(1);
    c.SwapShorts(2);
    c.SwapFlaggedPoints(6);
    if (layout.bandStepsLag)
        c.Skip(layout.bandStepsLag);
}

// The steps of a parallel polygon's record after its head, up to its
// vertex count (which they convert where the band block is 10 bytes); the
// last step's value.
std::uint16_t SwapParallelPolygonHead(ByteSwapCursor& c, const ClassicLayout& layout)
{
    c.SwapShorts(int(layout.fillSize / 2));
    c.SwapShorts(2);
    c.SwapLongs(1);
    c.SwapShorts(1);
    c.Skip(2);
    return c.SwapShort();
}

// The steps after it: the vertices and both sides of n vertices.
void SwapParallelPolygonPoints(ByteSwapCursor& c, const ClassicLayout& layout, std::size_t n)
{
    c.SwapFlaggedPoints(int(3 * n));
    if (layout.bandStepsLag)
        c.Skip(layout.bandStepsLag);
}

// A record whose fields are in place, converted by the steps given after
// its head and written.
template <class Steps>
int WriteStepped(ClassicRecordOut& out, const CVQShape& shape, RecordImage& record, Steps&& steps)
{
    ByteSwapCursor cursor(record);
    out.SwapHead(cursor);
    steps(cursor);
    out.Finish(shape, record);
    return 1;
}

// The polygon record of kinds 3 and 4: the vertices as they stand.
int WritePlainPolygon(const CVQPolygonShape& polygon, ClassicRecordOut& out, std::uint16_t kind)
{
    const std::vector<LongPoint>& points = polygon.Points();
    PointListFields f;
    f.closed = polygon.IsClosed() ? 1 : 0;
    f.count = Count16(points.size());
    f.points.items = points;
    return WriteFields(out, polygon, kind, true, f);
}

// A smoothed polygon. The segment count follows from the vertices, since
// the reader takes the vertex count from it.
int WriteSmoothedPolygon(const CVQPolygonShape& polygon, ClassicRecordOut& out)
{
    const std::vector<LongPoint>& points = polygon.Points();
    const std::size_t n = points.size();
    const bool closed = polygon.IsClosed();
    const bool free = polygon.GetKind() == CVQPolygonShape::kFreeSpline;
    const std::ptrdiff_t s = closed ? std::ptrdiff_t(n) : free ? std::ptrdiff_t(n) - 1 : std::ptrdiff_t(n) - 2;
    // Too few vertices for the record to count them: the plain record keeps
    // the points.
    if (s < 0)
        return WritePlainPolygon(polygon, out, ClassicKind::kPolygon);
    SmoothedFields f;
    f.layout = &out.Layout();
    f.free = free;
    f.closed = closed ? 1 : 0;
    f.segments = Count16(std::size_t(s));
    f.points.made = SmoothedPolygonChain(polygon.GetKind(), points, closed, std::size_t(s));
    f.points.made.insert(f.points.made.end(), points.begin(), points.end());
    f.points.items = f.points.made;
    return WriteFields(out, polygon, free ? ClassicKind::kFreeSpline : ClassicKind::kPolySpline, true, f);
}

} // namespace

namespace ClassicShapes {

// ---- line

int WriteLine(const CVQShape& shape, ClassicRecordOut& out)
{
    const auto& line = static_cast<const CVQLineShape&>(shape);
    LineFields f;
    f.angleLock = std::int16_t(line.m_angleLock);
    f.ends = {line.m_ends[0], line.m_ends[1]};
    return WriteFields(out, line, ClassicKind::kLine, false, f);
}

std::unique_ptr<CVQShape> ReadLine(ClassicRecordIn& in)
{
    LineFields f;
    ReadFields(in, false, f);
    return std::make_unique<CVQLineShape>(f.ends[0], f.ends[1], f.angleLock);
}

// ---- polygons

int WritePolygon(const CVQShape& shape, ClassicRecordOut& out)
{
    const auto& polygon = static_cast<const CVQPolygonShape&>(shape);
    switch (polygon.GetKind()) {
    case CVQPolygonShape::kFreehand:
        return WritePlainPolygon(polygon, out, ClassicKind::kPolyline);
    case CVQPolygonShape::kPolygon:
        return WritePlainPolygon(polygon, out, ClassicKind::kPolygon);
    case CVQPolygonShape::kFreeSpline:
    case CVQPolygonShape::kPolySpline:
        return WriteSmoothedPolygon(polygon, out);
    default:
        // Curves, splines and parallel polygons are written by their own
        // classes; a plain polygon of their kind writes nothing.
        return 0;
    }
}

std::unique_ptr<CVQShape> ReadPolygon(ClassicRecordIn& in)
{
    PointListFields f;
    ReadFields(in, true, f);
    const std::int32_t kind = in.kind == ClassicKind::kPolyline ? CVQPolygonShape::kFreehand : CVQPolygonShape::kPolygon;
    auto polygon = std::make_unique<CVQPolygonShape>(kind, int(f.count), f.closed != 0);
    for (std::size_t i = 0; i < f.count; ++i)
        polygon->SetShapePoint(int(i), f.points[i]);
    return polygon;
}

std::unique_ptr<CVQShape> ReadSmoothedPolygon(ClassicRecordIn& in)
{
    SmoothedFields f;
    f.layout = &in.layout;
    f.free = in.kind == ClassicKind::kFreeSpline;
    ReadFields(in, true, f);
    const std::size_t n = f.VertexCount();
    auto polygon = std::make_unique<CVQPolygonShape>(
        f.free ? CVQPolygonShape::kFreeSpline : CVQPolygonShape::kPolySpline, int(n), f.closed != 0);
    const std::size_t vertices = f.ChainCount();
    for (std::size_t i = 0; i < n; ++i)
        polygon->SetShapePoint(int(i), f.points[vertices + i]);
    return polygon;
}

// ---- Bézier curves

int WriteBezier(const CVQShape& shape, ClassicRecordOut& out)
{
    const auto& curve = static_cast<const CVQBezierShape&>(shape);
    const std::vector<LongPoint>& points = curve.Points();
    if (points.empty())
        return 0;
    PointListFields f;
    f.counts = PointListFields::Counts::Segments;
    f.closed = curve.IsClosed() ? 1 : 0;
    f.count = Count16((points.size() - 1) / 3);
    f.points.items = points;
    return WriteFields(out, curve, ClassicKind::kBezier, true, f);
}

std::unique_ptr<CVQShape> ReadBezier(ClassicRecordIn& in)
{
    PointListFields f;
    f.counts = PointListFields::Counts::Segments;
    ReadFields(in, true, f);
    const std::size_t n = f.PointCount();
    auto curve = std::make_unique<CVQBezierShape>(int(n));
    // The closed byte is read back, so that a closed curve stays closed.
    curve->SetClosed(f.closed != 0);
    for (std::size_t i = 0; i < n; ++i)
        curve->SetShapePoint(int(i), f.points[i]);
    return curve;
}

// ---- cubic splines

// The spline as Bézier segments from its first vertex on (its anchors: as
// many as its points closed, one fewer open), each vertex with the controls
// leaving it and entering the next, as the curve draws them.
int WriteCubicSpline(const CVQShape& shape, ClassicRecordOut& out)
{
    const auto& spline = static_cast<const CVQCubicShape&>(shape);
    const std::vector<LongPoint>& points = spline.Points();
    if (points.empty())
        return 0;
    const bool closed = spline.IsClosed();
    PointListFields f;
    f.counts = PointListFields::Counts::Segments;
    f.closed = closed ? 1 : 0;
    f.count = Count16(closed ? points.size() : points.size() - 1);
    f.points.made = CubicSplineChain(points, closed);
    f.points.items = f.points.made;
    return WriteFields(out, spline, ClassicKind::kCubicSpline, true, f);
}

std::unique_ptr<CVQShape> ReadCubicSpline(ClassicRecordIn& in)
{
    PointListFields f;
    f.counts = PointListFields::Counts::Segments;
    ReadFields(in, true, f);
    // The vertices are every third point; a closed spline's last one is its
    // first again. A closed spline of no segment has no point to stand on:
    // it is no object (none is ever written, and one kept would go at the
    // next save).
    const bool closed = f.closed != 0;
    const std::size_t n = closed ? f.count : std::size_t(f.count) + 1;
    if (n == 0)
        return nullptr;
    auto spline = std::make_unique<CVQCubicShape>(int(n), closed);
    for (std::size_t i = 0; i < n; ++i)
        spline->SetShapePoint(int(i), f.points[3 * i]);
    return spline;
}

// ---- rectangles

int WriteRectangle(const CVQShape& shape, ClassicRecordOut& out)
{
    const auto& rect = static_cast<const CVQRectangle&>(shape);
    RectangleFields f;
    std::copy(std::begin(rect.m_corners), std::end(rect.m_corners), f.corners.begin());
    return WriteFields(out, rect,
                       rect.m_kind == CVQRectangle::kCentreDrawn ? ClassicKind::kRectangleCentred : ClassicKind::kRectangle,
                       true, f);
}

std::unique_ptr<CVQShape> ReadRectangle(ClassicRecordIn& in)
{
    RectangleFields f;
    ReadFields(in, true, f);
    auto rect = std::make_unique<CVQRectangle>(in.kind == ClassicKind::kRectangleCentred ? CVQRectangle::kCentreDrawn
                                                                                         : CVQRectangle::kCornerDrawn);
    for (int i = 0; i < 4; ++i)
        rect->SetShapePoint(i, f.corners[std::size_t(i)]);
    return rect;
}

// The stored corners that the reader turns onto the corners given: it turns
// each stored corner by the rotation about the middle of stored corners 1
// and 3, so the four are chosen together, the middle with them, near the
// corners turned back. Always the same choice for the same corners; false
// when none lies near (corners no reading gave).
bool ReadingCorners(const std::array<LongPoint, 4>& corners, Fixed rotation, std::array<LongPoint, 4>& stored)
{
    const LongPoint middle = MidPoint(corners[1], corners[3]);
    for (std::size_t i = 0; i < 4; ++i)
        stored[i] = RotatePointAbout(corners[i], -rotation, middle);
    const SinCosTerms turn(rotation);
    const auto readsBack = [&](const LongPoint& point, const LongPoint& centre, std::size_t i) {
        return RotatePointAboutBySinCos(point, turn, centre) == corners[i];
    };
    const LongPoint guess = MidPoint(stored[1], stored[3]);
    bool all = true;
    for (std::size_t i = 0; i < 4 && all; ++i)
        all = readsBack(stored[i], guess, i);
    if (all)
        return true;
    // Nearest first: the offsets of a 5 x 5 square by their distance.
    static const std::vector<LongPoint> kOffsets = [] {
        std::vector<LongPoint> offsets;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx)
                offsets.push_back(LongPoint{dx, dy});
        }
        std::stable_sort(offsets.begin(), offsets.end(), [](const LongPoint& a, const LongPoint& b) {
            return a.x * a.x + a.y * a.y < b.x * b.x + b.y * b.y;
        });
        return offsets;
    }();
    for (const LongPoint& dm : kOffsets) {
        const LongPoint centre{WrapAdd(guess.x, dm.x), WrapAdd(guess.y, dm.y)};
        // The stored points near each corner turned back about this middle
        // that the reader turns onto the corner.
        std::array<std::vector<LongPoint>, 4> found;
        bool every = true;
        for (std::size_t i = 0; i < 4 && every; ++i) {
            const LongPoint back = RotatePointAbout(corners[i], -rotation, centre);
            for (const LongPoint& d : kOffsets) {
                const LongPoint p{WrapAdd(back.x, d.x), WrapAdd(back.y, d.y)};
                if (readsBack(p, centre, i))
                    found[i].push_back(p);
            }
            every = !found[i].empty();
        }
        if (!every)
            continue;
        for (const LongPoint& p1 : found[1]) {
            for (const LongPoint& p3 : found[3]) {
                if (MidPoint(p1, p3) == centre) {
                    stored = {found[0].front(), p1, found[2].front(), p3};
                    return true;
                }
            }
        }
    }
    return false;
}

// The corners a turned rounded rectangle is stored with, chosen so that a
// reading gives corners whose save stores the very same ones again: the
// reader's turn truncates, and corners turned back each on its own would
// move by a unit or so at every save. Corners no reading gave are stored as
// the corners a reading of them turned back gives, the nearest there are.
std::array<LongPoint, 4> StoredRoundedCorners(const std::array<LongPoint, 4>& corners, Fixed rotation)
{
    if (rotation == 0)
        return corners;
    std::array<LongPoint, 4> stored{};
    if (ReadingCorners(corners, rotation, stored))
        return stored;
    const LongPoint middle = MidPoint(stored[1], stored[3]);
    std::array<LongPoint, 4> read{};
    for (std::size_t i = 0; i < 4; ++i)
        read[i] = RotatePointAbout(stored[i], rotation, middle);
    std::array<LongPoint, 4> again{};
    return ReadingCorners(read, rotation, again) ? again : stored;
}

int WriteRoundedRectangle(const CVQShape& shape, ClassicRecordOut& out)
{
    const auto& rect = static_cast<const CVQRndRectangle&>(shape);
    RoundedRectangleFields f;
    std::array<LongPoint, 4> corners{};
    std::copy(std::begin(rect.m_corners), std::end(rect.m_corners), corners.begin());
    f.corners = StoredRoundedCorners(corners, rect.m_rotation);
    f.mode = BYTE(3 - std::clamp(rect.m_cornerMode, 0, 2));
    f.oval = LongPoint{WrapShiftLeft(rect.m_radii.x, 1), WrapShiftLeft(rect.m_radii.y, 1)};
    return WriteFields(out, rect, ClassicKind::kRoundedRectangle, true, f);
}

std::unique_ptr<CVQShape> ReadRoundedRectangle(ClassicRecordIn& in)
{
    RoundedRectangleFields f;
    ReadFields(in, true, f);
    if (f.mode < 1 || f.mode > 3)
        throw ClassicFileDamaged(in.record.FileOffset() + f.modeAt);
    auto rect = std::make_unique<CVQRndRectangle>(3 - f.mode);
    const LongPoint middle = MidPoint(f.corners[1], f.corners[3]);
    for (int i = 0; i < 4; ++i)
        rect->SetShapePoint(i, RotatePointAbout(f.corners[std::size_t(i)], in.rotation, middle));
    rect->m_radii = LongPoint{f.oval.x / 2, f.oval.y / 2};
    return rect;
}

// ---- ellipses

int WriteEllipse(const CVQShape& shape, ClassicRecordOut& out)
{
    const auto& ellipse = static_cast<const CVQEllipse&>(shape);
    EllipseFields f;
    f.cornerDrawn = ellipse.m_kind != 0 ? 1 : 0;
    f.centre[0] = ellipse.GetRadialCenter();
    const LongPoint radii = ellipse.GetRadii();
    f.radii = {radii.x, radii.y};
    return WriteFields(out, ellipse, ClassicKind::kEllipse, true, f);
}

std::unique_ptr<CVQShape> ReadEllipse(ClassicRecordIn& in)
{
    EllipseFields f;
    ReadFields(in, true, f);
    auto ellipse =
        std::make_unique<CVQEllipse>(f.cornerDrawn != 0 ? CVQRectangle::kCornerDrawn : CVQRectangle::kCentreDrawn);
    for (const std::int32_t radius : f.radii) {
        if (radius < 0 || radius >= CVQEllipse::kMostRadius)
            throw ClassicFileDamaged(in.record.FileOffset());
    }
    // Corners that give the stored centre and radii back, so that the next
    // save writes what was read.
    const std::array<LongPoint, 4> corners =
        CVQEllipse::CornersFor(f.centre[0], LongPoint{f.radii[0], f.radii[1]}, in.rotation);
    for (int i = 0; i < 4; ++i)
        ellipse->SetShapePoint(i, corners[std::size_t(i)]);
    return ellipse;
}

// ---- circles and arcs

int WriteCircle(const CVQShape& shape, ClassicRecordOut& out)
{
    const auto& circle = static_cast<const CVQCircle&>(shape);
    CircleFields f;
    switch (circle.m_kind) {
    case CVQCircle::kDiameter:
        f.mode = 1;
        f.used = 2;
        f.points = {circle.m_points[0], circle.m_points[1], LongPoint{}};
        break;
    case CVQCircle::kThreePoint:
        f.mode = 2;
        f.used = 3;
        f.points = {circle.m_points[0], circle.m_points[1], circle.m_points[2]};
        break;
    default:
        f.mode = 0;
        f.used = 1;
        f.points = {circle.m_points[1], LongPoint{}, LongPoint{}};
        break;
    }
    f.centre[0] = circle.GetRadialCenter();
    f.radius[0] = circle.GetRadius();
    return WriteFields(out, circle, ClassicKind::kCircle, true, f);
}

std::unique_ptr<CVQShape> ReadCircle(ClassicRecordIn& in)
{
    CircleFields f;
    ReadFields(in, true, f);
    switch (f.mode) {
    case 0: {
        // Centre and one point; the stored radius is not used.
        auto circle = std::make_unique<CVQCircle>(CVQCircle::kCentreRadius);
        circle->SetShapePoint(0, f.centre[0]);
        circle->SetShapePoint(1, f.points[0]);
        return circle;
    }
    case 1: {
        auto circle = std::make_unique<CVQCircle>(CVQCircle::kDiameter);
        circle->SetShapePoint(0, f.points[0]);
        circle->SetShapePoint(1, f.points[1]);
        return circle;
    }
    case 2: {
        auto circle = std::make_unique<CVQCircle>(CVQCircle::kThreePoint);
        for (int i = 0; i < 3; ++i)
            circle->SetShapePoint(i, f.points[std::size_t(i)]);
        return circle;
    }
    default:
        // No circle of a settled kind: the record is refused rather than
        // made into an object of a guessed kind.
        throw ClassicFileDamaged(in.record.FileOffset() + f.modeAt);
    }
}

int WriteArc(const CVQShape& shape, ClassicRecordOut& out)
{
    const auto& arc = static_cast<const CVQArcShape&>(shape);
    const bool reversed = arc.m_direction == CVQArcShape::kClockwise;
    const LongPoint centre = arc.GetRadialCenter();
    const LongPoint radii = arc.GetRadii();
    if (arc.m_kind == CVQArcShape::kElliptic) {
        EllipticArcFields f;
        const LongPoint p1 = arc.m_points[reversed ? 2 : 1];
        const LongPoint p2 = arc.m_points[reversed ? 1 : 2];
        const auto angle = [&](const LongPoint& p) {
            return NormalizeFixedAngle(kAngle90 - EllipsePointAngle(radii.x, radii.y, p, centre));
        };
        const Fixed a1 = angle(p1);
        const Fixed a2 = angle(p2);
        const Fixed a = WrapAdd(a1, NormalizeFixedAngle(a2 - a1) / 2);
        const LongPoint middle{RoundHalfAway(radii.x * FixedCos(a)), RoundHalfAway(radii.y * FixedSin(a))};
        f.centre[0] = centre;
        f.radiiAndAngles = {radii.x, radii.y, a1, a2};
        f.points = {p1, p2, RotatePointAbout(centre + middle, arc.m_rotation, centre)};
        return WriteFields(out, arc, ClassicKind::kEllipticArc, true, f);
    }
    const bool threePoint = arc.m_kind == CVQArcShape::kThreePoint;
    const LongPoint p1 = arc.m_points[threePoint ? 0 : 1];
    const LongPoint p2 = arc.m_points[2];
    ArcFields f;
    f.mode = threePoint ? 2 : 0;
    f.centre[0] = centre;
    f.radiusAndAngles = {radii.x, FileAngle(reversed ? p2 : p1, centre), FileAngle(reversed ? p1 : p2, centre)};
    f.points = {p1, p2, threePoint ? arc.m_points[1] : LongPoint{}};
    return WriteFields(out, arc, threePoint ? ClassicKind::kThreePointArc : ClassicKind::kArc, true, f);
}

std::unique_ptr<CVQShape> ReadArc(ClassicRecordIn& in)
{
    ArcFields f;
    ReadFields(in, true, f);
    const LongPoint centre = f.centre[0];
    const LongPoint p1 = f.points[0];
    const LongPoint p2 = f.points[1];
    std::unique_ptr<CVQArcShape> arc;
    switch (f.mode) {
    case 0:
        arc = std::make_unique<CVQArcShape>(CVQArcShape::kRadial);
        arc->SetShapePoint(0, centre);
        arc->SetShapePoint(1, p1);
        arc->SetShapePoint(2, p2);
        break;
    case 2:
        arc = std::make_unique<CVQArcShape>(CVQArcShape::kThreePoint);
        arc->SetShapePoint(0, p1);
        arc->SetShapePoint(1, f.points[2]);
        arc->SetShapePoint(2, p2);
        break;
    default:
        throw ClassicFileDamaged(in.record.FileOffset() + f.modeAt);
    }
    // The stored start angle is the end point's when the arc runs clockwise.
    // Where the two ends lie on almost one ray from the centre, both their
    // angles are within the tolerance of it: the nearer one tells (a tie
    // reads as anticlockwise).
    const std::int64_t fromFirst = std::llabs(std::int64_t(f.radiusAndAngles[1]) - FileAngle(p1, centre));
    bool clockwise = fromFirst > kPointTolerance;
    if (!clockwise)
        clockwise = std::llabs(std::int64_t(f.radiusAndAngles[1]) - FileAngle(p2, centre)) < fromFirst;
    arc->m_direction = clockwise ? CVQArcShape::kClockwise : CVQArcShape::kCounterClockwise;
    return arc;
}

// Gives the elliptic arc the corner of those radii under its turn. The turned
// corner is rounded, and the radii a save takes back from it can come out a
// unit short; a corner beside it that gives the stored radii back exactly is
// taken instead, so that what was read saves as it was stored.
static void SetEllipticArcCorner(CVQArcShape& arc, const LongPoint& centre, const LongPoint& radii, Fixed rotation)
{
    const LongPoint turned = centre + RotateVector(radii, rotation);
    arc.m_rotation = NormalizeFixedAngle(rotation);
    constexpr Fixed kReach = 2;
    for (Fixed dy = 0; dy <= 2 * kReach; ++dy) {
        for (Fixed dx = 0; dx <= 2 * kReach; ++dx) {
            // Nearest first: the turned corner itself, then one unit off it.
            const Fixed ox = (dx & 1) ? -(dx + 1) / 2 : dx / 2;
            const Fixed oy = (dy & 1) ? -(dy + 1) / 2 : dy / 2;
            arc.SetShapePoint(3, LongPoint{WrapAdd(turned.x, ox), WrapAdd(turned.y, oy)});
            if (arc.GetRadii() == radii)
                return;
        }
    }
    arc.SetShapePoint(3, turned);
}

std::unique_ptr<CVQShape> ReadEllipticArc(ClassicRecordIn& in)
{
    EllipticArcFields f;
    ReadFields(in, true, f);
    const LongPoint centre = f.centre[0];
    auto arc = std::make_unique<CVQArcShape>(CVQArcShape::kElliptic);
    arc->SetShapePoint(0, centre);
    arc->SetShapePoint(1, f.points[0]);
    arc->SetShapePoint(2, f.points[1]);
    SetEllipticArcCorner(*arc, centre, LongPoint{f.radiiAndAngles[0], f.radiiAndAngles[1]}, in.rotation);
    // The ends were stored from the start to the end whatever the direction.
    arc->m_direction = CVQArcShape::kCounterClockwise;
    return arc;
}

// ---- parallel lines and polygons

int WriteParallelLine(const CVQShape& shape, ClassicRecordOut& out)
{
    const auto& line = static_cast<const CVQParallelLine&>(shape);
    const ClassicLayout& layout = out.Layout();
    const std::size_t at = ParallelLinePointsAt(layout);
    RecordImage record(at + 60);
    out.PutHead(line, record, ClassicKind::kParallelLine);
    out.PutBand(line.m_parallel, record, layout.headSize);
    // Each end, then the side points beside it: side A's, then side B's.
    const BandSides sides = BandSidesOf(line.m_ends[0], line.m_ends[1], line.m_parallel);
    const LongPoint points[6] = {line.m_ends[0], sides.a0, sides.b0, line.m_ends[1], sides.a1, sides.b1};
    for (std::size_t i = 0; i < 6; ++i)
        record.PutFlaggedPoint(at + 10 * i, i % 3 == 0 ? kVertex : kSidePoint, points[i]);
    return WriteStepped(out, line, record, [&](ByteSwapCursor& c) { SwapParallelLine(c, layout); });
}

std::unique_ptr<CVQShape> ReadParallelLine(ClassicRecordIn& in)
{
    SwapParallelLine(in.cursor, in.layout);
    ParallelAttr band(kPaintColor);
    in.classic.ImportParallel(in.record, in.layout.headSize, band);
    const std::size_t at = ParallelLinePointsAt(in.layout);
    return std::make_unique<CVQParallelLine>(in.record.GetFlaggedPoint(at), in.record.GetFlaggedPoint(at + 30), band);
}

int WriteParallelPolygon(const CVQShape& shape, ClassicRecordOut& out)
{
    const auto& polygon = static_cast<const CVQParallelPolygon&>(shape);
    const ClassicLayout& layout = out.Layout();
    const ParallelPolygonPlaces at(layout);
    const std::vector<LongPoint>& points = polygon.Points();
    const std::size_t n = CountFor(layout, points.size(), "an object too large for its record", ClassicLimit::kObjectSize);
    RecordImage record(RecordSize(at.points + 30 * n));
    std::vector<LongPoint> sideA, sideB;
    polygon.ComputeSides(sideA, sideB);
    out.PutHead(polygon, record, ClassicKind::kParallelPolygon);
    out.PutFill(polygon, record);
    out.PutBand(polygon.m_parallel, record, at.band);
    record.PutByte(at.closed, polygon.IsClosed() ? 1 : 0);
    record.Put16(at.count, std::uint16_t(n));
    // The sides have a point for each vertex (below two vertices, the
    // vertices themselves).
    const auto side = [&](const std::vector<LongPoint>& of, std::size_t i) { return i < of.size() ? of[i] : points[i]; };
    for (std::size_t i = 0; i < n; ++i) {
        record.PutFlaggedPoint(at.points + 10 * i, kVertex, points[i]);
        record.PutFlaggedPoint(at.points + 10 * (n + i), kSidePoint, side(sideA, i));
        record.PutFlaggedPoint(at.points + 10 * (2 * n + i), kSidePoint, side(sideB, i));
    }
    return WriteStepped(out, polygon, record, [&](ByteSwapCursor& c) {
        SwapParallelPolygonHead(c, layout);
        SwapParallelPolygonPoints(c, layout, n);
    });
}

std::unique_ptr<CVQShape> ReadParallelPolygon(ClassicRecordIn& in)
{
    const ClassicLayout& layout = in.layout;
    const ParallelPolygonPlaces at(layout);
    RecordImage& r = in.record;
    std::size_t n = 0;
    if (layout.bandCountInPlace) {
        n = r.Get16(at.count);
        r.Require(at.points, 30 * n);
    }
    const std::uint16_t converted = SwapParallelPolygonHead(in.cursor, layout);
    if (!layout.bandCountInPlace) {
        n = converted;
        r.Require(at.points, 30 * n);
    }
    SwapParallelPolygonPoints(in.cursor, layout, n);
    ParallelAttr band(kPaintColor);
    in.classic.ImportParallel(r, at.band, band);
    auto polygon = std::make_unique<CVQParallelPolygon>(int(n), r.GetByte(at.closed) != 0, band);
    for (std::size_t i = 0; i < n; ++i)
        polygon->SetShapePoint(int(i), r.GetFlaggedPoint(at.points + 10 * i));
    return polygon;
}

// ---- groups

int WriteGroup(const CVQShape& shape, ClassicRecordOut& out)
{
    const auto& group = static_cast<const CVQGroupShape&>(shape);
    ClassicWriteContext& context = out.Context();
    // The members stand like a layer's objects, from the back (the list's
    // tail) to the front; the group's list follows the same order and leaves
    // out members that wrote nothing.
    const auto previous = context.SetEnclosing(context.ShapeId(&group), false);
    GroupFields f;
    int records = 0;
    const std::vector<CVQShape*>& members = group.GetMembers();
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (!*it)
            continue;
        const int written = out.WriteMember(**it);
        if (written > 0) {
            f.ids.push_back(std::int32_t(context.ShapeId(*it)));
            records += written;
        }
    }
    context.RestoreEnclosing(previous);
    // A group of nothing written is no object in the file.
    if (f.ids.empty())
        return 0;
    f.count = CountFor(out.Layout(), f.ids.size(), "a group of more members than its record counts",
                       ClassicLimit::kGroupMembers);
    return records + WriteFields(out, group, ClassicKind::kGroup, false, f);
}

std::unique_ptr<CVQShape> ReadGroup(ClassicRecordIn& in)
{
    GroupFields f;
    ReadFields(in, false, f);
    return std::make_unique<CVQGroupShape>();
}

// ---- placed bitmaps

int WriteBitmap(const CVQShape& shape, ClassicRecordOut& out)
{
    const auto& bitmap = static_cast<const CVQBitmap&>(shape);
    const ClassicLayout& layout = out.Layout();
    const RECT& source = bitmap.m_source;
    const auto fits = [](LONG v) {
        return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
    };
    if (layout.checkedBitmapSource
        && (!fits(source.left) || !fits(source.top) || !fits(source.right) || !fits(source.bottom)))
        throw ClassicWriteLimit("a bitmap larger than the format's pixel rectangles", ClassicLimit::kPictureSize);
    BitmapFields f;
    for (int i = 0; i < 4; ++i)
        f.corners[std::size_t(i)] = bitmap.m_destination.GetCorner(i);
    f.source = {std::int16_t(source.top), std::int16_t(source.left), std::int16_t(source.bottom),
                std::int16_t(source.right)};
    const int number = out.Context().AddBitmap(bitmap.GetImage());
    f.number = CountFor(layout, std::size_t(number), "more bitmaps than a bitmap record numbers", ClassicLimit::kPictures);
    return WriteFields(out, bitmap, ClassicKind::kBitmap, true, f);
}

ClassicBitmapPlacement ReadBitmap(ClassicRecordIn& in)
{
    BitmapFields f;
    f.checkAhead = in.layout.runsCheckedAhead;
    ReadFields(in, true, f);
    ClassicBitmapPlacement placed;
    placed.corners = f.corners;
    placed.top = f.source[0];
    placed.left = f.source[1];
    placed.bottom = f.source[2];
    placed.right = f.source[3];
    placed.number = f.number;
    placed.numberAt = f.numberAt;
    return placed;
}

// ---- compound outlines

// The parts are made for the write only and live until it ends, so that
// their identifiers stay their own.
int WriteCompoundOutline(const CVQShape& shape, ClassicRecordOut& out)
{
    const auto& outline = static_cast<const CVQMetaPolyShape&>(shape);
    const ClassicLayout& layout = out.Layout();
    ClassicWriteContext& context = out.Context();
    const CEdgeList& edges = outline.Edges();
    const std::size_t m = edges.size();
    if (m > 0xFFFF && layout.namedCountLimits)
        throw ClassicWriteLimit("an object too large for its record", ClassicLimit::kObjectSize);
    RecordSize(layout.headSize + layout.fillSize + 16 + 4 * m);
    std::vector<CVQShape*> parts;
    parts.reserve(m);
    for (const auto& edge : edges) {
        std::unique_ptr<CVQShape> part(edge->CreateShape());
        part->CopyPenModelFrom(outline.GetPenModel());
        part->UpdateExtents();
        part->SetDatumCode(CVQShape::kDatumDefault);
        parts.push_back(part.get());
        context.KeepPart(std::move(part));
    }
    OutlineFields f;
    f.start = m > 0 ? edges.front()->m_start : LongPoint{};
    f.closed = outline.IsClosed() ? 1 : 0;
    f.count = std::uint16_t(m);
    f.zeroAndCount = {0, std::int16_t(m)};
    // The outline takes its identifier before its parts do.
    context.ShapeId(&outline);
    for (CVQShape* part : parts)
        f.ids.push_back(std::int32_t(context.ShapeId(part)));
    // The outline's record first: its parts' follow it.
    int written = WriteFields(out, outline, ClassicKind::kCompoundOutline, true, f);
    const auto previous = context.SetEnclosing(context.ShapeId(&outline), true);
    for (CVQShape* part : parts)
        written += out.WriteMember(*part);
    context.RestoreEnclosing(previous);
    return written;
}

std::unique_ptr<CVQShape> ReadCompoundOutline(ClassicRecordIn& in, LongPoint& start)
{
    OutlineFields f;
    f.checkAtCount = in.layout.runsCheckedAhead;
    ReadFields(in, true, f);
    start = f.start;
    // The parts name the outline; its list of them is not needed to find
    // them.
    return std::make_unique<CVQMetaPolyShape>();
}

// ---- dimension lines
//
// The line's text style travels in its own record's flags (0x10 for a
// text along the line, 0x18 above it), where every file has it, and is
// read back from there; a style below the line has no bits and reads as
// an upright text. The angle lock is read back as a line's is.

int WriteDimensionLine(const CVQShape& shape, ClassicRecordOut& out)
{
    const auto& line = static_cast<const CVQDimLine&>(shape);
    DimensionLineFields f;
    f.angleLock = std::int16_t(line.m_angleLock);
    f.ends = {line.m_ends[0], line.m_ends[1]};
    f.flags = kDimLineAlways;
    if (line.GetShownAreaLabel())
        f.flags |= kDimLineShownLabel;
    if (line.m_textStyle == CVQDimLine::kAlong)
        f.flags |= kDimLineStyleAlong;
    else if (line.m_textStyle == CVQDimLine::kAbove)
        f.flags |= kDimLineStyleAbove;
    // The line takes its identifier before its text does.
    ClassicWriteContext& context = out.Context();
    context.ShapeId(&line);
    f.text[0] = std::int32_t(context.ShapeId(line.GetAttachedLabel()));
    return WriteFields(out, line, ClassicKind::kDimensionLine, false, f);
}

std::unique_ptr<CVQShape> ReadDimensionLine(ClassicRecordIn& in)
{
    DimensionLineFields f;
    ReadFields(in, false, f);
    std::int16_t style = CVQDimLine::kUnrotated;
    if ((f.flags & kDimLineStyleMask) == kDimLineStyleAbove)
        style = CVQDimLine::kAbove;
    else if ((f.flags & kDimLineStyleMask) == kDimLineStyleAlong)
        style = CVQDimLine::kAlong;
    auto line = std::make_unique<CVQDimLine>(f.ends[0], f.ends[1], style);
    line->m_angleLock = f.angleLock;
    return line;
}

// ---- dimension texts and area labels

int WriteDimensionText(const CVQShape& shape, ClassicRecordOut& out)
{
    const auto& text = static_cast<const CVQDimStr&>(shape);
    ClassicWriteContext& context = out.Context();
    const std::uint32_t id = context.ShapeId(&text);
    WriteLabelText(out, text, id, kDimensionTextKind, context.ShapeId(text.m_pOwner));
    return 1;
}

int WriteAreaLabel(const CVQShape& shape, ClassicRecordOut& out)
{
    const auto& label = static_cast<const CVQArea&>(shape);
    ClassicWriteContext& context = out.Context();
    const std::uint32_t id = context.ShapeId(&label);
    AreaLabelFields f;
    f.attached = label.m_attached ? 1 : 0;
    f.ownerAndText = {std::int32_t(context.ShapeId(label.m_pOwner)), std::int32_t(id + 1)};
    WriteFields(out, label, ClassicKind::kAreaLabel, false, f);
    WriteLabelText(out, label, id + 1, kAreaTextKind, id);
    return 2;
}

ClassicLabelText ReadLabelText(ClassicRecordIn& in)
{
    auto f = std::make_shared<LabelTextFields>();
    ReadFields(in, true, *f);
    ClassicLabelText text;
    text.textKind = std::uint16_t(f->kindFontSize[0]);
    text.owner = std::uint32_t(f->owner[0]);
    const ClassicReadContext* classic = &in.classic;
    text.fill = [f, classic](CVQDimStr& label, CString& value) {
        classic->ImportTextStyle(f->kindFontSize[1], f->kindFontSize[2], 0, label.m_font);
        label.SetShapePoint(0, f->position[0] + f->position[1]);
        value = f->value;
    };
    return text;
}

ClassicAreaLabel ReadAreaLabel(ClassicRecordIn& in)
{
    AreaLabelFields f;
    ReadFields(in, false, f);
    return ClassicAreaLabel{(f.attached & 1) != 0, std::uint32_t(f.ownerAndText[0])};
}

// ---- texts

void WriteTextRecord(const CVQShape& shape, ClassicRecordOut& out)
{
    const auto& text = static_cast<const CVQText&>(shape);
    const TextParams& params = text.GetTextParams();
    TextFields f;
    f.vJustify = params.m_vJustify;
    f.mode = text.GetMode() == CVQText::kFixedFrame ? 1 : 0;
    f.lineSpacing = ClassicLineSpacing(params.m_lineSpacing);
    f.justification = std::int16_t(ClassicJustification(params.m_hJustify));
    f.corners = text.m_corners;
    WriteFields(out, text, ClassicKind::kText, true, f);
}

ClassicTextRecord ReadTextRecord(ClassicRecordIn& in)
{
    TextFields f;
    ReadFields(in, true, f);
    return ClassicTextRecord{f.mode, f.lineSpacing, f.justification, f.corners};
}

} // namespace ClassicShapes

namespace {

int WriteNothing(const CVQShape&, ClassicRecordOut&)
{
    return 0;
}

// Picks the writer of the kind an object's Accept reaches first: its own
// class's, whatever it derives from.
class ClassicWriterChoice final : public ShapeVisitor {
public:
    explicit ClassicWriterChoice(const ClassicOwnWriters& own) : m_own(own) {}

    ClassicShapeWriter writer;

    void VisitShape(const CVQShape& s) override { Shared(s, &WriteNothing); }
    bool VisitFillShape(const CVQFillShape& s) override { return Shared(s, &WriteNothing); }
    bool VisitLine(const CVQLineShape& s) override { return Shared(s, &ClassicShapes::WriteLine); }
    bool VisitParallelLine(const CVQParallelLine& s) override { return Shared(s, &ClassicShapes::WriteParallelLine); }
    bool VisitPolygon(const CVQPolygonShape& s) override { return Shared(s, &ClassicShapes::WritePolygon); }
    bool VisitBezier(const CVQBezierShape& s) override { return Shared(s, &ClassicShapes::WriteBezier); }
    bool VisitCubic(const CVQCubicShape& s) override { return Shared(s, &ClassicShapes::WriteCubicSpline); }
    bool VisitParallelPolygon(const CVQParallelPolygon& s) override
    {
        return Shared(s, &ClassicShapes::WriteParallelPolygon);
    }
    bool VisitRectangle(const CVQRectangle& s) override { return Shared(s, &ClassicShapes::WriteRectangle); }
    bool VisitRndRectangle(const CVQRndRectangle& s) override
    {
        return Shared(s, &ClassicShapes::WriteRoundedRectangle);
    }
    bool VisitEllipse(const CVQEllipse& s) override { return Shared(s, &ClassicShapes::WriteEllipse); }
    bool VisitCircle(const CVQCircle& s) override { return Shared(s, &ClassicShapes::WriteCircle); }
    bool VisitArc(const CVQArcShape& s) override { return Shared(s, &ClassicShapes::WriteArc); }
    bool VisitMetaPoly(const CVQMetaPolyShape& s) override { return Shared(s, &ClassicShapes::WriteCompoundOutline); }
    bool VisitBitmap(const CVQBitmap& s) override { return Shared(s, &ClassicShapes::WriteBitmap); }
    bool VisitText(const CVQText& s) override { return Own(s, m_own.text); }
    bool VisitGroup(const CVQGroupShape& s) override { return Shared(s, &ClassicShapes::WriteGroup); }
    bool VisitDimStr(const CVQDimStr& s) override { return Shared(s, &ClassicShapes::WriteDimensionText); }
    bool VisitArea(const CVQArea& s) override { return Shared(s, &ClassicShapes::WriteAreaLabel); }
    bool VisitDimLine(const CVQDimLine& s) override { return Shared(s, &ClassicShapes::WriteDimensionLine); }
    // The dimensions' base stands for no dimension, and has no record.
    bool VisitAssocDim(const CVQAssocDim&) override { return true; }
    bool VisitLineDim(const CVQLineDim& s) override { return Own(s, m_own.linearDimension); }
    bool VisitRadialDim(const CVQRadialDim& s) override { return Own(s, m_own.radialDimension); }
    bool VisitAngularDim(const CVQAngularDim& s) override { return Own(s, m_own.angularDimension); }
    bool VisitCenterDim(const CVQCenterDim& s) override { return Own(s, m_own.centreMark); }

private:
    // The kind reached is the object's own class, or the object is of a
    // class the layouts do not know.
    template <class Kind>
    static bool IsOwnKind(const Kind& shape)
    {
        return shape.GetRuntimeClass() == Kind::GetThisClass();
    }
    template <class Kind>
    bool Shared(const Kind& shape, ClassicSharedWriter write)
    {
        if (IsOwnKind(shape))
            writer.shared = write;
        return true;
    }
    template <class Kind>
    bool Own(const Kind& shape, ClassicOwnWriter write)
    {
        if (IsOwnKind(shape))
            writer.own = write;
        return true;
    }

    const ClassicOwnWriters& m_own;
};

} // namespace

ClassicShapeWriter FindClassicWriter(const CVQShape& shape, const ClassicOwnWriters& own)
{
    ClassicWriterChoice choice(own);
    shape.Accept(choice);
    return choice.writer;
}
