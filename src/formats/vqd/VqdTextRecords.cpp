// The .vqd text objects. The record (kind 40, 100 bytes, laid out as .s55's
// in formats/classic/ClassicShapeRecords.cpp): the fill, the mode, line
// spacing and justification, the four corners of the frame; the head
// carries the vertical justification in its flags (0x0400 middle, 0x0800
// bottom) where other kinds keep the pen's style. After the information
// and property blocks (the property block holds the character set of every
// style run) comes the body: a 22-byte block (the frame in pixels, the
// text's length, the run table's size), the characters with carriage
// returns for line breaks, and the table of style runs.

#include "formats/vqd/VqdKindRecords.h"

#include "document/SolvaneDoc.h"
#include "formats/classic/ClassicContainer.h"
#include "formats/classic/ClassicWriteContext.h"
#include "model/VQText.h"
#include "platform/File.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::size_t kBodyHeadSize = 22;
constexpr std::size_t kRunSize = 20;
constexpr std::uint16_t kMiddle = 0x0400;
constexpr std::uint16_t kBottom = 0x0800;
constexpr std::uint16_t kRunCharSetTag = 600;
constexpr char kFileLineBreak = 13;
constexpr char kLineBreak = 10;

std::uint16_t Pixels16(int v)
{
    return std::uint16_t(std::int16_t(std::clamp<int>(v, std::numeric_limits<std::int16_t>::min(),
                                                      std::numeric_limits<std::int16_t>::max())));
}

struct Run {
    int start = 0;
    CStyledTextStyle style;
};

} // namespace

int WriteVqdText(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& text = static_cast<const CVQText&>(shape);
    const CStyledText& body = text.GetBody();
    // A text without characters is no object of the file.
    if (body.IsEmpty())
        return 0;
    const int length = body.GetLength();
    if (length > 0xFFFF)
        throw ClassicWriteLimit("a text longer than its record counts (" + std::to_string(length) + " characters)", ClassicLimit::kTextLength);
    std::vector<Run> runs;
    for (int pos = body.FirstCharIndex(); pos >= 0 && pos < length;) {
        Run run;
        run.start = pos;
        CString characters;
        bool lineBreak = false;
        body.GetStyleRun(pos, characters, run.style, lineBreak);
        runs.push_back(run);
    }

    // The run table, whose fonts join the font table and whose character
    // sets go into the property block.
    std::vector<BYTE> table;
    AppendBE16(table, std::uint16_t(runs.size()));
    for (const Run& run : runs) {
        const LOGFONTA& font = run.style.m_font;
        const ClassicTextStyle style = context.ExportTextStyle(font);
        context.AddRunCharSet(font.lfCharSet);
        COLORREF color = run.style.m_color;
        if (color & 0x01000000) {
            const std::size_t entry = color & 0xFFFF;
            const auto& palette = context.Palette();
            color = entry < palette.size() ? RGB(palette[entry].peRed, palette[entry].peGreen, palette[entry].peBlue)
                                           : RGB(0, 0, 0);
        }
        const LONG height = font.lfHeight == std::numeric_limits<LONG>::min() ? std::numeric_limits<LONG>::max()
                                                                              : std::abs(font.lfHeight);
        AppendBE32(table, std::uint32_t(run.start));
        AppendBE16(table, std::uint16_t(std::min<LONG>(height, 0x7FFF)));
        AppendBE16(table, std::uint16_t(style.size));
        AppendBE16(table, std::uint16_t(style.fontNumber));
        table.push_back(style.style);
        table.push_back(0);
        AppendBE16(table, std::uint16_t(style.size));
        AppendBE16(table, std::uint16_t(GetRValue(color) * 256));
        AppendBE16(table, std::uint16_t(GetGValue(color) * 256));
        AppendBE16(table, std::uint16_t(GetBValue(color) * 256));
    }

    WriteVqdTextRecord(text, context);

    std::vector<BYTE> out;
    out.reserve(kBodyHeadSize + std::size_t(length) + table.size());
    // The frame from its first corner to its third in pixels at the
    // document's zoom; none for a turned text.
    std::uint16_t rect[4] = {};
    if (text.m_rotation == 0) {
        const CSolvaneDoc& doc = context.Document();
        rect[0] = Pixels16(doc.DocToDeviceLength(text.m_corners[0].y));
        rect[1] = Pixels16(doc.DocToDeviceLength(text.m_corners[0].x));
        rect[2] = Pixels16(doc.DocToDeviceLength(text.m_corners[2].y));
        rect[3] = Pixels16(doc.DocToDeviceLength(text.m_corners[2].x));
    }
    for (int twice = 0; twice < 2; ++twice) {
        for (std::uint16_t v : rect)
            AppendBE16(out, v);
    }
    AppendBE16(out, std::uint16_t(length));
    AppendBE32(out, std::uint32_t(kRunSize * runs.size() + 2));
    for (const char c : body.Chars())
        out.push_back(BYTE(c == kLineBreak ? kFileLineBreak : c));
    out.insert(out.end(), table.begin(), table.end());
    context.Output().Write(out.data(), UINT(out.size()));
    return 1;
}

std::unique_ptr<CVQShape> ReadVqdText(ClassicRecordReader& reader)
{
    ClassicRecordIn in = SharedRecordIn(reader);
    const ClassicTextRecord record = ClassicShapes::ReadTextRecord(in);
    auto text = std::make_unique<CVQText>(record.mode == 1 ? CVQText::kFixedFrame : CVQText::kAutoResize);
    text->m_corners = record.corners;
    TextParams& params = text->m_textParams;
    params.m_lineSpacing = LineSpacingFromClassic(record.lineSpacing);
    params.m_hJustify = HJustifyFromClassic(record.justification);
    const std::uint16_t flags = reader.Head().flags;
    params.m_vJustify = (flags & kBottom) ? TextParams::kJustifyBottom
                        : (flags & kMiddle) ? TextParams::kJustifyMiddle
                                            : TextParams::kJustifyTop;
    return text;
}

std::vector<BYTE> ReadVqdRunCharSets(std::span<const BYTE> file, std::size_t& pos, std::size_t end)
{
    if (pos > end || end - pos < 2)
        throw ClassicFileDamaged(pos);
    const std::size_t length = GetBE16(file.data() + pos);
    const std::size_t start = pos + 2;
    if (length > end - start)
        throw ClassicFileDamaged(pos);
    pos = start + length;
    std::vector<BYTE> charSets;
    if (length < ClassicListHeader::kSize)
        return charSets;
    const std::size_t entries = (length - ClassicListHeader::kSize) / 6;
    for (std::size_t i = 0; i < entries; ++i) {
        const BYTE* e = file.data() + start + ClassicListHeader::kSize + 6 * i;
        const std::uint16_t tag = GetBE16(e);
        // Tags 600, 601, ... hold four runs each, in order.
        if (tag < kRunCharSetTag || std::size_t(tag - kRunCharSetTag) != charSets.size() / 4)
            continue;
        const std::uint32_t value = GetBE32(e + 2);
        for (int j = 0; j < 4; ++j)
            charSets.push_back(BYTE(value >> (8 * j)));
    }
    return charSets;
}

void ReadVqdTextBody(std::span<const BYTE> file, std::size_t& pos, std::size_t end, CVQText& text,
                     const std::vector<BYTE>& charSets, const ClassicReadContext& context)
{
    if (pos > end || end - pos < kBodyHeadSize)
        throw ClassicFileDamaged(pos);
    const std::size_t length = GetBE16(file.data() + pos + 16);
    std::size_t at = pos + kBodyHeadSize;
    if (length > end - at)
        throw ClassicFileDamaged(pos + 16);
    const BYTE* characters = file.data() + at;
    at += length;
    if (end - at < 2)
        throw ClassicFileDamaged(at);
    const std::size_t count = GetBE16(file.data() + at);
    at += 2;
    if (count > (end - at) / kRunSize || (length > 0 && count == 0))
        throw ClassicFileDamaged(at - 2);
    std::vector<Run> runs(count);
    for (std::size_t i = 0; i < count; ++i) {
        const BYTE* e = file.data() + at + kRunSize * i;
        const std::uint32_t start = GetBE32(e);
        // Runs start in order, the first at the first character.
        if (start >= std::max<std::size_t>(length, 1) || (i == 0 && start != 0) || (i > 0 && int(start) < runs[i - 1].start))
            throw ClassicFileDamaged(at + kRunSize * i);
        Run& run = runs[i];
        run.start = int(start);
        LOGFONTA& font = run.style.m_font;
        font = text.m_textParams.m_font;
        context.ImportTextStyle(std::int16_t(GetBE16(e + 8)), std::int16_t(GetBE16(e + 12)), e[10], font);
        // The run's own character set where the property block gives one;
        // past them the last one given.
        if (!charSets.empty())
            font.lfCharSet = charSets[std::min(i, charSets.size() - 1)];
        run.style.m_color = RGB(e[14], e[16], e[18]);
    }
    at += kRunSize * count;
    CStyledText& body = text.GetBody();
    body.RemoveAll();
    std::size_t run = 0;
    for (std::size_t i = 0; i < length; ++i) {
        while (run + 1 < runs.size() && std::size_t(runs[run + 1].start) <= i)
            ++run;
        const char c = char(characters[i]);
        body.AppendChar(c == kFileLineBreak ? kLineBreak : c, runs[run].style);
    }
    if (!runs.empty())
        text.m_textParams.m_font = runs.front().style.m_font;
    pos = at;
}
