// Texts, attributes and multiline texts imported from databases built in
// code: the formatting codes of the text string, the font a text style
// gives, the frame placed by the alignment and turned with the text, and the
// frames of multiline texts.

#include "DxfImportSupport.h"

#include "kernel/StyledText.h"
#include "kernel/StyledTextStyle.h"
#include "model/VQText.h"
#include "platform/CodePage.h"
#include "platform/Language.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Entities hold their rotation in radians, so the tests multiply degrees by this; a text's
// m_rotation holds degrees times 65536.
constexpr double kDegree = std::numbers::pi / 180.0;
// The frame's margin about a text's characters: 3 points.
constexpr Fixed kMargin = 3 * 65536;

// The style a text starts with before any code is read. Its colour and face name differ from what
// the codes checked below set, so a style that was restored can be told from one that was set.
CStyledTextStyle Initial()
{
    CStyledTextStyle style;
    style.m_color = 0x123456;
    style.m_font.lfHeight = -12;
    style.m_font.lfWeight = 400;
    SetFaceName(style.m_font, "Init");
    return style;
}

// The raw bytes of the text, not decoded characters: a double-byte character counts as two here
// and in the expected strings.
std::string Chars(const CStyledText& t)
{
    return {t.Chars().begin(), t.Chars().end()};
}

// strnlen stops at LF_FACESIZE, so a name that fills the whole array without a closing zero is not
// read past its end.
std::string Face(const CStyledTextStyle& s)
{
    return std::string(s.m_font.lfFaceName, strnlen(s.m_font.lfFaceName, LF_FACESIZE));
}

// The count that BuildStyledText returns leaves out line breaks: "A\PB\pC" becomes five characters
// but counts 3, and "\P" alone counts 0 although the text holds a break.
TEST(DxfStyledText, FormattingCodesBecomeCharactersAndStyles)
{
    struct Case {
        const char* in;
        std::string chars;
        int count;
    };
    // The expected "\xC6" "50" is written as two literals because a hex escape takes in the hex
    // digits that follow it; in one literal the 50 would become part of the escape.
    const Case cases[] = {
        {"{\\C1;Red} text", "Red text", 8},
        {"\\fArial|b1|i0;Bold", "Bold", 4},
        {"\\S1#2;", "1/2", 3},
        {"A\\PB\\pC", "A\nB\nC", 3},
        {"\\P", "\n", 0},
        {"%%%", "%", 1},
        {"%%065%%127", "AE", 2},
        {"%%c50", "\xC6" "50", 3},
        {"%%d %%p", "\xB0 \xB1", 3},
        {"\\H2.5x;big\\A1;!", "big!", 4},
        {"\\\\\\{\\}", "\\{}", 3},
        {"\\Kx\\Oy", "xy", 2},
        {"\\U+00E9x", "x", 1},
        {"\\M+18140", "\x81\x40", 2},
        {"50% %x", "50% %x", 6},
        {"%%q3", "3", 1},
        {"{\\Lunder}\\lplain", "underplain", 10},
        // Codes left open are plain text.
        {"\\C1 red", "\\C1 red", 7},
        {"\\fArial", "\\fArial", 7},
        {"\\U+12", "\\U+12", 5},
        {"\\S1#2", "\\S1#2", 5},
        {"%%12", "%%12", 4},
        {"%%", "%%", 2},
        {"tail\\", "tail\\", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        CStyledText t;
        // Starts as true, so that the check below also shows that BuildStyledText writes false
        // when it cuts nothing.
        bool truncated = true;
        EXPECT_EQ(COpenDWGio::BuildStyledText(c.in, t, Initial(), &truncated), c.count);
        EXPECT_EQ(Chars(t), c.chars);
        EXPECT_FALSE(truncated);
    }
}

// Codes that carry a value up to ";" (oblique angle, tracking, width, a
// colour of its own) leave nothing of it in the text; "\~" is a space and
// "\N", the end of a column, a line break.
TEST(DxfStyledText, CodesWithAValueLeaveNoneOfItAndColumnsBreak)
{
    struct Case {
        const char* in;
        std::string chars;
        int count;
    };
    const Case cases[] = {
        {"\\Q15;\\T2;\\W2;wide", "wide", 4},
        {"\\Q-10.5;oblique \\T1.2;track", "oblique track", 13},
        {"\\c16711680;BLUE", "BLUE", 4},
        {"a\\~b", "a b", 3},
        {"text\\Ncolumn two", "text\ncolumn two", 14},
        // Left open: plain text.
        {"\\Q15", "\\Q15", 4},
        {"\\c255", "\\c255", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        CStyledText t;
        EXPECT_EQ(COpenDWGio::BuildStyledText(c.in, t, Initial()), c.count);
        EXPECT_EQ(Chars(t), c.chars);
    }
    // The colour of its own: red in the low byte, so 0xFF0000 is blue.
    CStyledText t;
    // Small c takes a colour value and big C a colour number: 255 after "\c" is pure red, while
    // "\C255" gives the grey 0xB3B3B3 in the next test. The value 16711680 is 0xFF0000. B is
    // character 0 and R character 1, as codes and braces take no place in the text.
    COpenDWGio::BuildStyledText("{\\c16711680;B}\\c255;R", t, Initial());
    CStyledTextStyle s;
    t.GetStyleAt(0, s);
    EXPECT_EQ(s.m_color, 0xFF0000u);
    t.GetStyleAt(1, s);
    EXPECT_EQ(s.m_color, 0x0000FFu);
}

TEST(DxfStyledText, StylesFollowTheCodesAndBracesRestoreThem)
{
    CStyledTextStyle s;
    {
        CStyledText t;
        // Character 3 is the space after "Red", the first one behind the closing brace. It has the
        // starting colour again although no code sets it back.
        COpenDWGio::BuildStyledText("{\\C1;Red} text", t, Initial());
        t.GetStyleAt(0, s);
        EXPECT_EQ(s.m_color, 0x0000FFu);
        t.GetStyleAt(3, s);
        EXPECT_EQ(s.m_color, 0x123456u);
        EXPECT_EQ(Face(s), "Init");
    }
    {
        CStyledText t;
        COpenDWGio::BuildStyledText("\\fArial|b1|i0;B\\fromans.shx|i1|c128;I", t, Initial());
        t.GetStyleAt(0, s);
        EXPECT_EQ(Face(s), "Arial");
        EXPECT_EQ(s.m_font.lfWeight, 700);
        EXPECT_EQ(s.m_font.lfItalic, 0);
        t.GetStyleAt(1, s);
        EXPECT_EQ(Face(s), "romans");
        EXPECT_EQ(s.m_font.lfWeight, 700);
        EXPECT_EQ(s.m_font.lfItalic, 1);
    }
    {
        CStyledText t;
        // The sign made by "%%c" is a byte of the Symbol font, so that one character changes its
        // face and the 5 after it returns to the font before, without any braces.
        COpenDWGio::BuildStyledText("%%c5", t, Initial());
        t.GetStyleAt(0, s);
        EXPECT_EQ(Face(s), "Symbol");
        t.GetStyleAt(1, s);
        EXPECT_EQ(Face(s), "Init");
    }
    {
        CStyledText t;
        // The text becomes "abcdef". "\L" underlines b, "\l" ends it before c, and "%%u" starts it
        // again at d; the colour codes before e and f leave the underline on, which gives 0, 1, 0,
        // 1, 1, 1.
        COpenDWGio::BuildStyledText("a\\Lb\\lc%%ud\\C7;e\\C255;f", t, Initial());
        const BYTE underline[] = {0, 1, 0, 1, 1, 1};
        for (int i = 0; i < 6; ++i) {
            t.GetStyleAt(i, s);
            EXPECT_EQ(s.m_font.lfUnderline, underline[i]) << i;
        }
        t.GetStyleAt(4, s);
        EXPECT_EQ(s.m_color, 0u);
        t.GetStyleAt(5, s);
        EXPECT_EQ(s.m_color, 0xB3B3B3u);
    }
    {
        // Outer braces open the first level: a brace inside closes it.
        CStyledText t;
        COpenDWGio::BuildStyledText("{\\C1;a}b}", t, Initial());
        EXPECT_EQ(Chars(t), "ab");
        t.GetStyleAt(1, s);
        EXPECT_EQ(s.m_color, 0x123456u);
    }
}

TEST(DxfStyledText, DoubleByteCharactersAreNeverTakenApart)
{
    // The system code page outlives this test, so it is kept here and put back before the checks.
    // Both the conversion from UTF-8 and BuildStyledText have to run while it is Japanese.
    const int before = CodePage::System();
    CodePage::SetSystem(CodePage::Japanese);
    // "ソ" and "表" end in the byte of a backslash.
    const std::string japanese = CodePage::FromUtf8("ソ表\\P{\\C1;ソ}");
    CStyledText t;
    // The text's bytes are in the code page of its font's character set.
    CStyledTextStyle initial = Initial();
    initial.m_font.lfCharSet = SHIFTJIS_CHARSET;
    const int count = COpenDWGio::BuildStyledText(japanese, t, initial);
    CodePage::SetSystem(before);
    // Read byte by byte, the second byte 5C of a character would start a code: before "\P" it
    // would pair up to an escaped backslash and leave a plain P, and before "}" it would make a
    // printed brace instead of closing the group.
    EXPECT_EQ(Chars(t), "\x83\x5C\x95\x5C\n\x83\x5C");
    // Three characters of two bytes each; the line break is not counted.
    EXPECT_EQ(count, 6);
    CStyledTextStyle s;
    // Bytes 0 to 3 are the first two characters and 4 is the break, so 5 is the first byte of the
    // character inside the braces, where "\C1" makes it red.
    t.GetStyleAt(5, s);
    EXPECT_EQ(s.m_color, 0x0000FFu);
}

TEST(DxfStyledText, ALongTextIsCutToWhatATextHolds)
{
    CStyledText t;
    // Starts as false here, so that the check shows the cut being reported.
    bool truncated = false;
    const std::string longText(kMaxImportedTextChars + 100, 'a');
    EXPECT_EQ(COpenDWGio::BuildStyledText(longText, t, Initial(), &truncated), kMaxImportedTextChars);
    EXPECT_TRUE(truncated);
    EXPECT_EQ(t.GetLength(), kMaxImportedTextChars);
    // A style for every character: the table of styles holds them all.
    std::string coloured;
    // The colour number runs from 1 to 250 and starts over, so it differs between any two
    // neighbouring x. The underline code stands behind its x and therefore acts on the next one.
    for (int i = 0; i < 40000; ++i)
        coloured += "\\C" + std::to_string(1 + i % 250) + ";x" + (i % 2 ? "\\L" : "\\l");
    CStyledText u;
    EXPECT_LE(COpenDWGio::BuildStyledText(coloured, u, Initial(), &truncated), kMaxImportedTextChars);
    EXPECT_TRUE(truncated);
}

// A test fills a DbBuilder, passes it to Run and compares the texts from Texts with anchors from
// At. The importer stays a member after the import because At uses its transform, so At may be
// called only after Run. The interface language is shared with other tests, so it is kept in SetUp
// and put back in TearDown.
class DxfTextImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_language = InterfaceLanguage();
        SetInterfaceLanguage(UiLanguage::English);
        NewImportDrawing(doc);
    }
    void TearDown() override { SetInterfaceLanguage(m_language); }

    // The added line gives every drawing the same extents, whatever texts it holds. The database
    // is moved out of the builder, so a builder serves for one run, and references to its entities
    // should not be used afterwards.
    bool Run(DbBuilder& b)
    {
        // Extents from (0, 0) to (200, 100).
        b.Line({0, 0, 0}, {200, 100, 0});
        io = std::make_unique<COpenDWGio>(doc, host);
        io->m_unitSize = 1000.0;
        io->m_bMetric = 1;
        return ImportDatabase(*io, std::move(b.db), problem);
    }
    // The texts made, in the order their entities came.
    std::vector<CVQText*> Texts() const
    {
        std::vector<CVQText*> out;
        const auto& objects = doc.GetLayer(0)->m_shapes.Objects();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            if (auto* text = dynamic_cast<CVQText*>(*it))
                out.push_back(text);
        }
        return out;
    }
    // Where the import puts a CAD point, in the drawing's 16.16 fixed point. Adding 0.5 before the
    // cast, which cuts off the fraction, rounds a positive value to the nearest unit.
    LongPoint At(double x, double y) const
    {
        double px = 0.0;
        double py = 0.0;
        io->m_xform.TransformPoint(x, y, px, py);
        return LongPoint{Fixed(px * 65536.0 + 0.5), Fixed(py * 65536.0 + 0.5)};
    }

    CSolvaneDoc doc;
    ScriptedImportHost host;
    std::unique_ptr<COpenDWGio> io;
    FileProblem problem;
    UiLanguage m_language = UiLanguage::English;
};

// Both points start out equal, so the anchor is the same whichever of them the alignment uses. The
// entity belongs to the database; the reference returned lets a test set further fields before
// Run.
cad::Text& AddText(DbBuilder& b, const char* s, cad::Point3 at, int u = 0, int v = 0)
{
    auto e = std::make_unique<cad::Text>();
    e->text = s;
    e->position = at;
    e->alignmentPoint = at;
    e->height = 2.5;
    e->horizontalMode = u;
    e->verticalMode = v;
    return b.Add(std::move(e));
}

TEST_F(DxfTextImport, TheAlignmentPlacesTheFrameAboutTheAnchor)
{
    // In the expected values justification 0, 1, 2 is left, centre, right, and alignment 0, 1, 2
    // is top, middle, bottom.
    struct Case {
        int u, v;
        BYTE justification, alignment;
    };
    // left, centre, right, aligned, middle, fit against baseline, bottom,
    // middle and top.
    const Case cases[] = {
        {0, 0, 0, 2}, {1, 0, 1, 2}, {2, 0, 2, 2}, {3, 0, 0, 2}, {4, 0, 1, 1}, {5, 0, 0, 2},
        {0, 1, 0, 2}, {0, 2, 0, 1}, {0, 3, 0, 0}, {2, 3, 2, 0}, {1, 2, 1, 1},
    };
    DbBuilder b;
    for (const Case& c : cases) {
        // The alignment point differs from the position where it counts.
        cad::Text& t = AddText(b, "ABC", {10, 20, 0}, c.u, c.v);
        t.alignmentPoint = {30, 40, 0};
    }
    ASSERT_TRUE(Run(b));
    const std::vector<CVQText*> texts = Texts();
    ASSERT_EQ(texts.size(), std::size(cases));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        CVQText& t = *texts[i];
        EXPECT_EQ(t.m_textParams.m_hJustify, c.justification);
        EXPECT_EQ(t.m_textParams.m_vJustify, c.alignment);
        EXPECT_EQ(t.m_rotation, 0);
        // Aligned (3), fit (5) and plain left on the baseline start from the position, the others
        // from the alignment point. So {0, 3} takes (30, 40): its vertical mode is not 0, although
        // it is a left text.
        const bool atPosition = c.u == 3 || c.u == 5 || (c.u == 0 && c.v == 0);
        const LongPoint anchor = atPosition ? At(10, 20) : At(30, 40);
        // Corner 0 is the top left and corner 2 the bottom right, as y grows down the page.
        const LongPoint p0 = t.GetShapePoint(0);
        const LongPoint p2 = t.GetShapePoint(2);
        ASSERT_LT(p0.x, p2.x);
        ASSERT_LT(p0.y, p2.y);
        // A left text's characters start on the anchor, a right text's end
        // on it: the frame reaches its margin beyond.
        if (c.justification == 0)
            EXPECT_EQ(p0.x, anchor.x - kMargin);
        else if (c.justification == 2)
            EXPECT_EQ(p2.x, anchor.x + kMargin);
        else
            EXPECT_LE(std::abs(std::int64_t(p0.x) + p2.x - 2 * std::int64_t(anchor.x)), 2);
        if (c.alignment == 0) {
            EXPECT_EQ(p0.y, anchor.y);
        } else if (c.alignment == 1) {
            // The anchor is in the middle when top plus bottom is twice its y. The sum is made in
            // 64 bits so that it cannot overflow, and 2 units of 1/65536 point are allowed for
            // rounding.
            EXPECT_LE(std::abs(std::int64_t(p0.y) + p2.y - 2 * std::int64_t(anchor.y)), 2);
        } else if (c.v == 0) {
            // On the baseline: moved down by the descent, whole units, and
            // the margin, so the frame reaches below the anchor.
            const std::int64_t below = std::int64_t(p2.y) - anchor.y;
            // 0x30000 is the margin of 3 points. With a descent of 2 points, for example, below is
            // 0x50000, and taking off the margin leaves 0x20000, a whole number of points. The
            // last check keeps the anchor under the frame's top.
            EXPECT_GT(below, 0x30000);
            EXPECT_EQ((below - 0x30000) % 0x10000, 0);
            EXPECT_LT(below, std::int64_t(p2.y) - p0.y);
        } else {
            EXPECT_EQ(p2.y, anchor.y);
        }
    }
}

TEST_F(DxfTextImport, TurnedTextsTurnTheirFrameAboutTheAnchor)
{
    DbBuilder b;
    // Vertical mode 3 puts the frame's top edge on the anchor, so no descent enters the places
    // checked below.
    AddText(b, "Up", {50, 50, 0}, 0, 3).rotation = 90 * kDegree;
    AddText(b, "Slant", {50, 50, 0}, 0, 3).rotation = 30 * kDegree;
    ASSERT_TRUE(Run(b));
    const std::vector<CVQText*> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->m_rotation, 90 << 16);
    EXPECT_EQ(texts[1]->m_rotation, 30 << 16);
    // Corner 0 is the frame's margin back along the baseline from the
    // anchor; the baseline runs up the page (y falls).
    const LongPoint anchor = At(50, 50);
    EXPECT_LE(std::abs(texts[0]->GetShapePoint(0).x - anchor.x), 1);
    EXPECT_LE(std::abs(texts[0]->GetShapePoint(0).y - (anchor.y + kMargin)), 1);
    EXPECT_LE(std::abs(texts[0]->GetShapePoint(1).x - anchor.x), 1);
    EXPECT_LT(texts[0]->GetShapePoint(1).y, anchor.y);
    // The top edge passes through the anchor, so the direction from there to corner 1 is that of
    // the baseline. The y is negated for atan2 because it grows downwards in the drawing.
    const LongPoint run{texts[1]->GetShapePoint(1).x - anchor.x, texts[1]->GetShapePoint(1).y - anchor.y};
    EXPECT_NEAR(std::atan2(-double(run.y), double(run.x)) / kDegree, 30.0, 0.5);
}

TEST_F(DxfTextImport, TheStyleGivesTheFontAndTheEntityTheColour)
{
    DbBuilder b;
    cad::TextStyle arial;
    arial.name = "A";
    arial.typeface = "Arial";
    arial.bold = true;
    arial.pitchAndFamily = 34;
    const std::int32_t a = b.db->AddTextStyle(arial);
    cad::TextStyle shx;
    shx.name = "S";
    shx.fontFile = "romans.SHX";
    shx.italic = true;
    const std::int32_t s = b.db->AddTextStyle(shx);
    cad::TextStyle plain;
    plain.name = "P";
    plain.fontFile = "txt";
    const std::int32_t p = b.db->AddTextStyle(plain);
    const auto red = b.Layer("RED", 1);
    AddText(b, "a", {0, 0, 0}).style = a;
    AddText(b, "s", {0, 0, 0}).style = s;
    AddText(b, "p", {0, 0, 0}).style = p;
    // No style is set on this text or the next, and both are expected in BigFont. Colour 3 is the
    // entity's own and gives green.
    AddText(b, "n", {0, 0, 0}).colour = 3;
    AddText(b, "r", {0, 0, 0}).layer = 0;
    // The last entity is still the text "r", as Run adds its line later. It has no colour of its
    // own, so its red shows that the layer's colour is used.
    b.db->modelSpace.back()->layer = red;
    ASSERT_TRUE(Run(b));
    std::vector<CVQText*> texts = Texts();
    const auto& onRed = doc.GetLayer(1)->m_shapes.Objects();
    ASSERT_EQ(onRed.size(), 1u);
    // Texts looks at layer 0 only, so the text on RED is fetched by hand and goes last, in line
    // with the last expected entry. A failed cast gives null, which the loop checks before use.
    texts.push_back(dynamic_cast<CVQText*>(onRed[0]));
    ASSERT_EQ(texts.size(), 5u);
    struct Expected {
        const char* face;
        LONG weight;
        BYTE italic;
        COLORREF colour;
    };
    const Expected expected[] = {
        {"Arial", 700, 0, 0}, {"romans", 400, 1, 0}, {"txt", 400, 0, 0}, {"BigFont", 400, 0, 0x00FF00},
        {"BigFont", 400, 0, 0x0000FF},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(texts[i]);
        CStyledTextStyle style;
        texts[i]->GetBody().GetStyleAt(0, style);
        EXPECT_EQ(Face(style), expected[i].face);
        EXPECT_EQ(style.m_font.lfWeight, expected[i].weight);
        EXPECT_EQ(style.m_font.lfItalic, expected[i].italic);
        EXPECT_EQ(style.m_color, expected[i].colour);
        // 2.5 units at 2.8 drawing units each, as 1.389 times that in
        // points, at 96 pixels to the inch: 9 points, 12 pixels.
        EXPECT_EQ(style.m_font.lfHeight, -12);
    }
}

TEST_F(DxfTextImport, InvisibleAttributesDefinitionsAndEmptyStringsMakeNothing)
{
    DbBuilder b;
    auto hidden = std::make_unique<cad::Attribute>();
    hidden->text = "x";
    // Flag 1 makes the attribute invisible. The definition below has no flag set and makes nothing
    // either.
    hidden->flags = 1;
    b.Add(std::move(hidden));
    auto definition = std::make_unique<cad::AttributeDefinition>();
    definition->text = "x";
    b.Add(std::move(definition));
    // Line breaks alone count as no characters in BuildStyledText, and such a text makes no
    // object, like the empty one after it.
    AddText(b, "\\P\\P", {0, 0, 0});
    AddText(b, "", {0, 0, 0});
    auto constant = std::make_unique<cad::AttributeDefinition>();
    constant->text = "kept";
    // Flag 2 marks a constant definition, the one kind here whose own text is drawn.
    constant->flags = 2;
    constant->height = 2.5;
    b.Add(std::move(constant));
    ASSERT_TRUE(Run(b));
    const std::vector<CVQText*> texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(Chars(texts[0]->GetBody()), "kept");
    EXPECT_TRUE(host.reports.empty());
}

TEST_F(DxfTextImport, ALongTextIsCutWithOneMessage)
{
    DbBuilder b;
    const std::string longText(kMaxImportedTextChars + 5, 'x');
    AddText(b, longText.c_str(), {0, 0, 0});
    auto m = std::make_unique<cad::MText>();
    m->contents = longText;
    m->height = 2.5;
    b.Add(std::move(m));
    ASSERT_TRUE(Run(b));
    const std::vector<CVQText*> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    for (CVQText* t : texts)
        EXPECT_EQ(t->GetBody().GetLength(), kMaxImportedTextChars);
    // Two texts are cut but one message comes for the whole import. It has to show the limit in
    // plain digits, without separators between thousands.
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].indexOf(QString::number(kMaxImportedTextChars)), -1);
}

// The attachment runs from 1 to 9 row by row: 1 is top left, 3 top right, 5 the middle and 9
// bottom right.
cad::MText& AddMText(DbBuilder& b, const char* s, cad::Point3 at, int attachment)
{
    auto e = std::make_unique<cad::MText>();
    e->contents = s;
    e->location = at;
    e->height = 2.5;
    e->attachment = attachment;
    return b.Add(std::move(e));
}

TEST_F(DxfTextImport, MultilineTextsTakeTheirAttachmentSpacingAndFrame)
{
    DbBuilder b;
    for (int a = 1; a <= 9; ++a)
        AddMText(b, "one\\Ptwo", {50, 50, 0}, a);
    const double factors[] = {1.0, 1.19, 1.2, 1.69, 1.7, 2.5};
    for (double f : factors)
        AddMText(b, "s", {50, 50, 0}, 1).lineSpacingFactor = f;
    cad::MText& framed = AddMText(b, "framed", {50, 50, 0}, 1);
    framed.actualWidth = 30;
    framed.actualHeight = 10;
    cad::MText& widthOnly = AddMText(b, "w", {50, 50, 0}, 1);
    widthOnly.actualWidth = 20;
    AddMText(b, "up", {50, 50, 0}, 1).direction = {0, 1, 0};
    ASSERT_TRUE(Run(b));
    const std::vector<CVQText*> texts = Texts();
    // The checks below go by index, so the order of adding matters: 0 to 8 are the attachments, 9
    // to 14 the spacing factors, 15 the framed text, 16 the one with a width only and 17 the
    // turned one.
    ASSERT_EQ(texts.size(), 9u + std::size(factors) + 3u);
    const LongPoint anchor = At(50, 50);
    for (int a = 1; a <= 9; ++a) {
        SCOPED_TRACE(a);
        const CVQText& t = *texts[std::size_t(a - 1)];
        // The remainder gives the column and the row follows from the range: attachment 6 leaves
        // 0, so it is right, and lies in 4 to 6, so it is middle.
        const BYTE justification = (a % 3 == 2) ? 1 : (a % 3 == 0) ? 2 : 0;
        const BYTE alignment = a <= 3 ? 0 : a <= 6 ? 1 : 2;
        EXPECT_EQ(t.m_textParams.m_hJustify, justification);
        EXPECT_EQ(t.m_textParams.m_vJustify, alignment);
        EXPECT_EQ(t.GetMode(), CVQText::kAutoResize);
        EXPECT_EQ(Chars(t.GetBody()), "one\ntwo");
        const LongPoint p0 = t.GetShapePoint(0);
        const LongPoint p2 = t.GetShapePoint(2);
        // Unlike a single-line text, whose frame reaches its margin beyond the anchor, a multiline
        // text has the edge of its frame on the anchor.
        if (justification == 0) {
            EXPECT_EQ(p0.x, anchor.x);
        }
        if (justification == 2) {
            EXPECT_EQ(p2.x, anchor.x);
        }
        if (alignment == 0) {
            EXPECT_EQ(p0.y, anchor.y);
        }
        if (alignment == 2) {
            EXPECT_EQ(p2.y, anchor.y);
        }
    }
    // Factors below 1.2 give 0, from 1.2 to below 1.7 give 1, and from 1.7 on give 2; 1.19 and
    // 1.69 lie just under the two limits.
    const std::int16_t spacing[] = {0, 0, 1, 1, 2, 2};
    for (std::size_t i = 0; i < std::size(factors); ++i)
        EXPECT_EQ(texts[9 + i]->m_textParams.m_lineSpacing, spacing[i]) << factors[i];
    // A given size: its width and height at the scale, with room for the
    // font (size 2.5 x 2.8 x 1.389 drawing units) and the margins.
    const double size = 2.5 * 2.8 * 1.3888888888888888;
    const CVQText& f = *texts[15];
    EXPECT_EQ(f.GetMode(), CVQText::kFixedFrame);
    // The size is about 9.72 here, not cut to whole points as the font is: the width is 84 + 19.44
    // + 6 = 109.44 points and the height 28 + 4.86 + 6 = 38.86.
    EXPECT_NEAR((f.GetShapePoint(2).x - f.GetShapePoint(0).x) / 65536.0, 30 * 2.8 + 2 * size + 6, 1e-4);
    EXPECT_NEAR((f.GetShapePoint(2).y - f.GetShapePoint(0).y) / 65536.0, 10 * 2.8 + 0.5 * size + 6, 1e-4);
    const CVQText& w = *texts[16];
    EXPECT_EQ(w.GetMode(), CVQText::kFixedFrame);
    // With no height given, the width of 20 stands in for it: 56 + 4.86 + 6 = 66.86 points.
    EXPECT_NEAR((w.GetShapePoint(2).y - w.GetShapePoint(0).y) / 65536.0, 20 * 2.8 + 0.5 * size + 6, 1e-4);
    // The turn comes from the direction vector: (0, 1, 0) points up the page, which is 90 degrees.
    EXPECT_EQ(texts[17]->m_rotation, 90 << 16);
}

} // namespace
