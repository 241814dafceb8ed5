// The text object's TEXT entities read back by the tests' own checker: runs
// too wide for the frame cut into pieces on the lines below, never inside a
// double-byte character; justification, line spacing, turned texts, colours
// and runs side by side.

#include "DxfTestSupport.h"

#include "model/VQRectangle.h"
#include "model/VQText.h"
#include "platform/CodePage.h"
#include "platform/Language.h"
#include "platform/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// A frame from (x, 100) whose edge 0-1 is width long, over a rectangle that
// fixes the drawing's extents from (0, 0) to (720, 360): a point (x, y) is
// (x / 72, (360 - y) / 72) in the file.
double X(double x)
{
    return x / 72.0;
}

// A distance of the file in whole points: the file's values carry six
// decimals, so differences of them are compared in points.
long Points(double dxf)
{
    return std::lround(dxf * 72.0);
}

CStyledTextStyle Style(const CSolvaneDoc& doc, LONG height, COLORREF color = RGB(0, 0, 0))
{
    CStyledTextStyle style;
    style.m_font = doc.DefaultText().m_font;
    SetFaceName(style.m_font, "Arial");
    style.m_font.lfCharSet = CodePage::System() == CodePage::Japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
    style.m_font.lfHeight = height;
    style.m_color = color;
    return style;
}

class DxfTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_language = InterfaceLanguage();
        m_codePage = CodePage::System();
        SetInterfaceLanguage(UiLanguage::English);
        CodePage::SetSystem(CodePage::Western);
        NewDrawing(m_doc, "Text");
        auto* frame = new CVQRectangle(CVQRectangle::kCornerDrawn);
        const LongPoint corners[4] = {P(0, 0), P(720, 0), P(720, 360), P(0, 360)};
        for (int i = 0; i < 4; ++i)
            frame->SetShapePoint(i, corners[i]);
        AddShape(*m_doc.GetLayer(0), frame);
    }
    void TearDown() override
    {
        SetInterfaceLanguage(m_language);
        CodePage::SetSystem(m_codePage);
    }

    // A fixed-frame text at (x, 100), width wide, with the settings.
    CVQText& AddText(int x, int width, BYTE justify = TextParams::kJustifyLeft,
                     std::int16_t spacing = TextParams::kSpacingSingle, Fixed rotation = 0)
    {
        auto* text = new CVQText(CVQText::kFixedFrame);
        const LongPoint corners[4] = {P(x, 100), P(x + width, 100), P(x + width, 200), P(x, 200)};
        for (int i = 0; i < 4; ++i)
            text->SetShapePoint(i, corners[i]);
        TextParams params;
        params.m_hJustify = justify;
        params.m_lineSpacing = spacing;
        text->SetTextParams(params);
        text->m_rotation = rotation;
        AddShape(*m_doc.GetLayer(0), text);
        return *text;
    }
    void Append(CVQText& text, const std::string& chars, const CStyledTextStyle& style)
    {
        for (const char c : chars)
            text.GetBody().AppendChar(c, style);
    }
    DxfDrawing Written()
    {
        DxfDrawing d = ReadDxfForTest(WriteToString(m_doc));
        EXPECT_TRUE(d.errors.empty()) << JoinErrors(d);
        return d;
    }

    CSolvaneDoc m_doc;
    UiLanguage m_language = UiLanguage::English;
    int m_codePage = CodePage::Western;
};

// The pieces of one long run: together the run, each within the frame's
// width less its margins (where the drawn text wraps), each after the
// frame's left margin on a line of its own below the one before, evenly
// spaced; double spacing spaces them twice as far.
TEST_F(DxfTextTest, ARunTooWideForTheFrameGoesOnInPiecesOnTheLinesBelow)
{
    const std::string run = "The quick brown fox jumps over the lazy dog again and again";
    CVQText& single = AddText(20, 60);
    Append(single, run, Style(m_doc, -16));
    CVQText& twice = AddText(300, 60, TextParams::kJustifyLeft, TextParams::kSpacingDouble);
    Append(twice, run, Style(m_doc, -16));
    const DxfDrawing d = Written();
    const auto pieces = d.Find("TEXT", "Text");
    ASSERT_EQ(pieces.size() % 2, 0u);
    const std::size_t n = pieces.size() / 2;
    ASSERT_GE(n, 4u);

    std::string joined;
    long step = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const DxfEntity& piece = *pieces[i];
        joined += piece.Str(1);
        EXPECT_TRUE(Near6(piece.Real(10), X(20 + 3))) << i;
        const double width = (piece.Real(11) - piece.Real(10)) * 72.0;
        EXPECT_LE(width, 54.0 + 0.001) << piece.Str(1);
        EXPECT_GT(width, 0.0);
        EXPECT_EQ(piece.Str(21), piece.Str(20));
        if (i > 0) {
            const long down = Points(pieces[i - 1]->Real(20) - piece.Real(20));
            EXPECT_GT(down, 0) << i;
            if (i == 1)
                step = down;
            EXPECT_EQ(down, step) << i;
        }
    }
    EXPECT_EQ(joined, run);
    // The other text, double-spaced, is cut the same way.
    ASSERT_EQ(pieces[n]->Str(1), pieces[0]->Str(1));
    EXPECT_EQ(Points(pieces[n]->Real(20) - pieces[n + 1]->Real(20)), 2 * step);
    EXPECT_TRUE(Near6(pieces[0]->Real(20), pieces[n]->Real(20))) << "the first line is not spaced";
}

// A line break starts a line; an empty line between two lines takes a line
// of its own and writes nothing.
TEST_F(DxfTextTest, LineBreaksAndEmptyLinesMoveDown)
{
    CVQText& two = AddText(20, 300);
    Append(two, "one\ntwo", Style(m_doc, -16));
    CVQText& three = AddText(400, 300);
    Append(three, "one\n\ntwo", Style(m_doc, -16));
    const DxfDrawing d = Written();
    const auto pieces = d.Find("TEXT", "Text");
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[1]->Str(1), "two");
    EXPECT_EQ(pieces[3]->Str(1), "two");
    const long step = Points(pieces[0]->Real(20) - pieces[1]->Real(20));
    EXPECT_GT(step, 0);
    EXPECT_EQ(Points(pieces[2]->Real(20) - pieces[3]->Real(20)), 2 * step);
    EXPECT_TRUE(Near6(pieces[1]->Real(10), X(20 + 3)));
}

// The line spacing sets the distance between baselines: once, one and a
// half times (in whole points, truncated) or twice the single distance.
TEST_F(DxfTextTest, LineSpacingSetsTheDistanceBetweenBaselines)
{
    const std::int16_t spacings[] = {TextParams::kSpacingSingle, TextParams::kSpacingOneAndHalf,
                                     TextParams::kSpacingDouble};
    for (int i = 0; i < 3; ++i) {
        CVQText& text = AddText(20 + 200 * i, 150, TextParams::kJustifyLeft, spacings[i]);
        Append(text, "one\ntwo", Style(m_doc, -17));
    }
    const DxfDrawing d = Written();
    const auto pieces = d.Find("TEXT", "Text");
    ASSERT_EQ(pieces.size(), 6u);
    long steps[3];
    for (int i = 0; i < 3; ++i)
        steps[i] = Points(pieces[2 * i]->Real(20) - pieces[2 * i + 1]->Real(20));
    ASSERT_GT(steps[0], 0);
    EXPECT_EQ(steps[1], steps[0] * 3 / 2);
    EXPECT_EQ(steps[2], steps[0] * 2);
}

// The justification places a piece where it is drawn in the frame: after
// its left margin, in its middle or before its right margin (3 points
// each). Its height is that of the font's capitals.
TEST_F(DxfTextTest, JustificationPlacesEachPiece)
{
    struct Case {
        BYTE justify;
        int x;
    } const cases[] = {
        {TextParams::kJustifyLeft, 20}, {TextParams::kJustifyCenter, 200}, {TextParams::kJustifyRight, 400}};
    for (const Case& c : cases) {
        CVQText& text = AddText(c.x, 100, c.justify);
        Append(text, "Hi", Style(m_doc, -16));
    }
    const DxfDrawing d = Written();
    const auto pieces = d.Find("TEXT", "Text");
    ASSERT_EQ(pieces.size(), 3u);
    const double w = 100.0;
    EXPECT_TRUE(Near6(pieces[0]->Real(10), X(20 + 3)));
    EXPECT_LE(std::fabs((pieces[1]->Real(10) + pieces[1]->Real(11)) / 2 - X(200 + w / 2)), 0.5 / 72 + 1e-6);
    EXPECT_TRUE(Near6(pieces[2]->Real(11), X(400 + w - 3)));
    // A 16-pixel font is 12 points; its capitals 0.72 of that.
    for (const DxfEntity* piece : pieces)
        EXPECT_TRUE(Near6(piece->Real(40), 12 * 0.72 / 72.0));
}

// Runs side by side on one line follow each other, each in its own colour;
// a palette colour takes its entry's colour number.
TEST_F(DxfTextTest, RunsOnALineFollowEachOtherInTheirColours)
{
    CVQText& text = AddText(20, 400);
    Append(text, "red ", Style(m_doc, -16, RGB(255, 0, 0)));
    Append(text, "blue", Style(m_doc, -24, RGB(0, 0, 255)));
    const int blueEntry = m_doc.Tables().m_palette.GetNearestPaletteIndex(RGB(0, 0, 255));
    ASSERT_GE(blueEntry, 0);
    Append(text, " again", Style(m_doc, -16, 0x01000000 | COLORREF(blueEntry)));
    const DxfDrawing d = Written();
    const auto pieces = d.Find("TEXT", "Text");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0]->Int(62), 1);
    EXPECT_EQ(pieces[1]->Int(62), 5);
    EXPECT_EQ(pieces[2]->Int(62), 5);
    EXPECT_TRUE(Near6(pieces[1]->Real(10), pieces[0]->Real(11)));
    EXPECT_TRUE(Near6(pieces[2]->Real(10), pieces[1]->Real(11)));
    EXPECT_TRUE(Near6(pieces[1]->Real(40), 18 * 0.72 / 72.0));
    // One baseline for the line, whatever each run's size.
    EXPECT_TRUE(Near6(pieces[0]->Real(20), pieces[1]->Real(20)));
    EXPECT_TRUE(Near6(pieces[2]->Real(20), pieces[1]->Real(20)));
}

// A turned text carries its turn, and each piece's second point lies its
// width along the turned baseline.
TEST_F(DxfTextTest, TurnedTextsKeepTheirPiecesAlongTheirBaseline)
{
    const Fixed turns[] = {30 * 0x10000, 90 * 0x10000, 200 * 0x10000};
    for (const Fixed turn : turns) {
        CVQText& text = AddText(300, 300, TextParams::kJustifyLeft, TextParams::kSpacingSingle, turn);
        Append(text, "Wide", Style(m_doc, -16));
    }
    const DxfDrawing d = Written();
    const auto pieces = d.Find("TEXT", "Text");
    ASSERT_EQ(pieces.size(), std::size(turns));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const DxfEntity& piece = *pieces[i];
        const double degrees = turns[i] / 65536.0;
        ASSERT_TRUE(piece.Has(50));
        EXPECT_TRUE(Near6(piece.Real(50), degrees));
        const double dx = piece.Real(11) - piece.Real(10);
        const double dy = piece.Real(21) - piece.Real(20);
        double along = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
        if (along < 0)
            along += 360.0;
        EXPECT_NEAR(along, degrees, 0.05) << "the baseline's direction";
        EXPECT_GT(std::hypot(dx, dy) * 72.0, 20.0);
    }
}

// Japanese text is cut only between characters: each piece is valid in
// code page 932 (the checker reads every string so), the pieces together
// are the text, and the file declares the code page.
TEST_F(DxfTextTest, JapaneseTextIsCutBetweenCharacters)
{
    CodePage::SetSystem(CodePage::Japanese);
    // "日本語のテキスト" and ASCII between, twice.
    const std::string japanese = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67";
    const std::string run = japanese + "ab" + japanese + "c" + japanese;
    CVQText& text = AddText(20, 40);
    Append(text, run, Style(m_doc, -21));
    const DxfDrawing d = Written();
    EXPECT_EQ(d.HeaderString("$DWGCODEPAGE", 3), "ANSI_932");
    const auto pieces = d.Find("TEXT", "Text");
    ASSERT_GE(pieces.size(), 3u);
    std::string joined;
    for (const DxfEntity* piece : pieces) {
        const std::string bytes = piece->Str(1);
        ASSERT_FALSE(bytes.empty());
        // Each piece reads back to the same characters on its own.
        EXPECT_EQ(CodePage::FromUtf16(CodePage::ToUtf16(bytes, CodePage::Japanese), CodePage::Japanese), bytes);
        joined += bytes;
    }
    EXPECT_EQ(joined, run);
}

// A text typed under one interface holds runs of the other character set
// where a sign or a letter is not in its code page ("m\u00b2" under
// Japanese, "\u00d8" and "\u00e4" in a Japanese text). Each line is one
// TEXT all the same, its characters in the file's code page and the others
// escaped, whichever interface writes it.
TEST_F(DxfTextTest, RunsOfOtherCharacterSetsStayInTheTextOfTheirLine)
{
    for (const int codePage : {CodePage::Western, CodePage::Japanese}) {
        SCOPED_TRACE(codePage);
        CodePage::SetSystem(codePage);
        NewDrawing(m_doc, "Text");
        auto* frame = new CVQRectangle(CVQRectangle::kCornerDrawn);
        const LongPoint corners[4] = {P(0, 0), P(720, 0), P(720, 360), P(0, 360)};
        for (int i = 0; i < 4; ++i)
            frame->SetShapePoint(i, corners[i]);
        AddShape(*m_doc.GetLayer(0), frame);
        CStyledTextStyle japanese = Style(m_doc, -16);
        japanese.m_font.lfCharSet = SHIFTJIS_CHARSET;
        CStyledTextStyle western = japanese;
        western.m_font.lfCharSet = ANSI_CHARSET;
        // "Living 12.5 m\u00b2", then on the next line "\u914d\u7ba1 \u00d850 W\u00e4nde".
        CVQText& text = AddText(20, 600);
        Append(text, "Living 12.5 m", japanese);
        Append(text, "\xB2", western);
        Append(text, "\n\x94\x7A\x8A\xC7 ", japanese);
        Append(text, "\xD8", western);
        Append(text, "50 W", japanese);
        Append(text, "\xE4", western);
        Append(text, "nde", japanese);

        const DxfDrawing d = Written();
        // The drawing holds Japanese: the file's code page is Japanese.
        EXPECT_EQ(d.HeaderString("$DWGCODEPAGE", 3), "ANSI_932");
        const auto pieces = d.Find("TEXT", "Text");
        ASSERT_EQ(pieces.size(), 2u);
        EXPECT_EQ(pieces[0]->Str(1), "Living 12.5 m\\U+00B2");
        EXPECT_EQ(pieces[1]->Str(1), "\x94\x7A\x8A\xC7 \\U+00D850 W\\U+00E4nde");
        // Each from the line's start, as wide as its characters are drawn,
        // the second line below the first.
        for (const DxfEntity* piece : pieces) {
            EXPECT_TRUE(Near6(piece->Real(10), X(20 + 3)));
            EXPECT_GT(Points(piece->Real(11) - piece->Real(10)), 50);
        }
        EXPECT_LT(pieces[1]->Real(20), pieces[0]->Real(20));
    }
}

// A line longer than readers take in one string (libdxfrw reads about 2 KB,
// older readers 255 characters) goes on in TEXTs of at most 255 bytes,
// each just after the one before on the line's baseline, together the
// line; under the English interface a Japanese text keeps its characters
// as themselves (the file's code page is Japanese), not as escapes.
TEST_F(DxfTextTest, ALongLineIsWrittenInStringsReadersTake)
{
    CStyledTextStyle japanese = Style(m_doc, -16);
    japanese.m_font.lfCharSet = SHIFTJIS_CHARSET;
    std::string line;
    for (int i = 0; i < 300; ++i)
        line += "\x90\x51\x8E\xBA";   // 寝室
    CVQText& text = AddText(0, 30000);
    Append(text, line, japanese);
    const DxfDrawing d = Written();
    EXPECT_EQ(d.HeaderString("$DWGCODEPAGE", 3), "ANSI_932");
    const auto pieces = d.Find("TEXT", "Text");
    ASSERT_GE(pieces.size(), 5u);
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string bytes = pieces[i]->Str(1);
        EXPECT_LE(bytes.size(), 255u);
        EXPECT_EQ(bytes.find('\\'), std::string::npos);
        joined += bytes;
        EXPECT_TRUE(Near6(pieces[i]->Real(20), pieces[0]->Real(20)));
        if (i > 0) {
            EXPECT_TRUE(Near6(pieces[i]->Real(10), pieces[i - 1]->Real(11)));
        }
    }
    EXPECT_EQ(joined, line);
}

TEST_F(DxfTextTest, AnEmptyTextWritesNothing)
{
    AddText(20, 100);
    const DxfDrawing d = Written();
    EXPECT_TRUE(d.Find("TEXT").empty());
}

} // namespace
