// Text objects: the archive form against hand-built records (damaged ones
// refused), the frame fitted to the measured text in both frame modes,
// handles and their drags, scaling, mapping, mirroring and flipping, pens
// that recolour the characters, hit tests and drawing.

#include "kernel/KernelPrinters.h"
#include "model/TestShapes.h"
#include "model/VQRectangle.h"
#include "model/VQText.h"
#include "platform/CodePage.h"
#include "platform/Rgn.h"
#include "render/Canvas.h"
#include "render/FactorMapper.h"
#include "support/ScriptedShapeView.h"
#include "support/ShapeRecords.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds one character style. Under the GDI convention a negative lfHeight is a character height
// without internal leading, which is why the tests compare heights such as -24 and -48 with their
// sign.
CStyledTextStyle StyleOf(COLORREF colour, LONG height = -24, const char* face = "Arial", BYTE charset = ANSI_CHARSET)
{
    CStyledTextStyle style;
    style.m_color = colour;
    style.m_font.lfHeight = height;
    style.m_font.lfWeight = FW_NORMAL;
    style.m_font.lfCharSet = charset;
    SetFaceName(style.m_font, face);
    return style;
}

// Appends byte by byte, each byte with the same style. A double-byte character therefore goes in
// as two calls, and lengths and positions in the body count bytes, not characters.
CStyledText BodyOf(std::string_view bytes, const CStyledTextStyle& style)
{
    CStyledText text;
    for (char c : bytes)
        text.AppendChar(c, style);
    return text;
}

// Takes the font from StyleOf so that the text's own font and the fonts in its body can be made to
// agree. The colour passed there is dropped, because only m_font is copied.
TextParams ArialParams(LONG height = -24)
{
    TextParams params;
    params.m_font = StyleOf(0, height).m_font;
    return params;
}

// A text at corner 0 (10, 20), its frame 100 by 40 before any turn.
std::unique_ptr<CVQText> MakeText(std::int32_t mode, std::string_view bytes = "Hello", Fixed rotation = 0)
{
    auto text = std::make_unique<CVQText>(mode);
    text->m_textParams = ArialParams();
    text->GetBody() = BodyOf(bytes, StyleOf(RGB(0, 0, 200)));
    text->m_rotation = rotation;
    const LongRect frame{F(10), F(20), F(110), F(60)};
    // Each corner is turned about (10, 20), which is corner 0 itself, so corner 0 stays there at
    // every rotation and tests can use it as the fixed reference.
    for (int i = 0; i < 4; ++i)
        text->SetShapePoint(i, RotatePointAbout(frame.GetCorner(i), rotation, P(10, 20)));
    // The extents are worked out from the corners, so this has to come after all four are set.
    text->UpdateExtents();
    text->SetDatumCode(CVQShape::kDatumDefault);
    return text;
}

// The style's 64 bytes as the archive holds them.
void StyleBytes(Bytes& b, const CStyledTextStyle& style)
{
    // Copies the memory image of the struct, so the records built here match the archive only
    // while the style's layout in memory is the layout on file.
    b.raw(&style, sizeof style);
}

class Texts : public ::testing::Test {};

// Checks reading and writing separately against the same bytes. Loading and storing alone could
// agree with each other and still share a mistake in the format.
TEST_F(Texts, ArchiveFormAgainstAHandBuiltRecord)
{
    const CStyledTextStyle red = StyleOf(RGB(255, 0, 0), -16);
    // The top byte of this colour is set, so a reader or writer that kept just the low 24 bits
    // would lose it and fail the comparison below.
    const CStyledTextStyle blue = StyleOf(0x01000002, -32, "Times New Roman");
    TextParams params = ArialParams(-20);
    params.m_hJustify = TextParams::kJustifyRight;
    params.m_vJustify = TextParams::kJustifyBottom;
    params.m_lineSpacing = TextParams::kSpacingDouble;
    params.m_case = TextParams::kCaseAsTyped;

    RecordBytes b;
    ShapeFields s;
    // The rotation is nonzero while the corners below form an upright rectangle. Both are expected
    // back as stored, so loading must not recompute one from the other.
    s.rotation = 0x2D0000;
    s.datumCode = 0;
    s.datumX = 0x10000, s.datumY = 0x20000;
    s.left = 0x10000, s.top = 0x20000, s.right = 0x500000, s.bottom = 0x300000;
    s.info[2] = "note";
    // The order of the writes from here on is the format: class, shape part, fill, mode, corners,
    // font, layout settings, then the body. Moving one shifts everything read after it.
    b.Object("CVQText");
    ShapePart(b, s);
    FillPart(b, kPaintColor, 0x00FFEEDD, 128);
    // The mode, a 32-bit value; 1 has to come back as kFixedFrame.
    b.d(1);
    // Four x, y pairs, clockwise from the top left, so the third pair is what GetShapePoint(2)
    // returns after loading.
    const std::int32_t corners[8] = {0x10000, 0x20000, 0x500000, 0x20000, 0x500000, 0x300000, 0x10000, 0x300000};
    for (std::int32_t v : corners)
        b.d(DWORD(v));
    b.raw(&params.m_font, sizeof params.m_font);
    // The two justifications take one byte each, spacing and case a 16-bit word each.
    b.b(params.m_hJustify).b(params.m_vJustify).w(WORD(params.m_lineSpacing)).w(WORD(params.m_case));
    // The body "ab\nc": a in red, b, the break and c in blue.
    b.w(2);
    StyleBytes(b, red);
    StyleBytes(b, blue);
    // A count, then one index into the style table per character: 0 is red, 1 is blue. The line
    // break has an index like any other character.
    b.w(4).w(0).w(1).w(1).w(1);
    // The characters carry a count of their own, which has to equal the count of indexes; the next
    // test shows a mismatch being refused.
    b.w(4).raw("ab\nc");
    const QByteArray record = b;

    CVQShape* loaded = nullptr;
    Load(record, [&](CArchive& ar) { loaded = ar.ReadObject<CVQShape>(); });
    // Takes ownership before the first assertion, since a failing ASSERT returns from the test and
    // would otherwise leak the object.
    std::unique_ptr<CVQShape> owner(loaded);
    auto* text = dynamic_cast<CVQText*>(loaded);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetMode(), CVQText::kFixedFrame);
    EXPECT_EQ(text->m_rotation, 0x2D0000);
    EXPECT_EQ(text->m_fill.m_value, 0x00FFEEDD);
    EXPECT_EQ(text->m_fill.m_opacity, 128);
    EXPECT_EQ(text->GetShapePoint(2), (LongPoint{0x500000, 0x300000}));
    EXPECT_EQ(text->m_textParams, params);
    EXPECT_EQ(text->m_info[2], "note");
    ASSERT_EQ(text->GetBody().GetLength(), 4);
    CStyledTextStyle style;
    text->GetBody().GetStyleAt(0, style);
    EXPECT_EQ(style, red);
    text->GetBody().GetStyleAt(3, style);
    EXPECT_EQ(style, blue);

    // Stored again, byte for byte.
    const QByteArray stored = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(text); });
    // Compared as hex so that a failure prints readable bytes.
    EXPECT_EQ(stored.toHex(), record.toHex());
}

TEST_F(Texts, DamagedBodiesAreRefusedWhole)
{
    // Builds a record with one style and three numbers to damage: the count of style indexes, the
    // index given to the second character, and the count of characters. Everything else stays
    // valid.
    auto build = [](WORD indexCount, WORD badIndex, WORD charCount) {
        RecordBytes b;
        b.Object("CVQText");
        ShapePart(b, ShapeFields{});
        FillPart(b, kPaintNone, 0);
        b.d(0);
        for (int i = 0; i < 8; ++i)
            b.d(0);
        const TextParams params;
        b.raw(&params.m_font, sizeof params.m_font).b(0).b(0).w(0).w(WORD(-1));
        b.w(1);
        StyleBytes(b, StyleOf(0));
        b.w(indexCount);
        // Only character 1 gets the index under test; the others point at style 0, so a check of
        // just the first index would not be enough.
        for (WORD i = 0; i < indexCount; ++i)
            b.w(i == 1 ? badIndex : 0);
        b.w(charCount);
        for (WORD i = 0; i < charCount; ++i)
            b.b('x');
        return QByteArray(b);
    };
    // Deletes what was read, so the accepted record does not leak. When reading throws, the delete
    // is never reached.
    auto read = [](CArchive& ar) { delete ar.ReadObject<CVQShape>(); };
    // The undamaged record has to load first. Without this, the refusals below could come from a
    // mistake in the builder.
    EXPECT_EQ(LoadError(build(3, 0, 3), read), CArchiveException::none);
    // An index past the one style, a negative one, and arrays of two lengths.
    EXPECT_NE(LoadError(build(3, 1, 3), read), CArchiveException::none);
    // 0xFFFF is -1 when read as a signed 16-bit index.
    EXPECT_NE(LoadError(build(3, 0xFFFF, 3), read), CArchiveException::none);
    EXPECT_NE(LoadError(build(3, 0, 2), read), CArchiveException::none);
    // Cut short inside the characters.
    const QByteArray whole = build(3, 0, 3);
    // The count promises three characters and two are left, so this has to be reported as the end
    // of the file, not merely as some error.
    EXPECT_EQ(LoadError(whole.left(whole.size() - 1), read), CArchiveException::endOfFile);
}

TEST_F(Texts, HandlesByMode)
{
    auto fixed = MakeText(CVQText::kFixedFrame);
    ASSERT_EQ(fixed->GetNumHandles(), 8);
    // Handles 0 to 3 are the corners, clockwise from the top left. Handles 4 to 7 are the middles
    // of the top, right, bottom and left sides, so the right side's is (110, (20 + 60) / 2) =
    // (110, 40).
    const LongPoint expected[8] = {P(10, 20), P(110, 20), P(110, 60), P(10, 60),
                                   P(60, 20), P(110, 40), P(60, 60), P(10, 40)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(fixed->GetHandle(i), expected[i]) << i;
    auto autoText = MakeText(CVQText::kAutoResize);
    EXPECT_EQ(autoText->GetNumHandles(), 4);
    EXPECT_EQ(autoText->GetNumShapePoints(), 4);
    // Index 4 is the first one past the corners, so this checks the exact bound.
    EXPECT_THROW(autoText->GetShapePoint(4), CInvalidArgException);

    // Only a fixed frame offers the Link tool a handle, the one under the point.
    std::vector<UINT> handles;
    std::vector<CVQShape*> shapes;
    // The point lies exactly on corner 2, so the empty result comes from the mode and not from a
    // miss.
    autoText->CollectHandleHit(handles, shapes, POINT{110, 60}, CMapper());
    EXPECT_TRUE(handles.empty());
    fixed->CollectHandleHit(handles, shapes, POINT{110, 40}, CMapper());
    ASSERT_EQ(handles.size(), 1u);
    EXPECT_EQ(handles[0], 5u);
    EXPECT_EQ(shapes[0], fixed.get());
}

TEST_F(Texts, HitAnywhereInsideTheTurnedFrame)
{
    auto text = MakeText(CVQText::kFixedFrame, "x", kAngle90 / 2);
    struct Case {
        LongPoint at;
        bool hit;
    };
    // The frame turned 45 degrees about (10, 20): its middle lies near (24, 56).
    const Case cases[] = {
        {RotatePointAbout(P(60, 40), kAngle90 / 2, P(10, 20)), true},
        {RotatePointAbout(P(105, 25), kAngle90 / 2, P(10, 20)), true},
        {RotatePointAbout(P(115, 40), kAngle90 / 2, P(10, 20)), false},
        {RotatePointAbout(P(60, 65), kAngle90 / 2, P(10, 20)), false},
        {P(100, 30), false},
    };
    const CMapper mapper;
    for (const Case& c : cases) {
        const POINT p = mapper.ToDevice(c.at);
        EXPECT_EQ(text->HitTest(p, mapper), c.hit) << p.x << ", " << p.y;
    }
}

TEST_F(Texts, FittingTheFrameToTheText)
{
    Canvas canvas(400, 300);
    struct Case {
        const char* name;
        std::string bytes;
        Fixed rotation;
        std::int16_t spacing;
        BYTE charset;
        const char* face;
    };
    const Case cases[] = {
        {"one line", "Hello", 0, 0, ANSI_CHARSET, "Arial"},
        {"two lines, the wider second", "Hi\nHello there", 0, 0, ANSI_CHARSET, "Arial"},
        {"double spaced", "Hi\nHello", 0, 2, ANSI_CHARSET, "Arial"},
        {"turned a quarter", "Hello", kAngle90, 0, ANSI_CHARSET, "Arial"},
        {"double-byte", "\x93\xFA\x96\x7B", 0, 1, SHIFTJIS_CHARSET, "MS PGothic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int previous = CodePage::System();
        // The double-byte case needs its bytes read as Shift-JIS pairs, both while fitting and
        // while measuring, so the code page is set around the two together.
        CodePage::SetSystem(c.charset == SHIFTJIS_CHARSET ? 932 : 1252);
        auto text = MakeText(CVQText::kAutoResize, "", c.rotation);
        text->GetBody() = BodyOf(c.bytes, StyleOf(0, -24, c.face, c.charset));
        TextParams params = text->m_textParams;
        params.m_lineSpacing = c.spacing;
        // The mask lets only the line spacing through. Passing a context is what allows the text
        // to be measured and the frame fitted to it.
        text->ApplyTextParams(params, TextParams::kMaskSpacing, canvas.ctx.get());

        RECT measured;
        canvas.ctx->MeasureStyledText(&text->GetBody(), text->m_textParams, measured, true, 0);
        // Restored before the assertion below, because a failing ASSERT leaves the test and would
        // leave the wrong code page to the tests after it.
        CodePage::SetSystem(previous);
        // Guards against an empty measurement, with which the comparison of corners would prove
        // little.
        ASSERT_GT(measured.right, 10);
        // The margins add 6 in each direction. A text measured as 60 by 27 would put corner 2 at
        // (10 + 6 + 60, 20 + 6 + 27) = (76, 53).
        const LongRect expected{F(10), F(20), F(10 + 6) + F(measured.right), F(20 + 6) + F(measured.bottom)};
        EXPECT_EQ(text->GetShapePoint(0), P(10, 20));
        // The size is that of the upright text, turned afterwards about corner 0, so a rotated
        // text must not be fitted to its turned extents.
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(text->GetShapePoint(i), RotatePointAbout(expected.GetCorner(i), c.rotation, P(10, 20))) << i;
    }

    // An empty text: one line of its own font, 1 pixel wide, and the margins.
    auto empty = MakeText(CVQText::kAutoResize, "");
    // A mask of 0 changes no setting but still fits the frame to the text.
    empty->ApplyTextParams(empty->m_textParams, 0, canvas.ctx.get());
    // The metrics describe the font selected in the context, so the text's font must be selected
    // before they are read and restored afterwards.
    canvas.ctx->SelectFont(empty->m_textParams, 0, false);
    TEXTMETRIC tm;
    canvas.ctx->GetTextMetrics(&tm);
    canvas.ctx->RestoreFont();
    EXPECT_EQ(empty->GetShapePoint(2), P(10 + 1 + 6, 20 + 6 + tm.tmAscent + tm.tmDescent + tm.tmExternalLeading));

    // A fixed frame keeps its corners.
    auto fixed = MakeText(CVQText::kFixedFrame, "A long line of text that does not fit");
    // The new font goes to the characters although the frame stays. The checks below show the
    // height replaced and the colour kept.
    fixed->ApplyTextParams(ArialParams(-48), TextParams::kMaskFont, canvas.ctx.get());
    EXPECT_EQ(fixed->GetShapePoint(2), P(110, 60));
    CStyledTextStyle style;
    fixed->GetBody().GetStyleAt(3, style);
    EXPECT_EQ(style.m_font.lfHeight, -48);
    EXPECT_EQ(style.m_color, RGB(0, 0, 200));
    EXPECT_EQ(fixed->GetBody().Styles().size(), 1u) << "the replaced style is gone from the table";
}

TEST_F(Texts, CaseAndJustificationThroughTheMask)
{
    auto text = MakeText(CVQText::kFixedFrame, "mixed Case");
    TextParams params = text->m_textParams;
    params.m_case = TextParams::kCaseUpper;
    params.m_hJustify = TextParams::kJustifyCenter;
    // The parameters also ask for centring, but only the case bit is in the mask. No context is
    // passed, as a fixed frame is not fitted to its text.
    text->ApplyTextParams(params, TextParams::kMaskCase, nullptr);
    // The stored characters themselves change; the case is not just applied when drawing.
    EXPECT_EQ(std::string(text->GetBody().Chars().begin(), text->GetBody().Chars().end()), "MIXED CASE");
    EXPECT_EQ(text->m_textParams.m_case, TextParams::kCaseUpper);
    EXPECT_EQ(text->m_textParams.m_hJustify, TextParams::kJustifyLeft) << "justification was not in the mask";
}

// A font chosen for a whole text gives every character its face, size and
// weight, but each keeps its character set, which says which code page its
// bytes are in: a Japanese run and a Western run read as before under
// either interface, and change case only where single-byte.
TEST_F(Texts, AFontForTheWholeTextKeepsEachCharactersCharacterSet)
{
    // "テ" ends in the byte of "e".
    const std::string japanese = CodePage::FromUtf8("\u5C45\u9593\u30C6", CodePage::Japanese);
    const std::string western = CodePage::FromUtf8(" caf\u00E9", CodePage::Western);
    for (int system : {CodePage::Western, CodePage::Japanese}) {
        SCOPED_TRACE(system);
        const int saved = CodePage::System();
        CodePage::SetSystem(system);
        auto text = MakeText(CVQText::kFixedFrame, "");
        text->GetBody() = BodyOf(japanese, StyleOf(0, -24, "MS PGothic", SHIFTJIS_CHARSET));
        for (char c : western)
            text->GetBody().AppendChar(c, StyleOf(0, -24, "Arial", ANSI_CHARSET));
        TextParams params = ArialParams(-40);
        // The font to apply carries the character set of the current interface, so in each pass it
        // disagrees with one of the two runs and would damage that run if it were copied along.
        params.m_font.lfCharSet = system == CodePage::Japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
        params.m_font.lfWeight = FW_BOLD;
        params.m_case = TextParams::kCaseUpper;
        text->ApplyTextParams(params, TextParams::kMaskFont | TextParams::kMaskCase, nullptr);
        CodePage::SetSystem(saved);
        const CStyledText& body = text->GetBody();
        // The length has to stay the same in bytes, since the runs are told apart below by their
        // byte positions.
        ASSERT_EQ(body.GetLength(), int(japanese.size() + western.size()));
        for (int i = 0; i < body.GetLength(); ++i) {
            CStyledTextStyle style;
            body.GetStyleAt(i, style);
            EXPECT_EQ(style.m_font.lfHeight, -40) << i;
            EXPECT_EQ(style.m_font.lfWeight, FW_BOLD) << i;
            EXPECT_STREQ(style.m_font.lfFaceName, "Arial") << i;
            const bool first = i < int(japanese.size());
            EXPECT_EQ(style.m_font.lfCharSet, first ? SHIFTJIS_CHARSET : ANSI_CHARSET) << i;
        }
        const std::string bytes(body.Chars().begin(), body.Chars().end());
        // Upper-casing byte by byte would have changed the second byte of the last character and
        // produced a different one.
        EXPECT_EQ(CodePage::ToQString(bytes.substr(0, japanese.size()), CodePage::Japanese).toStdString(),
                  "\u5C45\u9593\u30C6");
        // The accented letter is changed too, which takes the run's own Western code page even
        // while the system's is Japanese.
        EXPECT_EQ(CodePage::ToQString(bytes.substr(japanese.size()), CodePage::Western).toStdString(),
                  " CAF\u00E9");
    }
}

TEST_F(Texts, AColourPenRecoloursEveryCharacterAndNeverChangesTheWidth)
{
    auto text = MakeText(CVQText::kFixedFrame, "abc");
    const BYTE width = text->m_pen.m_widthCode;
    PenModel pen = text->m_pen;
    pen.m_kind = kPaintColor;
    pen.m_value = RGB(0, 128, 0);
    pen.m_widthCode = 5;
    // The width is in the mask on purpose: the text has to ignore it even when asked to change it.
    text->SetPenModelMasked(pen, PenModel::kMaskPaint | PenModel::kMaskWidth);
    EXPECT_EQ(text->m_pen.m_widthCode, width);
    EXPECT_EQ(text->m_pen.m_value, std::int32_t(RGB(0, 128, 0)));
    for (int i = 0; i < 3; ++i) {
        CStyledTextStyle style;
        text->GetBody().GetStyleAt(i, style);
        EXPECT_EQ(style.m_color, RGB(0, 128, 0));
    }
}

TEST_F(Texts, ScalingTable)
{
    struct Case {
        ScalePair ratio;
        LONG height;
        LONG scaledHeight;
        LongPoint corner2;
    };
    // Scaling is about the origin, so with a ratio of 2 to 1 corner 2 goes from (110, 60) to (220,
    // 120). In the last row -24 / 100 would round to 0, which GDI takes as a request for its
    // default height; the height is expected to stop at 1 instead.
    const Case cases[] = {
        {{3, 3}, -24, -24, P(110, 60)},
        {{2, 1}, -24, -48, P(220, 120)},
        {{1, 2}, -24, -12, P(55, 30)},
        {{1, 100}, -24, 1, P(1.1, 0.6)},
    };
    for (const Case& c : cases) {
        auto text = MakeText(CVQText::kAutoResize);
        text->m_textParams.m_font.lfHeight = c.height;
        // The text's own font and the body's fonts are stored separately, and both have to scale;
        // each is checked below.
        text->GetBody() = BodyOf("ab", StyleOf(0, c.height));
        text->Scale(c.ratio, 0.0);
        EXPECT_EQ(text->m_textParams.m_font.lfHeight, c.scaledHeight);
        CStyledTextStyle style;
        text->GetBody().GetStyleAt(1, style);
        EXPECT_EQ(style.m_font.lfHeight, c.scaledHeight);
        const LongPoint p = text->GetShapePoint(2);
        // Allows two raw fixed-point units for rounding, far less than a pixel.
        EXPECT_NEAR(p.x, c.corner2.x, 2);
        EXPECT_NEAR(p.y, c.corner2.y, 2);
    }
}

TEST_F(Texts, MappingOntoRectangles)
{
    const LongRect source{F(0), F(0), F(200), F(100)};
    // Twice the size both ways: an auto-resizing text scales with its fonts.
    auto grown = MakeText(CVQText::kAutoResize);
    CVQShape* replacement = nullptr;
    grown->MapRect(source, {F(0), F(0), F(400), F(200)}, replacement);
    // No replacement means the text was mapped in place.
    EXPECT_EQ(replacement, nullptr);
    EXPECT_EQ(grown->m_textParams.m_font.lfHeight, -48);
    EXPECT_EQ(grown->GetShapePoint(0), P(20, 40));
    EXPECT_EQ(grown->GetShapePoint(2), P(220, 120));

    // Twice as wide only: the text keeps its size, its centre moves.
    auto wide = MakeText(CVQText::kAutoResize);
    // The centre (60, 40) maps to (120, 40). With the size still 100 by 40, corner 0 lands at (120
    // - 50, 40 - 20) = (70, 20).
    wide->MapRect(source, {F(0), F(0), F(400), F(100)}, replacement);
    EXPECT_EQ(wide->m_textParams.m_font.lfHeight, -24);
    EXPECT_EQ(wide->GetShapePoint(0), P(70, 20));
    EXPECT_EQ(wide->GetShapePoint(2), P(170, 60));

    // A fixed frame only moves, also when the target is twice the size.
    auto fixed = MakeText(CVQText::kFixedFrame);
    // The centre (60, 40) goes to (120, 80), and the unchanged 100 by 40 frame around it starts at
    // (70, 60).
    fixed->MapRect(source, {F(0), F(0), F(400), F(200)}, replacement);
    EXPECT_EQ(fixed->m_textParams.m_font.lfHeight, -24);
    EXPECT_EQ(fixed->GetShapePoint(0), P(70, 60));
    EXPECT_EQ(fixed->GetShapePoint(2), P(170, 100));

    // An upside-down target flips the text about its own centre: the frame
    // stays in order, turned half round.
    auto flipped = MakeText(CVQText::kFixedFrame);
    // Top and bottom are swapped, so y becomes 100 - y and the centre (60, 40) moves to (60, 60).
    // The half turn puts corner 0 at the bottom right of the extents, (110, 80).
    flipped->MapRect(source, {F(0), F(100), F(200), F(0)}, replacement);
    EXPECT_EQ(flipped->m_rotation, kAngle180);
    const LongRect extents = flipped->GetExtents();
    EXPECT_EQ(extents, (LongRect{F(10), F(40), F(110), F(80)}));
    EXPECT_EQ(flipped->GetShapePoint(0), P(110, 80));
}

TEST_F(Texts, MirroringMovesTheTextWithoutMirroringIt)
{
    auto text = MakeText(CVQText::kFixedFrame, "abc", kAngle90 / 3);
    const LongPoint before0 = text->GetShapePoint(0);
    const LongPoint centre = text->GetExtentsCenter();
    // The line is the vertical x = 200, so a centre at x goes to 400 - x and keeps its y.
    text->MirrorAboutLine(P(200, 0), P(200, 10));
    EXPECT_EQ(text->m_rotation, kAngle90 / 3);
    const LongPoint after = text->GetExtentsCenter();
    EXPECT_NEAR(after.x, F(400) - centre.x, 2);
    EXPECT_NEAR(after.y, centre.y, 2);
    // Corner 0 moves by exactly the same step as the centre, so the text was shifted and neither
    // turned nor reflected.
    EXPECT_EQ(text->GetShapePoint(0) - before0, after - centre);
}

TEST_F(Texts, HandleDrags)
{
    // Corner 2 of an auto-resizing text dragged 50 % right and 10 % down:
    // the smaller change wins, 10 % both ways about corner 0.
    auto autoText = MakeText(CVQText::kAutoResize);
    auto track = autoText->CreateTrackContext(2, nullptr, CMapper());
    ASSERT_TRUE(track);
    autoText->TrackMove(F(160), F(64), *track);
    // The dragged corners are kept in the track context. The text itself does not change during
    // the move, which is why the next drag starts from the original frame again.
    const auto& c = static_cast<CTextTrackContext&>(*track).m_corners;
    EXPECT_EQ(c[0], P(10, 20));
    EXPECT_EQ(c[2], P(120, 64));
    EXPECT_EQ(c[1], P(120, 20));
    EXPECT_EQ(c[3], P(10, 64));
    // Corner 0 dragged about corner 2.
    auto track0 = autoText->CreateTrackContext(0, nullptr, CMapper());
    // Seen from corner 2, the pull is 110 / 100 = 1.1 across and 60 / 40 = 1.5 down. The smaller
    // change wins, so the frame becomes 110 by 44 and corner 0 lands at (110 - 110, 60 - 44) = (0,
    // 16).
    autoText->TrackMove(F(0), F(0), *track0);
    const auto& c0 = static_cast<CTextTrackContext&>(*track0).m_corners;
    EXPECT_EQ(c0[0], P(0, 16));
    EXPECT_EQ(c0[2], P(110, 60));
    EXPECT_FALSE(autoText->CreateTrackContext(5, nullptr, CMapper())) << "an auto-resizing text has four handles";

    // Handle 5 of a fixed frame moves only the right side.
    auto fixed = MakeText(CVQText::kFixedFrame);
    auto side = fixed->CreateTrackContext(5, nullptr, CMapper());
    // The y of 99 has to be ignored, as a side handle moves in one direction only.
    fixed->TrackMove(F(150), F(99), *side);
    // Completing the drag is what writes the tracked corners into the text and updates its
    // extents.
    fixed->TrackComplete(*side);
    EXPECT_EQ(fixed->GetShapePoint(0), P(10, 20));
    EXPECT_EQ(fixed->GetShapePoint(1), P(150, 20));
    EXPECT_EQ(fixed->GetShapePoint(2), P(150, 60));
    EXPECT_EQ(fixed->GetShapePoint(3), P(10, 60));
    EXPECT_EQ(fixed->GetExtents(), (LongRect{F(10), F(20), F(150), F(60)}));

    // Corner 0 dragged past corner 2: the frame comes back in order.
    auto through = fixed->CreateTrackContext(0, nullptr, CMapper());
    // The left side goes from 10 to 200, past the right side at 150, and the top from 20 to 100,
    // past the bottom at 60. Completing sorts them, so corner 0 is again the top left.
    fixed->TrackMove(F(200), F(100), *through);
    fixed->TrackComplete(*through);
    EXPECT_EQ(fixed->GetShapePoint(0), P(150, 60));
    EXPECT_EQ(fixed->GetShapePoint(2), P(200, 100));
}

TEST_F(Texts, ACornerDragOfAnAutoResizingTextScalesItsFonts)
{
    Canvas canvas(400, 300);
    ScriptedShapeView view;
    view.m_document = &canvas.doc;
    view.m_mapper = &canvas.mapper;
    auto text = MakeText(CVQText::kAutoResize, "Hello");
    // Fits the frame first, so that the drag starts from the text's real size and not from the 100
    // by 40 it was made with.
    text->ApplyTextParams(text->m_textParams, 0, canvas.ctx.get());
    const Fixed width = text->GetShapePoint(1).x - text->GetShapePoint(0).x;
    auto track = text->CreateTrackContext(2, nullptr, view.GetMapper());
    // The context was made without a view. It gets one here, giving TrackComplete a canvas on
    // which to measure the enlarged text.
    track->m_pView = &view;
    // Twice as wide and high about corner 0.
    const LongPoint c2 = text->GetShapePoint(2);
    // Adds the present width and height once more, so both ratios are 2 and the height of -24
    // becomes -48.
    text->TrackMove(c2.x + width, c2.y + (c2.y - F(20)), *track);
    text->TrackComplete(*track);
    CStyledTextStyle style;
    text->GetBody().GetStyleAt(0, style);
    EXPECT_EQ(style.m_font.lfHeight, -48);
    EXPECT_EQ(text->GetShapePoint(0), P(10, 20));
    // The frame is fitted again to the larger text.
    RECT measured;
    canvas.ctx->MeasureStyledText(&text->GetBody(), text->m_textParams, measured, true, 0);
    // The corner is not simply where the drag ended: the margins stay at 6 instead of doubling,
    // and the larger font is measured afresh.
    EXPECT_EQ(text->GetShapePoint(2), (P(10 + 6, 20 + 6) + LongPoint{F(measured.right), F(measured.bottom)}));
}

TEST_F(Texts, SizesContributeNothingToReports)
{
    auto text = MakeText(CVQText::kFixedFrame);
    // With a scale of 1 to 1, a zero comes from the text itself and not from the scaling.
    const ScalePair scale{1, 1};
    EXPECT_EQ(text->GetWidthMeasure(scale), 0.0L);
    EXPECT_EQ(text->GetHeightMeasure(scale), 0.0L);
    EXPECT_EQ(text->GetMaxSizeMeasure(scale), 0.0L);
    EXPECT_EQ(text->GetLengthMeasure(scale), 0.0L);
    EXPECT_EQ(text->GetExtentWidth(scale), 0.0L);
    EXPECT_EQ(text->GetExtentHeight(scale), 0.0L);
    EXPECT_TRUE(text->HasTextParams(0xFF));
}

TEST_F(Texts, FollowingARectangleTakesItsTurn)
{
    ScriptedShapeView view;
    CVQRectangle rect(CVQRectangle::kCornerDrawn);
    rect.m_rotation = kAngle90;
    for (int i = 0; i < 4; ++i)
        rect.SetShapePoint(i, RotatePointAbout(LongRect{F(0), F(0), F(50), F(30)}.GetCorner(i), kAngle90, P(0, 0)));
    rect.UpdateExtents();
    auto text = MakeText(CVQText::kFixedFrame);
    // The text starts unturned, so the quarter turn checked next can only have come from the
    // rectangle.
    text->FollowLinkedVertex(&view, 2, &rect, 2);
    EXPECT_EQ(text->m_rotation, kAngle90);
}

TEST_F(Texts, DrawingByPenAndVerticalJustification)
{
    // Text drawn at the top, the middle and the bottom of a tall fixed frame.
    int tops[3];
    for (BYTE v = 0; v < 3; ++v) {
        // A new canvas for each pass, so the ink box holds the text of this pass alone.
        Canvas canvas(200, 200);
        auto text = MakeText(CVQText::kFixedFrame, "Hg");
        for (int i = 0; i < 4; ++i)
            text->SetShapePoint(i, LongRect{F(10), F(10), F(190), F(190)}.GetCorner(i));
        text->UpdateExtents();
        text->m_textParams.m_vJustify = v;
        text->m_pen = ColorPen(RGB(0, 0, 0));
        text->Draw(*canvas.ctx);
        const PixelBox ink = InkBox(canvas.image);
        // An empty box would make the top compared below meaningless.
        ASSERT_FALSE(ink.Empty());
        tops[v] = ink.top;
        if (v == 2) {
            EXPECT_GE(ink.bottom, 170) << "the last line stands on the bottom margin";
        }
        if (v == 0) {
            EXPECT_LE(ink.top, 25);
        }
    }
    // One short line in a frame 180 high leaves far more than 100 free, so each step from top to
    // middle to bottom has to exceed 50.
    EXPECT_GT(tops[1], tops[0] + 50);
    EXPECT_GT(tops[2], tops[1] + 50);

    // No pen: only the fill shows.
    Canvas canvas(200, 120);
    auto text = MakeText(CVQText::kFixedFrame, "Hg");
    text->m_pen.m_kind = kPaintNone;
    text->SetFillModel(ColorFill(kRedColor));
    text->Draw(*canvas.ctx);
    // All ink has to be the fill's red; a single pixel of text in another colour would make the
    // counts differ.
    EXPECT_EQ(CountInk(canvas.image), CountPixels(canvas.image, kRedPixel));
    // The frame covers 100 by 40, about 4000 pixels. The lower bound shows that the fill was
    // drawn, since the equality above would also hold for a blank canvas.
    EXPECT_GT(CountPixels(canvas.image, kRedPixel), 3000);
}

} // namespace
