// The drawing context's text: fonts at the drawing's zoom, strings and
// styled text measured and drawn line by line with wrapping, selections
// shown inverted, and the texts of dimensions.

#include "render/DrawContext.h"

#include "kernel/DimStandard.h"
#include "kernel/StyledText.h"
#include "platform/CString.h"
#include "platform/CharSetCodePage.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "render/GDI.h"
#include "render/Mapper.h"
#include "render/StyledTextLines.h"

#include <algorithm>
#include <cctype>
#include <vector>

// --- text ------------------------------------------------------------------------------------

void CDrawContext::SelectFont(const LOGFONTA& font, Fixed angle, bool toleranceScale)
{
    // Any earlier selection is undone first, so callers may select fonts back to back, as
    // DrawDimText does, without losing the font the DC held at the start.
    RestoreFont();
    LOGFONTA lf = font;
    int height = m_pMapper->ScaleInt(lf.lfHeight);
    height = MulDiv(height, 72, 96);
    if (toleranceScale && m_pDimStandard)
        height = MulDiv(height, m_pDimStandard->m_toleranceTextScale, 100);
    // GDI reads a height of 0 as its default size, so text scaled down to nothing would suddenly
    // appear large. The test comes after both scalings because either can round to 0.
    if (height == 0)
        height = 1;
    lf.lfHeight = height;
    if (angle != 0) {
        // The angle is in 16.16 degrees and GDI wants tenths of a degree. Rounding works on the
        // magnitude, so opposite angles give opposite results: 12.34 degrees becomes 123.4 tenths,
        // then 123, and -12.34 gives -123. The product is 64-bit because it can exceed 32 bits.
        const std::int64_t tenths = std::int64_t(angle) * 10;
        const std::int64_t magnitude = ((tenths < 0 ? -tenths : tenths) + 0x7FFF) >> 16;
        const LONG value = LONG(tenths < 0 ? -magnitude : magnitude);
        lf.lfEscapement = value;
        lf.lfOrientation = value;
    }
    // On failure m_bFontSelected stays false, so the DC keeps its own font and a later RestoreFont
    // leaves it alone.
    if (!m_font.CreateFontIndirect(&lf))
        return;
    m_previousFont = m_pDC->SelectObject(&m_font);
    m_bFontSelected = true;
}

void CDrawContext::SelectRunFont(const LOGFONTA& font, Fixed angle)
{
    SelectFont(font, angle, false);
    // The code page is set after SelectFont, whose call to RestoreFont would otherwise reset it.
    const int codePage = CodePage::OfCharSet(font.lfCharSet);
    if (codePage != CodePage::System()) {
        m_pDC->SetTextCodePage(codePage);
        m_bRunCodePage = true;
    }
}

void CDrawContext::RestoreFont()
{
    // This comes before the font test because the code page may be set even when creating the font
    // failed.
    if (m_bRunCodePage) {
        m_pDC->SetTextCodePage(0);
        m_bRunCodePage = false;
    }
    if (!m_bFontSelected)
        return;
    // The previous font goes back into the DC before m_font is deleted, since a GDI object must
    // not be deleted while selected.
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
    // Without params the text is measured in whatever font is selected now. With params, a font
    // selected earlier through SelectFont is gone afterwards.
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
    // Starting at the last corner lets four lines close the outline: 3 to 0, 1, 2 and back to 3.
    MoveTo(frame[3]);
    for (int i = 0; i < 4; ++i)
        LineTo(frame[i]);
}

namespace {

LongPoint midPoint(const LongPoint& a, const LongPoint& b)
{
    // The sum of two 32-bit coordinates can overflow, so it is formed in 64 bits.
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
    // The edge from corner 0 to corner 1 gives the text direction; corners 0 and 3 bound its start
    // side, 1 and 2 its end side.
    const Fixed angle = VectorToFixedAngle(frame[1] - frame[0]);
    CGDIBackMode mode(m_pDC, TRANSPARENT);
    // The pen's colour as the document's palette gives it: a palette index
    // left to the device would take the device's own palette's colour.
    CGDITextColor colour(m_pDC, ResolveColor(m_penColor));
    Fixed gap = IntToFixed(3);
    if (m_pDimStandard)
        m_pMapper->ValueToFixed(gap, m_pDimStandard->m_dimensionTextGap);
    // Offsets are given along and across the text, then turned with it, so the placements below
    // hold at any angle.
    auto anchor = [&](const LongPoint& base, Fixed dx, Fixed dy) { return base + RotateVector({dx, dy}, angle); };
    auto height = [&](const CString& s, Fixed& w, Fixed& h) {
        // The extent depends on the selected font, so SelectFont has to run before this.
        const SIZE size = GetTextExtent(s.data(), int(s.size()));
        m_pMapper->DPtoLPLength(w, size.cx);
        m_pMapper->DPtoLPLength(h, size.cy);
    };
    // The spread of two stacked tolerances.
    auto spread = [&](Fixed h) {
        if (!m_pDimStandard)
            return h;
        // Halfway between the height and its scaled height, which a
        // damaged standard may put anywhere in the 32-bit range: the sum
        // is taken in 64 bits and lies between the two.
        const std::int64_t scaled = MulDiv(h, m_pDimStandard->m_toleranceSpaceScale, 100);
        // With h = 100, a scale of 80 gives 90 and a scale of 150 gives 125.
        return Fixed(h + (scaled - h) / 2);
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
        // A lone tolerance is centred on the end side. Beside a value, the first of two starts one
        // spread above the middle. Without a value it hangs 3 units inside the edge from corner 0
        // to 1, and w / 2 centres it there despite the right alignment.
        if (tolerance2.empty())
            at = anchor(midPoint(frame[1], frame[2]), -gap, -h / 2);
        else if (!value.empty())
            at = anchor(midPoint(frame[1], frame[2]), -gap, -spread(h));
        else
            at = anchor(midPoint(frame[0], frame[1]), w / 2, IntToFixed(3));
        textOut(at, tolerance1, TA_RIGHT | TA_TOP);
    }
    if (!tolerance2.empty()) {
        // The tolerance font is still selected if the first tolerance was drawn.
        if (!toleranceFont)
            SelectFont(params, angle, true);
        Fixed w, h;
        height(tolerance2, w, h);
        LongPoint at;
        // This mirrors the first tolerance, with the bottom of the text one spread below the
        // middle. For h = 100 and a spread of 125 the two cover -125 to -25 and 25 to 125, leaving
        // 50 between them.
        if (!value.empty())
            at = anchor(midPoint(frame[1], frame[2]), -gap, spread(h));
        else
            at = anchor(midPoint(frame[3], frame[2]), w / 2, -IntToFixed(3));
        textOut(at, tolerance2, TA_RIGHT | TA_BOTTOM);
    }
    RestoreFont();
}


// --- styled text -----------------------------------------------------------------------

int CDrawContext::MeasureTextLine(const CStyledText* text, int start, int& ascent, int& descent, int& width,
                                  bool noWrap, int wrapWidth)
{
    return MeasureStyledTextLine(*this, text, start, ascent, descent, width, noWrap, wrapWidth, nullptr);
}

void CDrawContext::MeasureStyledText(const CStyledText* text, const TextParams& params, RECT& out, bool noWrap,
                                     int wrapWidth)
{
    out = RECT{};
    // Empty text still gets a box, one unit wide and one line of the params font high.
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
    // Each call returns the start of the next line, or -1 after the last.
    for (int pos = text->FirstCharIndex(); pos != -1;) {
        int ascent, descent, width;
        const int next = MeasureTextLine(text, pos, ascent, descent, width, noWrap, wrapWidth);
        // The first baseline lies one ascent below the top; later ones add a gap built from the
        // descent above and the ascent below.
        baseline = first ? ascent : baseline + StyledLineGap(previousDescent, ascent, params.m_lineSpacing);
        first = false;
        out.right = std::max<LONG>(out.right, width);
        previousDescent = descent;
        pos = next;
    }
    // Ascent 10, a gap of 14 and a last descent of 3 give a height of 27.
    out.bottom = baseline + previousDescent;
}

void CDrawContext::DrawStyledText(int opacity, const CStyledText* text, const LongPoint frame[4], bool noWrap,
                                  CRgn* clip, int selectionStart, int selectionEnd)
{
    // The greyed test precedes the null test, so a frame appears even without text.
    if (m_bGreyed) {
        DrawTextFrame(frame);
        return;
    }
    if (!text)
        return;
    // The wrap width follows the length of the frame's edge, not its horizontal extent, so a
    // rotated frame wraps like an upright one.
    const int wrapWidth = m_pMapper->LPtoDPLength(FixedVectorLength(frame[1] - frame[0]) - IntToFixed(6));
    std::vector<StyledTextLine> lines;
    // All lines are measured before any is drawn, so DrawStyledTextLines receives the complete
    // layout.
    for (int pos = text->FirstCharIndex(); pos != -1;) {
        StyledTextLine line;
        line.start = pos;
        line.next = MeasureTextLine(text, pos, line.ascent, line.descent, line.width, noWrap, wrapWidth);
        lines.push_back(line);
        pos = line.next;
    }
    DrawStyledTextLines(*this, opacity, text, frame, noWrap, clip, selectionStart, selectionEnd, lines);
}
