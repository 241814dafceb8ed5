// .osv drawings built field by field from the layout (little-endian, a
// 316-byte header of table offsets, layers whose objects form a chain of
// offsets within their block) and imported into a new drawing.

#include "VqdTestFile.h"

#include "app/DrawingWriters.h"
#include "formats/classic/S55File.h"
#include "formats/vq60/VQ60File.h"
#include "platform/Resources.h"

#include <QDir>
#include <QTemporaryDir>

#include "document/Layer.h"
#include "model/VQCubicShape.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "platform/NestingLimits.h"
#include "platform/Language.h"

#include <string_view>

using namespace vqdtest;

namespace {

LongPoint P(int x, int y)
{
    return LongPoint{x * kOne, y * kOne};
}

// One object record of a chain: the common part, then the type's fields.
struct OsvObject {
    std::int32_t offset;     // in the block's data
    std::int32_t next;
    std::int32_t group = -1;
    unsigned type;
    Bytes fields;            // from offset 60 on
    bool closed = false;
    std::uint16_t penColour = 5;
};

// The pen of every object: 2 points, kind code 1 (colour), position 1,
// start mark 3; end mark 2, dash style 5; colour number 5.
constexpr std::uint16_t kPenWord1 = 0x3000 | 0x0400 | 0x0100;
constexpr std::uint16_t kPenWord2 = 0x0050 | 0x0002;

Bytes Record(const OsvObject& o)
{
    ByteWriter w;
    w.le32(std::uint32_t(o.next)).le32(0).le32(std::uint32_t(o.group)).le32(0xFFFFFFFF).le16(0);
    w.le32(0).le32(0).le32(10 * kOne).le32(10 * kOne);           // extents
    w.le32(0);                                                    // rotation
    w.le32(2 * kOne).le16(kPenWord1).le16(kPenWord2).le16(o.penColour);    // pen
    w.le16(0);
    w.le16(o.type | (o.closed ? 0x2000 : 0) | 0x1000);          // locked
    w.lept(kOne, kOne);                                           // datum
    w.bytes(o.fields);
    return w.b;
}

Bytes LineFields(int x1, int y1, int x2, int y2)
{
    return ByteWriter().lept(x1 * kOne, y1 * kOne).lept(x2 * kOne, y2 * kOne).b;
}

struct OsvLayerSpec {
    std::string name;
    std::uint16_t flags;
    std::int16_t scale;
    std::vector<OsvObject> objects;
    std::int32_t first = 0;
};

// The file: header, dashes, bitmap table, palette of ten colours, two
// patterns, then the layers, each entry followed by its block.
Bytes BuildOsv(const std::vector<OsvLayerSpec>& layers, std::int32_t drawingWidth = 1836)
{
    ByteWriter body;
    const std::uint32_t dashAt = 316;
    body.zeros(64);
    const std::uint32_t bitmapsAt = dashAt + 64;
    body.le16(0);
    const std::uint32_t paletteAt = bitmapsAt + 2;
    for (int i = 0; i < 10; ++i)
        body.u8(1 + i).u8(2).u8(3);   // blue, green, red
    const std::uint32_t patternsAt = paletteAt + 30;
    body.le16(0);
    for (int row = 0; row < 8; ++row)
        body.le16(0x10 + row);
    body.le16(1).le16(2);
    body.u8(1).zeros(63);
    body.u8(255).u8(0).u8(0).u8(0).u8(0).u8(255);
    const std::uint32_t layersAt = patternsAt + 18 + 74;
    std::uint32_t at = layersAt;
    for (const OsvLayerSpec& layer : layers) {
        Bytes name(16, 0);
        std::copy(layer.name.begin(), layer.name.end(), name.begin());
        body.bytes(name).le16(layer.flags).le16(std::uint16_t(layer.scale)).le16(2);
        body.le32(std::uint32_t(layer.objects.size()));
        at += 38;
        if (layer.objects.empty()) {
            body.le32(0).le32(0xFFFFFFFF).le32(0);
            continue;
        }
        Bytes data;
        for (const OsvObject& o : layer.objects) {
            const Bytes r = Record(o);
            if (data.size() < std::size_t(o.offset) + r.size())
                data.resize(std::size_t(o.offset) + r.size());
            std::copy(r.begin(), r.end(), data.begin() + o.offset);
        }
        body.le32(at).le32(std::uint32_t(layer.first)).le32(0);
        body.le32(std::uint32_t(data.size())).zeros(14).bytes(data);
        body.le16(1).zeros(14).le16(2).zeros(8);
        at += 18 + std::uint32_t(data.size()) + 2 + 14 + 2 + 8;
    }

    ByteWriter header;
    header.text("VQDCVQFT").zeros(72);
    header.le32(0).le32(0).le32(612 * kOne).le32(792 * kOne);
    header.le32(0).le32(0).le32(std::uint32_t(drawingWidth * kOne)).le32(1584 * kOne);
    header.le32(0).zeros(44);
    header.le16(std::uint16_t(layers.size())).le32(layersAt).le16(10).le16(2).le32(0);
    header.le32(dashAt).le32(bitmapsAt).le16(0);
    header.le16(0x000A);                                              // fill: pattern 1
    header.le32(3 * kOne).le16(0x0C00).le16(0x0100).le16(5);         // pen: pattern 4, hairline
    header.zeros(10).le16(1).zeros(8).le16(1).le16(0).le16(1).le16(1);
    header.zeros(12).le16(std::uint16_t(-1)).le16(2).zeros(48);
    header.le32(0).le32(0).zeros(8).le32(paletteAt).le32(patternsAt).le32(0);
    EXPECT_EQ(header.b.size(), 316u);
    return header.bytes(body.b).b;
}

bool Import(CSolvaneDoc& doc, const Bytes& bytes, FileProblem& problem)
{
    return ReadOSV(doc, std::span<const BYTE>(bytes.data(), bytes.size()), problem);
}

class OsvImportTest : public ::testing::Test {
protected:
    void SetUp() override { SetInterfaceLanguage(UiLanguage::English); }
};

std::vector<OsvLayerSpec> ChainAndGroup()
{
    OsvLayerSpec plan{"Walls", 0x13, 13, {}};
    plan.objects.push_back({0, 100, -1, 129, LineFields(0, 0, 1, 0)});                                     // A
    ByteWriter corners;
    for (const LongPoint& p : {P(0, 0), P(4, 0), P(4, 3), P(0, 3)})
        corners.lept(p.x, p.y);
    plan.objects.push_back({100, 200, -1, 6, ByteWriter().le16(0x0009).bytes(corners.b).b});               // B
    plan.objects.push_back({200, 300, -1, 130, {}});                                                       // C
    plan.objects.push_back({300, 400, 200, 129, LineFields(0, 0, 2, 0)});                                  // M1
    plan.objects.push_back({400, -1, 200, 129, LineFields(0, 0, 3, 0)});                                   // M2
    return {plan, OsvLayerSpec{"Hidden", 0x00, 0, {}}};
}

TEST_F(OsvImportTest, HeaderLayersChainAndGroupsAreImported)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(Import(doc, BuildOsv(ChainAndGroup()), problem))
        << int(problem.m_cause) << " at " << problem.m_offset.value_or(0);

    EXPECT_EQ(doc.PageWidth(), 612);
    EXPECT_EQ(doc.PageHeight(), 792);
    EXPECT_EQ(doc.PagesAcross(), 3);
    EXPECT_EQ(doc.PagesDown(), 2);
    EXPECT_EQ(doc.RulersShown(), 1);
    EXPECT_EQ(doc.StandardRulers(), 1);
    EXPECT_EQ(doc.HidePageBreaks(), 0);
    EXPECT_EQ(doc.HideGridLines(), 1);
    EXPECT_EQ(doc.SnapToObject(), 1);
    EXPECT_EQ(doc.ZoomLevel(), 2);

    ASSERT_EQ(doc.GetLayerCount(), 2);
    const CLayer& plan = *doc.GetLayer(0);
    EXPECT_EQ(plan.m_name, "Walls");
    EXPECT_EQ(plan.m_hidden, 0);
    EXPECT_EQ(plan.m_grayed, 0);
    EXPECT_EQ(plan.m_scaleIndex, 14);
    EXPECT_EQ(doc.ActiveLayerIndex(), 0);
    EXPECT_EQ(doc.GetLayer(1)->m_hidden, 1);
    EXPECT_EQ(doc.GetLayer(1)->m_grayed, 1);
    EXPECT_EQ(doc.GetLayer(1)->m_shapes.GetSize(), 0);

    // The chain A, B, C puts C in front and A at the back; C holds M2, M1.
    ASSERT_EQ(plan.m_shapes.GetSize(), 3);
    const auto* group = dynamic_cast<const CVQGroupShape*>(plan.m_shapes[0]);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetMembers().size(), 2u);
    EXPECT_EQ(group->GetMembers()[0]->GetShapePoint(1), P(3, 0));
    EXPECT_EQ(group->GetMembers()[1]->GetShapePoint(1), P(2, 0));
    const CVQShape& rect = *plan.m_shapes[1];
    ASSERT_TRUE(rect.IsKindOf(RUNTIME_CLASS(CVQRectangle)));
    EXPECT_EQ(rect.GetShapePoint(2), P(4, 3));
    EXPECT_EQ(rect.GetFillModel().m_kind, kPaintColor);
    EXPECT_EQ(rect.GetFillModel().m_value, 0x01000001);
    EXPECT_EQ(rect.m_locked, 1);
    EXPECT_EQ(rect.GetExtents(), (LongRect{0, 0, 10 * kOne, 10 * kOne}));
    const CVQShape& line = *plan.m_shapes[2];
    EXPECT_EQ(line.GetShapePoint(1), P(1, 0));
    const PenModel& pen = line.GetPenModel();
    EXPECT_EQ(pen.m_kind, kPaintColor);
    EXPECT_EQ(pen.m_value, 0x01000004);
    EXPECT_EQ(pen.m_flags & 0x3F, 0x15);
    EXPECT_EQ(pen.m_endMarks, 0x23);
    EXPECT_EQ(pen.m_widthCode, 2);
    EXPECT_EQ(line.GetDatum(), P(1, 1));

    // The default pen and fill name patterns 4 and 1: the positions of the
    // items that show them.
    ASSERT_EQ(doc.DefaultPen().m_kind, kPaintPattern);
    EXPECT_EQ(doc.DefaultPen().m_widthCode, 0x81);
    EXPECT_EQ(doc.Tables().m_packedItems.at(std::size_t(doc.DefaultPen().m_value)).GetTableIndex(&doc.Tables()), 4);
    ASSERT_EQ(doc.DefaultFill().m_kind, kPaintPattern);
    EXPECT_EQ(doc.Tables().m_packedItems.at(std::size_t(doc.DefaultFill().m_value)).GetTableIndex(&doc.Tables()), 1);

    // The palette: blue, green, red in the file; white from entry 10 on.
    PALETTEENTRY entries[12];
    ASSERT_GE(doc.Tables().m_palette.GetEntryCount(), 12);
    doc.Tables().m_palette.GetPaletteEntries(0, 12, entries);
    EXPECT_EQ(entries[0].peRed, 3);
    EXPECT_EQ(entries[0].peBlue, 1);
    EXPECT_EQ(entries[9].peBlue, 10);
    EXPECT_EQ(entries[10].peRed, 255);
    EXPECT_EQ(entries[11].peGreen, 255);

    // Patterns 0 and 1 replace the document's: rows from the bottom, a set
    // bit white; a colour pattern by its index bytes.
    Dib mono;
    ASSERT_TRUE(doc.Tables().m_patterns[0].Unpack(mono));
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(mono.ScanLine(7 - row)[0], 0x10 + row);
    Dib colour;
    ASSERT_TRUE(doc.Tables().m_patterns[1].Unpack(colour));
    ASSERT_EQ(colour.BitCount(), 32);
    EXPECT_EQ(colour.ScanLine(7)[0], 255);   // bottom left: blue
    EXPECT_EQ(colour.ScanLine(7)[2], 0);
    EXPECT_EQ(colour.ScanLine(7)[4 + 2], 255);   // next: red
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(OsvImportTest, PageCountsRoundHalvesDown)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(Import(doc, BuildOsv(ChainAndGroup(), 1530), problem));
    EXPECT_EQ(doc.PagesAcross(), 2);
}

TEST_F(OsvImportTest, ClosedCubicLeavesOutItsRepeatedPoint)
{
    OsvLayerSpec layer{"L", 0x13, 0, {}};
    ByteWriter fields;
    fields.le16(0x0001).le16(5);
    for (const LongPoint& p : {P(0, 0), P(5, 5), P(10, 0), P(5, -5), P(0, 0)})
        fields.lept(p.x, p.y);
    OsvObject cubic{0, -1, -1, 72, fields.b};
    cubic.closed = true;
    layer.objects.push_back(cubic);
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(Import(doc, BuildOsv({layer}), problem));
    ASSERT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
    const CVQShape& shape = *doc.GetLayer(0)->m_shapes[0];
    ASSERT_TRUE(shape.IsKindOf(RUNTIME_CLASS(CVQCubicShape)));
    EXPECT_TRUE(shape.IsClosed());
    ASSERT_EQ(shape.GetNumShapePoints(), 4);
    EXPECT_EQ(shape.GetShapePoint(3), P(5, -5));
}

// Each curve and polygon record gives its points: open curves all of them,
// closed Bézier curves their first again in place of the stored last one,
// smoothed polygons the vertices after their chain (as many as the chain's
// segments and the open ends say); a rounded rectangle its corner radii,
// half its stored corner size.
TEST_F(OsvImportTest, CurveAndPolygonRecordsGiveTheirPoints)
{
    struct Case {
        const char* name;
        unsigned type;
        bool closed;
        std::vector<LongPoint> stored;   // after the count at 62
        std::size_t chain;               // points of a smoothed polygon's chain before its vertices
        std::vector<LongPoint> expected;
    };
    const std::vector<LongPoint> four = {P(0, 0), P(3, 6), P(9, 6), P(12, 0)};
    const std::vector<LongPoint> seven = {P(0, 0), P(1, 4), P(5, 4), P(6, 0), P(5, -3), P(1, -3), P(0, 0)};
    const std::vector<LongPoint> three = {P(0, 0), P(6, 6), P(12, 0)};
    const auto join = [](std::size_t chain, const std::vector<LongPoint>& vertices) {
        std::vector<LongPoint> all(chain, P(99, 99));
        all.insert(all.end(), vertices.begin(), vertices.end());
        return all;
    };
    const Case cases[] = {
        {"open polygon", 67, false, four, 0, four},
        {"closed polygon", 68, true, three, 0, three},
        {"open Bezier", 71, false, four, 0, four},
        {"closed Bezier", 71, true, {seven.begin(), seven.end() - 1}, 0, {}},
        {"open cubic", 72, false, three, 0, three},
        {"closed free spline", 69, true, join(10, three), 10, three},
        {"open free spline", 69, false, join(10, four), 10, four},
        {"open poly spline", 70, false, join(7, four), 7, four},
        {"closed poly spline", 70, true, join(13, four), 13, four},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LongPoint> stored = c.stored;
        std::vector<LongPoint> expected = c.expected;
        if (std::string_view(c.name) == "closed Bezier") {
            // The stored last point (not the first) is replaced by the first.
            stored = seven;
            stored.back() = P(7, 7);
            expected = seven;
        }
        ByteWriter fields;
        fields.le16(0x0001).le16(unsigned(c.type == 69 || c.type == 70 ? c.chain : stored.size()));
        for (const LongPoint& p : stored)
            fields.lept(p.x, p.y);
        OsvLayerSpec layer{"L", 0x13, 0, {}};
        OsvObject object{0, -1, -1, c.type, fields.b};
        object.closed = c.closed;
        layer.objects.push_back(object);
        CSolvaneDoc doc;
        NewDrawing(doc);
        FileProblem problem;
        ASSERT_TRUE(Import(doc, BuildOsv({layer}), problem));
        ASSERT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
        const CVQShape& shape = *doc.GetLayer(0)->m_shapes[0];
        EXPECT_EQ(shape.IsClosed(), c.closed);
        std::vector<LongPoint> points;
        for (int i = 0; i < shape.GetNumShapePoints(); ++i)
            points.push_back(shape.GetShapePoint(i));
        EXPECT_EQ(points, expected);
    }

    // A rounded rectangle whose corner is 8 wide and 6 high, corner code 1.
    ByteWriter fields;
    fields.le16(0x0001).le16(1).le32(8 * kOne).le32(6 * kOne);
    for (const LongPoint& p : {P(0, 0), P(20, 0), P(20, 10), P(0, 10)})
        fields.lept(p.x, p.y);
    OsvLayerSpec layer{"L", 0x13, 0, {OsvObject{0, -1, -1, 7, fields.b}}};
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(Import(doc, BuildOsv({layer}), problem));
    ASSERT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
    const auto* rounded = dynamic_cast<const CVQRndRectangle*>(doc.GetLayer(0)->m_shapes[0]);
    ASSERT_NE(rounded, nullptr);
    EXPECT_EQ(rounded->m_cornerMode, 2);
    EXPECT_EQ(rounded->m_radii, P(4, 3));
    EXPECT_EQ(rounded->GetShapePoint(2), P(20, 10));
}

void ExpectRefused(const Bytes& bytes, FileProblem::Cause cause, const char* what)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    const int patternCount = doc.Tables().m_patternCount;
    FileProblem problem;
    EXPECT_FALSE(Import(doc, bytes, problem)) << what;
    EXPECT_EQ(problem.m_cause, cause) << what;
    EXPECT_EQ(doc.GetLayerCount(), 1) << what;
    EXPECT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 0) << what;
    EXPECT_EQ(doc.Tables().m_patternCount, patternCount) << what;
    EXPECT_FALSE(doc.IsModified()) << what;
}

TEST_F(OsvImportTest, DamagedAndForeignFilesAreRefusedUntouched)
{
    const Bytes good = BuildOsv(ChainAndGroup());
    Bytes signature = good;
    signature[7] = 'X';
    ExpectRefused(signature, FileProblem::Cause::NotADrawing, "second signature");
    for (std::size_t size : {std::size_t(8), std::size_t(300), std::size_t(500), good.size() - 40, good.size() - 1})
        ExpectRefused(Bytes(good.begin(), good.begin() + std::ptrdiff_t(size)), FileProblem::Cause::Damaged, "cut");

    // A chain that comes back on itself.
    std::vector<OsvLayerSpec> loop = ChainAndGroup();
    loop[0].objects[4].next = 100;
    ExpectRefused(BuildOsv(loop), FileProblem::Cause::Damaged, "loop");
    // A chain leading out of its block.
    std::vector<OsvLayerSpec> out = ChainAndGroup();
    out[0].objects[4].next = 100000;
    ExpectRefused(BuildOsv(out), FileProblem::Cause::Damaged, "out of the block");
    // A polygon promising more points than its block holds.
    std::vector<OsvLayerSpec> many = ChainAndGroup();
    many[0].objects[0] = OsvObject{0, 100, -1, 68, ByteWriter().le16(0).le16(5000).b};
    ExpectRefused(BuildOsv(many), FileProblem::Cause::Damaged, "points past the block");
    // Text objects are not in the program yet.
    std::vector<OsvLayerSpec> text = ChainAndGroup();
    text[0].objects[0].type = 8;
    ExpectRefused(BuildOsv(text), FileProblem::Cause::KindNotSupported, "text");
}

// Each layer has its own entry and object block. A table whose entries
// lead back to one read before would have a file of a few hundred bytes
// read the same objects for as many layers as its header asks: damaged.
TEST_F(OsvImportTest, LayerEntriesOrBlocksMetAgainAreRefused)
{
    const Bytes good = BuildOsv(ChainAndGroup());
    const auto find = [&](std::string_view name) {
        const auto it = std::search(good.begin(), good.end(), name.begin(), name.end());
        EXPECT_NE(it, good.end()) << name;
        return std::size_t(it - good.begin());
    };
    const std::size_t walls = find("Walls");
    const std::size_t hidden = find("Hidden");
    const auto put16 = [](Bytes& b, std::size_t at, std::uint16_t v) {
        b[at] = BYTE(v);
        b[at + 1] = BYTE(v >> 8);
    };
    // The second layer takes the first one's block (its objects, and the
    // next entry where that block's lists end: the second entry again).
    Bytes shared = good;
    shared[hidden + 22] = 5;
    std::copy_n(good.begin() + std::ptrdiff_t(walls + 26), 8, shared.begin() + std::ptrdiff_t(hidden + 26));
    ExpectRefused(shared, FileProblem::Cause::Damaged, "block read again");
    // Three layers asked for: the third entry is where the second layer's
    // reading stopped, the second entry read before.
    Bytes three = shared;
    put16(three, 160, 3);
    ExpectRefused(three, FileProblem::Cause::Damaged, "entry read again");
    // The good file still reads.
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    EXPECT_TRUE(Import(doc, good, problem)) << int(problem.m_cause);
}

// A line inside levels groups, each naming the next as its group: the
// innermost group first in the chain, the line last.
OsvLayerSpec NestedGroups(int levels)
{
    OsvLayerSpec layer{"L", 0x13, 0, {}};
    for (int i = 0; i < levels; ++i)
        layer.objects.push_back({100 * i, 100 * (i + 1), i + 1 < levels ? 100 * (i + 1) : -1, 130, {}});
    layer.objects.push_back({100 * levels, -1, 0, 129, LineFields(0, 0, 1, 1)});
    return layer;
}

// Groups nest as deeply as the program holds them; one level more is
// refused with its cause, and the document is left as it was.
TEST_F(OsvImportTest, GroupsNestedTooDeeplyAreRefused)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(Import(doc, BuildOsv({NestedGroups(kMaxGroupNesting)}), problem)) << int(problem.m_cause);
    ASSERT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
    EXPECT_EQ(GroupNesting(*doc.GetLayer(0)->m_shapes[0]), kMaxGroupNesting);
    ExpectRefused(BuildOsv({NestedGroups(kMaxGroupNesting + 1)}), FileProblem::Cause::NestedTooDeep, "too deep");
}

// Two groups that name each other take no object into themselves twice:
// one holds the other or neither does, and nothing is lost or freed twice.
TEST_F(OsvImportTest, GroupsNamingEachOtherDoNotNest)
{
    OsvLayerSpec layer{"L", 0x13, 0, {}};
    layer.objects.push_back({0, 100, 100, 130, {}});
    layer.objects.push_back({100, 200, 0, 130, {}});
    layer.objects.push_back({200, -1, 0, 129, LineFields(0, 0, 1, 1)});
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(Import(doc, BuildOsv({layer}), problem));
    const CLayer& l = *doc.GetLayer(0);
    ASSERT_EQ(l.m_shapes.GetSize(), 1);
    const auto* outer = dynamic_cast<const CVQGroupShape*>(l.m_shapes[0]);
    ASSERT_NE(outer, nullptr);
    // The line is in exactly one group.
    int lines = 0;
    const auto count = [&](auto&& self, const CVQGroupShape& g) -> void {
        for (const CVQShape* m : g.GetMembers()) {
            if (const auto* inner = dynamic_cast<const CVQGroupShape*>(m))
                self(self, *inner);
            else
                ++lines;
        }
    };
    count(count, *outer);
    EXPECT_EQ(lines, 1);
}

} // namespace

namespace {

// A rectangle whose pen is colour 0 and whose fill word names colour 0
// (value 0, code 1), and a line whose pen is colour 200, past the 83
// entries of the drawing's palette: none of the three names an entry.
std::vector<OsvLayerSpec> ColoursNamingNoEntry()
{
    OsvLayerSpec plan{"Plan", 0x13, 0, {}};
    ByteWriter corners;
    for (const LongPoint& p : {P(0, 0), P(4, 0), P(4, 3), P(0, 3)})
        corners.lept(p.x, p.y);
    OsvObject rect{0, 100, -1, 6, ByteWriter().le16(0x0001).bytes(corners.b).b};
    rect.penColour = 0;
    OsvObject line{100, -1, -1, 129, LineFields(0, 0, 5, 0)};
    line.penColour = 200;
    plan.objects = {rect, line};
    return {plan};
}

// The colour a paint shows: the palette's entry for a palette reference.
COLORREF Shown(const CSolvaneDoc& doc, BYTE kind, std::int32_t value)
{
    EXPECT_EQ(kind, kPaintColor);
    return doc.Tables().m_palette.ResolveColor(COLORREF(value));
}

}  // namespace

// Colour numbers that name no palette entry name the entry nearest to black
// (entry 0 of the file's palette, red 3, green 2, blue 1), and the import
// says how many did.
TEST_F(OsvImportTest, ColoursNamingNoPaletteEntryNameARealOneAndAreCounted)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(Import(doc, BuildOsv(ColoursNamingNoEntry()), problem));
    EXPECT_EQ(problem.m_cause, FileProblem::Cause::ColoursReplaced);
    EXPECT_EQ(problem.m_kind, "3");
    EXPECT_EQ(FileProblemText(FileAction::Open, QStringLiteral("/x/plan.osv"), problem),
              LoadQString(13501).arg(QStringLiteral("plan.osv"), QStringLiteral("3")));
    const CLayer& plan = *doc.GetLayer(0);
    ASSERT_EQ(plan.m_shapes.GetSize(), 2);
    const int entries = doc.Tables().m_palette.GetEntryCount();
    for (int i = 0; i < 2; ++i) {
        const CVQShape& shape = *plan.m_shapes[i];
        EXPECT_EQ(shape.GetPenModel().m_value, 0x01000000);
        EXPECT_LT(shape.GetPenModel().m_value & 0xFFFFFF, entries);
        EXPECT_EQ(Shown(doc, shape.GetPenModel().m_kind, shape.GetPenModel().m_value), RGB(3, 2, 1));
    }
    EXPECT_EQ(plan.m_shapes[1]->GetFillModel().m_value, 0x01000000);
    // A file whose colours all name entries says nothing.
    CSolvaneDoc plain;
    NewDrawing(plain);
    problem = FileProblem();
    ASSERT_TRUE(Import(plain, BuildOsv(ChainAndGroup()), problem));
    EXPECT_EQ(problem.m_cause, FileProblem::Cause::Unknown);
}

// The drawing imported is saved in each of the program's own formats and
// opened again: every save is reported only for a file that opens, and the
// colours come back as they were shown.
TEST_F(OsvImportTest, ADrawingWithColourZeroIsSavedInEveryFormatAndReopened)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(Import(doc, BuildOsv(ColoursNamingNoEntry()), problem));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using Writer = bool (*)(CSolvaneDoc&, const QString&, FileProblem&);
    using Reader = bool (*)(CSolvaneDoc&, const QString&, FileProblem&);
    struct Case {
        const char* name;
        Writer write;
        Reader read;
    };
    const Case cases[] = {
        {"plan.s55", WriteS55File,
         [](CSolvaneDoc& d, const QString& path, FileProblem& p) { return ReadS55File(d, path, false, p); }},
        {"plan.vqd", WriteVQDFile,
         [](CSolvaneDoc& d, const QString& path, FileProblem& p) { return ReadVQDFile(d, path, false, p); }},
        {"plan.vq60", WriteVQ60File, ReadVQ60File},
        {"plan.sls", WriteStationeryFile,
         [](CSolvaneDoc& d, const QString& path, FileProblem&) { return d.OnOpenDocument(path, nullptr, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(c.name));
        problem = FileProblem();
        ASSERT_TRUE(c.write(doc, path, problem)) << FileProblemText(FileAction::Save, path, problem).toStdString();
        CSolvaneDoc again;
        NewDrawing(again);
        problem = FileProblem();
        ASSERT_TRUE(c.read(again, path, problem)) << FileProblemText(FileAction::Open, path, problem).toStdString();
        EXPECT_EQ(problem.m_cause, FileProblem::Cause::Unknown);
        ASSERT_EQ(again.GetLayerCount(), 1);
        const CLayer& plan = *again.GetLayer(0);
        ASSERT_EQ(plan.m_shapes.GetSize(), 2);
        for (int i = 0; i < 2; ++i) {
            const PenModel& pen = plan.m_shapes[i]->GetPenModel();
            EXPECT_EQ(Shown(again, pen.m_kind, pen.m_value), RGB(3, 2, 1)) << i;
        }
        const FillModel& fill = plan.m_shapes[1]->GetFillModel();
        EXPECT_EQ(Shown(again, fill.m_kind, fill.m_value), RGB(3, 2, 1));
    }
}
