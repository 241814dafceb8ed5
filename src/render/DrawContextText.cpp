// The drawing context's text: fonts at the drawing's zoom, strings and
// styled text measured and drawn line by line with wrapping, selections
// shown inverted, and the texts of dimensions.

#include "render/DrawContext.h"

#include "dims/DimStandard.h"
#include "model/StyledText.h"
#include "platform/CString.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "render/GDI.h"
#include "render/Mapper.h"

#include <algorithm>
#include <cctype>
#include <vector>

// --- text ------------------------------------------------------------------------------------

void CDrawContext::SelectFont(const LOGFONTA& font, Fixed angle, bool toleranceScale)
{
    RestoreFont();
    LOGFONTA lf = font;
    int height = m_pMapper->ScaleInt(lf.lfHeight);
    height = MulDiv(height, 72, 96);
    if (toleranceScale && m_pDimStandard)
        height = MulDiv(height, m_pDimStandard->m_toleranceTextScale, 100);
    if (height == 0)
        height = 1;
    lf.lfHeight = height;
    if (angle != 0) {
        const std::int64_t tenths = std::int64_t(angle) * 10;
        const std::int64_t magnitude = ((tenths < 0 ? -tenths : tenths) + 0x7FFF) >> 16;
        const LONG value = LONG(tenths < 0 ? -magnitude : magnitude);
        lf.lfEscapement = value;
        lf.lfOrientation = value;
    }
    if (!m_font.CreateFontIndirect(&lf))
        return;
    m_previousFont = m_pDC->SelectObject(&m_font);
    m_bFontSelected = true;
}

void CDrawContext::RestoreFont()
{
    if (!m_bFontSelected)
        return;
    m_pDC->SelectGdiObject(m_previousFont);
    m_previousFont.reset();
    m_font.DeleteObject();
    m_bFontSelected = false;
}

BOOL CDrawContext::GetTextMetrics(TEXTMETRIC* out) const
{
    return m_pDC->GetTextMetrics(out);
}

SIZE CDrawContext::GetTextExtent(const char* text, int length) const
{
    return m_pDC->GetTextExtent(text, length);
}

LongPoint CDrawContext::MeasureString(const CString& text, const TextParams* params, bool toleranceScale)
{
    if (params)
        SelectFont(*params, 0, toleranceScale);
    const SIZE size = GetTextExtent(text.data(), int(text.size()));
    if (params)
        RestoreFont();
    LongPoint out;
    m_pMapper->DPtoLPLength(out.x, size.cx);
    m_pMapper->DPtoLPLength(out.y, size.cy);
    return out;
}

void CDrawContext::DrawTextFrame(const LongPoint frame[4])
{
    MoveTo(frame[3]);
    for (int i = 0; i < 4; ++i)
        LineTo(frame[i]);
}

namespace {

LongPoint midPoint(const LongPoint& a, const LongPoint& b)
{
    return LongPoint{Fixed((std::int64_t(a.x) + b.x) / 2), Fixed((std::int64_t(a.y) + b.y) / 2)};
}

} // namespace

void CDrawContext::DrawDimText(const CString& value, const CString& tolerance1, const CString& tolerance2,
                               const LongPoint frame[4], const TextParams& params)
{
    if (m_bGreyed) {
        DrawTextFrame(frame);
        return;
    }
    const Fixed angle = VectorToFixedAngle(frame[1] - frame[0]);
    CGDIBackMode mode(m_pDC, TRANSPARENT);
    CGDITextColor colour(m_pDC, m_penColor);
    Fixed gap = IntToFixed(3);
    if (m_pDimStandard)
        m_pMapper->ValueToFixed(gap, m_pDimStandard->m_dimensionTextGap);
    auto anchor = [&](const LongPoint& base, Fixed dx, Fixed dy) { return base + RotateVector({dx, dy}, angle); };
    auto height = [&](const CString& s, Fixed& w, Fixed& h) {
        const SIZE size = GetTextExtent(s.data(), int(s.size()));
        m_pMapper->DPtoLPLength(w, size.cx);
        m_pMapper->DPtoLPLength(h, size.cy);
    };
    // The spread of two stacked tolerances.
    auto spread = [&](Fixed h) {
        if (!m_pDimStandard)
            return h;
        return Fixed(h + (MulDiv(h, m_pDimStandard->m_toleranceSpaceScale, 100) - h) / 2);
    };
    auto textOut = [&](const LongPoint& at, const CString& s, UINT align) {
        CGDITextAlign alignment(m_pDC, align);
        const POINT p = ToDevice(at);
        m_pDC->TextOut(p.x, p.y, s.data(), int(s.size()));
    };

    if (!value.empty()) {
        SelectFont(params, angle, false);
        Fixed w, h;
        height(value, w, h);
        textOut(anchor(midPoint(frame[0], frame[3]), gap, -h / 2), value, TA_LEFT | TA_TOP);
    }
    bool toleranceFont = false;
    if (!tolerance1.empty()) {
        SelectFont(params, angle, true);
        toleranceFont = true;
        Fixed w, h;
        height(tolerance1, w, h);
        LongPoint at;
        if (tolerance2.empty())
            at = anchor(midPoint(frame[1], frame[2]), -gap, -h / 2);
        else if (!value.empty())
            at = anchor(midPoint(frame[1], frame[2]), -gap, -spread(h));
        else
            at = anchor(midPoint(frame[0], frame[1]), w / 2, IntToFixed(3));
        textOut(at, tolerance1, TA_RIGHT | TA_TOP);
    }
    if (!tolerance2.empty()) {
        if (!toleranceFont)
            SelectFont(params, angle, true);
        Fixed w, h;
        height(tolerance2, w, h);
        LongPoint at;
        if (!value.empty())
            at = anchor(midPoint(frame[1], frame[2]), -gap, spread(h));
        else
            at = anchor(midPoint(frame[3], frame[2]), w / 2, -IntToFixed(3));
        textOut(at, tolerance2, TA_RIGHT | TA_BOTTOM);
    }
    RestoreFont();
}


// --- styled text -----------------------------------------------------------------------

namespace {

bool isSpaceByte(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The bytes of the character at i of a run: a lead byte and the byte after
// it form one, unless the run ends between them.
int charLength(const CString& run, size_t i)
{
    if (CodePage::IsLeadByte(static_cast<unsigned char>(run[i])) && i + 1 < run.size())
        return 2;
    return 1;
}

// The distance from one baseline to the next for the line spacing.
int lineGap(int descentAbove, int ascentBelow, int spacing)
{
    const int gap = descentAbove + ascentBelow;
    switch (spacing) {
    case 1: return gap * 3 / 2;
    case 2: return gap * 2;
    default: return gap;
    }
}

} // namespace

int CDrawContext::MeasureTextLine(const CStyledText* text, int start, int& ascent, int& descent, int& width,
                                  bool noWrap, int wrapWidth, int* readEnd)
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
        SelectFont(style.m_font, 0, false);
        TEXTMETRIC tm;
        GetTextMetrics(&tm);
        ascent = std::max(ascent, int(tm.tmAscent));
        descent = std::max(descent, int(tm.tmDescent + tm.tmExternalLeading));
        if (noWrap) {
            width += GetTextExtent(run.data(), int(run.size())).cx;
        } else {
            for (size_t i = 0; i < run.size();) {
                const int length = charLength(run, i);
                const int cx = GetTextExtent(run.data() + i, length).cx;
                const int at = runStart + int(i);
                if (width + cx > wrapWidth) {
                    RestoreFont();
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
        RestoreFont();
        if (lineBreak)
            return report(pos);
    }
    return report(-1);
}

void CDrawContext::MeasureStyledText(const CStyledText* text, const TextParams& params, RECT& out, bool noWrap,
                                     int wrapWidth)
{
    out = RECT{};
    if (!text || text->FirstCharIndex() == -1) {
        SelectFont(params, 0, false);
        TEXTMETRIC tm;
        GetTextMetrics(&tm);
        RestoreFont();
        out = RECT{0, 0, 1, tm.tmAscent + tm.tmDescent + tm.tmExternalLeading};
        return;
    }
    int baseline = 0;
    int previousDescent = 0;
    bool first = true;
    for (int pos = text->FirstCharIndex(); pos != -1;) {
        int ascent, descent, width;
        const int next = MeasureTextLine(text, pos, ascent, descent, width, noWrap, wrapWidth);
        baseline = first ? ascent : baseline + lineGap(previousDescent, ascent, params.m_lineSpacing);
        first = false;
        out.right = std::max<LONG>(out.right, width);
        previousDescent = descent;
        pos = next;
    }
    out.bottom = baseline + previousDescent;
}

void CDrawContext::DrawStyledText(int opacity, const CStyledText* text, const LongPoint frame[4], bool noWrap,
                                  CRgn* clip, int selectionStart, int selectionEnd)
{
    if (m_bGreyed) {
        DrawTextFrame(frame);
        return;
    }
    if (!text)
        return;
    const int wrapWidth = m_pMapper->LPtoDPLength(FixedVectorLength(frame[1] - frame[0]) - IntToFixed(6));
    std::vector<StyledTextLine> lines;
    for (int pos = text->FirstCharIndex(); pos != -1;) {
        StyledTextLine line;
        line.start = pos;
        line.next = MeasureTextLine(text, pos, line.ascent, line.descent, line.width, noWrap, wrapWidth,
                                    &line.readEnd);
        lines.push_back(line);
        pos = line.next;
    }
    DrawStyledTextLines(opacity, text, frame, noWrap, clip, selectionStart, selectionEnd, lines);
}

void CDrawContext::DrawStyledTextLines(int opacity, const CStyledText* text, const LongPoint frame[4], bool noWrap,
                                       CRgn* clip, int selectionStart, int selectionEnd,
                                       std::span<const StyledTextLine> lines, int visibleTop, int visibleBottom)
{
    if (m_bGreyed) {
        DrawTextFrame(frame);
        return;
    }
    if (!text)
        return;
    const Fixed angle = VectorToFixedAngle(frame[1] - frame[0]);
    const int wrapWidth = m_pMapper->LPtoDPLength(FixedVectorLength(frame[1] - frame[0]) - IntToFixed(6));
    const int textLength = text->GetLength();

    CRgn saved;
    bool hadClip = false;
    if (clip) {
        hadClip = GetClipRegion(saved);
        const POINT origin = m_pDC->GetViewportOrg();
        clip->OffsetRgn(origin.x, origin.y);
        m_pDC->ExtSelectClipRgn(clip, RGN_AND);
    }
    {
        CGDIBackMode mode(m_pDC, TRANSPARENT);
        CGDITextAlign align(m_pDC, TA_BASELINE | TA_UPDATECP);
        const bool translucent = opacity != 255 || m_bAlphaTarget;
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
            baseline = first ? ascent : baseline + lineGap(previousDescent, ascent, m_text.m_lineSpacing);
            first = false;
            previousDescent = descent;
            // Lines laid out for another text are not trusted with its
            // positions; lines out of the band are not drawn.
            if (pos < 0 || pos > textLength || baseline + descent < visibleTop || baseline - ascent > visibleBottom)
                continue;
            int x = 0;
            if (m_text.m_hJustify == TextParams::kJustifyCenter)
                x = (wrapWidth - line.width) / 2;
            else if (m_text.m_hJustify == TextParams::kJustifyRight)
                x = wrapWidth - line.width;
            Fixed dx, dy;
            m_pMapper->DPtoLPLength(dx, x);
            m_pMapper->DPtoLPLength(dy, baseline);
            m_pDC->MoveTo(ToDevice(frame[0] + RotateVector({dx + IntToFixed(3), dy + IntToFixed(3)}, angle)));

            bool lineEnded = false;
            for (int p = pos; p != -1 && !lineEnded;) {
                const int runStart = p;
                bool lineBreak = false;
                text->GetStyleRun(p, run, style, lineBreak);
                SelectFont(style.m_font, angle, false);
                {
                    const COLORREF colour = ResolveColor(style.m_color);
                    CGDITextColor textColour(m_pDC, colour);
                    for (size_t i = 0; i < run.size() && !lineEnded;) {
                        const int length = charLength(run, i);
                        const int at = runStart + int(i);
                        const POINT before = m_pDC->GetCurrentPosition();
                        if (translucent)
                            m_pDC->TextOutTranslucent(0, 0, run.data() + i, length,
                                                      MakeARGB(std::clamp(opacity, 0, 255), colour));
                        else
                            m_pDC->TextOut(0, 0, run.data() + i, length);
                        const POINT after = m_pDC->GetCurrentPosition();
                        if (at >= selectionStart && at < selectionEnd)
                            m_pDC->InvertRect(RECT{std::min(before.x, after.x), before.y - ascent,
                                                   std::max(before.x, after.x), before.y + descent});
                        i += size_t(length);
                        if (!noWrap && next != -1 && runStart + int(i) >= next)
                            lineEnded = true;
                    }
                }
                RestoreFont();
                if (lineBreak)
                    lineEnded = true;
            }
        }
    }
    if (clip)
        m_pDC->SelectClipRgn(hadClip ? &saved : nullptr);
}
