// The .s55 record of text objects: a record, its property block and its body
// built by hand from the layouts and read into the text they describe, then
// written to the same bytes; texts of every frame mode, alignment, spacing
// and turn written and read back equal, and their files written again to
// the same bytes; Japanese text; the vertical alignment kept apart from the
// pen style; many runs; damaged bodies refused.

#include "S55TestFile.h"

#include "document/Layer.h"
#include "formats/classic/ClassicBytes.h"
#include "model/VQText.h"
#include "platform/CodePage.h"
#include "platform/Language.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr unsigned kCustomDatum = 0x0040;
constexpr unsigned kMiddle = 0x0400;
constexpr unsigned kBottom = 0x0800;
// "日本" in code page 932.
const std::string kNihon = "\x93\xFA\x96\x7B";

ByteWriter& Fpt(ByteWriter& w, unsigned flag, std::int32_t x, std::int32_t y)
{
    return w.fpt(flag, x * kOne, y * kOne);
}

// The fonts of the file: the header's text style names number 1.
Bytes FontNames()
{
    ByteWriter w;
    for (const auto& [number, name] : {std::pair<unsigned, std::string>{1, "MS PGothic|128"},
                                       {2, "Arial|0"},
                                       {3, "MS Mincho|128"}}) {
        w.be16(number).u8(unsigned(name.size()));
        w.b.insert(w.b.end(), name.begin(), name.end());
    }
    return w.b;
}

// A property block of run character-set entries (code, value).
Bytes PropertyBlock(const std::vector<std::pair<unsigned, std::uint32_t>>& entries)
{
    const unsigned p = unsigned(entries.size());
    ByteWriter w;
    w.be16(30 + 6 * p);
    w.be16(0).be32(0).be16(p).be32(6).be32(6 * p).be32(6).be16(0).be16(2).be16(0).be32(0);
    for (const auto& [code, value] : entries)
        w.be16(code).be32(value);
    return w.b;
}

struct RunBytes {
    std::uint32_t start;
    unsigned size;
    unsigned font;
    unsigned style;
    unsigned r, g, b;
};

// The body: the frame's corners in pixels (at actual size, points), the
// characters as the file has them and the runs.
Bytes Body(int left, int top, int right, int bottom, const std::string& chars, const std::vector<RunBytes>& runs,
           std::uint32_t runListSize = 0)
{
    ByteWriter w;
    for (int i = 0; i < 2; ++i)
        w.be16(unsigned(top)).be16(unsigned(left)).be16(unsigned(bottom)).be16(unsigned(right));
    w.be16(unsigned(chars.size())).be32(runListSize ? runListSize : std::uint32_t(20 * runs.size() + 2));
    w.b.insert(w.b.end(), chars.begin(), chars.end());
    w.be16(unsigned(runs.size()));
    for (const RunBytes& r : runs) {
        // Line height: the height of the size at 96 pixels to the inch.
        w.be32(r.start).be16(r.size * 4 / 3).be16(r.size).be16(r.font).u8(r.style).u8(0).be16(r.size);
        w.be16(r.r << 8).be16(r.g << 8).be16(r.b << 8);
    }
    return w.b;
}

// A fixed frame from (10, 20) to (110, 60), right-justified, double-spaced,
// middle-aligned, filled with palette number 3 at opacity 200; "Hello", a
// line break and "日本": the first in bold red Arial 12, the second in
// italic green MS Mincho 18 of the Japanese character set.
Bytes TextRecordBytes()
{
    ByteWriter r;
    r.bytes(Head(2, 40, ColorPen(1, 2), 10 * kOne, 20 * kOne, kCustomDatum | kMiddle, 0, 1));
    r.be16(1).be16(3).be16(200);
    r.u8(1).u8(0).be32(0).be32(0).be16(0).u8(255).u8(0).be16(0xFFFF);
    Fpt(r, 0, 10, 20);
    Fpt(r, 0, 110, 20);
    Fpt(r, 0, 110, 60);
    Fpt(r, 0, 10, 60);
    ByteWriter out;
    out.bytes(Framed(r.b));
    out.bytes(PropertyBlock({{600, 0x00008000}}));
    out.bytes(Body(10, 20, 110, 60, "Hello\r" + kNihon,
                   {{0, 12, 2, 1, 255, 0, 0}, {6, 18, 3, 2, 0, 128, 0}}));
    return out.b;
}

Bytes TextDrawing(const Bytes& records, std::uint32_t count = 1)
{
    return BuildDrawing({LayerBlock{records, count}}, {ExtraResource{Code("FNUS"), 1, FontNames()}});
}

// A style over the default text font.
CStyledTextStyle Style(const char* face, LONG height, BYTE charSet, COLORREF color, bool bold = false,
                       bool italic = false)
{
    CStyledTextStyle style;
    style.m_font = TextParams().m_font;
    std::memset(style.m_font.lfFaceName, 0, sizeof style.m_font.lfFaceName);
    SetFaceName(style.m_font, face);
    style.m_font.lfHeight = height;
    style.m_font.lfCharSet = charSet;
    style.m_font.lfWeight = bold ? 700 : 400;
    style.m_font.lfItalic = italic ? 1 : 0;
    style.m_color = color;
    return style;
}

void Append(CStyledText& body, const std::string& chars, const CStyledTextStyle& style)
{
    for (const char c : chars)
        body.AppendChar(c, style);
}

class NativeTextRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetInterfaceLanguage(UiLanguage::English);
        m_codePage = CodePage::System();
    }
    void TearDown() override { CodePage::SetSystem(m_codePage); }

    int m_codePage = 0;
};

const CVQText* OnlyText(const CSolvaneDoc& doc)
{
    const CLayer& layer = *doc.GetLayer(0);
    return layer.m_shapes.GetSize() == 1 ? dynamic_cast<const CVQText*>(layer.m_shapes[0]) : nullptr;
}

TEST_F(NativeTextRecordsTest, RecordBuiltFromTheLayoutReadsAsTheTextAndWritesTheSameBytes)
{
    CodePage::SetSystem(CodePage::Japanese);
    const Bytes records = TextRecordBytes();
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, TextDrawing(records), problem)) << int(problem.m_cause);
    // The body's pixels are those of actual size.
    ASSERT_EQ(doc.ZoomLevel(), 0);
    ASSERT_EQ(doc.ZoomFactor(), 0.0);

    const CVQText* text = OnlyText(doc);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetMode(), CVQText::kFixedFrame);
    EXPECT_EQ(text->GetShapePoint(0), (LongPoint{10 * kOne, 20 * kOne}));
    EXPECT_EQ(text->GetShapePoint(2), (LongPoint{110 * kOne, 60 * kOne}));
    const TextParams& params = text->GetTextParams();
    EXPECT_EQ(params.m_hJustify, TextParams::kJustifyRight);
    EXPECT_EQ(params.m_vJustify, TextParams::kJustifyMiddle);
    EXPECT_EQ(params.m_lineSpacing, TextParams::kSpacingDouble);
    // The alignment's bit is no pen style.
    EXPECT_EQ(text->GetPenModel().m_flags & 0xC0, 0);
    EXPECT_EQ(text->GetPenModel().m_value, 0x01000001);
    EXPECT_EQ(text->GetFillModel().m_value, 0x01000002);
    EXPECT_EQ(text->GetFillModel().m_opacity, 200);

    const CStyledText& body = text->GetBody();
    EXPECT_EQ(std::string(body.Chars().begin(), body.Chars().end()), "Hello\n" + kNihon);
    CStyledTextStyle style;
    body.GetStyleAt(0, style);
    EXPECT_TRUE(style == Style("Arial", -16, 0, RGB(255, 0, 0), true));
    body.GetStyleAt(5, style);
    EXPECT_TRUE(style == Style("Arial", -16, 0, RGB(255, 0, 0), true)) << "the line break is the run's";
    body.GetStyleAt(6, style);
    EXPECT_TRUE(style == Style("MS Mincho", -24, 128, RGB(0, 128, 0), false, true));
    EXPECT_EQ(body.NextCharIndex(6), 8) << "a double-byte character";

    const Bytes written = WriteToBytes(doc);
    ASSERT_EQ(Layers(written).at(0).count, 1u);
    EXPECT_EQ(LayerRecords(written, 0), records);
}

// Texts of both frame modes, every justification, alignment and spacing,
// turned or not, with several runs, written and read back.
TEST_F(NativeTextRecordsTest, TextsComeBackAsTheyWereWrittenAndWriteTheSameBytesAgain)
{
    CodePage::SetSystem(CodePage::Japanese);
    struct Case {
        std::int32_t mode;
        BYTE hJustify;
        BYTE vJustify;
        std::int16_t spacing;
        Fixed rotation;
        BYTE penStyle;   // the pen flags' bits 6 and 7
    };
    const Case cases[] = {
        {CVQText::kAutoResize, 0, 0, 0, 0, 0},
        {CVQText::kFixedFrame, 1, 1, 1, 0, 0},
        {CVQText::kFixedFrame, 2, 2, 2, 30 * kOne, 0},
        {CVQText::kFixedFrame, 0, 0, 2, 0, 0x40},    // a round pen is no alignment
        {CVQText::kFixedFrame, 1, 1, 0, 0, 0x40},
        {CVQText::kAutoResize, 2, 0, 1, 315 * kOne, 0},
        // Nor is a pen of style 7 (bit 7 alone, or a blade pen).
        {CVQText::kFixedFrame, 0, 0, 1, 0, 0x80},
        {CVQText::kAutoResize, 1, 1, 0, 0, 0x80},
        {CVQText::kFixedFrame, 0, 0, 0, 0, 0xC0},
    };
    CSolvaneDoc doc;
    NewDrawing(doc);
    std::vector<CVQText*> originals;
    int n = 0;
    for (const Case& c : cases) {
        auto* text = new CVQText(c.mode);
        const LongPoint corners[4] = {{n * 50 * kOne, 0}, {(n * 50 + 40) * kOne, 0}, {(n * 50 + 40) * kOne, 30 * kOne},
                                      {n * 50 * kOne, 30 * kOne}};
        for (int i = 0; i < 4; ++i)
            text->SetShapePoint(i, corners[i]);
        text->m_rotation = c.rotation;
        TextParams params;
        params.m_hJustify = c.hJustify;
        params.m_vJustify = c.vJustify;
        params.m_lineSpacing = c.spacing;
        text->SetTextParams(params);
        CStyledText& body = text->GetBody();
        Append(body, "Plan " + std::to_string(n), Style("Arial", -16, 0, RGB(10, 20, 30)));
        Append(body, "\n\n", Style("Arial", -16, 0, RGB(10, 20, 30)));
        Append(body, kNihon + "\x82\xA0", Style("MS Mincho", -24, 128, RGB(200, 0, 9), true, true));
        Append(body, " x", Style("Arial", -13, 0, RGB(0, 0, 255), false, true));
        PenModel pen = text->GetPenModel();
        pen.m_flags = BYTE((pen.m_flags & 0x3F) | c.penStyle);
        text->CopyPenModelFrom(pen);
        FillModel fill;
        fill.m_kind = kPaintColor;
        fill.m_value = std::int32_t(0x01000000 + n);
        text->SetFillModel(fill);
        CVQShape::InfoArray info;
        info[2] = "Text " + std::to_string(n);
        text->SetInfoArray(info);
        text->UpdateExtents();
        // As the text tool leaves it: the datum at the centre.
        text->SetDatumCode(CVQShape::kDatumCenter);
        doc.GetLayer(0)->m_shapes.Add(text);
        originals.push_back(text);
        ++n;
    }
    const Bytes first = WriteToBytes(doc);
    ASSERT_EQ(Layers(first).at(0).count, std::size(cases));

    CSolvaneDoc read;
    NewDrawing(read);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(read, first, problem)) << int(problem.m_cause);
    const CLayer& layer = *read.GetLayer(0);
    ASSERT_EQ(layer.m_shapes.GetSize(), int(std::size(cases)));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(k);
        const CVQText& was = *originals[k];
        const auto* text = dynamic_cast<const CVQText*>(layer.m_shapes[int(k)]);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetMode(), was.GetMode());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(text->GetShapePoint(i), was.GetShapePoint(i)) << i;
        EXPECT_EQ(text->m_rotation, was.m_rotation);
        EXPECT_EQ(text->GetTextParams().m_hJustify, was.GetTextParams().m_hJustify);
        EXPECT_EQ(text->GetTextParams().m_vJustify, was.GetTextParams().m_vJustify);
        EXPECT_EQ(text->GetTextParams().m_lineSpacing, was.GetTextParams().m_lineSpacing);
        EXPECT_TRUE(text->GetBody().IsEqual(was.GetBody()));
        EXPECT_EQ(text->GetFillModel().m_value, was.GetFillModel().m_value);
        EXPECT_EQ(text->GetInfoArray(), was.GetInfoArray());
        EXPECT_EQ(text->GetPenModel().m_flags & 0xC0, 0) << "a text's pen style is not kept";
    }
    // The head's bits hold the alignment alone.
    const Bytes records = LayerRecords(first, 0);
    std::size_t at = 0;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const std::size_t length = BE16(records, at);
        const unsigned flags = BE16(records, at + 2 + 36);
        // The texts are written from the back, the last one first.
        const Case& c = cases[std::size(cases) - 1 - k];
        EXPECT_EQ(flags & 0x0C00, c.vJustify == 1 ? kMiddle : c.vJustify == 2 ? kBottom : 0u) << k;
        // Past the record, its information and property blocks and its body.
        at += 2 + length;
        for (int block = 0; block < 2; ++block)
            at += 2 + BE16(records, at);
        const std::size_t chars = BE16(records, at + 16);
        at += 22 + chars;
        at += 2 + 20 * std::size_t(BE16(records, at));
    }
    EXPECT_EQ(at, records.size());

    const Bytes second = WriteToBytes(read);
    EXPECT_EQ(second, first);
}

// A turned text has no place in pixels: its body's rectangles are zero.
// An empty text writes nothing and is not counted.
TEST_F(NativeTextRecordsTest, TurnedTextsHaveNoPixelsAndEmptyTextsNoRecord)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    auto* empty = new CVQText(CVQText::kFixedFrame);
    doc.GetLayer(0)->m_shapes.Add(empty);
    auto* turned = new CVQText(CVQText::kAutoResize);
    for (int i = 0; i < 4; ++i)
        turned->SetShapePoint(i, LongPoint{(5 + i) * kOne, (7 + i) * kOne});
    turned->m_rotation = 90 * kOne;
    Append(turned->GetBody(), "up", Style("Arial", -16, 0, 0));
    doc.GetLayer(0)->m_shapes.Add(turned);
    const Bytes file = WriteToBytes(doc);
    ASSERT_EQ(Layers(file).at(0).count, 1u);
    const Bytes records = LayerRecords(file, 0);
    EXPECT_EQ(BE16(records, 0), 104u);
    EXPECT_EQ(BE32(records, 2 + 10), std::uint32_t(90 * kOne));
    std::size_t at = 2 + 104;
    at += 2 + BE16(records, at);   // the property block
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(records.at(at + i), 0) << i;
    EXPECT_EQ(BE16(records, at + 16), 2u);

    // Without the turn, the rectangles hold the corners' pixels.
    turned->m_rotation = 0;
    const Bytes upright = LayerRecords(WriteToBytes(doc), 0);
    EXPECT_EQ(BE16(upright, at), 7u);       // top
    EXPECT_EQ(BE16(upright, at + 2), 5u);   // left
    EXPECT_EQ(BE16(upright, at + 4), 9u);   // bottom: corner 2
    EXPECT_EQ(BE16(upright, at + 6), 7u);   // right
}

// The property block holds the character sets of the first 400 runs; the
// runs after them take the last one stored.
TEST_F(NativeTextRecordsTest, RunsBeyond400TakeTheLastStoredCharacterSet)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    auto* text = new CVQText(CVQText::kAutoResize);
    const CStyledTextStyle western = Style("Arial", -16, 0, 0);
    const CStyledTextStyle japanese = Style("Arial", -16, 128, 0);
    constexpr int kRuns = 410;
    for (int i = 0; i < kRuns; ++i)
        text->GetBody().AppendChar(char('a' + i % 26), i % 2 ? japanese : western);
    doc.GetLayer(0)->m_shapes.Add(text);
    const Bytes file = WriteToBytes(doc);
    const Bytes records = LayerRecords(file, 0);
    const std::size_t block = 2 + 104;
    EXPECT_EQ(BE16(records, block), 30u + 6 * 100) << "one entry for every four of the first 400 runs";
    EXPECT_EQ(BE16(records, block + 2 + 30 + 6 * 99), 699u);

    CSolvaneDoc read;
    NewDrawing(read);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(read, file, problem));
    const CVQText* back = OnlyText(read);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetBody().GetLength(), kRuns);
    CStyledTextStyle style;
    for (int i = 0; i < kRuns; ++i) {
        back->GetBody().GetStyleAt(i, style);
        const BYTE expected = i < 400 ? (i % 2 ? 128 : 0) : 128;   // run 399's
        ASSERT_EQ(style.m_font.lfCharSet, expected) << i;
    }
}

// A text longer than the body's 16-bit count cannot be written.
TEST_F(NativeTextRecordsTest, TextTooLongForItsCountIsRefused)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    auto* text = new CVQText(CVQText::kAutoResize);
    text->GetBody().AppendChars(std::string(0x10000, 'x').data(), 0x10000, Style("Arial", -16, 0, 0));
    doc.GetLayer(0)->m_shapes.Add(text);
    EXPECT_THROW(WriteToBytes(doc), ClassicWriteLimit);
    text->GetBody().DeleteChars(0, 1);
    EXPECT_NO_THROW(WriteToBytes(doc));
}

// Whatever size a file gives a run, the drawing read from it is saved, read
// and saved again to the same bytes, line heights included.
TEST_F(NativeTextRecordsTest, RunSizesOfAnyValueGiveTwoEqualSaves)
{
    const std::size_t secondRun = 2 + 104 + 2 + 36 + 22 + 10 + 2 + 20;
    // A size, and the size the saves keep: a negative one reads as a
    // positive height of 4/3 its magnitude, which stands as a size up to
    // the largest.
    const std::pair<unsigned, unsigned> cases[] = {{0, 0},           {1, 1},           {0x7FFF, 0x7FFF},
                                                   {0x8000, 0x7FFF}, {0x8512, 0x7FFF}, {0xFFFF, 1}};
    for (const auto& [size, expected] : cases) {
        SCOPED_TRACE(size);
        Bytes records = TextRecordBytes();
        records[secondRun + 12] = std::uint8_t(size >> 8);
        records[secondRun + 13] = std::uint8_t(size);
        CSolvaneDoc doc;
        NewDrawing(doc);
        FileProblem problem;
        ASSERT_TRUE(ReadBytes(doc, TextDrawing(records), problem));
        const Bytes first = WriteToBytes(doc);
        CSolvaneDoc again;
        NewDrawing(again);
        ASSERT_TRUE(ReadBytes(again, first, problem));
        EXPECT_EQ(WriteToBytes(again), first);
        const Bytes written = LayerRecords(first, 0);
        EXPECT_EQ(BE16(written, secondRun + 12), expected);
        EXPECT_EQ(BE16(written, secondRun + 6), expected);
    }
}

// A body or property block cut anywhere, a run list whose size disagrees
// with its count, a character count past what follows and a property count
// past its block refuse the file, which leaves the drawing as it was.
TEST_F(NativeTextRecordsTest, DamagedBodiesAndBlocksAreRefused)
{
    const auto refused = [](const Bytes& records) {
        CSolvaneDoc doc;
        NewDrawing(doc);
        doc.GetLayer(0)->m_shapes.Add(new CVQText(CVQText::kFixedFrame));
        FileProblem problem;
        const bool read = ReadBytes(doc, TextDrawing(records), problem);
        return !read && problem.m_cause == FileProblem::Cause::Damaged && doc.GetLayer(0)->m_shapes.GetSize() == 1;
    };
    const Bytes all = TextRecordBytes();
    for (std::size_t cut = 2 + 104; cut < all.size(); ++cut)
        EXPECT_TRUE(refused(Bytes(all.begin(), all.begin() + std::ptrdiff_t(cut)))) << "cut to " << cut;

    const std::size_t property = 2 + 104;
    const std::size_t body = property + 2 + 36;
    struct Change {
        const char* what;
        std::size_t at;
        std::uint16_t value;
    } const changes[] = {
        {"run list size", body + 18 + 2, 43},
        {"character count", body + 16, 11},
        {"character count to the end", body + 16, 0xFFFF},
        {"run count", body + 22 + 10, 3},
        {"property count", property + 2 + 6, 2},
        {"property block length", property, 0xFFFF},
    };
    for (const Change& c : changes) {
        Bytes records = all;
        records[c.at] = std::uint8_t(c.value >> 8);
        records[c.at + 1] = std::uint8_t(c.value);
        EXPECT_TRUE(refused(records)) << c.what;
    }
}

} // namespace
