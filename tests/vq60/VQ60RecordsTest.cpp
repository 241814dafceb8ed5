/*
 * Checks the record classes in both directions through VQ60Archive. A test fills a record, stores
 * it with StoreWith, compares the byte count with the layout's and loads the bytes back through
 * the same serialize method, or it packs bytes by hand and loads those. Shape records are loaded
 * from byte 12, after the type, length and zero word, which the reader takes first. Later tests
 * feed in counts larger than the data, ask the factory for a class by type code, and build reports
 * whose row records depend on the descriptors before them.
 */
#include "formats/vq60/DimensionRecords.h"
#include "formats/vq60/DocumentRecords.h"
#include "formats/vq60/LineRecords.h"
#include "formats/vq60/RecordFactory.h"
#include "formats/vq60/RectangleRecords.h"
#include "formats/vq60/ReportRecords.h"
#include "formats/vq60/TextRecords.h"
#include "formats/vq60/VQ60Conversions.h"

#include "VQ60Bytes.h"
#include "VQ60TestSupport.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace formatVQ60;

namespace {

// Takes y before x, the order in which a point is stored, and leaves the third coordinate 0. A
// stored point takes 32 bytes, the unit behind the 32 and 96 in the sizes below.
DDBPoint P(double y, double x, std::uint8_t kind = 0x81)
{
    DDBPoint p;
    p.pt = {y, x, 0};
    p.kind = kind;
    return p;
}

// Gives the shared fields of a shape values such as 1.25 and -2.5 that are exact in binary and
// differ from their neighbours, so a field swapped or lost in serialize shows up and == still
// holds after a round trip.
void FillShape(PhVQShape& s, std::uint32_t type)
{
    s.m_type = type;
    s.m_length = 77;
    s.m_datum = {1.25, -2.5, 0};
    s.m_id = 0x1122334455667788;
    s.m_parentId = 3;
    s.m_propertyFlag = 1;
    s.m_infoFlag = 1;
    s.m_rotation = 45.5;
    s.m_pen.color = {0.5f, 0.25f, 1, 1, 1, 7, 0};
    s.m_pen.width = 0.5;
    s.m_pen.startMark = 6;
    s.m_pen.endMark = 2;
    s.m_pen.position = 2;
    s.m_pen.dash = DashRowForStyle(5);
    s.m_flags = 0x428;
}

void FillFill(PhVQFillShape& s, std::uint32_t type)
{
    FillShape(s, type);
    s.m_fill = {0, 0.75f, 0.5f, 0.25f, 2, 4, 0};
}

// Alternates the kind byte and moves both coordinates, so two points of a list are not alike:
// three points are (y -8, x 0.5), (-4, 2.5) and (0, 4.5), with kinds 0x81, 0x90, 0x81. For n = 0
// the list is empty.
std::vector<DDBPoint> Points(std::size_t n)
{
    std::vector<DDBPoint> points;
    for (std::size_t i = 0; i < n; ++i)
        points.push_back(P(double(i) * 4 - 8, double(i) * 2 + 0.5, std::uint8_t(i % 2 ? 0x90 : 0x81)));
    return points;
}

// Stores the record, checks its size, loads it back into a record of the
// same class (a shape record from offset 12, as the reader does after
// reading the head words) and checks every field came back. Run at 1/1 and
// at a layer ratio of 1/4, under which every scaled field is stored four
// times larger and loads back exactly.
template <class T>
void ExpectRoundTrip(const T& record, std::size_t expectedSize, const char* name)
{
    for (const std::int32_t denominator : {1, 4}) {
        // serialize is one method for both directions and not const, so it works on a copy and the
        // comparison below still uses the untouched record.
        T stored = record;
        const auto bytes = StoreWith([&](VQ60Archive& ar) { stored.serialize(ar); }, 1, denominator);
        EXPECT_EQ(bytes.size(), expectedSize) << name;

        T loaded;
        std::size_t from = 0;
        // Records that are not shapes have no head of type, length and zero word; they load from
        // byte 0. For a shape those three 4-byte words are filled in by hand, since the load
        // starts behind them.
        if constexpr (std::is_base_of_v<PhVQShape, T>) {
            loaded.m_type = record.m_type;
            loaded.m_length = record.m_length;
            loaded.m_zero = record.m_zero;
            from = 12;
        }
        // The return value is the number of bytes not consumed; a value other than 0 means storing
        // and loading disagree about a size.
        const std::size_t left = LoadWith(bytes, [&](VQ60Archive& ar) { loaded.serialize(ar); }, from, 1, denominator);
        EXPECT_EQ(left, 0u) << name;
        EXPECT_TRUE(loaded == record) << name << " at 1/" << denominator;
    }
}

TEST(VQ60Records, EachShapeRecordWritesItsSizeAndReadsBackEqual)
{
    {
        PhVQShape r;
        FillShape(r, 0);
        ExpectRoundTrip(r, 166, "shape");
        PhVQFillShape f;
        FillFill(f, 0);
        // The fill part adds 36 bytes to the 166 of a plain shape; records with a fill build on
        // 202.
        ExpectRoundTrip(f, 202, "fill shape");
    }
    {
        PhVQLine r;
        FillShape(r, 1);
        r.m_angleLock = 3;
        r.m_start = P(20, 10);
        r.m_end = P(-40, 30);
        // 166 + 2 for the angle lock + 8 + two points of 32 + 6 trailing bytes = 246.
        ExpectRoundTrip(r, 246, "line");
    }
    {
        PhVQDim r;
        FillShape(r, 90);
        r.m_start = P(1, 2);
        r.m_end = P(3, 4);
        r.m_dimFlags = 0x1B;
        r.m_labelId = 99;
        ExpectRoundTrip(r, 272, "dimension line");
    }
    // An empty list, a single entry and several. The count field is set beside the list and has to
    // match it, because the loader takes the number of points from it.
    for (std::uint64_t c : {0, 1, 3}) {
        PhVQPolygon r;
        FillFill(r, 3);
        r.m_list.closed = 1;
        r.m_list.count = c;
        r.m_list.points = Points(c);
        ExpectRoundTrip(r, 226 + 32 * c, "polygon");
        PhVQHatch h;
        // Assigning the base part also copies type 3, so the type must be set to 61 afterwards.
        static_cast<PhVQPolygon&>(h) = r;
        h.m_type = 61;
        ExpectRoundTrip(h, 226 + 32 * c, "hatch");

        PhVQFreeSpline fs;
        FillFill(fs, 13);
        fs.m_list = r.m_list;
        // 202 + 1 for the closed byte + 8 for the count, then the points; the polygon has 15 bytes
        // more.
        ExpectRoundTrip(fs, 211 + 32 * c, "free spline");
        PhVQPolySpline ps;
        FillFill(ps, 14);
        ps.m_list = r.m_list;
        ExpectRoundTrip(ps, 211 + 32 * c, "poly spline");

        PhVQSpecificBezier bz;
        FillFill(bz, 30);
        bz.m_list.count = c;
        // The count is of segments here, not points: c segments share their end points and need 3c
        // + 1. Zero segments still leave one point, hence 243 = 211 + 32.
        bz.m_list.points = Points(3 * c + 1);
        ExpectRoundTrip(bz, 243 + 96 * c, "bezier");
        PhVQCubic cu;
        FillFill(cu, 31);
        cu.m_list = bz.m_list;
        ExpectRoundTrip(cu, 243 + 96 * c, "cubic");

        PhVQParallelPolygon pp;
        FillFill(pp, 101);
        pp.m_list.count = c;
        // Three points per counted entry and no extra one: a count of 3 brings 9 points and 263 +
        // 288 = 551 bytes.
        pp.m_list.points = Points(3 * c);
        pp.m_parallel = {{0, 0, 1, 1, 1, 0, 0}, 12.5, {2, 1, 1, 0}, 0};
        ExpectRoundTrip(pp, 263 + 96 * c, "parallel polygon");
    }
    {
        PhVQParallelLine r;
        FillShape(r, 100);
        r.m_parallel = {{1, 1, 1, 1, 1, 0, 0}, 7.5, {0, 3, 1, 0}, 0};
        for (int i = 0; i < 6; ++i)
            r.m_points[i] = P(i, -i, i == 0 || i == 3 ? 0x81 : 0x90);
        ExpectRoundTrip(r, 418, "parallel line");
    }
    {
        PhVQRectangle r;
        FillFill(r, 9);
        for (int i = 0; i < 4; ++i)
            r.m_corners[i] = P(i * 10, i * 20);
        ExpectRoundTrip(r, 338, "rectangle");
        PhVQRndRectangle rr;
        static_cast<PhVQRectangle&>(rr) = r;
        rr.m_type = 11;
        rr.m_cornerMode = 3;
        rr.m_cornerSize = P(6, 6, 0);
        ExpectRoundTrip(rr, 381, "rounded rectangle");
    }
    // The record holds no point count: the kind decides it through PointCount, so the list must
    // have just that length. Kind 2 has 4 points, giving 229 + 128 = 357 bytes. Kind 7 checks a
    // value well beyond the small ones.
    for (std::uint32_t kind : {0u, 1u, 2u, 7u}) {
        PhVQCircle r;
        FillFill(r, 20);
        r.m_kind = kind;
        r.m_radius = 12;
        r.m_points = Points(PhVQCircle::PointCount(kind));
        ExpectRoundTrip(r, 229 + 32 * PhVQCircle::PointCount(kind), "circle");
    }
    {
        PhVQEllipse r;
        FillFill(r, 24);
        r.m_kind = 1;
        r.m_centre = P(100, 100);
        r.m_radiusV = 10;
        r.m_radiusH = 20;
        ExpectRoundTrip(r, 261, "ellipse");
    }
    {
        PhVQArc r;
        FillFill(r, 22);
        r.m_radii = {5, 10, 0};
        r.m_startAngle = 30;
        r.m_endAngle = 300;
        r.m_reverse = 1;
        r.m_start = P(1, 2);
        r.m_end = P(3, 4);
        r.m_third = P(5, 6);
        r.m_arcKind = 3;
        r.m_centre = P(7, 8);
        ExpectRoundTrip(r, 397, "arc");
        // The cast makes T the base class, and the copy in ExpectRoundTrip slices the arc, so the
        // base's own serialize runs. The derived class adds 8 bytes to it.
        ExpectRoundTrip(static_cast<const PhVQProtoArc&>(r), 389, "arc base");
    }
    // Without runs the text is empty too, which leaves the bare 472 bytes; with two runs it is 472
    // + 3 + 40 = 515.
    for (std::size_t runs : {0, 2}) {
        PhVQText r;
        FillFill(r, 40);
        r.m_mode = 1;
        r.m_lineSpacing = -2;
        r.m_justification = -1;
        r.m_frame = {1, 2, 3, 4};
        r.m_frame2 = r.m_frame;
        r.m_text = runs ? "A\rB" : "";
        r.m_textLength = r.m_text.size();
        for (int i = 0; i < 4; ++i)
            r.m_corners[i] = P(i, i, 0);
        r.m_runCount = runs;
        for (std::size_t i = 0; i < runs; ++i) {
            PhVQTextScript run;
            run.m_firstChar = std::uint32_t(i * 2);
            run.m_height = 16;
            run.m_size = 12;
            run.m_fontId = std::int16_t(i);
            run.m_style = 5;
            run.m_size2 = 12;
            run.m_color = {0x1200, 0, 0xFF00};
            r.m_runs.push_back(run);
        }
        ExpectRoundTrip(r, 472 + r.m_text.size() + 20 * runs, "text");
    }
    {
        PhVQBitmap r;
        FillFill(r, 48);
        for (int i = 0; i < 4; ++i)
            r.m_corners[i] = P(i, i * 2, 0);
        r.m_source = {0, 0, 32, 64};
        r.m_bitmapIndex = 2;
        ExpectRoundTrip(r, 354, "bitmap");
    }
    // 182 is the 166 of a shape, 8 for the count and 8 trailing; a member id adds 8, so three
    // members give 206.
    for (std::uint64_t n : {0, 3}) {
        PhVQGroup g;
        FillShape(g, 51);
        g.m_count = n;
        for (std::uint64_t i = 0; i < n; ++i)
            g.m_memberIds.push_back(100 + i);
        ExpectRoundTrip(g, 182 + 8 * n, "group");

        PhVQMetaPoly m;
        FillFill(m, 53);
        m.m_start = {3, 4, 0};
        m.m_closed = 1;
        m.m_edgeRecords = std::uint32_t(n);
        m.m_count = n;
        m.m_edgeIds = g.m_memberIds;
        ExpectRoundTrip(m, 254 + 8 * n, "meta-polygon");
    }
}

// Fills the part that the linear, centre-mark and angular dimensions share. The four strings at
// the end set the variable length: changing one means changing the sum in the test below. One is
// left empty to cover a string of length 0.
void FillAssoc(PhVQAssocDim& d, std::uint32_t type)
{
    FillFill(d, type);
    d.m_dimFlags = 2;
    d.m_fontId = 1;
    d.m_textSize = 12;
    d.m_measured = 90;
    d.m_format.type = 2;
    d.m_format.labelShown = 1;
    d.m_format.tolerance1 = 0.5;
    d.m_format.hasLabel = 1;
    d.m_standard.metric = 1;
    d.m_standard.witnessExtension = 10.75;
    d.m_standard.toleranceTextScale = 100;
    d.m_standard.centreExtension = 3;
    d.m_value = "12.5";
    d.m_tolerance1 = "+0.1";
    d.m_tolerance2 = "";
    d.m_label = "Label";
}

TEST(VQ60Records, DimensionRecordsWriteTheirSizeAndReadBackEqual)
{
    // The characters of the four strings, 13 in all; their length fields are already in the fixed
    // sizes. A linear dimension is thus 884 + 13 = 897 bytes.
    const std::size_t texts = 4 + 4 + 0 + 5;
    {
        PhVQLineDim r;
        FillAssoc(r, 83);
        for (int i = 0; i < 13; ++i)
            r.m_points[i] = P(i, -i);
        ExpectRoundTrip(r, 884 + texts, "linear dimension");
    }
    {
        PhVQCenterDim r;
        FillAssoc(r, 87);
        r.m_centre = P(5, 5);
        r.m_radii = {2, 3, 0};
        ExpectRoundTrip(r, 504 + texts, "centre mark");
    }
    {
        PhVQAngularDim r;
        FillAssoc(r, 88);
        for (int i = 0; i < 11; ++i)
            r.m_points[i] = P(i, i, i == 6 ? 0x91 : 0);
        r.m_radius = 40;
        r.m_startAngle = -45;
        r.m_sweep = 90;
        r.m_value376 = 4;
        ExpectRoundTrip(r, 852 + texts, "angular dimension");
    }
    {
        PhVQDimStr r;
        FillFill(r, 99);
        r.m_dimFlags = 0x13;
        r.m_position = P(1, 2);
        r.m_offset = P(0, 0);
        r.m_ownerId = 7;
        r.m_text = "3.25";
        ExpectRoundTrip(r, 296 + 4, "dimension text");
    }
    {
        PhVQArea r;
        FillFill(r, 94);
        r.m_dimFlags = 7;
        r.m_area = 1234.5;
        r.m_ownerId = 8;
        r.m_point = P(0, 0, 0);
        r.m_text = "Area";
        ExpectRoundTrip(r, 286 + 4, "area label");
    }
}

TEST(VQ60Records, DocumentRecordsWriteTheirSizeAndReadBackEqual)
{
    {
        LayerStruct r;
        r.m_recordCount = 3;
        r.m_blockOffset = 2000;
        r.m_blockLength = 400;
        r.m_active = 1;
        r.m_value56 = 6;
        r.m_scale = {1, 48};
        r.m_grid = 4;
        r.m_flags = LayerStruct::kBaseFlags | LayerStruct::kShown | LayerStruct::kNotGreyed;
        r.m_name = "Layer-1";
        // A layer has no shape head; its 78 fixed bytes are joined by the 7 characters of its
        // name.
        ExpectRoundTrip(r, 78 + 7, "layer");
    }
    {
        // A flat record that is absent is one 4-byte word. Present, it is that word, a count and
        // count bytes of data: 4 + 4 + 5 = 13.
        FlatPageFormat absent;
        ExpectRoundTrip(absent, 4, "flat record, absent");
        FlatPrintSettings present;
        present.m_present = 5;
        present.m_count = 5;
        present.m_data = {1, 2, 3, 4, 5};
        ExpectRoundTrip(present, 13, "flat record");
    }
    {
        PhPaletteEntry r = MakePaletteEntry({255, 128, 0, 0});
        ExpectRoundTrip(r, 16, "palette entry");
    }
    {
        PhVQTextScript run;
        run.m_firstChar = 9;
        run.m_color = {0x100, 0x200, 0x300};
        ExpectRoundTrip(run, 20, "text run");
        PhPropListElem e;
        e.m_code = 102;
        e.m_id = 55;
        e.m_dataLength = 3;
        e.m_data = {7, 8, 9};
        ExpectRoundTrip(e, 27, "property-list element");
    }
}

// A line record with its bytes worked out by hand from the layout.
TEST(VQ60Records, ALineRecordHasTheExpectedBytes)
{
    PhVQLine line;
    line.m_type = 1;
    // The length leaves out the 4 bytes of the type word: 246 - 4 = 242, or 0xf2 in the bytes
    // below.
    line.m_length = 242;
    line.m_datum = {20, 10, 0};
    line.m_id = 1;
    line.m_pen.color = {0, 0, 0, 1, 1, 1, 0};
    line.m_pen.width = 1;
    line.m_pen.position = 1;
    line.m_pen.dash = DashRowForStyle(0);
    line.m_start = P(20, 10);   // x 10, y 20: y is stored first
    line.m_end = P(40, 30);
    const auto bytes = StoreWith([&](VQ60Archive& ar) { line.serialize(ar); });

    // Numbers are stored high byte first. The doubles are IEEE 754: 20 is 1.25 x 2^4, so the
    // exponent field is 1023 + 4 = 0x403 and the fraction begins with 4, which gives 4034 at the
    // front.
    const std::string expected =
        "00000001" "000000f2" "00000000"                          // type, length, 0
        "4034000000000000" "4024000000000000" "0000000000000000"  // datum: y 20, x 10, 0
        "0000000000000001"                                        // id
        "0000000000000000"                                        // parent id
        "0000000000000000"                                        // property flag
        "00000000"                                                // property-list form
        "0000000000000000"                                        // information flag
        "0000000000000000"                                        // rotation
        "00000000" "00000000" "00000000" "3f800000"               // pen colour: black, alpha 1
        "00000001" "00000001" "00000000"                          // kind 1, index 1, 0
        "3ff0000000000000"                                        // width 1
        "00" "00"                                                 // end marks
        "00000001"                                                // pen position
        "00ffffffffffffffffffffffffffffff"                        // dash row 0 (solid)
        "00000000"                                                // 0
        "00000000" "00000000" "0000000000000000" "00000000" "00000000"  // flags and zeros
        "0000"                                                    // angle lock
        "0000000000000000"                                        // 0
        "4034000000000000" "4024000000000000" "0000000000000000" "00000000" "81" "00" "0000"  // start
        "4044000000000000" "403e000000000000" "0000000000000000" "00000000" "81" "00" "0000"  // end
        "0000" "00000000";                                        // trailing zeros
    EXPECT_EQ(Hex(bytes), expected);
}

// Records made by hand from the layout, loaded as the reader loads them.
TEST(VQ60Records, LoadsRecordsPackedFromTheLayout)
{
    // A text of two lines, "A" CR "B", with two runs.
    VQ60Bytes text;
    text.shapeHead(40, 5);
    text.color(0, 0, 0, 1, 0, 0).u8(0).u32(0).u8(0).u16(0);   // fill part
    // These 116 bytes lie between the fill part and the text length. The damaged text further down
    // skips the same 116 bytes as zeros to reach that length.
    text.u32(0).zeros(32).u8(1).u8(0).f64(0).i32(-1).i16(1).zeros(64);
    text.u64(3);
    // The corners stand between the length and the characters. ddb takes y first, so corner 2 is y
    // 50, x 100.
    for (int i = 0; i < 4; ++i)
        text.ddb(i * 25, i * 50, 0);
    text.raw("A\rB").u64(2);
    text.u32(0).i16(16).i16(12).i16(0).u8(1).u8(0).u16(12).u16(0x1200).u16(0).u16(0xFF00);
    text.u32(2).i16(20).i16(15).i16(1).u8(6).u8(0).u16(15).u16(0).u16(0x8000).u16(0);
    text.u64(0).u16(0);
    // Checks the hand-made bytes themselves first, so that an error in packing is not taken for
    // one in loading.
    ASSERT_EQ(text.size(), 472u + 3 + 40);

    PhVQText r;
    EXPECT_EQ(LoadWith(text.data, [&](VQ60Archive& ar) { r.serialize(ar); }, 12), 0u);
    EXPECT_EQ(r.m_text, "A\rB");
    EXPECT_EQ(r.m_mode, 1);
    EXPECT_EQ(r.m_lineSpacing, -1);
    EXPECT_EQ(r.m_justification, 1);
    EXPECT_EQ(r.m_id, 5u);
    EXPECT_EQ(r.m_rotation, 30.0);
    EXPECT_EQ(r.m_pen.startMark, 6);
    EXPECT_EQ(r.m_flags, 0x408u);
    EXPECT_EQ(r.m_corners[2].pt.y, 50.0);
    EXPECT_EQ(r.m_corners[2].pt.x, 100.0);
    ASSERT_EQ(r.m_runs.size(), 2u);
    EXPECT_EQ(r.m_runs[1].m_firstChar, 2u);
    EXPECT_EQ(r.m_runs[1].m_fontId, 1);
    EXPECT_EQ(r.m_runs[1].m_style, 6);
    EXPECT_EQ(r.m_runs[1].m_size2, 15);
    EXPECT_EQ(r.m_runs[0].m_color.red, 0x1200);

    // A group of three members: 206 bytes, the ids in member order.
    VQ60Bytes group;
    group.shapeHead(51, 9).u64(3).u64(11).u64(12).u64(13).u64(0);
    ASSERT_EQ(group.size(), 206u);
    PhVQGroup g;
    EXPECT_EQ(LoadWith(group.data, [&](VQ60Archive& ar) { g.serialize(ar); }, 12), 0u);
    EXPECT_EQ(g.m_memberIds, (std::vector<std::uint64_t>{11, 12, 13}));

    // A Bezier record of two segments carries seven points: 435 bytes.
    VQ60Bytes bezier;
    bezier.shapeHead(30, 1).color(0, 0, 0, 0, 0, 0).u8(0).u32(0).u8(0).u16(0);
    bezier.u8(0).u64(2);
    for (int i = 0; i < 7; ++i)
        bezier.ddb(i, i);
    ASSERT_EQ(bezier.size(), 435u);
    PhVQSpecificBezier b;
    EXPECT_EQ(LoadWith(bezier.data, [&](VQ60Archive& ar) { b.serialize(ar); }, 12), 0u);
    EXPECT_EQ(b.m_list.points.size(), 7u);

    // Only the low 32 bits of a count say how many elements follow.
    VQ60Bytes wide;
    // The low half of 0x100000001 is 1, so one id follows and then the 8 trailing bytes. Taking
    // all 64 bits would ask for over four billion ids.
    wide.shapeHead(51, 9).u64(0x100000001).u64(42).u64(0);
    PhVQGroup w;
    EXPECT_EQ(LoadWith(wide.data, [&](VQ60Archive& ar) { w.serialize(ar); }, 12), 0u);
    EXPECT_EQ(w.m_memberIds, (std::vector<std::uint64_t>{42}));
}

TEST(VQ60Records, DamagedCountsAndLengthsFailWithError)
{
    struct Case {
        const char* name;
        VQ60Bytes bytes;
        std::uint32_t type;
    };
    std::vector<Case> cases;
    {
        VQ60Bytes b;
        // The 36 zeros are the fill part, the 1 is the closed byte. The count then asks for
        // 2147483647 points of 32 bytes, about 64 GiB, with none present.
        b.shapeHead(3, 1).zeros(36).u8(1).u64(0x7FFFFFFF);   // polygon: more points than bytes
        cases.push_back({"polygon count", b, 3});
    }
    {
        VQ60Bytes b;
        b.shapeHead(40, 1).zeros(36).zeros(116).u64(0xFFFFFFFFFFFF);   // text length
        cases.push_back({"text length", b, 40});
    }
    {
        VQ60Bytes b;
        b.shapeHead(51, 1).u64(1000);   // group ids
        cases.push_back({"group count", b, 51});
    }
    {
        VQ60Bytes b;
        b.shapeHead(20, 1).zeros(36).u32(2).f64(1).ddb(0, 0);   // circle kind 2 needs 4 points
        cases.push_back({"circle points", b, 20});
    }
    {
        VQ60Bytes b;
        // The 10 bytes cover the angle lock and the 8 zero bytes after it, so the load breaks off
        // at the start point.
        b.shapeHead(1, 1).zeros(10);   // a line cut short
        cases.push_back({"short line", b, 1});
    }
    for (const Case& c : cases) {
        auto record = CreateVQ60Record(c.type);
        ASSERT_TRUE(record) << c.name;
        EXPECT_THROW(LoadWith(c.bytes.data, [&](VQ60Archive& ar) { record->serialize(ar); }, 12), VQ60Error) << c.name;
    }
}

TEST(VQ60Records, TheFactoryKnowsEachTypeCode)
{
    struct Case {
        std::uint32_t type;
        const std::type_info& cls;
    };
    const Case cases[] = {
        {1, typeid(PhVQLine)}, {257, typeid(PhVQLine)}, {3, typeid(PhVQPolygon)}, {4, typeid(PhVQPolygon)},
        {9, typeid(PhVQRectangle)}, {10, typeid(PhVQRectangle)}, {11, typeid(PhVQRndRectangle)},
        {13, typeid(PhVQFreeSpline)}, {14, typeid(PhVQPolySpline)}, {20, typeid(PhVQCircle)},
        {21, typeid(PhVQArc)}, {22, typeid(PhVQArc)}, {23, typeid(PhVQArc)}, {24, typeid(PhVQEllipse)},
        {30, typeid(PhVQSpecificBezier)}, {31, typeid(PhVQCubic)}, {40, typeid(PhVQText)},
        {48, typeid(PhVQBitmap)}, {51, typeid(PhVQGroup)}, {53, typeid(PhVQMetaPoly)}, {61, typeid(PhVQHatch)},
        {81, typeid(PhVQLineDim)}, {84, typeid(PhVQLineDim)}, {85, typeid(PhVQLineDim)}, {86, typeid(PhVQLineDim)},
        {87, typeid(PhVQCenterDim)}, {88, typeid(PhVQAngularDim)}, {90, typeid(PhVQDim)}, {94, typeid(PhVQArea)},
        {99, typeid(PhVQDimStr)}, {100, typeid(PhVQParallelLine)}, {101, typeid(PhVQParallelPolygon)},
    };
    for (const Case& c : cases) {
        auto record = CreateVQ60Record(c.type);
        ASSERT_TRUE(record) << c.type;
        // typeid on a reference to a polymorphic object gives the class it really has, not the
        // declared base.
        const auto& made = *record;
        EXPECT_EQ(typeid(made), c.cls) << c.type;
        // Codes share classes, such as 1 and 257 or 21 to 23, so the record has to keep the code
        // it was made for.
        EXPECT_EQ(record->m_type, c.type);
    }
    for (std::uint32_t unknown : {0u, 2u, 5u, 60u, 89u, 102u, 256u, 258u})
        EXPECT_FALSE(CreateVQ60Record(unknown)) << unknown;
}

// A report as the layout has it: name, font, widths, row limit, the short
// string, 32 bytes, two absent flat records, the descriptors, then rows.
VQ60Bytes ReportBytes(std::int16_t rowLimit, std::initializer_list<std::uint8_t> kinds)
{
    VQ60Bytes b;
    b.u16(0).str("Totals").zeros(52).u16(0);
    for (std::uint16_t w : {10, 20, 30, 40, 50, 60})
        b.u16(w);
    b.u16(0).i16(rowLimit).u32(0).u16(0).u32(0);
    b.u8(2).raw("xy").u16(0).u16(0).zeros(32);
    b.u32(0).u32(0);
    b.u32(std::uint32_t(kinds.size()));
    // A descriptor is 8 bytes with the kind in the second; the kind decides which row record
    // follows, if there is one.
    for (std::uint8_t k : kinds)
        b.u8(0).u8(k).u16(0).u32(0);
    return b;
}

VQ60Bytes& TextRow(VQ60Bytes& b, const char* cell)
{
    b.u32(0).u32(0).u16(0).u8(0).u8(0);
    // Six flag bytes, one for each column of the row: entries 0, 2 and 5 are set.
    b.u8(1).u8(0).u8(1).u8(0).u8(0).u8(1).u16(0).zeros(28);
    for (int i = 0; i < 6; ++i)
        b.str(i == 0 ? cell : "");
    return b;
}

// Begins with an 8-byte head, four bytes shorter than the one of a text or function row, so a row
// read as the wrong class goes out of step.
VQ60Bytes& CriteriaRow(VQ60Bytes& b)
{
    b.u32(0).u16(0).u8(0).u8(0);
    for (std::uint16_t code : {1, 2, 3, 0, 6, 128})
        b.u16(code);
    return b;
}

VQ60Bytes& FunctionRow(VQ60Bytes& b, std::uint8_t code)
{
    b.u32(0).u32(0).u16(0).u8(0).u8(code).zeros(6).f64(0).u16(0).u16(0).zeros(18);
    for (int i = 0; i < 6; ++i)
        b.str("f");
    return b;
}

TEST(VQ60Records, ReportsReadOneRowRecordPerDescriptorBelowTheLimit)
{
    {
        // Kinds 0, 1, 2: no record for the first; the text and criteria rows
        // follow directly.
        VQ60Bytes b = ReportBytes(3, {0, 1, 2});
        TextRow(b, "Name");
        CriteriaRow(b);
        PhReport r;
        EXPECT_EQ(LoadWith(b.data, [&](VQ60Archive& ar) { r.serialize(ar); }), 0u);
        EXPECT_EQ(r.m_name, "Totals");
        EXPECT_EQ(r.m_widths[5], 60);
        EXPECT_EQ(r.m_shortString, "xy");
        // Three descriptors give two rows, so an index into m_rows is not an index into the
        // descriptors: row 0 belongs to descriptor 1.
        ASSERT_EQ(r.m_rows.size(), 2u);
        auto* text = dynamic_cast<PhTextRow*>(r.m_rows[0].get());
        ASSERT_TRUE(text);
        EXPECT_EQ(text->m_cells[0], "Name");
        EXPECT_EQ(text->m_cellFlags[2], 1);
        auto* criteria = dynamic_cast<PhCriteriaRow*>(r.m_rows[1].get());
        ASSERT_TRUE(criteria);
        EXPECT_EQ(criteria->m_columnCodes[5], 128);
    }
    {
        // Row limit 0: the descriptors, no rows.
        VQ60Bytes b = ReportBytes(0, {1, 1});
        PhReport r;
        EXPECT_EQ(LoadWith(b.data, [&](VQ60Archive& ar) { r.serialize(ar); }), 0u);
        // The limit holds back rows, not descriptors.
        EXPECT_EQ(r.m_rowInfos.size(), 2u);
        EXPECT_TRUE(r.m_rows.empty());
    }
    {
        // A limit above the descriptor count reads one record per descriptor.
        VQ60Bytes b = ReportBytes(9, {1, 3});
        TextRow(b, "a");
        FunctionRow(b, 12);
        PhReport r;
        EXPECT_EQ(LoadWith(b.data, [&](VQ60Archive& ar) { r.serialize(ar); }), 0u);
        ASSERT_EQ(r.m_rows.size(), 2u);
        auto* function = dynamic_cast<PhFunctionRow*>(r.m_rows[1].get());
        ASSERT_TRUE(function);
        EXPECT_EQ(function->m_function, 12);
    }
    {
        // A kind outside 0 to 3 reads the last record's class again, into it.
        VQ60Bytes b = ReportBytes(2, {1, 7});
        TextRow(b, "first");
        // Loaded into the object already made for the first row, whose cells it overwrites, so one
        // row remains.
        TextRow(b, "second");
        PhReport r;
        EXPECT_EQ(LoadWith(b.data, [&](VQ60Archive& ar) { r.serialize(ar); }), 0u);
        ASSERT_EQ(r.m_rows.size(), 1u);
        EXPECT_EQ(static_cast<PhTextRow&>(*r.m_rows[0]).m_cells[0], "second");
    }
    {
        // ... and with no record made yet, the load fails.
        VQ60Bytes b = ReportBytes(1, {7});
        TextRow(b, "x");
        PhReport r;
        EXPECT_THROW(LoadWith(b.data, [&](VQ60Archive& ar) { r.serialize(ar); }), CInvalidArgException);
    }
    {
        // A descriptor count beyond the bytes fails before sizing.
        VQ60Bytes b = ReportBytes(1, {});
        // With no kinds the descriptor count is the last word, so cutting 4 bytes and writing anew
        // replaces it. 0x10000000 descriptors of 8 bytes would be 2 GiB.
        b.data.resize(b.data.size() - 4);
        b.u32(0x10000000);
        PhReport r;
        EXPECT_THROW(LoadWith(b.data, [&](VQ60Archive& ar) { r.serialize(ar); }), VQ60Error);
    }
}

TEST(VQ60Records, AReportStoresTheFormItLoadsFrom)
{
    // The kinds come out of order with a 0 among them, and three row records follow, for 2, 1 and
    // 3. The stored bytes can match only if the descriptor without a record is kept in its place.
    VQ60Bytes b = ReportBytes(4, {2, 0, 1, 3});
    CriteriaRow(b);
    TextRow(b, "t");
    FunctionRow(b, 9);
    PhReport r;
    ASSERT_EQ(LoadWith(b.data, [&](VQ60Archive& ar) { r.serialize(ar); }), 0u);
    EXPECT_EQ(StoreWith([&](VQ60Archive& ar) { r.serialize(ar); }), b.data);
}

} // namespace
