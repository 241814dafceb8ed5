// Files made to hurt the DXF reader: cut short, nested without end,
// multiplied beyond any drawing, counts that no file could hold, endless
// lines and plain garbage. Each is refused with the cause, and the reader
// allocates nothing for a count before the items it counts.

#include "DxfFixtures.h"

#include "exchange/DxfReader.h"
#include "exchange/DxfTextDecoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Cause = cad::ImportError::Cause;
using Pairs = std::vector<std::pair<int, std::string>>;

std::string Ascii(const Pairs& pairs)
{
    std::string out;
    for (const auto& [code, value] : pairs)
        out += std::to_string(code) + "\n" + value + "\n";
    return out;
}

// A file of the blocks and the model-space entities, each a list of pairs.
std::string Drawing(const Pairs& blocks, const Pairs& entities)
{
    Pairs all = {{0, "SECTION"}, {2, "BLOCKS"}};
    all.insert(all.end(), blocks.begin(), blocks.end());
    all.insert(all.end(), {{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
    all.insert(all.end(), entities.begin(), entities.end());
    all.insert(all.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    return Ascii(all);
}

Pairs Block(const std::string& name, const Pairs& contents)
{
    Pairs out = {{0, "BLOCK"}, {2, name}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}};
    out.insert(out.end(), contents.begin(), contents.end());
    out.push_back({0, "ENDBLK"});
    return out;
}

Pairs Insert(const std::string& name, int columns = 1, int rows = 1)
{
    Pairs out = {{0, "INSERT"}, {2, name}, {10, "0"}, {20, "0"}};
    if (columns > 1 || rows > 1)
        out.insert(out.end(), {{70, std::to_string(columns)}, {71, std::to_string(rows)}, {44, "1"}, {45, "1"}});
    return out;
}

Pairs Lines(int count)
{
    Pairs out;
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), {{0, "LINE"}, {10, "0"}, {20, "0"}, {11, std::to_string(i)}, {21, "1"}});
    return out;
}

Pairs Join(std::initializer_list<Pairs> parts)
{
    Pairs out;
    for (const Pairs& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::span<const unsigned char> Bytes(const std::string& s)
{
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// The refusal's cause, or a failure when the file was read.
::testing::AssertionResult RefusedWith(const std::string& file, Cause cause, const cad::Limits& limits = {},
                                       std::string* detail = nullptr)
{
    try {
        ReadDxf(Bytes(file), limits);
    } catch (const cad::ImportError& e) {
        if (detail)
            *detail = e.m_detail;
        if (e.m_cause == cause)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "refused with cause " << int(e.m_cause) << " at " << e.m_where;
    }
    return ::testing::AssertionFailure() << "read";
}

TEST(DxfHostile, SoundSmallDrawingsRead)
{
    // The helpers themselves make files the reader takes.
    const std::string file = Drawing(Join({Block("A", Lines(2)), Block("B", Insert("A"))}),
                                     Join({Insert("B"), Insert("A", 3, 4), Lines(1)}));
    std::unique_ptr<cad::Database> db;
    ASSERT_NO_THROW(db = ReadDxf(Bytes(file)));
    EXPECT_EQ(db->modelSpace.size(), 3u);
    EXPECT_EQ(db->modelSpace[1]->Type(), cad::EntityType::MInsertBlock);
    // B (a group holding A's group of two lines), 12 copies of A, a line.
    EXPECT_EQ(db->CheckBudgets({}), 1u + 1u + 2u + 1u + 12u * 2u + 1u);
}

// Entities that are read and then left out (paper space, a block of a name
// already taken) leave nothing behind that names them.
TEST(DxfHostile, EntitiesLeftOutLeaveNothingBehind)
{
    const Pairs paperInsert = {{0, "INSERT"}, {2, "A"}, {67, "1"}, {10, "0"}, {20, "0"}};
    const Pairs paperDimension = {{0, "DIMENSION"}, {2, "A"}, {67, "1"}, {70, "1"}};
    std::unique_ptr<cad::Database> db;
    ASSERT_NO_THROW(db = ReadDxf(Bytes(Drawing(Block("A", Lines(1)), Join({paperInsert, paperDimension, Lines(1)})))));
    EXPECT_EQ(db->modelSpace.size(), 1u);
    // Two blocks named alike, the second inserting the first: both kept,
    // the name finding the first.
    ASSERT_NO_THROW(db = ReadDxf(Bytes(Drawing(Join({Block("A", Lines(2)), Block("A", Insert("A", 2, 2))}),
                                               Insert("A")))));
    ASSERT_EQ(db->blocks.size(), 2u);
    EXPECT_EQ(*db->FindBlock("A"), 0);
    const auto& inner = static_cast<const cad::BlockReference&>(*db->blocks[1].entities[0]);
    EXPECT_EQ(inner.block, 0);
}

TEST(DxfHostile, TruncatedAtEverySectionBoundaryIsRefused)
{
    for (const char* name : {"entities_r2000_asc.dxf", "entities_r12_asc.dxf"}) {
        const std::vector<unsigned char> bytes = DxfFixtureBytes(QString::fromLatin1(name));
        const std::string file(bytes.begin(), bytes.end());
        // Before each "0 SECTION" and "0 ENDSEC" pair, and just after each
        // ENDSEC, up to the final EOF.
        std::vector<std::size_t> cuts;
        for (const char* keyword : {"\nSECTION\n", "\nENDSEC\n"}) {
            for (std::size_t at = file.find(keyword); at != std::string::npos; at = file.find(keyword, at + 1)) {
                const std::size_t codeLine = file.rfind('\n', at - 1) + 1;
                cuts.push_back(codeLine);
                cuts.push_back(at + std::strlen(keyword));
            }
        }
        ASSERT_GE(cuts.size(), 12u) << name;
        for (std::size_t cut : cuts) {
            if (cut == 0)
                continue;   // nothing left: not a DXF file at all
            EXPECT_TRUE(RefusedWith(file.substr(0, cut), Cause::Truncated)) << name << " cut at " << cut;
        }
    }
}

TEST(DxfHostile, CutAnywhereIsRefusedNeverRead)
{
    for (const char* name : {"entities_r2018_asc.dxf", "entities_r2018_bin.dxf", "entities_r12_bin.dxf"}) {
        const std::vector<unsigned char> bytes = DxfFixtureBytes(QString::fromLatin1(name));
        for (std::size_t cut = 1; cut < bytes.size() - 8; cut += bytes.size() / 97 + 1) {
            EXPECT_THROW(ReadDxf(std::span(bytes.data(), cut)), cad::ImportError) << name << " cut at " << cut;
        }
    }
}

// Refused when model space inserts it, for the import would expand it;
// a block nothing inserts is never expanded and refuses nothing.
TEST(DxfHostile, BlockThatContainsItselfIsRefusedWithItsName)
{
    struct Case {
        const char* what;
        Pairs blocks;
        const char* name;
    };
    const Case cases[] = {
        {"directly", Block("LOOP", Join({Lines(1), Insert("LOOP")})), "LOOP"},
        {"through another", Join({Block("A", Insert("B")), Block("B", Insert("C")), Block("C", Insert("A"))}), "A"},
        {"through a multiple insert", Join({Block("M", Insert("N", 2, 2)), Block("N", Insert("M"))}), "M"},
    };
    for (const Case& c : cases) {
        std::string detail;
        EXPECT_TRUE(RefusedWith(Drawing(c.blocks, Join({Lines(1), Insert(c.name)})), Cause::SelfContaining, {},
                                &detail))
            << c.what;
        EXPECT_EQ(detail, c.name) << c.what;
        const std::string notInserted = Drawing(c.blocks, Lines(1));
        const std::vector<unsigned char> bytes(notInserted.begin(), notInserted.end());
        EXPECT_NO_THROW(ReadDxf(bytes)) << c.what;
    }
}

// Blocks B0 .. Bn-1, each inserting the next; model space inserts B0, so
// the deepest is n levels down.
std::string Chain(int n)
{
    Pairs blocks;
    for (int i = 0; i < n; ++i) {
        const Pairs block = Block("B" + std::to_string(i), i + 1 < n ? Insert("B" + std::to_string(i + 1)) : Lines(1));
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    return Drawing(blocks, Insert("B0"));
}

TEST(DxfHostile, NestingBeyondTheBudgetIsRefused)
{
    const int limit = cad::Limits{}.maxNesting;
    EXPECT_NO_THROW(ReadDxf(Bytes(Chain(limit))));
    EXPECT_TRUE(RefusedWith(Chain(limit + 1), Cause::TooDeep));
    // A chain far longer than any stack could follow by recursion.
    EXPECT_TRUE(RefusedWith(Chain(20000), Cause::TooDeep));
}

TEST(DxfHostile, HugeMultipleInsertIsRefusedBeforeAnyCopy)
{
    std::string detail;
    EXPECT_TRUE(RefusedWith(Drawing(Block("A", Lines(1)), Insert("A", 30000, 30000)), Cause::InsertTooLarge, {},
                            &detail));
    EXPECT_EQ(detail, "900000000");
    // Fewer copies, each of a large block, nested: the objects they would
    // make are counted, never made.
    EXPECT_TRUE(RefusedWith(Drawing(Join({Block("A", Lines(100)), Block("B", Insert("A", 300, 300))}),
                                    Insert("B", 10, 10)),
                            Cause::TooManyEntities));
}

// A multiple insert inside a block is held to the budget of copies as one
// in model space is, however deep the block it stands in; one in a block
// that nothing inserts is never expanded and refuses nothing.
TEST(DxfHostile, HugeMultipleInsertInsideABlockIsRefused)
{
    struct Case {
        const char* what;
        std::string file;
        bool refused;
    };
    const Case cases[] = {
        {"in a block model space inserts",
         Drawing(Join({Block("A", Lines(1)), Block("B", Insert("A", 100000, 100000))}), Insert("B")), true},
        {"two blocks down",
         Drawing(Join({Block("A", Lines(1)), Block("B", Insert("A", 100000, 100000)), Block("C", Insert("B"))}),
                 Insert("C")),
         true},
        {"beside a sound reference in its block",
         Drawing(Join({Block("A", Lines(1)), Block("B", Join({Insert("A"), Insert("A", 100000, 100000)}))}),
                 Join({Lines(1), Insert("B")})),
         true},
        {"in a block nothing inserts",
         Drawing(Join({Block("A", Lines(1)), Block("B", Insert("A", 100000, 100000))}), Lines(1)), false},
    };
    for (const Case& c : cases) {
        if (!c.refused) {
            EXPECT_NO_THROW(ReadDxf(Bytes(c.file))) << c.what;
            continue;
        }
        std::string detail;
        EXPECT_TRUE(RefusedWith(c.file, Cause::InsertTooLarge, {}, &detail)) << c.what;
        EXPECT_EQ(detail, "10000000000") << c.what;
    }
}

// A multiline text's chunks are joined up to the bound: once one is beyond
// it, no later chunk is spliced in after it, however short.
TEST(DxfHostile, MultilineTextChunksAfterTheCutStayOut)
{
    cad::Limits limits;
    limits.maxTextLength = 20;
    const Pairs mtext = {{0, "MTEXT"}, {8, "0"},    {10, "0"},         {20, "0"},          {40, "2.5"},
                         {3, "0123456789"},         {3, "ABCDEFGHIJKLMNOP"}, {3, "xyz"}, {1, "end"}};
    const std::unique_ptr<cad::Database> db = ReadDxf(Bytes(Drawing({}, mtext)), limits);
    ASSERT_EQ(db->modelSpace.size(), 1u);
    const auto& text = static_cast<const cad::MText&>(*db->modelSpace[0]);
    EXPECT_TRUE(text.cut);
    EXPECT_EQ(text.contents, "0123456789");
}

TEST(DxfHostile, CountsThatCannotFitTheFileAreRefused)
{
    const Pairs bombs[] = {
        {{0, "LWPOLYLINE"}, {90, "2000000000"}, {10, "0"}, {20, "0"}},
        {{0, "SPLINE"}, {73, "1000000000"}, {10, "0"}, {20, "0"}},
        {{0, "LEADER"}, {76, "500000000"}, {10, "0"}, {20, "0"}},
        {{0, "LWPOLYLINE"}, {90, "-1"}},
    };
    for (const Pairs& bomb : bombs) {
        const std::string file = Drawing({}, bomb);
        std::unique_ptr<cad::Database> db;
        try {
            db = ReadDxf(Bytes(file));
            ADD_FAILURE() << bomb[0].second << " " << bomb[1].second << " read";
        } catch (const cad::ImportError& e) {
            EXPECT_TRUE(e.m_cause == Cause::CountTooLarge || e.m_cause == Cause::Damaged) << bomb[1].second;
            EXPECT_TRUE(e.m_whereIsLine);
            EXPECT_GT(e.m_where, 0u);
        }
    }
    // A count the file does hold is read.
    EXPECT_NO_THROW(ReadDxf(Bytes(Drawing({}, {{0, "LWPOLYLINE"}, {90, "2"}, {10, "0"}, {20, "0"}, {10, "1"},
                                               {20, "1"}}))));
}

TEST(DxfHostile, FiftyMegabyteLineIsRefused)
{
    // As a value, and as a group code.
    const std::string head = "0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n0\n20\n0\n1\n";
    std::string asValue;
    asValue.reserve(head.size() + (50u << 20) + 32);
    asValue.append(head).append(50u << 20, 'A').append("\n0\nENDSEC\n0\nEOF\n");
    try {
        ReadDxf(Bytes(asValue));
        ADD_FAILURE() << "read";
    } catch (const cad::ImportError& e) {
        EXPECT_EQ(e.m_cause, Cause::Damaged);
        EXPECT_EQ(e.m_where, 12u);   // the line of the value
    }
    std::string asCode = "0\nSECTION\n2\nENTITIES\n";
    asCode.append(50u << 20, '1').append("\n0\n");
    EXPECT_TRUE(RefusedWith(asCode, Cause::Damaged));
}

TEST(DxfHostile, ValuesThatDoNotParseAreRefusedAtTheirLine)
{
    struct Case {
        const char* what;
        std::string code;
        std::string value;
    };
    const Case cases[] = {
        {"a real", "10", "1.0.0"},   {"not finite", "10", "nan"},   {"infinite", "20", "inf"},
        {"an integer", "62", "red"}, {"a handle", "5", "XYZ"},      {"a group code", "1o", "0"},
        {"a negative code", "-5", "0"},
    };
    for (const Case& c : cases) {
        const std::string file = "0\nSECTION\n2\nENTITIES\n0\nLINE\n" + c.code + "\n" + c.value + "\n0\nENDSEC\n0\nEOF\n";
        try {
            ReadDxf(Bytes(file));
            ADD_FAILURE() << c.what << " read";
        } catch (const cad::ImportError& e) {
            EXPECT_EQ(e.m_cause, Cause::Damaged) << c.what;
            EXPECT_GE(e.m_where, 7u) << c.what;
            EXPECT_LE(e.m_where, 8u) << c.what;
        }
    }
}

TEST(DxfHostile, GarbageIsRefused)
{
    std::mt19937 random(58);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(std::size_t(random() % 4096 + 1), '\0');
        for (char& c : bytes)
            c = char(random());
        if (round % 2)
            bytes = std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + bytes;
        EXPECT_THROW(ReadDxf(Bytes(bytes)), cad::ImportError) << round;
    }
    EXPECT_TRUE(RefusedWith("hello, world\n", Cause::NotDxf));
    EXPECT_TRUE(RefusedWith("", Cause::NotDxf));
}

TEST(DxfHostile, EntitiesBeyondTheBudgetStopTheReading)
{
    cad::Limits limits;
    limits.maxEntities = 10;
    EXPECT_NO_THROW(ReadDxf(Bytes(Drawing({}, Lines(10))), limits));
    EXPECT_TRUE(RefusedWith(Drawing({}, Lines(11)), Cause::TooManyEntities, limits));
    // Inside blocks too.
    EXPECT_TRUE(RefusedWith(Drawing(Block("A", Lines(11)), {}), Cause::TooManyEntities, limits));
}

TEST(DxfTextDecoder, DecodesTheEscapesOfEveryEncoding)
{
    DxfTextDecoder latin;
    latin.SetCodePage("ANSI_1252");
    DxfTextDecoder japanese;
    japanese.SetCodePage("ANSI_932");
    DxfTextDecoder utf8;
    utf8.SetUtf8(true);
    struct Case {
        const DxfTextDecoder* decoder;
        std::string raw;
        bool multiline;
        std::string expected;
    };
    const Case cases[] = {
        {&latin, "caf\xE9", false, "café"},
        {&latin, "\\U+65E5\\U+672C", false, "日本"},
        {&latin, "x\\U+D83D\\U+DE00y", false, "x\U0001F600y"},
        {&latin, "lone \\U+DC00", false, "lone ?"},
        {&latin, "\\M+193FA\\M+1967B", false, "日本"},
        {&latin, "\\M+9ZZZZ", false, "\\M+9ZZZZ"},
        {&latin, "\\U+12", false, "\\U+12"},
        {&latin, "a\\\\U+0041", true, "a\\\\U+0041"},
        {&latin, "a\\\\U+0041", false, "a\\A"},
        {&japanese, "\x93\xfa\x96{", false, "日本"},
        {&utf8, "\xE6\x97\xA5\xFF", false, "日?"},
        {&utf8, "\xC0\xAF", false, "??"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.decoder->Decode(c.raw, c.multiline), c.expected) << c.raw;
    // Code pages the platform converts through iconv.
    DxfTextDecoder cyrillic;
    cyrillic.SetCodePage("ANSI_1251");
    EXPECT_EQ(cyrillic.Decode("\xC4\xE0"), "Да");
}

} // namespace
