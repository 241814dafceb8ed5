// Each .vqd record kind against a sequence of bytes built by hand from its
// layout: written objects give these bytes, and these bytes read back as
// the objects. Damaged and foreign files are refused and leave the document
// as it was.

#include "VqdTestFile.h"

#include "document/Layer.h"
#include "formats/classic/S55File.h"
#include "model/VQArcShape.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "platform/Language.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string_view>

using namespace vqdtest;

namespace {

// Takes whole drawing units and scales them by kOne, so P(8, 6) is the same point as the 8 * kOne,
// 6 * kOne spelled out in the expected bytes.
LongPoint P(int x, int y)
{
    return LongPoint{x * kOne, y * kOne};
}

// Sets the interface language before each test, so that no result depends on a language set
// earlier in the same run.
class VqdRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { SetInterfaceLanguage(UiLanguage::English); }
};

// ---- writing

TEST_F(VqdRecordsTest, LineAndPolygonAreWrittenInTheirLayouts)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    // The 15 is the line's own number and comes out as the 16-bit word after the head. The datum
    // point (1, 2) goes into the head itself.
    auto* line = new CVQLineShape(P(0, 0), P(10, 4), 15);
    line->UpdateExtents();
    line->SetDatumPoint(P(1, 2));
    // Locked and with datum code 0, the polygon is expected with 0x0008 in its head, where the
    // unlocked line with a datum point of its own has 0x0040.
    auto* polygon = new CVQPolygonShape(CVQPolygonShape::kPolygon, 3, true);
    polygon->SetShapePoint(0, P(0, 0));
    polygon->SetShapePoint(1, P(8, 0));
    polygon->SetShapePoint(2, P(8, 6));
    FillModel fill;
    fill.m_kind = kPaintColor;
    fill.m_value = 0x01000004;   // palette entry 4: number 5
    polygon->SetFillModel(fill);
    polygon->UpdateExtents();
    polygon->SetDatumCode(0);
    polygon->m_locked = 1;
    // The line in front (index 0), the polygon behind it: written first.
    doc.GetLayer(0)->m_shapes.Add(line);
    doc.GetLayer(0)->m_shapes.Add(polygon);

    const Bytes file = WriteToBytes(doc);
    ASSERT_EQ(Layers(file).at(0).count, 2u);
    // The default pen: width 1, centred (position 1 + 1), colour of palette
    // entry 1 (number 2).
    const Bytes pen = ColorPen(1, 2);
    ByteWriter expected;
    ByteWriter polygonRecord;
    polygonRecord.bytes(Head(2, 4, pen, 0, 0, 0x0008)).be16(1).be16(5).u8(1).u8(0).be16(3);
    polygonRecord.fpt(0x81, 0, 0).fpt(0x81, 8 * kOne, 0).fpt(0x81, 8 * kOne, 6 * kOne);
    ByteWriter lineRecord;
    lineRecord.bytes(Head(4, 0x8001, pen, kOne, 2 * kOne, 0x0040)).be16(15);
    lineRecord.fpt(0x81, 0, 0).fpt(0x81, 10 * kOne, 4 * kOne);
    // Comparing the whole of the layer's records checks their order and their framing as well as
    // their content. A byte too many between the two would fail here.
    expected.bytes(Framed(polygonRecord.b)).bytes(Framed(lineRecord.b));
    EXPECT_EQ(LayerRecords(file, 0), expected.b);
}

TEST_F(VqdRecordsTest, CircleAndRoundedRectangleAreWrittenInTheirLayouts)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    // Point 0 is the centre and point 1 lies on the circle, so no radius is set here. The 3 * kOne
    // expected below is the distance from (5, 5) to (8, 5).
    auto* circle = new CVQCircle(CVQCircle::kCentreRadius);
    circle->SetShapePoint(0, P(5, 5));
    circle->SetShapePoint(1, P(8, 5));
    FillModel none;
    none.m_kind = kPaintNone;
    none.m_value = 0;
    circle->SetFillModel(none);
    circle->UpdateExtents();
    circle->SetDatumCode(0);
    auto* rounded = new CVQRndRectangle(0);
    const LongPoint corners[] = {P(0, 0), P(20, 0), P(20, 10), P(0, 10)};
    for (int i = 0; i < 4; ++i)
        rounded->SetShapePoint(i, corners[i]);
    // The shape holds radii and the record whole widths: (2, 3) is expected as (4, 6) below.
    rounded->m_radii = P(2, 3);
    rounded->SetFillModel(none);
    rounded->UpdateExtents();
    rounded->SetDatumCode(0);
    // Added first, the rounded rectangle is in front and is written last. That is why the circle
    // has id 2 and the rectangle id 4.
    doc.GetLayer(0)->m_shapes.Add(rounded);
    doc.GetLayer(0)->m_shapes.Add(circle);
    const Bytes records = LayerRecords(WriteToBytes(doc), 0);

    const Bytes pen = ColorPen(1, 2);
    ByteWriter c;
    c.bytes(Head(2, 20, pen, 5 * kOne, 5 * kOne));
    // No fill is two zero words. The radius stands between the centre and the point on the circle,
    // although the two points already give it.
    c.be16(0).be16(0).u8(0).u8(0).fpt(0x81, 5 * kOne, 5 * kOne).be32(3 * kOne);
    c.fpt(0x81, 8 * kOne, 5 * kOne).zeros(20);
    ByteWriter r;
    r.bytes(Head(4, 11, pen, 0, 0)).be16(0).be16(0);
    for (const LongPoint& p : corners)
        r.fpt(0x81, p.x, p.y);
    r.u8(3).u8(0).be16(0).point(4 * kOne, 6 * kOne);
    EXPECT_EQ(records, ByteWriter().bytes(Framed(c.b)).bytes(Framed(r.b)).b);
}

// The Bézier chains of the curve records, which this program's reader
// passes over: the points and flags other programs draw from.
struct ChainCase {
    // Shape and chain are functions, so they run inside the test and each run gets a new shape to
    // hand to its layer. In every case the chain has 3 * count + 1 points, as neighbouring
    // segments share an end: 4 segments give 13 points, 3 give 10 and 2 give 7. Flags has one
    // entry for each chain point.
    const char* name;
    std::function<CVQShape*()> shape;
    unsigned kind;
    unsigned count;   // the segment count field
    std::function<std::vector<LongPoint>()> chain;
    std::vector<unsigned> flags;
    bool vertices;   // the vertices follow the chain
};

// Sets the points of a shape that was constructed for as many of them, and returns it as the base
// type the table's functions give. CVQCubicShape passes through here too, as a kind of
// CVQPolygonShape.
CVQShape* Curve(CVQPolygonShape* shape, const std::vector<LongPoint>& points)
{
    for (std::size_t i = 0; i < points.size(); ++i)
        shape->SetShapePoint(int(i), points[i]);
    return shape;
}

// The four edges all differ in length and direction, so a chain built from the wrong neighbour or
// in the wrong order gives other coordinates. The point with a negative x takes the signed values
// through the writer as well.
const std::vector<LongPoint> kQuad = {P(0, 0), P(40, 10), P(50, 60), P(-10, 40)};

// The controls at vertex k, taken round the closed outline. Adding 4 before the remainder keeps
// the index from going negative: for k = 0 the point before is (-1 + 4) % 4 = 3. For k = 4 the
// points are again 3, 0 and 1, so a caller can run one past the last vertex.
SmoothControlPoints QuadControls(int k)
{
    const auto at = [](int i) { return kQuad[std::size_t((i + 4) % 4)]; };
    return SmoothVertexControlPoints(at(k - 1), at(k), at(k + 1));
}

// Joins the segments the program itself computes for the curve into one chain, so the free spline
// cases check that the file holds the same curve as SplineSegments gives, not points worked out by
// hand.
std::vector<LongPoint> DrawnChain(std::int32_t kind, bool closed)
{
    std::vector<BezierSegment> segments;
    CVQPolygonShape::SplineSegments(kind, kQuad, closed, segments);
    // Only the first segment gives its start point. Each later one starts where the one before it
    // ended, and repeating that point would break the 3 * count + 1 length. There must be at least
    // one segment, or front() has nothing to return.
    std::vector<LongPoint> chain{segments.front()[0]};
    for (const BezierSegment& s : segments)
        chain.insert(chain.end(), {s[1], s[2], s[3]});
    return chain;
}

const ChainCase kChainCases[] = {
    {"closed cubic spline: each point between its own two controls",
     [] { return Curve(new CVQCubicShape(4, true), kQuad); }, 31, 4,
     [] {
         // The last step, k = 3, takes the controls of vertices 3 and 4, which is vertex 0 again,
         // and ends on kQuad[0]. The closed chain so repeats its first point at its end.
         std::vector<LongPoint> chain{kQuad[0]};
         for (int k = 0; k < 4; ++k)
             chain.insert(chain.end(), {QuadControls(k).towardNext, QuadControls(k + 1).towardPrevious,
                                        kQuad[std::size_t((k + 1) % 4)]});
         return chain;
     },
     std::vector<unsigned>(13, 0x81), false},
    {"open cubic spline: its ends are their own controls",
     [] { return Curve(new CVQCubicShape(4, false), kQuad); }, 31, 3,
     [] {
         // The first and last points have a neighbour on one side only, so each stands twice, as
         // the end and as its control. Only vertices 1 and 2 have computed controls, and neither
         // reaches round the outline.
         return std::vector<LongPoint>{kQuad[0], kQuad[0], QuadControls(1).towardPrevious, kQuad[1],
                                       QuadControls(1).towardNext, QuadControls(2).towardPrevious, kQuad[2],
                                       QuadControls(2).towardNext, kQuad[3], kQuad[3]};
     },
     std::vector<unsigned>(10, 0x81), false},
    {"closed poly spline: from the middle of the closing edge round to it",
     [] { return Curve(new CVQPolygonShape(CVQPolygonShape::kPolySpline, 4, true), kQuad); }, 14, 4,
     [] {
         // Segment k runs from the middle of the edge before vertex k to the middle of the edge
         // after it. The chain starts at (-5, 20), halfway between (-10, 40) and (0, 0); segment 0
         // ends at (20, 5), and segment 3 comes back to (-5, 20).
         std::vector<LongPoint> chain{MidPoint(kQuad[3], kQuad[0])};
         for (std::size_t k = 0; k < 4; ++k) {
             const LongPoint& before = kQuad[(k + 3) % 4];
             const LongPoint& after = kQuad[(k + 1) % 4];
             chain.insert(chain.end(), {BlendPoints2(kQuad[k], before), BlendPoints2(kQuad[k], after),
                                        MidPoint(kQuad[k], after)});
         }
         return chain;
     },
     {0x01, 0, 0, 0x01, 0, 0, 0x01, 0, 0, 0x01, 0, 0, 0x01}, true},
    {"open poly spline: its ends on the curve",
     [] { return Curve(new CVQPolygonShape(CVQPolygonShape::kPolySpline, 4, false), kQuad); }, 14, 2,
     [] {
         // Four vertices give only two segments when open. The curve starts on vertex 0, passes
         // the middle of vertices 1 and 2, which is (45, 35), and ends on vertex 3. The middles of
         // the two outer edges are not joints here.
         return std::vector<LongPoint>{kQuad[0], BlendPoints2(kQuad[0], kQuad[1]), BlendPoints2(kQuad[1], kQuad[2]),
                                       MidPoint(kQuad[1], kQuad[2]), BlendPoints2(kQuad[2], kQuad[1]),
                                       BlendPoints2(kQuad[3], kQuad[2]), kQuad[3]};
     },
     {0x01, 0, 0, 0x01, 0, 0, 0x01}, true},
    {"closed free spline",
     [] { return Curve(new CVQPolygonShape(CVQPolygonShape::kFreeSpline, 4, true), kQuad); }, 13, 4,
     [] { return DrawnChain(CVQPolygonShape::kFreeSpline, true); },
     {0x01, 0, 0, 0x01, 0, 0, 0x01, 0, 0, 0x01, 0, 0, 0x01}, true},
    {"open free spline: each end and the control on it are vertices",
     [] { return Curve(new CVQPolygonShape(CVQPolygonShape::kFreeSpline, 4, false), kQuad); }, 13, 3,
     [] { return DrawnChain(CVQPolygonShape::kFreeSpline, false); },
     {0x81, 0x81, 0, 0x01, 0, 0, 0x01, 0, 0x81, 0x81}, true},
};

// Writes each curve alone in a drawing and compares what follows the head and the fill with the
// case's chain, and with the vertices where the case has them.
TEST_F(VqdRecordsTest, CurveChainsAreWrittenInTheirLayouts)
{
    for (const ChainCase& c : kChainCases) {
        SCOPED_TRACE(c.name);
        CSolvaneDoc doc;
        NewDrawing(doc);
        CVQShape* shape = c.shape();
        shape->UpdateExtents();
        doc.GetLayer(0)->m_shapes.Add(shape);
        const std::vector<LongPoint> chain = c.chain();
        // The loop below indexes the flags by chain position, so a case whose two lists differ in
        // length has to stop here.
        ASSERT_EQ(chain.size(), c.flags.size());
        ByteWriter body;
        body.u8(shape->IsClosed() ? 1 : 0).u8(0).be16(c.count);
        for (std::size_t i = 0; i < chain.size(); ++i)
            body.fpt(c.flags[i], chain[i].x, chain[i].y);
        // The vertices follow without a count of their own. The cubic records have none, since the
        // vertices already stand in their chain as every third point.
        if (c.vertices) {
            for (const LongPoint& p : kQuad)
                body.fpt(0x81, p.x, p.y);
        }
        const Bytes records = LayerRecords(WriteToBytes(doc), 0);
        // The 2 is the frame's length word; the 44 are the 40 bytes of the head and the 4 of the
        // fill. The size is asserted first, so that the slice below stays inside the records.
        ASSERT_EQ(records.size(), 2 + 44 + body.b.size());
        // The kind follows the record's four-byte id. It is the only part of the head compared
        // here.
        EXPECT_EQ(BE16(records, 2 + 4), c.kind);
        EXPECT_EQ(Bytes(records.begin() + 2 + 44, records.end()), body.b);
    }
}

// ---- reading

struct ReadCase {
    // The record is given without its frame, which the test adds. The checks cast by reference, so
    // an object of the wrong class throws and fails the test instead of being looked at as
    // something else.
    const char* name;
    std::function<Bytes()> record;
    std::function<void(const CVQShape&)> check;
};

// A head, a fill and the given body, for the kinds whose records have a fill after the head. The
// numbers are one above the palette entry they stand for: fill 3 reads back as 0x01000002 and pen
// colour 4 as 0x01000003. Other fill kinds can be passed in for the refusal tests.
Bytes Filled(std::uint32_t id, unsigned kind, const Bytes& body, unsigned fillKind = 1, unsigned fillValue = 3)
{
    return ByteWriter().bytes(Head(id, kind, ColorPen(2, 4), 0, 0, 0x0040)).be16(fillKind).be16(fillValue).bytes(body).b;
}

// Collects the points in one list, so that a single comparison checks their number, their order
// and their values.
std::vector<LongPoint> Points(const CVQShape& shape)
{
    std::vector<LongPoint> out;
    for (int i = 0; i < shape.GetNumShapePoints(); ++i)
        out.push_back(shape.GetShapePoint(i));
    return out;
}

const ReadCase kReadCases[] = {
    {"polyline",
     [] { return Filled(2, 3, ByteWriter().u8(0).u8(0).be16(2).fpt(0x81, 0, 0).fpt(0x81, 3 * kOne, kOne).b); },
     [](const CVQShape& s) {
         const auto& p = dynamic_cast<const CVQPolygonShape&>(s);
         EXPECT_EQ(p.GetKind(), CVQPolygonShape::kFreehand);
         EXPECT_FALSE(p.IsClosed());
         EXPECT_EQ(Points(s), (std::vector<LongPoint>{P(0, 0), P(3, 1)}));
         EXPECT_EQ(s.GetFillModel().m_kind, kPaintColor);
         EXPECT_EQ(s.GetFillModel().m_value, 0x01000002);
         EXPECT_EQ(s.GetPenModel().m_widthCode, 2);
         EXPECT_EQ(s.GetPenModel().m_value, 0x01000003);
     }},
    {"rectangle centred",
     [] {
         ByteWriter w;
         for (const LongPoint& p : {P(0, 0), P(6, 0), P(6, 3), P(0, 3)})
             w.fpt(0x81, p.x, p.y);
         return Filled(2, 9, w.b);
     },
     [](const CVQShape& s) {
         // The body is four corners and nothing else, so that the rectangle was drawn from its
         // centre can only come from the kind number 9.
         EXPECT_EQ(dynamic_cast<const CVQRectangle&>(s).m_kind, CVQRectangle::kCentreDrawn);
         EXPECT_EQ(Points(s), (std::vector<LongPoint>{P(0, 0), P(6, 0), P(6, 3), P(0, 3)}));
     }},
    {"rounded rectangle",
     [] {
         ByteWriter w;
         for (const LongPoint& p : {P(0, 0), P(20, 0), P(20, 10), P(0, 10)})
             w.fpt(0x81, p.x, p.y);
         // The reverse of the writing test: the size (4, 6) is halved to radii (2, 3). The corner
         // byte 1 becomes mode 2.
         w.u8(1).u8(0).be16(0).point(4 * kOne, 6 * kOne);
         return Filled(2, 11, w.b);
     },
     [](const CVQShape& s) {
         const auto& r = dynamic_cast<const CVQRndRectangle&>(s);
         EXPECT_EQ(r.m_cornerMode, 2);
         EXPECT_EQ(r.m_radii, P(2, 3));
     }},
    {"smoothed polygon, closed",
     [] {
         // Three segments: a chain of 10 points the reader passes over, then
         // the three vertices.
         ByteWriter w;
         // Three segments need 3 * 3 + 1 = 10 chain points. All of them lie at (99, 99), so a
         // reader that took one for a vertex would show it in the points compared below.
         w.u8(1).u8(0).be16(3);
         for (int i = 0; i < 10; ++i)
             w.fpt(i % 3 ? 0x00 : 0x81, 99 * kOne, 99 * kOne);
         w.fpt(0x81, 0, 0).fpt(0x81, 5 * kOne, 5 * kOne).fpt(0x81, 10 * kOne, 0);
         return Filled(2, 13, w.b);
     },
     [](const CVQShape& s) {
         EXPECT_EQ(dynamic_cast<const CVQPolygonShape&>(s).GetKind(), CVQPolygonShape::kFreeSpline);
         EXPECT_TRUE(s.IsClosed());
         EXPECT_EQ(Points(s), (std::vector<LongPoint>{P(0, 0), P(5, 5), P(10, 0)}));
     }},
    {"circle by centre and radius",
     [] {
         return Filled(2, 20, ByteWriter().u8(0).u8(0).fpt(0x81, 5 * kOne, 5 * kOne).be32(3 * kOne)
                                  .fpt(0x81, 8 * kOne, 5 * kOne).zeros(20).b);
     },
     [](const CVQShape& s) {
         EXPECT_EQ(dynamic_cast<const CVQCircle&>(s).m_kind, CVQCircle::kCentreRadius);
         EXPECT_EQ(s.GetShapePoint(0), P(5, 5));
         EXPECT_EQ(s.GetShapePoint(1), P(8, 5));
     }},
    {"arc stored clockwise",
     [] {
         // Start angle 0, not the first point's (90): the arc runs
         // clockwise, its end point's angle standing first.
         ByteWriter w;
         w.u8(0).u8(0).fpt(0x81, 0, 0).be32(10 * kOne).be32(0).be32(90 * kOne);
         w.fpt(0x81, 10 * kOne, 0).fpt(0x81, 0, 10 * kOne).fpt(0x00, 0, 0);
         return Filled(2, 21, w.b);
     },
     [](const CVQShape& s) {
         // The points keep their stored order, (10, 0) and then (0, 10), while the direction is
         // told from the angles. Point 0 is not compared.
         const auto& a = dynamic_cast<const CVQArcShape&>(s);
         EXPECT_EQ(a.m_kind, CVQArcShape::kRadial);
         EXPECT_EQ(a.m_direction, CVQArcShape::kClockwise);
         EXPECT_EQ(Points(s).at(1), P(10, 0));
         EXPECT_EQ(Points(s).at(2), P(0, 10));
     }},
    {"ellipse",
     [] { return Filled(2, 24, ByteWriter().u8(1).u8(0).fpt(0x81, 10 * kOne, 10 * kOne).be32(4 * kOne).be32(2 * kOne).b); },
     [](const CVQShape& s) {
         // The record holds the centre and the half axes, the object the corners of the box around
         // them: 10 - 4 = 6 and 10 + 4 = 14 across, 10 - 2 = 8 and 10 + 2 = 12 down.
         EXPECT_EQ(dynamic_cast<const CVQEllipse&>(s).m_kind, CVQRectangle::kCornerDrawn);
         EXPECT_EQ(Points(s), (std::vector<LongPoint>{P(6, 8), P(14, 8), P(14, 12), P(6, 12)}));
     }},
    {"cubic spline, open",
     [] {
         // Two segments: 7 chain points; the anchors are 0, 3 and 6.
         ByteWriter w;
         // The y of chain point i is i % 3, so the anchors lie at y = 0 and the controls at 1 or
         // 2. A control taken for an anchor would show in the points, which should be (0, 0), (3,
         // 0) and (6, 0).
         w.u8(0).u8(0).be16(2);
         for (int i = 0; i < 7; ++i)
             w.fpt(0x81, i * kOne, (i % 3) * kOne);
         return Filled(2, 31, w.b);
     },
     [](const CVQShape& s) {
         EXPECT_TRUE(s.IsKindOf(RUNTIME_CLASS(CVQCubicShape)));
         EXPECT_FALSE(s.IsClosed());
         EXPECT_EQ(Points(s), (std::vector<LongPoint>{P(0, 0), P(3, 0), P(6, 0)}));
     }},
    {"parallel line",
     [] {
         ByteWriter w;
         // Built on Head directly, not on Filled: the fill that follows the head belongs to the
         // band and is read into the parallel attributes.
         w.bytes(Head(2, 0x8064, ColorPen(1, 2), 0, 0, 0x0040));
         // Band fill colour 3, width 4, flags: alignment 3 - 1, end caps 2.
         w.be16(1).be16(3).be32(4 * kOne).be16(2 | (2 << 2)).be16(0);
         // Each end is three points, the one on the axis and one on either edge of the band, half
         // the width of 4 away. Only the axis points are expected back as points of the shape.
         w.fpt(0x81, 0, 0).fpt(0x90, 0, 2 * kOne).fpt(0x90, 0, -2 * kOne);
         w.fpt(0x81, 20 * kOne, 0).fpt(0x90, 20 * kOne, 2 * kOne).fpt(0x90, 20 * kOne, -2 * kOne);
         return w.b;
     },
     [](const CVQShape& s) {
         const ParallelAttr& attr = s.GetParallelAttr();
         EXPECT_TRUE(s.IsKindOf(RUNTIME_CLASS(CVQParallelLine)));
         EXPECT_EQ(attr.m_width, 4 * kOne);
         // The flags word is 2 | (2 << 2) = 10. Its low two bits hold 3 less the alignment, so 2
         // gives 1, and the bits above them hold the end caps, 2. The parallel polygon below has 3
         // there, which gives alignment 0.
         EXPECT_EQ(attr.m_alignment, 1);
         EXPECT_EQ(attr.m_endCaps, 2);
         EXPECT_EQ(attr.m_fill.m_value, 0x01000002);
         EXPECT_EQ(s.GetShapePoint(0), P(0, 0));
         EXPECT_EQ(s.GetShapePoint(1), P(20, 0));
     }},
    {"parallel polygon",
     [] {
         ByteWriter w;
         // Filled has already put the shape's own fill in front; this is the band's fill, then its
         // width, its flags, the closed byte and the count. The count of 2 decides how many points
         // are taken, whatever bytes come after them.
         w.be16(1).be16(2).be32(3 * kOne).be16(3).u8(1).u8(0).be16(2);
         w.fpt(0x81, 0, 0).fpt(0x81, 9 * kOne, 0);
         w.zeros(40);
         return Filled(2, 101, w.b);
     },
     [](const CVQShape& s) {
         EXPECT_TRUE(s.IsKindOf(RUNTIME_CLASS(CVQParallelPolygon)));
         EXPECT_TRUE(s.IsClosed());
         EXPECT_EQ(s.GetParallelAttr().m_width, 3 * kOne);
         EXPECT_EQ(s.GetParallelAttr().m_alignment, 0);
         EXPECT_EQ(Points(s), (std::vector<LongPoint>{P(0, 0), P(9, 0)}));
     }},
};

TEST_F(VqdRecordsTest, EachKindReadsFromItsLayout)
{
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        CSolvaneDoc doc;
        NewDrawing(doc);
        FileProblem problem;
        ASSERT_TRUE(ReadBytes(doc, BuildDrawing(Framed(c.record()), 1), problem))
            << int(problem.m_cause) << " at " << problem.m_offset.value_or(0);
        // Asserted, not just expected, because the next line takes the first shape. A record
        // passed over would leave none.
        ASSERT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
        c.check(*doc.GetLayer(0)->m_shapes[0]);
        EXPECT_EQ(doc.GetLayer(0)->m_name, "Plan");
    }
}

// A closed spline of no segment has no point: it reads as no object, the
// record after it as before, and the drawing saves and reads again whole.
TEST_F(VqdRecordsTest, ClosedSplineOfNoSegmentIsNoObject)
{
    // Found by its name, so the name in the table and the one here have to stay the same.
    const ReadCase& open = *std::find_if(std::begin(kReadCases), std::end(kReadCases), [](const ReadCase& c) {
        return std::string_view(c.name) == "cubic spline, open";
    });
    // Even with no segment, the chain still has its one starting point, 3 * 0 + 1 = 1. The record
    // is complete and must not be refused as damaged.
    ByteWriter empty;
    empty.u8(1).u8(0).be16(0).fpt(0x81, 5 * kOne, 5 * kOne);
    ByteWriter records;
    records.bytes(Framed(Filled(2, 31, empty.b)));
    records.bytes(Framed(open.record()));
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, BuildDrawing(records.b, 2), problem)) << int(problem.m_cause);
    ASSERT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
    open.check(*doc.GetLayer(0)->m_shapes[0]);

    // The second reading starts from a file the program wrote itself, which shows that nothing of
    // the empty spline was left in the document to spoil the saved drawing.
    CSolvaneDoc again;
    NewDrawing(again);
    ASSERT_TRUE(ReadBytes(again, WriteToBytes(doc), problem)) << int(problem.m_cause);
    ASSERT_EQ(again.GetLayer(0)->m_shapes.GetSize(), 1);
    open.check(*again.GetLayer(0)->m_shapes[0]);
}

// Members come first, the tail of the group's list first; the group record
// names them. A record of a kind the format does not have is passed over,
// and still counts for the records after it.
TEST_F(VqdRecordsTest, GroupTakesItsMembersAndUnknownKindsArePassedOver)
{
    const Bytes pen = ColorPen(1, 2);
    ByteWriter records;
    records.bytes(Framed(ByteWriter().bytes(Head(10, 0x8001, pen, 0, 0, 0x40, 30)).be16(0)
                             .fpt(0x81, 0, 0).fpt(0x81, kOne, 0).b));   // B
    records.bytes(Framed(ByteWriter().bytes(Head(12, 0x8001, pen, 0, 0, 0x40, 30)).be16(0)
                             .fpt(0x81, 0, 0).fpt(0x81, 2 * kOne, 0).b));   // A
    // No known kind, with six bytes of body. Its frame gives the length, which is what allows a
    // reader to step over it to the group.
    records.bytes(Framed(ByteWriter().bytes(Head(20, 77, pen, 0, 0)).zeros(6).b));
    // The group's id, 30, is the number its two members carry at the end of their heads. Its body
    // is the member count and then their ids in the order of the records, B before A.
    records.bytes(Framed(ByteWriter().bytes(Head(30, 0x8033, pen, 0, 0)).be16(2).be32(10).be32(12).b));
    records.bytes(Framed(ByteWriter().bytes(Head(40, 0x8001, pen, 0, 0, 0x40)).be16(0)
                             .fpt(0x81, 0, 0).fpt(0x81, 5 * kOne, 0).b));
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    // The count of 5 includes the unknown record. Of the five, two become objects of the layer:
    // the group with its two members, and the last line.
    ASSERT_TRUE(ReadBytes(doc, BuildDrawing(records.b, 5), problem)) << int(problem.m_cause);
    const CLayer& layer = *doc.GetLayer(0);
    ASSERT_EQ(layer.m_shapes.GetSize(), 2);
    EXPECT_EQ(layer.m_shapes[0]->GetShapePoint(1), P(5, 0));   // the last record is in front
    const auto* group = dynamic_cast<const CVQGroupShape*>(layer.m_shapes[1]);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetMembers().size(), 2u);
    // The members come back in the reverse of the file's order, as a layer's shapes do: the record
    // written last is at the head.
    EXPECT_EQ(group->GetMembers()[0]->GetShapePoint(1), P(2, 0));   // A at the head
    EXPECT_EQ(group->GetMembers()[1]->GetShapePoint(1), P(1, 0));
}

// As in .s55 drawings: a kind this version does not know is passed over
// without a word, a damaged kind word is counted and said.
TEST_F(VqdRecordsTest, DamagedKindWordsAreCountedUnknownKindsAreNot)
{
    const Bytes pen = ColorPen(1, 2);
    struct Case {
        const char* what;
        unsigned kind;   // of the middle of three lines
        int damaged;
    };
    // The known and the unknown kind both have 0x80 as their high byte; the damaged ones have 0x82
    // and 0x40. The high byte decides between damaged and merely unknown.
    const Case cases[] = {
        {"a line", 0x8001, 0},
        {"a kind of a later version", 0x8070, 0},
        {"a flipped bit in the high byte", 0x8201, 1},
        {"the sign bit cleared and a high bit set", 0x4001, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteWriter records;
        for (unsigned i = 0; i < 3; ++i) {
            // The heads name group 30, for which these records have no group. The lines are still
            // expected as shapes of the layer itself.
            records.bytes(Framed(ByteWriter().bytes(Head(10 + i, i == 1 ? c.kind : 0x8001, pen, 0, 0, 0x40, 30))
                                     .be16(0).fpt(0x81, 0, 0).fpt(0x81, std::int32_t(i + 1) * kOne, 0).b));
        }
        CSolvaneDoc doc;
        NewDrawing(doc);
        FileProblem problem;
        ASSERT_TRUE(ReadBytes(doc, BuildDrawing(records.b, 3), problem));
        // The records on either side of the middle one must survive, so two shapes are left when
        // it is passed over.
        EXPECT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), c.kind == 0x8001 ? 3 : 2);
        // Reading succeeds in all four cases, and the problem then carries only a notice. Unknown
        // is the cause when there is nothing to tell; m_kind holds the number of damaged records
        // as text.
        EXPECT_EQ(problem.m_cause,
                  c.damaged ? FileProblem::Cause::RecordsPassedOver : FileProblem::Cause::Unknown);
        if (c.damaged) {
            EXPECT_EQ(problem.m_kind, std::to_string(c.damaged));
        }
    }
}

// ---- refused files

void ExpectRefused(const Bytes& bytes, FileProblem::Cause cause, const std::string& what)
{
    // The document starts with one line of its own. A refused reading that had emptied the layer,
    // or added objects before it failed, would change the counts checked below.
    CSolvaneDoc doc;
    NewDrawing(doc);
    doc.GetLayer(0)->m_shapes.Add(new CVQLineShape(P(0, 0), P(1, 1), 0));
    FileProblem problem;
    EXPECT_FALSE(ReadBytes(doc, bytes, problem)) << what;
    EXPECT_EQ(problem.m_cause, cause) << what;
    EXPECT_EQ(doc.GetLayerCount(), 1) << what;
    EXPECT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1) << what;
}

// Three lines with an info text each and a second, empty layer, so that a cut or a changed byte
// meets a file with more in it than one plain record.
Bytes SmallDrawing()
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    for (int i = 0; i < 3; ++i) {
        auto* line = new CVQLineShape(P(i, 0), P(i, 5), 0);
        CVQShape::InfoArray info;
        info[1] = "note";
        line->SetInfoArray(info);
        line->UpdateExtents();
        doc.GetLayer(0)->m_shapes.Add(line);
    }
    doc.AddLayer("Second");
    return WriteToBytes(doc);
}

TEST_F(VqdRecordsTest, FileCutShortIsRefusedWherever)
{
    const Bytes file = SmallDrawing();
    // The whole file must open first. Otherwise the refusals below could come from the drawing and
    // not from the cut.
    CSolvaneDoc check;
    NewDrawing(check);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(check, file, problem));
    // The step grows with the length: every length up to 16 is tried, then 18, and from 320 the
    // next is 341. Short cuts through the header are covered closely while the number of readings
    // stays small. The full length is never reached.
    for (std::size_t size = 0; size < file.size(); size += 1 + size / 16) {
        const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(size));
        CSolvaneDoc doc;
        NewDrawing(doc);
        EXPECT_FALSE(ReadBytes(doc, cut, problem)) << size;
        // Records that were complete before the cut must not appear in the document either.
        EXPECT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 0) << size;
    }
}

TEST_F(VqdRecordsTest, DamagedRecordsAndForeignFilesAreRefused)
{
    const Bytes pen = ColorPen(1, 2);
    // A sound record, spoiled from outside in the first two cases: by its frame's length, then by
    // the layer's count.
    const Bytes line = ByteWriter().bytes(Head(2, 0x8001, pen, 0, 0)).be16(0).fpt(0x81, 0, 0).fpt(0x81, kOne, 0).b;
    // A length past the layer's block.
    Bytes longer = Framed(line);
    // The record is the only one in its block, so any length above the true one already runs past
    // the end.
    longer[0] = 0x7F;
    ExpectRefused(BuildDrawing(longer, 1), FileProblem::Cause::Damaged, "record longer than its block");
    // More records counted than the block holds.
    ExpectRefused(BuildDrawing(Framed(line), 3), FileProblem::Cause::Damaged, "count past the block");
    // A polygon promising more points than its record has.
    ExpectRefused(BuildDrawing(Framed(Filled(2, 4, ByteWriter().u8(0).u8(0).be16(500).fpt(0x81, 0, 0).b)), 1),
                  FileProblem::Cause::Damaged, "points past the record");
    // A pattern number past the file's pattern list.
    ExpectRefused(BuildDrawing(Framed(Filled(2, 4, ByteWriter().u8(0).u8(0).be16(0).b, 2, 90)), 1),
                  FileProblem::Cause::Damaged, "pattern number past the list");
    // A text whose body is missing, and a compound outline promising more
    // parts than its record lists.
    ExpectRefused(BuildDrawing(Framed(Filled(2, 40, Bytes(56, 0))), 1), FileProblem::Cause::Damaged,
                  "text without its body");
    ExpectRefused(BuildDrawing(Framed(Filled(2, 53, ByteWriter().zeros(10).be16(500).be16(0).be16(500).be32(8).b)), 1),
                  FileProblem::Cause::Damaged, "outline parts past the record");
    // A file beginning "VQ60", whatever its extension, goes to the .vq60
    // reader, which refuses one that is not a .vq60 drawing of its version.
    Bytes vq60 = SmallDrawing();
    // Only the first four bytes change and the rest remains a sound drawing, so the refusal comes
    // from the signature. That is why the cause is NotADrawing and not Damaged.
    std::copy_n("VQ60", 4, vq60.begin());
    ExpectRefused(vq60, FileProblem::Cause::NotADrawing, "vq60");
    ExpectRefused(Bytes{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0}, FileProblem::Cause::NotADrawing, "not classic");
    // A trailer that does not check.
    Bytes trailer = SmallDrawing();
    // Flipping a bit changes the byte whatever its value was, which writing a fixed value there
    // would not ensure.
    trailer[trailer.size() - 1] ^= 0x01;
    ExpectRefused(trailer, FileProblem::Cause::Damaged, "trailer");
}

// A classic header of the .s55 type goes to the .s55 reader.
TEST_F(VqdRecordsTest, S55FileIsReadByItsOwnReader)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    auto* line = new CVQLineShape(P(0, 0), P(7, 7), 0);
    line->UpdateExtents();
    doc.GetLayer(0)->m_shapes.Add(line);
    // The .s55 bytes are written to memory and then given to the same ReadBytes as the .vqd files,
    // so it is their header alone that sends them to the other reader.
    CMemFile file;
    WriteS55(doc, file);
    const QByteArray bytes = file.Detach();
    CSolvaneDoc read;
    NewDrawing(read);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(read, Bytes(bytes.begin(), bytes.end()), problem));
    ASSERT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 1);
    EXPECT_EQ(read.GetLayer(0)->m_shapes[0]->GetShapePoint(1), P(7, 7));
}

} // namespace
