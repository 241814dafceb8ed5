// The in-place editor keeps its layout between keystrokes and lays out
// again only from the line holding an edit until the lines fall back into
// step; it repaints only the rows that changed. Random typing, deleting,
// pasting and styling must leave the kept layout equal to a fresh layout of
// the same text, line by line, and the picture equal to a full repaint; a
// key in one line repaints that line's row and not the rest of the text.

#include "view/ViewTestSupport.h"

#include "model/VQText.h"
#include "platform/CodePage.h"
#include "view/InplaceEdit.h"
#include "view/commands/ViewEditor.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <cctype>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

namespace {

// An opaque colour that none of the text styles here uses, so a pixel still holding it after an
// edit was not painted by that edit.
constexpr QRgb kUnpainted = 0xFFFF00FFu;

CStyledTextStyle StyleOf(const char* face, int height, COLORREF color)
{
    // The braces zero every font field not set below, so two styles made from the same arguments
    // do not differ in leftover memory.
    CStyledTextStyle style{};
    SetFaceName(style.m_font, face);
    style.m_font.lfCharSet = ANSI_CHARSET;
    style.m_font.lfHeight = height;
    style.m_font.lfWeight = 400;
    style.m_color = color;
    return style;
}

// Serves failure messages only: the text streamed into an assertion is built when the assertion
// fails, so passing steps never pay for it.
std::string Describe(const CInplaceEdit::Line& l)
{
    std::ostringstream out;
    out << "start " << l.start << " next " << l.next << " ascent " << l.ascent << " descent " << l.descent
        << " width " << l.width << " readEnd " << l.readEnd << " top " << l.top << " baseline " << l.baseline;
    return out.str();
}

class KeptTextLayout : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        MakeInchDrawing(m_doc, 2, 2);
        Show(800, 600);
    }
    void TearDown() override
    {
        // The tests leave their edit open, also when an assertion stops them early, so it is ended
        // here while the view still exists. The check covers a set-up that failed before making a
        // view.
        if (m_view)
            m_view->EndTextEdit();
    }

    // A text at (20, 20) with the body given, framed 300 points wide or
    // sized to its lines, edited in place with the caret at its start.
    CInplaceEdit& Edit(bool framed, const CStyledText& body)
    {
        auto* text = new CVQText(framed ? CVQText::kFixedFrame : CVQText::kAutoResize);
        // The corners run clockwise from the top left, giving a frame 300 points wide and 880
        // high, so the height leaves room for many lines.
        const LongPoint corners[4] = {{Pt(20), Pt(20)}, {Pt(320), Pt(20)}, {Pt(320), Pt(900)}, {Pt(20), Pt(900)}};
        for (int i = 0; i < 4; ++i)
            text->SetShapePoint(i, corners[i]);
        TextParams params = text->GetTextParams();
        // The object's font comes from the first style of the body, so the body must hold at least
        // one; front() of an empty list is undefined. Both callers append text before they come
        // here.
        params.m_font = body.Styles().front().m_font;
        text->SetTextParams(params);
        text->GetBody() = body;
        text->UpdateExtents();
        m_doc.GetLayer(0)->m_shapes.Add(text);
        m_view->Services().BeginTextEdit(text);
        // Paints what opening the editor left pending, so that later pictures show the work of the
        // edits and not of the opening.
        m_view->UpdateWindow();
        return m_view->Editor().InplaceEdit();
    }

    // A fresh editor over the same view, text and settings lays the text out
    // whole: the kept layout must be the same, line by line.
    void ExpectLayoutOfAFreshEditor(CInplaceEdit& edit, const std::string& step)
    {
        // Everything the layout depends on is read from the edited editor at each call, because
        // RandomEdit changes the line spacing and justification as it goes. An auto-sized text is
        // placed by its anchor and a framed one by its frame, so only the matching one is handed
        // over.
        CInplaceEdit fresh;
        fresh.SetView(&m_view->Editor());
        fresh.SetMapper(&m_view->Services().GetMapper());
        if (edit.IsAutoSize())
            fresh.SetAnchor(edit.GetAnchor());
        else
            fresh.SetFrame(edit.GetFrame());
        TextParams params;
        edit.GetParagraphParams(params);
        fresh.SetParagraphParams(params);
        fresh.SetText(edit.GetText());
        const std::vector<CInplaceEdit::Line> kept = edit.GetLayout();
        const std::vector<CInplaceEdit::Line> whole = fresh.GetLayout();
        // The sizes must agree before the loop, which indexes both lists by the length of the kept
        // one.
        ASSERT_EQ(kept.size(), whole.size()) << step;
        for (size_t i = 0; i < kept.size(); ++i)
            ASSERT_EQ(kept[i], whole[i]) << step << ", line " << i << ": kept " << Describe(kept[i]) << ", fresh "
                                         << Describe(whole[i]);
    }

    // The picture the edit left must be what a repaint of the whole view
    // shows, where the view's own child windows (the scroll bars) do not
    // cover it.
    void ExpectFullRepaintPicture(const std::string& step)
    {
        // No UpdateWindow comes before this copy, so the picture holds only what the edit painted
        // by itself. It has to be a copy, since the full repaint below draws into the same back
        // buffer.
        const QImage shown = m_view->BackBuffer().copy();
        m_view->Invalidate();
        m_view->UpdateWindow();
        const QImage& whole = m_view->BackBuffer();
        ASSERT_EQ(shown.size(), whole.size());
        QRegion covered;
        for (QObject* object : m_view->children()) {
            const auto* child = qobject_cast<QWidget*>(object);
            // The geometry of a child widget is in the coordinates of the view, like the pixels
            // compared below. A child that is a window of its own has screen coordinates instead
            // and is left out.
            if (child && child->isVisible() && !child->isWindow())
                covered += child->geometry();
        }
        for (int y = 0; y < whole.height(); ++y) {
            // Comparing whole rows first keeps the check fast enough to run after every step. Only
            // a row that differs is searched pixel by pixel, and it may still pass if the
            // difference lies under a scroll bar.
            if (std::memcmp(shown.constScanLine(y), whole.constScanLine(y), size_t(whole.bytesPerLine())) == 0)
                continue;
            for (int x = 0; x < whole.width(); ++x) {
                if (!covered.contains(QPoint(x, y))) {
                    ASSERT_EQ(shown.pixel(x, y), whole.pixel(x, y))
                        << step << ": the pixel at (" << x << ", " << y << ") was not repainted";
                }
            }
        }
    }

    // The rows of the lines in client pixels.
    std::vector<std::pair<int, int>> Rows(CInplaceEdit& edit)
    {
        const int top = int(edit.GetTextRect().top - m_view->Services().GetScrollOrigin(true).y);
        std::vector<std::pair<int, int>> rows;
        // Top and baseline count from the top of the text, so both get the same offset. The second
        // number is one past the last row: with the text at 40, a line with top 18, baseline 33
        // and descent 4 gives 58 and 77, which means rows 58 to 76.
        for (const CInplaceEdit::Line& l : edit.GetLayout())
            rows.emplace_back(top + l.top, top + l.baseline + l.descent);
        return rows;
    }
};

// Words of random lengths in three styles (two sizes, two faces, two
// colours), with a line break now and then; in double-byte text, one
// character in four is a double-byte one.
CStyledText RandomBody(std::mt19937& random, int length, bool doubleByte)
{
    const CStyledTextStyle styles[3] = {StyleOf("Arial", -16, RGB(0, 0, 0)), StyleOf("Arial", -24, RGB(200, 0, 0)),
                                        StyleOf("Times New Roman", -13, RGB(0, 0, 160))};
    CStyledText body;
    int style = 0;
    while (body.GetLength() < length) {
        std::string word;
        for (unsigned n = 1 + random() % 9; n > 0; --n) {
            // The lead byte 0x82 with a trail byte from 0xA0 to 0xAF is one character in the
            // Japanese code page. In single-byte text the test stops at the flag and draws no
            // random number for it.
            if (doubleByte && random() % 4 == 0)
                word += std::string{char(0x82), char(0xA0 + random() % 16)};
            else
                word += char('a' + random() % 26);
        }
        word += random() % 12 == 0 ? '\n' : ' ';
        // The style carries over from word to word until this one chance in five draws again, so
        // runs of one style span several words and may cross line breaks. The length is checked
        // between words, so the last word can take the body past it.
        if (random() % 5 == 0)
            style = int(random() % 3);
        body.AppendChars(word.data(), int(word.size()), styles[style]);
    }
    return body;
}

// Makes one edit, chosen by the random numbers, and describes it in the label. The sequence
// follows from the seed alone, so adding, dropping or reordering a draw changes all later steps of
// a case. Positions are drawn before the text changes, because the length is read once at the
// start.
void RandomEdit(CInplaceEdit& edit, std::mt19937& random, int step, std::string& what)
{
    const CStyledText& text = edit.GetText();
    const int length = text.GetLength();
    // A position between characters, as the editor's caret takes.
    auto at = [&] {
        // The draw is a byte index and may fall inside a double-byte character; stepping back one
        // character and forward again lands on a boundary. A negative index is taken to mean the
        // end of the text.
        const int p = int(random() % unsigned(length + 1));
        const int start = p == 0 ? 0 : text.NextCharIndex(text.PrevCharIndex(p));
        return start < 0 ? length : start;
    };
    // Counts in characters, not bytes, so both ends stay on boundaries. The range stops at the end
    // of the text and can be empty.
    auto range = [&](int most) {
        const int a = at();
        int b = a;
        for (int n = int(random() % unsigned(most + 1)); n > 0 && b < length; --n)
            b = text.NextCharIndex(b) < 0 ? length : text.NextCharIndex(b);
        return std::pair{a, b};
    };
    static const char kTyped[] = "abcdefghij klmnop ";
    const unsigned kind = random() % 10;
    if (kind <= 2) {
        const int p = at();
        // The size less one leaves out the terminating zero, which would otherwise be typed now
        // and then.
        const char c = kTyped[random() % (sizeof kTyped - 1)];
        what = "type '" + std::string(1, c) + "' at " + std::to_string(p);
        edit.SetSelection(p, p, p);
        // Under the Japanese code page the letter p stands in for a double-byte character, entered
        // as a pair in one call so that the text never holds half of it. The label still says 'p'.
        if (c == 'p' && CodePage::System() == CodePage::Japanese) {
            const char pair[2] = {char(0x82), char(0xA9)};
            edit.TypeImeChar(pair);
        } else {
            edit.TypeChar(c);
        }
    } else if (kind == 3) {
        const int p = at();
        what = "new line at " + std::to_string(p);
        edit.SetSelection(p, p, p);
        edit.NewLine();
    } else if (kind == 4) {
        const int p = at();
        what = "backspace at " + std::to_string(p);
        edit.SetSelection(p, p, p);
        edit.Backspace();
    } else if (kind == 5) {
        const auto [a, b] = range(30);
        what = "delete " + std::to_string(a) + ".." + std::to_string(b);
        edit.SetSelection(a, b, b);
        edit.DeleteForward();
    } else if (kind == 6) {
        const auto [a, b] = range(6);
        std::string pasted;
        for (unsigned n = random() % 40; n > 0; --n)
            pasted += "xyz w\n"[random() % 6];
        what = "plain paste of " + std::to_string(pasted.size()) + " over " + std::to_string(a) + ".." +
               std::to_string(b);
        edit.SetSelection(a, b, b);
        edit.InsertText(pasted);
    } else if (kind == 7) {
        const auto [a, b] = range(50);
        const int p = at();
        what = "styled copy of " + std::to_string(a) + ".." + std::to_string(b) + " pasted at " + std::to_string(p);
        edit.SetSelection(a, b, b);
        // Copying leaves the text as it is, so the position drawn before it is still good. If
        // nothing was copied the paste is skipped, and older clipboard contents stay out of the
        // test.
        if (edit.Copy()) {
            edit.SetSelection(p, p, p);
            edit.Paste();
        }
    } else if (kind == 8) {
        const auto [a, b] = range(25);
        what = "restyle " + std::to_string(a) + ".." + std::to_string(b);
        edit.SetSelection(a, b, b);
        if (random() % 2 == 0) {
            TextParams params;
            edit.GetParagraphParams(params);
            static const int kHeights[] = {-11, -16, -20, -30};
            params.m_font.lfHeight = kHeights[random() % 4];
            edit.SetSelectionFont(params);
        } else {
            edit.SetSelectionColor(RGB(0, 128, random() % 256));
        }
    } else {
        const int p = at();
        const int moves = int(random() % 12);
        what = "select " + std::to_string(moves) + " characters on from " + std::to_string(p);
        edit.SetSelection(p, p, p);
        for (int i = 0; i < moves; ++i)
            edit.MoveRight(true, false);
    }
    // Falls on steps 36, 73, 110 and 147 of the 160, setting the spacings 0, 1, 2 and 0. It comes
    // on top of the edit of that step.
    if (step % 37 == 36) {
        edit.SetLineSpacing((step / 37) % 3);
        what += ", line spacing " + std::to_string((step / 37) % 3);
    }
    // Falls on steps 52, 105 and 158 with the values 0, 1 and 2, and only for auto-sized text.
    if (edit.IsAutoSize() && step % 53 == 52) {
        edit.SetJustification((step / 53) % 3);
        what += ", justification " + std::to_string((step / 53) % 3);
    }
}

struct RandomCase {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    bool framed;
    int codePage;
    unsigned seed;
};

// While alive, the system code page is another.
class CodePageScope {
public:
    // The old code page is saved by the initializer, before the body replaces it. Copying is
    // forbidden because each copy would restore it once more.
    explicit CodePageScope(int codePage) : m_previous(CodePage::System()) { CodePage::SetSystem(codePage); }
    ~CodePageScope() { CodePage::SetSystem(m_previous); }
    CodePageScope(const CodePageScope&) = delete;
    CodePageScope& operator=(const CodePageScope&) = delete;

private:
    int m_previous;
};

class KeptTextLayoutRandom : public KeptTextLayout, public ::testing::WithParamInterface<RandomCase> {};

TEST_P(KeptTextLayoutRandom, EditsAtRandomPlacesLeaveTheLayoutOfAFreshEditorAndAFullRepaint)
{
    const RandomCase& c = GetParam();
    // Must come before the body is made and the editor opened, since both work with double-byte
    // characters in the Japanese cases.
    CodePageScope codePage(c.codePage);
    std::mt19937 random(c.seed);
    CInplaceEdit& edit = Edit(c.framed, RandomBody(random, 1400, c.codePage == CodePage::Japanese));
    ExpectLayoutOfAFreshEditor(edit, "the start");
    for (int step = 0; step < 160; ++step) {
        std::string what;
        RandomEdit(edit, random, step, what);
        const std::string label = "step " + std::to_string(step) + ", " + what;
        // A failed ASSERT inside a helper only leaves the helper; this wrapper also ends the test,
        // so the first bad step is the one reported. The repaint check leaves the view fully
        // painted, so each step starts from a correct picture.
        ASSERT_NO_FATAL_FAILURE(ExpectLayoutOfAFreshEditor(edit, label));
        ASSERT_NO_FATAL_FAILURE(ExpectFullRepaintPicture(label));
    }
}

const RandomCase kRandomCases[] = {
    {"AutoSized", false, CodePage::Western, 1311u},
    {"Framed", true, CodePage::Western, 2027u},
    {"AutoSizedDoubleByte", false, CodePage::Japanese, 77u},
    {"FramedDoubleByte", true, CodePage::Japanese, 4242u},
};

INSTANTIATE_TEST_SUITE_P(BothFrameModes, KeptTextLayoutRandom, ::testing::ValuesIn(kRandomCases),
                         [](const ::testing::TestParamInfo<RandomCase>& info) { return std::string(info.param.name); });

// A framed text of 30 short lines (none wraps): each case edits line 10 and
// names the last line whose row changes (-1: every line to the end). The
// back buffer is painted over first, so what stays painted over was not
// repainted.
struct RepaintCase {
    const char* name;
    void (*edit)(CInplaceEdit&, int lineStart);
    int lastChanged;
};

const RepaintCase kRepaintCases[] = {
    {"a key in the line", [](CInplaceEdit& e, int s) { e.SetSelection(s + 3, s + 3, s + 3), e.TypeChar('W'); }, 10},
    {"a backspace in the line", [](CInplaceEdit& e, int s) { e.SetSelection(s + 3, s + 3, s + 3), e.Backspace(); }, 10},
    {"the selection grown by a key",
     [](CInplaceEdit& e, int s) {
         e.SetSelection(s + 2, s + 2, s + 2);
         e.MoveRight(true, false);
     },
     10},
    {"a new line", [](CInplaceEdit& e, int s) { e.SetSelection(s + 3, s + 3, s + 3), e.NewLine(); }, -1},
    {"a taller font in the line",
     [](CInplaceEdit& e, int s) {
         TextParams params;
         e.GetParagraphParams(params);
         params.m_font.lfHeight = -40;
         e.SetSelection(s, s + 4, s + 4);
         e.SetSelectionFont(params);
     },
     -1},
};

class KeptTextRepaint : public KeptTextLayout, public ::testing::WithParamInterface<RepaintCase> {};

TEST_P(KeptTextRepaint, AnEditRepaintsTheRowsOfTheChangedLinesAndNoOthers)
{
    const RepaintCase& c = GetParam();
    CStyledText body;
    const CStyledTextStyle style = StyleOf("Arial", -16, RGB(0, 0, 0));
    for (int i = 0; i < 30; ++i) {
        const std::string line = "line " + std::to_string(i) + " of words\n";
        body.AppendChars(line.data(), int(line.size()), style);
    }
    CInplaceEdit& edit = Edit(true, body);
    const std::vector<CInplaceEdit::Line> lines = edit.GetLayout();
    // Thirty lines that each end in a line break, and the empty line after the last break.
    ASSERT_EQ(lines.size(), 31u);
    const std::vector<std::pair<int, int>> before = Rows(edit);
    ASSERT_LT(before[29].second, 600) << "every line in the view";

    // The caret waits in the line, so that hiding it repaints nothing else.
    edit.SetSelection(lines[10].start + 1, lines[10].start + 1, lines[10].start + 1);
    // Whatever the new selection needs repainted is done before the buffer is painted over;
    // otherwise it would count as the work of the edit under test.
    edit.Refresh(true);
    m_view->BackBuffer().fill(kUnpainted);
    c.edit(edit, lines[10].start);
    const QImage shown = m_view->BackBuffer().copy();
    const std::vector<std::pair<int, int>> after = Rows(edit);
    m_view->Invalidate();
    m_view->UpdateWindow();
    const QImage& whole = m_view->BackBuffer();

    // The end is taken from the layout after the edit: a new line makes 32 lines, so the last one
    // is 31.
    const int last = c.lastChanged == -1 ? int(after.size()) - 1 : c.lastChanged;
    const int left = ClientOf(20, 20).x + 3;
    const int right = ClientOf(320, 20).x - 3;
    for (int i = 0; i < int(after.size()); ++i) {
        bool painted = false;
        bool same = true;
        for (int y = after[size_t(i)].first; y < after[size_t(i)].second; ++y)
            for (int x = left; x < right; ++x) {
                painted = painted || shown.pixel(x, y) != kUnpainted;
                same = same && shown.pixel(x, y) == whole.pixel(x, y);
            }
        if (i >= 10 && i <= last) {
            EXPECT_TRUE(same) << c.name << ": line " << i << " changed and was not repainted whole";
        } else if (i < 9 || i > last + 1) {
            EXPECT_FALSE(painted) << c.name << ": line " << i << " did not change, yet was repainted";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, KeptTextRepaint, ::testing::ValuesIn(kRepaintCases),
                         [](const ::testing::TestParamInfo<RepaintCase>& info) {
                             // Test names may not hold spaces, so "a new line" becomes "anewline";
                             // the names must stay distinct after this. The cast is needed because
                             // isalnum is undefined for negative values.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

} // namespace
