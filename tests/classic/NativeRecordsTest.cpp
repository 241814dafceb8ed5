// The object records of .s55 drawings against byte sequences built by hand
// from their layouts: each drawing is read, its object checked, and the
// object written again must give the very same record bytes.

#include "S55TestFile.h"

#include "model/VQArea.h"
#include "dims/VQDimLine.h"
#include "dims/VQLineDim.h"
#include "document/Layer.h"
#include "model/ArcEdge.h"
#include "model/BezierEdge.h"
#include "model/ParallelBand.h"
#include "model/VQBezierShape.h"
#include "model/VQBitmap.h"
#include "model/VQGroupShape.h"
#include "platform/BitmapTable.h"
#include "model/VQCubicShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "model/VQEllipse.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "platform/Language.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct RecordCase {
    const char* name;
    std::function<Bytes()> records;   // the layer's records, framed, with their blocks
    std::uint32_t count;
    std::function<void(const CLayer&)> check;
};

constexpr unsigned kCustomDatum = 0x0040;
constexpr unsigned kCentreDatum = 0x0020;

Bytes LineRecords()
{
    // Width 3, position 1 (+1), dash style 2, start mark 1, end mark 2,
    // palette number 5, opacity 200; datum at the centre.
    ByteWriter r;
    r.bytes(Head(2, 0x8001, ColorPen(3, 5, 200, 0x0221), 6 * kOne, 6 * kOne, kCentreDatum | 0x0008));
    r.be16(45).fpt(0x81, 2 * kOne, 4 * kOne).fpt(0x81, 10 * kOne, 8 * kOne);
    return Framed(r.b);
}

void CheckLine(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const auto* line = dynamic_cast<const CVQLineShape*>(layer.m_shapes[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_ends[0], (LongPoint{2 * kOne, 4 * kOne}));
    EXPECT_EQ(line->m_ends[1], (LongPoint{10 * kOne, 8 * kOne}));
    EXPECT_EQ(line->m_angleLock, 45);
    EXPECT_TRUE(line->m_locked);
    const PenModel& pen = line->GetPenModel();
    EXPECT_EQ(pen.m_kind, kPaintColor);
    EXPECT_EQ(pen.m_value, 0x01000004);
    EXPECT_EQ(pen.m_widthCode, 3);
    EXPECT_EQ(pen.DashStyle(), 2);
    EXPECT_EQ(pen.StartMark(), 1);
    EXPECT_EQ(pen.EndMark(), 2);
    EXPECT_EQ(pen.m_opacity, 200);
    EXPECT_EQ(line->m_datumCode, CVQShape::kDatumCenter);
}

Bytes PolygonRecords()
{
    // A closed polygon of three vertices, filled with palette number 3 at
    // opacity 128, a round pen (head flag 0x0400), a custom datum.
    ByteWriter r;
    r.bytes(Head(2, 4, ColorPen(1, 2), 7 * kOne, -3 * kOne, kCustomDatum | 0x0400));
    r.be16(1).be16(3).be16(128);
    r.u8(1).u8(0).be16(3);
    r.fpt(0x81, 0, 0).fpt(0x81, 20 * kOne, 0).fpt(0x81, 10 * kOne, 15 * kOne);
    return Framed(r.b);
}

void CheckPolygon(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const auto* polygon = dynamic_cast<const CVQPolygonShape*>(layer.m_shapes[0]);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->GetKind(), CVQPolygonShape::kPolygon);
    EXPECT_TRUE(polygon->IsClosed());
    ASSERT_EQ(polygon->Points().size(), 3u);
    EXPECT_EQ(polygon->Points()[2], (LongPoint{10 * kOne, 15 * kOne}));
    EXPECT_EQ(polygon->GetFillModel().m_kind, kPaintColor);
    EXPECT_EQ(polygon->GetFillModel().m_value, 0x01000002);
    EXPECT_EQ(polygon->GetFillModel().m_opacity, 128);
    EXPECT_TRUE(polygon->GetPenModel().IsRoundPen());
    EXPECT_EQ(polygon->m_datumCode, CVQShape::kDatumCustom);
    EXPECT_EQ(polygon->GetDatum(), (LongPoint{7 * kOne, -3 * kOne}));
}

Bytes RectangleRecords()
{
    // Kind 10: a corner-drawn rectangle, rotated 30 degrees, no fill.
    ByteWriter r;
    r.bytes(Head(2, 10, ColorPen(2, 1), kOne, kOne, kCustomDatum, 30 * kOne));
    r.be16(0).be16(0).be16(255);
    r.fpt(0x81, 0, 0).fpt(0x81, 8 * kOne, 0).fpt(0x81, 8 * kOne, 4 * kOne).fpt(0x81, 0, 4 * kOne);
    return Framed(r.b);
}

void CheckRectangle(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const auto* rect = dynamic_cast<const CVQRectangle*>(layer.m_shapes[0]);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetRuntimeClass(), RUNTIME_CLASS(CVQRectangle));
    EXPECT_EQ(rect->m_kind, CVQRectangle::kCornerDrawn);
    EXPECT_EQ(rect->m_rotation, 30 * kOne);
    EXPECT_EQ(rect->GetShapePoint(2), (LongPoint{8 * kOne, 4 * kOne}));
    EXPECT_EQ(rect->GetFillModel().m_kind, kPaintNone);
}

// Rounded rectangles with each corner byte: 3, 2 and 1 are corner modes
// 0, 1 and 2; the oval size is twice the corner radii, vertical half first.
Bytes RoundedRectangleRecords(unsigned cornerByte)
{
    ByteWriter r;
    r.bytes(Head(2, 11, ColorPen(1, 2), kOne, kOne, kCustomDatum));
    r.be16(0).be16(0).be16(255);
    r.fpt(0x81, 0, 0).fpt(0x81, 20 * kOne, 0).fpt(0x81, 20 * kOne, 10 * kOne).fpt(0x81, 0, 10 * kOne);
    r.u8(cornerByte).u8(0).be16(0).point(4 * kOne, 6 * kOne);
    return Framed(r.b);
}

void CheckRoundedRectangle(const CLayer& layer, int cornerMode)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const auto* rect = dynamic_cast<const CVQRndRectangle*>(layer.m_shapes[0]);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->m_cornerMode, cornerMode);
    EXPECT_EQ(rect->m_radii, (LongPoint{2 * kOne, 3 * kOne}));
    EXPECT_EQ(rect->GetShapePoint(2), (LongPoint{20 * kOne, 10 * kOne}));
}

Bytes EllipseRecords()
{
    // Centre (10, 20), radii 6 and 3, centre-drawn (byte 48 is 0).
    ByteWriter r;
    r.bytes(Head(2, 24, ColorPen(1, 2), 10 * kOne, 20 * kOne, kCustomDatum));
    r.be16(1).be16(7).be16(255);
    r.u8(0).u8(0).u8(0).u8(0x81).point(10 * kOne, 20 * kOne).be32(6 * kOne).be32(3 * kOne);
    return Framed(r.b);
}

void CheckEllipse(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const auto* ellipse = dynamic_cast<const CVQEllipse*>(layer.m_shapes[0]);
    ASSERT_NE(ellipse, nullptr);
    EXPECT_EQ(ellipse->m_kind, CVQRectangle::kCentreDrawn);
    EXPECT_EQ(ellipse->GetShapePoint(0), (LongPoint{4 * kOne, 17 * kOne}));
    EXPECT_EQ(ellipse->GetShapePoint(2), (LongPoint{16 * kOne, 23 * kOne}));
}

// A rectangle (identifier 2) that carries an area label (4, and 5 for its
// text record); the label's value holds "Ø" and "é", stored as the Mac
// codes 0xAF and 0x8E.
Bytes OwnerRecord()
{
    ByteWriter r;
    r.bytes(Head(2, 10, ColorPen(1, 2), 0, 0, kCustomDatum, 0, 1));
    r.be16(0).be16(0).be16(255);
    r.fpt(0x81, 0, 0).fpt(0x81, 8 * kOne, 0).fpt(0x81, 8 * kOne, 4 * kOne).fpt(0x81, 0, 4 * kOne);
    ByteWriter block;
    block.be16(0).be32(0).be16(1).be32(6).be32(6).be32(6).be16(0).be16(2).be16(0).be32(0);
    block.be16(102).be32(4);
    ByteWriter out;
    out.bytes(Framed(r.b)).be16(unsigned(block.b.size())).bytes(block.b);
    return out.b;
}

Bytes AreaLabelRecords(unsigned textSize = 12)
{
    ByteWriter first;
    first.bytes(Head(4, 0x805E, ColorPen(1, 2), 4 * kOne, 2 * kOne, kCustomDatum));
    first.be16(1).zeros(12).be32(2).be32(5);
    ByteWriter text;
    text.bytes(Head(5, 99, ColorPen(1, 2), 4 * kOne, 2 * kOne, kCustomDatum));
    text.be16(0).be16(0).be16(255);
    text.be16(7).be16(1).be16(textSize);
    text.fpt(0x81, 4 * kOne, 2 * kOne).fpt(0x81, 0, 0).be32(4);
    text.pascal(std::string("\xAF 32 m\x8E"), 24);
    ByteWriter out;
    out.bytes(Framed(first.b)).bytes(Framed(text.b));
    return out.b;
}

void CheckAreaLabel(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 2);
    const CVQShape* owner = nullptr;
    const CVQArea* label = nullptr;
    for (int i = 0; i < 2; ++i) {
        if (auto* area = dynamic_cast<const CVQArea*>(layer.m_shapes[i]))
            label = area;
        else
            owner = layer.m_shapes[i];
    }
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(owner->GetAttachedLabel(), label);
    EXPECT_EQ(label->m_pOwner, owner);
    EXPECT_EQ(label->m_value, CString("\xD8 32 m\xE9"));
    EXPECT_EQ(label->m_font.lfHeight, -16);
}

// A head whose record belongs to the group or outline of that identifier.
Bytes InGroup(Bytes head, std::uint32_t enclosing)
{
    for (int i = 0; i < 4; ++i)
        head[6 + std::size_t(i)] = std::uint8_t(enclosing >> (24 - 8 * i));
    return head;
}

// A group (identifier 2) of two lines, written from its last member to its
// first, then its own record listing them. The group's own pen (palette
// entry 0) is not the one its members share (entry 1): it comes back.
Bytes GroupRecords()
{
    const Bytes pen = ColorPen(1, 2);
    ByteWriter first;
    first.bytes(InGroup(Head(4, 0x8001, pen, kOne, kOne, kCustomDatum), 2));
    first.be16(0).fpt(0x81, 0, 0).fpt(0x81, 4 * kOne, 0);
    ByteWriter second;
    second.bytes(InGroup(Head(6, 0x8001, pen, 2 * kOne, 2 * kOne, kCustomDatum), 2));
    second.be16(0).fpt(0x81, 0, 3 * kOne).fpt(0x81, 4 * kOne, 5 * kOne);
    ByteWriter group;
    group.bytes(Head(2, 0x8033, ColorPen(1, 1), 3 * kOne, kOne, kCustomDatum)).be16(2).be32(4).be32(6);
    ByteWriter out;
    out.bytes(Framed(first.b)).bytes(Framed(second.b)).bytes(Framed(group.b));
    return out.b;
}

void CheckGroup(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const auto* group = dynamic_cast<const CVQGroupShape*>(layer.m_shapes[0]);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetMembers().size(), 2u);
    // The last record is the frontmost member, at the head.
    const auto* front = dynamic_cast<const CVQLineShape*>(group->GetMembers()[0]);
    const auto* back = dynamic_cast<const CVQLineShape*>(group->GetMembers()[1]);
    ASSERT_TRUE(front && back);
    EXPECT_EQ(front->m_ends[1], (LongPoint{4 * kOne, 5 * kOne}));
    EXPECT_EQ(back->m_ends[1], (LongPoint{4 * kOne, 0}));
    EXPECT_LE(group->GetExtents().top, 0);
    EXPECT_GE(group->GetExtents().bottom, 5 * kOne);
    // Asking for the pen the members share leaves the group's own.
    EXPECT_EQ(group->GetPenModel().m_value, 0x01000001);
    EXPECT_EQ(group->m_pen.m_value, 0x01000000);
}

// A dimension line (identifier 2) whose text stands above it, then the
// text's record naming it.
Bytes DimensionLineRecords()
{
    ByteWriter line;
    line.bytes(Head(2, 0x805A, ColorPen(1, 2), kOne, kOne, kCustomDatum));
    line.be16(30).fpt(0x81, 0, 0).fpt(0x81, 10 * kOne, 0);
    // Always 0x02; a shown label 0x01; the text above the line 0x18.
    line.be16(0x1B).zeros(12).be32(4);
    ByteWriter text;
    text.bytes(Head(4, 99, ColorPen(1, 2), kOne, kOne, kCustomDatum));
    text.be16(0).be16(0).be16(255);
    text.be16(3).be16(1).be16(12);
    text.fpt(0x81, 5 * kOne, kOne).fpt(0x81, 0, 0).be32(2);
    text.pascal(std::string("10 \xAF"), 24);
    ByteWriter out;
    out.bytes(Framed(line.b)).bytes(Framed(text.b));
    return out.b;
}

void CheckDimensionLine(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 2);
    const CVQDimLine* line = nullptr;
    for (int i = 0; i < 2; ++i) {
        if (!line)
            line = dynamic_cast<const CVQDimLine*>(layer.m_shapes[i]);
    }
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_ends[1], (LongPoint{10 * kOne, 0}));
    EXPECT_EQ(line->m_angleLock, 30);
    EXPECT_EQ(line->m_textStyle, CVQDimLine::kAbove);
    const CVQDimStr* text = line->GetAttachedLabel();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_pOwner, line);
    EXPECT_TRUE(text->m_attached);
    EXPECT_EQ(text->m_value, CString("10 \xD8"));
}

// An aligned linear dimension at 45 degrees: end marks 3 and 9 in the
// pen's end-mark byte, round-off 3 in the head's bits 8 to 11, the text's
// fill, font and size, the format and standard, the value "20" and
// thirteen stored points.
Bytes LinearDimensionRecords()
{
    ByteWriter r;
    r.bytes(Head(2, 0x8053, ColorPen(1, 2, 255, 0x93), kOne, kOne, kCustomDatum | 0x0300, 45 * kOne));
    r.be16(0).be16(0).be16(255);
    r.be16(2).be16(1).be16(12).zeros(12);
    // Format: linear; not centred, not framed, witness lines, no label,
    // arrows inside; horizontal text, no leader, no symbol, no tolerance.
    r.be16(0).u8(0).u8(0).u8(1).u8(0).u8(1).u8(0).be16(0).be16(0).be16(0).be16(0).be32(0).be32(0).be32(0);
    // Standard: English; five lengths; tolerance scales; centre lengths.
    r.be16(0).be32(0x2000).be32(0x1000).be32(0x1000).be32(0x2000).be32(0x4000).be32(100).be32(100);
    r.be32(0x2000).be32(0x1000).be32(0x1000);
    r.zeros(64);
    r.pascal("20", 24).pascal("", 12).pascal("", 12);
    const std::int32_t points[13][2] = {{0, 0}, {14, 14}, {3, 11}, {0, 1}, {0, 13}, {14, 15}, {14, 27},
                                        {1, 12}, {15, 26}, {15, 26}, {15, 26}, {15, 26}, {15, 26}};
    for (const auto& p : points)
        r.fpt(0x81, p[0] * kOne, p[1] * kOne);
    return Framed(r.b);
}

void CheckLinearDimension(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const auto* dim = dynamic_cast<const CVQLineDim*>(layer.m_shapes[0]);
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->m_kind, CVQLineDim::kParallel);
    EXPECT_EQ(dim->m_angle, 45 * kOne);
    EXPECT_EQ(dim->m_startMark, 3);
    EXPECT_EQ(dim->m_endMark, 9);
    EXPECT_EQ(dim->GetPenModel().m_endMarks, 0);
    EXPECT_EQ(dim->m_format.m_roundOff, 3);
    EXPECT_TRUE(dim->m_format.m_witnessLines);
    EXPECT_TRUE(dim->m_format.m_arrowsInside);
    EXPECT_DOUBLE_EQ(dim->m_standard.m_leaderLength, 0.125);
    EXPECT_EQ(dim->GetShapePoint(1), (LongPoint{14 * kOne, 14 * kOne}));
    EXPECT_EQ(dim->GetShapePoint(8), (LongPoint{0, kOne}));
    EXPECT_EQ(dim->GetShapePoint(6), (LongPoint{15 * kOne, 26 * kOne}));
    ASSERT_NE(dim->GetDimStr(), nullptr);
    EXPECT_EQ(dim->GetDimStr()->m_value, CString("20"));
    EXPECT_EQ(dim->GetDimStr()->m_font.lfHeight, -16);
}

// A line whose pen names palette entry 300: numbers are written whole,
// not wrapped at 256.
Bytes FarPaletteRecords()
{
    ByteWriter r;
    r.bytes(Head(2, 0x8001, ColorPen(1, 301), kOne, kOne, kCustomDatum));
    r.be16(0).fpt(0x81, 0, 0).fpt(0x81, 2 * kOne, 2 * kOne);
    return Framed(r.b);
}

void CheckFarPalette(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    EXPECT_EQ(layer.m_shapes[0]->GetPenModel().m_value, 0x01000000 + 300);
}

Bytes InfoRecords()
{
    // A line whose information fields hold "Ø1", "", "é", "", "x": the
    // head announces the block, which follows the record.
    ByteWriter r;
    r.bytes(Head(2, 0x8001, ColorPen(1, 2), kOne, kOne, kCustomDatum, 0, 0, 1));
    r.be16(0).fpt(0x81, 0, 0).fpt(0x81, 2 * kOne, 2 * kOne);
    ByteWriter info;
    info.be16(1).be16(1);
    info.u8(2).u8(0xAF).u8('1').u8(0);
    info.u8(0).u8(0);
    info.u8(1).u8(0x8E).u8(0);
    info.u8(0).u8(0);
    info.u8(1).u8('x').u8(0);
    ByteWriter out;
    out.bytes(Framed(r.b)).be16(unsigned(info.b.size())).bytes(info.b);
    return out.b;
}

void CheckInfo(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const CVQShape::InfoArray& info = layer.m_shapes[0]->GetInfoArray();
    EXPECT_EQ(info[0], CString("\xD8" "1"));
    EXPECT_EQ(info[1], CString());
    EXPECT_EQ(info[2], CString("\xE9"));
    EXPECT_EQ(info[4], CString("x"));
}

// A head whose record names its container.
Bytes HeadIn(std::uint32_t enclosing, std::uint32_t id, unsigned kind, const Bytes& pen, std::int32_t datumX,
             std::int32_t datumY, unsigned flags)
{
    Bytes head = Head(id, kind, pen, datumX, datumY, flags);
    for (int k = 0; k < 4; ++k)
        head[6 + std::size_t(k)] = std::uint8_t(enclosing >> (24 - 8 * k));
    return head;
}

LongPoint Pt(int x, int y)
{
    return LongPoint{x * kOne, y * kOne};
}

ByteWriter& Fpt(ByteWriter& w, unsigned flag, const LongPoint& p)
{
    return w.fpt(flag, p.x, p.y);
}

// A cubic spline through three points, open: b = 2 segments, 3 b + 1
// points: the first vertex twice (no control leaving it), the control
// entering the middle vertex, the vertex, the control leaving it, the last
// vertex twice (no control entering it).
const LongPoint kSpline[] = {Pt(0, 0), Pt(10, 10), Pt(20, 0)};

Bytes CubicRecords()
{
    const SmoothControlPoints middle = SmoothVertexControlPoints(kSpline[0], kSpline[1], kSpline[2]);
    ByteWriter r;
    r.bytes(Head(2, 31, ColorPen(2, 3), 0, 0, 0));
    r.be16(1).be16(4).be16(90).u8(0).u8(0).be16(2);
    Fpt(r, 0x81, kSpline[0]);
    Fpt(r, 0x81, kSpline[0]);
    Fpt(r, 0x81, middle.towardPrevious);
    Fpt(r, 0x81, kSpline[1]);
    Fpt(r, 0x81, middle.towardNext);
    Fpt(r, 0x81, kSpline[2]);
    Fpt(r, 0x81, kSpline[2]);
    return Framed(r.b);
}

void CheckCubic(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const auto* spline = dynamic_cast<const CVQCubicShape*>(layer.m_shapes[0]);
    ASSERT_NE(spline, nullptr);
    EXPECT_FALSE(spline->IsClosed());
    ASSERT_EQ(spline->Points().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(spline->Points()[i], kSpline[i]) << i;
    EXPECT_EQ(spline->GetFillModel().m_value, 0x01000003);
    EXPECT_EQ(spline->GetFillModel().m_opacity, 90);
    EXPECT_EQ(spline->m_datumCode, 0);
}

// A closed spline of three vertices: b = 3, the first vertex again at the
// end after its entering control; the controls wrap round.
Bytes ClosedCubicRecords()
{
    const auto controls = [](std::size_t i) {
        return SmoothVertexControlPoints(kSpline[(i + 2) % 3], kSpline[i % 3], kSpline[(i + 1) % 3]);
    };
    ByteWriter r;
    r.bytes(Head(2, 31, ColorPen(2, 3), 0, 0, 0));
    r.be16(0).be16(0).be16(255).u8(1).u8(0).be16(3);
    Fpt(r, 0x81, kSpline[0]);
    for (std::size_t i = 0; i < 3; ++i) {
        Fpt(r, 0x81, controls(i).towardNext);
        Fpt(r, 0x81, controls(i + 1).towardPrevious);
        Fpt(r, 0x81, kSpline[(i + 1) % 3]);
    }
    return Framed(r.b);
}

void CheckClosedCubic(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const auto* spline = dynamic_cast<const CVQCubicShape*>(layer.m_shapes[0]);
    ASSERT_NE(spline, nullptr);
    EXPECT_TRUE(spline->IsClosed());
    ASSERT_EQ(spline->Points().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(spline->Points()[i], kSpline[i]) << i;
}

// A point of the parallel records as their steps leave it: each step
// reverses ten bytes starting two bytes before the point's own, so the
// file holds the low half of the vertical value, the horizontal value, the
// flag and its zero byte, and then the high half of the vertical value
// untouched (in memory order).
ByteWriter& ShiftedPoint(ByteWriter& w, unsigned flag, const LongPoint& p)
{
    const std::uint32_t y = std::uint32_t(p.y);
    w.be16(y & 0xFFFF).be32(std::uint32_t(p.x)).u8(flag).u8(0);
    return w.u8(y >> 16 & 0xFF).u8(y >> 24);
}

// The band of the parallel records, as the steps leave it from the band's
// opacity on: the low half of the width, the opacity, the high half.
ByteWriter& ShiftedWidth(ByteWriter& w, Fixed width, unsigned opacity)
{
    return w.be16(std::uint32_t(width) & 0xFFFF).be16(opacity).be16(std::uint32_t(width) >> 16);
}

ParallelAttr Band(std::int16_t alignment, std::int16_t caps, std::int16_t joints, Fixed width)
{
    ParallelAttr attr(kPaintColor);
    attr.m_alignment = alignment;
    attr.m_endCaps = caps;
    attr.m_lineJoints = joints;
    attr.m_width = width;
    attr.m_fill.m_kind = kPaintColor;
    attr.m_fill.m_value = 0x01000005;
    attr.m_fill.m_opacity = 77;
    return attr;
}

// A parallel line from (2, 3) to (30, -7), aligned left (flags 3 - 2),
// capped at its end (bit 1 in bits 2-3), 2.5 wide.
const ParallelAttr kLineBand = Band(ParallelAttr::kAlignLeft, ParallelAttr::kCapEnd, 0, 0x28000);

Bytes ParallelLineRecords()
{
    const LongPoint e0 = Pt(2, 3), e1 = Pt(30, -7);
    const BandSides sides = BandSidesOf(e0, e1, kLineBand);
    ByteWriter r;
    r.bytes(Head(2, 0x8064, ColorPen(1, 2), e0.x, e0.y, 0));
    r.be16(1).be16(6);
    ShiftedWidth(r, kLineBand.m_width, 77);
    r.be16(1 | 2 << 2);
    r.be16(0);
    ShiftedPoint(r, 0x81, e0);
    ShiftedPoint(r, 0x90, sides.a0);
    ShiftedPoint(r, 0x90, sides.b0);
    ShiftedPoint(r, 0x81, e1);
    ShiftedPoint(r, 0x90, sides.a1);
    ShiftedPoint(r, 0x90, sides.b1);
    return Framed(r.b);
}

void CheckParallelLine(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const auto* line = dynamic_cast<const CVQParallelLine*>(layer.m_shapes[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_ends[0], Pt(2, 3));
    EXPECT_EQ(line->m_ends[1], Pt(30, -7));
    EXPECT_EQ(line->m_parallel, kLineBand);
}

// A closed parallel polygon of three vertices, centred, line joints on,
// 1.25 wide; its own fill palette number 3.
const LongPoint kBandPath[] = {Pt(0, 0), Pt(40, 0), Pt(20, 25)};
const ParallelAttr kPolygonBand = Band(ParallelAttr::kAlignCentred, 0, 1, 0x14000);

Bytes ParallelPolygonRecords()
{
    CVQParallelPolygon shape(3, true, kPolygonBand);
    for (int i = 0; i < 3; ++i)
        shape.SetShapePoint(i, kBandPath[i]);
    std::vector<LongPoint> a, b;
    shape.ComputeSides(a, b);
    ByteWriter r;
    r.bytes(Head(2, 101, ColorPen(1, 2), 0, 0, 0));
    r.be16(1).be16(3).be16(255);
    r.be16(1).be16(6);
    ShiftedWidth(r, kPolygonBand.m_width, 77);
    // The band's flags (3 - 1, joints in bit 6) stay in memory order, as
    // do the closed byte's word (swapped) and the count.
    r.u8(2 | 1 << 6).u8(0);
    r.u8(0).u8(1);
    r.u8(3).u8(0);
    for (const LongPoint& p : kBandPath)
        ShiftedPoint(r, 0x81, p);
    for (const LongPoint& p : a)
        ShiftedPoint(r, 0x90, p);
    for (const LongPoint& p : b)
        ShiftedPoint(r, 0x90, p);
    // The last point's high half ends the record.
    return Framed(r.b);
}

void CheckParallelPolygon(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const auto* polygon = dynamic_cast<const CVQParallelPolygon*>(layer.m_shapes[0]);
    ASSERT_NE(polygon, nullptr);
    EXPECT_TRUE(polygon->IsClosed());
    ASSERT_EQ(polygon->Points().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(polygon->Points()[i], kBandPath[i]) << i;
    EXPECT_EQ(polygon->m_parallel, kPolygonBand);
    EXPECT_EQ(polygon->GetFillModel().m_value, 0x01000002);
}

// A closed compound outline (identifier 2) of a line, a Bézier curve and a
// line back to the start; its parts follow it, each naming it in its head
// with the part flag 0x0100, with its pen and no fill of their own.
Bytes CompoundOutlineRecords()
{
    const Bytes pen = ColorPen(2, 4);
    ByteWriter outline;
    outline.bytes(Head(2, 53, pen, 0, 0, 0x0040));
    outline.be16(1).be16(3).be16(255).point(0, 0).u8(1).u8(0).be16(3).be16(0).be16(3);
    outline.be32(4).be32(6).be32(8);
    ByteWriter line1;
    line1.bytes(HeadIn(2, 4, 0x8001, pen, 0, 0, 0x0100)).be16(0);
    Fpt(line1, 0x81, Pt(0, 0));
    Fpt(line1, 0x81, Pt(10, 0));
    ByteWriter curve;
    curve.bytes(HeadIn(2, 6, 30, pen, 10 * kOne, 0, 0x0100));
    curve.be16(0).be16(0).be16(255).u8(0).u8(0).be16(1);
    for (const LongPoint& p : {Pt(10, 0), Pt(14, 4), Pt(10, 10), Pt(4, 8)})
        Fpt(curve, 0x81, p);
    ByteWriter line2;
    line2.bytes(HeadIn(2, 8, 0x8001, pen, 4 * kOne, 8 * kOne, 0x0100)).be16(0);
    Fpt(line2, 0x81, Pt(4, 8));
    Fpt(line2, 0x81, Pt(0, 0));
    ByteWriter out;
    out.bytes(Framed(outline.b)).bytes(Framed(line1.b)).bytes(Framed(curve.b)).bytes(Framed(line2.b));
    return out.b;
}

void CheckCompoundOutline(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const auto* outline = dynamic_cast<const CVQMetaPolyShape*>(layer.m_shapes[0]);
    ASSERT_NE(outline, nullptr);
    ASSERT_EQ(outline->Edges().size(), 3u);
    EXPECT_TRUE(outline->Edges()[0]->IsEqual(CEdge(Pt(0, 0), Pt(10, 0))));
    EXPECT_TRUE(outline->Edges()[1]->IsEqual(CBezierEdge(Pt(10, 0), Pt(14, 4), Pt(10, 10), Pt(4, 8))));
    EXPECT_TRUE(outline->Edges()[2]->IsEqual(CEdge(Pt(4, 8), Pt(0, 0))));
    EXPECT_TRUE(outline->IsClosed());
    EXPECT_EQ(outline->GetFillModel().m_value, 0x01000002);
    EXPECT_EQ(outline->GetPenModel().m_value, 0x01000003);
    EXPECT_GE(outline->GetExtents().right, 10 * kOne);
    EXPECT_EQ(outline->GetExtents().left, 0);
}

class NativeRecordsTest : public ::testing::TestWithParam<RecordCase> {
protected:
    void SetUp() override { SetInterfaceLanguage(UiLanguage::English); }
};

TEST_P(NativeRecordsTest, ReadsTheRecordAndWritesTheSameBytes)
{
    const RecordCase& c = GetParam();
    const Bytes records = c.records();
    const Bytes file = BuildDrawing({LayerBlock{records, c.count}});
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, file, problem)) << int(problem.m_cause);
    ASSERT_EQ(doc.GetLayerCount(), 1);
    c.check(*doc.GetLayer(0));

    const Bytes written = WriteToBytes(doc);
    const std::vector<LayerEntry> layers = Layers(written);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].count, c.count);
    EXPECT_EQ(LayerRecords(written, 0), records);
}

const RecordCase kRecordCases[] = {
    {"Line", &LineRecords, 1, &CheckLine},
    {"Polygon", &PolygonRecords, 1, &CheckPolygon},
    {"Rectangle", &RectangleRecords, 1, &CheckRectangle},
    {"Ellipse", &EllipseRecords, 1, &CheckEllipse},
    {"RoundedRectangleMode0", [] { return RoundedRectangleRecords(3); }, 1,
     [](const CLayer& l) { CheckRoundedRectangle(l, 0); }},
    {"RoundedRectangleMode1", [] { return RoundedRectangleRecords(2); }, 1,
     [](const CLayer& l) { CheckRoundedRectangle(l, 1); }},
    {"RoundedRectangleMode2", [] { return RoundedRectangleRecords(1); }, 1,
     [](const CLayer& l) { CheckRoundedRectangle(l, 2); }},
    {"InformationFields", &InfoRecords, 1, &CheckInfo},
    {"CubicSpline", &CubicRecords, 1, &CheckCubic},
    {"ClosedCubicSpline", &ClosedCubicRecords, 1, &CheckClosedCubic},
    {"ParallelLine", &ParallelLineRecords, 1, &CheckParallelLine},
    {"ParallelPolygon", &ParallelPolygonRecords, 1, &CheckParallelPolygon},
    {"CompoundOutline", &CompoundOutlineRecords, 4, &CheckCompoundOutline},
    {"Group", &GroupRecords, 3, &CheckGroup},
    {"DimensionLine", &DimensionLineRecords, 2, &CheckDimensionLine},
    {"LinearDimension", &LinearDimensionRecords, 1, &CheckLinearDimension},
    // The owner lies behind its label: its record comes first.
    {"AreaLabelInFront", [] {
         Bytes b = OwnerRecord();
         const Bytes label = AreaLabelRecords();
         b.insert(b.end(), label.begin(), label.end());
         return b;
     },
     3, &CheckAreaLabel},
};

INSTANTIATE_TEST_SUITE_P(Kinds, NativeRecordsTest, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A palette number past 256 names its entry whole, read and written, in a
// drawing whose palette holds that entry.
TEST(NativeRecordPaletteTest, ANumberPast256IsReadAndWrittenWhole)
{
    SetInterfaceLanguage(UiLanguage::English);
    const Bytes records = FarPaletteRecords();
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, BuildDrawing({LayerBlock{records, 1}}), problem)) << int(problem.m_cause);
    CheckFarPalette(*doc.GetLayer(0));
    std::vector<PALETTEENTRY> entries(320, PALETTEENTRY{10, 20, 30, 0});
    doc.Tables().m_palette.GetPaletteEntries(0, UINT(doc.Tables().m_palette.GetEntryCount()), entries.data());
    doc.SetPaletteEntries(entries.data(), int(entries.size()));
    const Bytes written = WriteToBytes(doc);
    EXPECT_EQ(LayerRecords(written, 0), records);
}

// A label whose records come before its owner's (it lies behind the
// object it measures) finds its owner once the layer is read.
TEST(NativeRecordOrderTest, AreaLabelBehindItsOwnerIsRestored)
{
    SetInterfaceLanguage(UiLanguage::English);
    Bytes records = AreaLabelRecords();
    const Bytes owner = OwnerRecord();
    records.insert(records.end(), owner.begin(), owner.end());
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, BuildDrawing({LayerBlock{records, 3}}), problem));
    CheckAreaLabel(*doc.GetLayer(0));
}

// A placed bitmap's record names an entry of the bitmap list, which gives
// where its block lies; here a one-bit QuickDraw BitMap whose bounds do
// not start at 0, so that the source rectangle is moved by them. Written
// again, the bitmap gets a block of its own and the same record.
TEST(NativeRecordOrderTest, PlacedBitmapComesFromItsBlock)
{
    SetInterfaceLanguage(UiLanguage::English);
    ByteWriter r;
    r.bytes(Head(2, 48, ColorPen(1, 2), kOne, kOne, kCustomDatum));
    r.be16(1).be16(1).be16(255);
    r.fpt(0, 0, 0).fpt(0, 6 * kOne, 0).fpt(0, 6 * kOne, 4 * kOne).fpt(0, 0, 4 * kOne);
    // Source top, left, bottom, right in the bounds' terms; bitmap 0.
    r.be16(1).be16(3).be16(3).be16(9).be16(0);
    ByteWriter block;
    // Length, base address, row bytes 2, bounds (1, 2) to (3, 10): 8 x 2.
    block.be32(14 + 4).be32(4).be16(2).be16(1).be16(2).be16(3).be16(10);
    block.u8(0xF0).u8(0x00).u8(0x0F).u8(0x00);
    ByteWriter list;
    list.be16(0).be32(0).be16(1).be32(12).be32(12).be32(12).be16(0).be16(0).be16(0).be32(0);
    list.be32(0).be32(std::uint32_t(block.b.size())).be16(1).u8(0).u8(0);
    constexpr std::uint32_t kBlockType = Code("blck");
    Bytes file = BuildDrawing({LayerBlock{Framed(r.b), 1}},
                              {{Code("BITL"), 0, list.b}, {kBlockType, 128, block.b}});
    const auto resources = Resources(file);
    const ResourceEntry* where = FindResource(resources, kBlockType, 128);
    const ResourceEntry* bitl = FindResource(resources, Code("BITL"), 0);
    ASSERT_TRUE(where && bitl);
    for (int i = 0; i < 4; ++i)
        file[bitl->dataOffset + 30 + std::size_t(i)] = std::uint8_t(where->dataOffset >> (24 - 8 * i));

    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, file, problem)) << int(problem.m_cause);
    const CLayer& layer = *doc.GetLayer(0);
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const auto* bitmap = dynamic_cast<const CVQBitmap*>(layer.m_shapes[0]);
    ASSERT_NE(bitmap, nullptr);
    LongRect placed;
    placed.SetFromPoints(LongPoint{0, 0}, LongPoint{6 * kOne, 4 * kOne});
    EXPECT_EQ(bitmap->m_destination, placed);
    EXPECT_EQ(bitmap->m_source.left, 1);
    EXPECT_EQ(bitmap->m_source.top, 0);
    EXPECT_EQ(bitmap->m_source.right, 7);
    EXPECT_EQ(bitmap->m_source.bottom, 2);
    const Dib* picture = BitmapTable::Find(bitmap->GetImage());
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->Width(), 8);
    ASSERT_EQ(picture->Height(), 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool black = y == 0 ? x < 4 : x >= 4;
            EXPECT_EQ(picture->ScanLine(y)[4 * x], black ? 0 : 0xFF) << x << " " << y;
        }
    }

    const Bytes written = WriteToBytes(doc);
    Bytes expected = Framed(r.b);
    // Written with its block's bounds at 0: the source as the picture has it.
    const std::size_t source = 2 + 88;
    const std::uint8_t at0[] = {0, 0, 0, 1, 0, 2, 0, 7};
    std::copy(std::begin(at0), std::end(at0), expected.begin() + std::ptrdiff_t(source));
    EXPECT_EQ(LayerRecords(written, 0), expected);
    // The number past the list refuses the file.
    Bytes wrong = file;
    const std::size_t numberAt = Layers(file).at(0).offset + 4 + 2 + 96;
    wrong[numberAt + 1] = 1;
    EXPECT_FALSE(ReadBytes(doc, wrong, problem));
}

// Whatever size a file gives a text, the drawing read from it is saved,
// read and saved again to the same bytes: a size read as a height beyond
// the 16-bit field is written as the largest size, not wrapped round into
// another one. Sizes in the header's text style and in a label's record.
TEST(NativeRecordOrderTest, TextSizesOfAnyValueGiveTwoEqualSaves)
{
    SetInterfaceLanguage(UiLanguage::English);
    constexpr std::size_t kHeaderTextSize = 450;
    struct Case {
        unsigned headerSize;
        unsigned labelSize;
    };
    const Case cases[] = {{0x8000, 12}, {0xAAAB, 12}, {12, 0x8000}, {12, 0xFFFF}, {0x7FFF, 0x7FFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.headerSize << " " << c.labelSize);
        Bytes records = OwnerRecord();
        const Bytes label = AreaLabelRecords(c.labelSize);
        records.insert(records.end(), label.begin(), label.end());
        Bytes file = BuildDrawing({LayerBlock{records, 3}});
        file[kHeaderTextSize] = std::uint8_t(c.headerSize >> 8);
        file[kHeaderTextSize + 1] = std::uint8_t(c.headerSize);
        CSolvaneDoc doc;
        NewDrawing(doc);
        FileProblem problem;
        ASSERT_TRUE(ReadBytes(doc, file, problem));
        const Bytes first = WriteToBytes(doc);
        CSolvaneDoc again;
        NewDrawing(again);
        ASSERT_TRUE(ReadBytes(again, first, problem));
        const Bytes second = WriteToBytes(again);
        ASSERT_EQ(second.size(), first.size());
        for (std::size_t i = 0; i < first.size(); ++i)
            ASSERT_EQ(second[i], first[i]) << "first difference at " << i;
        // A size in range is kept as it is; one beyond it (a negative one,
        // read as 4/3 of it) is the largest size there is or 4/3 of it.
        const std::int16_t header = std::int16_t(BE16(first, kHeaderTextSize));
        EXPECT_GT(header, 0);
        if (c.headerSize <= 0x7FFF) {
            EXPECT_EQ(unsigned(header), c.headerSize);
        }
    }
}

// A dimension line's text whose record comes first (it lies behind its
// line) finds its line once the layer is read.
TEST(NativeRecordOrderTest, DimensionLineTextBehindItsLineIsRestored)
{
    SetInterfaceLanguage(UiLanguage::English);
    const Bytes both = DimensionLineRecords();
    // The line's framed record is the first 2 + 82 bytes.
    Bytes records(both.begin() + 84, both.end());
    records.insert(records.end(), both.begin(), both.begin() + 84);
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, BuildDrawing({LayerBlock{records, 2}}), problem));
    CheckDimensionLine(*doc.GetLayer(0));
}

// Records that make no object leave the file readable, and an area label
// whose owner is not in the layer is left out.
TEST(NativeRecordOrderTest, LabelWithoutOwnerIsLeftOut)
{
    SetInterfaceLanguage(UiLanguage::English);
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, BuildDrawing({LayerBlock{AreaLabelRecords(), 2}}), problem));
    EXPECT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 0);
}

// An area label whose owner is a group of no members goes with the group:
// the group is no object, so it owns no label (the label would be left in
// the layer naming a group that is gone), and the drawing reads without
// either.
TEST(NativeRecordOrderTest, LabelOfAnEmptyGroupGoesWithIt)
{
    SetInterfaceLanguage(UiLanguage::English);
    ByteWriter group;
    group.bytes(Head(2, 0x8033, ColorPen(1, 1), 3 * kOne, kOne, kCustomDatum)).be16(0);
    Bytes records = Framed(group.b);
    const Bytes label = AreaLabelRecords();
    records.insert(records.end(), label.begin(), label.end());
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, BuildDrawing({LayerBlock{records, 3}}), problem)) << int(problem.m_cause);
    EXPECT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 0);
}

// A closed spline of no segment has no point: it reads as no object, the
// records after it as before, and the drawing saves and reads again whole.
TEST(NativeRecordOrderTest, ClosedSplineOfNoSegmentIsNoObject)
{
    SetInterfaceLanguage(UiLanguage::English);
    ByteWriter r;
    r.bytes(Head(1, 31, ColorPen(2, 3), 0, 0, 0));
    r.be16(0).be16(0).be16(255).u8(1).u8(0).be16(0);
    Fpt(r, 0x81, Pt(5, 5));
    Bytes records = Framed(r.b);
    const Bytes open = CubicRecords();
    records.insert(records.end(), open.begin(), open.end());
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, BuildDrawing({LayerBlock{records, 2}}), problem)) << int(problem.m_cause);
    CheckCubic(*doc.GetLayer(0));

    CSolvaneDoc again;
    NewDrawing(again);
    ASSERT_TRUE(ReadBytes(again, WriteToBytes(doc), problem)) << int(problem.m_cause);
    CheckCubic(*again.GetLayer(0));
}

// A text's vertical alignment shares the head bits with the pen style:
// kinds whose head carries the pen style take it back, and no other
// record's bits leak into a pen.
TEST(NativeRecordOrderTest, PenStyleBitsComeBackFromTheHead)
{
    SetInterfaceLanguage(UiLanguage::English);
    struct Case {
        unsigned flags;
        BYTE style;
    } const cases[] = {{0, 0x00}, {0x0400, 0x40}, {0x0800, 0x80}, {0x0C00, 0xC0}};
    for (const Case& c : cases) {
        ByteWriter r;
        r.bytes(Head(2, 0x8001, ColorPen(1, 2, 255, 0), 0, 0, kCustomDatum | c.flags));
        r.be16(0).fpt(0x81, 0, 0).fpt(0x81, kOne, kOne);
        CSolvaneDoc doc;
        NewDrawing(doc);
        FileProblem problem;
        ASSERT_TRUE(ReadBytes(doc, BuildDrawing({LayerBlock{Framed(r.b), 1}}), problem));
        ASSERT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
        EXPECT_EQ(doc.GetLayer(0)->m_shapes[0]->GetPenModel().m_flags & 0xC0, c.style) << c.flags;
    }
}

// Parts that never join their outline stay objects of their own, as do
// parts naming no outline; an outline left without parts is no object.
TEST(NativeRecordOrderTest, OutlinePartsThatDoNotJoinStayObjects)
{
    SetInterfaceLanguage(UiLanguage::English);
    const Bytes pen = ColorPen(1, 2);
    const auto outline = [&](std::uint32_t id, unsigned parts) {
        ByteWriter r;
        r.bytes(Head(id, 53, pen, 0, 0, 0x0040));
        r.be16(0).be16(0).be16(255).point(0, 0).u8(0).u8(0).be16(parts).be16(0).be16(parts);
        for (unsigned i = 0; i < parts; ++i)
            r.be32(id + 2 + 2 * i);
        return Framed(r.b);
    };
    const auto part = [&](std::uint32_t enclosing, std::uint32_t id, LongPoint a, LongPoint b) {
        ByteWriter r;
        r.bytes(HeadIn(enclosing, id, 0x8001, pen, a.x, a.y, 0x0100)).be16(0);
        Fpt(r, 0x81, a);
        Fpt(r, 0x81, b);
        return Framed(r.b);
    };
    ByteWriter records;
    records.bytes(outline(2, 2)).bytes(part(2, 4, Pt(0, 0), Pt(10, 0))).bytes(part(2, 6, Pt(50, 50), Pt(60, 60)));
    records.bytes(outline(10, 0)).bytes(part(99, 12, Pt(1, 1), Pt(2, 2)));
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, BuildDrawing({LayerBlock{records.b, 5}}), problem));
    const CLayer& layer = *doc.GetLayer(0);
    ASSERT_EQ(layer.m_shapes.GetSize(), 3);
    // Front to back: the stray part, the part that did not join, the outline.
    const auto* joined = dynamic_cast<const CVQMetaPolyShape*>(layer.m_shapes[2]);
    ASSERT_NE(joined, nullptr);
    ASSERT_EQ(joined->Edges().size(), 1u);
    EXPECT_TRUE(joined->Edges()[0]->IsEqual(CEdge(Pt(0, 0), Pt(10, 0))));
    const auto* apart = dynamic_cast<const CVQLineShape*>(layer.m_shapes[1]);
    ASSERT_NE(apart, nullptr);
    EXPECT_EQ(apart->m_ends[0], Pt(50, 50));
    const auto* stray = dynamic_cast<const CVQLineShape*>(layer.m_shapes[0]);
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(stray->m_ends[0], Pt(1, 1));
}

// The records of the newer kinds cut short anywhere after their head, or
// with a count larger than what follows, are refused whole: the drawing is
// left as it was.
TEST(NativeRecordDamageTest, RecordsRunningPastTheirEndAreRefused)
{
    SetInterfaceLanguage(UiLanguage::English);
    struct Case {
        const char* name;
        Bytes (*records)();
        std::uint32_t count;
        std::size_t countAt;   // of the record's point or part count; 0 for none
        bool countInMemoryOrder;
    } const cases[] = {
        {"cubic spline", &CubicRecords, 1, 50, false},
        {"parallel line", &ParallelLineRecords, 1, 0, false},
        {"parallel polygon", &ParallelPolygonRecords, 1, 62, true},
        {"compound outline", &CompoundOutlineRecords, 4, 58, false},
        {"dimension line", &DimensionLineRecords, 2, 0, false},
        {"linear dimension", &LinearDimensionRecords, 1, 0, false},
    };
    const auto refused = [](const Bytes& records, std::uint32_t count) {
        CSolvaneDoc doc;
        NewDrawing(doc);
        doc.GetLayer(0)->m_shapes.Add(new CVQLineShape(LongPoint{}, LongPoint{kOne, kOne}, 0));
        FileProblem problem;
        const bool read = ReadBytes(doc, BuildDrawing({LayerBlock{records, count}}), problem);
        return !read && problem.m_cause == FileProblem::Cause::Damaged && doc.GetLayer(0)->m_shapes.GetSize() == 1;
    };
    for (const Case& c : cases) {
        const Bytes all = c.records();
        ASSERT_TRUE([&] {
            CSolvaneDoc doc;
            NewDrawing(doc);
            FileProblem problem;
            return ReadBytes(doc, BuildDrawing({LayerBlock{all, c.count}}), problem);
        }()) << c.name;
        const std::size_t length = BE16(all, 0);
        const Bytes rest(all.begin() + 2 + std::ptrdiff_t(length), all.end());
        for (std::size_t cut = 42; cut < length; ++cut) {
            Bytes records = Framed(Bytes(all.begin() + 2, all.begin() + 2 + std::ptrdiff_t(cut)));
            records.insert(records.end(), rest.begin(), rest.end());
            EXPECT_TRUE(refused(records, c.count)) << c.name << " cut to " << cut;
        }
        if (c.countAt == 0)
            continue;
        for (const unsigned more : {1u, 0xFFFFu}) {
            Bytes records = all;
            const std::size_t at = 2 + c.countAt;
            const unsigned count = c.countInMemoryOrder ? (records[at] | records[at + 1] << 8) : BE16(records, at);
            const unsigned raised = std::min(count + more, 0xFFFFu);
            records[at] = std::uint8_t(c.countInMemoryOrder ? raised : raised >> 8);
            records[at + 1] = std::uint8_t(c.countInMemoryOrder ? raised >> 8 : raised);
            EXPECT_TRUE(refused(records, c.count)) << c.name << " count " << raised;
        }
    }
}

// A record of a kind this version does not know is passed over without a
// word, as a drawing of a later version may hold one; a kind word outside
// the numbers any version gives its kinds is damage, and the drawing opens
// saying how many records it passed over.
TEST(NativeRecordOrderTest, DamagedKindWordsAreCountedUnknownKindsAreNot)
{
    SetInterfaceLanguage(UiLanguage::English);
    struct Case {
        const char* what;
        std::vector<unsigned> kinds;   // of the three records; 0x8001 is a line
        int objects;
        int damaged;   // 0: nothing said
    };
    const Case cases[] = {
        {"three lines", {0x8001, 0x8001, 0x8001}, 3, 0},
        {"a plain kind of a later version", {0x8001, 77, 0x8001}, 2, 0},
        {"a high kind of a later version", {0x8001, 0x80F0, 0x8001}, 2, 0},
        {"a flipped bit in the high byte", {0x8001, 0x8401, 0x8001}, 2, 1},
        {"the top bits flipped", {0xC001, 0x8001, 0x8001}, 2, 1},
        {"a kind word of zero", {0x8001, 0x8001, 0}, 2, 1},
        {"two damaged and a later kind", {0x9001, 0x0101, 200}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes records;
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            ByteWriter r;
            r.bytes(Head(std::uint32_t(2 + i), c.kinds[i], ColorPen(1, 2), 0, 0));
            r.be16(0).fpt(0x81, 0, 0).fpt(0x81, std::int32_t(i + 1) * kOne, 0);
            const Bytes framed = Framed(r.b);
            records.insert(records.end(), framed.begin(), framed.end());
        }
        CSolvaneDoc doc;
        NewDrawing(doc);
        FileProblem problem;
        ASSERT_TRUE(ReadBytes(doc, BuildDrawing({LayerBlock{records, 3}}), problem));
        EXPECT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), c.objects);
        if (c.damaged == 0) {
            EXPECT_EQ(problem.m_cause, FileProblem::Cause::Unknown);
            continue;
        }
        EXPECT_EQ(problem.m_cause, FileProblem::Cause::RecordsPassedOver);
        EXPECT_EQ(problem.m_kind, std::to_string(c.damaged));
        EXPECT_EQ(FileProblemText(FileAction::Open, QStringLiteral("/plans/plan.s55"), problem),
                  LoadQString(13063).arg(QStringLiteral("plan.s55"), QString::number(c.damaged)));
    }
}

} // namespace
