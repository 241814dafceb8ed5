/*
 * Checks how the save dialog completes file names: first the two functions that derive and apply
 * an extension, then the dialog itself, driven through accept() in a temporary folder. The message
 * recorder stands in for the user, so an answer has to be queued before the accept() that asks for
 * it. The recorded texts add up over a test, which is why their number shows whether a question
 * was asked at all.
 */
#include "AppTestSupport.h"

#include "widgets/FileDialogEx.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>

namespace {

TEST(SaveDialog, ThePatternGivesTheExtension)
{
    struct Case {
        const char* pattern;
        const char* extension;
    };
    // The first pattern of a list decides; a pattern that names no certain extension gives an
    // empty one.
    const Case cases[] = {
        {"*.s55", ".s55"}, {"*.vqd", ".vqd"}, {"*.s55; *.vqd", ".s55"}, {"*.*", ""}, {"*", ""}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PatternExtension(c.pattern), c.extension) << c.pattern;

    struct Rename {
        const char* name;
        const char* result;
    };
    // Only the last extension of the file name is replaced. A dot in a folder name does not count,
    // nor does the leading dot of ".hidden".
    const Rename renames[] = {
        {"plan", "plan.s55"}, {"plan.vqd", "plan.s55"}, {"/d/x.y/plan", "/d/x.y/plan.s55"},
        {"/d/plan.old.vqd", "/d/plan.old.s55"}, {".hidden", ".hidden.s55"},
    };
    for (const Rename& r : renames)
        EXPECT_EQ(WithExtension(r.name, ".s55"), r.result) << r.name;
}

class SaveDialogAccept : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::unique_ptr<CFileDialogEx> Dialog()
    {
        auto dialog = std::make_unique<CFileDialogEx>(
            nullptr, "Save", QString(),
            std::vector<std::pair<QString, QString>>{{"S55 (*.s55)", "*.s55"}, {"VQD (*.vqd)", "*.vqd"}});
        dialog->setDirectory(m_dir.path());
        // The user works in the dialog while it is shown.
        dialog->show();
        return dialog;
    }

    MessageRecorder m_messages;
    QTemporaryDir m_dir;
};

TEST_F(SaveDialogAccept, ANameWithoutExtensionTakesTheTypesAndAsksBeforeReplacing)
{
    const QString existing = WriteFile(m_dir.filePath("plan.s55"), "x");

    // No keeps the dialog open.
    auto dialog = Dialog();
    dialog->selectFile(m_dir.filePath("plan"));
    m_messages.answers = {IDNO};
    dialog->accept();
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.texts[0], LoadQString(248).replace("%s", existing));
    EXPECT_EQ(m_messages.types[0], MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_NE(dialog->result(), QDialog::Accepted);

    // Yes takes the name with the extension.
    m_messages.answers = {IDYES};
    dialog->selectFile(m_dir.filePath("plan"));
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).fileName(), "plan.s55");
    // One question from the refused attempt and one from this.
    EXPECT_EQ(m_messages.texts.size(), 2u);
}

TEST_F(SaveDialogAccept, ANewNameIsTakenWithoutAQuestion)
{
    auto dialog = Dialog();
    dialog->selectNameFilter(QtNameFilter("VQD (*.vqd)", "*.vqd"));
    EXPECT_EQ(dialog->SelectedExtension(), ".vqd");
    dialog->selectFile(m_dir.filePath("fresh"));
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).fileName(), "fresh.vqd");
    EXPECT_TRUE(m_messages.texts.empty());
}

TEST_F(SaveDialogAccept, ChangingTheTypeChangesTheExtensionOfTheName)
{
    auto dialog = Dialog();
    dialog->selectFile(m_dir.filePath("plan.s55"));
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    types->setCurrentIndex(1);
    // Qt emits activated only when a user picks an entry, not for setCurrentIndex, so the test
    // sends the signal itself.
    emit types->activated(1);
    EXPECT_EQ(dialog->SelectedExtension(), ".vqd");
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).fileName(), "plan.vqd");
}

}  // namespace
