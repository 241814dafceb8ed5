// The .s55 text objects. The record (kind 40, laid out as .vqd's in
// ClassicShapeRecords.cpp) holds the frame's four corners and the paragraph
// settings; its blocks follow it, the property block carrying the character
// set of each style run; then comes the body: a head, the characters (line
// breaks as 13) and one style record per run.
//
// The head's flags 0x0400 and 0x0800, the pen style of every other kind,
// hold a text's vertical alignment (middle and bottom). A text's pen style
// draws nothing, so the bits carry the alignment alone, both ways: a
// middle-aligned text never comes back with a round pen, nor a text with a
// round pen with another alignment.

#include "formats/classic/NativeKindRecords.h"

#include "document/SolvaneDoc.h"
#include "formats/classic/ClassicContainer.h"
#include "formats/classic/ClassicReadContext.h"
#include "formats/classic/ClassicWriteContext.h"
#include "model/VQText.h"
#include "platform/File.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::size_t kBodyHeadSize = 22;
constexpr std::size_t kRunRecordSize = 20;
constexpr std::uint16_t kAlignMiddle = 0x0400;
constexpr std::uint16_t kAlignBottom = 0x0800;
constexpr std::uint16_t kAlignBits = kAlignMiddle | kAlignBottom;
constexpr BYTE kFileLineBreak = 13;
constexpr char kLineBreak = 10;

// The property codes of the run character sets, four to an entry.
constexpr std::uint16_t kFirstRunCharSetCode = 600;
constexpr std::uint16_t kLastRunCharSetCode = 699;
constexpr std::size_t kMaxRunCharSets = 400;
constexpr std::size_t kPropertyEntrySize = 6;

// The colour of a run as the file keeps it: a palette colour by the RGB of
// its entry (the whole index: palettes grow past 256 entries).
COLORREF RunColor(COLORREF color, const std::vector<PALETTEENTRY>& palette)
{
    if (color < kPaletteIndexFlag)
        return color & 0x00FFFFFF;
    const std::size_t index = color & 0x00FFFFFF;
    if (index >= palette.size())
        return RGB(0, 0, 0);
    const PALETTEENTRY& e = palette[index];
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

// A 16-bit pixel value of the body's head.
std::uint16_t Pixels(const CSolvaneDoc& doc, Fixed v)
{
    return std::uint16_t(doc.DocToDeviceLength(v));
}

} // namespace

int WriteText(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& text = static_cast<const CVQText&>(shape);
    const CStyledText& body = text.GetBody();
    if (body.IsEmpty())
        return 0;
    // The body counts its characters and runs in 16 bits.
    if (body.GetLength() > 0xFFFF)
        throw ClassicWriteLimit("a text too long for its record (" + std::to_string(body.GetLength())
                                    + " characters)",
                                ClassicLimit::kTextLength);

    // The runs, before the record: their character sets go into the
    // property block that follows it, their style records after the
    // characters.
    std::vector<BYTE> runs;
    std::size_t runCount = 0;
    CString run;
    CStyledTextStyle style;
    bool lineBreak = false;
    for (int pos = body.FirstCharIndex(); pos >= 0 && pos < body.GetLength();) {
        const int start = pos;
        body.GetStyleRun(pos, run, style, lineBreak);
        context.AddRunCharSet(style.m_font.lfCharSet);
        const ClassicTextStyle classic = context.ExportTextStyle(style.m_font);
        // The line height is that of the size written: the font's own
        // height whenever the size gives it back, and for a height no size
        // gives (an odd one, or one a damaged file gave) the height the text
        // will have after reading, so that a second save writes what the
        // first did.
        const std::int64_t height = std::llabs(std::int64_t(ClassicFontHeight(classic.size)));
        const COLORREF rgb = RunColor(style.m_color, context.Palette());
        AppendBE32(runs, std::uint32_t(start));
        AppendBE16(runs, std::uint16_t(std::min<std::int64_t>(height, 0xFFFF)));
        AppendBE16(runs, std::uint16_t(classic.size));
        AppendBE16(runs, std::uint16_t(classic.fontNumber));
        runs.push_back(classic.style);
        runs.push_back(0);
        AppendBE16(runs, std::uint16_t(classic.size));
        AppendBE16(runs, std::uint16_t(GetRValue(rgb) << 8));
        AppendBE16(runs, std::uint16_t(GetGValue(rgb) << 8));
        AppendBE16(runs, std::uint16_t(GetBValue(rgb) << 8));
        ++runCount;
    }

    WriteNativeTextRecord(text, context);

    // The body: where the text stood in pixels at the document's zoom (none
    // for a turned text), the characters and the runs.
    std::vector<BYTE> out;
    out.reserve(kBodyHeadSize + std::size_t(body.GetLength()) + 2 + runs.size());
    std::uint16_t left = 0, top = 0, right = 0, bottom = 0;
    if (text.m_rotation == 0) {
        const CSolvaneDoc& doc = context.Document();
        const LongPoint a = text.GetShapePoint(0);
        const LongPoint b = text.GetShapePoint(2);
        left = Pixels(doc, a.x);
        top = Pixels(doc, a.y);
        right = Pixels(doc, b.x);
        bottom = Pixels(doc, b.y);
    }
    for (int copy = 0; copy < 2; ++copy) {
        AppendBE16(out, top);
        AppendBE16(out, left);
        AppendBE16(out, bottom);
        AppendBE16(out, right);
    }
    AppendBE16(out, std::uint16_t(body.GetLength()));
    AppendBE32(out, std::uint32_t(kRunRecordSize * runCount + 2));
    for (const char c : body.Chars())
        out.push_back(c == kLineBreak ? kFileLineBreak : BYTE(c));
    AppendBE16(out, std::uint16_t(runCount));
    out.insert(out.end(), runs.begin(), runs.end());
    context.Output().Write(out.data(), UINT(out.size()));
    return 1;
}

std::unique_ptr<CVQShape> ReadText(ClassicRecordReader& reader)
{
    ClassicRecordIn in = SharedRecordIn(reader);
    const ClassicTextRecord record = ClassicShapes::ReadTextRecord(in);
    auto text = std::make_unique<CVQText>(record.mode != 0 ? CVQText::kFixedFrame : CVQText::kAutoResize);
    for (int i = 0; i < 4; ++i)
        text->SetShapePoint(i, record.corners[std::size_t(i)]);
    TextParams params;
    params.m_hJustify = HJustifyFromClassic(record.justification);
    params.m_lineSpacing = LineSpacingFromClassic(record.lineSpacing);
    const std::uint16_t align = reader.Head().flags & kAlignBits;
    params.m_vJustify = align == kAlignMiddle   ? TextParams::kJustifyMiddle
                        : align == kAlignBottom ? TextParams::kJustifyBottom
                                                : TextParams::kJustifyTop;
    text->SetTextParams(params);
    return text;
}

std::vector<BYTE> ReadRunCharSets(std::span<const BYTE> block, ULONGLONG offset)
{
    ClassicResource resource;
    resource.dataOffset = offset;
    resource.data = block;
    const ClassicListHeader head = ClassicListHeader::Parse(resource);
    const std::span<const BYTE> entries = ClassicListElements(resource, head, kPropertyEntrySize);
    std::vector<BYTE> sets;
    for (std::size_t i = 0; i < head.count && sets.size() < kMaxRunCharSets; ++i) {
        const BYTE* e = entries.data() + kPropertyEntrySize * i;
        const std::uint16_t code = GetBE16(e);
        if (code < kFirstRunCharSetCode || code > kLastRunCharSetCode)
            continue;
        const std::uint32_t packed = GetBE32(e + 2);
        for (int j = 0; j < 4 && sets.size() < kMaxRunCharSets; ++j)
            sets.push_back(BYTE(packed >> (8 * j)));
    }
    return sets;
}

void ReadTextBody(std::span<const BYTE> file, std::size_t& pos, std::size_t end, const ClassicReadContext& context,
                  const std::vector<BYTE>& runCharSets, CVQText* text)
{
    if (end < pos || end - pos < kBodyHeadSize)
        throw ClassicFileDamaged(pos);
    const BYTE* head = file.data() + pos;
    const std::size_t count = GetBE16(head + 16);
    const std::uint32_t runListSize = GetBE32(head + 18);
    pos += kBodyHeadSize;
    if (end - pos < count)
        throw ClassicFileDamaged(pos);
    const std::size_t chars = pos;
    pos += count;
    if (end - pos < 2)
        throw ClassicFileDamaged(pos);
    const std::size_t runCount = GetBE16(file.data() + pos);
    // The run list's size and its count must agree, or where the next
    // record starts is anyone's guess.
    if (runListSize != kRunRecordSize * runCount + 2)
        throw ClassicFileDamaged(pos - count - 4);
    pos += 2;
    if ((end - pos) / kRunRecordSize < runCount)
        throw ClassicFileDamaged(pos);
    const std::size_t runs = pos;
    pos += kRunRecordSize * runCount;
    if (!text)
        return;

    // The characters in runs: each run's style from its record, the
    // characters before the first run in the default font.
    CStyledText& body = text->GetBody();
    body.RemoveAll();
    const LOGFONTA defaultFont = TextParams().m_font;
    CStyledTextStyle style;
    style.m_font = defaultFont;
    std::string bytes;
    bytes.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const BYTE b = file[chars + i];
        bytes.push_back(b == kFileLineBreak ? kLineBreak : char(b));
    }
    std::size_t at = 0;
    for (std::size_t k = 0; k <= runCount; ++k) {
        // A run starting before the previous one's start, or past the end,
        // styles nothing.
        const std::size_t start = k < runCount ? std::min<std::size_t>(GetBE32(file.data() + runs + kRunRecordSize * k), count)
                                               : count;
        if (start > at) {
            body.AppendChars(bytes.data() + at, int(start - at), style);
            at = start;
        }
        if (k == runCount)
            break;
        const BYTE* run = file.data() + runs + kRunRecordSize * k;
        style = CStyledTextStyle();
        style.m_font = defaultFont;
        context.ImportTextStyle(std::int16_t(GetBE16(run + 8)), std::int16_t(GetBE16(run + 12)), run[10],
                                style.m_font);
        if (!runCharSets.empty())
            style.m_font.lfCharSet = runCharSets[std::min(k, runCharSets.size() - 1)];
        style.m_color = RGB(run[14], run[16], run[18]);
    }
}
