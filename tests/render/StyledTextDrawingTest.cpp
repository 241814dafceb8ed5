// Styled text measured line by line, wrapped, drawn with its selection
// inverted. Checked by measured geometry and the presence of ink, never by
// glyph pixels.

#include "Canvas.h"

#include "kernel/StyledText.h"
#include "platform/CodePage.h"

#include "platform/DC.h"
#include "render/Mapper.h"

#include <QBuffer>
#include <QSvgGenerator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

CStyledTextStyle styleOf(const char* face, LONG height, COLORREF colour = 0, BYTE charset = ANSI_CHARSET)
{
    CStyledTextStyle style;
    style.m_color = colour;
    style.m_font.lfHeight = height;
    style.m_font.lfWeight = FW_NORMAL;
    style.m_font.lfCharSet = charset;
    SetFaceName(style.m_font, face);
    return style;
}

CStyledText textOf(const std::string& bytes, const CStyledTextStyle& style)
{
    CStyledText text;
    for (char c : bytes)
        text.AppendChar(c, style);
    return text;
}

// The pixel width of bytes in a style, at zoom 0 (lfHeight scaled by 72/96).
int widthOf(Canvas& c, const std::string& bytes, const CStyledTextStyle& style)
{
    c.ctx->SelectFont(style.m_font, 0, false);
    const int w = c.ctx->GetTextExtent(bytes.data(), int(bytes.size())).cx;
    c.ctx->RestoreFont();
    return w;
}

TEST(StyledTextLines, EmptyTextIsOneLineOfTheDefaultFont)
{
    Canvas c;
    CStyledText empty;
    TextParams params;
    SetFaceName(params.m_font, "Arial");
    RECT r;
    c.ctx->MeasureStyledText(&empty, params, r, true, 0);
    c.ctx->SelectFont(params, 0, false);
    TEXTMETRIC tm;
    c.ctx->GetTextMetrics(&tm);
    c.ctx->RestoreFont();
    EXPECT_EQ(r, (RECT{0, 0, 1, tm.tmAscent + tm.tmDescent + tm.tmExternalLeading}));
}

TEST(StyledTextLines, WrapBreaksBeforeTheWordThatDoesNotFit)
{
    Canvas c;
    const CStyledTextStyle style = styleOf("Arial", -24);
    const CStyledText text = textOf("alpha beta", style);
    const int first = widthOf(c, "alpha ", style);
    const int whole = widthOf(c, "alpha beta", style);
    int ascent, descent, width;
    // Wide enough for all: one line, to the end.
    EXPECT_EQ(c.ctx->MeasureTextLine(&text, 0, ascent, descent, width, false, whole + 5), -1);
    EXPECT_EQ(width, whole);
    // Narrower: the line ends before "beta", the space stays and counts.
    EXPECT_EQ(c.ctx->MeasureTextLine(&text, 0, ascent, descent, width, false, whole - 5), 6);
    EXPECT_EQ(width, first);
    EXPECT_EQ(c.ctx->MeasureTextLine(&text, 6, ascent, descent, width, false, whole - 5), -1);
    EXPECT_EQ(width, widthOf(c, "beta", style));
    EXPECT_GT(ascent, 0);
    EXPECT_GT(descent, 0);
    // Without wrapping the width does not matter.
    EXPECT_EQ(c.ctx->MeasureTextLine(&text, 0, ascent, descent, width, true, 10), -1);
    EXPECT_EQ(width, whole);
}

TEST(StyledTextLines, LongWordBreaksBeforeTheCharacterThatDoesNotFit)
{
    Canvas c;
    const CStyledTextStyle style = styleOf("Arial", -24);
    const CStyledText text = textOf("abcdefgh", style);
    const int abc = widthOf(c, "abc", style);
    int ascent, descent, width;
    EXPECT_EQ(c.ctx->MeasureTextLine(&text, 0, ascent, descent, width, false, abc + 1), 3);
    EXPECT_EQ(width, abc);
    // A first character that alone is too wide still makes a line.
    EXPECT_EQ(c.ctx->MeasureTextLine(&text, 0, ascent, descent, width, false, 2), 1);
    EXPECT_EQ(width, widthOf(c, "a", style));
}

TEST(StyledTextLines, LineBreaksAndTheEmptyLastLine)
{
    Canvas c;
    const CStyledTextStyle small = styleOf("Arial", -16);
    const CStyledTextStyle big = styleOf("Arial", -48);
    CStyledText text = textOf("ab", small);
    text.AppendChar('\n', big);
    int ascent, descent, width;
    EXPECT_EQ(c.ctx->MeasureTextLine(&text, 0, ascent, descent, width, true, 0), 3);
    const int firstAscent = ascent;
    // The empty last line takes its height from the line break's style.
    EXPECT_EQ(c.ctx->MeasureTextLine(&text, 3, ascent, descent, width, true, 0), -1);
    EXPECT_EQ(width, 0);
    EXPECT_GT(ascent, firstAscent * 2);
}

TEST(StyledTextLines, DoubleSpacingDoublesTheGap)
{
    Canvas c;
    const CStyledTextStyle style = styleOf("Arial", -24);
    CStyledText text = textOf("one", style);
    text.AppendChar('\n', style);
    for (char ch : std::string("two"))
        text.AppendChar(ch, style);
    TextParams params;
    SetFaceName(params.m_font, "Arial");
    RECT single, doubled, oneAndHalf;
    c.ctx->MeasureStyledText(&text, params, single, true, 0);
    params.m_lineSpacing = TextParams::kSpacingDouble;
    c.ctx->MeasureStyledText(&text, params, doubled, true, 0);
    params.m_lineSpacing = TextParams::kSpacingOneAndHalf;
    c.ctx->MeasureStyledText(&text, params, oneAndHalf, true, 0);
    int ascent, descent, width;
    c.ctx->MeasureTextLine(&text, 0, ascent, descent, width, true, 0);
    const int gap = ascent + descent;
    EXPECT_EQ(single.bottom, ascent + gap + descent);
    EXPECT_EQ(doubled.bottom, ascent + 2 * gap + descent);
    EXPECT_EQ(oneAndHalf.bottom, ascent + gap * 3 / 2 + descent);
    EXPECT_EQ(single.right, std::max(widthOf(c, "one", style), widthOf(c, "two", style)));
}

TEST(StyledTextLines, DoubleByteCharactersAreNeverSplit)
{
    CodePage::SetSystem(CodePage::Japanese);
    {
        Canvas c;
        const CStyledTextStyle style = styleOf("MS PGothic", -32, 0, SHIFTJIS_CHARSET);
        // Three full-width characters, six bytes.
        const std::string bytes = CodePage::FromQString(QString::fromUtf16(u"\u65E5\u672C\u8A9E"));
        ASSERT_EQ(bytes.size(), 6u);
        const CStyledText text = textOf(bytes, style);
        const int one = widthOf(c, bytes.substr(0, 2), style);
        int ascent, descent, width;
        // Room for one and a half characters: the line ends after the first.
        EXPECT_EQ(c.ctx->MeasureTextLine(&text, 0, ascent, descent, width, false, one + one / 2), 2);
        EXPECT_EQ(width, one);
        EXPECT_EQ(c.ctx->MeasureTextLine(&text, 2, ascent, descent, width, false, one + one / 2), 4);
        EXPECT_EQ(c.ctx->MeasureTextLine(&text, 4, ascent, descent, width, false, one + one / 2), -1);
        // Too narrow for any: one character (two bytes) a line.
        EXPECT_EQ(c.ctx->MeasureTextLine(&text, 0, ascent, descent, width, false, 3), 2);

        // Drawn: one character on each of three lines.
        const LongPoint frame[4] = {Pt(10, 10), Pt(10 + 6 + one + one / 2, 10), Pt(10 + 6 + one + one / 2, 140),
                                    Pt(10, 140)};
        c.ctx->DrawStyledText(255, &text, frame, false, nullptr, -1, -1);
        SavePicture(c.image, "styled-text-japanese");
        c.ctx->MeasureTextLine(&text, 0, ascent, descent, width, false, one + one / 2);
        const int lineHeight = ascent + descent;
        for (int line = 0; line < 3; ++line) {
            int ink = 0;
            for (int y = 13 + line * lineHeight; y < 13 + (line + 1) * lineHeight; ++y)
                for (int x = 0; x < 200; ++x)
                    ink += c.At(x, y) != kWhitePixel;
            EXPECT_GT(ink, 20) << line;
        }
        const PixelBox all = InkBox(c.image);
        EXPECT_LE(all.right, 13 + one + 1);
        EXPECT_LT(all.bottom, 13 + 3 * lineHeight);
    }
    CodePage::SetSystem(CodePage::Western);
}

// Text typed under a Western keyboard keeps its Western character set: under
// the Japanese code page its accented letters read as they were typed, in
// width and in ink, while a Japanese run reads in the system code page.
TEST(StyledTextDrawing, WesternRunsKeepTheirAccentsUnderTheJapaneseCodePage)
{
    const CStyledTextStyle western = styleOf("Arial", -32, 0, ANSI_CHARSET);
    const CStyledText text = textOf("Caf\xE9 cr\xE8me br\xFBl\xE9" "e", western);
    const LongPoint frame[4] = {Pt(10, 10), Pt(390, 10), Pt(390, 100), Pt(10, 100)};
    auto draw = [&](int systemCodePage, int& width) {
        CodePage::SetSystem(systemCodePage);
        auto c = std::make_unique<Canvas>(400, 120);
        int ascent, descent;
        c->ctx->MeasureTextLine(&text, 0, ascent, descent, width, true, 0);
        c->ctx->DrawStyledText(255, &text, frame, true, nullptr, -1, -1);
        QImage picture = c->image.copy();
        CodePage::SetSystem(CodePage::Western);
        return picture;
    };
    int westernWidth = 0, japaneseWidth = 0;
    const QImage underWestern = draw(CodePage::Western, westernWidth);
    const QImage underJapanese = draw(CodePage::Japanese, japaneseWidth);
    EXPECT_EQ(japaneseWidth, westernWidth);
    // The same glyphs in the same place: an accented letter, drawn with the
    // byte after it as the code page pairs them, may take its antialiasing
    // a fraction of a pixel apart, nothing more.
    const int ink = CountInk(underWestern);
    ASSERT_GT(ink, 200);
    EXPECT_LT(CountDifferingPixels(underJapanese, underWestern), ink / 4) << ink;
    EXPECT_EQ(InkBox(underJapanese).left, InkBox(underWestern).left);
    EXPECT_EQ(InkBox(underJapanese).right, InkBox(underWestern).right);

    // A Japanese run is read in the Japanese code page.
    CodePage::SetSystem(CodePage::Japanese);
    {
        Canvas c;
        const CStyledTextStyle japanese = styleOf("MS PGothic", -32, 0, SHIFTJIS_CHARSET);
        const std::string bytes = CodePage::FromQString(QString::fromUtf16(u"\u65E5\u672C"));
        const CStyledText kanji = textOf(bytes, japanese);
        int ascent, descent, width;
        c.ctx->MeasureTextLine(&kanji, 0, ascent, descent, width, true, 0);
        EXPECT_EQ(width, widthOf(c, bytes, japanese));
        c.ctx->SelectFont(japanese.m_font, 0, false);
        TEXTMETRIC tm;
        c.ctx->GetTextMetrics(&tm);
        c.ctx->RestoreFont();
        // Two full-width characters, not four single bytes.
        EXPECT_GT(width, tm.tmAveCharWidth * 3 / 2);
    }
    CodePage::SetSystem(CodePage::Western);
}

TEST(StyledTextDrawing, SelectionInvertsTheCellsOfItsCharacters)
{
    Canvas c;
    const CStyledTextStyle style = styleOf("Arial", -24);
    const CStyledText text = textOf("abcdefg", style);
    const LongPoint frame[4] = {Pt(10, 10), Pt(190, 10), Pt(190, 100), Pt(10, 100)};
    Canvas plain;
    plain.ctx->DrawStyledText(255, &text, frame, true, nullptr, -1, -1);
    c.ctx->DrawStyledText(255, &text, frame, true, nullptr, 2, 5);
    // The three cells c, d, e: from 3 + width("ab") to 3 + width("abcde")
    // after the frame's left edge, over the line's height.
    const int left = 13 + widthOf(c, "ab", style);
    const int right = 13 + widthOf(c, "abcde", style);
    int ascent, descent, width;
    c.ctx->MeasureTextLine(&text, 0, ascent, descent, width, true, 0);
    const int baseline = 13 + ascent;
    int changedOutside = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool inCells = x >= left && x < right && y >= baseline - ascent && y < baseline + descent;
            const QRgb p = c.At(x, y);
            const QRgb q = plain.At(x, y);
            if (inCells)
                EXPECT_EQ(p, (~q & 0xFFFFFFu) | 0xFF000000u) << x << " " << y;
            else
                changedOutside += p != q;
        }
    EXPECT_EQ(changedOutside, 0);
}

TEST(StyledTextDrawing, InkStaysInTheFrameAndJustifies)
{
    const CStyledTextStyle style = styleOf("Arial", -24, kRedColor);
    const CStyledText text = textOf("Hi", style);
    const LongPoint frame[4] = {Pt(20, 20), Pt(180, 20), Pt(180, 80), Pt(20, 80)};
    struct Case {
        BYTE justify;
        double centre;
    };
    Canvas probe;
    const int w = widthOf(probe, "Hi", style);
    const int wrap = 160 - 6;
    const Case cases[] = {{TextParams::kJustifyLeft, 23 + w / 2.0},
                          {TextParams::kJustifyCenter, 23 + (wrap - w) / 2 + w / 2.0},
                          {TextParams::kJustifyRight, 23 + wrap - w + w / 2.0}};
    for (const Case& k : cases) {
        Canvas c;
        TextParams params;
        params.m_hJustify = k.justify;
        c.ctx->SetTextParams(params);
        c.ctx->DrawStyledText(255, &text, frame, true, nullptr, -1, -1);
        const PixelBox ink = InkBox(c.image);
        ASSERT_FALSE(ink.Empty());
        EXPECT_NEAR((ink.left + ink.right) / 2.0, k.centre, 3) << int(k.justify);
        EXPECT_GE(ink.top, 20);
        EXPECT_GT(CountPixels(c.image, kRedPixel), 10);
    }
}

TEST(StyledTextDrawing, TranslucentTextAndClip)
{
    const CStyledTextStyle style = styleOf("Arial", -60, kRedColor);
    const CStyledText text = textOf("HH", style);
    const LongPoint frame[4] = {Pt(10, 10), Pt(190, 10), Pt(190, 100), Pt(10, 100)};
    Canvas c;
    c.image.fill(kBlackPixel);
    c.ctx->DrawStyledText(128, &text, frame, true, nullptr, -1, -1);
    // The strokes of the H blend half red over black; nothing is fully red.
    int half = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            const QRgb p = c.At(x, y);
            EXPECT_LE(qRed(p), 130);
            half += qRed(p) >= 120;
        }
    EXPECT_GT(half, 50);

    // A clip region keeps the text to its area, and the DC's clip comes back.
    Canvas d;
    CRgn clip;
    clip.CreateRectRgn(0, 0, 40, 150);
    d.ctx->DrawStyledText(255, &text, frame, true, &clip, -1, -1);
    const PixelBox ink = InkBox(d.image);
    ASSERT_FALSE(ink.Empty());
    EXPECT_LT(ink.right, 40);
    CRgn after;
    EXPECT_EQ(d.dc->GetClipRgn(after), 0);

    Canvas greyed;
    greyed.ctx->m_bGreyed = true;
    greyed.ctx->DrawStyledText(255, &text, frame, true, nullptr, -1, -1);
    EXPECT_EQ(greyed.At(100, 10), kBlackPixel);   // the frame in the default pen
    EXPECT_EQ(greyed.At(40, 50), kWhitePixel);
}

TEST(StyledTextDrawing, TurnedTextFollowsItsFrame)
{
    // A frame running straight up: the text goes up the image.
    Canvas c(120, 220);
    const CStyledTextStyle style = styleOf("Arial", -24);
    const CStyledText text = textOf("HHHHHH", style);
    const LongPoint frame[4] = {Pt(20, 200), Pt(20, 10), Pt(80, 10), Pt(80, 200)};
    c.ctx->DrawStyledText(255, &text, frame, true, nullptr, -1, -1);
    const PixelBox ink = InkBox(c.image);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GT(ink.Height(), 2 * ink.Width());
    EXPECT_LE(ink.bottom, 200);
}

// A text keeps the character set it was made in: each run is drawn as the
// characters of its own code page under either interface. What is drawn is
// read back from the SVG that Qt writes of the drawing: the characters of its
// text elements, in order.
TEST(StyledTextLines, EachRunIsDrawnInItsOwnCharacterSetUnderEitherInterface)
{
    struct TextRun {
        const char* utf8;
        BYTE charset;
    };
    struct Case {
        const char* name;
        int drawnUnder;
        std::vector<TextRun> runs;
    };
    const Case cases[] = {
        {"Japanese text under English", CodePage::Western, {{"\u5C45\u9593 12.5 \u33A1", SHIFTJIS_CHARSET}}},
        {"Western text under Japanese", CodePage::Japanese, {{"12.5 m\u00B2 caf\u00E9", ANSI_CHARSET}}},
        {"both under English",
         CodePage::Western,
         {{"\u5BF8\u6CD5", SHIFTJIS_CHARSET}, {" \u00D8 90\u00B0", ANSI_CHARSET}}},
        {"both under Japanese",
         CodePage::Japanese,
         {{"\u5BF8\u6CD5", SHIFTJIS_CHARSET}, {" \u00D8 90\u00B0", ANSI_CHARSET}}},
    };
    const int saved = CodePage::System();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodePage::SetSystem(c.drawnUnder);
        CStyledText text;
        QString expected;
        for (const TextRun& run : c.runs) {
            const CStyledTextStyle style = styleOf("MS PGothic", -24, 0, run.charset);
            const int codePage = run.charset == SHIFTJIS_CHARSET ? CodePage::Japanese : CodePage::Western;
            for (char b : CodePage::FromUtf8(run.utf8, codePage))
                text.AppendChar(b, style);
            expected += QString::fromUtf8(run.utf8);
        }
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QSvgGenerator svg;
            svg.setOutputDevice(&buffer);
            svg.setSize(QSize(600, 100));
            svg.setViewBox(QRect(0, 0, 600, 100));
            CDC dc(svg);
            CMapper mapper;
            CDrawContext context(&dc, &mapper, nullptr);
            const LongPoint frame[4] = {Pt(10, 10), Pt(590, 10), Pt(590, 90), Pt(10, 90)};
            context.DrawStyledText(255, &text, frame, true, nullptr, -1, -1);
        }
        QString drawn;
        QXmlStreamReader svgText(buffer.data());
        int depth = 0;
        while (!svgText.atEnd()) {
            svgText.readNext();
            if (svgText.isStartElement() && svgText.name() == QLatin1String("text"))
                ++depth;
            else if (svgText.isEndElement() && svgText.name() == QLatin1String("text"))
                --depth;
            else if (depth > 0 && svgText.isCharacters())
                drawn += svgText.text();
        }
        ASSERT_FALSE(svgText.hasError()) << svgText.errorString().toStdString();
        // Blanks draw no glyph and may leave no text element.
        drawn.remove(QLatin1Char(' '));
        expected.remove(QLatin1Char(' '));
        EXPECT_EQ(drawn.toStdString(), expected.toStdString());
    }
    CodePage::SetSystem(saved);
}

} // namespace
