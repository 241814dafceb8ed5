// The text object's DXF entities: one TEXT entity per piece of a style run
// on a line. The lines are the drawing's own: measured at one pixel per
// point with the same line measure the text is drawn with, wrapped at the
// frame's width less its margins (a fixed frame) or only at line breaks (a
// text that sizes its frame to itself), justified by the line's width,
// spaced by the line spacing, and a fixed frame's text block lowered to the
// middle or the bottom as it is drawn. So each piece lies where it is drawn:
// its insertion point on the drawn baseline, its height the height readers
// give a font of that size (the cap height, 0.72 of the font's size, the
// inverse of what the import makes of a text's height).
//
// Each piece is fitted (alignment 5) between its insertion point and a
// second point at its width along the text's baseline, so a turned text
// keeps its pieces' widths along its own direction.
//
// One TEXT entity is written for each part of a line in one style, whatever
// the character sets of its characters: a piece's string is in the file's
// code page, a run made under the other language (its character set says
// which) converted, and what the file's code page cannot hold escaped, so
// the file reads as the drawing shows. A part longer than readers take in
// one string goes on in the next TEXT, placed just after it.

#include "formats/dxf/DxfShapeWriter.h"

#include "formats/dxf/DxfOutput.h"
#include "model/VQText.h"
#include "platform/CharSetCodePage.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "platform/File.h"
#include "platform/Palette.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"
#include "render/StyledTextLines.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// Font heights are pixels of a 96-dpi screen; DXF text heights are points.
constexpr int kScreenPixelsPerInch = 96;
// The frame's margin on each side, in points.
constexpr std::int64_t kMarginPoints = 3;
// A text's height in a DXF file is the height of its capitals, this part of
// the font's size.
constexpr double kCapHeightOfSize = 0.72;

// A drawing length held within the 16.16 range.
Fixed ClampToFixed(std::int64_t v)
{
    return Fixed(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Points as a drawing length, held within the 16.16 range.
Fixed PointsToFixed(std::int64_t points)
{
    return ClampToFixed(points * 65536);
}

// The standard colour number of a run's colour: that of the document's
// palette entry it names, or of the entry nearest to it.
int RunColorIndex(COLORREF color, const CPalette& palette)
{
    if ((color & 0xFF000000u) == kPaletteIndexFlag)
        return GetDXFColorIndex(kPaintColor, std::int32_t(color), palette);
    const int nearest = palette.GetNearestPaletteIndex(color & 0x00FFFFFF);
    if (nearest < 0)
        return GetDXFColorIndex(kPaintColor, std::int32_t(color & 0x00FFFFFF), palette);
    return GetDXFColorIndex(kPaintColor, std::int32_t(kPaletteIndexFlag | COLORREF(nearest)), palette);
}

// Whether two styles are the same but for their character set.
bool SameButCharSet(CStyledTextStyle a, CStyledTextStyle b)
{
    a.m_font.lfCharSet = 0;
    b.m_font.lfCharSet = 0;
    return a == b;
}

// A line of the text as it is drawn, in points from the frame's corner 0
// within its margins.
struct TextLine {
    int start = 0;
    int next = -1;
    int baseline = 0;
    int width = 0;
};

} // namespace

void WriteDXFObject(const DxfContext& c, const CVQText& text)
{
    if (text.GetBody().IsEmpty())
        return;
    const bool noWrap = text.IsAutoResizing();
    // The frame's width, and the width its lines fill in whole points: the
    // frame's less its margins, as the text is drawn.
    const std::int64_t frameWidth = FixedVectorLength(text.m_corners[1] - text.m_corners[0]);
    const int width = int(std::clamp<std::int64_t>(((frameWidth + 0x8000) >> 16) - 2 * kMarginPoints, INT32_MIN / 4,
                                                   INT32_MAX / 4));

    // Measured at one pixel per point: the identity mapper.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CMapper identity;
    CDrawContext context(&dc, &identity, nullptr);

    std::vector<TextLine> lines;
    int baseline = 0;
    int previousDescent = 0;
    for (int pos = text.GetBody().FirstCharIndex(); pos != -1;) {
        TextLine line;
        int ascent = 0;
        int descent = 0;
        line.start = pos;
        line.next = context.MeasureTextLine(&text.GetBody(), pos, ascent, descent, line.width, noWrap, width);
        baseline = lines.empty() ? ascent
                                 : baseline + StyledLineGap(previousDescent, ascent, text.m_textParams.m_lineSpacing);
        line.baseline = baseline;
        previousDescent = descent;
        lines.push_back(line);
        if (line.next != -1 && line.next <= pos)
            break;
        pos = line.next;
    }

    // A fixed frame draws its text block in its middle or against its
    // bottom: lowered by what the frame's height leaves over.
    std::int64_t lowered = 0;
    const BYTE vertical = text.m_textParams.m_vJustify;
    if (!text.IsAutoResizing() && (vertical == TextParams::kJustifyMiddle || vertical == TextParams::kJustifyBottom)) {
        const std::int64_t frameHeight = FixedVectorLength(text.m_corners[3] - text.m_corners[0]);
        const std::int64_t needed = (std::int64_t(baseline) + previousDescent + 2 * kMarginPoints) * 65536;
        lowered = vertical == TextParams::kJustifyMiddle ? (frameHeight - needed) >> 1 : frameHeight - needed;
    }

    const BYTE justify = text.m_textParams.m_hJustify;
    CString run;
    CStyledTextStyle style;
    // The TEXT entity being gathered: its string in the file's code page,
    // its drawn width in points and the style it is drawn in.
    struct Piece {
        CString string;
        std::int64_t width = 0;
        CStyledTextStyle style;
        bool open = false;
    };
    for (const TextLine& line : lines) {
        // Where the line is drawn: after the frame's margin, justified in
        // the width the lines fill.
        const std::int64_t fill = frameWidth - 2 * kMarginPoints * 65536;
        std::int64_t x = kMarginPoints * 65536;
        if (justify == TextParams::kJustifyCenter)
            x += (fill - std::int64_t(line.width) * 65536) / 2;
        else if (justify == TextParams::kJustifyRight)
            x += fill - std::int64_t(line.width) * 65536;
        const Fixed down =
            Fixed(std::clamp<std::int64_t>(std::int64_t(PointsToFixed(kMarginPoints + line.baseline)) + lowered,
                                           INT32_MIN, INT32_MAX));
        Piece piece;
        // Writes the gathered piece at x, and moves x past it.
        auto flush = [&] {
            if (!piece.open)
                return;
            if (!piece.string.empty()) {
                const LONG height =
                    piece.style.m_font.lfHeight == INT32_MIN ? INT32_MAX : std::abs(piece.style.m_font.lfHeight);
                const int size = MulDiv(height, 72, kScreenPixelsPerInch);
                const LongPoint p0 =
                    text.m_corners[0] + RotateVector(LongPoint{ClampToFixed(x), down}, text.m_rotation);
                const LongPoint p1 = p0 + RotateVector(LongPoint{PointsToFixed(piece.width), 0}, text.m_rotation);
                DxfString(c.out, 0, GetDxfName(616, 4));
                DxfString(c.out, 8, c.layer);
                DxfInt3(c.out, 62, RunColorIndex(piece.style.m_color, c.palette));
                WriteDXFCoordinates(c, 10, p0);
                DxfReal(c.out, 40, size * kCapHeightOfSize / c.divisor);
                DxfString(c.out, 1, piece.string);
                if (text.m_rotation != 0)
                    DxfReal(c.out, 50, text.m_rotation / 65536.0);
                DxfInt3(c.out, 72, 5);
                WriteDXFCoordinates(c, 11, p1);
                x = std::clamp<std::int64_t>(x + piece.width * 65536, INT32_MIN, INT32_MAX);
            }
            piece = Piece{};
        };
        bool lineEnded = false;
        for (int p = line.start; p != -1 && !lineEnded;) {
            const int runStart = p;
            bool lineBreak = false;
            text.GetBody().GetStyleRun(p, run, style, lineBreak);
            // The run's part on this line.
            std::size_t length = run.size();
            if (!noWrap && line.next != -1 && runStart + int(length) >= line.next) {
                length = std::size_t(std::max(0, line.next - runStart));
                lineEnded = true;
            }
            if (lineBreak)
                lineEnded = true;
            if (length == 0)
                continue;
            // Runs that differ only in their character set (a sign or a
            // letter the other language's code page lacks, typed into a
            // text) are one piece: the TEXT's string holds characters of
            // any set, in the file's code page or escaped.
            if (piece.open && !SameButCharSet(piece.style, style))
                flush();
            if (!piece.open) {
                piece.style = style;
                piece.open = true;
            }
            const std::string_view bytes(run.data(), length);
            // The run's bytes are in the code page of its own character set.
            const int codePage = CodePage::OfCharSet(style.m_font.lfCharSet);
            context.SelectRunFont(style.m_font, 0);
            // Drawn a character at a time: the piece is as wide as they are.
            for (std::size_t i = 0; i < bytes.size();) {
                const std::size_t n = DxfCharacterLength(bytes, i, codePage);
                const std::string_view character = bytes.substr(i, n);
                const CString written = DxfTextString(character, codePage, c.codePage);
                // A string readers take whole: a longer line goes on in the
                // next TEXT, just after this one.
                if (!piece.string.empty() && piece.string.size() + written.size() > kDxfStringLimit) {
                    const CStyledTextStyle kept = piece.style;
                    flush();
                    piece.style = kept;
                    piece.open = true;
                }
                piece.string += written;
                piece.width += context.GetTextExtent(character.data(), int(n)).cx;
                i += n;
            }
            context.RestoreFont();
        }
        flush();
    }
}
