// Text typed into a drawing that mixes Western and Japanese characters keeps
// each character in a character set that holds it: under the Western
// interface a Japanese character goes into a Shift-JIS run between Western
// runs, under the Japanese interface a Western-only character (the
// superscript two) into a Western run between Shift-JIS runs. Each run's
// bytes give back the characters typed.

#include "tools/ToolTestSupport.h"

#include "ids/CommandIds.h"
#include "kernel/StyledText.h"
#include "model/VQText.h"
#include "platform/CharSetCodePage.h"
#include "platform/CodePage.h"
#include "support/InterfaceScope.h"
#include "support/ViewCommandRoute.h"
#include "view/commands/ViewEditor.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <string>
#include <vector>

namespace {

struct TextRun {
    QString chars;
    int codePage;
    bool operator==(const TextRun&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TextRun& run)
{
    return out << "\"" << run.chars.toStdString() << "\" in " << run.codePage;
}

// The text's runs, as characters and the code page of their font's
// character set.
std::vector<TextRun> RunsOf(const CStyledText& text)
{
    std::vector<TextRun> runs;
    int pos = 0;
    CString run;
    CStyledTextStyle style;
    bool lineBreak = false;
    while (pos != -1 && pos < text.GetLength()) {
        text.GetStyleRun(pos, run, style, lineBreak);
        const int codePage = CodePage::OfCharSet(style.m_font.lfCharSet);
        const QString chars = CodePage::ToQString(std::string(run.data(), run.size()), codePage);
        if (!runs.empty() && runs.back().codePage == codePage)
            runs.back().chars += chars;
        else
            runs.push_back(TextRun{chars, codePage});
    }
    return runs;
}

class TypedScripts : public ToolFixture {};

TEST_F(TypedScripts, EachCharacterTypedKeepsACharacterSetThatHoldsIt)
{
    struct Case {
        const char* what;
        UiLanguage language;
        QString typed;
        std::vector<TextRun> runs;
    };
    const QString kyo = QString(QChar(0x5C45));   // a Japanese character
    const QString squared = QString(QChar(0x00B2));   // only the Western code page holds it
    const Case cases[] = {
        {"Japanese between Western, Western interface", UiLanguage::English, "A" + kyo + "B",
         {{"A", CodePage::Western}, {kyo, CodePage::Japanese}, {"B", CodePage::Western}}},
        {"Japanese at the end, Western interface", UiLanguage::English, "Room " + kyo + kyo,
         {{"Room ", CodePage::Western}, {kyo + kyo, CodePage::Japanese}}},
        {"Western only, Western interface", UiLanguage::English, "AB", {{"AB", CodePage::Western}}},
        {"a Western-only character between, Japanese interface", UiLanguage::Japanese, "m" + squared + kyo,
         {{"m", CodePage::Japanese}, {squared, CodePage::Western}, {kyo, CodePage::Japanese}}},
    };
    enum class Way { KeysOneByOne, OneKeyPress, InputMethod };
    for (const Way way : {Way::KeysOneByOne, Way::OneKeyPress, Way::InputMethod})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(way == Way::KeysOneByOne ? "keys one by one"
                     : way == Way::OneKeyPress ? "one key press carrying it all"
                                               : "committed by an input method");
        const InterfaceScope scope(c.language,
                                   c.language == UiLanguage::English ? CodePage::Western : CodePage::Japanese);
        RemoveAll();
        SendCommand(*m_view, kToolText);
        ReleaseAt(100, 100);
        ASSERT_TRUE(Run(kToolText, 100, 100));
        ASSERT_TRUE(m_view->Editor().IsEditingText());
        const auto press = [this](const QString& text) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
            QCoreApplication::sendEvent(m_view.get(), &down);
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
            QCoreApplication::sendEvent(m_view.get(), &up);
        };
        switch (way) {
        case Way::KeysOneByOne:
            for (const QChar ch : c.typed)
                press(QString(ch));
            break;
        case Way::OneKeyPress:
            press(c.typed);
            break;
        case Way::InputMethod: {
            QInputMethodEvent commit;
            commit.setCommitString(c.typed);
            QCoreApplication::sendEvent(m_view.get(), &commit);
            break;
        }
        }
        m_view->EndTextEdit();
        ASSERT_EQ(Layer().m_shapes.GetSize(), 1);
        const auto* text = dynamic_cast<const CVQText*>(Layer().m_shapes[0]);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(RunsOf(text->GetBody()), c.runs);
    }
}

} // namespace
