// The Find/Replace window as the running program has it: the search by the
// checked fields, Find Next across layers, replacing data or objects with
// one undo step each, Use Mouse, and the window's modeless life across
// drawings.

#include "app/AppTestSupport.h"

#include "app/FindReplaceDlg.h"
#include "app/MainFrame.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/VQLineShape.h"
#include "model/VQRectangle.h"
#include "platform/CodePage.h"
#include "platform/Resources.h"
#include "support/InterfaceScope.h"
#include "undo/UndoHistory.h"
#include "view/SolvaneView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <string>

namespace {

// Drives the search window through its own widgets and handlers inside a started application that
// holds a new drawing, then reads the result back from the layers, the selection, the messages and
// the undo position. A test puts shapes straight into a layer, opens the window so that it is
// bound to the active drawing's view, and types terms, which fills Found(). It then calls handlers
// such as OnFindNext or OnReplaceAll directly. Signals that Qt sends only for a real user's action
// are emitted by hand, so a test that sets a widget without them would not reach the window's
// logic.
class FindReplace : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = StartApp();
        ASSERT_TRUE(m_app);
        m_doc = m_app->NewDrawing();
        ASSERT_NE(m_doc, nullptr);
        m_frame = m_app->GetMainFrame();
    }
    // Ends the application while the message recorder and the profile still exist. The raw
    // pointers m_doc and m_frame are not to be used after this.
    void TearDown() override { m_app.reset(); }

    // Adds a 36 by 36 square whose left edge is at x and whose top is at 72. The shape goes into
    // the layer's list directly, not through a command, so it makes no undo step and leaves the
    // drawing unmodified; the tests that compare undo positions or IsModified() count on that.
    CVQRectangle* AddRect(int layer, double x, const char* name, const char* f2 = "")
    {
        auto* rect = new CVQRectangle(CVQRectangle::kCornerDrawn);
        // Coordinates are fixed point with 65536 to the unit: x = 10 gives a left edge of 655360
        // and a right edge of 46 * 65536 = 3014656.
        const Fixed l = Fixed(x * 65536), t = Fixed(72 * 65536), r = Fixed((x + 36) * 65536), b = Fixed(108 * 65536);
        const LongRect box{l, t, r, b};
        for (int i = 0; i < 4; ++i)
            rect->SetShapePoint(i, box.GetCorner(i));
        // The extents follow from the corner points, so they are updated once all four are set and
        // before the shape joins the layer.
        rect->UpdateExtents();
        rect->SetDatumCode(CVQShape::kDatumDefault);
        rect->SetInfo(CString(name), CString(f2), CString(), CString(), CString());
        m_doc->GetLayer(layer)->m_shapes.Add(rect);
        return rect;
    }
    // Runs the real command, then binds the window to the active drawing's view, which BoundView()
    // gives from then on. When there is no window it returns null, so a caller can assert on it.
    CFindReplaceDlg* Open()
    {
        EXPECT_TRUE(m_app->GetRouter().Execute(kCmdFindReplace));
        CFindReplaceDlg* dialog = m_frame->GetFindReplaceDlg();
        if (dialog)
            dialog->Bind();
        return dialog;
    }
    // setText() alone does not emit textEdited, which QLineEdit keeps for the user's own typing,
    // so the signal is sent by hand with the new text.
    static void Type(QLineEdit* edit, const char* text)
    {
        edit->setText(QString::fromUtf8(text));
        emit edit->textEdited(edit->text());
    }
    // Reads one data field of a shape: index 0 is the name, index 1 is the F2 field. The bytes are
    // as stored, in the code page the text was written with.
    static std::string Name(const CVQShape* shape, size_t field = 0) { return shape->GetInfoArray()[field]; }

    // The profile and the recorder are declared ahead of m_app so that they exist before SetUp
    // starts the application and, as members are destroyed in reverse order, outlive it.
    ScopedProfile m_profile;
    MessageRecorder m_messages;
    std::unique_ptr<CSolvaneApp> m_app;
    CSolvaneDoc* m_doc = nullptr;
    CMainFrame* m_frame = nullptr;
};

// Three shapes tell the rules apart: the terms are compared with case, checked fields must match
// together, and an unchecked field's text is ignored.
TEST_F(FindReplace, SearchesOnlyTheCheckedFieldsAndNothingForEmptyTexts)
{
    AddRect(0, 10, "Door", "Oak");
    AddRect(0, 60, "Door", "Pine");
    AddRect(0, 110, "door", "Oak");
    CFindReplaceDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->UseBox(0)->isChecked());
    EXPECT_EQ(dialog->ModeBox()->currentIndex(), 0);

    // Name checked and empty: nothing is searched, whatever F2 says.
    Type(dialog->FindEdit(1), "Oak");
    EXPECT_TRUE(dialog->Found().empty());
    EXPECT_EQ(dialog->StatusText()->text(), QStringLiteral("None Found"));
    EXPECT_FALSE(dialog->FindNextButton()->isEnabled());

    // Two of the three match, since "door" differs in case. The "Oak" typed earlier does not
    // narrow the result while its box is unchecked.
    Type(dialog->FindEdit(0), "Door");
    EXPECT_EQ(dialog->Found().size(), 2u);
    EXPECT_EQ(dialog->StatusText()->text(), QStringLiteral("2 Found"));
    // Checking the box brings in the "Oak" already typed, so the Door with Pine drops out and one
    // is left.
    dialog->UseBox(1)->setChecked(true);
    ASSERT_EQ(dialog->Found().size(), 1u);
    EXPECT_EQ(Name(dialog->Found()[0].shape, 1), "Oak");
    // Without a replace source only Data only can replace.
    EXPECT_FALSE(dialog->ReplaceAllButton()->isEnabled());
    dialog->ModeBox()->setCurrentIndex(CFindReplaceDlg::kDataOnly);
    // setCurrentIndex() does not emit activated, which QComboBox sends only for a user's choice,
    // so each mode change in these tests emits it as well.
    emit dialog->ModeBox()->activated(CFindReplaceDlg::kDataOnly);
    EXPECT_TRUE(dialog->ReplaceAllButton()->isEnabled());
    EXPECT_FALSE(dialog->ReplaceButton()->isEnabled());  // before the first Find Next
}

// The matches lie on layers 1 and 3 with a layer between them that holds only a "Duct", so the
// step from one to the next has to pass over a layer with no match.
TEST_F(FindReplace, FindNextGoesThroughTheLayersActivatingEach)
{
    m_doc->AddLayer("Second");
    m_doc->AddLayer("Third");
    m_doc->AddLayer("Fourth");
    CVQRectangle* first = AddRect(1, 10, "Vent");
    CVQRectangle* second = AddRect(3, 60, "Vent");
    AddRect(2, 90, "Duct");
    // Fixes the starting layer, so the empty result below does not depend on which layer AddLayer
    // leaves active.
    m_doc->SetActiveLayer(0);
    CFindReplaceDlg* dialog = Open();
    Type(dialog->FindEdit(0), "Vent");
    EXPECT_TRUE(dialog->Found().empty());  // the active layer has none
    dialog->AllLayersBox()->setChecked(true);
    ASSERT_EQ(dialog->Found().size(), 2u);

    CSolvaneView* view = dialog->BoundView();
    ASSERT_NE(view, nullptr);
    dialog->OnFindNext();
    EXPECT_EQ(m_doc->ActiveLayerIndex(), 1);
    EXPECT_EQ(view->GetSelection(), std::vector<CVQShape*>{first});
    dialog->OnFindNext();
    EXPECT_EQ(m_doc->ActiveLayerIndex(), 3);
    EXPECT_EQ(view->GetSelection(), std::vector<CVQShape*>{second});
    EXPECT_EQ(dialog->StatusText()->text(), QStringLiteral("1 Found"));
    // The third step is past the last match: the search does not wrap round to the first, and the
    // button goes off.
    dialog->OnFindNext();
    EXPECT_FALSE(dialog->FindNextButton()->isEnabled());
}

// The Replace name is left untyped and so the names stay "Door", while F2 becomes "Pine" both
// where it held "Oak" and where it was empty. Two changed objects still move the undo position by
// one.
TEST_F(FindReplace, DataOnlyChangesOnlyTheTypedFieldsInOneUndoStep)
{
    CVQRectangle* a = AddRect(0, 10, "Door", "Oak");
    CVQRectangle* b = AddRect(0, 60, "Door", "");
    CVQRectangle* other = AddRect(0, 110, "Window", "Oak");
    CFindReplaceDlg* dialog = Open();
    Type(dialog->FindEdit(0), "Door");
    dialog->ModeBox()->setCurrentIndex(CFindReplaceDlg::kDataOnly);
    emit dialog->ModeBox()->activated(CFindReplaceDlg::kDataOnly);
    Type(dialog->ReplaceEdit(1), "Pine");
    CSolvaneView* view = dialog->BoundView();
    const int undo = view->UndoHistory().GetUndoPosition();
    dialog->OnReplaceAll();
    EXPECT_EQ(Name(a), "Door");
    EXPECT_EQ(Name(a, 1), "Pine");
    EXPECT_EQ(Name(b), "Door");
    EXPECT_EQ(Name(b, 1), "Pine");
    EXPECT_EQ(Name(other, 1), "Oak");
    EXPECT_EQ(view->UndoHistory().GetUndoPosition(), undo + 1);
    EXPECT_TRUE(m_doc->IsModified());
    EXPECT_TRUE(dialog->UndoButton()->isEnabled());

    // Undo gives every object back in one step and searches again.
    dialog->OnUndo();
    EXPECT_EQ(view->UndoHistory().GetUndoPosition(), undo);
    // The fields are counted over the layer's list and not read through a and b, so the check
    // holds even if undo puts other objects in their place. Two "Oak" are expected, from the first
    // door and the window, and one empty field from the second door.
    const std::vector<CVQShape*>& shapes = m_doc->GetActiveLayer()->m_shapes.Objects();
    int oak = 0, empty = 0;
    for (const CVQShape* s : shapes) {
        oak += Name(s, 1) == "Oak";
        empty += Name(s, 1).empty();
    }
    EXPECT_EQ(oak, 2);
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(dialog->Found().size(), 2u);
    EXPECT_FALSE(dialog->UndoButton()->isEnabled());
}

// A term the fields cannot hold under the interface's code page finds only
// what truly holds it: never the '?' or likeness another character became
// when it was typed. Each case: what was typed into the object's name (it
// went through the code page), the term typed, whether it is found.
TEST_F(FindReplace, ATermTheFieldsCannotHoldFindsOnlyWhatTrulyHoldsIt)
{
    const struct {
        UiLanguage language;
        int codePage;
        const char* storedAsTyped;
        const char* term;
        bool found;
    } cases[] = {
        {UiLanguage::English, CodePage::Western, "\u5BDD\u5BA4 Bedroom", "\u53F0\u6240 Bedroom", false},
        {UiLanguage::English, CodePage::Western, "\u5BDD\u5BA4 Bedroom", "\u5BDD\u5BA4 Bedroom", false},
        {UiLanguage::English, CodePage::Western, "Caf\u00E9", "Caf\u00E9", true},
        {UiLanguage::Japanese, CodePage::Japanese, "\u53F0\u6240 Bedroom", "\u53F0\u6240 Bedroom", true},
        {UiLanguage::Japanese, CodePage::Japanese, "Wande O", "W\u00E4nde \u00D8", false},
    };
    CVQRectangle* rect = AddRect(0, 10, "");
    CFindReplaceDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    for (const auto& c : cases) {
        // The scope covers one row, so its language and code page apply to the stored name, the
        // search and the expected message alike.
        const InterfaceScope scope(c.language, c.codePage);
        // The name is changed behind the window's back, so it must be set before the term is
        // typed, which is what runs the search again.
        rect->SetInfo(CString(CodePage::FromUtf8(c.storedAsTyped)), CString(), CString(), CString(), CString());
        Type(dialog->FindEdit(0), c.term);
        EXPECT_EQ(dialog->Found().size(), c.found ? 1u : 0u) << c.storedAsTyped << " / " << c.term;
        // What cannot be held is named beside the count.
        const QString notHeld = CodePage::NotHeld(QString::fromUtf8(c.term));
        // Both sides must agree: where the term is fully held, as in the third row, notHeld is
        // empty and the message must be absent.
        EXPECT_EQ(dialog->StatusText()->text().contains(LoadQString(kFieldCharactersNotHeld).arg(notHeld)),
                  !notHeld.isEmpty())
            << c.term;
    }
}

// A replacement the fields cannot hold is never written into them.
TEST_F(FindReplace, AReplacementTheFieldsCannotHoldIsNotWritten)
{
    const InterfaceScope scope(UiLanguage::English, CodePage::Western);
    CVQRectangle* rect = AddRect(0, 10, "Bedroom", "Oak");
    CFindReplaceDlg* dialog = Open();
    Type(dialog->FindEdit(0), "Bedroom");
    ASSERT_EQ(dialog->Found().size(), 1u);
    dialog->ModeBox()->setCurrentIndex(CFindReplaceDlg::kDataOnly);
    emit dialog->ModeBox()->activated(CFindReplaceDlg::kDataOnly);
    Type(dialog->ReplaceEdit(1), "\u6A9C Hinoki");
    EXPECT_FALSE(dialog->ReplaceAllButton()->isEnabled());
    EXPECT_TRUE(dialog->StatusText()->text().contains(LoadQString(kFieldCharactersNotHeld).arg(QString(QChar(0x6A9C)))));
    // Calls the handler although its button is disabled, so the refusal is shown to be in the
    // handler too and not just in the button's state.
    dialog->OnReplaceAll();
    EXPECT_EQ(Name(rect, 1), "Oak");
    EXPECT_FALSE(m_doc->IsModified());
    // Held, it is written.
    Type(dialog->ReplaceEdit(1), "Hinoki");
    EXPECT_TRUE(dialog->ReplaceAllButton()->isEnabled());
    dialog->OnReplaceAll();
    EXPECT_EQ(Name(rect, 1), "Hinoki");
}

// The source is an object of the drawing itself, found by the Replace texts "Lamp" and "A". It
// stays where it is, and each matching rectangle gives way to a copy of it.
TEST_F(FindReplace, ObjectOnlyPutsCopiesOfTheSourceAtEachDatumKeepingTheFields)
{
    auto* source = new CVQLineShape(LongPoint{0, 0}, LongPoint{Fixed(20 * 65536), 0}, 0);
    source->UpdateExtents();
    source->SetDatumCode(CVQShape::kDatumDefault);
    source->SetInfo(CString("Lamp"), CString("A"), CString(), CString(), CString());
    m_doc->GetLayer(0)->m_shapes.Add(source);
    CVQRectangle* a = AddRect(0, 10, "Door", "1");
    CVQRectangle* b = AddRect(0, 200, "Door", "2");
    // The datums are read before replacing, since the rectangles are no longer in the layer
    // afterwards.
    const LongPoint datumA = a->GetDatum();
    const LongPoint datumB = b->GetDatum();
    CFindReplaceDlg* dialog = Open();
    Type(dialog->FindEdit(0), "Door");
    Type(dialog->ReplaceEdit(0), "Lamp");
    Type(dialog->ReplaceEdit(1), "A");
    EXPECT_EQ(dialog->ReplaceSource(), source);
    dialog->ModeBox()->setCurrentIndex(CFindReplaceDlg::kObjectOnly);
    emit dialog->ModeBox()->activated(CFindReplaceDlg::kObjectOnly);
    ASSERT_TRUE(dialog->ReplaceAllButton()->isEnabled());
    CSolvaneView* view = dialog->BoundView();
    const int undo = view->UndoHistory().GetUndoPosition();
    dialog->OnReplaceAll();
    EXPECT_EQ(view->UndoHistory().GetUndoPosition(), undo + 1);

    int lines = 0;
    std::vector<std::string> kept;
    for (const CVQShape* s : m_doc->GetActiveLayer()->m_shapes.Objects()) {
        EXPECT_EQ(dynamic_cast<const CVQRectangle*>(s), nullptr);
        if (s == source)
            continue;
        ++lines;
        kept.push_back(Name(s) + "/" + Name(s, 1));
        const LongPoint d = s->GetDatum();
        // Either datum is accepted, and the fields are sorted before they are compared, because
        // the order of the copies in the layer is not part of what is tested.
        EXPECT_TRUE((d.x == datumA.x && d.y == datumA.y) || (d.x == datumB.x && d.y == datumB.y));
    }
    EXPECT_EQ(lines, 2);
    std::sort(kept.begin(), kept.end());
    // The copies carry the fields of the doors they replaced, not the "Lamp" and "A" of the
    // source.
    EXPECT_EQ(kept, (std::vector<std::string>{"Door/1", "Door/2"}));
    EXPECT_EQ(Name(source), "Lamp");
}

// Each pick is prepared by OnUseMouse, and its argument decides which message a blank object
// brings: 645 for false, 646 for true. With false, a named object's fields go into the Find texts.
TEST_F(FindReplace, UseMouseTakesAnObjectsFieldsOrSaysItHasNone)
{
    CVQRectangle* named = AddRect(0, 10, "Door", "Oak");
    CVQRectangle* blank = AddRect(0, 60, "", "");
    CFindReplaceDlg* dialog = Open();
    dialog->OnUseMouse(false);
    dialog->OnShapeSelected(blank);
    EXPECT_TRUE(m_messages.Shown(645));
    dialog->OnUseMouse(true);
    dialog->OnShapeSelected(blank);
    EXPECT_TRUE(m_messages.Shown(646));
    dialog->OnUseMouse(false);
    dialog->OnShapeSelected(named);
    EXPECT_EQ(dialog->FindEdit(0)->text(), QStringLiteral("Door"));
    EXPECT_EQ(dialog->FindEdit(1)->text(), QStringLiteral("Oak"));
    // The search has run without any textEdited from the test, so taking an object's fields starts
    // it too.
    EXPECT_EQ(dialog->Found().size(), 1u);
}

// Both shapes carry the same fields, so the lock alone can account for one being found and changed
// and the other not.
TEST_F(FindReplace, LockedObjectsAreNeitherFoundNorReplaced)
{
    CVQRectangle* locked = AddRect(0, 10, "Door", "Oak");
    locked->m_locked = true;
    CVQRectangle* open = AddRect(0, 60, "Door", "Oak");
    CFindReplaceDlg* dialog = Open();
    Type(dialog->FindEdit(0), "Door");
    ASSERT_EQ(dialog->Found().size(), 1u);
    EXPECT_EQ(dialog->Found()[0].shape, open);
    dialog->ModeBox()->setCurrentIndex(CFindReplaceDlg::kDataOnly);
    emit dialog->ModeBox()->activated(CFindReplaceDlg::kDataOnly);
    Type(dialog->ReplaceEdit(1), "Pine");
    dialog->OnReplaceAll();
    EXPECT_EQ(Name(open, 1), "Pine");
    EXPECT_EQ(Name(locked, 1), "Oak");
    EXPECT_EQ(Name(locked), "Door");
}

TEST_F(FindReplace, OneReplaceIsAStepOfItsOwn)
{
    CVQRectangle* a = AddRect(0, 10, "Door", "Oak");
    CVQRectangle* b = AddRect(0, 60, "Door", "Oak");
    CFindReplaceDlg* dialog = Open();
    Type(dialog->FindEdit(0), "Door");
    dialog->ModeBox()->setCurrentIndex(CFindReplaceDlg::kDataOnly);
    emit dialog->ModeBox()->activated(CFindReplaceDlg::kDataOnly);
    Type(dialog->ReplaceEdit(1), "Pine");
    CSolvaneView* view = dialog->BoundView();
    const int undo = view->UndoHistory().GetUndoPosition();
    // Replace acts on the object Find Next has reached, so this step has to come first; until then
    // the button is disabled.
    dialog->OnFindNext();
    ASSERT_TRUE(dialog->ReplaceButton()->isEnabled());
    // Which door comes first is not assumed. Both pointers are taken before replacing, and they
    // can be read afterwards because Data only changes the fields of the object in place.
    CVQShape* first = dialog->Found()[0].shape;
    CVQShape* second = first == a ? b : a;
    dialog->OnReplace();
    EXPECT_EQ(Name(first, 1), "Pine");
    EXPECT_EQ(Name(second, 1), "Oak");
    EXPECT_EQ(view->UndoHistory().GetUndoPosition(), undo + 1);
    EXPECT_TRUE(dialog->UndoButton()->isEnabled());
    // Undo takes back that one replacement, and only it.
    dialog->OnUndo();
    EXPECT_EQ(view->UndoHistory().GetUndoPosition(), undo);
    int oak = 0;
    for (const CVQShape* s : m_doc->GetActiveLayer()->m_shapes.Objects())
        oak += Name(s, 1) == "Oak";
    EXPECT_EQ(oak, 2);
}

// Find Next is a step of the user's: a replacement undone and then Find
// Next leaves nothing to redo, and Redo after it brings the replacement
// back no more.
TEST_F(FindReplace, FindNextAfterAnUndoneReplacementLeavesNothingToRedo)
{
    AddRect(0, 10, "Door", "Oak");
    AddRect(0, 60, "Door", "Oak");
    CFindReplaceDlg* dialog = Open();
    Type(dialog->FindEdit(0), "Door");
    dialog->ModeBox()->setCurrentIndex(CFindReplaceDlg::kDataOnly);
    emit dialog->ModeBox()->activated(CFindReplaceDlg::kDataOnly);
    Type(dialog->ReplaceEdit(1), "Pine");
    CSolvaneView* view = dialog->BoundView();
    ASSERT_NE(view, nullptr);
    dialog->OnFindNext();
    dialog->OnReplace();
    // Counts afresh from the layer at each call, so no pointer has to survive the undo and redo
    // between the calls.
    const auto pines = [this] {
        int n = 0;
        for (const CVQShape* s : m_doc->GetActiveLayer()->m_shapes.Objects())
            n += Name(s, 1) == "Pine";
        return n;
    };
    ASSERT_EQ(pines(), 1);
    ASSERT_TRUE(m_app->GetRouter().Execute(kCmdEditUndo));
    ASSERT_EQ(pines(), 0);
    // Redo is possible while the position is below the last index: with three entries, position 1
    // leaves one to redo and position 2 leaves none.
    ASSERT_LT(view->UndoHistory().GetUndoPosition(), view->UndoHistory().GetUndoCount() - 1) << "Redo is possible";

    dialog->OnFindNext();
    EXPECT_GE(view->UndoHistory().GetUndoPosition(), view->UndoHistory().GetUndoCount() - 1) << "nothing to redo";
    // The result of Redo is not checked, as the command may well be unavailable here; what counts
    // is that no "Pine" comes back.
    m_app->GetRouter().Execute(kCmdEditRedo);
    EXPECT_EQ(pines(), 0);
}

// Object & Data puts the source's copy in with the Replace texts as its
// fields, every one of them: a field left empty comes out empty.
TEST_F(FindReplace, ObjectAndDataTakesEveryFieldTheEmptyOnesToo)
{
    auto* source = new CVQLineShape(LongPoint{0, 0}, LongPoint{Fixed(20 * 65536), 0}, 0);
    source->UpdateExtents();
    source->SetDatumCode(CVQShape::kDatumDefault);
    source->SetInfo(CString("Lamp"), CString(), CString(), CString(), CString());
    m_doc->GetLayer(0)->m_shapes.Add(source);
    AddRect(0, 10, "Door", "Oak");
    CFindReplaceDlg* dialog = Open();
    Type(dialog->FindEdit(0), "Door");
    Type(dialog->ReplaceEdit(0), "Lamp");
    ASSERT_EQ(dialog->ReplaceSource(), source);
    // This is the mode the window starts in, so the test does not choose it.
    ASSERT_EQ(dialog->ModeBox()->currentIndex(), int(CFindReplaceDlg::kObjectAndData));
    dialog->OnReplaceAll();
    int lamps = 0;
    for (const CVQShape* s : m_doc->GetActiveLayer()->m_shapes.Objects()) {
        EXPECT_EQ(dynamic_cast<const CVQRectangle*>(s), nullptr);
        if (s == source)
            continue;
        ++lamps;
        EXPECT_EQ(Name(s), "Lamp");
        // The replaced door had "Oak" here. Data only would have kept it, since a field not typed
        // into is left alone there, but this mode writes the empty text.
        EXPECT_EQ(Name(s, 1), "");
    }
    EXPECT_EQ(lamps, 1);
}

// QLabel treats '&' as the mark of a shortcut key only when the label has a buddy; without one the
// ampersand is drawn as it stands. text() returns it in both cases, so the buddy is what has to be
// checked.
TEST_F(FindReplace, TheModeLabelMarksItsKeyWithoutShowingTheAmpersand)
{
    CFindReplaceDlg* dialog = Open();
    int labels = 0;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text() != QStringLiteral("&Replace:"))
            continue;
        ++labels;
        EXPECT_EQ(label->buddy(), dialog->ModeBox());
    }
    EXPECT_EQ(labels, 1);
}

TEST_F(FindReplace, StaysOpenAcrossDrawingsAndFollowsTheActiveOne)
{
    AddRect(0, 10, "Door");
    CFindReplaceDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Type(dialog->FindEdit(0), "Door");
    EXPECT_EQ(dialog->Found().size(), 1u);
    CSolvaneView* firstView = dialog->BoundView();

    CSolvaneDoc* second = m_app->NewDrawing();
    ASSERT_NE(second, nullptr);
    // Unbinding drops the results, which point at shapes of the first drawing. Binding again takes
    // the view of the drawing that is active now.
    dialog->Unbind();
    EXPECT_TRUE(dialog->Found().empty());
    dialog->Bind();
    EXPECT_NE(dialog->BoundView(), firstView);
    EXPECT_EQ(dialog->BoundView()->GetDocument(), second);
    // The second drawing is empty, so the door of the first must not show up here.
    EXPECT_TRUE(dialog->Found().empty());
    // Opening it again gives the same window.
    EXPECT_EQ(Open(), dialog);
    // Unbound, its commands do nothing.
    dialog->Unbind();
    dialog->OnFindNext();
    dialog->OnReplaceAll();
    // Neither command may crash without a view, and the window itself outlives the unbinding.
    EXPECT_EQ(m_frame->GetFindReplaceDlg(), dialog);
}

} // namespace
