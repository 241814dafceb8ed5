// Text in place: the text tool's click and drag, typing, selecting and
// styling with the scripted mouse and keys, the editor's own undo, its
// clipboard (a damaged styled text refused whole), ending an edit as one
// undo step (or none when nothing changed), an emptied text going alone,
// the second click of the arrow tool, and plain text pasted as a new text.

#include "tools/ToolTestSupport.h"

#include "ids/StringIds.h"
#include "model/VQText.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "view/InplaceEdit.h"
#include "ids/CommandIds.h"
#include "support/ViewCommandRoute.h"
#include "undo/UndoHistory.h"
#include "view/ClipboardOperations.h"
#include "view/commands/ViewEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

namespace {

std::string CharsOf(const CStyledText& text)
{
    return std::string(text.Chars().begin(), text.Chars().end());
}

class TextEdit : public ToolFixture {
public:
    void SetUp() override
    {
        ToolFixture::SetUp();
        TextParams text = m_doc.DefaultText();
        SetFaceName(text.m_font, "Arial");
        text.m_font.lfCharSet = ANSI_CHARSET;
        text.m_font.lfHeight = -24;
        m_doc.SetDefaultText(text);
    }
    std::vector<int> UndoNames() const
    {
        std::vector<int> names;
        for (int i = 0; i < m_view->UndoHistory().GetUndoPosition(); ++i)
            names.push_back(m_view->UndoHistory().GetUndoItem(i).m_actionStringId);
        return names;
    }
    CVQText* OnlyText()
    {
        if (Layer().m_shapes.GetSize() != 1)
            return nullptr;
        return dynamic_cast<CVQText*>(Layer().m_shapes[0]);
    }
    void Type(const char* keys) { QTest::keyClicks(m_view.get(), keys); }
    // A click of the text tool at a drawing point.
    void ClickText(double x, double y)
    {
        SendCommand(*m_view, kToolText);
        ReleaseAt(x, y);
        ASSERT_TRUE(Run(kToolText, x, y));
    }
    // A new text "Hello world" ended and selected.
    CVQText* HelloWorld()
    {
        ClickText(100, 100);
        Type("Hello world");
        m_view->EndTextEdit();
        return OnlyText();
    }
};

TEST_F(TextEdit, AClickStartsATextThatTakesWhatIsTypedAsOneUndoStep)
{
    ClickText(100, 100);
    CVQText* text = OnlyText();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->IsAutoResizing());
    EXPECT_EQ(text->GetShapePoint(0), P(97, 94)) << "3 points left and 6 up of the click";
    ASSERT_TRUE(m_view->Editor().IsEditingText());
    EXPECT_TRUE(UndoNames().empty()) << "a click records no step of its own";

    // Space, tab and Escape are characters of the text.
    Type("Hi there");
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    EXPECT_EQ(CharsOf(m_view->Editor().InplaceEdit().GetText()), "Hi there\t\x1b");
    QTest::keyClick(m_view.get(), Qt::Key_Backspace);
    QTest::keyClick(m_view.get(), Qt::Key_Backspace);
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    Type("x");
    EXPECT_EQ(CharsOf(text->GetBody()), "") << "the object changes only when the edit ends";
    m_view->EndTextEdit();
    EXPECT_FALSE(m_view->Editor().IsEditingText());
    EXPECT_EQ(CharsOf(text->GetBody()), "Hi there\nx");
    EXPECT_EQ(UndoNames(), std::vector<int>{kUndoTyping});
    EXPECT_TRUE(m_doc.IsModified());
    // The frame fits two lines of the text plus the margins.
    EXPECT_EQ(text->GetShapePoint(0), P(97, 94));
    EXPECT_GT(text->GetShapePoint(2).y - text->GetShapePoint(0).y, Pt(2 * 18));
    EXPECT_GT(text->GetShapePoint(1).x - text->GetShapePoint(0).x, Pt(40));

    // Undo takes the edit back as a whole, and with it the text the click
    // placed: no empty text is left behind. Redo brings the text back.
    SendCommand(*m_view, kCmdEditUndo);
    EXPECT_EQ(Layer().m_shapes.GetSize(), 0);
    EXPECT_TRUE(m_view->GetSelection().empty());
    SendCommand(*m_view, kCmdEditRedo);
    ASSERT_EQ(Layer().m_shapes.GetSize(), 1);
    EXPECT_EQ(CharsOf(static_cast<CVQText*>(Layer().m_shapes[0])->GetBody()), "Hi there\nx");
}

TEST_F(TextEdit, ADragMakesAFixedFrameWithACreationStep)
{
    SendCommand(*m_view, kToolText);
    MoveTo(200, 160);
    ReleaseAt(200, 160);
    ASSERT_TRUE(Run(kToolText, 100, 100));
    CVQText* text = OnlyText();
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->IsAutoResizing());
    EXPECT_EQ(text->GetShapePoint(0), P(100, 100));
    EXPECT_EQ(text->GetShapePoint(2), P(200, 160));
    EXPECT_EQ(UndoNames(), std::vector<int>{kUndoCreation});
    ASSERT_TRUE(m_view->Editor().IsEditingText());
    Type("wrapped words in a box");
    m_view->EndTextEdit();
    EXPECT_EQ(text->GetShapePoint(2), P(200, 160)) << "a fixed frame keeps its size";
    EXPECT_EQ(UndoNames(), (std::vector<int>{kUndoCreation, kUndoTyping}));
}

TEST_F(TextEdit, SelectingByKeysAndMouseStylingAndTheEditorsUndo)
{
    CVQText* text = HelloWorld();
    ASSERT_NE(text, nullptr);
    const auto undoBefore = UndoNames();
    // The second click of the arrow tool on the selected text edits it.
    SendCommand(*m_view, kToolArrow);
    m_view->Services().SelectShape(text, false, false);
    const LongPoint c0 = text->GetShapePoint(0);
    const double x = c0.x / 65536.0 + 4;
    const double y = c0.y / 65536.0 + 10;
    ReleaseAt(x, y);
    m_script.SetCursorPos(ClientOf(x, y));
    std::vector<UINT> shown;
    CSolvaneView::SetToolPaletteShow([&shown](UINT tool) { shown.push_back(tool); });
    m_view->OnLButtonDown(MK_LBUTTON, ClientOf(x, y));
    CSolvaneView::SetToolPaletteShow(nullptr);
    ASSERT_TRUE(m_view->Editor().IsEditingText());
    CInplaceEdit& edit = m_view->Editor().InplaceEdit();
    EXPECT_EQ(edit.GetCaret(), 0) << "the caret at the click, before the first letter";
    // The text tool is current for the editing, and the palette shows it.
    EXPECT_EQ(m_view->CurrentTool(), UINT(kToolText));
    EXPECT_EQ(shown, std::vector<UINT>{kToolText});

    // End, then Shift+Ctrl+Left selects the last word.
    QTest::keyClick(m_view.get(), Qt::Key_End);
    EXPECT_EQ(edit.GetCaret(), 11);
    QTest::keyClick(m_view.get(), Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    int start, end;
    edit.GetSelection(start, end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 11);
    // Colour the selection red; typing replaces it.
    edit.SetSelectionColor(RGB(255, 0, 0));
    CStyledTextStyle style;
    edit.GetText().GetStyleAt(6, style);
    EXPECT_EQ(style.m_color, RGB(255, 0, 0));
    edit.GetText().GetStyleAt(5, style);
    EXPECT_NE(style.m_color, RGB(255, 0, 0));
    Type("there");
    EXPECT_EQ(CharsOf(edit.GetText()), "Hello there");
    // One Undo takes back the whole run of typing; the next one redoes it.
    EXPECT_EQ(edit.GetUndoTextId(), 501);
    SendCommand(*m_view, kCmdEditUndo);
    EXPECT_EQ(CharsOf(edit.GetText()), "Hello world");
    EXPECT_EQ(edit.GetUndoTextId(), 502);
    SendCommand(*m_view, kCmdEditUndo);
    EXPECT_EQ(CharsOf(edit.GetText()), "Hello there");

    // A drag with the scripted mouse selects from the press to the release.
    const POINT o = m_view->Services().GetScrollOrigin(true);
    const RECT bounds = edit.GetBounds();
    const int mid = int(bounds.top + bounds.bottom) / 2;
    m_script.Add(TrackEvent::Move(bounds.right - 1 - o.x, mid - o.y), 10);
    m_script.Add(TrackEvent::Release(MK_LBUTTON, bounds.right - 1 - o.x, mid - o.y), 10);
    m_view->OnLButtonDown(MK_LBUTTON, POINT{bounds.left - o.x, mid - o.y});
    edit.GetSelection(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 11);
    EXPECT_TRUE(m_view->Editor().IsEditingText());

    // A press outside ends the edit; the change is one step. The press then
    // goes to the text tool, which starts a new text there (a click records
    // no step of its own).
    ReleaseAt(500, 500);
    m_script.SetCursorPos(ClientOf(500, 500));
    m_view->OnLButtonDown(MK_LBUTTON, ClientOf(500, 500));
    EXPECT_EQ(CharsOf(text->GetBody()), "Hello there");
    auto expected = undoBefore;
    expected.push_back(kUndoTyping);
    EXPECT_EQ(UndoNames(), expected);
    EXPECT_EQ(m_view->CurrentTool(), UINT(kToolText));
    ASSERT_EQ(Layer().m_shapes.GetSize(), 2);
    EXPECT_TRUE(m_view->Editor().IsEditingText());
    const CVQShape* added = Layer().m_shapes[0] == text ? Layer().m_shapes[1] : Layer().m_shapes[0];
    EXPECT_EQ(m_view->GetSelection(), std::vector<CVQShape*>{const_cast<CVQShape*>(added)});
    EXPECT_EQ(added->GetShapePoint(0), P(497, 494)) << "3 points left and 6 up of the press";
}

TEST_F(TextEdit, AnEditThatChangesNothingRecordsNothing)
{
    CVQText* text = HelloWorld();
    ASSERT_NE(text, nullptr);
    text->m_rotation = 0;
    const auto corners = text->m_corners;
    const auto names = UndoNames();
    m_doc.SetModifiedFlag(false);
    m_view->Services().BeginTextEdit(text);
    QTest::keyClick(m_view.get(), Qt::Key_Right);
    m_view->EndTextEdit();
    EXPECT_EQ(UndoNames(), names);
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(text->m_corners, corners);
}

TEST_F(TextEdit, CopyAndPasteInsideTheTextAndDamagedStyledTextRefusedWhole)
{
    CVQText* text = HelloWorld();
    ASSERT_NE(text, nullptr);
    m_view->Services().BeginTextEdit(text);
    CInplaceEdit& edit = m_view->Editor().InplaceEdit();
    edit.SetSelection(0, 5, 5);
    SendCommand(*m_view, kCmdEditCopy);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime && mime->hasFormat(kStyledTextMimeType));
    EXPECT_EQ(mime->text(), QStringLiteral("Hello"));
    edit.SetSelection(11, 11, 11);
    SendCommand(*m_view, kCmdEditPaste);
    EXPECT_EQ(CharsOf(edit.GetText()), "Hello worldHello");

    // A styled text whose second index names a style the table lacks.
    auto damaged = [](WORD badIndex, WORD indexCount) {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        ar << WORD(1);
        CStyledTextStyle style;
        ar.Write(&style, sizeof style);
        ar << indexCount;
        for (WORD i = 0; i < indexCount; ++i)
            ar << WORD(i == 1 ? badIndex : 0);
        ar << WORD(2) << BYTE('a') << BYTE('b');
        ar.Close();
        return file.Detach();
    };
    for (const QByteArray& bytes : {damaged(5, 2), damaged(0xFFFF, 2), damaged(0, 3)}) {
        auto* bad = new QMimeData;
        bad->setData(kStyledTextMimeType, bytes);
        bad->setText(QStringLiteral("plain"));
        QGuiApplication::clipboard()->setMimeData(bad);
        SendCommand(*m_view, kCmdEditPaste);
        EXPECT_EQ(CharsOf(edit.GetText()), "Hello worldHello") << "nothing of a damaged text is inserted";
    }
    // The same bytes with a sound index are taken.
    auto* good = new QMimeData;
    good->setData(kStyledTextMimeType, damaged(0, 2));
    QGuiApplication::clipboard()->setMimeData(good);
    SendCommand(*m_view, kCmdEditPaste);
    EXPECT_EQ(CharsOf(edit.GetText()), "Hello worldHelloab");

    // Plain text: carriage returns dropped.
    QGuiApplication::clipboard()->setText(QStringLiteral("1\r\n2"));
    SendCommand(*m_view, kCmdEditPaste);
    EXPECT_EQ(CharsOf(edit.GetText()), "Hello worldHelloab1\n2");
    m_view->EndTextEdit();
}

TEST_F(TextEdit, AnEmptiedTextGoesAloneAndComesBackWithUndo)
{
    CVQText* text = HelloWorld();
    ASSERT_NE(text, nullptr);
    CVQLineShape* line = NewLine(300, 300, 400, 300);
    m_doc.AddShape(line);
    m_view->Services().BeginTextEdit(text);
    // Another object joins the selection while the edit runs.
    m_view->Services().SelectShape(line, true, false);
    m_view->Editor().InplaceEdit().SelectAll();
    QTest::keyClick(m_view.get(), Qt::Key_Delete);
    m_view->EndTextEdit();
    ASSERT_EQ(Layer().m_shapes.GetSize(), 1);
    EXPECT_EQ(Layer().m_shapes[0], line);
    SendCommand(*m_view, kCmdEditUndo);
    ASSERT_EQ(Layer().m_shapes.GetSize(), 2);
}

TEST_F(TextEdit, PlainTextFromAnotherProgramBecomesANewText)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("a\tb\r\nc"));
    const POINT at = ClientOf(150, 150);
    const POINT o = m_view->Services().GetScrollOrigin(true);
    const POINT page{at.x + o.x, at.y + o.y};
    m_view->Clipboard().PasteFromClipboard(false, &page);
    CVQText* text = OnlyText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(CharsOf(text->GetBody()), "a b\nc");
    EXPECT_TRUE(text->IsAutoResizing());
    // At the grid-snapped paste point, 3 points outside the text.
    LongPoint snapped;
    m_view->Services().GetMapper().DPtoLPPoint(snapped, page);
    m_view->Editor().SnapToGrid(snapped);
    EXPECT_EQ(text->GetShapePoint(0), snapped - P(3, 3));
    EXPECT_EQ(UndoNames(), std::vector<int>{kUndoPaste});
    EXPECT_EQ(m_view->GetSelection(), std::vector<CVQShape*>{text});
}

// A scroll or a zoom made while editing: the editor's text stays on its
// object's place and the caret on its character, typing goes on, and the
// edit ends with the object where it was.
TEST_F(TextEdit, TheEditorFollowsAScrollAndAZoom)
{
    SendCommand(*m_view, kToolText);
    MoveTo(200, 160);
    ReleaseAt(200, 160);
    ASSERT_TRUE(Run(kToolText, 100, 100));
    CVQText* text = OnlyText();
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(m_view->Editor().IsEditingText());
    CInplaceEdit& edit = m_view->Editor().InplaceEdit();
    Type("abc");
    // The frame less its margins, in client pixels, and the caret after "c".
    const auto frameInClient = [&] {
        const RECT f = edit.GetFrame();
        const POINT o = m_view->Services().GetScrollOrigin(true);
        return RECT{f.left - o.x, f.top - o.y, f.right - o.x, f.bottom - o.y};
    };
    const auto expectOnText = [&](const char* when) {
        SCOPED_TRACE(when);
        const RECT f = frameInClient();
        const POINT a = ClientOf(103, 103);
        const POINT b = ClientOf(197, 157);
        EXPECT_EQ(f.left, a.x);
        EXPECT_EQ(f.top, a.y);
        EXPECT_EQ(f.right, b.x);
        EXPECT_EQ(f.bottom, b.y);
        // The caret stands on the first line, after the third character: a
        // press at it finds that place again.
        ASSERT_TRUE(edit.IsCaretShown());
        const RECT caret = edit.GetCaretRect();
        EXPECT_EQ(caret.top, f.top);
        EXPECT_GT(caret.left, f.left);
        const POINT o = m_view->Services().GetScrollOrigin(true);
        EXPECT_EQ(edit.HitTest(POINT{caret.left + o.x, caret.top + 2 + o.y}), 3);
    };
    expectOnText("as opened");
    const RECT caretBefore = edit.GetCaretRect();

    // Scrolled: the same text moves on the screen with the drawing.
    const POINT before = m_view->Services().GetScrollOrigin(true);
    ASSERT_TRUE(m_view->OnScrollBy(SIZE{40, 30}, true));
    const POINT after = m_view->Services().GetScrollOrigin(true);
    ASSERT_NE(after.x - before.x, 0);
    const RECT caretScrolled = edit.GetCaretRect();
    EXPECT_EQ(caretScrolled.left, caretBefore.left - (after.x - before.x));
    EXPECT_EQ(caretScrolled.top, caretBefore.top - (after.y - before.y));
    expectOnText("scrolled");

    // Zoomed in and out: laid out again at each zoom, back on the very
    // pixels it had.
    const RECT frameAtOne = edit.GetFrame();
    m_view->ZoomKeepingCentre(2.0, 1);
    ASSERT_EQ(m_doc.ZoomLevel(), 1);
    expectOnText("zoomed in");
    EXPECT_GT(edit.GetFrame().right - edit.GetFrame().left, frameAtOne.right - frameAtOne.left);
    Type("d");
    EXPECT_EQ(CharsOf(edit.GetText()), "abcd");
    m_view->ZoomKeepingCentre(0.5, -1);
    ASSERT_EQ(m_doc.ZoomLevel(), 0);
    const RECT frameBack = edit.GetFrame();
    EXPECT_EQ(frameBack.left, frameAtOne.left);
    EXPECT_EQ(frameBack.top, frameAtOne.top);
    EXPECT_EQ(frameBack.right, frameAtOne.right);
    EXPECT_EQ(frameBack.bottom, frameAtOne.bottom);

    m_view->ZoomKeepingCentre(2.0, 1);
    m_view->EndTextEdit();
    EXPECT_EQ(CharsOf(text->GetBody()), "abcd");
    EXPECT_EQ(text->GetShapePoint(0), P(100, 100));
    EXPECT_EQ(text->GetShapePoint(2), P(200, 160));
}

// A text placed by a click and ended while zoomed in stays where the click
// put it.
TEST_F(TextEdit, AnAutoSizedTextEndedAtAnotherZoomStaysInPlace)
{
    ClickText(100, 100);
    CVQText* text = OnlyText();
    ASSERT_NE(text, nullptr);
    Type("Zoom");
    m_view->ZoomKeepingCentre(2.0, 1);
    ASSERT_EQ(m_doc.ZoomLevel(), 1);
    Type("ed");
    m_view->EndTextEdit();
    EXPECT_EQ(CharsOf(text->GetBody()), "Zoomed");
    EXPECT_EQ(text->GetShapePoint(0), P(97, 94));
}

} // namespace
