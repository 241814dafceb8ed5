// Styled text line by line: the measure of a line, which also tells how
// far into the text it looked, and the drawing of measured lines, each
// character in its own style, a selection shown inverted.

#include "render/StyledTextLines.h"

#include "kernel/StyledText.h"
#include "platform/CString.h"
#include "platform/CharSetCodePage.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "render/DrawContext.h"
#include "render/GDI.h"
#include "render/Mapper.h"

#include <algorithm>
#include <cctype>

namespace {

bool isSpaceByte(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The bytes of the character at i of a run: a lead byte (of the run's own
// code page) and the byte after it form one, unless the run ends between them.
int charLength(const CString& run, size_t i, int codePage)
{
    if (CodePage::IsLeadByte(static_cast<unsigned char>(run[i]), codePage) && i + 1 < run.size())
        return 2;
    return 1;
}

} // namespace

int StyledLineGap(int descentAbove, int ascentBelow, int spacing)
{
    const int gap = descentAbove + ascentBelow;
    switch (spacing) {
    case 1: return gap * 3 / 2;
    case 2: return gap * 2;
    default: return gap;
    }
}

int MeasureStyledTextLine(CDrawContext& dc, const CStyledText* text, int start, int& ascent, int& descent,
                          int& width, bool noWrap, int wrapWidth, int* readEnd)
{
    ascent = descent = width = 0;
    const int textLength = text ? text->GetLength() : 0;
    // Until a run is read, the line depends on where the text ends.
    int looked = textLength + 1;
    auto report = [&](int next) {
        if (readEnd)
            *readEnd = looked;
        return next;
    };
    // The end position itself is a line: the empty last line after a final
    // line break.
    if (!text || text->IsEmpty() || start < 0 || start > textLength)
        return report(-1);
    int breakAt = -1;
    int breakWidth = 0;
    bool inSpaces = false;
    int pos = start;
    CString run;
    CStyledTextStyle style;
    bool lineBreak = false;
    while (pos != -1) {
        const int runStart = pos;
        text->GetStyleRun(pos, run, style, lineBreak);
        // The run's end was found by looking at the byte after it (a line
        // break, stepped over, or a change of style), or at the text's end.
        if (pos == -1)
            looked = textLength + 1;
        else if (lineBreak)
            looked = pos;
        else
            looked = pos < textLength ? pos + 1 : textLength + 1;
        dc.SelectRunFont(style.m_font, 0);
        TEXTMETRIC tm;
        dc.GetTextMetrics(&tm);
        ascent = std::max(ascent, int(tm.tmAscent));
        descent = std::max(descent, int(tm.tmDescent + tm.tmExternalLeading));
        if (noWrap) {
            width += dc.GetTextExtent(run.data(), int(run.size())).cx;
        } else {
            for (size_t i = 0; i < run.size();) {
                const int length = charLength(run, i, CodePage::OfCharSet(style.m_font.lfCharSet));
                const int cx = dc.GetTextExtent(run.data() + i, length).cx;
                const int at = runStart + int(i);
                if (width + cx > wrapWidth) {
                    dc.RestoreFont();
                    // The measure stopped at this character, whose length
                    // looked at the byte after its first.
                    looked = at + 1 < textLength ? at + 2 : textLength + 1;
                    if (breakAt >= 0) {
                        width = breakWidth;
                        return report(breakAt);
                    }
                    if (at == start) {
                        // A line takes at least one character.
                        width += cx;
                        return report(text->NextCharIndex(start));
                    }
                    return report(at);
                }
                if (isSpaceByte(run[i]) && length == 1) {
                    inSpaces = true;
                } else if (inSpaces) {
                    breakAt = at;
                    breakWidth = width;
                    inSpaces = false;
                }
                width += cx;
                i += size_t(length);
            }
        }
        dc.RestoreFont();
        if (lineBreak)
            return report(pos);
    }
    return report(-1);
}

void DrawStyledTextLines(CDrawContext& dc, int opacity, const CStyledText* text, const LongPoint frame[4], bool noWrap,
                         CRgn* clip, int selectionStart, int selectionEnd, std::span<const StyledTextLine> lines,
                         int visibleTop, int visibleBottom)
{
    if (dc.m_bGreyed) {
        dc.MoveTo(frame[3]);
        for (int i = 0; i < 4; ++i)
            dc.LineTo(frame[i]);
        return;
    }
    if (!text)
        return;
    CDC* out = dc.GetDC();
    const CMapper& mapper = *dc.GetMapper();
    const TextParams& params = dc.GetTextParams();
    const Fixed angle = VectorToFixedAngle(frame[1] - frame[0]);
    const int wrapWidth = mapper.LPtoDPLength(FixedVectorLength(frame[1] - frame[0]) - IntToFixed(6));
    const int textLength = text->GetLength();

    CRgn saved;
    bool hadClip = false;
    if (clip) {
        hadClip = dc.GetClipRegion(saved);
        const POINT origin = out->GetViewportOrg();
        clip->OffsetRgn(origin.x, origin.y);
        out->ExtSelectClipRgn(clip, RGN_AND);
    }
    {
        CGDIBackMode mode(out, TRANSPARENT);
        CGDITextAlign align(out, TA_BASELINE | TA_UPDATECP);
        const bool translucent = opacity != 255 || dc.m_bAlphaTarget;
        int baseline = 0;
        int previousDescent = 0;
        bool first = true;
        CString run;
        CStyledTextStyle style;
        for (const StyledTextLine& line : lines) {
            const int pos = line.start;
            const int next = line.next;
            const int ascent = line.ascent;
            const int descent = line.descent;
            baseline = first ? ascent : baseline + StyledLineGap(previousDescent, ascent, params.m_lineSpacing);
            first = false;
            previousDescent = descent;
            // Lines laid out for another text are not trusted with its
            // positions; lines out of the band are not drawn.
            if (pos < 0 || pos > textLength || baseline + descent < visibleTop || baseline - ascent > visibleBottom)
                continue;
            int x = 0;
            if (params.m_hJustify == TextParams::kJustifyCenter)
                x = (wrapWidth - line.width) / 2;
            else if (params.m_hJustify == TextParams::kJustifyRight)
                x = wrapWidth - line.width;
            Fixed dx, dy;
            mapper.DPtoLPLength(dx, x);
            mapper.DPtoLPLength(dy, baseline);
            POINT start;
            mapper.LPtoDPPoint(start, frame[0] + RotateVector({dx + IntToFixed(3), dy + IntToFixed(3)}, angle));
            out->MoveTo(start);

            bool lineEnded = false;
            for (int p = pos; p != -1 && !lineEnded;) {
                const int runStart = p;
                bool lineBreak = false;
                text->GetStyleRun(p, run, style, lineBreak);
                dc.SelectRunFont(style.m_font, angle);
                {
                    const COLORREF colour = dc.ResolveColor(style.m_color);
                    CGDITextColor textColour(out, colour);
                    for (size_t i = 0; i < run.size() && !lineEnded;) {
                        const int length = charLength(run, i, CodePage::OfCharSet(style.m_font.lfCharSet));
                        const int at = runStart + int(i);
                        const POINT before = out->GetCurrentPosition();
                        if (translucent)
                            out->TextOutTranslucent(0, 0, run.data() + i, length,
                                                      MakeARGB(std::clamp(opacity, 0, 255), colour));
                        else
                            out->TextOut(0, 0, run.data() + i, length);
                        const POINT after = out->GetCurrentPosition();
                        if (at >= selectionStart && at < selectionEnd)
                            out->InvertRect(RECT{std::min(before.x, after.x), before.y - ascent,
                                                   std::max(before.x, after.x), before.y + descent});
                        i += size_t(length);
                        if (!noWrap && next != -1 && runStart + int(i) >= next)
                            lineEnded = true;
                    }
                }
                dc.RestoreFont();
                if (lineBreak)
                    lineEnded = true;
            }
        }
    }
    if (clip)
        out->SelectClipRgn(hadClip ? &saved : nullptr);
}
