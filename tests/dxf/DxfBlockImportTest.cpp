// Block references and multiple inserts imported from databases built in
// code: the transform of a block's contents, nesting with ByBlock colours and
// the layer "0" rule, widths scaled by the reference, the cells of a multiple
// insert, where the groups go on their layer, attributes, and the drawings
// refused before anything is copied.

#include "DxfImportSupport.h"

#include "kernel/PenModel.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQText.h"
#include "platform/Language.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

// References keep their rotation in radians, so a test writes its angle in degrees and multiplies
// by this: 90 * kDegree is pi / 2.
constexpr double kDegree = std::numbers::pi / 180.0;

// Holds one drawing, one scripted host and the importer that Run makes. Tests that loop over cases
// build a drawing and an engine for each case instead and share just the host, so the objects of
// one case are not counted in the next.
class DxfBlockImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The interface language outlives a test, so the current one is remembered here and put
        // back by TearDown. It must be read before English is set, or TearDown would restore
        // English.
        m_language = InterfaceLanguage();
        SetInterfaceLanguage(UiLanguage::English);
        NewImportDrawing(doc);
    }
    void TearDown() override { SetInterfaceLanguage(m_language); }

    // Moves the database out of the builder, so a builder serves one run, and references obtained
    // from it must be filled in before this call. The importer stays in io afterwards because At
    // needs the transform it worked out.
    bool Run(DbBuilder& b)
    {
        io = std::make_unique<COpenDWGio>(doc, host);
        io->m_unitSize = 1000.0;
        io->m_bMetric = 1;
        return ImportDatabase(*io, std::move(b.db), problem);
    }
    // A layer's objects, front to back.
    const std::vector<CVQShape*>& Objects(int layer = 0) const { return doc.GetLayer(layer)->m_shapes.Objects(); }
    // Gives null both when no layer has the name and when the layer holds too few objects.
    // Converted turns null into an empty list, so a missing object shows up as a failed size check
    // rather than a crash.
    CVQShape* LayerNamed(const std::string& name, std::size_t index = 0) const
    {
        for (int i = 0; i < doc.GetLayerCount(); ++i) {
            if (doc.GetLayer(i)->m_name == name)
                return index < Objects(i).size() ? Objects(i)[index] : nullptr;
        }
        return nullptr;
    }
    // The drawing point of a world point through the import's transform.
    LongPoint At(double x, double y) const
    {
        // Needs a finished Run: io is null before it, and the transform comes from the import.
        double px = 0.0;
        double py = 0.0;
        io->m_xform.TransformPoint(x, y, px, py);
        // Drawing coordinates are fixed point with 65536 to the unit, so 1.5 becomes 98304.
        // Rounding to the nearest step, rather than truncating, keeps negative and positive
        // coordinates equally close to the true value.
        return LongPoint{Fixed(std::lround(px * 65536.0)), Fixed(std::lround(py * 65536.0))};
    }

    CSolvaneDoc doc;
    ScriptedImportHost host;
    std::unique_ptr<COpenDWGio> io;
    FileProblem problem;
    UiLanguage m_language = UiLanguage::English;
};

// A group's members in the order they were converted (the head is the last).
std::vector<CVQShape*> Converted(const CVQShape* shape)
{
    // A null shape also ends here, since dynamic_cast of null gives null. The empty list then
    // fails the caller's size assertion before any member is indexed.
    const auto* group = dynamic_cast<const CVQGroupShape*>(shape);
    if (!group)
        return {};
    // Members are stored front to back and a new one goes to the head, so reading backwards gives
    // the order of conversion: stored {c, b, a} comes back as {a, b, c}.
    return {group->GetMembers().rbegin(), group->GetMembers().rend()};
}

::testing::AssertionResult Near(const LongPoint& actual, const LongPoint& expected, Fixed tolerance = 4)
{
    // Widened to 64 bits before subtracting, so that two points far apart cannot overflow the
    // difference and seem close. The default tolerance of 4 is 4/65536 of a unit, room for
    // rounding in the last bits.
    if (std::abs(std::int64_t(actual.x) - expected.x) <= tolerance
        && std::abs(std::int64_t(actual.y) - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x / 65536.0 << ", " << actual.y / 65536.0 << ") is not ("
                                         << expected.x / 65536.0 << ", " << expected.y / 65536.0 << ")";
}

// Each case puts one line in a block, refers to the block once and compares both ends of the
// converted line with world points worked out by hand. Comparing both ends catches a wrong turn or
// scale as well as a wrong position.
TEST_F(DxfBlockImport, ReferencesPlaceTheirBlockByPositionRotationScaleAndNormal)
{
    struct Case {
        const char* what;
        cad::Point3 position;
        double degrees;
        cad::Vector3 scale;
        cad::Vector3 normal;
        cad::Point3 base;
        cad::Point3 a, b;                 // in the block
        double ax, ay, bx, by;            // expected, in the world
    };
    // A point has the base subtracted, is scaled, then turned, then moved. About the base point:
    // (12, 3) - (2, 3) = (10, 0), moved by (100, 50) to (110, 50). Scaled and turned: (1, 0)
    // becomes (2, 0), then (0, 2). Seen from below, the normal reverses the block's x axis but not
    // the position, which is a world point: 10 - 1 = 9.
    const Case cases[] = {
        {"turned a quarter", {100, 50, 0}, 90, {1, 1, 1}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {10, 0, 0}, 100, 50, 100, 60},
        {"about its base point", {100, 50, 0}, 0, {1, 1, 1}, {0, 0, 1}, {2, 3, 0}, {2, 3, 0}, {12, 3, 0}, 100, 50, 110, 50},
        {"mirrored", {0, 0, 0}, 0, {-1, 1, 1}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {10, 0, 0}, 0, 0, -10, 0},
        {"scaled unevenly", {5, 5, 0}, 0, {2, 4, 1}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 0}, 5, 5, 7, 9},
        {"scaled and turned", {0, 0, 0}, 90, {2, 1, 1}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, 0, 0, 0, 2},
        {"seen from below", {10, 0, 0}, 0, {1, 1, 1}, {0, 0, -1}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, 10, 0, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSolvaneDoc fresh;
        NewImportDrawing(fresh);
        DbBuilder b;
        const std::int32_t block = b.Block("B", c.base);
        b.BlockLine(block, c.a, c.b);
        // This refers to an object inside the builder's database, so its fields must be set before
        // the database is moved into the import.
        cad::BlockReference& ref = b.Insert(block, c.position);
        ref.rotation = c.degrees * kDegree;
        ref.scale = c.scale;
        ref.normal = c.normal;
        b.Line({-50, -50, 0}, {150, 150, 0});   // fixes the extents
        COpenDWGio engine(fresh, host);
        engine.m_unitSize = 1000.0;
        ASSERT_TRUE(ImportDatabase(engine, std::move(b.db), problem));
        const auto& objects = fresh.GetLayer(0)->m_shapes.Objects();
        ASSERT_EQ(objects.size(), 2u);
        // The reference went behind the line.
        const std::vector<CVQShape*> members = Converted(objects[1]);
        ASSERT_EQ(members.size(), 1u);
        ASSERT_TRUE(dynamic_cast<CVQLineShape*>(members[0]));
        // The fixture's At reads io, which this test leaves null, so the same conversion is done
        // here with the transform of this case's own engine.
        const auto at = [&](double x, double y) {
            double px = 0.0;
            double py = 0.0;
            engine.m_xform.TransformPoint(x, y, px, py);
            return LongPoint{Fixed(std::lround(px * 65536.0)), Fixed(std::lround(py * 65536.0))};
        };
        EXPECT_TRUE(Near(members[0]->GetShapePoint(0), at(c.ax, c.ay)));
        EXPECT_TRUE(Near(members[0]->GetShapePoint(1), at(c.bx, c.by)));
        // The group keeps the datum it was made with.
        EXPECT_EQ(objects[1]->m_datumCode, CVQShape::kDatumCenter);
    }
}

// Places LEAF twice, once inside TREE and once directly in the model, and compares the colours of
// the same four lines. Whatever differs between the two groups was inherited through the
// references.
TEST_F(DxfBlockImport, NestedBlocksCarryTransformsByBlockColoursAndLayerZero)
{
    DbBuilder b;
    const auto red = b.Layer("RED", 1);
    const auto blue = b.Layer("BLUE", 5);
    const std::int32_t leaf = b.Block("LEAF");
    b.BlockLine(leaf, {0, 0, 0}, {1, 0, 0});                              // "0", by layer
    b.BlockLine(leaf, {0, 0, 0}, {0, 1, 0}, blue);                        // its own layer
    b.BlockLine(leaf, {0, 0, 0}, {1, 1, 0}).colour = cad::kColourByBlock;
    b.BlockLine(leaf, {0, 0, 0}, {2, 1, 0}).colour = 3;
    const std::int32_t tree = b.Block("TREE");
    // Both of its properties pass through: ByBlock hands down the outer reference's colour 6, and
    // layer "0" hands down the outer reference's layer RED.
    b.Insert(leaf, {5, 0, 0}, tree).colour = cad::kColourByBlock;       // on "0": the outer layer holds
    b.BlockLine(tree, {0, 0, 0}, {0, 3, 0});
    cad::BlockReference& outer = b.Insert(tree, {10, 0, 0});
    outer.layer = red;
    outer.colour = 6;
    // At model level on "0": nothing to inherit.
    b.Insert(leaf, {0, 20, 0});
    ASSERT_TRUE(Run(b));

    CVQShape* treeGroup = LayerNamed("RED");
    const std::vector<CVQShape*> treeMembers = Converted(treeGroup);
    // The nested reference and the tree's own line, in the order they were added to the block.
    // Within a group a reference keeps its place, unlike on a layer, where it goes to the back.
    ASSERT_EQ(treeMembers.size(), 2u);
    const std::vector<CVQShape*> leafMembers = Converted(treeMembers[0]);
    ASSERT_EQ(leafMembers.size(), 4u);
    // A COLORREF has red in its low byte, so 0x0000FF is red and 0xFF0000 is blue. In order: layer
    // "0" became RED, the line on BLUE kept its layer, ByBlock took the outer colour 6, and the
    // line's own colour 3 is green.
    const COLORREF expected[4] = {0x0000FF, 0xFF0000, AciToRGB(6), 0x00FF00};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(COLORREF(leafMembers[std::size_t(i)]->GetPenModel().m_value), expected[i]) << i;
    // The two insertions add up: 5 for the leaf in the tree and 10 for the tree in the model put
    // the line's start at 15 and its end at 16.
    EXPECT_TRUE(Near(leafMembers[0]->GetShapePoint(0), At(15, 0)));
    EXPECT_TRUE(Near(leafMembers[0]->GetShapePoint(1), At(16, 0)));
    // The tree's own line on "0" draws in the reference's layer's colour.
    EXPECT_EQ(COLORREF(treeMembers[1]->GetPenModel().m_value), 0x0000FFu);

    const std::vector<CVQShape*> plain = Converted(LayerNamed("0"));
    ASSERT_EQ(plain.size(), 4u);
    // The two lines that inherit, the first and the third, come out black here. The line on BLUE
    // and the line with its own colour match the nested copy, since nothing about them depends on
    // a reference.
    const COLORREF atModel[4] = {0x000000, 0xFF0000, 0x000000, 0x00FF00};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(COLORREF(plain[std::size_t(i)]->GetPenModel().m_value), atModel[i]) << i;
}

// Compares a polyline of width 1 drawn through a scaled reference with one at model level whose
// width is already the expected product. Their pen width codes must agree, so the test needs no
// knowledge of which code a width maps to.
TEST_F(DxfBlockImport, ReferencesScaleWidthsByTheMeanOfTheirFactors)
{
    struct Case {
        cad::Vector3 scale;
        double factor;
    };
    // A mirrored reference keeps its widths.
    const Case cases[] = {{{2, 4, 1}, 3.0}, {{1, 1, 1}, 1.0}, {{-1, 1, 1}, 1.0}, {{0.5, 0.5, 1}, 0.5}};
    for (const Case& c : cases) {
        CSolvaneDoc fresh;
        NewImportDrawing(fresh);
        DbBuilder b;
        const std::int32_t block = b.Block("P");
        auto wide = std::make_unique<cad::LwPolyline>();
        wide->vertices = {{0, 0}, {10, 0}, {10, 10}};
        wide->constantWidth = 1.0;
        b.InBlock(block, std::move(wide));
        b.Insert(block, {0, 0, 0}).scale = c.scale;
        // The same polyline at model level, as wide as the reference makes it.
        auto plain = std::make_unique<cad::LwPolyline>();
        plain->vertices = {{20, 0}, {30, 0}, {30, 10}};
        plain->constantWidth = c.factor;
        b.Add(std::move(plain));
        COpenDWGio engine(fresh, host);
        engine.m_unitSize = 1000.0;
        ASSERT_TRUE(ImportDatabase(engine, std::move(b.db), problem));
        const auto& objects = fresh.GetLayer(0)->m_shapes.Objects();
        ASSERT_EQ(objects.size(), 2u);
        const std::vector<CVQShape*> members = Converted(objects[1]);
        ASSERT_EQ(members.size(), 1u);
        // The plain polyline is at the front although it was added last, because the reference's
        // group went behind the layer.
        EXPECT_EQ(members[0]->GetPenModel().m_widthCode, objects[0]->GetPenModel().m_widthCode) << c.factor;
    }
}

TEST_F(DxfBlockImport, MultipleInsertHoldsEveryCellInOneGroupAndItsAttributesOnce)
{
    DbBuilder b;
    const std::int32_t block = b.Block("CELL");
    b.BlockLine(block, {0, 0, 0}, {1, 0, 0});
    auto grid = std::make_unique<cad::MInsertBlock>();
    grid->block = block;
    grid->position = {100, 100, 0};
    grid->rotation = 30 * kDegree;
    grid->rows = 2;
    grid->columns = 3;
    grid->columnSpacing = 20;
    grid->rowSpacing = 10;
    auto tag = std::make_unique<cad::Attribute>();
    tag->text = "T-7";
    tag->height = 2.5;
    tag->position = {100, 90, 0};
    // An attribute carries its own place in the world, so neither the grid's rotation nor its
    // spacing moves it.
    tag->alignmentPoint = tag->position;
    grid->attributes.push_back(std::move(tag));
    b.Add(std::move(grid));
    ASSERT_TRUE(Run(b));
    ASSERT_EQ(Objects().size(), 1u);
    const std::vector<CVQShape*> members = Converted(Objects()[0]);
    // Three columns by two rows make six lines, and the attribute, converted once after all the
    // cells, is the seventh member.
    ASSERT_EQ(members.size(), 7u);
    const double c = std::cos(30 * kDegree);
    const double s = std::sin(30 * kDegree);
    int k = 0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j, ++k) {
            SCOPED_TRACE(k);
            ASSERT_TRUE(dynamic_cast<CVQLineShape*>(members[std::size_t(k)]));
            // Cells come column by column, so k = 2 * i + j, and the spacings run along the turned
            // axes. For i = 1, j = 1 (k = 3): x = 100 + 17.32 - 5 = 112.32 and y = 100 + 10 + 8.66
            // = 118.66. The block's unit line then ends at (c, s) from there.
            const double x = 100 + i * 20 * c - j * 10 * s;
            const double y = 100 + i * 20 * s + j * 10 * c;
            EXPECT_TRUE(Near(members[std::size_t(k)]->GetShapePoint(0), At(x, y)));
            EXPECT_TRUE(Near(members[std::size_t(k)]->GetShapePoint(1), At(x + c, y + s)));
        }
    }
    auto* text = dynamic_cast<CVQText*>(members[6]);
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text->GetBody().Chars().begin(), text->GetBody().Chars().end()), "T-7");
}

TEST_F(DxfBlockImport, ReferencesGoBehindTheirLayerAndMultipleInsertsInFront)
{
    DbBuilder b;
    const std::int32_t block = b.Block("B");
    b.BlockLine(block, {0, 0, 0}, {1, 0, 0});
    // A block without contents makes no group, by a reference or by a multiple insert, so six
    // entities leave four objects.
    const std::int32_t empty = b.Block("EMPTY");
    b.Line({0, 0, 0}, {5, 0, 0});                                     // A
    b.Insert(block, {0, 10, 0});                                      // R
    b.Insert(empty, {0, 10, 0});                                      // nothing
    b.Line({0, 0, 0}, {6, 0, 0});                                     // B
    auto grid = std::make_unique<cad::MInsertBlock>();
    grid->block = block;
    grid->rows = 2;
    grid->rowSpacing = 3;
    b.Add(std::move(grid));                                           // M
    auto none = std::make_unique<cad::MInsertBlock>();
    none->block = empty;
    none->rows = 2;
    b.Add(std::move(none));                                           // nothing
    ASSERT_TRUE(Run(b));
    const auto& objects = Objects();
    // Converted in the order A, R, B, M. Lines and the multiple insert each go to the front while
    // the reference goes to the back, which gives M, B, A, R. The lines' different lengths, 5 and
    // 6, tell A from B.
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(Converted(objects[0]).size(), 2u);                      // M, frontmost
    EXPECT_TRUE(Near(objects[1]->GetShapePoint(1), At(6, 0)));       // B
    EXPECT_TRUE(Near(objects[2]->GetShapePoint(1), At(5, 0)));       // A
    EXPECT_EQ(Converted(objects[3]).size(), 1u);                      // R, behind everything
}

TEST_F(DxfBlockImport, AttributesAndConstantDefinitionsBecomeTexts)
{
    DbBuilder b;
    const std::int32_t block = b.Block("TAG");
    b.BlockLine(block, {0, 0, 0}, {10, 0, 0});
    const auto definition = [&](const char* text, int flags) {
        auto d = std::make_unique<cad::AttributeDefinition>();
        d->text = text;
        d->flags = flags;
        d->height = 2.5;
        b.InBlock(block, std::move(d));
    };
    definition("Valve", 2);        // constant: shown
    definition("?", 0);            // filled in by each reference's attribute
    definition("Hidden", 3);       // constant, and invisible by its flag: still shown
    // The attribute lambda below adds to this reference in place, so every call to it must come
    // before Run takes the database away.
    cad::BlockReference& ref = b.Insert(block, {50, 50, 0});
    const auto attribute = [&](const char* text, int flags) {
        auto a = std::make_unique<cad::Attribute>();
        a->text = text;
        a->flags = flags;
        a->height = 2.5;
        a->position = {50, 55, 0};
        a->alignmentPoint = a->position;
        ref.attributes.push_back(std::move(a));
    };
    attribute("P-101", 0);
    // An attribute with the invisible flag is left out, whereas the constant definition with that
    // flag is shown.
    attribute("secret", 1);
    ASSERT_TRUE(Run(b));
    ASSERT_EQ(Objects().size(), 1u);
    std::vector<std::string> texts;
    for (CVQShape* member : Converted(Objects()[0])) {
        if (auto* text = dynamic_cast<CVQText*>(member))
            texts.emplace_back(text->GetBody().Chars().begin(), text->GetBody().Chars().end());
    }
    // The block's contents come first, in their order, and the reference's attributes follow. The
    // line in the block is passed over by the cast above.
    EXPECT_EQ(texts, (std::vector<std::string>{"Valve", "Hidden", "P-101"}));
}

// Each case adds one kind of excess to a drawing that also holds a plain line. The line could be
// imported by itself, so an empty layer afterwards shows that the whole drawing was refused before
// conversion began.
TEST_F(DxfBlockImport, DrawingsBeyondTheBudgetsAreRefusedBeforeAnyCopy)
{
    struct Case {
        const char* what;
        std::function<void(DbBuilder&)> make;
        FileProblem::Cause cause;
    };
    const Case cases[] = {
        {"a block inserting itself through another",
         [](DbBuilder& b) {
             const std::int32_t a = b.Block("A");
             const std::int32_t c = b.Block("C");
             b.BlockLine(a, {0, 0, 0}, {1, 1, 0});
             b.Insert(c, {0, 0, 0}, a);
             b.Insert(a, {0, 0, 0}, c);
             b.Insert(a, {0, 0, 0});
         },
         FileProblem::Cause::SelfContainingBlock},
        {"a multiple insert of a million copies",
         [](DbBuilder& b) {
             const std::int32_t a = b.Block("A");
             b.BlockLine(a, {0, 0, 0}, {1, 1, 0});
             auto grid = std::make_unique<cad::MInsertBlock>();
             grid->block = a;
             // 1000 rows by 1000 columns is 1,000,000 cells from a single entity.
             grid->rows = 1000;
             grid->columns = 1000;
             b.Add(std::move(grid));
         },
         FileProblem::Cause::InsertTooLarge},
        {"blocks forty deep",
         [](DbBuilder& b) {
             std::int32_t inner = b.Block("B0");
             b.BlockLine(inner, {0, 0, 0}, {1, 1, 0});
             // Wraps each block in the next, B0 in B1 up to B38 in B39, so the model's one
             // reference leads through forty levels. There is no loop and just one line to copy:
             // depth alone causes the refusal.
             for (int i = 1; i < 40; ++i) {
                 const std::int32_t outer = b.Block("B" + std::to_string(i));
                 b.Insert(inner, {1, 0, 0}, outer);
                 inner = outer;
             }
             b.Insert(inner, {0, 0, 0});
         },
         FileProblem::Cause::BlocksNestedTooDeep},
        {"copies beyond the object budget",
         [](DbBuilder& b) {
             const std::int32_t a = b.Block("A");
             for (int i = 0; i < 100; ++i)
                 b.BlockLine(a, {0, 0, 0}, {1, 1, 0});
             // Each insert has 1000 cells of 100 lines, 100,000 copies, and passes alone. Together
             // the 21 make 2,100,000, so the refusal comes from the total over the drawing.
             for (int i = 0; i < 21; ++i) {
                 auto grid = std::make_unique<cad::MInsertBlock>();
                 grid->block = a;
                 grid->rows = 1000;
                 b.Add(std::move(grid));
             }
         },
         FileProblem::Cause::TooManyObjects},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSolvaneDoc fresh;
        NewImportDrawing(fresh);
        DbBuilder b;
        b.Line({0, 0, 0}, {1, 1, 0});
        c.make(b);
        COpenDWGio engine(fresh, host);
        engine.m_unitSize = 1000.0;
        // New for each case, so a cause left by the case before cannot satisfy the check.
        FileProblem refused;
        EXPECT_FALSE(ImportDatabase(engine, std::move(b.db), refused));
        EXPECT_EQ(refused.m_cause, c.cause);
        EXPECT_TRUE(fresh.GetLayer(0)->m_shapes.IsEmpty());
    }
}

} // namespace
