/*
 * Keeps a styled text being edited in place on the view: the text, its caret and selection, the
 * laid-out lines and the pixels to repaint. An edit changes m_text and the selection and then
 * calls Refresh, which lays the text out, fits m_textRect to it, compares the result with
 * m_painted and invalidates the rows that differ. The text exists in three states: m_text as it is
 * now, m_laidOut as m_lines was measured from it, and m_painted as last noted for the screen. Each
 * differing pair is reduced to one changed span, so that a key measures and repaints few lines.
 * Undo holds a single snapshot, which has to be taken before the change it covers. Positions are
 * byte indices, and -1 stands for no caret.
 */
#include "view/InplaceEdit.h"

#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "kernel/LongRect.h"
#include "platform/Archive.h"
#include "platform/CharSetCodePage.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/Rgn.h"
#include "platform/TrackSource.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"
#include "view/commands/ViewEditor.h"
#include "view/TypedText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <climits>
#include <cctype>
#include <cstring>

namespace {

// GetUndoTextId gives this while the last edit stands undone, and kUndoPrefix otherwise.
constexpr int kRedoPrefix = 502;
// The grow step of the editor's snapshots.
constexpr UINT kSnapshotGrow = 1024;

// Moves each side out by the same amount: {10, 10, 20, 20} by 3 becomes {7, 7, 23, 23}. Drawing
// and invalidating must use the same amount, or a row is repainted without being drawn in full.
RECT Grown(RECT r, int by)
{
    return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// Style indices of two texts name the same styles only while the newer
// table has grown at the end of the older one.
bool SameStyleTable(const CStyledText& older, const CStyledText& newer)
{
    // The sizes are compared first because std::equal takes its length from the older table and
    // would otherwise read past the end of a shorter newer one.
    const std::vector<CStyledTextStyle>& a = older.Styles();
    const std::vector<CStyledTextStyle>& b = newer.Styles();
    return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Where two texts differ, character or style index: the bytes from prefix
// up to the last suffix bytes, which both texts share.
struct ChangedSpan {
    // Bytes alike from the start, and so the index of the first changed byte.
    int prefix = 0;
    // Bytes alike from the end; they do not overlap the prefix in either text.
    int suffix = 0;
};

// Compares bytes together with their raw style indices, so the answer means something only after
// SameStyleTable has held for the two texts. Changing "abcd" to "abXcd" gives prefix 2 and suffix
// 2: the old span [2, 2) became the new span [2, 3). Equal texts give a prefix of the whole length
// and suffix 0.
ChangedSpan FindChange(const CStyledText& older, const CStyledText& newer)
{
    const std::vector<char>& oldChars = older.Chars();
    const std::vector<char>& newChars = newer.Chars();
    const std::vector<std::int16_t>& oldIndices = older.StyleIndices();
    const std::vector<std::int16_t>& newIndices = newer.StyleIndices();
    const int oldLength = older.GetLength();
    const int newLength = newer.GetLength();
    const int common = std::min(oldLength, newLength);
    ChangedSpan span;
    int& p = span.prefix;
    while (p < common && oldChars[size_t(p)] == newChars[size_t(p)] && oldIndices[size_t(p)] == newIndices[size_t(p)])
        ++p;
    int& s = span.suffix;
    // Stopping at common - p keeps the suffix off bytes the prefix already took. For "aa" becoming
    // "aaa" the prefix is 2 and the suffix must stay 0; otherwise the changed span would have a
    // negative length.
    while (s < common - p && oldChars[size_t(oldLength - 1 - s)] == newChars[size_t(newLength - 1 - s)]
           && oldIndices[size_t(oldLength - 1 - s)] == newIndices[size_t(newLength - 1 - s)])
        ++s;
    return span;
}

} // namespace

// A drawing context on the view's window over its mapper.
struct CInplaceEdit::Measure {
    // Declared before context so that it is destroyed after it: context is built on this device
    // context's pointer.
    std::unique_ptr<CDC> dc;
    std::unique_ptr<CDrawContext> context;
};

// Returns null without a view or a window device context, so a caller has to test the result; the
// layout then stays as it was. An own mapper takes the place of the view's when one is set.
std::unique_ptr<CInplaceEdit::Measure> CInplaceEdit::MakeMeasure() const
{
    if (!m_pView)
        return nullptr;
    auto m = std::make_unique<Measure>();
    m->dc = m_pView->Services().GetClientDC();
    if (!m->dc)
        return nullptr;
    m->context = std::make_unique<CDrawContext>(m->dc.get(), m_pMapper ? m_pMapper : &m_pView->Services().GetMapper(),
                                                TablesOf(m_pView->Document()));
    return m;
}

// ---- set-up ---------------------------------------------------------------------------------------------

void CInplaceEdit::ClearUndo()
{
    // Also ends the typing run, so that the next typed character takes a new snapshot.
    m_undo.reset();
    m_redo.reset();
    m_undone = false;
    m_typingRun = false;
}

// Switches to a fixed frame whose width wraps the lines. The text rectangle is only provisionally
// the frame; the next layout sets its top and bottom from the lines. Dropping the painted state
// makes the next Refresh repaint everything.
void CInplaceEdit::SetFrame(const RECT& frame)
{
    m_frame = frame;
    m_textRect = frame;
    m_autoSize = false;
    m_painted.valid = false;
}

// Switches to text that grows with its content. The y is the top of the text; the x is its left,
// centre or right, depending on the justification.
void CInplaceEdit::SetAnchor(POINT anchor)
{
    m_anchor = anchor;
    m_autoSize = true;
    m_painted.valid = false;
}

// Brings values outside the known ranges back into them, so a line spacing of 5 becomes 2. The
// typing colour stays, and nothing is laid out or repainted here.
void CInplaceEdit::SetParagraphParams(const TextParams& params)
{
    m_typing.m_font = params.m_font;
    m_justification = std::clamp<int>(params.m_hJustify, 0, 2);
    m_vAlign = BYTE(std::min<int>(params.m_vJustify, 2));
    m_lineSpacing = std::clamp<int>(params.m_lineSpacing, 0, 2);
    m_case = params.m_case;
}

// The layout is marked invalid because the new text brings its own style table, against which the
// old line measures cannot be compared. Selection and undo snapshots are left alone.
void CInplaceEdit::SetText(const CStyledText& text)
{
    m_text.CopyFrom(text);
    m_layoutValid = false;
    m_painted.valid = false;
}

// Holds for characters inserted from now on; those already in the text keep their colour.
void CInplaceEdit::SetTypingColor(COLORREF color)
{
    m_typing.m_color = color;
}

// ---- layout ----------------------------------------------------------------------------------------------

void CInplaceEdit::EmptyLineMetrics(CDrawContext& dc, int& ascent, int& descent, int& leading) const
{
    // An empty text has no line to take a height from, so the font the next character would be
    // typed in supplies it.
    dc.SelectFont(m_typing.m_font, 0, false);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    dc.RestoreFont();
    ascent = tm.tmAscent;
    descent = tm.tmDescent;
    leading = tm.tmExternalLeading;
}

// Besides the line's metrics it records readEnd, how far the measure looked into the text.
// UpdateLayout uses that to decide which lines a change cannot have touched.
StyledTextLine CInplaceEdit::MeasureLine(CDrawContext& dc, int pos, int width) const
{
    StyledTextLine line;
    line.start = pos;
    line.next = MeasureStyledTextLine(dc, &m_text, pos, line.ascent, line.descent, line.width, m_autoSize, width,
                                   &line.readEnd);
    // A line always moves on; a measure that does not is the text's end.
    if (line.next != -1 && line.next <= pos)
        line.next = -1;
    return line;
}

// Works relative to the top of the text rectangle. A first line of ascent 12 has its baseline at
// 12 and its top at 0; if the gap to the next comes to 16, that baseline is 28 and, with ascent
// 10, its top 18. It runs over the whole list after a partial measure too, since a line's place
// depends on the lines before it.
void CInplaceEdit::PlaceLines(std::vector<Line>& lines) const
{
    int baseline = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        Line& line = lines[i];
        baseline = i == 0 ? line.ascent : baseline + StyledLineGap(lines[i - 1].descent, line.ascent, m_lineSpacing);
        line.baseline = baseline;
        line.top = baseline - line.ascent;
    }
}

// Measures line after line until next is -1. The loop ends because MeasureLine gives either a
// later position or -1. Only the measured part of a line is filled in the loop; PlaceLines adds
// top and baseline once the list is complete.
std::vector<CInplaceEdit::Line> CInplaceEdit::LayOut(CDrawContext& dc, int width) const
{
    std::vector<Line> lines;
    for (int pos = m_text.FirstCharIndex(); pos != -1;) {
        Line line;
        static_cast<StyledTextLine&>(line) = MeasureLine(dc, pos, width);
        lines.push_back(line);
        pos = line.next;
    }
    PlaceLines(lines);
    return lines;
}

// A change in any of these makes the kept line measures useless. Line spacing is left out on
// purpose: it only moves lines, and PlaceLines applies it without measuring.
CInplaceEdit::LayoutKey CInplaceEdit::CurrentLayoutKey(int width) const
{
    LayoutKey key;
    key.width = width;
    key.autoSize = m_autoSize;
    key.mapper = m_pMapper;
    if (const CSolvaneDoc* doc = m_pView ? m_pView->Document() : nullptr) {
        key.zoomLevel = doc->ZoomLevel();
        key.zoomFactor = doc->ZoomFactor();
    }
    return key;
}

// Brings m_lines into step with m_text, measuring as few lines as it can: those before the change
// are kept, those around it measured, and those after it taken over with shifted positions. It
// falls back to a whole layout when the old lines cannot be compared with the new text.
void CInplaceEdit::UpdateLayout(CDrawContext& dc, int width)
{
    const LayoutKey key = CurrentLayoutKey(width);
    // A rebuilt style table lays the text out whole.
    if (!m_layoutValid || !(key == m_layoutKey) || !SameStyleTable(m_laidOut, m_text) || m_lines.empty()
        || m_text.IsEmpty()) {
        m_lines = LayOut(dc, width);
        // Must be stored together with m_lines on each path: the next call finds the change by
        // comparing m_text with this copy.
        m_laidOut = m_text;
        m_layoutKey = key;
        m_layoutValid = true;
        return;
    }

    // The changed bytes: old [p, oldLength - s) became new [p, newLength - s).
    const int oldLength = m_laidOut.GetLength();
    const int newLength = m_text.GetLength();
    const ChangedSpan change = FindChange(m_laidOut, m_text);
    const int p = change.prefix;
    const int s = change.suffix;
    if (p == oldLength && p == newLength) {
        // The line spacing may have changed all the same.
        PlaceLines(m_lines);
        return;
    }
    // Two bytes inserted at 3 into ten, with no equal neighbours, give p 3, s 7, delta 2 and
    // insertedEnd 12 - 7 = 5. An old line that started at 6 is then expected at 8.
    const int delta = newLength - oldLength;
    const int insertedEnd = newLength - s;

    // Lines whose measure looked only at bytes before the change stay. The
    // last line always looks at the text's end, so one line at least is
    // measured again.
    size_t kept = 0;
    // The test is readEnd and not next, because a measure may look beyond the line's break; a
    // change there can alter where the line breaks.
    while (kept < m_lines.size() && m_lines[kept].readEnd <= p)
        ++kept;
    // With no line left to measure again, m_lines[kept] below would lie outside the list.
    if (kept == m_lines.size()) {
        m_lines = LayOut(dc, width);
        m_laidOut = m_text;
        return;
    }
    std::vector<Line> lines(m_lines.begin(), m_lines.begin() + std::ptrdiff_t(kept));
    size_t old = kept;
    // Stays at the list's size when no old line fits again, so that the copying loop below takes
    // none.
    size_t resumed = m_lines.size();
    for (int pos = m_lines[kept].start; pos != -1;) {
        Line line;
        static_cast<StyledTextLine&>(line) = MeasureLine(dc, pos, width);
        lines.push_back(line);
        pos = line.next;
        // A line that starts inside the inserted bytes has no old counterpart, so it is not looked
        // up.
        if (pos == -1 || pos < insertedEnd)
            continue;
        // Past the change, a line that starts where an old one started
        // (shifted by the change) is that old line again, and so are all
        // after it: every byte they looked at is the same as before.
        const int target = pos - delta;
        // Starts grow in both lists, so old only moves forward and the search passes the old lines
        // once in all.
        while (old < m_lines.size() && m_lines[old].start < target)
            ++old;
        if (old < m_lines.size() && m_lines[old].start == target) {
            resumed = old;
            break;
        }
    }
    for (size_t i = resumed; i < m_lines.size(); ++i) {
        Line line = m_lines[i];
        line.start += delta;
        // The last line's -1 is a mark and not a position, so it must not be shifted.
        if (line.next != -1)
            line.next += delta;
        line.readEnd += delta;
        lines.push_back(line);
    }
    PlaceLines(lines);
    m_lines = std::move(lines);
    m_laidOut = m_text;
}

// 0 goes with auto-size, where no frame sets a width to wrap at.
int CInplaceEdit::LayoutWidth() const
{
    return m_autoSize ? 0 : int(m_frame.right - m_frame.left);
}

// Without a device context the lines of the last layout come back, which may be older than the
// text.
std::vector<CInplaceEdit::Line> CInplaceEdit::GetLayout()
{
    if (auto m = MakeMeasure())
        UpdateLayout(*m->context, LayoutWidth());
    return m_lines;
}

void CInplaceEdit::CalcTextRect(CDrawContext& dc)
{
    UpdateLayout(dc, LayoutWidth());
    FitTextRect(dc, m_lines);
}

// Sets m_textRect from the lines it is given rather than from m_lines, so that GetDocTextRect can
// fit a layout made at another zoom without disturbing the view's own.
void CInplaceEdit::FitTextRect(CDrawContext& dc, const std::vector<Line>& lines)
{
    RECT r = m_autoSize ? RECT{0, 0, 0, 0} : RECT{m_frame.left, 0, m_frame.right, 0};
    if (lines.empty()) {
        int ascent, descent, leading;
        EmptyLineMetrics(dc, ascent, descent, leading);
        r.bottom = ascent + descent + leading;
        // Keeps the rectangle of an empty text one pixel wide and one line high instead of empty.
        if (m_autoSize)
            r.right = 1;
    } else {
        int widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, l.width);
        if (m_autoSize)
            r.right = widest;
        r.bottom = lines.back().baseline + lines.back().descent;
    }
    // With the anchor's x at 100 and text 40 wide, the left side comes to 100, 80 or 60 for left,
    // centred and right text. The anchor itself stays, so the text grows away from it.
    if (m_autoSize) {
        const int w = int(r.right - r.left);
        int left = m_anchor.x;
        if (m_justification == TextParams::kJustifyCenter)
            left = m_anchor.x - w / 2;
        else if (m_justification == TextParams::kJustifyRight)
            left = m_anchor.x - w;
        r = RECT{left, m_anchor.y, left + w, m_anchor.y + int(r.bottom)};
    } else {
        // In a frame from 0 to 100, text 30 high starts at 0, 35 or 70. Text 130 high starts at 0,
        // -15 or -30: it reaches out of the frame, and Draw clips it there.
        const int h = int(r.bottom);
        int top = m_frame.top;
        if (m_vAlign == TextParams::kJustifyMiddle)
            top = m_frame.top + (int(m_frame.bottom - m_frame.top) - h) / 2;
        else if (m_vAlign == TextParams::kJustifyBottom)
            top = int(m_frame.bottom) - h;
        r.top = top;
        r.bottom = top + h;
    }
    m_textRect = r;
}

// Measured from the text rectangle's left side. It is negative for a centred or right-justified
// line wider than the rectangle.
int CInplaceEdit::LineX(const Line& line) const
{
    const int width = int(m_textRect.right - m_textRect.left);
    if (m_justification == TextParams::kJustifyCenter)
        return (width - line.width) / 2;
    if (m_justification == TextParams::kJustifyRight)
        return width - line.width;
    return 0;
}

int CInplaceEdit::LineLimit(const Line& line) const
{
    // The last position the caret takes on the line: before its line break
    // or where a wrapped line goes on.
    int end = line.next == -1 ? m_text.GetLength() : line.next;
    // In "ab\ncd" the first line runs from 0 to 3, and its limit is 2. A line holding only its
    // break has its limit at its start, so the caret can still stand on it.
    if (end > line.start && m_text.Chars()[size_t(end - 1)] == '\n')
        --end;
    return end;
}

// Steps by whole characters, so a double-byte character gives one position and not two. The x
// counts from the line's own left side. The limit is added after the loop, so the result is never
// empty, which HitTest relies on.
std::vector<std::pair<int, int>> CInplaceEdit::CharEdges(CDrawContext& dc, const Line& line) const
{
    // Each position of the line with its x, the line's limit included.
    std::vector<std::pair<int, int>> edges;
    const int limit = LineLimit(line);
    int x = 0;
    int pos = line.start;
    // The font changes only where the style does.
    int selected = -1;
    while (pos < limit && pos != -1) {
        edges.emplace_back(pos, x);
        const int next = std::min(m_text.NextCharIndex(pos), limit);
        if (next <= pos)
            break;
        const int index = m_text.StyleIndices()[size_t(pos)];
        if (index != selected) {
            dc.SelectFont(m_text.Styles()[size_t(index)].m_font, 0, false);
            selected = index;
        }
        x += dc.GetTextExtent(m_text.Chars().data() + pos, next - pos).cx;
        pos = next;
    }
    dc.RestoreFont();
    edges.emplace_back(limit, x);
    return edges;
}

// Takes a point in the same page pixels as m_textRect and gives a byte position. Without a device
// context or any text the answer is 0, and below the last line it is the text's end.
int CInplaceEdit::HitTest(POINT point)
{
    auto m = MakeMeasure();
    if (!m || m_text.IsEmpty())
        return 0;
    CDrawContext& dc = *m->context;
    const int x = int(point.x - m_textRect.left);
    const int y = int(point.y - m_textRect.top);
    UpdateLayout(dc, LayoutWidth());
    const std::vector<Line>& lines = m_lines;
    for (const Line& line : lines) {
        // Only the bottom of a line is tested, so a point above the text falls to the first line
        // and one in a gap to the line below it.
        if (line.baseline + line.descent <= y)
            continue;
        const auto edges = CharEdges(dc, line);
        const int lineX = LineX(line);
        for (size_t i = 0; i < edges.size(); ++i) {
            const int edge = lineX + edges[i].second;
            if (edge > x) {
                if (i == 0)
                    return edges[0].first;
                const int before = lineX + edges[i - 1].second;
                // The nearer edge wins and a tie goes to the later one: between edges at 10 and
                // 20, x 14 gives the first and x 15 the second.
                return x - before < edge - x ? edges[i - 1].first : edges[i].first;
            }
        }
        // Right of the line's last edge the caret goes to the line's limit, which is before the
        // line break and so stays on this line.
        return edges.back().first;
    }
    return m_text.GetLength();
}

// Gives the caret's top in page pixels and its height for m_caret. LineUp and LineDown also use it
// as a probe, by putting other positions into m_caret for a while.
void CInplaceEdit::GetCaretPos(POINT& top, int& height)
{
    auto m = MakeMeasure();
    if (!m) {
        top = POINT{m_textRect.left, m_textRect.top};
        height = 0;
        return;
    }
    CDrawContext& dc = *m->context;
    const int width = int(m_textRect.right - m_textRect.left);
    UpdateLayout(dc, LayoutWidth());
    const std::vector<Line>& lines = m_lines;
    if (lines.empty()) {
        int ascent, descent, leading;
        EmptyLineMetrics(dc, ascent, descent, leading);
        int x = m_textRect.left;
        if (m_justification == TextParams::kJustifyCenter)
            x = m_textRect.left + width / 2;
        else if (m_justification == TextParams::kJustifyRight)
            x = m_textRect.right;
        top = POINT{x, m_textRect.top};
        height = ascent + descent + leading;
        return;
    }
    // The line that holds the caret: the last one starting at or before it.
    // A caret after a final line break stands on a line of its own.
    size_t index = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].start <= m_caret)
            index = i;
    const Line& line = lines[index];
    // For "ab\n" with the caret at 3, the only line starts at 0 and has its limit at 2, so no
    // laid-out line can hold the caret. Its place is worked out as that of a following line with
    // the same ascent and descent.
    const bool afterBreak = m_caret == m_text.GetLength() && m_caret > 0 && m_text.Chars().back() == '\n'
                            && line.next == -1 && LineLimit(line) < m_caret;
    if (afterBreak) {
        const int baseline = line.baseline + StyledLineGap(line.descent, line.ascent, m_lineSpacing);
        int x = 0;
        if (m_justification == TextParams::kJustifyCenter)
            x = width / 2;
        else if (m_justification == TextParams::kJustifyRight)
            x = width;
        top = POINT{m_textRect.left + x, m_textRect.top + baseline - line.ascent};
        height = line.ascent + line.descent;
        return;
    }
    int x = 0;
    // Positions ascend, so the last one not beyond the caret supplies the x.
    for (const auto& [pos, edge] : CharEdges(dc, line))
        if (pos <= m_caret)
            x = edge;
    top = POINT{m_textRect.left + LineX(line) + x, m_textRect.top + line.top};
    height = line.ascent + line.descent;
}

void CInplaceEdit::InvalidatePixels(const RECT& page)
{
    if (m_pView)
        m_pView->InvalidateEditorPixels(page);
}

// Ends an edit or a caret movement. With caretOnly the text is neither laid out nor compared, so
// it may be true only when neither the text nor a shown selection has changed.
void CInplaceEdit::Refresh(bool caretOnly)
{
    if (!m_pView)
        return;
    if (!caretOnly) {
        // The old bounds have to be invalidated before CalcTextRect moves the rectangle. With a
        // valid painted state InvalidateChanges can do this itself from the bounds it kept.
        if (!m_painted.valid)
            InvalidatePixels(Grown(GetBounds(), 3));
        if (auto m = MakeMeasure())
            CalcTextRect(*m->context);
        // Text without a frame can outgrow the pages, so they are extended to the new rectangle.
        if (m_autoSize) {
            LongRect doc;
            (m_pMapper ? m_pMapper : &m_pView->Services().GetMapper())->DPtoLPRect(doc, m_textRect);
            if (CSolvaneDoc* d = m_pView->Document())
                d->ExtendPagesToFit(doc);
        }
        InvalidateChanges();
    }
    ShowCaret();
    m_pView->UpdateWindow();
}

// Lays out again without finding differences. No text row is invalidated here, so it suits only a
// caller after which the view repaints everything.
void CInplaceEdit::Relayout()
{
    if (!m_pView)
        return;
    HideCaret();
    if (auto m = MakeMeasure())
        CalcTextRect(*m->context);
    // The view repaints itself whole.
    NotePainted();
    ShowCaret();
}

// Records what the screen will show once the invalidated pixels are painted. Lines, text and
// rectangle must come from the same layout, since InvalidateChanges relates them by byte position.
// The selection is stored with its ends in order.
void CInplaceEdit::NotePainted()
{
    m_painted.valid = true;
    m_painted.lines = m_lines;
    m_painted.text = m_text;
    m_painted.textRect = m_textRect;
    m_painted.bounds = GetBounds();
    m_painted.justification = m_justification;
    m_painted.selStart = std::min(m_selStart, m_selEnd);
    m_painted.selEnd = std::max(m_selStart, m_selEnd);
}

// Takes the full width of the bounds, so that whatever an older, longer version of the line left
// behind goes too. With the text's top at 100, a line with top 20, baseline 32 and descent 4
// covers 120 to 136, grown to 117 to 139.
RECT CInplaceEdit::LineRow(const Line& line, const RECT& textRect, const RECT& bounds)
{
    return Grown(RECT{bounds.left, textRect.top + line.top, bounds.right, textRect.top + line.baseline + line.descent},
                 3);
}

// The counterpart of LineX in page pixels. Rectangle and justification are parameters so that it
// also works for the painted state.
int CInplaceEdit::LineLeft(const Line& line, const RECT& textRect, int justification) const
{
    const int width = int(textRect.right - textRect.left);
    if (justification == TextParams::kJustifyCenter)
        return int(textRect.left) + (width - line.width) / 2;
    if (justification == TextParams::kJustifyRight)
        return int(textRect.left) + width - line.width;
    return int(textRect.left);
}

// The range is half open and empty when from is not below to. For lines starting at 0 and 5, the
// range [4, 6) invalidates both and [5, 6) only the second.
void CInplaceEdit::InvalidateRows(const std::vector<Line>& lines, int from, int to, int textLength,
                                  const RECT& textRect, const RECT& bounds)
{
    if (from >= to)
        return;
    for (const Line& line : lines) {
        const int end = line.next == -1 ? textLength + 1 : line.next;
        if (line.start < to && end > from)
            InvalidatePixels(LineRow(line, textRect, bounds));
    }
}

// Compares the new layout with the painted one and invalidates, in turn, everything if the text
// moved as a whole, else the strips by which the bounds changed, the rows whose lines differ and
// the rows where the selection differs.
void CInplaceEdit::InvalidateChanges()
{
    const RECT bounds = GetBounds();
    // A reference to m_painted itself, so NotePainted may run only after the last use of it.
    const Painted& was = m_painted;
    // Lines that may have moved sideways or down as a whole: all repaints.
    const bool moved = !was.valid || !SameStyleTable(was.text, m_text) || was.justification != m_justification
                       || was.textRect.left != m_textRect.left || was.textRect.top != m_textRect.top
                       || (m_justification != TextParams::kJustifyLeft
                           && was.textRect.right != m_textRect.right);
    if (moved) {
        if (was.valid)
            InvalidatePixels(Grown(was.bounds, 3));
        InvalidatePixels(Grown(bounds, 3));
        NotePainted();
        return;
    }

    // The background the bounds gained or lost.
    if (!(was.bounds == bounds)) {
        const RECT a = Grown(was.bounds, 3);
        const RECT b = Grown(bounds, 3);
        // The first pass takes what the old bounds had beyond the new ones, the second what the
        // new ones gained. If only the right side moves from 100 to 110, the grown sides are 103
        // and 113 and just that strip is invalidated. The min and max keep the strips inside the
        // outer rectangle when the two do not overlap.
        for (const auto& [outer, inner] : {std::pair{a, b}, std::pair{b, a}}) {
            if (outer.top < inner.top)
                InvalidatePixels(RECT{outer.left, outer.top, outer.right, std::min(inner.top, outer.bottom)});
            if (inner.bottom < outer.bottom)
                InvalidatePixels(RECT{outer.left, std::max(inner.bottom, outer.top), outer.right, outer.bottom});
            if (outer.left < inner.left)
                InvalidatePixels(RECT{outer.left, outer.top, std::min(inner.left, outer.right), outer.bottom});
            if (inner.right < outer.right)
                InvalidatePixels(RECT{std::max(inner.right, outer.left), outer.top, outer.right, outer.bottom});
        }
    }

    // The changed bytes: old [p, oldEnd) became new [p, newEnd).
    const int oldLength = was.text.GetLength();
    const int newLength = m_text.GetLength();
    const ChangedSpan change = FindChange(was.text, m_text);
    const int p = change.prefix;
    const int s = change.suffix;
    const bool textChanged = !(p == oldLength && p == newLength);
    const int oldEnd = oldLength - s;
    const int delta = newLength - oldLength;

    // A line stays on the screen when all it shows lies outside the change
    // and the new layout has it again, shifted by the change, at the same
    // place. Every other row, old or new, repaints.
    std::vector<bool> newClean(m_lines.size(), false);
    size_t n = 0;
    for (const Line& line : was.lines) {
        bool clean = false;
        const bool before = line.readEnd <= p;
        const bool after = textChanged && line.start >= oldEnd;
        // With unchanged text each line is compared directly, which finds lines moved by a new
        // line spacing. A line touching the change is never clean.
        if (before || after || !textChanged) {
            Line shifted = line;
            if (after) {
                shifted.start += delta;
                if (shifted.next != -1)
                    shifted.next += delta;
                shifted.readEnd += delta;
            }
            // Both lists ascend by start, so n need not go back for the next line.
            while (n < m_lines.size() && m_lines[n].start < shifted.start)
                ++n;
            if (n < m_lines.size() && m_lines[n] == shifted
                && LineLeft(line, was.textRect, was.justification) == LineLeft(m_lines[n], m_textRect, m_justification)) {
                clean = true;
                newClean[n] = true;
            }
        }
        if (!clean)
            InvalidatePixels(LineRow(line, was.textRect, was.bounds));
    }
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (!newClean[i])
            InvalidatePixels(LineRow(m_lines[i], m_textRect, bounds));

    // The selection shows inverted: the rows where it changed.
    const int selStart = std::min(m_selStart, m_selEnd);
    const int selEnd = std::max(m_selStart, m_selEnd);
    // Old positions are looked up in the old lines and new ones in the new, because the same byte
    // index may mean different characters before and after the change.
    if (textChanged) {
        InvalidateRows(was.lines, was.selStart, was.selEnd, oldLength, was.textRect, was.bounds);
        InvalidateRows(m_lines, selStart, selEnd, newLength, m_textRect, bounds);
    } else if (selStart != was.selStart || selEnd != was.selEnd) {
        // When one of the selections is empty, the other one's rows change as a whole.
        if (was.selStart >= was.selEnd || selStart >= selEnd) {
            InvalidateRows(m_lines, was.selStart, was.selEnd, newLength, m_textRect, bounds);
            InvalidateRows(m_lines, selStart, selEnd, newLength, m_textRect, bounds);
        } else {
            // Only the stretches over which the two ends moved change. From [3, 10) to [3, 14)
            // this first range is empty and the second invalidates the rows of [10, 14); the rows
            // before stay.
            InvalidateRows(m_lines, std::min(selStart, was.selStart), std::max(selStart, was.selStart), newLength,
                           m_textRect, bounds);
            InvalidateRows(m_lines, std::min(selEnd, was.selEnd), std::max(selEnd, was.selEnd), newLength,
                           m_textRect, bounds);
        }
    }
    NotePainted();
}

void CInplaceEdit::HideCaret()
{
    // The rectangle was stored less the scroll offset, so the offset is added back to get page
    // pixels.
    if (m_caretShown && m_pView)
        m_pView->InvalidateEditorPixels(RECT{m_caretRect.left + m_scroll.x, m_caretRect.top + m_scroll.y,
                                             m_caretRect.right + m_scroll.x, m_caretRect.bottom + m_scroll.y});
    m_caretShown = false;
}

// Hides the caret first, so that its old place repaints as well. At position -1 it stays hidden.
void CInplaceEdit::ShowCaret()
{
    HideCaret();
    if (m_caret == -1 || !m_pView)
        return;
    POINT top;
    int height;
    GetCaretPos(top, height);
    m_caretRect = RECT{top.x - m_scroll.x, top.y - m_scroll.y, top.x - m_scroll.x + 1, top.y - m_scroll.y + height};
    m_caretShown = true;
    m_pView->InvalidateEditorPixels(RECT{top.x, top.y, top.x + 1, top.y + height});
}

void CInplaceEdit::Draw(CDrawContext& dc)
{
    // Lays out on the view's window device context, as the other methods do, and not on the one
    // being painted to, so that painting does not change the line breaks.
    if (auto m = MakeMeasure())
        CalcTextRect(*m->context);
    CDC* out = dc.GetDC();
    const RECT back = m_autoSize ? m_textRect : m_frame;
    out->FillSolidRect(back, m_background);
    LongRect text;
    dc.GetMapper()->DPtoLPRect(text, m_textRect);
    // 3 in 16.16 fixed point, that is 3 * 65536.
    const Fixed three = 0x30000;
    // In the order top left, top right, bottom right, bottom left.
    const LongPoint corners[4] = {{text.left - three, text.top - three},
                                  {text.right + three, text.top - three},
                                  {text.right + three, text.bottom + three},
                                  {text.left - three, text.bottom + three}};
    TextParams params;
    GetParagraphParams(params);
    dc.SetTextParams(params);
    // Only the lines that reach into the part being painted are drawn, with
    // the same room of 3 pixels round a line that its repaint takes: a key
    // repaints its own line, not every line beside the strip the text
    // rectangle grew by. Each stretch of such lines is drawn as the band
    // between the lines round it.
    const std::vector<StyledTextLine> lines(m_lines.begin(), m_lines.end());
    std::vector<bool> shown(m_lines.size());
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& l = m_lines[i];
        const int left = LineLeft(l, m_textRect, m_justification);
        const RECT row{left, m_textRect.top + l.top, left + l.width, m_textRect.top + l.baseline + l.descent};
        shown[i] = out->RectVisible(Grown(row, 3)) != 0;
    }
    for (size_t i = 0; i < m_lines.size();) {
        if (!shown[i]) {
            ++i;
            continue;
        }
        size_t last = i;
        while (last + 1 < m_lines.size() && shown[last + 1])
            ++last;
        // Lines stand one below the other, so the band from just under the
        // line before to just over the line after holds these lines alone.
        const int top = i == 0 ? INT_MIN : m_lines[i - 1].baseline + m_lines[i - 1].descent + 1;
        const int bottom = last + 1 == m_lines.size() ? INT_MAX : m_lines[last + 1].top - 1;
        // The drawing moves the clip to the device's origin: a new one each
        // time.
        std::unique_ptr<CRgn> clip;
        if (!m_autoSize) {
            clip = std::make_unique<CRgn>();
            clip->CreateRectRgnIndirect(m_frame);
        }
        DrawStyledTextLines(dc, 255, &m_text, corners, m_autoSize, clip.get(), std::min(m_selStart, m_selEnd),
                               std::max(m_selStart, m_selEnd), lines, top, bottom);
        i = last + 1;
    }
}

void CInplaceEdit::GetDocTextRect(LongRect& out)
{
    CMapper* mapper = m_pMapper ? m_pMapper : (m_pView ? &m_pView->Services().GetMapper() : nullptr);
    if (!mapper) {
        out = LongRect{};
        return;
    }
    LongPoint topLeft;
    // Converted before the zoom is changed below, because m_textRect is in pixels of the current
    // zoom.
    mapper->DPtoLPPoint(topLeft, POINT{m_textRect.left, m_textRect.top});
    // The size laid out at actual size, so that the object does not depend
    // on the zoom it was edited at. The layout kept for the view's zoom
    // stays as it is.
    CSolvaneDoc* doc = m_pView ? m_pView->Document() : nullptr;
    Fixed width = 0, height = 0;
    if (doc) {
        const int level = doc->ZoomLevel();
        const double factor = doc->ZoomFactor();
        // The mapper's conversions below have to run while this zoom is set; the old level and
        // factor go back right after them.
        doc->SetZoom(0, 0.0);
        const RECT saved = m_textRect;
        const POINT anchor = m_anchor;
        // Calls LayOut and not UpdateLayout, so m_lines and its key keep the view's zoom.
        // FitTextRect does write m_textRect, which is why that was saved.
        if (auto m = MakeMeasure())
            FitTextRect(*m->context, LayOut(*m->context, LayoutWidth()));
        mapper->DPtoLPLength(width, int(m_textRect.right - m_textRect.left));
        mapper->DPtoLPLength(height, int(m_textRect.bottom - m_textRect.top));
        m_textRect = saved;
        m_anchor = anchor;
        doc->SetZoom(level, factor);
    } else {
        mapper->DPtoLPLength(width, int(m_textRect.right - m_textRect.left));
        mapper->DPtoLPLength(height, int(m_textRect.bottom - m_textRect.top));
    }
    out = LongRect{topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + height};
}

// ---- selection and typing style ---------------------------------------------------------------------------

void CInplaceEdit::SetSelection(int start, int end, int caret)
{
    // Takes three forms: a range, where end -1 means up to the text's end; equal positions for a
    // bare caret; and -1 twice for no caret at all. It does not repaint, so a Refresh has to
    // follow.
    const int length = m_text.GetLength();
    if (start != end) {
        if (end == -1 || end > length)
            end = length;
        start = std::clamp(start, 0, length);
        m_selStart = start;
        m_selEnd = end;
        m_caret = std::clamp(caret, 0, length);
    } else if (start == -1) {
        m_selStart = m_selEnd = m_caret = -1;
    } else {
        const int at = std::clamp(start, 0, length);
        m_selStart = m_selEnd = m_caret = at;
    }
    // The typing font follows the text at the new place, so that the next character matches its
    // surroundings. The typing colour stays.
    TextParams params;
    GetSelectionTextParams(params);
    m_typing.m_font = params.m_font;
}

void CInplaceEdit::GetParagraphParams(TextParams& out) const
{
    out.m_font = m_typing.m_font;
    out.m_hJustify = BYTE(m_justification);
    out.m_vJustify = m_vAlign;
    out.m_lineSpacing = std::int16_t(m_lineSpacing);
    out.m_case = m_case;
}

// Starts from the paragraph settings and the typing font, then takes the font of the first
// selected character or of the one after the caret.
void CInplaceEdit::GetSelectionTextParams(TextParams& out) const
{
    GetParagraphParams(out);
    const int at = std::min(m_selStart, m_selEnd);
    if (at < 0 || m_text.IsEmpty())
        return;
    // A caret at the end has no character after it, so the typing font stands, including one just
    // chosen there.
    if (m_selStart == m_selEnd && at >= m_text.GetLength())
        return;
    CStyledTextStyle style;
    m_text.GetStyleAt(std::min(at, m_text.GetLength() - 1), style);
    out.m_font = style.m_font;
}

// The text is unchanged, but in an empty text the caret's height comes from this font, so the
// caret is placed again.
void CInplaceEdit::SetTypingFont(const TextParams& params)
{
    m_typing.m_font = params.m_font;
    ShowCaret();
}

void CInplaceEdit::SetSelectionFont(const TextParams& params)
{
    const int a = std::min(m_selStart, m_selEnd);
    const int b = std::max(m_selStart, m_selEnd);
    CStyledTextStyle style;
    // A position of -1 is raised to 0 at the start while b stays -1, so without a caret no
    // character is touched.
    for (int i = std::max(a, 0); i < b && i < m_text.GetLength(); ++i) {
        m_text.GetStyleAt(i, style);
        // The character set stays: it says which code page the character's
        // bytes are in.
        const BYTE charSet = style.m_font.lfCharSet;
        style.m_font = params.m_font;
        style.m_font.lfCharSet = charSet;
        m_text.SetStyleAt(i, style);
    }
    Refresh(false);
}

void CInplaceEdit::SetSelectionColor(COLORREF color)
{
    const int a = std::min(m_selStart, m_selEnd);
    const int b = std::max(m_selStart, m_selEnd);
    CStyledTextStyle style;
    for (int i = std::max(a, 0); i < b && i < m_text.GetLength(); ++i) {
        m_text.GetStyleAt(i, style);
        style.m_color = color;
        m_text.SetStyleAt(i, style);
    }
    Refresh(false);
}

void CInplaceEdit::SetJustification(int justification)
{
    justification = std::clamp(justification, 0, 2);
    if (m_autoSize) {
        // The anchor moves so that the text stays where it is.
        const int left = m_textRect.left;
        const int right = m_textRect.right;
        // For text from 60 to 100, centring moves the anchor to 80, and FitTextRect then starts
        // the text at 80 - 20 = 60 again. This has to happen before Refresh, while m_textRect
        // still holds the old place.
        m_anchor.x = justification == 0 ? left : justification == 1 ? left + (right - left) / 2 : right;
    }
    m_justification = justification;
    Refresh(false);
}

void CInplaceEdit::SetLineSpacing(int spacing)
{
    // The layout key does not hold the spacing, so with the text unchanged the refresh only places
    // the lines again and measures none.
    m_lineSpacing = std::clamp(spacing, 0, 2);
    Refresh(false);
}

void CInplaceEdit::ChangeCase(int kind)
{
    if (m_text.IsEmpty())
        return;
    // The range is passed with its last byte included: the selection [2, 5) goes as 2 and 4.
    // Without a selection 0 and -1 stand for the whole text.
    if (HasSelection())
        m_text.ChangeCase(kind, std::min(m_selStart, m_selEnd), std::max(m_selStart, m_selEnd) - 1);
    else
        m_text.ChangeCase(kind, 0, -1);
    Refresh(false);
}

// ---- editing ---------------------------------------------------------------------------------------------

void CInplaceEdit::StartTypingRun()
{
    // One snapshot serves a whole run of typed characters, so Undo takes the run back at once. The
    // flag is set after SaveUndo because that clears it.
    if (!m_typingRun) {
        SaveUndo();
        m_typingRun = true;
    }
}

void CInplaceEdit::TypeChar(char c, int codePage)
{
    StartTypingRun();
    InsertText(std::string_view(&c, 1), codePage);
}

// Both bytes go in with one call, so no layout or repaint sees half a character.
void CInplaceEdit::TypeImeChar(const char bytes[2], int codePage)
{
    StartTypingRun();
    InsertText(std::string_view(bytes, 2), codePage);
}

// Neither takes a snapshot nor repaints: its callers do the one before and the other after. The
// caret ends where the selection began.
void CInplaceEdit::DeleteSelection()
{
    const int a = std::min(m_selStart, m_selEnd);
    const int b = std::max(m_selStart, m_selEnd);
    if (a < 0 || a == b)
        return;
    m_text.DeleteChars(a, b - a);
    m_selStart = m_selEnd = m_caret = a;
}

// Without a selection it first selects the character before the caret, so a double-byte character
// goes whole. The snapshot comes before that and so keeps the caret as it was.
void CInplaceEdit::Backspace()
{
    SaveUndo();
    if (m_selStart == m_selEnd && m_caret > 0) {
        const int previous = m_text.PrevCharIndex(m_caret);
        if (previous >= 0) {
            m_selStart = previous;
            m_selEnd = m_caret;
        }
    }
    DeleteSelection();
    Refresh(false);
}

void CInplaceEdit::DeleteForward()
{
    SaveUndo();
    if (m_selStart == m_selEnd && m_caret >= 0 && m_caret < m_text.GetLength()) {
        const int next = m_text.NextCharIndex(m_caret);
        m_selStart = m_caret;
        // A negative index means that no character follows, so the deletion runs to the text's
        // end.
        m_selEnd = next < 0 ? m_text.GetLength() : std::min(next, m_text.GetLength());
    }
    DeleteSelection();
    Refresh(false);
}

// The snapshot ends a typing run, so the line break is an undo step apart from the characters
// typed before it.
void CInplaceEdit::NewLine()
{
    SaveUndo();
    InsertText("\n");
}

// Puts the bytes in place of the selection and leaves the caret after them. It takes no snapshot,
// so callers do that first and may insert several pieces as one step. Code page 0 stands for the
// system's, and without a caret nothing happens.
void CInplaceEdit::InsertText(std::string_view bytes, int codePage)
{
    if (m_selStart == -1 && m_selEnd == -1)
        return;
    // The character set of the code page the bytes are in (not of the
    // keyboard's language): the text reads back as it was typed.
    m_typing.m_font.lfCharSet = CodePage::CharSetOf(codePage ? codePage : CodePage::System());
    int a = std::min(m_selStart, m_selEnd);
    const int b = std::max(m_selStart, m_selEnd);
    int end = b;
    // Overwrites selected bytes first, then inserts or deletes the difference. Two bytes over [4,
    // 7) replace bytes 4 and 5, and byte 6 is deleted. Five bytes replace three and insert two;
    // end grows with each insertion, so a stays level with it.
    for (char c : bytes) {
        if (a < end)
            m_text.SetCharAt(a, c, m_typing);
        else
            m_text.InsertChar(a, c, m_typing), ++end;
        ++a;
    }
    if (a < end)
        m_text.DeleteChars(a, end - a);
    m_selStart = m_selEnd = m_caret = a;
    Refresh(false);
}

// Replaces the selection in the same way as InsertText, but each byte brings its own style and the
// typing style is not used.
void CInplaceEdit::InsertStyledText(const CStyledText& text)
{
    if (m_selStart == -1 && m_selEnd == -1)
        return;
    int a = std::min(m_selStart, m_selEnd);
    int end = std::max(m_selStart, m_selEnd);
    char c;
    CStyledTextStyle style;
    for (int i = 0; i < text.GetLength(); ++i) {
        text.GetCharAt(i, c, style);
        if (a < end)
            m_text.SetCharAt(a, c, style);
        else
            m_text.InsertChar(a, c, style), ++end;
        ++a;
    }
    if (a < end)
        m_text.DeleteChars(a, end - a);
    m_selStart = m_selEnd = m_caret = a;
    Refresh(false);
}

void CInplaceEdit::SelectAll()
{
    const int length = m_text.GetLength();
    m_selStart = 0;
    m_selEnd = length;
    m_caret = length;
    Refresh(false);
}

// ---- the clipboard -----------------------------------------------------------------------------------------

bool CInplaceEdit::Copy()
{
    // Offers the selection in two forms, as styled text and as plain text. With nothing selected
    // the clipboard stays as it is.
    const int a = std::min(m_selStart, m_selEnd);
    const int b = std::max(m_selStart, m_selEnd);
    if (a < 0 || a == b)
        return false;
    CStyledText part;
    // The plain text read piece by piece in the code page of each
    // character's own character set.
    QString plain;
    std::string piece;
    int pieceCodePage = 0;
    char c;
    CStyledTextStyle style;
    for (int i = a; i < b; ++i) {
        m_text.GetCharAt(i, c, style);
        part.AppendChar(c, style);
        const int codePage = CodePage::OfCharSet(style.m_font.lfCharSet);
        // The collected bytes are converted before a byte of another code page joins them, since a
        // piece is read in one code page only.
        if (codePage != pieceCodePage && !piece.empty()) {
            plain += CodePage::ToQString(piece, pieceCodePage);
            piece.clear();
        }
        pieceCodePage = codePage;
        // Only the plain form gets the two-character line break; the styled form keeps the single
        // one.
        if (c == '\n')
            piece += "\r\n";
        else
            piece += c;
    }
    if (!piece.empty())
        plain += CodePage::ToQString(piece, pieceCodePage);
    CMemFile file(kSnapshotGrow);
    {
        CArchive ar(&file, CArchive::store, 4096);
        part.Serialize(ar);
        // Closing writes out what the archive still buffers, so it has to come before the file's
        // bytes are taken.
        ar.Close();
    }
    auto* mime = new QMimeData;
    mime->setData(kStyledTextMimeType, file.Detach());
    mime->setText(plain);
    // The clipboard takes ownership of the object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    return true;
}

void CInplaceEdit::Cut()
{
    SaveUndo();
    // The text is deleted only once a copy of it is on the clipboard.
    if (Copy()) {
        DeleteSelection();
        Refresh(false);
    }
}

bool CInplaceEdit::CanPaste()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // Looks at the formats only, so Paste may still insert nothing if the styled block cannot be
    // read.
    return mime && (mime->hasFormat(kStyledTextMimeType) || mime->hasText());
}

// Reads into a text of its own and assigns it last, so out is untouched when the archive throws
// and the answer is false.
bool CInplaceEdit::ReadStyledClipboard(const QByteArray& data, CStyledText& out)
{
    CStyledText text;
    try {
        CMemFile file(data);
        CArchive ar(&file, CArchive::load, 4096);
        text.Serialize(ar);
        ar.Close();
    } catch (const CException&) {
        return false;
    }
    out = text;
    return true;
}

void CInplaceEdit::Paste()
{
    SaveUndo();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return;
    if (mime->hasFormat(kStyledTextMimeType)) {
        CStyledText text;
        // A damaged block is refused whole: nothing of it is inserted.
        if (ReadStyledClipboard(mime->data(kStyledTextMimeType), text))
            InsertStyledText(text);
        // The styled form decides alone: the plain text is not tried even when the styled block is
        // refused.
        return;
    }
    if (!mime->hasText())
        return;
    // Each part in the code page that holds it; what neither holds is said
    // on the status bar.
    QString plain = mime->text();
    // Line breaks in the edited text are a single '\n', so "\r\n" must lose its first character.
    plain.remove(QLatin1Char('\r'));
    const TypedText typed = SplitTypedText(plain);
    // The first piece replaces the selection and the next ones follow at the caret it left. The
    // single snapshot above covers them all.
    for (const TypedPiece& piece : typed.pieces)
        InsertText(piece.bytes, piece.codePage);
    TellNotKept(m_pView ? m_pView->Window() : nullptr, typed.notKept);
}

// ---- undo ------------------------------------------------------------------------------------------------

QByteArray CInplaceEdit::SaveState() const
{
    // The order of the fields has to match RestoreState exactly, since nothing in the data names
    // them.
    CMemFile file(kSnapshotGrow);
    CArchive ar(&file, CArchive::store, 4096);
    ar << std::int32_t(m_textRect.left) << std::int32_t(m_textRect.top) << std::int32_t(m_textRect.right)
       << std::int32_t(m_textRect.bottom);
    ar << std::int32_t(m_justification) << m_case << m_vAlign << std::int32_t(m_lineSpacing);
    ar << std::int32_t(m_selStart) << std::int32_t(m_selEnd) << std::int32_t(m_caret);
    ar.Write(&m_typing, sizeof m_typing);
    // Serialize works in both directions and so needs a text it may change, while this method is
    // const.
    CStyledText copy = m_text;
    copy.Serialize(ar);
    ar.Close();
    return file.Detach();
}

void CInplaceEdit::RestoreState(const QByteArray& state)
{
    // Invalidates the old bounds while the members still describe them.
    InvalidatePixels(Grown(GetBounds(), 3));
    CMemFile file(state);
    CArchive ar(&file, CArchive::load, 4096);
    std::int32_t l, t, r, b, justification, spacing, start, end, caret;
    ar >> l >> t >> r >> b >> justification >> m_case >> m_vAlign >> spacing >> start >> end >> caret;
    ar.Read(&m_typing, sizeof m_typing);
    m_text.Serialize(ar);
    ar.Close();
    m_textRect = RECT{l, t, r, b};
    m_justification = justification;
    m_lineSpacing = spacing;
    m_selStart = start;
    m_selEnd = end;
    m_caret = caret;
    // The restored text has a style table of its own, so the lines are measured anew. The Refresh
    // that follows also works out m_textRect again.
    m_layoutValid = false;
    Refresh(false);
}

// Drops the snapshots held before, so there is one step of undo only. It has to run before the
// change it is meant to cover.
void CInplaceEdit::SaveUndo()
{
    ClearUndo();
    m_undo = std::make_unique<QByteArray>(SaveState());
}

bool CInplaceEdit::Undo()
{
    if (!m_undo)
        return m_undone;
    // Calls alternate between the two snapshots: the first keeps the present state in m_redo and
    // restores m_undo, the second restores m_redo, the third m_undo again. The result tells
    // whether the edit now stands undone.
    if (!m_undone) {
        if (!m_redo)
            m_redo = std::make_unique<QByteArray>(SaveState());
        RestoreState(*m_undo);
        // Typing after an undo must take a new snapshot instead of carrying on the old run.
        m_typingRun = false;
    } else if (m_redo) {
        RestoreState(*m_redo);
    }
    m_undone = !m_undone;
    return m_undone;
}

int CInplaceEdit::GetUndoTextId() const
{
    // 0 means that there is nothing to undo or redo.
    if (!m_undo)
        return 0;
    return m_undone ? kRedoPrefix : kUndoPrefix;
}

// ---- caret movement --------------------------------------------------------------------------------------

bool CInplaceEdit::IsSpaceAt(int pos) const
{
    if (pos < 0 || pos >= m_text.GetLength())
        return false;
    // Made unsigned because std::isspace is undefined for negative values other than EOF. The lead
    // byte of a double-byte character never counts as a space.
    const auto b = static_cast<unsigned char>(m_text.Chars()[size_t(pos)]);
    if (CodePage::IsLeadByte(b))
        return false;
    return std::isspace(b) != 0;
}

// Steps back over spaces, then to the first character of the word before them. In "ab  cd"
// position 6 gives 4, and position 4 gives 0.
int CInplaceEdit::WordStartBefore(int pos) const
{
    pos = m_text.PrevCharIndex(pos);
    if (pos < 0)
        return 0;
    while (pos > 0 && IsSpaceAt(pos))
        pos = std::max(m_text.PrevCharIndex(pos), 0);
    while (pos > 0) {
        const int previous = m_text.PrevCharIndex(pos);
        if (previous < 0 || IsSpaceAt(previous))
            break;
        pos = previous;
    }
    return pos;
}

// Passes the rest of the word and then the spaces after it: in "ab  cd" position 0 gives 4. With
// no further word the answer is the text's length.
int CInplaceEdit::NextWordStart(int pos) const
{
    const int length = m_text.GetLength();
    while (pos < length && !IsSpaceAt(pos))
        pos = m_text.NextCharIndex(pos);
    while (pos >= 0 && pos < length && IsSpaceAt(pos))
        pos = m_text.NextCharIndex(pos);
    return pos < 0 ? length : std::min(pos, length);
}

void CInplaceEdit::MoveCaretTo(int position, bool shift)
{
    const bool hadSelection = HasSelection();
    if (shift) {
        // The end at which the caret stands moves; the other stays.
        const int other = m_caret == m_selEnd ? m_selStart : m_selEnd;
        // With [3, 8) selected and the caret at 8, moving it to 1 with shift keeps 3 and gives [1,
        // 3): the selection turns over round its fixed end.
        m_selStart = std::min(other, position);
        m_selEnd = std::max(other, position);
        m_caret = position;
        if (m_selStart == m_selEnd)
            m_selStart = m_selEnd = position;
    } else {
        m_selStart = m_selEnd = m_caret = position;
    }
    TextParams params;
    GetSelectionTextParams(params);
    m_typing.m_font = params.m_font;
    // Moving a bare caret changes no text row, but rows that showed or will show a selection have
    // to be compared.
    Refresh(!hadSelection && !HasSelection());
}

void CInplaceEdit::MoveLeft(bool shift, bool ctrl)
{
    // At the text's start there is nowhere to go, but a plain move still drops the selection.
    if (m_caret <= 0) {
        if (!shift && HasSelection())
            MoveCaretTo(std::max(m_caret, 0), false);
        return;
    }
    // With a selection and no shift the move also starts from the caret, not from the selection's
    // edge.
    MoveCaretTo(ctrl ? WordStartBefore(m_caret) : std::max(m_text.PrevCharIndex(m_caret), 0), shift);
}

void CInplaceEdit::MoveRight(bool shift, bool ctrl)
{
    const int length = m_text.GetLength();
    // The mirror of MoveLeft: at the end a plain move only drops the selection.
    if (m_caret < 0 || m_caret >= length) {
        if (!shift && HasSelection())
            MoveCaretTo(std::max(m_caret, 0), false);
        return;
    }
    const int next = m_text.NextCharIndex(m_caret);
    MoveCaretTo(ctrl ? NextWordStart(m_caret) : (next < 0 ? length : std::min(next, length)), shift);
}

void CInplaceEdit::LineUp(bool shift)
{
    // Finds the line above by stepping back through the characters until the caret's y changes,
    // then takes the position on that line nearest to the starting x. Wrapped lines and line
    // breaks need no separate handling this way.
    if (m_caret <= 0)
        return;
    POINT start;
    int height;
    GetCaretPos(start, height);
    const int saved = m_caret;
    int pos = m_caret;
    while (pos > 0) {
        pos = std::max(m_text.PrevCharIndex(pos), 0);
        m_caret = pos;
        POINT at;
        GetCaretPos(at, height);
        if (at.y != start.y) {
            // m_caret served as the probe and has to be put back first: MoveCaretTo tells the
            // fixed end of the selection by it.
            m_caret = saved;
            MoveCaretTo(HitTest(POINT{start.x, at.y}), shift);
            return;
        }
    }
    // On the first line no y differs, so the caret goes one character back instead.
    m_caret = saved;
    MoveCaretTo(std::max(m_text.PrevCharIndex(saved), 0), shift);
}

void CInplaceEdit::LineDown(bool shift)
{
    // The same search as in LineUp, forward through the text; at the text's end nothing happens.
    const int length = m_text.GetLength();
    if (m_caret < 0 || m_caret >= length)
        return;
    POINT start;
    int height;
    GetCaretPos(start, height);
    const int saved = m_caret;
    int pos = m_caret;
    while (pos >= 0 && pos < length) {
        const int next = m_text.NextCharIndex(pos);
        pos = next < 0 ? length : std::min(next, length);
        m_caret = pos;
        POINT at;
        GetCaretPos(at, height);
        if (at.y != start.y) {
            m_caret = saved;
            MoveCaretTo(HitTest(POINT{start.x, at.y}), shift);
            return;
        }
    }
    // With no line below, the caret moves one character on.
    m_caret = saved;
    const int next = m_text.NextCharIndex(saved);
    MoveCaretTo(next < 0 ? length : std::min(next, length), shift);
}

void CInplaceEdit::MoveToStart(bool shift)
{
    MoveCaretTo(0, shift);
}

void CInplaceEdit::MoveToEnd(bool shift)
{
    MoveCaretTo(m_text.GetLength(), shift);
}

// ---- the mouse ---------------------------------------------------------------------------------------------

void CInplaceEdit::SetCaretAt(POINT point)
{
    // Asked before SetSelection drops the selection; otherwise the rows that showed it would not
    // repaint.
    const bool hadSelection = HasSelection();
    SetSelection(HitTest(point), HitTest(point), HitTest(point));
    Refresh(!hadSelection);
}

// Sets the caret at the pressed point and then takes events until the button goes up or the
// capture is lost; the selection reached by then stays.
void CInplaceEdit::TrackSelection(POINT point, TrackSource& source)
{
    const int pressed = HitTest(point);
    const bool hadSelection = HasSelection();
    SetSelection(pressed, pressed, pressed);
    Refresh(!hadSelection);
    for (;;) {
        const TrackEvent e = source.Next();
        if (e.type == TrackEventType::MouseUp || e.type == TrackEventType::CaptureLost)
            return;
        if (e.type != TrackEventType::MouseMove)
            continue;
        // Event points lack the scroll offset, while HitTest wants page pixels.
        const int at = HitTest(POINT{e.point.x + m_scroll.x, e.point.y + m_scroll.y});
        // Back at the pressed position the selection is empty again; it is redrawn only if there
        // was one to remove.
        if (at == pressed) {
            if (HasSelection()) {
                SetSelection(pressed, pressed, pressed);
                Refresh(false);
            }
            continue;
        }
        // Pressed at 5, a move to 9 selects [5, 9) and one to 2 selects [2, 5); the caret stands
        // at the moving end each time.
        SetSelection(std::min(at, pressed), std::max(at, pressed), at);
        Refresh(false);
    }
}

void CInplaceEdit::TrackWordSelection(POINT point, TrackSource& source)
{
    const int pressed = HitTest(point);
    // WordStartBefore looks only at what lies before its position, so it is given the position
    // after the pressed character. In "ab cd" a press at 3 asks from 4 and gets 3; asking from 3
    // would give the word before, at 0.
    const int firstStart = IsSpaceAt(pressed) ? pressed : WordStartBefore(m_text.NextCharIndex(pressed) < 0 ? pressed : m_text.NextCharIndex(pressed));
    // Includes the spaces after the word: a press on "ab" in "ab cd" selects [0, 3).
    const int firstEnd = NextWordStart(pressed);
    SetSelection(firstStart, firstEnd, firstEnd);
    Refresh(false);
    for (;;) {
        const TrackEvent e = source.Next();
        if (e.type == TrackEventType::MouseUp || e.type == TrackEventType::CaptureLost)
            return;
        if (e.type != TrackEventType::MouseMove)
            continue;
        const int at = HitTest(POINT{e.point.x + m_scroll.x, e.point.y + m_scroll.y});
        // Each move starts again from the word first pressed, so that word stays selected
        // whichever way the selection grows, and going back shrinks it by whole words.
        int start = firstStart;
        int end = firstEnd;
        if (at < firstStart)
            start = WordStartBefore(m_text.NextCharIndex(at) < 0 ? at : m_text.NextCharIndex(at));
        else if (at > firstEnd)
            end = NextWordStart(at);
        SetSelection(start, end, end);
        Refresh(false);
    }
}
