// The text object's DXF entities: one TEXT entity per piece of a style run.
// The runs are measured at one pixel per point with their own fonts; a run
// that would run past the frame's width is cut into pieces between two
// characters (a double-byte character is never cut), each piece after a
// cut going on at the start of the next line. Lines lie one below the
// other by the line spacing, pieces are placed by the justification.
//
// Each piece is fitted (alignment 5) between its insertion point and a
// second point at its width along the text's baseline, so a turned text
// keeps its pieces' widths along its own direction.

#include "formats/dxf/DxfOutput.h"

#include "model/VQText.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "platform/File.h"
#include "platform/Palette.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// Font heights are pixels of a 96-dpi screen; DXF text heights are points.
constexpr int kScreenPixelsPerInch = 96;
// The frame's margins, left and right, in points.
constexpr std::int64_t kMarginsPoints = 6;

struct TextRun {
    CString bytes;
    CStyledTextStyle style;
    bool lineBreak = false;
    int ascent = 0;    // the largest of its line from the run on
    int descent = 0;
};

// The distance between two baselines for the line spacing.
int Spaced(int distance, int spacing)
{
    if (spacing == TextParams::kSpacingOneAndHalf)
        return distance * 3 / 2;
    if (spacing == TextParams::kSpacingDouble)
        return distance * 2;
    return distance;
}

// Points as a drawing length, held within the 16.16 range.
Fixed PointsToFixed(std::int64_t points)
{
    return Fixed(std::clamp<std::int64_t>(points * 65536, INT32_MIN, INT32_MAX));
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

} // namespace

void CVQText::WriteDXF(CFile& out, const CString& layerName, const LongRect& page, double divisor, int zoomShift,
                       int resolution, const CPalette& palette) const
{
    if (m_body.IsEmpty())
        return;
    const DxfContext c{out, layerName, page, divisor, zoomShift, resolution, palette};
    const int codePage = CodePage::System();
    // The width the pieces fill, in whole points.
    const std::int64_t frameWidth = (std::int64_t(FixedVectorLength(m_corners[1] - m_corners[0])) >> 16) + kMarginsPoints;
    const int width = int(std::clamp<std::int64_t>(frameWidth, INT32_MIN / 2, INT32_MAX / 2));

    // Measured at one pixel per point: the identity mapper.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CMapper identity;
    CDrawContext context(&dc, &identity, nullptr);

    std::vector<TextRun> runs;
    for (int pos = m_body.FirstCharIndex(); pos >= 0 && pos < m_body.GetLength();) {
        TextRun run;
        m_body.GetStyleRun(pos, run.bytes, run.style, run.lineBreak);
        context.SelectFont(run.style.m_font, 0, false);
        TEXTMETRIC tm{};
        context.GetTextMetrics(&tm);
        context.RestoreFont();
        run.ascent = tm.tmAscent;
        run.descent = tm.tmDescent + tm.tmExternalLeading;
        runs.push_back(std::move(run));
    }
    // A run's line is measured from the run to the line's end: the largest
    // ascent and descent of the runs from it to the line break.
    int ascent = 0;
    int descent = 0;
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        if (it->lineBreak) {
            ascent = it->ascent;
            descent = it->descent;
        } else {
            ascent = std::max(ascent, it->ascent);
            descent = std::max(descent, it->descent);
        }
        it->ascent = ascent;
        it->descent = descent;
    }

    const int spacing = m_textParams.m_lineSpacing;
    const BYTE justify = m_textParams.m_hJustify;
    int y = 0;
    int x = 0;
    bool first = true;
    bool lineEnded = false;
    int previousDescent = 0;
    for (const TextRun& run : runs) {
        const std::string_view bytes(run.bytes.data(), run.bytes.size());
        const int colour = RunColorIndex(run.style.m_color, palette);
        const LONG height = run.style.m_font.lfHeight == INT32_MIN ? INT32_MAX : std::abs(run.style.m_font.lfHeight);
        const int size = MulDiv(height, 72, kScreenPixelsPerInch);
        context.SelectFont(run.style.m_font, 0, false);
        std::size_t at = 0;
        do {
            // A piece: characters while they fit the line, one at least.
            std::size_t end = at;
            std::int64_t pieceWidth = 0;
            while (end < bytes.size()) {
                const std::size_t length = DxfCharacterLength(bytes, end, codePage);
                const int w = context.GetTextExtent(bytes.data() + end, int(length)).cx;
                if (end > at && pieceWidth + w + x > width)
                    break;
                pieceWidth += w;
                end += length;
            }
            const bool endsLine = end < bytes.size() || run.lineBreak;
            if (first) {
                y = run.ascent;
                first = false;
            } else if (lineEnded) {
                y += Spaced(previousDescent + run.ascent, spacing);
            }
            if (end > at) {
                std::int64_t offset = 0;
                if (justify == TextParams::kJustifyCenter)
                    offset = (width - pieceWidth) / 2;
                else if (justify == TextParams::kJustifyRight)
                    offset = width - pieceWidth;
                const LongPoint p = m_corners[0]
                                    + RotateVector(LongPoint{PointsToFixed(x + offset), PointsToFixed(std::int64_t(y) + size)},
                                                   m_rotation);
                const LongPoint q = p + RotateVector(LongPoint{PointsToFixed(pieceWidth), 0}, m_rotation);
                DxfString(out, 0, GetDxfName(616, 4));
                DxfString(out, 8, layerName);
                DxfInt3(out, 62, colour);
                WriteDXFCoordinates(c, 10, p);
                DxfReal(out, 40, size / divisor);
                DxfString(out, 1, bytes.substr(at, end - at));
                if (m_rotation != 0)
                    DxfReal(out, 50, m_rotation / 65536.0);
                DxfInt3(out, 72, 5);
                WriteDXFCoordinates(c, 11, q);
            }
            x = endsLine ? 0 : int(std::min<std::int64_t>(x + pieceWidth, INT32_MAX / 2));
            previousDescent = run.descent;
            lineEnded = endsLine;
            at = end;
        } while (at < bytes.size());
        context.RestoreFont();
    }
}
