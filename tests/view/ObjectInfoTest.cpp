// Edit Object Info: one object's fields shown and set whole, several
// objects' fields set only where typed, locked objects and dimension texts
// left alone, one undo step for a change and none for no change.

#include "CommandTestSupport.h"

#include "model/VQDimStr.h"
#include "ids/StringIds.h"
#include "platform/CodePage.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"
#include "support/InterfaceScope.h"
#include "undo/UndoHistory.h"
#include "view/ObjectInfoDlg.h"

#include <QLineEdit>

#include <array>
#include <functional>

namespace {

// Tests the object info command by standing in for the user. SetUp replaces the modal dialog
// runner with one that copies the five texts the dialog opens with, counts the dialog and then
// lets m_type edit it. A test fills the shapes, selects them, sets m_type and runs the command,
// then compares the fields, the undo position and the modified flag. An empty m_type plays Cancel,
// so a test that wants OK without typing has to give a function that does nothing.
class ObjectInfoCommand : public CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        // The runner captures this fixture, so TearDown has to put the old runner back before the
        // fixture goes away.
        m_oldRunner = SetModalDialogRunner([this](QDialog& dialog) {
            auto* info = dynamic_cast<CObjectInfoDlg*>(&dialog);
            if (!info)
                return int(QDialog::Rejected);
            // Read before m_type runs, so m_shown holds what the dialog opened with and not what
            // the test typed.
            for (int i = 0; i < 5; ++i)
                m_shown[size_t(i)] = info->ValueEdit(i)->text();
            ++m_dialogs;
            if (!m_type)
                return int(QDialog::Rejected);
            m_type(*info);
            // Accepted is returned whatever the dialog's own result is, so the command goes on to
            // set the fields even where accept() refused to close the dialog.
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override
    {
        SetModalDialogRunner(m_oldRunner);
        CommandFixture::TearDown();
    }

    // Writes straight to the shape, not through the command, and empties the fourth and fifth
    // fields.
    static void SetFields(CVQShape& shape, const char* f1, const char* f2, const char* f3)
    {
        shape.SetInfo(CString(f1), CString(f2), CString(f3), CString(), CString());
    }
    static std::array<std::string, 5> Fields(const CVQShape& shape)
    {
        std::array<std::string, 5> out;
        for (size_t i = 0; i < 5; ++i)
            out[i] = shape.GetInfoArray()[i];
        return out;
    }

    std::function<void(CObjectInfoDlg&)> m_type;
    std::array<QString, 5> m_shown;
    int m_dialogs = 0;
    ModalDialogRunner m_oldRunner;
};

TEST_F(ObjectInfoCommand, OneObjectShowsItsFieldsAndTakesAllFiveEmptyOnesToo)
{
    CVQRectangle* rect = AddRect(1, 1, 2, 2);
    SetFields(*rect, "Door", "Oak", "");
    Select({rect});
    // Read after the setup, so that the one step expected below is the command's own.
    const int undo = m_view->UndoHistory().GetUndoPosition();
    m_type = [](CObjectInfoDlg& dialog) {
        dialog.ValueEdit(1)->clear();
        dialog.ValueEdit(3)->setText(QStringLiteral("Left"));
    };
    Run(kCmdEditObjectInfo);
    EXPECT_EQ(m_shown[0], QStringLiteral("Door"));
    EXPECT_EQ(m_shown[1], QStringLiteral("Oak"));
    // From Door, Oak and three empty fields, clearing the second and typing in the fourth gives
    // this. With one object an emptied field is written as empty, so Oak must go.
    EXPECT_EQ(Fields(*rect), (std::array<std::string, 5>{"Door", "", "", "Left", ""}));
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), undo + 1);
    EXPECT_EQ(LastUndoId(), 569);
}

TEST_F(ObjectInfoCommand, SeveralObjectsStartEmptyAndKeepWhatIsNotTypedInOneUndoStep)
{
    CVQRectangle* a = AddRect(1, 1, 2, 2);
    CVQRectangle* b = AddRect(3, 3, 4, 4);
    CVQLineShape* c = AddLine(0, 0, 1, 1);
    CVQLineShape* locked = AddLine(2, 0, 3, 1);
    SetFields(*a, "A", "x", "1");
    SetFields(*b, "B", "y", "");
    SetFields(*c, "C", "", "3");
    SetFields(*locked, "L", "", "");
    Select({a, b, c, locked});
    // Locked only after Select, so the object is among the four selected and it is the command
    // that has to leave it out: the dialog gets three targets.
    locked->m_locked = 1;
    // Taken once the fields and the lock are set, so a single undo has to return to exactly this
    // state.
    const QByteArray before = DocBytes();
    m_type = [](CObjectInfoDlg& dialog) {
        EXPECT_EQ(dialog.Targets().size(), 3u);
        dialog.ValueEdit(2)->setText(QStringLiteral("Pine"));
    };
    Run(kCmdEditObjectInfo);
    // All five start empty, even though the objects hold texts in the first three.
    for (const QString& shown : m_shown)
        EXPECT_TRUE(shown.isEmpty());
    // Only the third field was typed: it replaces "1" here and "3" in c, and fills b's empty one.
    // The other four edits are empty too, but with several objects that means "leave alone", so A
    // and x stay.
    EXPECT_EQ(Fields(*a), (std::array<std::string, 5>{"A", "x", "Pine", "", ""}));
    EXPECT_EQ(Fields(*b), (std::array<std::string, 5>{"B", "y", "Pine", "", ""}));
    EXPECT_EQ(Fields(*c), (std::array<std::string, 5>{"C", "", "Pine", "", ""}));
    EXPECT_EQ(Fields(*locked), (std::array<std::string, 5>{"L", "", "", "", ""}));

    // Run once only: if each object had its own step, two of them would still read Pine.
    Run(kCmdEditUndo);
    EXPECT_EQ(DocBytes(), before);
}

TEST_F(ObjectInfoCommand, NothingTypedOrCancelledRecordsNothing)
{
    CVQRectangle* a = AddRect(1, 1, 2, 2);
    CVQRectangle* b = AddRect(3, 3, 4, 4);
    SetFields(*a, "A", "", "");
    Select({a, b});
    // Cleared after the setup, so a flag found set below could only come from the command.
    m_doc.SetModifiedFlag(false);
    const int undo = m_view->UndoHistory().GetUndoPosition();
    m_type = [](CObjectInfoDlg&) {};
    Run(kCmdEditObjectInfo);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), undo);
    EXPECT_FALSE(m_doc.IsModified());
    // With no function the runner rejects the dialog, which is the Cancel half of the test.
    m_type = nullptr;
    Run(kCmdEditObjectInfo);
    // Shows that both runs reached the dialog, so the unchanged undo position does not come from a
    // command that never ran.
    EXPECT_EQ(m_dialogs, 2);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), undo);
    EXPECT_EQ(Fields(*a)[0], "A");
}

TEST_F(ObjectInfoCommand, ADimensionTextKeepsItsFields)
{
    CVQDimStr label;
    CVQRectangle* rect = AddRect(1, 1, 2, 2);
    // The dialog is built directly on its targets, without the command or the runner, so the label
    // need not be in the document. Apply returns true here because the rectangle took the text,
    // though the label did not.
    CObjectInfoDlg dialog(m_doc, {&label, rect});
    dialog.ValueEdit(0)->setText(QStringLiteral("Door"));
    EXPECT_TRUE(dialog.Apply());
    EXPECT_EQ(Fields(*rect)[0], "Door");
    EXPECT_EQ(Fields(label)[0], "");
    // Alone, too.
    CObjectInfoDlg alone(m_doc, {&label});
    alone.ValueEdit(1)->setText(QStringLiteral("x"));
    EXPECT_FALSE(alone.Apply());
    EXPECT_EQ(Fields(label)[1], "");
}

TEST_F(ObjectInfoCommand, IsEnabledWithAnUnlockedObjectSelected)
{
    CVQRectangle* rect = AddRect(1, 1, 2, 2);
    EXPECT_FALSE(Enabled(kCmdEditObjectInfo));
    Select({rect});
    // Locked and unlocked as Lock and Unlock do it, the view told.
    rect->m_locked = 1;
    m_view->Services().InvalidateShape(rect, true);
    // The rectangle stays selected from here on; the lock alone turns the command off and on
    // again.
    EXPECT_FALSE(Enabled(kCmdEditObjectInfo));
    rect->m_locked = 0;
    m_view->Services().InvalidateShape(rect, true);
    EXPECT_TRUE(Enabled(kCmdEditObjectInfo));
}

// The fields hold the interface's code page: what it holds is kept as
// typed, Western or Japanese; OK with a character it cannot hold says which
// and leaves the dialog open, and no field takes a '?' for it.
TEST_F(ObjectInfoCommand, TypedFieldsKeepWhatTheCodePageHoldsAndSayWhatItCannot)
{
    // notHeld is the part of the typed text that the message must name; empty means the code page
    // holds it all. The first and third rows type the same text, refused under Western and kept
    // under Japanese, and in the last row only one character is refused.
    const struct {
        UiLanguage language;
        int codePage;
        const char* typed;
        const char* notHeld;
    } cases[] = {
        {UiLanguage::English, CodePage::Western, "\u5BDD\u5BA4 Bedroom", "\u5BDD\u5BA4"},
        {UiLanguage::English, CodePage::Western, "Caf\u00E9 \u00D8", ""},
        {UiLanguage::Japanese, CodePage::Japanese, "\u5BDD\u5BA4 Bedroom", ""},
        {UiLanguage::Japanese, CodePage::Japanese, "\u58C1 W\u00E4nde", "\u00E4"},
    };
    CVQRectangle* rect = AddRect(1, 1, 2, 2);
    Select({rect});
    for (const auto& c : cases) {
        // Lives for one pass, so the dialog, the conversion back from the field and the expected
        // message all use the language and code page of the case.
        const InterfaceScope scope(c.language, c.codePage);
        SetFields(*rect, "Door", "", "");
        m_boxes.clear();
        const QString typed = QString::fromUtf8(c.typed);
        bool acceptedAsTyped = false;
        // Captures locals of this pass by reference, so it must not run after the pass ends; the
        // next pass replaces it before running the command.
        m_type = [&](CObjectInfoDlg& dialog) {
            dialog.ValueEdit(1)->setText(typed);
            // Goes through the dialog's own OK, where the text is checked; the result then tells
            // whether it was accepted.
            dialog.accept();
            acceptedAsTyped = dialog.result() == QDialog::Accepted;
        };
        Run(kCmdEditObjectInfo);
        const bool held = QString::fromUtf8(c.notHeld).isEmpty();
        EXPECT_EQ(acceptedAsTyped, held) << c.typed;
        if (held) {
            EXPECT_TRUE(m_boxes.empty());
            EXPECT_EQ(CodePage::ToQString(rect->GetInfoArray()[1]), typed);
        } else {
            // Fatal on a wrong count, since front() on an empty list is undefined.
            ASSERT_EQ(m_boxes.size(), 1u) << c.typed;
            EXPECT_EQ(m_boxes.front(), LoadQString(kFieldCharactersNotHeld).arg(QString::fromUtf8(c.notHeld)));
            // Even taken past the dialog's OK, nothing is set.
            EXPECT_EQ(Fields(*rect), (std::array<std::string, 5>{"Door", "", "", "", ""}));
        }
    }
}

} // namespace

