#pragma once
// CInplaceEdit: the editor a drawing view opens over a text object. It holds
// a private copy of the object's styled text, a selection and a caret, the
// style typed characters take, the paragraph settings and a one-step undo;
// it lays the text out in the view's pixels at the current zoom, paints it
// over the drawing with its own background and hands the result back when
// editing ends.
//
// The layout is kept between keystrokes: after an edit only the lines from
// the one holding the change are measured again, until a line breaks where
// one broke before and the lines after it are taken over as they were; only
// the rows that changed are repainted.
//
// Points are pixels of the drawing's pixel plane (client point plus the
// scroll offset). Positions are byte positions of the multi-byte text; the
// caret never stops inside a double-byte character.
//
// Its clipboard format carries a styled text in its archive form; what
// comes from the clipboard is checked whole before anything is inserted.

#include "kernel/StyledText.h"
#include "kernel/TextParams.h"
#include "platform/Win32.h"
#include "render/StyledTextLines.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string_view>
#include <vector>

class CDrawContext;
class CMapper;
class IViewEditor;
class QMimeData;
class TrackSource;
struct LongRect;

// The private clipboard format of styled text.
inline const QString kStyledTextMimeType = QStringLiteral("application/x-solvane-inplaceedit-styledtext");

class CInplaceEdit {
public:
    // A laid-out line: the measure, its top and baseline in pixels down from
    // the text rectangle's top.
    struct Line : StyledTextLine {
        int top = 0;
        int baseline = 0;

        friend bool operator==(const Line&, const Line&) = default;
    };

    CInplaceEdit() = default;
    CInplaceEdit(const CInplaceEdit&) = delete;
    CInplaceEdit& operator=(const CInplaceEdit&) = delete;

    // ---- set-up
    void ClearUndo();
    // Framed text inside the pixel rectangle, wrapped to its width.
    void SetFrame(const RECT& frame);
    // Text without a frame, its justification point and top at the point.
    void SetAnchor(POINT anchor);
    void SetParagraphParams(const TextParams& params);
    void SetText(const CStyledText& text);
    void SetTypingColor(COLORREF color);
    void SetBackgroundColor(COLORREF color) { m_background = color; }
    void SetView(IViewEditor* view) { m_pView = view; }
    void SetMapper(CMapper* mapper) { m_pMapper = mapper; }
    void SetScrollOffset(POINT offset) { m_scroll = offset; }
    POINT GetScrollOffset() const { return m_scroll; }
    POINT GetAnchor() const { return m_anchor; }

    // ---- editing
    // Typed characters are bytes of a code page (0: the system's); the
    // typing style takes that code page's character set, so the text is
    // read in it under either interface.
    void TypeChar(char c, int codePage = 0);
    // A double-byte character from the input method.
    void TypeImeChar(const char bytes[2], int codePage = 0);
    void Backspace();
    void DeleteForward();
    void NewLine();
    void Cut();
    bool Copy();
    void Paste();
    // One-step undo and redo in turn; answers whether the state is undone.
    bool Undo();
    void SelectAll();
    void InsertText(std::string_view bytes, int codePage = 0);
    void InsertStyledText(const CStyledText& text);
    void SetSelection(int start, int end, int caret);
    void GetSelection(int& start, int& end) const
    {
        start = m_selStart;
        end = m_selEnd;
    }
    int GetCaret() const { return m_caret; }
    bool HasSelection() const { return m_selStart != m_selEnd; }
    static bool CanPaste();
    // 0 without an undo snapshot, else the string id of "Undo " or "Redo ".
    int GetUndoTextId() const;
    void GetSelectionTextParams(TextParams& out) const;
    void GetParagraphParams(TextParams& out) const;
    void SetTypingFont(const TextParams& params);
    void SetSelectionFont(const TextParams& params);
    void SetSelectionColor(COLORREF color);
    void SetJustification(int justification);
    void SetLineSpacing(int spacing);
    void ChangeCase(int kind);

    // ---- caret movement; shift extends the selection
    void MoveLeft(bool shift, bool ctrl);
    void MoveRight(bool shift, bool ctrl);
    void LineUp(bool shift);
    void LineDown(bool shift);
    void MoveToStart(bool shift);
    void MoveToEnd(bool shift);

    // ---- the mouse; points in the drawing's pixel plane
    // A press inside the text: the caret at the point, then the selection
    // follows the pointer until the button comes up.
    void TrackSelection(POINT point, TrackSource& source);
    // A double click: the same in whole words.
    void TrackWordSelection(POINT point, TrackSource& source);
    void SetCaretAt(POINT point);
    int HitTest(POINT point);

    // ---- layout and painting
    void Draw(CDrawContext& dc);
    // The text rectangle of auto-sized text, else the frame.
    RECT GetBounds() const { return m_autoSize ? m_textRect : m_frame; }
    // The auto-sized text rectangle in drawing units: its place at the
    // current zoom, its size laid out at actual size.
    void GetDocTextRect(LongRect& out);
    // The caret's top-left pixel and its height.
    void GetCaretPos(POINT& top, int& height);
    // Re-lays the text out (unless only the caret moved), repaints what
    // changed and places the caret.
    void Refresh(bool caretOnly);
    // Lays the text out again and places the caret, painting nothing at
    // once: the view has moved or zoomed and repaints itself.
    void Relayout();

    // The lines of the text as they stand, laid out again where the text
    // changed since the last layout.
    std::vector<Line> GetLayout();

    const CStyledText& GetText() const { return m_text; }
    bool IsAutoSize() const { return m_autoSize; }
    RECT GetTextRect() const { return m_textRect; }
    RECT GetFrame() const { return m_frame; }
    // Whether the caret is to be shown, and where in client pixels.
    bool IsCaretShown() const { return m_caretShown; }
    RECT GetCaretRect() const { return m_caretRect; }
    void HideCaret();
    void ShowCaret();

    // The styled text of the clipboard's private format, checked whole;
    // false (out untouched) for damaged data.
    static bool ReadStyledClipboard(const QByteArray& data, CStyledText& out);

private:
    // What the layout was made for: another width, mode or zoom lays the
    // text out whole.
    struct LayoutKey {
        int width = 0;
        bool autoSize = true;
        int zoomLevel = 0;
        double zoomFactor = 0.0;
        const CMapper* mapper = nullptr;

        friend bool operator==(const LayoutKey&, const LayoutKey&) = default;
    };
    // A measuring context on the view's window; null without a view.
    struct Measure;
    std::unique_ptr<Measure> MakeMeasure() const;
    // Lays the whole text out afresh.
    std::vector<Line> LayOut(CDrawContext& dc, int width) const;
    StyledTextLine MeasureLine(CDrawContext& dc, int pos, int width) const;
    // Brings m_lines up to date with the text, measuring only what changed.
    void UpdateLayout(CDrawContext& dc, int width);
    LayoutKey CurrentLayoutKey(int width) const;
    void PlaceLines(std::vector<Line>& lines) const;
    // The text rectangle from the kept layout, brought up to date first.
    void CalcTextRect(CDrawContext& dc);
    void FitTextRect(CDrawContext& dc, const std::vector<Line>& lines);
    int LayoutWidth() const;
    // Repaints what changed since the text was last painted: the rows of
    // the lines that changed or moved, the selection's change and the
    // background the text rectangle gained or lost; then notes what is
    // painted now.
    void InvalidateChanges();
    void NotePainted();
    // The pixels of a line's row across the bounds, with room for glyphs
    // reaching out of their line.
    static RECT LineRow(const Line& line, const RECT& textRect, const RECT& bounds);
    int LineLeft(const Line& line, const RECT& textRect, int justification) const;
    // The rows of the lines holding positions from..to (to exclusive).
    void InvalidateRows(const std::vector<Line>& lines, int from, int to, int textLength, const RECT& textRect,
                        const RECT& bounds);
    int LineX(const Line& line) const;
    // The x offsets of the positions of a line, from the line's start.
    std::vector<std::pair<int, int>> CharEdges(CDrawContext& dc, const Line& line) const;
    void EmptyLineMetrics(CDrawContext& dc, int& ascent, int& descent, int& leading) const;
    int LineLimit(const Line& line) const;

    void SaveUndo();
    QByteArray SaveState() const;
    void RestoreState(const QByteArray& state);
    void StartTypingRun();
    void DeleteSelection();
    void MoveCaretTo(int position, bool shift);
    void InvalidatePixels(const RECT& page);
    int WordStartBefore(int pos) const;
    int NextWordStart(int pos) const;
    bool IsSpaceAt(int pos) const;

    bool m_autoSize = true;
    POINT m_scroll{0, 0};
    POINT m_anchor{0, 0};
    IViewEditor* m_pView = nullptr;
    CMapper* m_pMapper = nullptr;
    RECT m_textRect{0, 0, 0, 0};
    RECT m_frame{0, 0, 0, 0};
    CStyledTextStyle m_typing;
    int m_lineSpacing = 0;
    int m_justification = 0;
    BYTE m_vAlign = 0;
    std::int16_t m_case = -1;
    CStyledText m_text;
    // The layout kept between edits, the text it was made for and its key.
    std::vector<Line> m_lines;
    CStyledText m_laidOut;
    LayoutKey m_layoutKey;
    bool m_layoutValid = false;
    // What the view shows of the editor, to repaint only what changes.
    struct Painted {
        bool valid = false;
        std::vector<Line> lines;
        CStyledText text;
        RECT textRect{0, 0, 0, 0};
        RECT bounds{0, 0, 0, 0};
        int justification = 0;
        int selStart = -1;
        int selEnd = -1;
    };
    Painted m_painted;
    int m_selStart = -1;
    int m_selEnd = -1;
    int m_caret = -1;
    COLORREF m_background = 0xFFFFFF;
    std::unique_ptr<QByteArray> m_undo;
    std::unique_ptr<QByteArray> m_redo;
    bool m_undone = false;
    bool m_typingRun = false;
    bool m_caretShown = false;
    RECT m_caretRect{0, 0, 0, 0};
};
